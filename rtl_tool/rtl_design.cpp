#include "rtl_tool/rtl_design.h"

#include <string>

#include "common/messages.h"
#include "common/refusal.h"

namespace wdf {

bool prepare_design(const rtl_options& o, rtl_design& d, std::FILE* err) {
    d.report_path = o.report;
    std::string error;
    if (!load_report(o.report, d.report, error)) {
        report_error(err, RTL_PROGRAM, "%s", error.c_str());
        return false;
    }
    const coefficient_report& r = d.report;
    if (r.filter_name == FILTER_NONE) {
        report_error(err, RTL_PROGRAM, MSG_REPORT_NO_DESIGN, o.report);
        return false;
    }
    int index = 0;
    switch (words_of_rows(r.order, r.adaptor_type, r.csd, r.bin, r.bits, d.words, index)) {
        case WORDS_CSD_VALUE: report_error(err, RTL_PROGRAM, MSG_CSD_VALUE, o.report, index); return false;
        case WORDS_TYPE0_VALUE: report_error(err, RTL_PROGRAM, MSG_TYPE0_WORD, o.report, index); return false;
        case WORDS_OK: break;
    }
    d.outputs = o.output >= 0 ? static_cast<output_choice>(o.output) : r.highpass ? OUTPUT_HP : OUTPUT_LP;
    d.clocking = static_cast<architecture>(o.architecture);
    d.rate = static_cast<sample_rate>(o.rate);
    d.ports = static_cast<port_interface>(o.ports);
    if (d.rate != RATE_FULL && !is_half_band(d.words))
        return refuse_option(err, RTL_PROGRAM, OPTION_RATE, EXPECT_RATE_HALF_BAND, RATE_NAMES[o.rate]);
    const auto quantize = static_cast<quantize_mode>(o.quantize);
    // Each mode computes what it prints: the summary everything; the files
    // the guard bits their headers name; the stream alone the guard bits
    // only when it must choose them.
    const bool summary = !o.simulate && !o.verilog && !o.testbench;
    const bool files = o.verilog || o.testbench;
    d.analysed = summary || files || o.guard_bits < 0;
    if (d.analysed) {
        analyse_gains(d.words, quantize, d.gains, summary);
        d.guard_needed = guard_bits_needed(d.words, d.gains, o.data_bits, d.worst_adaptor, d.worst_port);
    }
    if (o.guard_bits < 0 && !d.gains.settled) {
        report_error(err, RTL_PROGRAM, MSG_UNSETTLED, o.report);
        return false;
    }
    d.format = word_format{o.data_bits, o.guard_bits >= 0 ? o.guard_bits : d.guard_needed, quantize,
                           static_cast<overflow_mode>(o.overflow)};
    const int total = d.format.data_bits + d.format.guard_bits + r.bits;
    if (total > MAX_WORD_BITS_TOTAL) {
        char expected[200], read[64];
        std::snprintf(expected, sizeof expected, EXPECT_WORD_BITS_TOTAL, r.bits, MAX_WORD_BITS_TOTAL);
        std::snprintf(read, sizeof read, READ_WORD_BITS_TOTAL, d.format.data_bits, d.format.guard_bits, r.bits, total);
        refuse_answer(err, RTL_PROGRAM, ANSWER_WORD_BITS, expected, read);
        return false;
    }
    return true;
}

}  // namespace wdf
