// wdf_response on reports the designer wrote.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdio>
#include <sstream>
#include <string>

#include "analysis/group_delay.h"
#include "analysis/lattice_response.h"
#include "analysis/scheme_measure.h"
#include "common/messages.h"
#include "common/refusal.h"
#include "design_fixture.h"
#include "program_runner.h"
#include "report/report_reader.h"
#include "response_tool/response_plot.h"

namespace wdf {
namespace {

class Tool : public ScratchTest {
protected:
    void design(const std::string& answers) { ASSERT_EQ(run_coeff(dir, answers).status, 0) << answers; }
    program_result tool(const std::string& args) { return run_in(dir, WDF_RESPONSE_BIN, "", args); }
    lattice_design read_back() {
        lattice_design r{};
        std::string error;
        EXPECT_TRUE(read_report(report(), r, error)) << error;
        return r;
    }
};

const char* const EXAMPLE_SCHEME = "--fs 8 --pass 1 --stop 1.5 --ripple 0.5 --atten 40";

TEST_F(Tool, OutputMatchesItsGoldenFiles) {
    for (const golden_source& g : golden_sources()) {
        if (g.file.compare(0, 9, "response_") != 0) continue;
        design(g.answers);
        const program_result r = run_in(dir, WDF_RESPONSE_BIN, g.answers + "\n", g.extra);
        EXPECT_EQ(r.status, 0) << g.file << ": " << r.err;
        EXPECT_EQ(r.out, golden(g.file)) << g.file;
    }
}

// Reports whose poles crowd against z = 1 or z = -1 (an older designer's,
// kept as they were: their transitions are 3e-8 to 4e-6 of the sampling
// frequency, an edge within 1e-5 of 0 or of half of it). A double
// evaluation loses the phase there and called each "meet", by up to 8 dB;
// the figures below are the printed gammas' in 40-digit arithmetic
// (scripts/design_battery.py's judge), and each report misses.
TEST_F(Tool, NarrowBandFiguresAreThoseOfFortyDigitArithmetic) {
    const struct {
        const char* report;
        const char* answers;
        double pass_loss, stop_attn;
    } rows[] = {
        {"narrow_ellip_order59.dat", "LP Ellip Normal 2.310457405e-05 2.313648162e-05 1 0.0001 120 0.415 27",
         3.800198725e-5, 114.5770217},
        {"narrow_butter_hp_order45.dat", "HP Butter Normal 23999.52813 23999.32091 48000 0.2388630842 113.9333999 0 24",
         0.006329417251, 113.7811563},
        {"narrow_cheby_order45.dat", "LP Cheby Normal 3.55754625e-05 3.723622049e-05 8 0.6871937898 104.4474908 0.61 29",
         0.6171287772, 103.8031648},
    };
    for (const auto& row : rows) {
        write_text(dir + "/r.dat", golden(row.report));
        const program_result r = tool(std::string("r.dat --answers '") + row.answers + "'");
        EXPECT_EQ(r.status, 1) << row.report << "\n" << r.out << r.err;
        const std::size_t at = r.out.find("exact gammas");
        ASSERT_NE(at, std::string::npos) << r.out;
        std::istringstream line(r.out.substr(at + 12));
        double pass = 0, stop = 0;
        std::string unit;
        line >> pass >> unit >> stop;
        EXPECT_NEAR(pass, row.pass_loss, 0.01 * row.pass_loss + 1e-6) << row.report;
        EXPECT_NEAR(stop, row.stop_attn, 0.001) << row.report;
        EXPECT_NE(r.out.find("exact gammas: miss the scheme"), std::string::npos) << r.out;
    }
}

// Figures in dB keep the digits they need: four decimals, two significant
// digits below 0.001 dB.
TEST(FigureDigits, SmallFiguresKeepTwoSignificantDigits) {
    const struct {
        double value;
        const char* text;
    } rows[] = {
        {0, "0.0000"},          {1.0e-9, "1.0e-9"},   {4.26e-4, "4.3e-4"},   {-2.5e-12, "-2.5e-12"},
        {0.001, "0.0010"},      {0.0012, "0.0012"},   {96.36519, "96.3652"}, {1234.5, "1234.5000"},
        {9.96e-4, "1.0e-3"},    {3.3e-100, "3.3e-100"},
    };
    for (const auto& row : rows) {
        char text[32];
        format_db(text, sizeof text, row.value);
        EXPECT_STREQ(text, row.text) << row.value;
    }
}

// The table's columns line up whatever the figures: the pass band column's
// cells end where its head ends, and so do the stop band column's.
TEST_F(Tool, TableColumnsAlignForAnyFigure) {
    for (const char* answers : {"LP Ellip Birec 10000 14000 48000 0.001 96 0.5 20",
                                "LP Ellip Normal 1 1.5 8 0.001 96 0.5 20", "LP Cheby Normal 0.1 0.4 1 2 30 1 16",
                                "LP Butter Normal 1 1.5 8 0.123456 40.5 0.5 12"}) {
        design(answers);
        const program_result r = run_in(dir, WDF_RESPONSE_BIN, std::string(answers) + "\n", "--answers -");
        ASSERT_EQ(r.status, 0) << answers << "\n" << r.out << r.err;
        std::istringstream in(r.out);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_GE(lines.size(), 5u);
        const std::string& head = lines[1];
        const std::size_t pass_end = head.find("pass band loss") + 14, stop_end = head.size();
        for (std::size_t k = 2; k <= 4; ++k) {
            EXPECT_EQ(lines[k].find(" dB") + 3, pass_end) << answers << "\n" << r.out;
            EXPECT_EQ(lines[k].size(), stop_end) << answers << "\n" << r.out;
        }
    }
    // A half-band's pass band loss is shown as the 1.0e-9 dB it is: its
    // ripple and attenuation are tied, 10 log10(1 + 1 / (10^(96.37 / 10) - 1)).
    const std::string half_band = "LP Ellip Birec 10000 14000 48000 0.001 96 0.5 20";
    design(half_band);
    const std::string out = run_in(dir, WDF_RESPONSE_BIN, half_band + "\n", "--answers -").out;
    EXPECT_NE(out.find("exact gammas                1.0e-9 dB               96.3652 dB\n"), std::string::npos) << out;
    EXPECT_NEAR(10 * std::log10(1 + 1 / (std::pow(10.0, 9.63652) - 1)), 1.0e-9, 0.05e-9);
}

TEST_F(Tool, JudgesTheExactGammasAndTheWords) {
    design("LP Ellip Normal 1 1.5 8 0.5 40 0.5 2");
    const program_result miss = tool(EXAMPLE_SCHEME);
    EXPECT_EQ(miss.status, 1) << miss.out;
    EXPECT_NE(miss.out.find("exact gammas: meet the scheme"), std::string::npos);
    EXPECT_NE(miss.out.find("coefficient words: miss the scheme"), std::string::npos) << miss.out;
}

TEST_F(Tool, HighPassReportIsJudgedInHighPassTerms) {
    design("HP Cheby Normal 1.5 1 8 0.5 40 0.5 16");
    EXPECT_EQ(tool("--fs 8 --pass 1.5 --stop 1 --ripple 0.5 --atten 40").status, 0);
    const program_result r = tool(EXAMPLE_SCHEME);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "wdf_response: --stop: expected a value below the pass band edge (1) for a high-pass, read 1.5\n");
}

int number_after(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::stoi(text.substr(at + label.size()));
}

TEST_F(Tool, FewestBitsAreTheFewestThatMeetTheScheme) {
    design("LP Cheby Normal 1 1.5 8 0.5 40 0.5 12");
    const program_result r = tool(std::string(EXAMPLE_SCHEME) + " --min-bits");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const int bits = number_after(r.out, "fewest fraction bits that meet the scheme: ");
    ASSERT_GE(bits, 2) << r.out;
    // The designer's own words at that length meet the scheme; no shorter do.
    design("LP Cheby Normal 1 1.5 8 0.5 40 0.5 " + std::to_string(bits));
    EXPECT_EQ(tool(EXAMPLE_SCHEME).status, 0);
    // Its digit counts are those of the CSD words the designer writes at that
    // length, which differ from the binary words' counts here.
    const lattice_design words = read_back();
    std::string csd_counts, binary_counts;
    int csd_total = 0;
    for (int i = 0; i < words.order; ++i) {
        int csd = 0, binary = 0;
        for (int j = 1; j <= words.bits; ++j) {
            csd += words.csd[i][j] != 0;
            binary += words.bin[i][j] != 0;
        }
        csd_counts += " " + std::to_string(csd);
        binary_counts += " " + std::to_string(binary);
        csd_total += csd;
    }
    ASSERT_NE(csd_counts, binary_counts) << "the design must tell the two counts apart";
    EXPECT_NE(r.out.find("non-zero CSD digits per coefficient:" + csd_counts + "\n"), std::string::npos) << r.out;
    EXPECT_EQ(number_after(r.out, "total non-zero CSD digits: "), csd_total);
    for (int fewer = 1; fewer < bits; ++fewer) {
        design("LP Cheby Normal 1 1.5 8 0.5 40 0.5 " + std::to_string(fewer));
        EXPECT_EQ(tool(EXAMPLE_SCHEME).status, 1) << fewer << " bits";
    }
}

TEST_F(Tool, WordsOfNoDigitsAreDescribedWithoutArtefacts) {
    // No fraction bits: every word is zero, gammas of 0 and of magnitude 1,
    // an output of zero at the low-pass end. Its 3 dB point is that end, not
    // a bisection's leftover, and its undefined group delay an empty cell.
    design("LP Ellip Normal 1 1.5 8 0.5 40 0.5 0");
    const program_result out = tool("--fs 8");
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_NE(out.out.find(", coefficient words 0\n"), std::string::npos) << out.out;
    ASSERT_EQ(tool("--fs 8 --pass 1 --stop 1.5 --csv c.csv").status, 0);
    const std::string csv = read_text(dir + "/c.csv");
    EXPECT_EQ(csv.find("nan"), std::string::npos);
    EXPECT_NE(csv.find("\n0,0.000000,300.000000,"), std::string::npos) << csv.substr(0, 300);
}

TEST_F(Tool, CrossoverIsWhereTheAttenuationReachesThreeDecibels) {
    for (const char* answers : {"LP Butter Normal 1 1.5 8 0.5 40 0.5 8", "HP Ellip Normal 1.5 1 8 0.5 40 0.5 8"}) {
        design(answers);
        const lattice_design r = read_back();
        const program_result out = tool("--fs 8");
        ASSERT_EQ(out.status, 0) << out.err;
        double exact = 0, words = 0;
        ASSERT_EQ(std::sscanf(out.out.c_str() + out.out.find("3 dB frequency"),
                              "3 dB frequency: exact gammas %lf, coefficient words %lf", &exact, &words),
                  2)
            << out.out;
        const lattice sets[] = {lattice_of_values(r.order, r.gamma),
                                lattice_of_digit_rows(r.order, r.adaptor_type, r.bin, r.bits)};
        const double at[] = {exact, words};
        for (int k = 0; k < 2; ++k) {
            // Printed with six significant digits: within their rounding of
            // 10 log10 2, and the first crossing from the pass band side.
            const double f = at[k], step = f * 1e-5;
            const double before = attenuation_db(sets[k], angle_of(r.highpass ? f + step : f - step, 8), r.highpass);
            const double after = attenuation_db(sets[k], angle_of(r.highpass ? f - step : f + step, 8), r.highpass);
            EXPECT_LT(before, 3.0103) << answers << " set " << k;
            EXPECT_GT(after, 3.0103) << answers << " set " << k;
        }
    }
}

TEST_F(Tool, CsvRowsAreTheResponseOfBothCoefficientSets) {
    design("LP Ellip Normal 1 1.5 8 0.5 40 0.5 6");
    ASSERT_EQ(tool(std::string(EXAMPLE_SCHEME) + " --csv plot.csv").status, 0);
    const lattice_design r = read_back();
    const lattice exact = lattice_of_values(r.order, r.gamma);
    const lattice words = lattice_of_digit_rows(r.order, r.adaptor_type, r.bin, r.bits);
    std::istringstream csv(read_text(dir + "/plot.csv"));
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ(line, "frequency (unit of the sampling frequency),exact attenuation (dB),words attenuation (dB),"
                    "exact group delay (samples),words group delay (samples)");
    int rows = 0, differing = 0;
    double f = 0, e = 0, w = 0, last_f = -1;
    while (std::getline(csv, line)) {
        ++rows;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf", &f, &e, &w), 3) << line;
        EXPECT_GT(f, last_f);
        last_f = f;
        EXPECT_NEAR(e, attenuation_db(exact, angle_of(f, 8), false), 1e-6) << line;
        EXPECT_NEAR(w, attenuation_db(words, angle_of(f, 8), false), 1e-6) << line;
        differing += std::fabs(e - w) > 1e-3;
    }
    EXPECT_EQ(rows, 1025);
    EXPECT_EQ(f, 4.0);
    EXPECT_GT(differing, 100) << "6-bit words must show in their own column";
}

// The numeric attribute `name` of the first element at or after `from`.
double attribute(const std::string& svg, std::size_t from, const std::string& name) {
    const std::size_t at = svg.find(" " + name + "=\"", from);
    return at == std::string::npos ? -1 : std::stod(svg.substr(at + name.size() + 3));
}

// The y of the dB axis label `db` (labels sit 4 units below their line).
double label_y(const std::string& svg, int db) {
    const std::string tail = "text-anchor=\"end\">" + std::to_string(db) + "</text>";
    const std::size_t end = svg.find(tail);
    if (end == std::string::npos) return -1;
    const std::size_t start = svg.rfind("<text", end);
    return attribute(svg, start, "y");
}

// The stroke colours of the curves of the panel `id`, each once, in order.
std::vector<std::string> curve_colours(const std::string& svg, const std::string& id) {
    std::vector<std::string> colours;
    const std::size_t start = svg.find("<g id=\"" + id + "\">"), end = svg.find("</g>", start);
    for (std::size_t p = svg.find("<polyline", start); p < end; p = svg.find("<polyline", p + 1)) {
        const std::size_t at = svg.find("stroke=\"", p) + 8;
        const std::string colour = svg.substr(at, svg.find('"', at) - at);
        if (std::find(colours.begin(), colours.end(), colour) == colours.end()) colours.push_back(colour);
    }
    std::sort(colours.begin(), colours.end());
    return colours;
}

// The points of every curve of the panel `id`, a polyline each.
std::vector<std::vector<std::pair<double, double>>> curve_points(const std::string& svg, const std::string& id) {
    std::vector<std::vector<std::pair<double, double>>> curves;
    const std::size_t start = svg.find("<g id=\"" + id + "\">"), end = svg.find("</g>", start);
    for (std::size_t p = svg.find("<polyline", start); p < end; p = svg.find("<polyline", p + 1)) {
        const std::size_t at = svg.find("points=\"", p) + 8;
        std::istringstream in(svg.substr(at, svg.find('"', at) - at));
        curves.emplace_back();
        double x = 0, y = 0;
        char comma = 0;
        while (in >> x >> comma >> y) curves.back().emplace_back(x, y);
    }
    return curves;
}

// The panel frame's top and bottom.
std::pair<double, double> frame_of(const std::string& svg, const std::string& id) {
    const std::size_t start = svg.find("<g id=\"" + id + "\">");
    const std::size_t frame = svg.rfind("<rect", svg.find("fill=\"none\" stroke=\"black\"", start));
    return {attribute(svg, frame, "y"), attribute(svg, frame, "y") + attribute(svg, frame, "height")};
}

TEST_F(Tool, PlotShadesTheForbiddenRegionsToTheirFigures) {
    design("LP Ellip Normal 1 1.5 8 0.5 40 0.5 12");
    ASSERT_EQ(tool(std::string(EXAMPLE_SCHEME) + " --svg plot.svg").status, 0);
    const std::string svg = read_text(dir + "/plot.svg");
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    EXPECT_NE(svg.find("Attenuation (dB)"), std::string::npos);
    // Both sets in the attenuation panel (each in pieces where it leaves
    // the panel) and in the pass band's panel, and no third.
    EXPECT_EQ(curve_colours(svg, "attenuation"), (std::vector<std::string>{"#1f5fbf", "#e08a00"}));
    EXPECT_NE(svg.find("<g id=\"pass-band\">"), std::string::npos);
    // The stop band mask runs from the 0 dB line down to the 40 dB line, over
    // the stop band, 1.5 to 4 of the frequency axis.
    const std::size_t stop = svg.rfind("<rect", svg.find("stop band: attenuation below 40 dB"));
    const std::size_t pass = svg.rfind("<rect", svg.find("pass band: loss above 0.5 dB"));
    ASSERT_NE(stop, std::string::npos);
    ASSERT_NE(pass, std::string::npos);
    const double zero = label_y(svg, 0), forty = label_y(svg, 40);
    ASSERT_GT(forty, zero);
    EXPECT_NEAR(attribute(svg, stop, "y"), zero - 4, 0.01);
    EXPECT_NEAR(attribute(svg, stop, "height"), forty - zero, 0.01);
    const double x0 = attribute(svg, pass, "x");  // the pass band starts at frequency 0
    EXPECT_NEAR(attribute(svg, stop, "width") / attribute(svg, pass, "width"), (4 - 1.5) / 1.0, 1e-3);
    EXPECT_NEAR(attribute(svg, stop, "x") - x0, 1.5 * attribute(svg, pass, "width"), 0.02);
    // The pass band mask runs from the 0.5 dB line to the bottom of the plot.
    EXPECT_NEAR(attribute(svg, pass, "y") - (zero - 4), (forty - zero) * 0.5 / 40, 0.01);
}

TEST_F(Tool, ErrorsExitWithTwo) {
    design("LP Ellip Normal 1 1.5 8 0.5 40 0.5 12");
    write_text(dir + "/broken.dat", "The details of the LPF are\nThe Filter is Elliptical\n");
    struct {
        std::string args;
        const char* message;  // after "wdf_response: "
    } const cases[] = {
        {"", "--fs: expected the sampling frequency (required), read nothing"},
        {"--fs x", "--fs: expected a finite number, read 'x'"},
        {"--fs", "--fs: expected a finite number, read nothing"},
        {"--fs -8", "--fs: expected a value above 0, read -8"},
        {"--fs 8 --pass 1", "--stop: expected to be given together with --pass, read nothing"},
        {"--fs 8 --atten 40", "--ripple: expected to be given together with --atten, read nothing"},
        {"--fs 8 --ripple 0.5 --atten 40", "--pass: expected beside --ripple and --atten, with --stop, read nothing"},
        {"--fs 8 --pass 1 --stop 4.5", "--stop: expected a value above 0 and below half the sampling frequency (4), "
                                       "read 4.5"},
        {"--fs 8 --pass 1.5 --stop 1", "--stop: expected a value above the pass band edge (1.5), read 1"},
        {std::string(EXAMPLE_SCHEME) + " --ripple 0", "--ripple: expected a value above 0, read 0"},
        {"--fs 8 --pass 1 --stop 1.5 --ripple 0.5 --atten 0.25",
         "--atten: expected a value above the pass band ripple (0.5 dB), read 0.25"},
        {"--fs 8 --frobnicate", "option: expected one listed by --help, read '--frobnicate'"},
        {"--fs 8 --svg", "--svg: expected a file name, read nothing"},
        {"--fs 8 --points 5", "--points: expected a whole number from 16 to 262144, read '5'"},
        {"Coeff.dat other.dat --fs 8", "report file: expected one file only, read 'other.dat'"},
        {"--fs 8 --min-bits",
         "--min-bits: expected the whole scheme (--pass, --stop, --ripple and --atten) beside it, read nothing"},
        {"missing.dat --fs 8", "cannot read missing.dat: No such file or directory"},
        {"broken.dat --fs 8", "broken.dat: line 3: expected 'The order of the Filter is', read the end of the report"},
    };
    for (const auto& c : cases) {
        const program_result r = tool(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.err, std::string("wdf_response: ") + c.message + "\n") << c.args;
    }
    const program_result help = tool("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--min-bits"), std::string::npos);
    // The limits the options are refused with are the ones --help states.
    EXPECT_NE(help.out.find("at most " + std::to_string(MAX_POINTS)), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--atten at most " + std::to_string(static_cast<int>(MAX_PLOT_ATTEN)) + " dB"),
              std::string::npos)
        << help.out;
}

TEST_F(Tool, FilesAndFiguresThatNoOutputCanServeAreRefused) {
    design("LP Ellip Normal 1 1.5 8 0.5 40 0.5 12");
    const std::string earlier = report();
    ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink("Coeff.dat", (dir + "/alias.dat").c_str()), 0);
    write_text(dir + "/huge.dat", std::string(REPORT_SIZE_BOUND + 1, '\n'));
    struct {
        std::string args;
        std::string message;  // after "wdf_response: "
    } const cases[] = {
        // The plot's axis is bounded by what it can draw (today 1e7 dB makes
        // 61 MB and 1e20 never ends).
        {"--fs 8 --pass 1 --stop 1.5 --ripple 0.5 --atten 1e7 --svg plot.svg",
         "--atten: expected at most 1000 dB for a plot, read 1e+07"},
        {"--fs 8 --pass 1 --stop 1.5 --ripple 0.5 --atten 1000.5 --svg plot.svg",
         "--atten: expected at most 1000 dB for a plot, read 1000.5"},
        {"--fs 8 --points 262145", "--points: expected a whole number from 16 to 262144, read '262145'"},
        // An output that is the report read, by its name or through a link.
        {"--fs 8 --svg Coeff.dat", "--svg: expected a file other than the report it reads, read 'Coeff.dat'"},
        {"--fs 8 --csv alias.dat", "--csv: expected a file other than the report it reads, read 'alias.dat'"},
        {"alias.dat --fs 8 --svg Coeff.dat",
         "--svg: expected a file other than the report it reads, read 'Coeff.dat'"},
        // The system's reason for a report or an output it cannot use.
        {"folder --fs 8", "cannot read folder: Is a directory"},
        {"huge.dat --fs 8", "huge.dat: larger than any report (more than 1048576 bytes)"},
        {"--fs 8 --svg /dev/full", "cannot write /dev/full: No space left on device"},
        {"--fs 8 --csv /dev/full", "cannot write /dev/full: No space left on device"},
    };
    for (const auto& c : cases) {
        const program_result r = tool(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.err, "wdf_response: " + c.message + "\n") << c.args;
        EXPECT_EQ(report(), earlier) << c.args;
    }
    // At the bound the plot is made, with its dB lines counted.
    const program_result at_bound = tool("--fs 8 --pass 1 --stop 1.5 --ripple 0.5 --atten 1000 --svg plot.svg");
    EXPECT_EQ(at_bound.status, 1) << at_bound.err;
    EXPECT_LT(read_text(dir + "/plot.svg").size(), 200000u);
}

TEST_F(Tool, WordsThatNeverReachThreeDecibelsAreSaidToNever) {
    // One first-order section of gamma -0.9 (type 4, alpha 0.1): its one-bit
    // word is 0, so the words' section has gamma -1 and is a plain wire: the
    // low-pass output is 1 everywhere.
    write_text(dir + "/one.dat",
               "The details of the LPF are\nThe Filter is Butterworth\nThe order of the Filter is\n1.000000\n"
               "The coefficients of the Filter are\ngamma0=\t-0.900000000000000\n"
               "The structure type of each adaptor are\nAdaptor 0\t Type 4\n"
               "The alpha coefficients are \nalpha0=\t0.100000000000000\n"
               "The alpha coefficients in binary are \n0.0\nThe alpha coefficients in CSD are \n0.0\n");
    const program_result r = tool("one.dat --fs 8");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string line = r.out.substr(r.out.find("3 dB frequency"));
    EXPECT_EQ(line.substr(line.find(", coefficient words")), ", coefficient words never reach 3 dB\n") << line;
}


// The options that state a scheme in full, each value exact.
std::string scheme_options(const tolerance& t) {
    char text[256];
    std::snprintf(text, sizeof text, "--fs %.17g --pass %.17g --stop %.17g --ripple %.17g --atten %.17g",
                  t.freq_sampling, t.freq_pass, t.freq_stop, t.attn_pass, t.attn_stop);
    return text;
}

TEST_F(Tool, AnswersGiveTheSchemeTheDesignerHeldTheDesignTo) {
    // For the normal structure that is the typed scheme; for the bireciprocal
    // one the designer's own half-band scheme.
    const answers designs[] = {
        {"LP", "Cheby", "Normal", 0.1f, 0.4f, 1, 2, 30, 1, 16},
        {"HP", "Cheby", "Normal", 1.5f, 1, 8, 0.5f, 40, 0.5f, 10},
        {"LP", "Ellip", "Birec", 1.5f, 2.5f, 8, 0.01f, 40, 0.5f, 12},
        {"HP", "Butter", "Birec", 2.5f, 1.5f, 8, 0.01f, 40, 0.5f, 12},
    };
    for (const answers& a : designs) {
        char typed[160];
        const auto d = [](float v) { return static_cast<double>(v); };
        std::snprintf(typed, sizeof typed, "%s %s %s %.9g %.9g %.9g %.9g %.9g %.9g %d", a.response, a.design,
                      a.structure, d(a.freq_pass), d(a.freq_stop), d(a.freq_sampling), d(a.attn_pass), d(a.attn_stop),
                      d(a.design_mar), a.frac_bit_len);
        design(typed);
        write_text(dir + "/design.txt", std::string(typed) + "\n");
        const program_result by_options = tool(scheme_options(scheme_of(typed_state(a))) + " --min-bits");
        ASSERT_NE(by_options.status, 2) << typed << by_options.err;
        // A file, the answers as one argument, standard input, and --opt=value.
        const std::string forms[] = {"--answers design.txt", std::string("--answers '") + typed + "'",
                                     "--answers -", std::string("--answers='") + typed + "'"};
        for (const std::string& form : forms) {
            const program_result r = run_in(dir, WDF_RESPONSE_BIN, std::string(typed) + "\n", form + " --min-bits");
            EXPECT_EQ(r.status, by_options.status) << typed << " " << form << r.err;
            EXPECT_EQ(r.out, by_options.out) << typed << " " << form;
            EXPECT_EQ(r.err, "") << typed << " " << form;
        }
    }
}

TEST_F(Tool, OptionsGivenBesideTheAnswersWin) {
    const char* typed = "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12";
    design(typed);
    write_text(dir + "/design.txt", typed);
    EXPECT_EQ(tool("--answers design.txt --ripple 0.1 --stop=1.4").out,
              tool("--fs 8 --pass 1 --stop 1.4 --ripple 0.1 --atten 40").out);
    EXPECT_EQ(tool("--answers design.txt --fs 16").out, tool("--fs 16 --pass 1 --stop 1.5 --ripple 0.5 --atten 40").out);
}

TEST_F(Tool, AnswersAreRefusedAsTheDesignerRefusesThem) {
    design("LP Ellip Normal 1 1.5 8 0.5 40 0.5 12");
    // Each of these the designer refuses with one line; --answers refuses
    // it with the same line, framed by this program and the option.
    const char* refused[] = {
        "LP Ellip Normal 1 1.5 8 0.5 40 1.5 12",   // margin
        "LP Ellip Normal 1 1.5 8 0.5 40",          // ends early
        "LP Ellip Normal 1 1,5 8 0.5 40 0.5 12",   // not a number
        "LP Ellip Normal 1 0.5 8 0.5 40 0.5 12",   // stop band below the pass band
        "LP Ellip Normal 1 1.5 8 0.5 40 0.5 30",   // more than 29 bits
        "LP EllipticalX Normal 1 1.5 8 0.5 40 0.5 12",  // a word too long
    };
    const std::string scratch = scratch_dir();
    ASSERT_FALSE(scratch.empty());
    for (const char* typed : refused) {
        const program_result designer = run_coeff(scratch, typed);
        ASSERT_EQ(designer.status, 1) << typed;
        std::string relayed;
        std::istringstream lines(designer.err);
        for (std::string line; std::getline(lines, line);) {
            ASSERT_EQ(line.compare(0, 11, "wdf_coeff: "), 0) << line;
            relayed += "wdf_response: --answers: " + line.substr(11) + "\n";
        }
        const program_result r = tool(std::string("--answers '") + typed + "'");
        EXPECT_EQ(r.status, 2) << typed;
        EXPECT_EQ(r.err, relayed) << typed;
    }
    ASSERT_EQ(std::system(("rm -rf '" + scratch + "'").c_str()), 0);
    // Answers of another design than the report's, and sources that hold none.
    ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
    struct {
        std::string args;
        std::string message;  // after "wdf_response: "
    } const cases[] = {
        {"--answers 'HP Ellip Normal 1.5 1 8 0.5 40 0.5 12'",
         "--answers: expected the answers of the report's design (elliptic low-pass), read elliptic high-pass "
         "answers"},
        {"--answers 'LP Cheby Normal 1 1.5 8 0.5 40 0.5 12'",
         "--answers: expected the answers of the report's design (elliptic low-pass), read Chebyshev low-pass "
         "answers"},
        {"--answers missing.txt", "cannot read missing.txt: No such file or directory"},
        {"--answers folder", "cannot read folder: Is a directory"},
        {"--answers", "--answers: expected the ten answers, a file of them or - for standard input, read nothing"},
        {"--answers= --fs 8", "--answers: expected the ten answers, a file of them or - for standard input, read ''"},
        {"--fs 8 --min-bits=yes", "--min-bits: expected no value, read 'yes'"},
        {"--fs 8 --group-delay", "--group-delay: expected the band edges (--pass and --stop) beside it, read nothing"},
    };
    for (const auto& c : cases) {
        const program_result r = tool(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.err, "wdf_response: " + c.message + "\n") << c.args;
    }
}

TEST_F(Tool, EqualsFormsReadAsSpacedOnes) {
    design("HP Cheby Normal 1.5 1 8 0.5 40 0.5 10");
    EXPECT_EQ(tool("--fs=8 --pass=1.5 --stop=1 --ripple=0.5 --atten=40 --points=4096 --min-bits").out,
              tool("--fs 8 --pass 1.5 --stop 1 --ripple 0.5 --atten 40 --points 4096 --min-bits").out);
}

// The JSON's "meeting_lengths" list.
std::vector<int> meeting_lengths(const std::string& json) {
    std::vector<int> lengths;
    const std::size_t at = json.find("\"meeting_lengths\": [");
    if (at == std::string::npos) return lengths;
    std::istringstream in(json.substr(at + 20, json.find(']', at) - at - 20));
    for (std::string item; std::getline(in, item, ',');) lengths.push_back(std::stoi(item));
    return lengths;
}

TEST_F(Tool, WordLengthsThatMeetAreThoseWhoseDesignsMeet) {
    // Truncated words are not monotone in quality: this scheme's words meet
    // it at 5 bits, miss at 6 to 10, meet at 11, miss at 12, meet from 13.
    const std::string scheme = "LP Cheby Normal 0.1 0.4 1 2 30 1 ";
    design(scheme + "16");
    write_text(dir + "/design.txt", scheme + "16");
    const program_result r = tool("--answers design.txt --min-bits --json -");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<int> expected = {5, 11};
    for (int b = 13; b <= MAX_FRAC_BITS; ++b) expected.push_back(b);
    EXPECT_EQ(meeting_lengths(r.out), expected) << r.out;
    EXPECT_NE(r.out.find("\"fewest\": 5,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"fewest_safe\": 13,"), std::string::npos) << r.out;
    // Each length as the designer itself writes its words, judged alone.
    for (int bits = 1; bits <= MAX_FRAC_BITS; ++bits) {
        design(scheme + std::to_string(bits));
        const bool meets_it = std::find(expected.begin(), expected.end(), bits) != expected.end();
        EXPECT_EQ(tool("--answers design.txt").status, meets_it ? 0 : 1) << bits << " bits";
    }
}

TEST_F(Tool, JsonFileHoldsWhatStandardOutputWouldAndTheTextStays) {
    design("LP Ellip Normal 1 1.5 8 0.5 40 0.5 12");
    const std::string args = std::string(EXAMPLE_SCHEME) + " --min-bits";
    const program_result text = tool(args);
    const program_result to_file = tool(args + " --json=results.json");
    const program_result to_out = tool(args + " --json -");
    EXPECT_EQ(to_file.out, text.out);
    EXPECT_EQ(read_text(dir + "/results.json"), to_out.out);
    EXPECT_EQ(to_out.out.rfind("{\n", 0), 0u);
    EXPECT_NE(to_out.out.find("\"scheme\": {\"from\": \"options\", \"sampling_frequency\": 8, \"pass_band_edge\": 1,"),
              std::string::npos)
        << to_out.out;
    EXPECT_EQ(tool("--fs 8 --json Coeff.dat").err,
              "wdf_response: --json: expected a file other than the report it reads, read 'Coeff.dat'\n");
}

TEST(Plot, TicksStepByOneTwoOrFive) {
    struct {
        double lo, hi;
        int most;
        double step;
    } const rows[] = {
        {0, 22050, 10, 5000}, {0, 4, 10, 0.5}, {0, 70, 8, 10}, {0, 0.75, 6, 0.2},
        {0, 1030, 8, 200},    {0, 0.5, 10, 0.05}, {300, 1400, 6, 200}, {0, 1e-3, 6, 2e-4},
    };
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(tick_step(row.lo, row.hi, row.most), row.step) << row.lo << " " << row.hi;
}

TEST(Plot, CellsNeverShowANegativeZero) {
    struct {
        double value;
        const char* text;
    } const rows[] = {{-1e-9, "0.000000"}, {-0.0, "0.000000"}, {-4e-7, "0.000000"}, {-6e-7, "-0.000001"},
                      {2.5, "2.500000"},  {-2.5, "-2.500000"}};
    for (const auto& row : rows) {
        char text[32];
        format_fixed(text, sizeof text, row.value, 6);
        EXPECT_STREQ(text, row.text) << row.value;
    }
}

TEST_F(Tool, CsvHasTheGroupDelayAndNoNegativeZero) {
    // A Butterworth pass band reaches unity gain to rounding: its loss was
    // written "-0.000000" in 39 rows of this design.
    design("LP Butter Normal 1 1.5 8 0.5 40 0.5 12");
    ASSERT_EQ(tool("--fs 8 --csv plot.csv").status, 0);
    const std::string csv = read_text(dir + "/plot.csv");
    EXPECT_EQ(csv.find("-0.000000"), std::string::npos);
    const lattice_design r = read_back();
    const lattice exact = lattice_of_values(r.order, r.gamma);
    const lattice words = lattice_of_digit_rows(r.order, r.adaptor_type, r.bin, r.bits);
    std::istringstream in(csv);
    std::string line;
    std::getline(in, line);
    int rows = 0;
    double f = 0, e = 0, w = 0, de = 0, dw = 0;
    while (std::getline(in, line)) {
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf,%lf", &f, &e, &w, &de, &dw), 5) << line;
        EXPECT_NEAR(de, group_delay(exact, angle_of(f, 8)), 1e-6) << line;
        EXPECT_NEAR(dw, group_delay(words, angle_of(f, 8)), 1e-6) << line;
        ++rows;
    }
    EXPECT_EQ(rows, 1025);
}

// The texts of the frequency labels of the panel `id`.
std::vector<std::string> frequency_labels(const std::string& svg, const std::string& id) {
    std::vector<std::string> labels;
    const std::size_t start = svg.find("<g id=\"" + id + "\">"), end = svg.find("</g>", start);
    const std::string tag = "text-anchor=\"middle\">";
    for (std::size_t p = svg.find(tag, start); p < end; p = svg.find(tag, p + 1)) {
        const std::string text = svg.substr(p + tag.size(), svg.find('<', p) - p - tag.size());
        if (!text.empty() && text[0] >= '0' && text[0] <= '9') labels.push_back(text);  // not the axis titles
    }
    return labels;
}

TEST_F(Tool, PlotTicksAreOneTwoFiveStepsInTheUsersUnit) {
    design("HP Ellip Normal 4000 3000 44100 0.5 60 0.5 10");
    ASSERT_NE(tool("--fs 44100 --pass 4000 --stop 3000 --svg hp.svg").status, 2);
    EXPECT_EQ(frequency_labels(read_text(dir + "/hp.svg"), "attenuation"),
              (std::vector<std::string>{"0", "5000", "10000", "15000", "20000"}));
    design("LP Ellip Normal 100 150 48000 0.1 60 0.5 16");
    ASSERT_NE(tool("--fs 48000 --pass 100 --stop 150 --svg log.svg --log-freq").status, 2);
    const std::string svg = read_text(dir + "/log.svg");
    // A decade below the lowest edge up to half the sampling frequency.
    EXPECT_EQ(frequency_labels(svg, "attenuation"),
              (std::vector<std::string>{"10", "20", "50", "100", "200", "500", "1000", "2000", "5000", "10000",
                                        "20000"}));
    EXPECT_EQ(frequency_labels(svg, "pass-band"), (std::vector<std::string>{"10", "20", "50", "100"}));
}

TEST_F(Tool, PlotShowsThePassBandOnTheRipplesScaleAndTheGroupDelay) {
    // A loss of 0.18 dB against 0.5 dB: the panel is on the ripple's scale.
    design("LP Ellip Normal 1 1.5 8 0.5 40 0.5 12");
    ASSERT_NE(tool(std::string(EXAMPLE_SCHEME) + " --svg near.svg").status, 2);
    const std::string near = read_text(dir + "/near.svg");
    {
        // The pass band's panel runs from 0 dB to a little beyond the
        // ripple, its mask from the ripple down.
        const std::size_t panel = near.find("<g id=\"pass-band\">");
        ASSERT_NE(panel, std::string::npos);
        const std::pair<double, double> frame = frame_of(near, "pass-band");
        const double fraction = (attribute(near, near.find("<rect", panel), "y") - frame.first) /
                                (frame.second - frame.first);  // the ripple's place on the axis
        EXPECT_GT(fraction, 0.4) << fraction;
        EXPECT_LT(fraction, 0.8) << fraction;
        EXPECT_EQ(near.find("class=\"mask-below\""), std::string::npos);
    }

    design("LP Ellip Birec 1.5 2.5 8 0.01 40 0.5 8");
    write_text(dir + "/design.txt", "LP Ellip Birec 1.5 2.5 8 0.01 40 0.5 8");
    ASSERT_NE(tool("--answers design.txt --svg plot.svg --group-delay").status, 2);
    const std::string svg = read_text(dir + "/plot.svg");
    const tolerance held = scheme_of(typed_state({"LP", "Ellip", "Birec", 1.5f, 2.5f, 8, 0.01f, 40, 0.5f, 8}));
    // The legend names the scheme.
    char scheme[160];
    std::snprintf(scheme, sizeof scheme, "scheme: pass band 0 to %g, loss at most %g dB; stop band %g to 4",
                  held.freq_pass, held.attn_pass, held.freq_stop);
    EXPECT_NE(svg.find(scheme), std::string::npos) << scheme;
    // The half-band's loss (some 4e-4 dB) lies far inside its mask (0.00043
    // dB mirrored from 40 dB, on the typed 0.01): the panel is scaled to the
    // loss, its deepest point in the lower half, and a note names the mask.
    const std::pair<double, double> frame = frame_of(svg, "pass-band");
    double deepest = frame.first;
    for (const auto& c : curve_points(svg, "pass-band"))
        for (const auto& point : c) deepest = std::fmax(deepest, point.second);
    const double depth = (deepest - frame.first) / (frame.second - frame.first);
    EXPECT_GT(depth, 0.5) << depth;
    EXPECT_LT(depth, 0.8) << depth;
    EXPECT_NE(svg.find("class=\"mask-below\""), std::string::npos);
    // Every panel draws both sets, the words dashed over the exact curve.
    for (const char* id : {"attenuation", "pass-band", "group-delay"}) {
        const std::size_t start = svg.find(std::string("<g id=\"") + id + "\">"), end = svg.find("</g>", start);
        ASSERT_NE(start, std::string::npos) << id;
        const std::size_t exact = svg.find("<polyline fill=\"none\" stroke=\"#1f5fbf\"", start),
                          words = svg.find("<polyline fill=\"none\" stroke=\"#e08a00\"", start);
        ASSERT_LT(exact, end) << id;
        ASSERT_LT(words, end) << id;
        EXPECT_EQ(svg.substr(exact, 80).find("dasharray"), std::string::npos) << id;
        EXPECT_NE(svg.substr(words, 100).find("stroke-dasharray"), std::string::npos) << id;
    }
}

// A curve beyond the attenuation axis stops at its edge, marked there; it
// never runs along the edge as if that were the response.
TEST_F(Tool, PlotMarksWhereACurveLeavesThePanel) {
    const std::string answers = "LP Ellip Normal 1 1.1 8 0.1 80 0.5 16";
    design(answers);
    ASSERT_NE(run_in(dir, WDF_RESPONSE_BIN, answers + "\n", "--answers - --svg plot.svg").status, 2);
    const std::string svg = read_text(dir + "/plot.svg");
    const std::pair<double, double> frame = frame_of(svg, "attenuation");
    int at_edge = 0;
    for (const auto& c : curve_points(svg, "attenuation")) {
        for (std::size_t k = 0; k < c.size(); ++k) {
            EXPECT_GE(c[k].second, frame.first - 0.01);
            EXPECT_LE(c[k].second, frame.second + 0.01);
            if (k > 0) {
                EXPECT_FALSE(c[k].second >= frame.second - 0.01 && c[k - 1].second >= frame.second - 0.01);
            }
        }
        // A piece that ends on the bottom edge is marked there.
        const auto& last = c.back();
        if (last.second < frame.second - 0.01) continue;
        ++at_edge;
        char mark[64];
        std::snprintf(mark, sizeof mark, "%.2f,%.2f\" fill=", last.first, frame.second);
        EXPECT_NE(svg.find(mark), std::string::npos) << mark;
    }
    EXPECT_GT(at_edge, 4) << "the zeros of both sets leave the panel";
    EXPECT_NE(svg.find("class=\"off-panel\""), std::string::npos);
    EXPECT_NE(svg.find("<title>beyond 110</title>"), std::string::npos);

    // Words far beyond the figure asked: the axis reaches past their stop
    // band's least attenuation (50.14 dB, where 10 dB + 30 would end at 40).
    design("LP Ellip Normal 1 1.5 8 0.5 40 0.5 12");
    ASSERT_NE(tool("--fs 8 --pass 1 --stop 1.5 --ripple 0.5 --atten 10 --svg deep.svg").status, 2);
    const std::string deep = read_text(dir + "/deep.svg");
    EXPECT_GT(label_y(deep, 70), label_y(deep, 50));
    EXPECT_GT(label_y(deep, 50), 0);
}

// A loss that is zero but for rounding (a lossless lattice at its pass band
// peaks gives -1e-16 dB and the like) is on the zero edge, not beyond it: no
// mark "beyond 0", and one unbroken curve a set in the pass band panel.
TEST_F(Tool, PlotKeepsALossOfRoundingOnTheEdge) {
    const std::string answers = "HP Butter Normal 1.5 1 8 0.5 40 0.5 8";
    design(answers);
    ASSERT_NE(run_in(dir, WDF_RESPONSE_BIN, answers + "\n", "--answers - --svg plot.svg").status, 2);
    const std::string svg = read_text(dir + "/plot.svg");
    EXPECT_EQ(svg.find("<title>beyond 0</title>"), std::string::npos);
    EXPECT_EQ(curve_points(svg, "pass-band").size(), 2u);
}

// The turned axis label of every panel keeps clear of its widest tick label
// (a fixed place crowded labels like 0.0005).
TEST_F(Tool, PlotLabelsClearTheirTicks) {
    design("LP Ellip Birec 1.5 2.5 8 0.01 40 0.5 8");
    write_text(dir + "/design.txt", "LP Ellip Birec 1.5 2.5 8 0.01 40 0.5 8");
    ASSERT_NE(tool("--answers design.txt --svg plot.svg --group-delay").status, 2);
    const std::string svg = read_text(dir + "/plot.svg");
    EXPECT_NE(svg.find(">0.0002</text>"), std::string::npos) << "a long tick label";
    for (const char* id : {"attenuation", "pass-band", "group-delay"}) {
        const std::size_t start = svg.find(std::string("<g id=\"") + id + "\">"), end = svg.find("</g>", start);
        const std::size_t label = svg.find("translate(", start);
        ASSERT_LT(label, end) << id;
        const double label_right = std::stod(svg.substr(label + 10)) + 3;  // the glyphs' descent
        const std::string tag = "text-anchor=\"end\">";
        for (std::size_t p = svg.find(tag, start); p < end; p = svg.find(tag, p + 1)) {
            const std::string text = svg.substr(p + tag.size(), svg.find('<', p) - p - tag.size());
            const double right = attribute(svg, svg.rfind("<text", p), "x");
            // At most 7 units a character of the 12-unit font, and a gap of
            // half a character between.
            EXPECT_LE(label_right + 6, right - 7.0 * static_cast<double>(text.size()) + 1e-9) << id << " " << text;
        }
    }
}

// --against draws a second report's words beside the first: the words
// --fewest-adders chose beside the truncated ones.
TEST_F(Tool, PlotDrawsTheWordsOfASecondReport) {
    const std::string answers = "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12";
    design(answers);
    ASSERT_EQ(run_in(dir, WDF_RESPONSE_BIN, answers + "\n", "--answers - --fewest-adders chosen.dat").status, 0);
    const program_result r =
        run_in(dir, WDF_RESPONSE_BIN, answers + "\n", "--answers - --svg plot.svg --against chosen.dat");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = read_text(dir + "/plot.svg");
    for (const char* id : {"attenuation", "pass-band"})
        EXPECT_EQ(curve_colours(svg, id), (std::vector<std::string>{"#1f5fbf", "#2a9d3a", "#e08a00"})) << id;
    lattice_design chosen{};
    std::string error;
    ASSERT_TRUE(read_report(read_text(dir + "/chosen.dat"), chosen, error)) << error;
    EXPECT_NE(svg.find(">" + std::to_string(chosen.bits) + "-bit words of chosen.dat</text>"), std::string::npos);

    const struct {
        const char* args;
        const char* message;
    } refusals[] = {
        {"--fs 8 --against chosen.dat", "--against: expected to be given together with --svg, which it draws in, "
                                        "read 'chosen.dat'"},
        {"--fs 8 --svg p.svg --against hp.dat", "--against: expected a report of the same response (low-pass), read "
                                                "'hp.dat'"},
        {"--fs 8 --svg chosen.dat --against chosen.dat",
         "--svg: expected a file other than the report of --against it reads, read 'chosen.dat'"},
    };
    ASSERT_EQ(run_coeff(dir, "HP Ellip Normal 1.5 1 8 0.5 40 0.5 12").status, 0);
    ASSERT_EQ(std::rename((dir + "/Coeff.dat").c_str(), (dir + "/hp.dat").c_str()), 0);
    design(answers);
    for (const auto& c : refusals) {
        const program_result refused = tool(c.args);
        EXPECT_EQ(refused.status, 2) << c.args;
        EXPECT_EQ(refused.err, std::string("wdf_response: ") + c.message + "\n") << c.args;
    }
}

}  // namespace
}  // namespace wdf
