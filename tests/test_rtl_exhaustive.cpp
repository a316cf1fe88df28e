// Every writer's widths against the model's exact arithmetic: small designs
// at data words of 4 to 6 bits, driven from rest with every input sequence
// of a short length and every sequence of full-scale words of a longer one
// (which drives the branches to opposite ends of their range, where a sum
// one bit too narrow wraps), in every quantization, overflow mode and
// output, each architecture, rate and port. Icarus judges each module
// against the bit-true model's vectors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "rtl_tool/rtl_design.h"
#include "rtl_tool/rtl_options.h"
#include "rtl_tool/rtl_verilog.h"

namespace wdf {
namespace {

struct small_design {
    const char* name;
    const char* answers;
    int data_bits;
};

// Low-pass and high-pass, orders 1 to 5, every adaptor type, normal and
// bireciprocal.
const small_design DESIGNS[] = {
    {"ellip_lp", "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12", 4},          // types 1, 4
    {"butter_hp_order1", "HP Butter Normal 3 1 8 1 6 0.5 29", 5},      // one section of 29-bit words
    {"cheby_types234", "LP Cheby Normal 2.5 3 8 0.5 40 0.5 6", 6},     // 2, 3, 4 (order 7)
    {"ellip_birec_hp", "HP Ellip Birec 2.5 1.5 8 0.01 40 0.5 12", 4},  // 0, 3, 4
};

// From rest (a reset edge before each): every sequence of two data words
// (one of 5 and 6 bits), then every sequence of `extremes` full-scale words
// of either sign.
stimulus every_short_sequence(int bits, int extremes) {
    stimulus s;
    const std::int64_t high = (std::int64_t{1} << (bits - 1)) - 1, low = -high - 1;
    const int length = 8 / bits;
    const std::int64_t words = std::int64_t{1} << bits;
    std::int64_t count = 1;
    for (int k = 0; k < length; ++k) count *= words;
    for (std::int64_t n = 0; n < count; ++n) {
        s.add(0, 1, 0);
        for (std::int64_t rest = n, k = 0; k < length; ++k, rest /= words) s.add(low + rest % words, 0, 1);
    }
    for (int n = 0; n < (1 << extremes); ++n) {
        s.add(0, 1, 0);
        for (int k = 0; k < extremes; ++k) s.add((n >> k) & 1 ? high : low, 0, 1);
    }
    return s;
}

struct exhaustive_run {
    std::string name;
    const small_design* design;
    const char* architecture;
    const char* rate;
    const char* ports;
};

void PrintTo(const exhaustive_run& r, std::ostream* os) { *os << r.name; }

std::vector<exhaustive_run> exhaustive_runs() {
    std::vector<exhaustive_run> all;
    for (const small_design& d : DESIGNS)
        for (const char* rate : {"full", "decimate", "interpolate"}) {
            if (std::string(rate) != "full" && std::string(d.answers).find(" Birec ") == std::string::npos) continue;
            for (const char* a : {"direct", "pipelined", "serial"})
                for (const char* p : {"plain", "axis"})
                    all.push_back({std::string(d.name) + "_" + a + "_" + rate + "_" + p, &d, a, rate, p});
        }
    return all;
}

// The modes each module is built in: every quantization and output with no
// guard bits (saturating and wrapping) and with the guard bits the headroom
// needs, and the CSD products beside the graphs.
std::vector<std::string> modes(const exhaustive_run& r) {
    std::vector<std::string> all;
    const bool stream = std::string(r.ports) == "axis";
    const bool serial = std::string(r.architecture) == "serial";
    for (const char* q : {"truncate", "round", "magnitude"})
        for (const char* out : {"lp", "hp", "both"}) {
            const std::string base = std::string("--quantize ") + q + " --output " + out;
            all.push_back(base + " --guard-bits 0");
            if (stream) continue;  // the stream's datapath is the plain module's
            all.push_back(base + " --guard-bits 0 --overflow wrap");
            all.push_back(base);
            if (!serial && std::string(q) == "round") all.push_back(base + " --guard-bits 0 --multipliers csd");
        }
    return all;
}

std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

class ExhaustiveVerilog : public ScratchTest, public ::testing::WithParamInterface<exhaustive_run> {};

TEST_P(ExhaustiveVerilog, IcarusAgreesWithTheModelOnEveryShortSequence) {
    const exhaustive_run& run = GetParam();
    ASSERT_EQ(run_coeff(dir, std::string(run.design->answers) + "\n").status, 0);
    const std::string report = dir + "/Coeff.dat";
    // The serial module takes a sample in many clocks: shorter runs of
    // extremes.
    const bool serial = std::string(run.architecture) == "serial";
    const stimulus s = every_short_sequence(run.design->data_bits, serial ? 8 : 10);
    int case_number = 0;
    for (const std::string& mode : modes(run)) {
        const std::string options = "--data-bits " + std::to_string(run.design->data_bits) + " " + mode +
                                    " --architecture " + run.architecture + " --rate " + run.rate +
                                    " --interface " + run.ports + " --verilog x.v";
        SCOPED_TRACE(options);
        std::vector<std::string> args = words_of(options);
        std::vector<char*> argv{const_cast<char*>("wdf_rtl"), const_cast<char*>(report.c_str())};
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        rtl_options o{};
        ASSERT_TRUE(parse_rtl_options(static_cast<int>(argv.size()) - 1, argv.data(), o, stderr));
        rtl_design d{};
        ASSERT_TRUE(prepare_design(o, d, stderr));
        const std::string sub = dir + "/" + std::to_string(case_number++);
        ASSERT_EQ(std::system(("mkdir '" + sub + "'").c_str()), 0);
        const char* module = "wdf_lattice";
        const std::vector<std::string> names = testbench_files(module, d.outputs, d.rate, d.ports);
        std::vector<std::string> texts{module_text(d, module)};
        for (std::string& t : bench_texts(d, module, s)) texts.push_back(std::move(t));
        ASSERT_EQ(names.size(), texts.size());
        for (std::size_t k = 0; k < names.size(); ++k) write_text(sub + "/" + names[k], texts[k]);
        const std::string command = "cd '" + sub + "' && iverilog -g2005 -o sim *.v > log.txt 2>&1 && vvp -n sim >> log.txt 2>&1";
        const int status = std::system(command.c_str());
        const std::string log = read_text(sub + "/log.txt");
        ASSERT_EQ(status, 0) << log;
        EXPECT_NE(log.find("PASS: "), std::string::npos) << log.substr(0, 2000);
    }
}

INSTANTIATE_TEST_SUITE_P(SmallWords, ExhaustiveVerilog, ::testing::ValuesIn(exhaustive_runs()),
                         [](const ::testing::TestParamInfo<exhaustive_run>& p) { return p.param.name; });

}  // namespace
}  // namespace wdf
