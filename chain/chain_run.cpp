/*
 * Turns the command line into a chain_scheme, has it checked and designed, writes the chain file
 * with its reports, then prints a line per stage and a summary. The steps run strictly in that
 * order, and the first that fails ends the run. Exit status 2 stands for a refused command line or
 * scheme, 1 for a design or a write that failed, 0 for success, help or version. chain_program
 * wraps chain_main with the handling of the process's own streams.
 */
#include "chain/chain_run.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "chain/chain.h"
#include "chain/chain_file.h"
#include "common/messages.h"
#include "common/option_table.h"
#include "common/output_file.h"
#include "common/refusal.h"
#include "common/version.h"
#include "report/report_layout.h"
#include "report/report_writer.h"

namespace wdf {

namespace {

// The order of the members matters: chain_main fills the defaults by position, so a member added
// or moved here must be added or moved there too.
struct chain_options {
    double rate, pass, ripple, alias, margin;
    int factor, approximation, bits;
    bool decimate, interpolate, help, version;
    const char* chain;
    const char* operand;
};

using O = chain_options;
// NaN compares unequal even to itself, so a missing number is found with std::isnan and not with
// ==.
constexpr double NOT_GIVEN = std::numeric_limits<double>::quiet_NaN();

constexpr option_entry<O> CHAIN_ENTRIES[] = {
    number_option("--rate", &O::rate, "F", "the input rate: a decimator's high rate, an interpolator's low one\n"),
    whole_option("--factor", &O::factor, MIN_CHAIN_FACTOR, MAX_CHAIN_FACTOR, "N",
                 "the rate change: 2, 4, 8, 16, 32 or 64\n"),
    flag_option("--decimate", nullptr, &O::decimate, "the rate divided by N (the default)\n"),
    flag_option("--interpolate", nullptr, &O::interpolate, "the rate multiplied by N\n"),
    number_option("--pass", &O::pass, "F", "the pass band edge, below half the low rate\n"),
    number_option("--ripple", &O::ripple, "DB", "the chain's pass band ripple\n"),
    number_option("--alias", &O::alias, "DB",
                  "the chain's alias attenuation (an interpolator's image attenuation)\n"),
    choice_option("--approximation", &O::approximation, CHAIN_APPROXIMATION_NAMES, "NAME",
                  "Ellip (the default) or Butter, the bireciprocal approximations\n"),
    number_option("--margin", &O::margin, "M", "the design margin of every stage (default 0.5)\n"),
    whole_or_word_option("--bits", &O::bits, 1, MAX_FRAC_BITS, "auto", "N",
                         "coefficient fraction bits of every stage, or auto (the default):\n"
                         "each stage's fewest whose words meet its scheme\n"),
    file_option("--chain", &O::chain, "FILE", "the chain file (default chain.json)\n"),
    flag_option("--help", "-h", &O::help, "this text\n"),
    flag_option("--version", nullptr, &O::version, "the program's name and version\n"),
};

constexpr option_table<O> CHAIN_TABLE{CHAIN_PROGRAM, CHAIN_ENTRIES, static_cast<int>(std::size(CHAIN_ENTRIES)),
                                      &O::operand, CHAIN_SYNOPSIS, CHAIN_ABOUT, 22, CHAIN_AFTER};

// A rate or an edge, and a figure in dB, as a reader takes them in.
std::string shortest(double v) {
    // Ten significant digits and no trailing zeros: 48000 prints as 48000 and 5512.5 as 5512.5.
    // Sign, point and exponent included, the text stays far below 40 characters.
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}
std::string figure(double v) {
    // Six significant digits are kept here, so 0.0123456789 prints as 0.0123457.
    char text[40];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

}  // namespace

int chain_main(int argc, char** argv, std::FILE* out, std::FILE* err) {
    // --bits auto is stored as its range's low end less one: CHAIN_BITS_AUTO.
    static_assert(CHAIN_BITS_AUTO == 1 - 1, "--bits auto");
    // The four NaNs and the zero factor mark the options that must be given; the other values are
    // working defaults.
    chain_options o{NOT_GIVEN, NOT_GIVEN, NOT_GIVEN, NOT_GIVEN, 0.5, 0, 0, CHAIN_BITS_AUTO,
                    false, false, false, false, "chain.json", nullptr};
    if (!parse_options(CHAIN_TABLE, argc, argv, o, err)) return 2;
    // Help and version are answered before the required options are looked at, so either works
    // alone. With both given, help wins.
    if (o.help) {
        std::fputs(usage_text(CHAIN_TABLE).c_str(), out);
        return 0;
    }
    if (o.version) {
        std::fprintf(out, VERSION_LINE, CHAIN_PROGRAM, wdf_version());
        return 0;
    }
    if (o.operand) {
        option_parsing::refuse_second_operand(CHAIN_PROGRAM, o.operand, err);
        return 2;
    }
    // The order here is the order of complaint: only the first missing option is named.
    const std::pair<const char*, bool> required[] = {{OPTION_CHAIN_RATE, !std::isnan(o.rate)},
                                                     {OPTION_CHAIN_FACTOR, o.factor != 0},
                                                     {OPTION_CHAIN_PASS, !std::isnan(o.pass)},
                                                     {OPTION_CHAIN_RIPPLE, !std::isnan(o.ripple)},
                                                     {OPTION_CHAIN_ALIAS, !std::isnan(o.alias)}};
    for (const auto& [name, given] : required)
        if (!given) {
            report_error(err, CHAIN_PROGRAM, MSG_CHAIN_REQUIRED, name);
            return 2;
        }
    // o.decimate serves this conflict check alone. The direction below follows o.interpolate, so
    // giving neither flag decimates.
    if (o.decimate && o.interpolate) {
        report_error(err, CHAIN_PROGRAM, "%s", MSG_CHAIN_DIRECTION);
        return 2;
    }
    const chain_scheme c{o.rate, o.factor, o.interpolate ? CHAIN_INTERPOLATE : CHAIN_DECIMATE, o.pass, o.ripple,
                         o.alias, o.approximation, o.margin, o.bits};
    message_list m;
    if (!check_chain(c, m)) {
        print_messages(err, CHAIN_PROGRAM, m);
        return 2;
    }
    std::vector<chain_stage> stages;
    const bool designed = design_chain(c, stages, m);
    // Printed before the result is tested, so the messages of a successful design are shown as
    // well as those of a failed one.
    print_messages(err, CHAIN_PROGRAM, m);
    if (!designed) return 1;
    // Every report and the chain file written as one.
    std::vector<std::string> reports;
    // Nothing has gone to `out` yet, so a failed write leaves no stage lines that name missing
    // reports.
    if (!write_chain_files(o.chain, c, stages, reports, CHAIN_PROGRAM, err)) return 1;
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const chain_stage& s = stages[i];
        const bool down = c.direction == CHAIN_DECIMATE;
        // plan.rate is the higher of a stage's two rates. At 48000 a decimating stage shows 48000
        // then 24000, an interpolating one 24000 then 48000. The temporary strings live until the
        // call ends, which keeps their c_str() pointers valid.
        std::fprintf(out, CHAIN_STAGE_LINE, static_cast<int>(i + 1), shortest(down ? s.plan.rate : s.plan.rate / 2).c_str(),
                     shortest(down ? s.plan.rate / 2 : s.plan.rate).c_str(), shortest(s.plan.pass_edge).c_str(),
                     shortest(s.plan.stop_edge).c_str(), shortest(s.plan.rate / 2).c_str(),
                     figure(s.plan.ripple_db).c_str(), figure(s.plan.attenuation_db).c_str(), s.report.order,
                     s.report.bits, reports[i].c_str());
    }
    // c.rate is the input rate, so the second figure is the output rate: 48000 with a factor of 8
    // gives 6000 when decimating and 384000 when interpolating.
    std::fprintf(out, CHAIN_WRITTEN, o.chain, static_cast<int>(stages.size()), stages.size() == 1 ? "stage" : "stages",
                 CHAIN_DIRECTION_NAMES[c.direction],
                 shortest(c.rate).c_str(), shortest(c.direction == CHAIN_DECIMATE ? chain_low_rate(c) : chain_high_rate(c)).c_str());
    return 0;
}

int chain_program(int argc, char** argv) {
    // The streams are prepared before anything is written. With standard output closed, the run
    // goes on only if refuse_closed_output returns true; finish_standard_output then receives
    // chain_main's status and gives the final one.
    const bool out_closed = prepare_standard_streams();
    if (out_closed && !refuse_closed_output(CHAIN_PROGRAM, stderr)) return 2;
    return finish_standard_output(chain_main(argc, argv, stdout, stderr), stdout, CHAIN_PROGRAM, stderr);
}

}  // namespace wdf
