/*
 * Describes the command line as a table, parses it into an options structure and turns that into a
 * checked scheme. Quantities that were not typed are held as NaN, and the later steps rely on this
 * to tell a missing value from a given one. The order is parsing, then filling the gaps from a set
 * of answers if there is one, then building the scheme, which refuses incomplete or invalid
 * combinations. Each refusal is reported on the error stream under the option it concerns and ends
 * in a false result.
 */
#include "response_tool/response_options.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <string>

#include "analysis/scheme_measure.h"
#include "analysis/transfer_function.h"
#include "common/messages.h"
#include "common/option_table.h"
#include "common/refusal.h"
#include "common/scheme_rules.h"
#include "realization/adder_graph.h"

namespace wdf {

namespace {

// NaN compares unequal even to itself, so a test against this constant with == would always fail;
// use given() instead. Zero could not serve as the marker, since a typed 0 must reach the rules
// and be judged there.
constexpr double NOT_GIVEN = std::numeric_limits<double>::quiet_NaN();

bool refuse_text(std::FILE* err, const char* option, const char* expected, const char* text) {
    return refuse_option(err, RESPONSE_PROGRAM, option, expected, text);
}

// Returns false in every case, so that a caller can report and fail in one return statement. The
// two limits are passed on with the expected text and default to 0 for messages that need none.
bool refuse_number(std::FILE* err, const char* option, const char* expected, double read, double l1 = 0,
                   double l2 = 0) {
    refuse_value(err, RESPONSE_PROGRAM, option, expected, read, false, l1, l2);
    return false;
}

// The message stands under the option that is absent and names the one that was typed: --pass
// alone is reported against --stop.
bool refuse_partner(std::FILE* err, const char* missing, const char* given_one) {
    char what[64];
    std::snprintf(what, sizeof what, EXPECT_PARTNER, given_one);
    return refuse_text(err, missing, what, nullptr);
}

bool given(double v) { return !std::isnan(v); }

using entry = option_entry<response_options>;
using O = response_options;

// In the order of --help.
constexpr entry RESPONSE_ENTRIES[] = {
    text_option("--answers", &O::answers, "A", EXPECT_ANSWERS, nullptr,
                "the ten answers the design was made from: a file, - for\n"
                "standard input, or the answers themselves as one argument;\n"
                "read and refused as wdf_coeff reads them, they give the scheme\n"
                "the designer held the design to (the scheme as typed, for the\n"
                "bireciprocal structure too). Options given beside it win\n"),
    number_option("--fs", &O::fs, "F",
                  "sampling frequency (required without --answers), in the unit\n"
                  "of the band edges\n"),
    number_option("--pass", &O::pass, "F",
                  "pass band edge; --stop F  stop band edge (a high-pass has its\n"
                  "stop band below its pass band)\n"),
    number_option("--stop", &O::stop, "F", nullptr),
    number_option("--ripple", &O::ripple, "DB",
                  "largest pass band loss allowed; --atten DB  smallest stop band\n"
                  "attenuation asked. With both edges and both figures the filter\n"
                  "is judged, with the allowance below (the designer's own)\n"),
    number_option("--atten", &O::atten, "DB", nullptr),
    flag_option("--min-bits", nullptr, &O::min_bits,
                "the fewest fraction bits (1 to 29) whose words, truncated from\n"
                "the report's alphas as the designer does, still meet the scheme,\n"
                "and the fewest from which every longer length up to 29 meets it\n"
                "(words are not monotone in quality), with the non-zero CSD\n"
                "digits of each coefficient at each\n"),
    file_option("--fewest-adders", &O::fewest_adders, "FILE",
                "words chosen for the fewest adders of a multiplier-free\n"
                "filter (--multipliers) that still meet the scheme, searched\n"
                "near the truncated words at the safe length, written to FILE\n"
                "as a report; never more adders than the truncation\n"),
    choice_option("--multipliers", &O::multipliers, MULTIPLIER_NAMES, "FORM",
                  "what --fewest-adders counts: graph (the default: the\n"
                  "adders of each word's minimum adder graph, as wdf_rtl\n"
                  "builds it) or csd (the non-zero CSD digits)\n"),
    file_option("--svg", &O::svg, "FILE",
                "plot of the attenuation over frequency with the scheme's mask,\n"
                "and of the pass band's loss on a scale fitted to the ripple\n"
                "(--atten at most 1000 dB)\n"),
    file_option("--against", &O::against, "REPORT",
                "the words of a second report of the same response drawn in\n"
                "the plot beside these (the chosen words of --fewest-adders\n"
                "beside the truncated ones, say)\n"),
    flag_option("--log-freq", nullptr, &O::log_freq, "a logarithmic frequency axis for the plot and the CSV\n"),
    flag_option("--group-delay", nullptr, &O::group_delay, "a panel of the group delay (samples) over the pass band\n"),
    file_option("--csv", &O::csv, "FILE",
                "the plotted numbers: frequency, attenuation of both sets (dB),\n"
                "group delay of both sets (samples)\n"),
    choice_file_option("--export", &O::export_form, TRANSFER_FORM_NAMES, &O::export_file, "FORM FILE",
                       "the exact gammas' transfer function as CSV: sos (scipy's\n"
                       "second-order sections b0,b1,b2,a0,a1,a2), zpk (zeros,\n"
                       "poles, gain) or ba (numerator and denominator in z^-1);\n"
                       "- for standard output, in place of the text; with --json,\n"
                       "in the JSON too\n"),
    file_option("--json", &O::json, "FILE",
                "the results for a script (- for standard output, in place of\n"
                "the text); the README gives its fields\n"),
    flag_option("--help", "-h", &O::help, "this text\n"),
    flag_option("--version", nullptr, &O::version, "the program's name and version\n"),
    whole_option("--points", &O::points, MIN_POINTS, MAX_POINTS, "N",
                 "grid points per band before the extremes are refined between\n"
                 "them (default 2048, as the designer's check; at most 262144)\n"),
};

// The entry count is taken from the array itself, so an option added above needs no second change
// here.
constexpr option_table<response_options> RESPONSE_TABLE{
    RESPONSE_PROGRAM, RESPONSE_ENTRIES, static_cast<int>(std::size(RESPONSE_ENTRIES)), &O::report,
    RESPONSE_SYNOPSIS, RESPONSE_ABOUT, 15, RESPONSE_AFTER};

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::string& response_usage() {
    static const std::string text = usage_text(RESPONSE_TABLE);
    return text;
}

bool parse_response_options(int argc, char** argv, response_options& o, std::FILE* err) {
    // Clears whatever the caller's structure held before the defaults go in. The defaults must be
    // set before parsing, because the parser then overwrites them with what was typed.
    o = response_options{};
    o.multipliers = MULTIPLIERS_GRAPH;
    o.report = REPORT_NAME;
    // Value initialization would leave these at 0, which would count as given, so they need the
    // marker explicitly.
    o.fs = o.pass = o.stop = o.ripple = o.atten = NOT_GIVEN;
    o.points = SCHEME_GRID_POINTS;
    return parse_options(RESPONSE_TABLE, argc, argv, o, err);
}

// Fills only the gaps, so typed options win one quantity at a time: with --atten 60 beside the
// answers, the edges, ripple and sampling frequency still come from the answers. It has to run
// before scheme_from_options, which would otherwise refuse the gaps. The answers' high-pass flag
// is not taken over; the response type reaches the scheme as a separate argument.
void fill_from_answers(response_options& o, const tolerance& t) {
    if (!given(o.fs)) o.fs = t.freq_sampling;
    if (!given(o.pass)) o.pass = t.freq_pass;
    if (!given(o.stop)) o.stop = t.freq_stop;
    if (!given(o.ripple)) o.ripple = t.attn_pass;
    if (!given(o.atten)) o.atten = t.attn_stop;
}

// On success the scheme and both flags are set. On a refusal they may be partly written, depending
// on how far the checks got, so the caller must not use them after a false result. Without edges
// or figures the corresponding fields of the scheme stay NaN, and the flags are what tells whether
// they may be read.
bool scheme_from_options(const response_options& o, bool highpass, tolerance& t, bool& edges, bool& judged,
                         std::FILE* err) {
    // The options each quantity of the scheme's rules is given by.
    static const char* const RULE_OPTIONS[] = {"--fs", "--pass", "--stop", "--ripple", "--atten"};
    const tolerance n{o.pass, o.stop, o.fs, o.ripple, o.atten, highpass};
    scheme_fault f{};
    const auto refuse_fault = [&]() {
        // Reads the fault that the last failed check filled in. The quantity is used directly as
        // an index, so the option names must keep the same order as the rules' quantities.
        return refuse_number(err, RULE_OPTIONS[f.quantity], f.expected, f.read, f.limit1, f.limit2);
    };
    // Tested before the rules, so that a missing frequency is reported as required and not as a
    // bad number.
    if (!given(o.fs)) return refuse_text(err, "--fs", EXPECT_SAMPLING_REQUIRED, nullptr);
    // Only the sampling frequency is checked at this point, because the other quantities may still
    // be missing.
    if (!check_scheme_rules(n, SCHEME_SAMPLING_PART, f)) return refuse_fault();
    // An option that needs a partner is refused as the missing partner.
    if (given(o.pass) != given(o.stop))
        return given(o.pass) ? refuse_partner(err, "--stop", "--pass") : refuse_partner(err, "--pass", "--stop");
    if (given(o.ripple) != given(o.atten))
        return given(o.ripple) ? refuse_partner(err, "--atten", "--ripple") : refuse_partner(err, "--ripple", "--atten");
    // After the partner checks both members of a pair are given or both are missing, so testing
    // one of them answers for the pair.
    edges = given(o.pass);
    judged = given(o.ripple);
    // Figures without edges have no bands to apply to. Edges without figures are accepted: the
    // bands can then be measured but not judged.
    if (judged && !edges) return refuse_text(err, "--pass", EXPECT_EDGES_FOR_FIGURES, nullptr);
    t = tolerance{o.pass, o.stop, o.fs, o.ripple, o.atten, highpass};
    // Selects the rules for just the groups that were given, since the NaN of a missing group must
    // not be held against them. Edges alone check the edges part; a full scheme checks both parts.
    const unsigned parts = (edges ? SCHEME_EDGES_PART : 0u) | (judged ? SCHEME_FIGURES_PART : 0u);
    if (!check_scheme_rules(n, parts, f)) return refuse_fault();
    // The limit belongs to the plot and applies only when one is asked for; a value of exactly
    // MAX_PLOT_ATTEN passes.
    if (judged && o.svg && !(o.atten <= MAX_PLOT_ATTEN))
        return refuse_number(err, "--atten", EXPECT_PLOT_ATTEN, o.atten, MAX_PLOT_ATTEN);
    // Both word searches look for words that meet the scheme, so they need all of it, whereas the
    // group delay below needs only the edges, which bound the pass band it is drawn over.
    if (o.min_bits && !judged) return refuse_text(err, "--min-bits", EXPECT_WHOLE_SCHEME, nullptr);
    if (o.fewest_adders && !judged) return refuse_text(err, "--fewest-adders", EXPECT_WHOLE_SCHEME, nullptr);
    if (o.group_delay && !edges) return refuse_text(err, "--group-delay", EXPECT_EDGES_BESIDE, nullptr);
    return true;
}

}  // namespace wdf
