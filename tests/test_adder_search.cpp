// Coefficient words chosen for the fewest adders: the digit count they are
// judged by, and the report of the chosen words as every program reads it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "analysis/lattice_response.h"
#include "analysis/scheme_measure.h"
#include "common/design_state.h"
#include "design_fixture.h"
#include "program_runner.h"
#include "realization/adder_graph.h"
#include "realization/realization.h"
#include "report/report_reader.h"
#include "response_tool/adder_search.h"

namespace wdf {
namespace {

// The designer's own CSD recoding of the `bits`-bit binary word of n.
int recoded_digits(std::int64_t n, int bits) {
    static design_state s;
    s = design_state{};
    s.N = 1;
    s.frac_bit_len = bits;
    for (int j = 1; j <= bits; ++j) s.bin_array[0][j] = static_cast<int>((n >> (bits - j)) & 1);
    recode_csd(s);
    int count = 0;
    for (int j = 0; j <= bits; ++j) count += s.csd_array[0][j] != 0;
    return count;
}

TEST(AdderSearch, DigitCountIsTheDesignersCsdRecoding) {
    // Every word up to 14 bits, and random words of 29 bits below one half
    // (the alphas' range), counted against the recoding the reports hold.
    for (std::int64_t n = 0; n < (1 << 14); ++n) ASSERT_EQ(csd_weight(n), recoded_digits(n, 15)) << n;
    std::mt19937 rng(3);
    std::uniform_int_distribution<std::int64_t> word(0, (std::int64_t{1} << 28));
    for (int k = 0; k < 20000; ++k) {
        const std::int64_t n = word(rng);
        ASSERT_EQ(csd_weight(n), recoded_digits(n, MAX_FRAC_BITS)) << n;
    }
}

TEST(AdderSearch, WordBitsAreTheSignificantFractionBits) {
    EXPECT_EQ(word_bits(0, 20), 0);
    EXPECT_EQ(word_bits(1, 20), 20);
    EXPECT_EQ(word_bits(std::int64_t{1} << 19, 20), 1);  // 0.5
    EXPECT_EQ(word_bits(0b1100, 20), 18);                // 3 / 2^18
}

class ChosenWords : public ScratchTest {};

struct search_case {
    const char* answers;
};

// Normal and bireciprocal, the three approximations, low-pass and high-pass;
// orders small enough for the sanitizer build.
const search_case CASES[] = {
    {"LP Ellip Normal 1 1.5 8 0.5 40 0.5 12"},
    {"LP Ellip Birec 150000 228000 800000 0.05 73 0.5 12"},
    {"HP Cheby Normal 1.5 1 8 0.5 40 0.5 10"},
    {"LP Cheby Normal 0.1 0.4 1 2 30 1 16"},
    {"LP Butter Normal 1 2 8 0.1 50 0.5 16"},
    {"HP Ellip Normal 2 1.8 8 0.1 70 0.5 20"},
    {"LP Ellip Birec 1.8 2.2 8 0.01 60 0.5 16"},
    {"HP Butter Birec 2.5 1.5 8 0.01 40 0.5 12"},
    // Words that come to zero on a type 2 or 3 adaptor, which are then gamma 0.
    {"LP Butter Birec 1.6 2.4 8 1 10 0 12"},
    {"HP Butter Normal 2 0.7 8 3 10 0.5 20"},
    {"LP Cheby Birec 1.5 2.5 8 3 10 1 12"},
};

// The $add and $sub cells Yosys counts in the module wdf_rtl writes for a report.
int synthesized_adders(const std::string& dir, const std::string& report, const char* multipliers) {
    const program_result v =
        run_in(dir, WDF_RTL_BIN, "", report + " --verilog lattice.v --multipliers " + multipliers);
    EXPECT_EQ(v.status, 0) << v.err;
    const std::string command =
        "cd '" + dir + "' && yosys -q -p 'read_verilog lattice.v; proc; opt; tee -o stat.txt stat' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "yosys";
    const std::string stat = read_text(dir + "/stat.txt");
    int total = 0;
    for (const std::string cell : {"$add", "$sub"}) {
        const std::size_t at = stat.rfind("     " + cell + " ");
        if (at != std::string::npos) total += std::stoi(stat.substr(at + 5 + cell.size()));
    }
    return total;
}

int csd_digits(const lattice_design& r) {
    int n = 0;
    for (int i = 0; i < r.order; ++i)
        for (int j = 1; j <= r.bits; ++j) n += r.csd[i][j] != 0;
    return n;
}

// The adders of the reports' words as minimum adder graphs.
int graph_adders(const lattice_design& r) {
    int n = 0;
    for (int i = 0; i < r.order; ++i) n += graph_adders_of_word(word_units(r.csd[i], r.bits));
    return n;
}

// The typed answers of a case, for the scheme they describe.
answers typed_answers(const char* text) {
    static char words[3][8];
    float f[6];
    int bits = 0;
    std::sscanf(text, "%7s %7s %7s %f %f %f %f %f %f %d", words[0], words[1], words[2], &f[0], &f[1], &f[2], &f[3],
                &f[4], &f[5], &bits);
    return answers{words[0], words[1], words[2], f[0], f[1], f[2], f[3], f[4], f[5], bits};
}

TEST_F(ChosenWords, TheReportMeetsTheSchemeWithFewerAddersThanTruncation) {
    int truncated_total = 0, chosen_total = 0;
    for (const search_case& c : CASES) {
        write_text(dir + "/design.txt", std::string(c.answers) + "\n");
        ASSERT_EQ(run_in(dir, WDF_COEFF_BIN, std::string(c.answers) + "\n").status, 0) << c.answers;
        // The exit status still judges the report's own words, which may miss.
        const program_result r = run_in(dir, WDF_RESPONSE_BIN, "", "--answers design.txt --fewest-adders chosen.dat --multipliers csd");
        ASSERT_NE(r.status, 2) << c.answers << "\n" << r.out << r.err;
        ASSERT_TRUE(exists(dir + "/chosen.dat")) << c.answers;
        // wdf_response judges the chosen words as it judges any report.
        const program_result judged = run_in(dir, WDF_RESPONSE_BIN, "", "chosen.dat --answers design.txt");
        EXPECT_EQ(judged.status, 0) << c.answers << "\n" << judged.out << judged.err;

        // The reader takes it: its CSD rows have the value of its binary rows
        // and no two neighbouring non-zero digits, every adaptor type fits
        // its gamma and every alpha its type.
        static lattice_design designed, chosen, truncated;
        std::string error;
        ASSERT_TRUE(load_report((dir + "/Coeff.dat").c_str(), designed, error)) << error;
        ASSERT_TRUE(load_report((dir + "/chosen.dat").c_str(), chosen, error)) << c.answers << ": " << error;
        ASSERT_EQ(chosen.order, designed.order);
        // wdf_rtl builds it.
        const program_result built = run_in(dir, WDF_RTL_BIN, "", "chosen.dat");
        EXPECT_EQ(built.status, 0) << c.answers << "\n" << built.err;
        for (int i = 0; i < chosen.order; ++i) {
            // The designer's type, but a plain crossing (type 0) for a word of zero.
            const bool crossing = chosen.alpha[i] == 0 && (designed.adaptor_type[i] == 2 || designed.adaptor_type[i] == 3);
            EXPECT_EQ(chosen.adaptor_type[i], crossing ? 0 : designed.adaptor_type[i]) << c.answers << " adaptor " << i;
            EXPECT_EQ(word_value(chosen.bin[i], chosen.bits), chosen.alpha[i]) << c.answers << " alpha " << i;
            EXPECT_NEAR(gamma_from_adaptor(chosen.adaptor_type[i], chosen.alpha[i]), chosen.gamma[i], 1e-15);
        }

        // Its words meet the scheme at the true band extremes.
        const tolerance t = scheme_of(typed_state(typed_answers(c.answers)));
        const lattice words = lattice_of_digit_rows(chosen.order, chosen.adaptor_type, chosen.bin, chosen.bits);
        EXPECT_TRUE(meets(measure(words, t, 8192), t)) << c.answers;

        // The truncation it is measured against, made by the designer itself
        // at the safe length --min-bits names.
        const program_result lengths = run_in(dir, WDF_RESPONSE_BIN, "", "--answers design.txt --min-bits");
        const std::string label = "every longer length up to 29 meets the scheme: ";
        const std::size_t at = lengths.out.find(label);
        ASSERT_NE(at, std::string::npos) << lengths.out;
        const int safe = std::stoi(lengths.out.substr(at + label.size()));
        std::string again = c.answers;
        again = again.substr(0, again.rfind(' ') + 1) + std::to_string(safe) + "\n";
        ASSERT_EQ(run_in(dir, WDF_COEFF_BIN, again).status, 0) << again;
        ASSERT_TRUE(load_report((dir + "/Coeff.dat").c_str(), truncated, error)) << error;
        const int before = csd_digits(truncated), after = csd_digits(chosen);
        EXPECT_LE(after, before) << c.answers;
        truncated_total += before;
        chosen_total += after;

        // Every digit saved is an adder fewer in the synthesized module.
        const int adders_before = synthesized_adders(dir, "Coeff.dat", "csd");
        const int adders_after = synthesized_adders(dir, "chosen.dat", "csd");
        EXPECT_GE(adders_before - adders_after, before - after)
            << c.answers << ": " << adders_before << " adders truncated, " << adders_after << " chosen";

        // Counting the adder graphs' adders, every adder the search saves
        // is one fewer in the module built of adder graphs too.
        ASSERT_NE(run_in(dir, WDF_RESPONSE_BIN, "", "--answers design.txt --fewest-adders graph.dat").status, 2);
        ASSERT_TRUE(load_report((dir + "/graph.dat").c_str(), chosen, error)) << c.answers << ": " << error;
        const int graph_before = graph_adders(truncated), graph_after = graph_adders(chosen);
        EXPECT_LE(graph_after, graph_before) << c.answers;
        EXPECT_GE(synthesized_adders(dir, "Coeff.dat", "graph") - synthesized_adders(dir, "graph.dat", "graph"),
                  graph_before - graph_after)
            << c.answers;
    }
    // Not a fixed figure, but the search must do something on the table.
    EXPECT_LT(chosen_total, truncated_total);
}

// Two designs where words several coefficients away from the descents'
// reach meet with fewer digits (found by an exhaustive search of the grid
// and window): 14 digits, e.g. 8704, 12544, 6016, 5888 and 1528 / 2^15, and
// 11, e.g. 1088, 1280, 768, 384 and 1248 / 2^12.
TEST_F(ChosenWords, TheWiderSearchReachesTheFewestDigitsOfSmallDesigns) {
    const struct {
        const char* answers;
        int digits;
    } cases[] = {{"HP Ellip Normal 2 1.5 8 0.2 45 0.5 12", 14}, {"LP Ellip Normal 1 1.3 8 1 40 0.5 12", 11}};
    for (const auto& c : cases) {
        write_text(dir + "/design.txt", std::string(c.answers) + "\n");
        ASSERT_EQ(run_in(dir, WDF_COEFF_BIN, std::string(c.answers) + "\n").status, 0) << c.answers;
        ASSERT_NE(run_in(dir, WDF_RESPONSE_BIN, "", "--answers design.txt --fewest-adders chosen.dat --multipliers csd")
                      .status,
                  2);
        EXPECT_EQ(run_in(dir, WDF_RESPONSE_BIN, "", "chosen.dat --answers design.txt").status, 0) << c.answers;
        static lattice_design chosen;
        std::string error;
        ASSERT_TRUE(load_report((dir + "/chosen.dat").c_str(), chosen, error)) << error;
        EXPECT_LE(csd_digits(chosen), c.digits) << c.answers;
    }
}

TEST_F(ChosenWords, NoSafeLengthLeavesNothingToSearchFrom) {
    // The scheme asks more than the design reaches (about 50 dB), so no word
    // length up to 29 bits meets it.
    ASSERT_EQ(run_in(dir, WDF_COEFF_BIN, "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12\n").status, 0);
    const program_result r = run_in(dir, WDF_RESPONSE_BIN, "",
                                    "--fs 8 --pass 1 --stop 1.5 --ripple 0.5 --atten 60 --fewest-adders chosen.dat");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("no word length up to 29 fraction bits is safe"), std::string::npos) << r.out;
    EXPECT_FALSE(exists(dir + "/chosen.dat"));
}

TEST_F(ChosenWords, TheSchemeMustBeWhole) {
    ASSERT_EQ(run_in(dir, WDF_COEFF_BIN, "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12\n").status, 0);
    const program_result r = run_in(dir, WDF_RESPONSE_BIN, "", "--fs 8 --pass 1 --stop 1.5 --fewest-adders x.dat");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--fewest-adders"), std::string::npos) << r.err;
    const program_result same = run_in(dir, WDF_RESPONSE_BIN, "",
                                       "--fs 8 --pass 1 --stop 1.5 --ripple 0.5 --atten 40 --fewest-adders Coeff.dat");
    EXPECT_EQ(same.status, 2) << "the chosen words must not overwrite the report read";
}

// Every report the chosen words are written as reads back in both tools:
// random schemes of every kind (seeded, so a failure repeats), short words
// among them, where words of zero and types at their bounds are common.
TEST_F(ChosenWords, EveryChosenReportReadsBackInBothTools) {
    std::mt19937 random(2026);
    const char* const responses[] = {"LP", "HP"};
    const char* const designs[] = {"Butter", "Cheby", "Ellip"};
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    int written = 0;
    for (int trial = 0; trial < 24; ++trial) {
        const bool hp = random() % 2, birec = random() % 3 == 0;
        const double fs = 8;
        double pass = 0, stop = 0;
        if (birec) {
            const double edge = uniform(2.2, 3.2);  // the low-pass stop band edge, above fs / 4
            pass = hp ? edge : fs / 2 - edge;
            stop = hp ? fs / 2 - edge : edge;
        } else {
            const double lo = uniform(0.5, 2.5), hi = lo * uniform(1.2, 1.8);
            pass = hp ? hi : lo;
            stop = hp ? lo : hi;
        }
        char answers[200];
        std::snprintf(answers, sizeof answers, "%s %s %s %.4f %.4f %g %.3f %.1f %.2f %d", responses[hp],
                      designs[random() % 3], birec ? "Birec" : "Normal", pass, stop, fs, birec ? 0.01 : uniform(0.1, 1),
                      uniform(20, 50), uniform(0, 1), static_cast<int>(3 + random() % 12));
        write_text(dir + "/design.txt", std::string(answers) + "\n");
        if (run_in(dir, WDF_COEFF_BIN, std::string(answers) + "\n").status != 0) continue;
        std::remove((dir + "/chosen.dat").c_str());
        const program_result r = run_in(dir, WDF_RESPONSE_BIN, "", "--answers design.txt --fewest-adders chosen.dat --multipliers csd");
        ASSERT_NE(r.status, 2) << answers << "\n" << r.err;
        if (!exists(dir + "/chosen.dat")) continue;
        ++written;
        const program_result judged = run_in(dir, WDF_RESPONSE_BIN, "", "chosen.dat --answers design.txt");
        EXPECT_EQ(judged.status, 0) << answers << "\n" << judged.out << judged.err;
        const program_result built = run_in(dir, WDF_RTL_BIN, "", "chosen.dat --guard-bits 4 --verilog chosen.v");
        EXPECT_EQ(built.status, 0) << answers << "\n" << built.err;
    }
    EXPECT_GE(written, 12);
}

}  // namespace
}  // namespace wdf
