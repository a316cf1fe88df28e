// Reading reports back, and wdf_response on reports the designer wrote.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "program_runner.h"
#include "response/report_reader.h"

namespace wdf {
namespace {

// Checks the coefficient report from both ends: read_report is run on golden texts, whole and
// damaged, and then the wdf_response program is run on reports the designer has just written. The
// reader tests work in memory on strings. The program tests share a fixture that gives each test
// its own directory, where the designer must run first because the tool reads the report it leaves
// there. Their verdicts come from exit statuses, 0 for words that meet the scheme, 1 for words
// that miss it and 2 for an error, backed by searches in the printed text.
TEST(ReportReader, ReadsEveryGoldenReport) {
    struct {
        const char* file;
        int filter, order, bits;
        bool highpass;
    } const cases[] = {
        {"butter_lp.dat", FILTER_BUTTER, 13, 12, false}, {"butter_hp.dat", FILTER_BUTTER, 13, 8, true},
        {"ellip_lp.dat", FILTER_ELLIP, 5, 12, false},    {"cheby_lp.dat", FILTER_CHEBY, 7, 12, false},
        {"unknown_name.dat", FILTER_NONE, 0, 0, false},
    };
    for (const auto& c : cases) {
        // A fresh zeroed report for each case keeps one file's fields out of the next: the order 7
        // of cheby_lp.dat must not linger where unknown_name.dat expects 0.
        coefficient_report r{};
        std::string error;
        ASSERT_TRUE(read_report(golden(c.file), r, error)) << c.file << ": " << error;
        EXPECT_EQ(r.filter_name, c.filter) << c.file;
        EXPECT_EQ(r.order, c.order) << c.file;
        EXPECT_EQ(r.bits, c.bits) << c.file;
        EXPECT_EQ(r.highpass, c.highpass) << c.file;
    }
    coefficient_report r{};
    std::string error;
    ASSERT_TRUE(read_report(golden("ellip_lp.dat"), r, error));
    // The value is compared as a float with ==, so the decimals in the report must lead back to
    // the very same float.
    EXPECT_EQ(static_cast<float>(r.gamma[3]), -0.858389377593994f);
    EXPECT_EQ(r.adaptor_type[3], 4);
    // The second index is the place after the point: in 0.10-1 places 1, 2 and 3 hold 1, 0 and -1.
    EXPECT_EQ(r.csd[0][3], -1);  // 0.10-1...
}

// Replaces line `n` (1-based) of a golden report; an empty replacement cuts
// the report after line n - 1.
std::string with_line(const std::string& text, int n, const std::string& replacement, bool cut = false) {
    std::istringstream in(text);
    std::string out, line;
    for (int i = 1; std::getline(in, line); ++i) {
        if (i == n) {
            // Only the cut flag ends the text here, dropping line n and all after it; an empty
            // replacement without it leaves a blank line, so later lines keep their numbers.
            if (cut) break;
            line = replacement;
        }
        out += line + "\n";
    }
    return out;
}

TEST(ReportReader, NamesTheLineOfAMalformedReport) {
    const std::string good = golden("ellip_lp.dat");
    struct {
        std::string text;
        const char* error;
    } const cases[] = {
        {with_line(good, 1, "The details of the BPF are"),
         "line 1: expected 'The details of the LPF are' or 'The details of the HPF are', read 'The details of the BPF are'"},
        {with_line(good, 4, "4.000000"), "line 4: expected an odd order from 1 to 99 written with six decimals, read "
                                         "'4.000000'"},
        {with_line(good, 7, "gamma1=\tabc"), "line 7: expected 'gamma1=<tab><number>', read 'gamma1=\tabc'"},
        {with_line(good, 13, "Adaptor 1\t Type 7"), "line 13: expected 'Adaptor 1<tab> Type <0 to 4>', read "
                                                   "'Adaptor 1\t Type 7'"},
        {with_line(good, 25, "0.01101110110"), "line 25: expected a binary word '0.' of digits 0, 1 with 12 digits, "
                                              "read '0.01101110110'"},
        {with_line(good, 30, "0.10-2000-10100-1"), "line 30: expected a CSD word '0.' of digits 0, 1, -1 with 12 "
                                                  "digits, read '0.10-2000-10100-1'"},
        {with_line(good, 20, "", true), "line 20: expected 'alpha2=<tab><number>', read the end of the report"},
        {good + "extra\n", "line 35: expected the end of the report, read 'extra'"},
    };
    for (const auto& c : cases) {
        coefficient_report r{};
        std::string error;
        EXPECT_FALSE(read_report(c.text, r, error));
        EXPECT_EQ(error, c.error);
    }
}

// Gives each test a scratch directory in which design() leaves a report and tool() judges it. A
// second design() in the same test replaces the first report, so tool() always speaks of the
// latest one.
class Tool : public ::testing::Test {
protected:
    void SetUp() override {
        dir = scratch_dir();
        // A fatal failure in SetUp keeps the test body from running, so no program is started
        // without a directory.
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        const std::string remove = "rm -rf '" + dir + "'";
        if (std::system(remove.c_str()) != 0) ADD_FAILURE() << "cannot remove " << dir;
    }
    // The answers run in the order response, approximation, structure, pass edge, stop edge,
    // sampling frequency, ripple, attenuation, margin and word length. A failed ASSERT leaves only
    // this helper, not the test that called it.
    void design(const std::string& answers) { ASSERT_EQ(run_coeff(dir, answers).status, 0) << answers; }
    program_result tool(const std::string& args) { return run_in(dir, WDF_RESPONSE_BIN, "", args); }
    std::string dir;
};

// Repeats the figures typed in the low-pass designs below; the two must change together, or the
// tool judges a filter against a scheme it was not designed for.
const char* const EXAMPLE_SCHEME = "--fs 8 --pass 1 --stop 1.5 --ripple 0.5 --atten 40";

TEST_F(Tool, JudgesTheExactGammasAndTheWords) {
    design("LP Ellip Normal 1 1.5 8 0.5 40 0.5 12");
    const program_result ok = tool(EXAMPLE_SCHEME);
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_NE(ok.out.find("Coeff.dat: elliptic low-pass, order 5, 12-bit coefficient words"), std::string::npos);
    EXPECT_NE(ok.out.find("exact gammas: meet the scheme"), std::string::npos) << ok.out;
    EXPECT_NE(ok.out.find("coefficient words: meet the scheme"), std::string::npos) << ok.out;

    // Only the word length changes, from 12 bits to 2, so the exact gammas still meet the scheme
    // and the exit status 1 comes from the words alone.
    design("LP Ellip Normal 1 1.5 8 0.5 40 0.5 2");
    const program_result miss = tool(EXAMPLE_SCHEME);
    EXPECT_EQ(miss.status, 1) << miss.out;
    EXPECT_NE(miss.out.find("exact gammas: meet the scheme"), std::string::npos);
    EXPECT_NE(miss.out.find("coefficient words: miss the scheme"), std::string::npos) << miss.out;
}

TEST_F(Tool, HighPassReportUsesTheHighPassOutput) {
    design("HP Cheby Normal 1.5 1 8 0.5 40 0.5 16");
    const program_result r = tool("--fs 8 --pass 1.5 --stop 1 --ripple 0.5 --atten 40");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(tool(EXAMPLE_SCHEME).status, 2) << "a high-pass has its stop band below its pass band";
}

TEST_F(Tool, FewestBitsAreTheFewestThatMeetTheScheme) {
    design("LP Cheby Normal 1 1.5 8 0.5 40 0.5 12");
    const program_result r = tool(std::string(EXAMPLE_SCHEME) + " --min-bits");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    int bits = 0;
    const std::size_t at = r.out.find("fewest fraction bits that meet the scheme: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    // The searched text is 43 characters long, so the number starts right there, and stoi stops at
    // the first character that is not a digit.
    bits = std::stoi(r.out.substr(at + 43));
    // At least 2 bits also means that the loop over shorter words below runs at least once.
    ASSERT_GE(bits, 2);
    // The designer's own words at that length meet the scheme; no shorter do.
    design("LP Cheby Normal 1 1.5 8 0.5 40 0.5 " + std::to_string(bits));
    EXPECT_EQ(tool(EXAMPLE_SCHEME).status, 0);
    for (int fewer = 1; fewer < bits; ++fewer) {
        design("LP Cheby Normal 1 1.5 8 0.5 40 0.5 " + std::to_string(fewer));
        // Exactly 1 is asked for, since an error would exit with 2 and must not count as a miss.
        EXPECT_EQ(tool(EXAMPLE_SCHEME).status, 1) << fewer << " bits";
    }
    // Non-zero CSD digits: one count per coefficient and their total.
    const std::size_t digits = r.out.find("non-zero CSD digits per coefficient:");
    ASSERT_NE(digits, std::string::npos);
    // The label is 36 characters long and >> skips the white space after it. The text is still
    // that of the 12-bit run, although the report has been replaced since.
    std::istringstream counts(r.out.substr(digits + 36));
    int total = 0, n = 0, items = 0;
    // The count is tested before the read, so nothing after the seventh number is consumed or
    // added to the total.
    while (items < 7 && counts >> n) {
        total += n;
        ++items;
    }
    EXPECT_EQ(items, 7);
    EXPECT_NE(r.out.find("total non-zero CSD digits: " + std::to_string(total)), std::string::npos) << r.out;
}

TEST_F(Tool, WritesPlotAndNumbers) {
    design("LP Ellip Normal 1 1.5 8 0.5 40 0.5 12");
    ASSERT_EQ(tool(std::string(EXAMPLE_SCHEME) + " --svg plot.svg --csv plot.csv").status, 0);
    const std::string svg = read_text(dir + "/plot.svg");
    // With a start position of 0, rfind can match only at the very beginning, so this asks whether
    // the file starts with the tag.
    EXPECT_EQ(svg.rfind("<svg", 0), 0u);
    EXPECT_NE(svg.find("Attenuation (dB)"), std::string::npos);
    EXPECT_NE(svg.find("Frequency"), std::string::npos);
    EXPECT_NE(svg.find("stop band: attenuation below 40 dB"), std::string::npos);
    std::size_t curves = 0;
    // Each search resumes one character past the last hit, or it would find the same curve
    // forever.
    for (std::size_t p = svg.find("<polyline"); p != std::string::npos; p = svg.find("<polyline", p + 1)) ++curves;
    EXPECT_EQ(curves, 2u);
    std::istringstream csv(read_text(dir + "/plot.csv"));
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ(line, "frequency,exact_db,words_db");
    int rows = 0;
    double f = 0, exact = 0, words = 0;
    while (std::getline(csv, line)) {
        ++rows;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf", &f, &exact, &words), 3) << line;
    }
    EXPECT_EQ(rows, 1025);
    // After the loop f still holds the last row's frequency, which must be half the sampling
    // frequency of 8.
    EXPECT_EQ(f, 4.0);
}

TEST_F(Tool, ErrorsExitWithTwo) {
    // A good report is in place, so the cases that name no file fail for their options and not for
    // want of a report.
    design("LP Ellip Normal 1 1.5 8 0.5 40 0.5 12");
    write_text(dir + "/broken.dat", "The details of the LPF are\nThe Filter is Elliptical\n");
    struct {
        std::string args;
        const char* message;
    } const cases[] = {
        {"", "wdf_response: --fs: the sampling frequency is required\n"},
        {"--fs x", "wdf_response: --fs: expected a finite number, read 'x'\n"},
        {"--fs 8 --pass 1", "wdf_response: --pass and --stop go together\n"},
        {"--fs 8 --frobnicate", "wdf_response: unknown option '--frobnicate' (see --help)\n"},
        {"--fs 8 --min-bits", "wdf_response: --min-bits needs the whole scheme: --pass, --stop, --ripple and --atten\n"},
        {"missing.dat --fs 8", "wdf_response: cannot read missing.dat: No such file or directory\n"},
        {"broken.dat --fs 8",
         "wdf_response: broken.dat: line 3: expected 'The order of the Filter is', read the end of the report\n"},
    };
    for (const auto& c : cases) {
        const program_result r = tool(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        // The whole error output is compared, so an extra line would fail as well as a wrong
        // message.
        EXPECT_EQ(r.err, c.message) << c.args;
    }
    const program_result help = tool("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--min-bits"), std::string::npos);
}

}  // namespace
}  // namespace wdf
