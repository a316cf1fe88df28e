// The emitted Verilog in real tools: Icarus Verilog and Verilator simulate
// it bit for bit against wdf_rtl --simulate, Yosys synthesizes it and counts
// the adders wdf_rtl prints, each design in all three architectures. Every design,
// architecture and tool is a test of its own, so CTest runs them side by
// side. A missing tool fails the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "rtl/verilog_names.h"

namespace wdf {
namespace {

struct verilog_case {
    const char* name;
    const char* answers;  // to wdf_coeff
    const char* options;  // to wdf_rtl
};

// Normal and bireciprocal, low-pass and high-pass, orders 1 to 31, every
// adaptor type, words of zero (types 1 to 4) and data words of 8 to 24 bits.
const verilog_case CASES[] = {
    {"butter_order1_8bit", "LP Butter Normal 1 3.5 8 3 6 0.5 12", "--data-bits 8 --quantize round"},
    {"butter_order3_zero_type2", "LP Butter Normal 1 2 8 1 10 0.5 2", "--data-bits 12 --quantize truncate --output both"},
    {"ellip_lp_16bit", "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12", "--data-bits 16"},
    {"ellip_lp_12bit_both", "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12", "--data-bits 12 --quantize round --output both"},
    {"ellip_birec_24bit_wrap", "LP Ellip Birec 1.5 2.5 8 0.01 40 0.5 12", "--data-bits 24 --quantize truncate --overflow wrap"},
    {"butter_hp_zero_type3", "HP Butter Normal 1.5 1 8 0.5 40 0.5 3", "--data-bits 10"},
    {"ellip_zero_types1_4", "LP Ellip Normal 1 1.5 8 0.5 40 0.5 2", "--data-bits 8 --guard-bits 3 --quantize truncate"},
    {"ellip_zero_types1_4_magnitude", "LP Ellip Normal 1 1.5 8 0.5 40 0.5 2", "--data-bits 8 --guard-bits 3"},
    {"cheby_zero_type4", "LP Cheby Normal 2.5 3 8 0.5 40 0.5 3", "--data-bits 14 --guard-bits 3 --quantize round"},
    {"ellip_hp_20bit", "HP Ellip Normal 3 2.5 8 0.5 60 0.5 16", "--data-bits 20 --quantize round --output both"},
    {"butter_birec_hp", "LP Butter Birec 1.5 2.5 8 0.01 40 0.5 12", "--data-bits 14 --output hp"},
    {"butter_order31", "LP Butter Normal 1 1.27 8 0.5 60 0.5 16", "--data-bits 16 --output both"},
};

// Each design in an architecture: the direct module under the design's
// name, the pipelined and serial ones under its name and "_pipelined" or
// "_serial".
struct verilog_run {
    std::string name;
    const char* answers;
    std::string options;       // the design's, for the direct module
    std::string architecture;  // "direct", "pipelined" or "serial"

    bool pipelined() const { return architecture == "pipelined"; }
    std::string module_options() const {
        return options + (architecture == "direct" ? "" : " --architecture " + architecture);
    }
};

// Every design in each of `architectures`.
std::vector<verilog_run> runs(std::initializer_list<const char*> architectures) {
    std::vector<verilog_run> all;
    for (const verilog_case& c : CASES)
        for (const std::string a : architectures)
            all.push_back(verilog_run{a == "direct" ? std::string(c.name) : std::string(c.name) + "_" + a, c.answers,
                                      c.options, a});
    return all;
}

// The number after `label` in the figures of `out`.
int figure(const std::string& out, const std::string& label) {
    const std::size_t at = out.find(label);
    EXPECT_NE(at, std::string::npos) << label << " in\n" << out;
    return at == std::string::npos ? -1 : std::stoi(out.substr(at + label.size()));
}

// Runs `command` in `dir`; its exit status and what it printed.
std::string run_shell(const std::string& dir, const std::string& command, int& status) {
    const std::string full = "cd '" + dir + "' && (" + command + ") > .tool_out 2>&1";
    const int raw = std::system(full.c_str());
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return read_text(dir + "/.tool_out");
}

void PrintTo(const verilog_run& c, std::ostream* os) { *os << c.name; }

class Verilog : public ScratchTest, public ::testing::WithParamInterface<verilog_run> {
protected:
    // Designs the report and writes the module and the test bench.
    void SetUp() override {
        ScratchTest::SetUp();
        ASSERT_LE(run_coeff(dir, std::string(GetParam().answers) + "\n").status, 0);
        const program_result r = rtl(GetParam().module_options() + " --verilog lattice.v --testbench tb");
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.out, "");
    }
    program_result rtl(const std::string& args, const std::string& input = "") {
        return run_in(dir, WDF_RTL_BIN, input, args);
    }
    std::string shell(const std::string& command, int& status) {
        return run_shell(dir, command, status);
    }

    // The pipelined module's latency as its figures print it; 0 for direct
    // and serial.
    int latency() {
        if (!GetParam().pipelined()) return 0;
        const program_result figures = rtl(GetParam().module_options());
        EXPECT_EQ(figures.status, 0) << figures.err;
        const int l = figure(figures.out, "latency ");
        EXPECT_GT(l, 0);
        return l;
    }

    // What the output registers must hold after every edge of the test
    // bench's stimulus, from the direct wdf_rtl --simulate: each stretch
    // between resets simulated from rest on the samples taken (en high),
    // held elsewhere; for the pipelined module its outputs delayed by the
    // latency, zeros first. The serial bench checks them at each of its
    // lines, once the module is ready again.
    std::string expected_outputs(bool both) {
        const int delay = latency();
        std::vector<std::string> x, ctrl;
        std::istringstream xs(read_text(dir + "/tb/wdf_lattice.x.mem")), cs(read_text(dir + "/tb/wdf_lattice.ctrl.mem"));
        for (std::string line; std::getline(xs, line);) x.push_back(line);
        for (std::string line; std::getline(cs, line);) ctrl.push_back(line);
        EXPECT_EQ(x.size(), ctrl.size());
        const int bits = data_bits();
        std::string expected, held = both ? "0 0" : "0";
        std::size_t n = 0;
        while (n < x.size()) {
            if (std::stoi(ctrl[n], nullptr, 16) & 2) {
                held = both ? "0 0" : "0";
                expected += held + "\n";
                ++n;
                continue;
            }
            // The stretch up to the next reset.
            std::size_t end = n;
            std::string taken;
            while (end < x.size() && !(std::stoi(ctrl[end], nullptr, 16) & 2)) {
                if (std::stoi(ctrl[end], nullptr, 16) & 1) {
                    long long v = std::stoll(x[end], nullptr, 16);
                    if (v >= (1LL << (bits - 1))) v -= 1LL << bits;
                    taken += std::to_string(v) + "\n";
                }
                ++end;
            }
            const program_result sim = rtl(GetParam().options + " --simulate -", taken);
            EXPECT_EQ(sim.status, 0) << sim.err;
            std::string delayed;
            for (int k = 0; k < delay; ++k) delayed += both ? "0 0\n" : "0\n";
            std::istringstream outputs(delayed + sim.out);
            for (; n < end; ++n) {
                if (std::stoi(ctrl[n], nullptr, 16) & 1) std::getline(outputs, held);
                expected += held + "\n";
            }
        }
        return expected;
    }

    int data_bits() const {
        const std::string o = GetParam().options;
        const std::size_t at = o.find("--data-bits ");
        return at == std::string::npos ? 16 : std::stoi(o.substr(at + 12));
    }
    bool both() const { return GetParam().options.find("--output both") != std::string::npos; }

    void expect_passes(const std::string& log) {
        std::istringstream ctrl(read_text(dir + "/tb/wdf_lattice.ctrl.mem"));
        int edges = 0;
        for (std::string line; std::getline(ctrl, line);) ++edges;
        EXPECT_NE(log.find("PASS: " + std::to_string(edges) + " samples"), std::string::npos) << log;
        EXPECT_EQ(read_text(dir + "/tb/wdf_lattice.out.txt"), expected_outputs(both()));
    }

    // The simulation's log, kept for a further check.
    std::string sim_log;

    void icarus_passes() {
        int status = 0;
        sim_log = shell("cd tb && iverilog -g2005 -Wall -o sim *.v && vvp -n sim", status);
        ASSERT_EQ(status, 0) << sim_log;
        expect_passes(sim_log);
    }

    void verilator_passes() {
        int status = 0;
        const std::string lint = shell("verilator --lint-only --top-module wdf_lattice lattice.v", status);
        EXPECT_EQ(status, 0) << lint;
        EXPECT_EQ(lint, "");
        // Every warning Verilator has, on the module in the file named after
        // it (as the test bench writes it): not one.
        const std::string all = shell("verilator --lint-only -Wall tb/wdf_lattice.v", status);
        EXPECT_EQ(status, 0) << all;
        EXPECT_EQ(all, "");
        EXPECT_EQ(read_text(dir + "/tb/wdf_lattice.v"), read_text(dir + "/lattice.v"));
        sim_log = shell(
            "cd tb && verilator --binary --timing -Wno-fatal -Wno-lint -Wno-style -Mdir obj --top-module "
            "tb_wdf_lattice -j 2 wdf_lattice.tb.v wdf_lattice.v > build.log 2>&1 && ./obj/Vtb_wdf_lattice",
            status);
        ASSERT_EQ(status, 0) << sim_log << read_text(dir + "/tb/build.log");
        expect_passes(sim_log);
    }
};

TEST_P(Verilog, IcarusSimulatesItBitForBit) { icarus_passes(); }

TEST_P(Verilog, VerilatorLintsAndSimulatesItBitForBit) { verilator_passes(); }

int cells(const std::string& stat, const std::string& type) {
    const std::size_t at = stat.rfind("     " + type + " ");
    return at == std::string::npos ? 0 : std::stoi(stat.substr(at + 5 + type.size()));
}

TEST_P(Verilog, YosysSynthesizesItAndCountsItsAdders) {
    const std::string text = read_text(dir + "/lattice.v");
    EXPECT_EQ(text.find('*'), std::string::npos) << "no * anywhere in the module";
    int status = 0;
    const std::string synth = shell(
        "yosys -p 'read_verilog lattice.v; synth -top wdf_lattice; check -assert; "
        "select -assert-none t:$dlatch t:$_DLATCH_*; select -assert-none t:$mul t:$_MUL_*'",
        status);
    EXPECT_EQ(status, 0) << synth;
    const std::string stat = shell("yosys -p 'read_verilog lattice.v; proc; opt; stat'", status);
    ASSERT_EQ(status, 0) << stat;
    EXPECT_EQ(cells(stat, "$mul"), 0);
    const program_result figures = rtl(GetParam().module_options());
    ASSERT_EQ(figures.status, 0) << figures.err;
    const int counted = figure(figures.out, "adders and subtractors: ");
    EXPECT_EQ(cells(stat, "$add") + cells(stat, "$sub"), counted) << stat.substr(stat.rfind("Number of cells"));
    std::printf("%s: wdf_rtl %d adders and subtractors, yosys %d $add + %d $sub\n", GetParam().name.c_str(), counted,
                cells(stat, "$add"), cells(stat, "$sub"));
}

INSTANTIATE_TEST_SUITE_P(Designs, Verilog, ::testing::ValuesIn(runs({"direct", "pipelined"})),
                         [](const ::testing::TestParamInfo<verilog_run>& p) { return p.param.name; });

// The same designs as serial modules: the simulators take each sample by
// the module's handshake, and its bench checks that every sample takes the
// clocks the summary states.
class SerialVerilog : public Verilog {
protected:
    int cycles_per_sample() {
        const program_result figures = rtl(GetParam().module_options());
        EXPECT_EQ(figures.status, 0) << figures.err;
        return figure(figures.out, "cycles per sample: ");
    }
};

TEST_P(SerialVerilog, IcarusSimulatesItBitForBit) {
    icarus_passes();
    EXPECT_NE(sim_log.find(", " + std::to_string(cycles_per_sample()) + " cycles per sample"), std::string::npos)
        << sim_log;
}

TEST_P(SerialVerilog, VerilatorLintsAndSimulatesItBitForBit) {
    verilator_passes();
    EXPECT_NE(sim_log.find(", " + std::to_string(cycles_per_sample()) + " cycles per sample"), std::string::npos)
        << sim_log;
}

// Every multiplication is the adder's, a CSD digit a clock: whatever the
// order, Yosys finds the one datapath adder (its carry in a second $add),
// the rounding's increment and the step counter's, and no multiplier; a
// '*' appears only in the attributes that ask for block RAMs.
TEST_P(SerialVerilog, YosysSynthesizesItWithOneDatapathAdder) {
    std::string text = read_text(dir + "/lattice.v");
    for (std::size_t at = text.find("(* "); at != std::string::npos; at = text.find("(* "))
        text.erase(at, text.find(" *)", at) + 3 - at);
    EXPECT_EQ(text.find('*'), std::string::npos) << "no * in the module but its attributes'";
    int status = 0;
    const std::string synth = shell(
        "yosys -p 'read_verilog lattice.v; synth -top wdf_lattice; check -assert; "
        "select -assert-none t:$dlatch t:$_DLATCH_*; select -assert-none t:$mul t:$_MUL_*'",
        status);
    EXPECT_EQ(status, 0) << synth;
    const std::string stat = shell("yosys -p 'read_verilog lattice.v; proc; opt; stat'", status);
    ASSERT_EQ(status, 0) << stat;
    EXPECT_EQ(cells(stat, "$mul"), 0);
    EXPECT_EQ(cells(stat, "$add") + cells(stat, "$sub"), 4) << stat.substr(stat.rfind("Number of cells"));
}

INSTANTIATE_TEST_SUITE_P(Designs, SerialVerilog, ::testing::ValuesIn(runs({"serial"})),
                         [](const ::testing::TestParamInfo<verilog_run>& p) { return p.param.name; });

class VerilogNames : public ScratchTest {};

// The module names wdf_rtl takes are those a simulator takes: Verilator
// (which reads SystemVerilog keywords even in a Verilog file) judges a
// module of each name, keywords of both languages and names beside them.
TEST_F(VerilogNames, KeywordsAreRefusedAsVerilatorRefusesThem) {
    struct {
        const char* name;
        bool taken;
    } const rows[] = {
        {"module", false}, {"wire", false},     {"always", false},    {"endmodule", false}, {"bit", false},
        {"int", false},    {"logic", false},    {"always_ff", false}, {"interface", false}, {"unique0", false},
        {"type", false},   {"wdf_lattice", true}, {"modules", true},  {"Module", true},     {"logic_", true},
        {"_bit", true},    {"int8", true},      {"x", true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(is_verilog_name(row.name), row.taken) << row.name;
        write_text(dir + "/m.v", std::string("module ") + row.name + " (input wire a, output wire b);\n"
                                 "    assign b = a;\nendmodule\n");
        int status = 0;
        const std::string log = run_shell(dir, std::string("verilator --lint-only --top-module ") + row.name + " m.v",
                                          status);
        EXPECT_EQ(status == 0, row.taken) << row.name << "\n" << log;
    }
}

}  // namespace
}  // namespace wdf
