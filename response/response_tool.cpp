/*
 * Measures a filter described by a coefficient report, once from its exact gammas and once from
 * its digit words, and compares the two. Control runs from the options to the report and then to
 * the scheme, which needs the report's high-pass flag; two lattices are then built and passed to
 * the measuring, judging and plotting code. Input and file errors print one line and return false,
 * which response_main turns into exit status 2, while a missed scheme gives 1. Some working
 * objects have static storage, so calls share them and must not overlap.
 */
#include "response/response_tool.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "realization/realization.h"
#include "response/lattice_response.h"
#include "response/report_reader.h"

namespace wdf {

namespace {

constexpr const char* TOOL = "wdf_response";
constexpr double TWO_PI = 6.283185307179586476925;
// Counts intervals, not samples: loops that run from 0 to PLOT_POINTS inclusive give 1025 points,
// with both 0 and fs/2 among them. It also sets the step of the 3 dB search.
constexpr int PLOT_POINTS = 1024;
// NaN marks an option that was not given. It compares unequal even to itself, so it has to be
// tested with std::isnan; parse_number refuses a typed "nan", so the mark cannot come from the
// command line.
constexpr double NOT_GIVEN = std::numeric_limits<double>::quiet_NaN();

constexpr const char* USAGE =
    "usage: wdf_response [REPORT] --fs F [--pass F --stop F] [--ripple DB] [--atten DB]\n"
    "                    [--min-bits] [--svg FILE] [--csv FILE] [--points N]\n"
    "\n"
    "Reads a coefficient report (default Coeff.dat) and measures the filter its exact\n"
    "gammas and its coefficient words describe, on the output the report names\n"
    "(low-pass or high-pass).\n"
    "\n"
    "  --fs F       sampling frequency (required), in the unit of the band edges\n"
    "  --pass F     pass band edge; --stop F  stop band edge (a high-pass has its\n"
    "               stop band below its pass band)\n"
    "  --ripple DB  largest pass band loss allowed; --atten DB  smallest stop band\n"
    "               attenuation asked. With both edges and both figures the filter\n"
    "               is judged, allowing 0.01 dB or 0.1 % of each figure\n"
    "  --min-bits   the fewest fraction bits (1 to 29) whose words, truncated from\n"
    "               the report's alphas as the designer does, still meet the scheme,\n"
    "               with the non-zero CSD digits of each coefficient at that length\n"
    "  --svg FILE   plot of the attenuation over frequency with the scheme's mask\n"
    "  --csv FILE   the plotted numbers: frequency, exact, words (dB)\n"
    "  --points N   grid points per band (default 4096)\n"
    "\n"
    "Exit status: 0 both coefficient sets meet the scheme (or nothing to judge),\n"
    "1 either misses it, 2 any error.\n";

// The strings are borrowed from argv or are literals; nothing here owns or frees them.
struct options {
    const char* report = "Coeff.dat";
    double fs = NOT_GIVEN, pass = NOT_GIVEN, stop = NOT_GIVEN, ripple = NOT_GIVEN, atten = NOT_GIVEN;
    bool min_bits = false;
    const char* svg = nullptr;
    const char* csv = nullptr;
    int points = 4096;
    bool help = false;
};

// The result is always false, so that a failing helper can print and leave in one return
// statement.
bool error_out(std::FILE* err, const std::string& message) {
    std::fprintf(err, "%s: %s\n", TOOL, message.c_str());
    return false;
}

// A null text means the option was the last argument. The value is overwritten even when the parse
// fails, so callers must not use it after false.
bool parse_number(const char* name, const char* text, double& value, std::FILE* err) {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an older ERANGE
    // would otherwise refuse a good number.
    errno = 0;
    value = text ? std::strtod(text, &end) : NOT_GIVEN;
    // The tests catch, in turn, a missing argument, text with no number, trailing characters as in
    // "48k", overflow or underflow, and the "inf" and "nan" that strtod accepts.
    if (!text || end == text || *end != '\0' || errno == ERANGE || !std::isfinite(value))
        return error_out(err, std::string(name) + ": expected a finite number, read '" + (text ? text : "") + "'");
    return true;
}

// An option given twice keeps its last value. Help only sets a flag and the loop goes on, so a bad
// argument after --help still ends in an error.
bool parse_options(int argc, char** argv, options& o, std::FILE* err) {
    bool have_report = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        // Steps over the value as well as the option. The value is taken whatever it looks like,
        // so "--ripple -1" reads -1 here and is left for build_scheme to refuse, not taken for an
        // unknown option.
        auto number = [&](double& v) {
            ++i;
            return parse_number(arg.c_str(), next, v, err);
        };
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--fs") {
            if (!number(o.fs)) return false;
        } else if (arg == "--pass") {
            if (!number(o.pass)) return false;
        } else if (arg == "--stop") {
            if (!number(o.stop)) return false;
        } else if (arg == "--ripple") {
            if (!number(o.ripple)) return false;
        } else if (arg == "--atten") {
            if (!number(o.atten)) return false;
        } else if (arg == "--points") {
            double v = 0;
            if (!number(v)) return false;
            // Range and wholeness are checked while v is still a double, so the cast to int below
            // can neither overflow nor drop a fraction: 1e3 is accepted as 1000, 4096.5 is
            // refused.
            if (!(v >= 16 && v <= 1e6) || v != std::floor(v))
                return error_out(err, "--points: expected a whole number from 16 to 1000000, read '" +
                                          std::string(next) + "'");
            o.points = static_cast<int>(v);
        } else if (arg == "--min-bits") {
            o.min_bits = true;
        } else if (arg == "--svg" || arg == "--csv") {
            if (!next) return error_out(err, arg + ": expected a file name");
            (arg == "--svg" ? o.svg : o.csv) = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return error_out(err, "unknown option '" + arg + "' (see --help)");
        } else if (have_report) {
            return error_out(err, "expected one report file, read a second: '" + arg + "'");
        } else {
            o.report = argv[i];
            have_report = true;
        }
    }
    return true;
}

// The scheme the options describe, checked for sense.
bool build_scheme(const options& o, const coefficient_report& r, tolerance& t, bool& judged, std::FILE* err) {
    // A missing value is NaN and would also fail the test below, so it is looked for first to get
    // its own message.
    if (std::isnan(o.fs)) return error_out(err, "--fs: the sampling frequency is required");
    if (!(o.fs > 0)) return error_out(err, "--fs: expected a value above 0");
    const bool edges = !std::isnan(o.pass) || !std::isnan(o.stop);
    if (edges && (std::isnan(o.pass) || std::isnan(o.stop)))
        return error_out(err, "--pass and --stop go together");
    const bool figures = !std::isnan(o.ripple) || !std::isnan(o.atten);
    if (figures && (std::isnan(o.ripple) || std::isnan(o.atten)))
        return error_out(err, "--ripple and --atten go together");
    if (figures && !edges) return error_out(err, "--ripple and --atten need --pass and --stop");
    // The values go in by position, so their order must follow the members of tolerance. Edges or
    // figures that were not given stay NaN in t; callers look at the edges and judged flags before
    // relying on them.
    t = tolerance{o.pass, o.stop, o.fs, o.ripple, o.atten, r.highpass};
    if (edges) {
        // Both limits are strict: with fs 48000 an edge of 24000 is refused, as is an edge of 0.
        for (double f : {o.pass, o.stop})
            if (!(f > 0 && 2 * f < o.fs)) return error_out(err, "band edges must lie above 0 and below fs/2");
        // Equal edges are refused for either kind, since the comparison inside each negation is
        // strict.
        if (r.highpass ? !(o.stop < o.pass) : !(o.stop > o.pass))
            return error_out(err, r.highpass ? "the report is a high-pass: expected --stop below --pass"
                                             : "the report is a low-pass: expected --stop above --pass");
    }
    if (figures && !(o.ripple > 0 && o.atten > o.ripple))
        return error_out(err, "expected --ripple above 0 and --atten above --ripple");
    // Edges without figures are a valid request: the bands are measured but no verdict is given.
    judged = figures;
    return true;
}

// Value initialisation leaves the gammas past the order at zero.
lattice exact_lattice(const coefficient_report& r) {
    lattice l{};
    l.order = r.order;
    for (int i = 0; i < r.order; ++i) l.gamma[i] = r.gamma[i];
    return l;
}

// Builds from the binary digit rows and not from the report's gammas, so the difference from
// exact_lattice is the effect of the finite word length.
lattice words_lattice(const coefficient_report& r) {
    return lattice_of_digit_rows(r.order, r.adaptor_type, r.bin, r.bits);
}

// Frequency where the attenuation first reaches 3.0103 dB, by bisection on
// the crossing the grid finds.
double crossover(const lattice& l, double fs, bool highpass) {
    const double target = 10 * std::log10(2.0);
    auto attn = [&](double f) { return attenuation_db(l, TWO_PI * f / fs, highpass); };
    // The walk starts at the pass band end, 0 for a low-pass and fs/2 for a high-pass, and moves
    // towards the stop band. With fs 48000 the step is 23.4375 up or down.
    double lo = highpass ? fs / 2 : 0;
    const double step = (highpass ? -1 : 1) * fs / 2 / PLOT_POINTS;
    for (int k = 1; k <= PLOT_POINTS; ++k) {
        const double f = lo + step;
        if (attn(f) >= target) {
            double a = lo, b = f;
            // b stays on a point that reaches the target while a closes in from the pass band
            // side. For a high-pass b lies below a, which the midpoint does not mind. Sixty
            // halvings take the interval down to the resolution of a double.
            for (int it = 0; it < 60; ++it) {
                const double m = (a + b) / 2;
                (attn(m) >= target ? b : a) = m;
            }
            return (a + b) / 2;
        }
        lo = f;
    }
    // The target was not reached at any grid point; the caller prints the result as it is, as a
    // NaN.
    return NOT_GIVEN;
}

// The limits are widened by allowance_db before a figure is named as the reason, and both reasons
// can appear on one line.
void print_judgement(std::FILE* out, const char* what, const achieved& a, const tolerance& t) {
    if (meets(a, t)) {
        std::fprintf(out, "%s: meet the scheme\n", what);
        return;
    }
    std::fprintf(out, "%s: miss the scheme", what);
    if (a.pass_loss > t.attn_pass + allowance_db(t.attn_pass))
        std::fprintf(out, " (pass band loss %.4f dB above %g dB)", a.pass_loss, t.attn_pass);
    if (a.stop_attn < t.attn_stop - allowance_db(t.attn_stop))
        std::fprintf(out, " (stop band attenuation %.4f dB below %g dB)", a.stop_attn, t.attn_stop);
    std::fprintf(out, "\n");
}

// Words of `bits` fraction bits made from the report's alphas by the
// designer's own truncation and recoding.
void words_of_length(const coefficient_report& r, int bits, design_state& s) {
    // The caller uses the same state for one length after another, so it is cleared first; digits
    // of the previous length must not remain in the rows.
    s = design_state{};
    s.N = static_cast<float>(r.order);
    s.frac_bit_len = bits;
    for (int i = 0; i < r.order; ++i) {
        s.adaptor_type[i] = r.adaptor_type[i];
        s.alpha[i] = static_cast<float>(r.alpha[i]);
    }
    // The order matters: recode_csd works from the binary digits that expand_binary writes.
    expand_binary(s);
    recode_csd(s);
}

// Counts columns 1 to bits and leaves out column 0. A digit of -1 counts like a 1, so the row 0 1
// 0 0 -1 with 4 bits gives 2.
int nonzero_digits(const int* row, int bits) {
    int n = 0;
    for (int j = 1; j <= bits; ++j) n += row[j] != 0;
    return n;
}

bool report_min_bits(std::FILE* out, const coefficient_report& r, const tolerance& t, int points) {
    static design_state s;
    // Lengths are tried from the shortest, so the first that meets the scheme is the fewest.
    // Longer ones are then not tested, and a pass at one length does not by itself promise a pass
    // at the next.
    for (int bits = 1; bits <= MAX_FRAC_BITS; ++bits) {
        words_of_length(r, bits, s);
        if (!meets(measure(lattice_of_words(s), t, points), t)) continue;
        std::fprintf(out, "fewest fraction bits that meet the scheme: %d\n", bits);
        std::fprintf(out, "non-zero CSD digits per coefficient:");
        int total = 0;
        for (int i = 0; i < r.order; ++i) {
            const int n = nonzero_digits(s.csd_array[i], bits);
            total += n;
            std::fprintf(out, " %d", n);
        }
        std::fprintf(out, "\ntotal non-zero CSD digits: %d\n", total);
        return true;
    }
    std::fprintf(out, "no word length up to %d fraction bits meets the scheme\n", MAX_FRAC_BITS);
    return false;
}


bool write_csv(const char* path, const lattice& exact, const lattice& words, double fs, bool hp, std::FILE* err) {
    std::FILE* f = std::fopen(path, "w");
    if (!f) return error_out(err, std::string("cannot write ") + path + ": " + std::strerror(errno));
    std::fprintf(f, "frequency,exact_db,words_db\n");
    for (int k = 0; k <= PLOT_POINTS; ++k) {
        const double freq = fs / 2 * k / PLOT_POINTS;
        // Angle per sample in radians: with fs 48000, row 512 is 12000 and gives pi/2, and the
        // last row gives pi.
        const double th = TWO_PI * freq / fs;
        std::fprintf(f, "%.9g,%.6f,%.6f\n", freq, attenuation_db(exact, th, hp), attenuation_db(words, th, hp));
    }
    // The error flag must be read before fclose, after which the stream may not be touched. fclose
    // can fail by itself when it flushes the last buffer, and it stands first in the condition so
    // that the file is closed even after an earlier write error.
    const bool ok = std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !ok) return error_out(err, std::string("cannot write ") + path);
    return true;
}

bool write_svg(const char* path, const lattice& exact, const lattice& words, const tolerance& t, bool edges,
               bool judged, int bits, std::FILE* err) {
    std::FILE* f = std::fopen(path, "w");
    if (!f) return error_out(err, std::string("cannot write ") + path + ": " + std::strerror(errno));
    const double W = 800, H = 480, left = 70, right = 20, top = 40, bottom = 60;
    // The margins leave a plot area of 710 by 380 units.
    const double pw = W - left - right, ph = H - top - bottom;
    const double fs = t.freq_sampling, nyq = fs / 2;
    // Leaves at least 30 dB below the required attenuation and rounds up to a multiple of ten: 40
    // dB gives an axis to 70, 45 dB one to 80. Without figures attn_stop is NaN, so a fixed range
    // is used.
    const double top_db = judged ? 10 * std::ceil((t.attn_stop + 30) / 10) : 120;
    auto x = [&](double freq) { return left + pw * freq / nyq; };
    // SVG y grows downwards, so 0 dB is at the top and loss is drawn downwards: on a 120 dB axis
    // 60 dB lands at 40 + 380 / 2 = 230. Clamping keeps very large or infinite attenuation on the
    // lower edge instead of outside the frame.
    auto y = [&](double db) { return top + ph * std::fmin(std::fmax(db, 0.0), top_db) / top_db; };

    std::fprintf(f, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%g\" height=\"%g\" font-family=\"sans-serif\" "
                    "font-size=\"12\">\n", W, H);
    std::fprintf(f, "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n");
    std::fprintf(f, "<text x=\"%g\" y=\"22\" font-size=\"15\">Attenuation of the %s output</text>\n", left,
                 t.highpass ? "high-pass" : "low-pass");
    if (judged) {
        // The forbidden regions: loss above the ripple in the pass band,
        // attenuation below the figure asked in the stop band.
        const double p0 = t.highpass ? t.freq_pass : 0, p1 = t.highpass ? nyq : t.freq_pass;
        const double s0 = t.highpass ? 0 : t.freq_stop, s1 = t.highpass ? t.freq_stop : nyq;
        // Reaches from the ripple down to the bottom of the plot. The height is positive because y
        // grows with the attenuation.
        std::fprintf(f, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"#f4b6b6\" "
                        "fill-opacity=\"0.6\"><title>pass band: loss above %g dB</title></rect>\n",
                     x(p0), y(t.attn_pass), x(p1) - x(p0), y(top_db) - y(t.attn_pass), t.attn_pass);
        std::fprintf(f, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"#f4b6b6\" "
                        "fill-opacity=\"0.6\"><title>stop band: attenuation below %g dB</title></rect>\n",
                     x(s0), y(0), x(s1) - x(s0), y(t.attn_stop) - y(0), t.attn_stop);
    } else if (edges) {
        for (double e : {t.freq_pass, t.freq_stop})
            std::fprintf(f, "<line x1=\"%.2f\" y1=\"%g\" x2=\"%.2f\" y2=\"%g\" stroke=\"#c44\" "
                            "stroke-dasharray=\"4 3\"/>\n", x(e), top, x(e), top + ph);
    }
    // Grid, ticks and labels.
    for (int k = 0; k <= 10; ++k) {
        const double freq = nyq * k / 10;
        std::fprintf(f, "<line x1=\"%.2f\" y1=\"%g\" x2=\"%.2f\" y2=\"%g\" stroke=\"#ddd\"/>\n", x(freq), top,
                     x(freq), top + ph);
        std::fprintf(f, "<text x=\"%.2f\" y=\"%g\" text-anchor=\"middle\">%g</text>\n", x(freq), top + ph + 18, freq);
    }
    // Wider steps keep the labels apart on a tall axis. An axis to 170 then has its last label at
    // 160.
    const double db_step = top_db > 150 ? 20 : 10;
    for (double db = 0; db <= top_db; db += db_step) {
        std::fprintf(f, "<line x1=\"%g\" y1=\"%.2f\" x2=\"%g\" y2=\"%.2f\" stroke=\"#ddd\"/>\n", left, y(db),
                     left + pw, y(db));
        std::fprintf(f, "<text x=\"%g\" y=\"%.2f\" text-anchor=\"end\">%g</text>\n", left - 6, y(db) + 4, db);
    }
    std::fprintf(f, "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" fill=\"none\" stroke=\"black\"/>\n", left,
                 top, pw, ph);
    std::fprintf(f, "<text x=\"%g\" y=\"%g\" text-anchor=\"middle\">Frequency (sampling frequency %g)</text>\n",
                 left + pw / 2, H - 18, fs);
    std::fprintf(f, "<text transform=\"translate(18 %g) rotate(-90)\" text-anchor=\"middle\">Attenuation (dB)"
                    "</text>\n", top + ph / 2);
    // The two curves.
    const lattice* sets[] = {&exact, &words};
    // The order matches sets, and the legend below uses the same indices, so the three must change
    // together.
    const char* colours[] = {"#1f5fbf", "#e08a00"};
    for (int c = 0; c < 2; ++c) {
        std::fprintf(f, "<polyline fill=\"none\" stroke=\"%s\" stroke-width=\"1.5\" points=\"", colours[c]);
        for (int k = 0; k <= PLOT_POINTS; ++k) {
            const double freq = nyq * k / PLOT_POINTS;
            std::fprintf(f, "%.2f,%.2f ", x(freq), y(attenuation_db(*sets[c], TWO_PI * freq / fs, t.highpass)));
        }
        std::fprintf(f, "\"/>\n");
    }
    std::fprintf(f, "<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"%s\" stroke-width=\"2\"/>"
                    "<text x=\"%g\" y=\"%g\">exact gammas</text>\n",
                 left + pw - 190, top + 16, left + pw - 165, top + 16, colours[0], left + pw - 160, top + 20);
    std::fprintf(f, "<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"%s\" stroke-width=\"2\"/>"
                    "<text x=\"%g\" y=\"%g\">%d-bit coefficient words</text>\n",
                 left + pw - 190, top + 34, left + pw - 165, top + 34, colours[1], left + pw - 160, top + 38, bits);
    std::fprintf(f, "</svg>\n");
    const bool ok = std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !ok) return error_out(err, std::string("cannot write ") + path);
    return true;
}

// Whatever is not one of the two named cases reads as elliptic, so FILTER_NONE has to be turned
// away before the call, as response_main does.
const char* approximation_name(int filter) {
    switch (filter) {
        case FILTER_BUTTER: return "Butterworth";
        case FILTER_CHEBY: return "Chebyshev";
        default: return "elliptic";
    }
}

}  // namespace

int response_main(int argc, char** argv, std::FILE* out, std::FILE* err) {
    options o;
    if (!parse_options(argc, argv, o, err)) return 2;
    if (o.help) {
        std::fputs(USAGE, out);
        return 0;
    }
    // Binary mode hands the bytes to read_report without line ending translation.
    std::ifstream in(o.report, std::ios::binary);
    if (!in) {
        error_out(err, std::string("cannot read ") + o.report + ": " + std::strerror(errno));
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    static coefficient_report r;
    std::string error;
    if (!read_report(text.str(), r, error)) {
        error_out(err, std::string(o.report) + ": " + error);
        return 2;
    }
    if (r.filter_name == FILTER_NONE) {
        error_out(err, std::string(o.report) + ": the report holds no design (Error in Filter specifications)");
        return 2;
    }
    // The scheme can be checked only after the report is read, because the required order of the
    // edges depends on r.highpass. An unreadable report is therefore reported before a missing
    // --fs.
    tolerance t{};
    bool judged = false;
    if (!build_scheme(o, r, t, judged, err)) return 2;
    // build_scheme has made sure that both edges are given or neither is, so testing one is
    // enough.
    const bool edges = !std::isnan(o.pass);
    if (o.min_bits && !judged) {
        error_out(err, "--min-bits needs the whole scheme: --pass, --stop, --ripple and --atten");
        return 2;
    }

    static lattice exact, words;
    exact = exact_lattice(r);
    words = words_lattice(r);
    std::fprintf(out, "%s: %s %s, order %d, %d-bit coefficient words\n", o.report, approximation_name(r.filter_name),
                 r.highpass ? "high-pass" : "low-pass", r.order, r.bits);

    int status = 0;
    if (edges) {
        const achieved a = measure(exact, t, o.points), b = measure(words, t, o.points);
        std::fprintf(out, "%-20s %16s %24s\n", "", "pass band loss", "stop band attenuation");
        std::fprintf(out, "%-20s %13.4f dB %21.4f dB\n", "exact gammas", a.pass_loss, a.stop_attn);
        std::fprintf(out, "%-20s %13.4f dB %21.4f dB\n", "coefficient words", b.pass_loss, b.stop_attn);
        if (judged) {
            std::fprintf(out, "%-20s %10s%g dB %18s%g dB\n", "scheme", "<= ", t.attn_pass, ">= ", t.attn_stop);
            print_judgement(out, "exact gammas", a, t);
            print_judgement(out, "coefficient words", b, t);
            if (!meets(a, t) || !meets(b, t)) status = 1;
        }
    } else {
        std::fprintf(out, "3 dB frequency: exact gammas %.6g, coefficient words %.6g\n",
                     crossover(exact, o.fs, r.highpass), crossover(words, o.fs, r.highpass));
    }
    // The search stands first in its && after the option test, so its lines are printed even when
    // the report's own words have already missed the scheme.
    if (o.min_bits && !report_min_bits(out, r, t, o.points) && status == 0) status = 1;
    // A failed write returns 2 in place of the verdict's status, and a failed CSV also skips the
    // plot.
    if (o.csv && !write_csv(o.csv, exact, words, o.fs, r.highpass, err)) return 2;
    if (o.svg && !write_svg(o.svg, exact, words, t, edges, judged, r.bits, err)) return 2;
    return status;
}

}  // namespace wdf
