/*
 * Turns a report and the options into one settled design, or refuses with a message on `err`.
 * prepare_design reads the report and hands on to settle_design, which can also be given a report
 * already loaded. The steps build on each other: the adaptor words come first because the
 * half-band check and the gains need them, the scheme comes before an automatic data length, and
 * that length before the guard bits and the verdict. A refusal returns at once and leaves the
 * design partly filled, so the design must not be used after false.
 */
#include "rtl_tool/rtl_design.h"

#include <cstring>
#include <utility>
#include <string>

#include "common/messages.h"
#include "common/refusal.h"
#include "run/answer_scheme.h"

namespace wdf {

bool prepare_design(const rtl_options& o, rtl_design& d, std::FILE* err) {
    d.report_path = o.report;
    std::string error;
    if (!load_report(o.report, d.report, error, &d.context_answers)) {
        report_error(err, RTL_PROGRAM, "%s", error.c_str());
        return false;
    }
    return settle_design(o, d, err);
}

bool settle_design(const rtl_options& o, rtl_design& d, std::FILE* err) {
    const lattice_design& r = d.report;
    const char* path = d.report_path;
    if (r.filter_name == FILTER_NONE) {
        report_error(err, RTL_PROGRAM, MSG_REPORT_NO_DESIGN, path);
        return false;
    }
    int index = 0;
    // Fills d.words; on a refusal `index` is the row the message names.
    switch (words_of_rows(r.order, r.adaptor_type, r.csd, r.bin, r.bits, d.words, index)) {
        case WORDS_CSD_VALUE: report_error(err, RTL_PROGRAM, MSG_CSD_VALUE, path, index); return false;
        case WORDS_TYPE0_VALUE: report_error(err, RTL_PROGRAM, MSG_TYPE0_WORD, path, index); return false;
        case WORDS_OK: break;
    }
    // The serial adder steps through the CSD digits Horner-wise: a graph's
    // adds would need shifts of any length of stored partial products.
    const auto form = static_cast<multiplier_form>(o.multipliers);
    if (o.architecture == ARCHITECTURE_SERIAL && form == MULTIPLIERS_DSP)
        return refuse_option(err, RTL_PROGRAM, OPTION_MULTIPLIERS, EXPECT_MULTIPLIERS_SERIAL, HARDWARE_MULTIPLIER_NAMES[form]);
    // A negative count stands for an option not given, so 0 counts as given and is refused too
    // unless the multipliers are DSP ones.
    if (o.dsp_products >= 0 && form != MULTIPLIERS_DSP) {
        report_error(err, RTL_PROGRAM, MSG_EXPECTED_READ, OPTION_DSP_PRODUCTS, EXPECT_DSP_PRODUCTS,
                     (std::string("--multipliers ") + HARDWARE_MULTIPLIER_NAMES[form]).c_str());
        return false;
    }
    // DSP multipliers were refused above for the serial module, so what this replaces there is a
    // choice of graphs, by CSD.
    choose_multipliers(d.words, o.architecture == ARCHITECTURE_SERIAL ? MULTIPLIERS_CSD : form, o.dsp_products);
    d.outputs = o.output >= 0 ? static_cast<output_choice>(o.output) : r.highpass ? OUTPUT_HP : OUTPUT_LP;
    d.clocking = static_cast<architecture>(o.architecture);
    d.rate = static_cast<sample_rate>(o.rate);
    d.ports = static_cast<port_interface>(o.ports);
    d.skid = o.axis_skid;
    d.dsp_products = o.dsp_products;
    d.last = o.axis_last;
    d.user_bits = o.axis_user;
    d.aclken = o.aclken;
    // The stream's own options, each without the stream.
    const std::pair<bool, const char*> stream_only[] = {
        {d.skid, OPTION_AXIS_SKID}, {d.last, OPTION_AXIS_LAST}, {d.user_bits > 0, OPTION_AXIS_USER}, {d.aclken, OPTION_ACLKEN}};
    // The first misplaced option in the list's order is the one named: with TLAST and ACLKEN both
    // given and no stream, the message speaks of TLAST.
    for (const auto& [given, name] : stream_only)
        if (given && d.ports != INTERFACE_AXIS) {
            report_error(err, RTL_PROGRAM, MSG_EXPECTED_READ, name, EXPECT_AXIS, INTERFACE_NAMES[d.ports]);
            return false;
        }
    d.channels = o.channels;
    d.clock_mhz = o.clock_mhz;
    d.enable_every = o.enable_every;
    // Written as a negated range so that a NaN, which fails both comparisons, is refused as well;
    // 0 and 1e5 themselves are outside.
    if (!(o.clock_mhz > 0 && o.clock_mhz < 1e5)) {
        char read[32];
        std::snprintf(read, sizeof read, "%g", o.clock_mhz);
        return refuse_option(err, RTL_PROGRAM, OPTION_CLOCK_MHZ, EXPECT_CLOCK_MHZ, read);
    }
    // Only the value is compared, so the default frequency typed out passes here even with no file
    // to carry it.
    if (o.clock_mhz != DEFAULT_CLOCK_MHZ && !o.constraints && !o.pcf) {
        report_error(err, RTL_PROGRAM, MSG_EXPECTED_READ, OPTION_CLOCK_MHZ, EXPECT_CONSTRAINTS, "neither");
        return false;
    }
    if (o.enable_every > 1 && !o.constraints) {
        report_error(err, RTL_PROGRAM, MSG_EXPECTED_READ, OPTION_ENABLE_EVERY, EXPECT_ENABLE_EVERY_FILE, "none");
        return false;
    }
    // The stream and the serial module load their registers at any edge.
    if (o.enable_every > 1 && (d.ports == INTERFACE_AXIS || d.clocking == ARCHITECTURE_SERIAL)) {
        char read[64];
        std::snprintf(read, sizeof read, READ_ENABLE_EVERY, o.enable_every,
                      d.ports == INTERFACE_AXIS ? "--interface axis" : "--architecture serial");
        report_error(err, RTL_PROGRAM, MSG_EXPECTED_READ, OPTION_ENABLE_EVERY, EXPECT_ENABLE_EVERY, read);
        return false;
    }
    if (d.rate != RATE_FULL && !is_half_band(d.words))
        return refuse_option(err, RTL_PROGRAM, OPTION_RATE, EXPECT_RATE_HALF_BAND, RATE_NAMES[o.rate]);
    const bool automatic = o.data_bits == DATA_BITS_AUTO;
    const bool context = !o.answers && !d.context_answers.empty();
    // An automatic length needs a stop band to aim at, from --answers, from the design context or
    // from a scheme the caller left in d.
    if (automatic && !o.answers && !context && !d.judged) {
        char expected[96];
        std::snprintf(expected, sizeof expected, EXPECT_DATA_BITS_AUTO, MIN_DATA_BITS, MAX_DATA_BITS);
        return refuse_option(err, RTL_PROGRAM, OPTION_DATA_BITS, expected, "auto");
    }
    if (o.answers && o.simulate && std::strcmp(o.answers, "-") == 0 && std::strcmp(o.simulate, "-") == 0) {
        char expected[96];
        std::snprintf(expected, sizeof expected, EXPECT_OTHER_THAN_INPUT, "--simulate");
        return refuse_option(err, RTL_PROGRAM, ANSWER_ANSWERS, expected, o.answers);
    }
    // --answers typed beside a design context wins, as every option typed does.
    if (o.answers || context) d.judged = true;
    if (o.answers && !scheme_from_answers(RTL_PROGRAM, o.answers, stdin, r, d.scheme, err)) return false;
    if (context && !scheme_from_answer_text(RTL_PROGRAM, d.context_answers, r, d.scheme, err)) return false;
    const auto quantize = static_cast<quantize_mode>(o.quantize);
    // Each mode computes what it prints: the summary everything; the files
    // the guard bits their headers name; the stream alone the guard bits
    // only when it must choose them.
    const bool summary = !o.simulate && !o.verilog && !o.testbench && !o.constraints && !o.pcf;
    const bool files = o.verilog || o.testbench;
    // Simulating with guard bits given and no scheme skips the analysis; with the guard bits left
    // open the same run needs it. When this is false, d.gains and d.guard_needed are not filled
    // in.
    d.analysed = summary || files || o.guard_bits < 0 || d.judged;
    if (d.analysed) analyse_gains(d.words, quantize, d.gains, summary);
    // Open guard bits force the analysis above, so `settled` is read here only once it has been
    // computed.
    if (o.guard_bits < 0 && !d.gains.settled) {
        report_error(err, RTL_PROGRAM, MSG_UNSETTLED, path);
        return false;
    }
    int data_bits = o.data_bits;
    // A provisional format: it gives the search below the chosen quantization and overflow, and is
    // replaced once the data length is known.
    d.format = word_format{DEFAULT_DATA_BITS, 0, quantize, static_cast<overflow_mode>(o.overflow)};
    if (automatic) {
        // From the default length, the fewest whose stop band reaches the
        // scheme's.
        int bound = 0;
        double words_stop = 0;
        data_bits = fewest_data_bits(d, d.scheme, o.guard_bits, DEFAULT_DATA_BITS,
                                     figures_at(d, d.scheme, DEFAULT_DATA_BITS, o.guard_bits), bound, words_stop);
        // Zero means no length reaches the scheme; `bound` and `words_stop` then supply the reason
        // given in the message.
        if (data_bits == 0) {
            char why[160];
            none_reaches_text(why, sizeof why, bound, words_stop, d.scheme);
            report_error(err, RTL_PROGRAM, MSG_DATA_BITS_AUTO, why);
            return false;
        }
    }
    if (d.analysed) d.guard_needed = guard_bits_needed(d.words, d.gains, data_bits, d.worst_adaptor, d.worst_port);
    // Guard bits given are taken as they are, even below d.guard_needed. With 16 data bits, none
    // given and 3 needed, the word becomes 16 plus 3.
    d.format = word_format{data_bits, o.guard_bits >= 0 ? o.guard_bits : d.guard_needed, quantize,
                           static_cast<overflow_mode>(o.overflow)};
    // The coefficient bits count too: 24 data, 4 guard and 16 coefficient bits make 44, and that
    // sum is held against the limit.
    const int total = d.format.data_bits + d.format.guard_bits + r.bits;
    if (total > MAX_WORD_BITS_TOTAL) {
        char expected[200], read[64];
        std::snprintf(expected, sizeof expected, EXPECT_WORD_BITS_TOTAL, r.bits, MAX_WORD_BITS_TOTAL);
        std::snprintf(read, sizeof read, READ_WORD_BITS_TOTAL, d.format.data_bits, d.format.guard_bits, r.bits, total);
        refuse_answer(err, RTL_PROGRAM, ANSWER_WORD_BITS, expected, read);
        return false;
    }
    if (d.judged) {
        // Judged last, on the final format. The verdict is only noted on `err`: a word that misses
        // the scheme still settles and returns true.
        d.verdict = judge_data_word(d, d.scheme, o.guard_bits);
        note_data_word(err, d, d.scheme, d.verdict);
    }
    return true;
}

}  // namespace wdf
