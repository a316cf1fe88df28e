#include "response_tool/response_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "analysis/scheme_measure.h"
#include "common/messages.h"
#include "common/refusal.h"

namespace wdf {

namespace {

constexpr double NOT_GIVEN = std::numeric_limits<double>::quiet_NaN();

bool refuse_text(std::FILE* err, const char* option, const char* expected, const char* text) {
    return refuse_option(err, RESPONSE_PROGRAM, option, expected, text);
}

bool refuse_number(std::FILE* err, const char* option, const char* expected, double read, double l1 = 0,
                   double l2 = 0) {
    refuse_value(err, RESPONSE_PROGRAM, option, expected, read, false, l1, l2);
    return false;
}

bool refuse_partner(std::FILE* err, const char* missing, const char* given_one) {
    char what[64];
    std::snprintf(what, sizeof what, EXPECT_PARTNER, given_one);
    return refuse_text(err, missing, what, nullptr);
}

bool parse_number(const char* option, const char* text, double& value, std::FILE* err) {
    char* end = nullptr;
    errno = 0;
    value = text ? std::strtod(text, &end) : NOT_GIVEN;
    if (!text || end == text || *end != '\0' || errno == ERANGE || !std::isfinite(value))
        return refuse_text(err, option, EXPECT_NUMBER, text);
    return true;
}

bool given(double v) { return !std::isnan(v); }

}  // namespace

const char* const RESPONSE_USAGE =
    "usage: wdf_response [REPORT] [--answers TEXT|FILE|-] [--fs F] [--pass F --stop F]\n"
    "                    [--ripple DB] [--atten DB] [--min-bits] [--svg FILE]\n"
    "                    [--log-freq] [--group-delay] [--csv FILE] [--json FILE|-]\n"
    "                    [--fewest-adders FILE] [--points N] [--help]\n"
    "\n"
    "Reads a coefficient report (default Coeff.dat) and measures the filter its exact\n"
    "gammas and its coefficient words describe, on the output the report names\n"
    "(low-pass or high-pass). Every option also takes the form --opt=value.\n"
    "\n"
    "  --answers A  the ten answers the design was made from: a file, - for\n"
    "               standard input, or the answers themselves as one argument;\n"
    "               read and refused as wdf_coeff reads them, they give the scheme\n"
    "               the designer held the design to (the scheme as typed, for the\n"
    "               bireciprocal structure too). Options given beside it win\n"
    "  --fs F       sampling frequency (required without --answers), in the unit\n"
    "               of the band edges\n"
    "  --pass F     pass band edge; --stop F  stop band edge (a high-pass has its\n"
    "               stop band below its pass band)\n"
    "  --ripple DB  largest pass band loss allowed; --atten DB  smallest stop band\n"
    "               attenuation asked. With both edges and both figures the filter\n"
    "               is judged, with the allowance below (the designer's own)\n"
    "  --min-bits   the fewest fraction bits (1 to 29) whose words, truncated from\n"
    "               the report's alphas as the designer does, still meet the scheme,\n"
    "               and the fewest from which every longer length up to 29 meets it\n"
    "               (words are not monotone in quality), with the non-zero CSD\n"
    "               digits of each coefficient at each\n"
    "  --fewest-adders FILE  words chosen for the fewest non-zero CSD digits (the\n"
    "               adders of a multiplier-free filter) that still meet the scheme,\n"
    "               searched near the truncated words at the safe length, written\n"
    "               to FILE as a report; never more digits than the truncation\n"
    "  --svg FILE   plot of the attenuation over frequency with the scheme's mask,\n"
    "               and of the pass band's loss on a scale fitted to the ripple\n"
    "               (--atten at most 1000 dB)\n"
    "  --log-freq   a logarithmic frequency axis for the plot and the CSV\n"
    "  --group-delay  a panel of the group delay (samples) over the pass band\n"
    "  --csv FILE   the plotted numbers: frequency, attenuation of both sets (dB),\n"
    "               group delay of both sets (samples)\n"
    "  --json FILE  the results for a script (- for standard output, in place of\n"
    "               the text); the README gives its fields\n"
    "  --help, -h   this text\n"
    "  --points N   grid points per band before the extremes are refined between\n"
    "               them (default 2048, as the designer's check; at most 262144)\n"
    "\n"
    "The output files must differ from the report read.\n"
    "\n"
    "Exit status: 0 both coefficient sets meet the scheme (or nothing to judge),\n"
    "1 either misses it, 2 any error.\n";

bool parse_response_options(int argc, char** argv, response_options& o, std::FILE* err) {
    o = response_options{};
    o.report = REPORT_NAME;
    o.fs = o.pass = o.stop = o.ripple = o.atten = NOT_GIVEN;
    o.points = SCHEME_GRID_POINTS;
    bool have_report = false;
    for (int i = 1; i < argc; ++i) {
        // "--opt value" or "--opt=value"; the value is null where none follows.
        std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool inline_value = false;
        const std::size_t equals = arg.find('=');
        if (arg.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            value = argv[i] + equals + 1;
            arg.erase(equals);
            inline_value = true;
        }
        auto take = [&]() {
            if (!inline_value && value) ++i;
            return value;
        };
        auto number = [&](double& v) { return parse_number(arg.c_str(), take(), v, err); };
        auto file = [&](const char*& path) {
            const char* name = take();
            if (!name || !*name) return refuse_text(err, arg.c_str(), EXPECT_FILE_NAME, name);
            path = name;
            return true;
        };
        auto flag = [&](bool& on) {
            if (inline_value) return refuse_text(err, arg.c_str(), EXPECT_NO_VALUE, value);
            on = true;
            return true;
        };
        bool ok = true;
        if (arg == "--help" || arg == "-h") {
            ok = flag(o.help);
        } else if (arg == "--fs") {
            ok = number(o.fs);
        } else if (arg == "--pass") {
            ok = number(o.pass);
        } else if (arg == "--stop") {
            ok = number(o.stop);
        } else if (arg == "--ripple") {
            ok = number(o.ripple);
        } else if (arg == "--atten") {
            ok = number(o.atten);
        } else if (arg == "--points") {
            double v = 0;
            const char* text = value;
            ok = number(v);
            if (ok && (!(v >= 16 && v <= MAX_POINTS) || v != std::floor(v))) {
                char what[64];
                std::snprintf(what, sizeof what, EXPECT_POINTS, MAX_POINTS);
                return refuse_text(err, "--points", what, text);
            }
            o.points = static_cast<int>(v);
        } else if (arg == "--min-bits") {
            ok = flag(o.min_bits);
        } else if (arg == "--log-freq") {
            ok = flag(o.log_freq);
        } else if (arg == "--group-delay") {
            ok = flag(o.group_delay);
        } else if (arg == "--answers") {
            const char* text = take();
            if (!text || !*text) return refuse_text(err, "--answers", EXPECT_ANSWERS, text);
            o.answers = text;
        } else if (arg == "--svg") {
            ok = file(o.svg);
        } else if (arg == "--csv") {
            ok = file(o.csv);
        } else if (arg == "--json") {
            ok = file(o.json);
        } else if (arg == "--fewest-adders") {
            ok = file(o.fewest_adders);
        } else if (!arg.empty() && arg[0] == '-') {
            return refuse_text(err, ANSWER_OPTION, EXPECT_OPTION, argv[i]);
        } else if (have_report) {
            return refuse_text(err, ANSWER_REPORT_FILE, EXPECT_ONE_REPORT, argv[i]);
        } else {
            o.report = argv[i];
            have_report = true;
        }
        if (!ok) return false;
    }
    return true;
}

void fill_from_answers(response_options& o, const tolerance& t) {
    if (!given(o.fs)) o.fs = t.freq_sampling;
    if (!given(o.pass)) o.pass = t.freq_pass;
    if (!given(o.stop)) o.stop = t.freq_stop;
    if (!given(o.ripple)) o.ripple = t.attn_pass;
    if (!given(o.atten)) o.atten = t.attn_stop;
}

bool scheme_from_options(const response_options& o, bool highpass, tolerance& t, bool& edges, bool& judged,
                         std::FILE* err) {
    if (!given(o.fs)) return refuse_text(err, "--fs", EXPECT_SAMPLING_REQUIRED, nullptr);
    if (!(o.fs > 0)) return refuse_number(err, "--fs", EXPECT_POSITIVE, o.fs);
    // An option that needs a partner is refused as the missing partner.
    if (given(o.pass) != given(o.stop))
        return given(o.pass) ? refuse_partner(err, "--stop", "--pass") : refuse_partner(err, "--pass", "--stop");
    if (given(o.ripple) != given(o.atten))
        return given(o.ripple) ? refuse_partner(err, "--atten", "--ripple") : refuse_partner(err, "--ripple", "--atten");
    edges = given(o.pass);
    judged = given(o.ripple);
    if (judged && !edges) return refuse_text(err, "--pass", EXPECT_EDGES_FOR_FIGURES, nullptr);
    t = tolerance{o.pass, o.stop, o.fs, o.ripple, o.atten, highpass};
    if (edges) {
        if (!(o.pass > 0 && 2 * o.pass < o.fs)) return refuse_number(err, "--pass", EXPECT_BELOW_NYQUIST, o.pass, o.fs / 2);
        if (!(o.stop > 0 && 2 * o.stop < o.fs)) return refuse_number(err, "--stop", EXPECT_BELOW_NYQUIST, o.stop, o.fs / 2);
        if (highpass && !(o.stop < o.pass)) return refuse_number(err, "--stop", EXPECT_BELOW_PASS_EDGE, o.stop, o.pass);
        if (!highpass && !(o.stop > o.pass)) return refuse_number(err, "--stop", EXPECT_ABOVE_PASS_EDGE, o.stop, o.pass);
    }
    if (judged) {
        if (!(o.ripple > 0)) return refuse_number(err, "--ripple", EXPECT_POSITIVE, o.ripple);
        if (!(o.atten > o.ripple)) return refuse_number(err, "--atten", EXPECT_ABOVE_RIPPLE, o.atten, o.ripple);
        if (o.svg && !(o.atten <= MAX_PLOT_ATTEN))
            return refuse_number(err, "--atten", EXPECT_PLOT_ATTEN, o.atten, MAX_PLOT_ATTEN);
    }
    if (o.min_bits && !judged) return refuse_text(err, "--min-bits", EXPECT_WHOLE_SCHEME, nullptr);
    if (o.fewest_adders && !judged) return refuse_text(err, "--fewest-adders", EXPECT_WHOLE_SCHEME, nullptr);
    if (o.group_delay && !edges) return refuse_text(err, "--group-delay", EXPECT_EDGES_BESIDE, nullptr);
    return true;
}

}  // namespace wdf
