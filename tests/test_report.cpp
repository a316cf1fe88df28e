// The report read back: every report the designer writes reads back to the
// same coefficients, and a malformed one is named by its line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "common/messages.h"
#include "design_fixture.h"
#include "program_runner.h"
#include "report/report_writer.h"
#include "report/report_layout.h"
#include "report/report_reader.h"

namespace wdf {
namespace {

// What printf makes of a value line: the reference the report's own
// formatter must equal byte for byte.
std::string printf_line(const char* prefix, int index, double v) {
    // The head and the value are printed separately with the layout's own two formats and then
    // joined, so this reference follows a change to either format without an edit here.
    char head[64], value[512];
    std::snprintf(head, sizeof head, VALUE_HEAD_FORMAT, prefix, index);
    std::snprintf(value, sizeof value, VALUE_FORMAT, v);
    return std::string(head) + value;
}

// Compares one line of the report's formatter with the printf reference. A failing ASSERT returns
// from this helper alone, so the loops that call it go on to their next value.
void expect_printf_text(const char* prefix, int index, double v) {
    char line[64];
    const int n = format_value_line(line, sizeof line, prefix, index, v);
    // A refusal is -1, which would become a huge length in the cast to size_t below, so it has to
    // stop here. On a mismatch std::hexfloat prints the exact bits of the value, which a rounded
    // decimal would hide.
    ASSERT_GE(n, 0) << v;
    ASSERT_EQ(std::string(line, static_cast<std::size_t>(n)), printf_line(prefix, index, v)) << std::hexfloat << v;
}

TEST(ValueLines, AreThePrintfTextOfEveryValue) {
    // Random floats of every magnitude below 10^4 (subnormal ones too) with
    // either sign, doubles as well, and the values whose scaled decimals sit
    // exactly halfway (small powers of two: printf rounds those to even).
    std::mt19937_64 rng(3);
    // The seed is fixed, so each run tries the same values. A little over half of the 400000 bit
    // patterns pass the magnitude test below; the others are skipped, not replaced.
    for (int k = 0; k < 400000; ++k) {
        // The generator yields 64 bits and the cast keeps the low 32, one whole float pattern:
        // sign, exponent and fraction. Uniform patterns spread the values over the exponents,
        // where a uniform range would give hardly any tiny ones.
        const std::uint32_t bits = static_cast<std::uint32_t>(rng());
        float f;
        std::memcpy(&f, &bits, sizeof f);
        // Written as a negated comparison so that NaN is skipped too: any comparison with NaN is
        // false, and !false continues. A plain fabs(f) >= 1e4f would let NaN through to the
        // ASSERT.
        if (!(std::fabs(f) < 1e4f)) continue;
        expect_printf_text(GAMMA_PREFIX, k % 100, static_cast<double>(f));
    }
    std::uniform_real_distribution<double> unit(-1, 1);
    // ldexp scales the draw by 2^0 down to 2^-69, which runs from values with all decimals in use
    // to ones that print as zero. The index k % 100 covers heads with one and with two digits.
    for (int k = 0; k < 100000; ++k) expect_printf_text(ALPHA_PREFIX, k % 100, std::ldexp(unit(rng), -(k % 70)));
    // The upper exponent keeps the largest multiplier inside the formatter's range: 4.5 * 2^11 =
    // 9216 is below 10^4, while 4.5 * 2^12 = 18432 would be refused with -1 and fail the helper.
    for (int e = -60; e <= 11; ++e)
        for (double m : {1.0, -1.0, 1.5, 3.0, 4.5, 0.75})
            expect_printf_text(GAMMA_PREFIX, 7, std::ldexp(m, e));
    // Edges of the rounding. -0.0 and -1e-300 must keep their minus sign although the digits are
    // all zero, as printf does. Literals such as 0.0000000000000015 end in a 5 one place past the
    // fifteen printed decimals; the stored double lies slightly to one side of halfway, and that
    // exact binary value decides the last digit.
    for (double v : {0.0, -0.0, 1e-300, -1e-300, 4.9406564584124654e-324, 9999.999999999998, -9999.999999999998,
                     0.9999999999999995, 0.0000000000000005, 0.0000000000000015, 0.0000000000000025})
        expect_printf_text(ALPHA_PREFIX, 99, v);
    // A negative index must come out in the head as printf writes it, minus sign included.
    expect_printf_text(GAMMA_PREFIX, -3, 0.25);
}

// The formatter answers -1 for what it does not handle, and its caller has to print such a value
// another way. The bound on the magnitude is exclusive: 9999.999999999998 is formatted in the test
// above, 10000 is refused here.
TEST(ValueLines, LeaveWhatTheyDoNotCoverToPrintf) {
    char line[64];
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : {1e4, -1e4, 1e300, inf, -inf, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(format_value_line(line, sizeof line, GAMMA_PREFIX, 0, v), -1) << v;
    // The line for 0.5 is far shorter than 63 characters, yet that size is refused and 64 is
    // accepted: the formatter asks for room for its longest line up front, not for the length this
    // value needs.
    EXPECT_EQ(format_value_line(line, 63, GAMMA_PREFIX, 0, 0.5), -1);
    // The buffer is large enough for the formatter here, so this refusal comes from the prefix,
    // whose length has a limit of its own.
    EXPECT_EQ(format_value_line(line, sizeof line, "a-prefix-of-many-letters", 0, 0.5), -1);
}

TEST(ReportReader, ReadsEveryGoldenReport) {
    // The last row is a report without a known filter: reading it still succeeds, and it gives
    // order 0 and 0 bits.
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
        // Zeroed afresh for each report, so a field the reader left unset cannot pass with the
        // value of the report before.
        lattice_design r{};
        std::string error;
        ASSERT_TRUE(read_report(golden(c.file), r, error)) << c.file << ": " << error;
        EXPECT_EQ(r.filter_name, c.filter) << c.file;
        EXPECT_EQ(r.order, c.order) << c.file;
        EXPECT_EQ(r.bits, c.bits) << c.file;
        EXPECT_EQ(r.highpass, c.highpass) << c.file;
    }
    lattice_design r{};
    std::string error;
    ASSERT_TRUE(read_report(golden("ellip_lp.dat"), r, error));
    // The reader holds doubles; narrowed to float, the printed decimals must give the same float
    // as the literal. Being below -0.5, this gamma belongs to type 4, which the next line checks.
    EXPECT_EQ(static_cast<float>(r.gamma[3]), -0.858389377593994f);
    EXPECT_EQ(r.adaptor_type[3], 4);
    // The first index is the adaptor, the second the digit counted from 1 after the point: 1, 0,
    // -1 are digits 1, 2 and 3.
    EXPECT_EQ(r.csd[0][3], -1);  // 0.10-1...
}

// Replaces line `n` (1-based) of a golden report; an empty replacement cuts
// the report after line n - 1.
std::string with_line(const std::string& text, int n, const std::string& replacement, bool cut = false) {
    // The flag `cut` alone ends the report early; an empty replacement without it leaves an empty
    // line n. If n is past the last line, the text comes back with no line replaced.
    std::istringstream in(text);
    std::string out, line;
    for (int i = 1; std::getline(in, line); ++i) {
        if (i == n) {
            if (cut) break;
            line = replacement;
        }
        // getline drops the line feed, so it is put back here; the last line gets one even if the
        // input had none.
        out += line + "\n";
    }
    return out;
}

std::string without_line(const std::string& text, int n) {
    std::istringstream in(text);
    std::string out, line;
    for (int i = 1; std::getline(in, line); ++i)
        if (i != n) out += line + "\n";
    return out;
}

std::string crlf(const std::string& text) {
    std::string out;
    // Both arms build a std::string because the conditional needs one common type.
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// One first-order section, gamma -0.9 (type 4, alpha 0.1), 3-bit words.
const char* const ORDER_ONE =
    "The details of the LPF are\nThe Filter is Butterworth\nThe order of the Filter is\n1.000000\n"
    "The coefficients of the Filter are\ngamma0=\t-0.900000000000000\n"
    "The structure type of each adaptor are\nAdaptor 0\t Type 4\n"
    "The alpha coefficients are \nalpha0=\t0.100000000000000\n"
    "The alpha coefficients in binary are \n0.000\nThe alpha coefficients in CSD are \n0.000\n";

TEST(ReportReader, NamesTheLineOfAMalformedReport) {
    const std::string good = golden("ellip_lp.dat");
    struct {
        // A std::string, as one case holds a NUL byte. That case passes its length, 28: 8 for the
        // head with its tab, 17 for the number, 1 for the NUL and 2 for " 1". Without the length
        // the text would end at the NUL and be a good line.
        std::string text;
        // Worked for word 0: 0.369074761867523 * 4096 = 1511.73, truncated to 1511, or
        // 0.010111100111. The two wrong binary words are its neighbours 1510 and 1512, the latter
        // what rounding would give. The last wrong CSD word is 2048 - 512 - 32 + 8 + 1 = 1513;
        // ending in -1 it would be 1511.
        std::string error;
    } const cases[] = {
        {with_line(good, 1, "The details of the BPF are"),
         "line 1: expected 'The details of the LPF are' or 'The details of the HPF are', read 'The details of the BPF are'"},
        {with_line(good, 4, "4.000000"), "line 4: expected an odd order from 1 to 99 written with six decimals, read "
                                         "'4.000000'"},
        {with_line(good, 7, "gamma1=\tabc"), "line 7: expected 'gamma1=<tab><number>', read 'gamma1=\\x09abc'"},
        {with_line(good, 13, "Adaptor 1\t Type 7"), "line 13: expected 'Adaptor 1<tab> Type <0 to 4>', read "
                                                   "'Adaptor 1\\x09 Type 7'"},
        {with_line(good, 25, "0.01101110110"), "line 25: expected a binary word '0.' of digits 0, 1 with 12 digits, "
                                              "read '0.01101110110'"},
        {with_line(good, 30, "0.10-2000-10100-1"), "line 30: expected a CSD word '0.' of digits 0, 1, -1 with 12 "
                                                  "digits, read '0.10-2000-10100-1'"},
        {with_line(good, 20, "", true), "line 20: expected 'alpha2=<tab><number>', read the end of the report"},
        {good + "extra\n", "line 35: expected the end of the report, read 'extra'"},
        // The coefficients themselves: a gamma no stable adaptor realizes, an
        // alpha outside its adaptor type's range.
        {with_line(good, 7, "gamma1=\t1.000000000000000"),
         "line 7: expected 'gamma1=<tab><number>' of magnitude below 1 (a stable adaptor), read "
         "'gamma1=\\x091.000000000000000'"},
        {with_line(good, 18, "alpha0=\t0.600000000000000"),
         "line 18: expected 'alpha0=<tab><number>' above 0 and at most 0.5 (adaptor type 1), read "
         "'alpha0=\\x090.600000000000000'"},
        {with_line(with_line(with_line(good, 6, "gamma0=\t0.000000000000000"), 12, "Adaptor 0\t Type 0"), 18,
                   "alpha0=\t0.100000000000000"),
         "line 18: expected 'alpha0=<tab><number>' of 0 (adaptor type 0), read 'alpha0=\\x090.100000000000000'"},
        // An alpha that does not follow from its gamma and type (the gamma
        // 0.630925238132477 gives 0.369074761867523), a binary word that is
        // not its alpha truncated.
        {with_line(good, 18, "alpha0=\t0.250000000000000"),
         "line 18: expected 'alpha0=<tab><number>' that follows from gamma0 (0.630925238132477) and adaptor type 1: "
         "1 - gamma0 = 0.369074761867523, read 'alpha0=\\x090.250000000000000'"},
        {with_line(good, 20, "alpha2=\t0.206002891063700"),
         "line 20: expected 'alpha2=<tab><number>' that follows from gamma2 (0.793997108936310) and adaptor type 1: "
         "1 - gamma2 = 0.206002891063690, read 'alpha2=\\x090.206002891063700'"},
        // A NUL byte after a whole number: the rest of the line counts too.
        {with_line(good, 6, std::string("gamma0=\t0.630925238132477\0 1", 28)),
         "line 6: expected 'gamma0=<tab><number>', read 'gamma0=\\x090.630925238132477\\x00 1'"},
        {with_line(good, 24, "0.010111100110"),
         "line 24: expected binary word 0: alpha0 (0.369074761867523) truncated to 12 fraction bits, read "
         "'0.010111100110'"},
        {with_line(good, 24, "0.010111101000"),
         "line 24: expected binary word 0: alpha0 (0.369074761867523) truncated to 12 fraction bits, read "
         "'0.010111101000'"},
        // An adaptor type other than its gamma's, a CSD word that is no
        // recoding of its binary word.
        {with_line(good, 12, "Adaptor 0\t Type 2"),
         "line 12: expected 'Adaptor 0<tab> Type 1', the type of gamma0 (0.5 < gamma < 1), read "
         "'Adaptor 0\\x09 Type 2'"},
        {with_line(good, 14, "Adaptor 2\t Type 4"),
         "line 14: expected 'Adaptor 2<tab> Type 1', the type of gamma2 (0.5 < gamma < 1), read "
         "'Adaptor 2\\x09 Type 4'"},
        {with_line(with_line(good, 6, "gamma0=\t0.250000000000000"), 12, "Adaptor 0\t Type 1"),
         "line 12: expected 'Adaptor 0<tab> Type 2', the type of gamma0 (0 < gamma <= 0.5), read "
         "'Adaptor 0\\x09 Type 1'"},
        {with_line(good, 6, "gamma0=\t-0.500000000000000"),
         "line 12: expected 'Adaptor 0<tab> Type 3', the type of gamma0 (-0.5 <= gamma < 0), read "
         "'Adaptor 0\\x09 Type 1'"},
        {with_line(good, 6, "gamma0=\t-0.750000000000000"),
         "line 12: expected 'Adaptor 0<tab> Type 4', the type of gamma0 (-1 < gamma < -0.5), read "
         "'Adaptor 0\\x09 Type 1'"},
        {with_line(good, 6, "gamma0=\t0.000000000000000"),
         "line 12: expected 'Adaptor 0<tab> Type 0', the type of gamma0 (gamma 0), read 'Adaptor 0\\x09 Type 1'"},
        {with_line(good, 30, "0.110-1000-10100"),
         "line 30: expected a CSD word with no two neighbouring non-zero digits, read '0.110-1000-10100'"},
        // Neighbours at the very end of the word count as much as anywhere.
        {with_line(good, 30, "0.10-1000-1010-11"),
         "line 30: expected a CSD word with no two neighbouring non-zero digits, read '0.10-1000-1010-11'"},
        {with_line(good, 30, "0.10-1000-101001"),
         "line 30: expected a CSD word of the value of binary word 0 (0.010111100111), read '0.10-1000-101001'"},
        // A report with CR LF line ends, and one whose binary section is empty.
        {crlf(good), "line 1: expected 'The details of the LPF are' or 'The details of the HPF are', read "
                     "'The details of the LPF are' ending in a carriage return (report lines end in a line feed "
                     "alone)"},
        {without_line(ORDER_ONE, 12),
         "line 12: expected the first binary word, of alpha0: '0.' and its digits 0, 1, read "
         "'The alpha coefficients in CSD are '"},
        // A line longer than any report holds is quoted by a short excerpt.
        {with_line(good, 2, std::string(REPORT_LINE_BOUND + 1, 'x')),
         "line 2: expected a line of at most 256 characters, read '" + std::string(REPORT_LINE_KEEP, 'x') + "...'"},
        {with_line(good, 2, std::string(REPORT_LINE_BOUND, 'x')),
         "line 2: expected 'The Filter is Butterworth', 'Chebyshev', 'Elliptical' or the error line, read '" +
             std::string(REPORT_LINE_KEEP, 'x') + "...'"},
    };
    for (const auto& c : cases) {
        lattice_design r{};
        std::string error;
        // EXPECT rather than ASSERT, so one wrong message does not hide the cases after it. The
        // whole message is compared, so a change of wording in the reader needs the same change in
        // the table.
        EXPECT_FALSE(read_report(c.text, r, error));
        EXPECT_EQ(error, c.error);
    }
}


// The report of a design as the run writes it.
std::string report_text(design_state& s) {
    // open_memstream allocates the buffer and updates `text` and `size` as the stream is flushed
    // or closed. Both are therefore read after fclose, and the buffer is freed once the string has
    // copied it. s.fp is overwritten on entry and set to null afterwards, so the design keeps no
    // closed stream.
    char* text = nullptr;
    std::size_t size = 0;
    s.fp = open_memstream(&text, &size);
    write_report(s.fp, design_of(s));
    std::fclose(s.fp);
    s.fp = nullptr;
    std::string out(text, size);
    std::free(text);
    return out;
}

TEST(ReportReader, EveryReportReadsBackToItsDesign) {
    // Besides ordinary designs the table holds the edges: 0 and 1 fraction bits, a low-pass of
    // order 1 and an unknown design name.
    const answers cases[] = {
        {"LP", "Butter", "Normal", 1, 1.5f, 8, 0.5f, 40, 0.5f, 12},
        {"HP", "Butter", "Normal", 1.5f, 1, 8, 0.5f, 40, 0.5f, 29},
        {"LP", "Butter", "Birec", 1.5f, 2.5f, 8, 0.01f, 40, 0.5f, 1},
        {"LP", "Cheby", "Normal", 0.1f, 0.4f, 1, 2, 30, 1, 13},
        {"HP", "Cheby", "Birec", 2.5f, 1.5f, 8, 0.01f, 60, 0, 20},
        {"LP", "Ellip", "Normal", 1, 1.5f, 8, 0.5f, 40, 0.5f, 0},
        {"HP", "Ellip", "Normal", 3800, 3700, 8000, 0.1f, 80, 0.25f, 24},
        {"LP", "Ellip", "Birec", 1, 3, 8, 0.1f, 120, 0.5f, 16},
        {"LP", "Ellip", "Normal", 1, 3.5f, 8, 3, 10, 0.5f, 12},  // order 1
        {"LP", "Ellip", "Normal", 0.04771f, 1.043f, 8, 0.01f, 120, 0, 12},
        {"LP", "Foo", "Normal", 1, 1.5f, 8, 0.5f, 40, 0.5f, 12},
        // Designed by the ladder: gammas and alphas in double.
        {"LP", "Ellip", "Normal", 22871.4f, 23074, 48000, 0.1f, 60, 1, 29},
        {"HP", "Butter", "Normal", 0.54644f, 0.307413f, 8, 0.0001f, 120, 0.445f, 27},
        {"LP", "Butter", "Normal", 0.000001f, 0.000002f, 8, 0.5f, 40, 0.5f, 29},
    };
    for (const answers& a : cases) {
        const std::string what = std::string(a.response) + " " + a.design + " " + a.structure + " " +
                                 std::to_string(a.freq_stop) + " bits " + std::to_string(a.frac_bit_len);
        design_result d = run_pipeline(a);
        // Only a refusal stops the test; the unknown name "Foo" must get past this line too and
        // have a report that reads back.
        ASSERT_NE(d.outcome, DESIGN_REFUSED) << what << ": " << d.err;
        lattice_design r{};
        std::string error;
        ASSERT_TRUE(read_report(report_text(d.s), r, error)) << what << ": " << error;
        const int n = static_cast<int>(d.s.N);
        EXPECT_EQ(r.highpass, std::string(a.response) == "HP") << what;
        EXPECT_EQ(r.filter_name, d.s.filter_name) << what;
        // An ASSERT, because n bounds the loops below: with another order they would compare
        // entries the report does not hold.
        ASSERT_EQ(r.order, n) << what;
        // A report of order 0 has no words, so it reads back as 0 bits whatever was asked for; a
        // negative request counts as 0.
        EXPECT_EQ(r.bits, n ? (a.frac_bit_len > 0 ? a.frac_bit_len : 0) : 0) << what;
        // The tools take a report's values in the precision it was designed
        // in: the design's own gammas and alphas, to the last bit.
        const lattice_design values = designed_values(r), designed = design_of(d.s);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(values.gamma[i], designed.gamma[i]) << what << " gamma" << i;
            EXPECT_EQ(values.alpha[i], designed.alpha[i]) << what << " alpha" << i;
            // A wide design is compared in double with no tolerance, so its values must be ones
            // that their printed decimals read back to exactly. Otherwise the design holds floats,
            // and the double read from the decimals equals them only after narrowing.
            if (d.s.wide) {
                EXPECT_EQ(r.gamma[i], d.s.gamma_wide[i]) << what << " gamma" << i;
                EXPECT_EQ(r.alpha[i], d.s.alpha_wide[i]) << what << " alpha" << i;
            } else {
                EXPECT_EQ(static_cast<float>(r.gamma[i]), d.s.gamma[i]) << what << " gamma" << i;
                EXPECT_EQ(static_cast<float>(r.alpha[i]), d.s.alpha[i]) << what << " alpha" << i;
            }
            EXPECT_EQ(r.adaptor_type[i], d.s.adaptor_type[i]) << what << " adaptor " << i;
            // Digits count from 1, the first after the point; entry 0 is not compared. With 0 bits
            // the loop does not run.
            for (int j = 1; j <= r.bits; ++j) {
                EXPECT_EQ(r.bin[i][j], d.s.bin_array[i][j]) << what << " binary " << i << "." << j;
                EXPECT_EQ(r.csd[i][j], d.s.csd_array[i][j]) << what << " CSD " << i << "." << j;
            }
        }
    }
}

}  // namespace
}  // namespace wdf
