// The emitted Verilog in real tools: Icarus Verilog and Verilator simulate
// it bit for bit against wdf_rtl --simulate, Yosys synthesizes it and counts
// the adders wdf_rtl prints, each design in all three architectures. Every design,
// architecture and tool is a test of its own, so CTest runs them side by
// side. A missing tool fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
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
    {"ellip_lp_16bit_csd", "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12", "--data-bits 16 --multipliers csd"},
    {"ellip_lp_24bit_words", "LP Ellip Normal 1 1.5 8 0.5 60 0.5 24", "--data-bits 12 --quantize round"},
    // Its word 14517 / 2^15 has a graph whose last adder's sum is shifted right.
    {"butter_order1_graph_shift", "LP Butter Normal 2.650146484375 3.9 8 3 6 0.5 15", "--data-bits 12"},
};

// Each design in an architecture, at a rate, with an interface: the direct
// full-rate plain module under the design's name, the others under its name
// and "_pipelined", "_serial", "_decimate", "_interpolate", "_axis".
struct verilog_run {
    std::string name;
    const char* answers;
    std::string options;       // the design's, for the direct module
    std::string architecture;  // "direct", "pipelined" or "serial"
    std::string rate = "full";
    std::string ports = "plain";

    bool pipelined() const { return architecture == "pipelined"; }
    int channels() const {
        const std::size_t at = options.find("--channels ");
        return at == std::string::npos ? 1 : std::stoi(options.substr(at + 11));
    }
    bool axis() const { return ports != "plain"; }
    // The options of the model's stream: the design's at the rate.
    std::string stream_options() const { return options + (rate == "full" ? "" : " --rate " + rate); }
    std::string module_options() const {
        return stream_options() + (architecture == "direct" ? "" : " --architecture " + architecture) +
               (axis() ? " --interface axis" : "") + (ports == "skid" || ports == "side" ? " --axis-skid" : "") +
               (ports == "side" ? " --axis-last --axis-user 3 --aclken" : ports == "user" ? " --axis-user 1" : "");
    }
};

bool half_band(const verilog_case& c) { return std::string(c.answers).find(" Birec ") != std::string::npos; }

// Every design in each of `architectures`, with each of `ports`, at the
// full rate; the half-band ones also at both low rates.
std::vector<verilog_run> runs(std::initializer_list<const char*> architectures,
                              std::initializer_list<const char*> ports = {"plain"}) {
    std::vector<verilog_run> all;
    for (const verilog_case& c : CASES)
        for (const std::string p : ports)
            for (const std::string r : {"full", "decimate", "interpolate"}) {
                if (r != "full" && !half_band(c)) continue;
                for (const std::string a : architectures) {
                    std::string name = c.name;
                    for (const std::string& part : {a == "direct" ? "" : a, r == "full" ? "" : r, p == "plain" ? "" : p})
                        if (!part.empty()) name += "_" + part;
                    all.push_back(verilog_run{name, c.answers, c.options, a, r, p});
                }
            }
    return all;
}

// The stream with a skid buffer (--axis-skid) on a few designs: both
// outputs, the half-band rates, a word that is whole bytes.
std::vector<verilog_run> skid_runs(std::initializer_list<const char*> architectures) {
    std::vector<verilog_run> all;
    for (const verilog_run& r : runs(architectures, {"skid"}))
        for (const char* d : {"ellip_lp_12bit_both", "ellip_birec_24bit_wrap", "butter_hp_zero_type3"})
            if (r.name.compare(0, std::strlen(d), d) == 0 && r.name[std::strlen(d)] == '_') all.push_back(r);
    return all;
}

// The stream's sidebands on the same designs: TLAST, three TUSER bits
// and ACLKEN with the skid buffer ("side"), and one TUSER bit alone
// ("user"); their benches check every output's sideband and drop ACLKEN on
// random edges.
std::vector<verilog_run> side_runs(std::initializer_list<const char*> architectures) {
    std::vector<verilog_run> all;
    for (const verilog_run& r : runs(architectures, {"side", "user"}))
        for (const char* d : {"ellip_lp_12bit_both", "ellip_birec_24bit_wrap"})
            if (r.name.compare(0, std::strlen(d), d) == 0 && r.name[std::strlen(d)] == '_') all.push_back(r);
    return all;
}

// Several channels through one datapath (--channels 3) on the same
// designs, direct and pipelined at every rate, plain and streaming (with
// and without the sidebands): the plain benches check the outputs and both
// channel counters after every edge, the streaming ones every output's
// m_axis_tid, through gaps that leave the pipeline's slots empty.
std::vector<verilog_run> channel_runs(std::initializer_list<const char*> architectures) {
    std::vector<verilog_run> all;
    for (verilog_run r : runs(architectures, {"plain", "axis", "side"}))
        for (const char* d : {"ellip_lp_12bit_both", "ellip_birec_24bit_wrap", "butter_hp_zero_type3"})
            if (r.name.compare(0, std::strlen(d), d) == 0 && (r.name.size() == std::strlen(d) || r.name[std::strlen(d)] == '_')) {
                r.options += " --channels 3";
                r.name += "_channels";
                all.push_back(r);
            }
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

// The number of cells of `type` in Yosys's statistics.
int cells(const std::string& stat, const std::string& type) {
    const std::size_t at = stat.rfind("     " + type + " ");
    return at == std::string::npos ? 0 : std::stoi(stat.substr(at + 5 + type.size()));
}

void PrintTo(const verilog_run& c, std::ostream* os) { *os << c.name; }

class Verilog : public ScratchTest, public ::testing::WithParamInterface<verilog_run> {
protected:
    // Designs the report and writes the module and the test bench.
    void SetUp() override {
        ScratchTest::SetUp();
        ASSERT_EQ(run_coeff(dir, std::string(GetParam().answers) + "\n").status, 0);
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

    // What the bench writes, from wdf_rtl --simulate of the direct model at
    // the run's rate: each stretch between resets simulated from rest on the
    // samples taken. The plain benches write the output registers after
    // every edge (the serial one at each of its lines): a new step's outputs
    // where a sample completes one (the second of each pair decimating, two
    // outputs at once interpolating), held elsewhere; for the pipelined
    // module the steps delayed by the latency, zeros first. The streaming
    // bench writes every output handed over, and takes every sample not under
    // reset.
    std::string expected_outputs(bool both) {
        const verilog_run& run = GetParam();
        const int delay = latency();
        std::vector<std::string> x, ctrl;
        std::istringstream xs(read_text(dir + "/tb/wdf_lattice.x.mem")), cs(read_text(dir + "/tb/wdf_lattice.ctrl.mem"));
        for (std::string line; std::getline(xs, line);) x.push_back(line);
        for (std::string line; std::getline(cs, line);) ctrl.push_back(line);
        EXPECT_EQ(x.size(), ctrl.size());
        const int bits = data_bits();
        const auto sample = [&](std::size_t n) {
            long long v = std::stoll(x[n], nullptr, 16);
            if (v >= (1LL << (bits - 1))) v -= 1LL << bits;
            return std::to_string(v) + "\n";
        };
        // The stream bench against the module's own --simulate, which shows
        // the stream it hands over; the plain bench against the direct
        // model, the pipeline's delay and the held registers worked out here.
        const auto simulated = [&](const std::string& taken) {
            const program_result sim = rtl((run.axis() ? run.module_options() : run.stream_options()) + " --simulate -", taken);
            EXPECT_EQ(sim.status, 0) << sim.err;
            return sim.out;
        };
        if (run.axis()) {
            // The streaming bench's x.mem holds its samples; a reset comes before
            // a line whose ctrl.mem word has bit 0 set.
            std::string expected, taken;
            for (std::size_t n = 0; n < x.size(); ++n) {
                if (std::stoll(ctrl[n], nullptr, 16) & 1) {
                    expected += simulated(taken);
                    taken.clear();
                }
                taken += sample(n);
            }
            return expected + simulated(taken);
        }
        const int per_step = run.rate == "interpolate" ? 2 : 1;
        const std::string zero = both ? "0 0" : "0";
        std::string zeros = zero;
        for (int k = 1; k < per_step; ++k) zeros += " " + zero;
        std::string expected, held = zeros;
        std::size_t n = 0;
        while (n < x.size()) {
            if (std::stoi(ctrl[n], nullptr, 16) & 2) {
                held = zeros;
                expected += held + "\n";
                ++n;
                continue;
            }
            // The stretch up to the next reset.
            std::size_t end = n;
            std::string taken;
            while (end < x.size() && !(std::stoi(ctrl[end], nullptr, 16) & 2)) {
                if (std::stoi(ctrl[end], nullptr, 16) & 1) taken += sample(end);
                ++end;
            }
            std::string delayed;
            for (int k = 0; k < delay * per_step; ++k) delayed += zero + "\n";
            std::istringstream outputs(delayed + simulated(taken));
            for (int taken_count = 0; n < end; ++n) {
                if (std::stoi(ctrl[n], nullptr, 16) & 1) {
                    // Decimating, a turn of the channels' firsts, then one of their seconds.
                    if (run.rate != "decimate" || (taken_count / run.channels()) % 2 == 1) {
                        std::string step, line;
                        for (int k = 0; k < per_step && std::getline(outputs, line); ++k)
                            step += (k == 0 ? "" : " ") + line;
                        held = step;
                    }
                    ++taken_count;
                }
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
        int lines = 0;
        for (std::string line; std::getline(ctrl, line);) ++lines;
        EXPECT_NE(log.find("PASS: " + std::to_string(lines) + " samples"), std::string::npos) << log;
        const std::string expected = expected_outputs(both());
        EXPECT_EQ(read_text(dir + "/tb/wdf_lattice.out.txt"), expected);
        if (GetParam().axis()) {
            const long outputs = std::count(expected.begin(), expected.end(), '\n');
            EXPECT_NE(log.find(", " + std::to_string(outputs) + " outputs"), std::string::npos) << log;
        }
    }

    // Yosys synthesizes the module with check -assert clean, no latch and no
    // multiplier; `stat` its cell statistics after proc and opt.
    void synthesize(std::string& stat) {
        int status = 0;
        const std::string synth = shell(
            "yosys -p 'read_verilog lattice.v; synth -top wdf_lattice; check -assert; "
            "select -assert-none t:$dlatch t:$_DLATCH_*; select -assert-none t:$mul t:$_MUL_*'",
            status);
        EXPECT_EQ(status, 0) << synth;
        stat = shell("yosys -p 'read_verilog lattice.v; proc; opt; stat'", status);
        ASSERT_EQ(status, 0) << stat;
        EXPECT_EQ(cells(stat, "$mul"), 0);
    }

    // The simulation's log, kept for a further check.
    std::string sim_log;

    // AXI4-Stream data in whole bytes: a lane of W rounded up to bytes per
    // word (the bench checks each lane's sign extension with the word).
    void expect_byte_lanes() {
        if (!GetParam().axis()) return;
        const std::string text = read_text(dir + "/lattice.v");
        const int lane = 8 * ((data_bits() + 7) / 8);
        const auto width = [&](const std::string& port) {
            const std::size_t at = text.find("] " + port + ",");
            const std::size_t open = at == std::string::npos ? at : text.rfind('[', at);
            EXPECT_NE(open, std::string::npos) << port;
            return open == std::string::npos ? -1 : std::stoi(text.substr(open + 1)) + 1;
        };
        EXPECT_EQ(width("s_axis_tdata"), lane);
        EXPECT_EQ(width("m_axis_tdata"), both() ? 2 * lane : lane);
    }

    void icarus_passes() {
        expect_byte_lanes();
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
        // The runtime's objects, the same for every bench, come from the
        // build the suite makes once (VERILATOR_RUNTIME), dated after the
        // model's makefile so that make keeps them.
        sim_log = shell(
            "cd tb && verilator --cc --exe --main --timing -Wno-fatal -Wno-lint -Wno-style -Mdir obj --top-module "
            "tb_wdf_lattice wdf_lattice.tb.v wdf_lattice.v > build.log 2>&1 && "
            "{ [ ! -d '" VERILATOR_RUNTIME "' ] || { cp '" VERILATOR_RUNTIME "'/verilated*.o obj/ && touch obj/verilated*.o; }; } && "
            "make -s -C obj -f Vtb_wdf_lattice.mk -j 2 >> build.log 2>&1 && ./obj/Vtb_wdf_lattice",
            status);
        ASSERT_EQ(status, 0) << sim_log << read_text(dir + "/tb/build.log");
        expect_passes(sim_log);
    }
};

// Under the sanitizers the C++ side is what is checked: every module and
// bench written, and the model's outputs the bench is held against; the
// simulators themselves run in the release build alone.
#if WDF_SIMULATORS
TEST_P(Verilog, IcarusSimulatesItBitForBit) { icarus_passes(); }

TEST_P(Verilog, VerilatorLintsAndSimulatesItBitForBit) { verilator_passes(); }

TEST_P(Verilog, YosysSynthesizesItAndCountsItsAdders) {
    const std::string text = read_text(dir + "/lattice.v");
    EXPECT_EQ(text.find('*'), std::string::npos) << "no * anywhere in the module";
    std::string stat;
    synthesize(stat);
    if (HasFatalFailure()) return;
    const program_result figures = rtl(GetParam().module_options());
    ASSERT_EQ(figures.status, 0) << figures.err;
    const int counted = figure(figures.out, "adders and subtractors: ");
    // The channel counters' own: x_channel's increment, and y_channel's
    // two offsets where the latency is no whole number of turns (one where
    // its increment is the same one).
    // In the stream, x_channel's increment and the pipelined one's slot's.
    const int m = GetParam().channels(), back = latency() % m;
    const int counters = m == 1                ? 0
                         : GetParam().axis() ? 1 + (GetParam().pipelined() ? 1 : 0)
                                             : 1 + (back == 0 ? 0 : m - back == 1 ? 1 : 2);
    EXPECT_EQ(cells(stat, "$add") + cells(stat, "$sub"), counted + counters) << stat.substr(stat.rfind("Number of cells"));
    std::printf("%s: wdf_rtl %d adders and subtractors, yosys %d $add + %d $sub\n", GetParam().name.c_str(), counted,
                cells(stat, "$add"), cells(stat, "$sub"));
}

#else
TEST_P(Verilog, WritesTheModuleTheBenchAndTheirVectors) {
    EXPECT_NE(read_text(dir + "/lattice.v").find("endmodule"), std::string::npos);
    EXPECT_EQ(read_text(dir + "/tb/wdf_lattice.v"), read_text(dir + "/lattice.v"));
    EXPECT_FALSE(expected_outputs(both()).empty());
}
#endif

INSTANTIATE_TEST_SUITE_P(Designs, Verilog, ::testing::ValuesIn(runs({"direct", "pipelined"}, {"plain", "axis"})),
                         [](const ::testing::TestParamInfo<verilog_run>& p) { return p.param.name; });
INSTANTIATE_TEST_SUITE_P(Skid, Verilog, ::testing::ValuesIn(skid_runs({"direct", "pipelined"})),
                         [](const ::testing::TestParamInfo<verilog_run>& p) { return p.param.name; });
INSTANTIATE_TEST_SUITE_P(Sidebands, Verilog, ::testing::ValuesIn(side_runs({"direct", "pipelined"})),
                         [](const ::testing::TestParamInfo<verilog_run>& p) { return p.param.name; });
INSTANTIATE_TEST_SUITE_P(Channels, Verilog, ::testing::ValuesIn(channel_runs({"direct", "pipelined"})),
                         [](const ::testing::TestParamInfo<verilog_run>& p) { return p.param.name; });

// The products as hard multipliers (--multipliers dsp, one with a budget
// of --dsp-products): the same bit-true outputs from a `*` on each word's
// odd part, which Yosys keeps as one $mul a product beside the adders the
// summary counts, and synth_ice40 -dsp maps to SB_MAC16 blocks entirely.
std::vector<verilog_run> dsp_runs() {
    std::vector<verilog_run> all;
    for (verilog_run r : runs({"direct", "pipelined"}, {"plain", "axis"})) {
        const bool birec = r.name.compare(0, 22, "ellip_birec_24bit_wrap") == 0;
        if (r.name.compare(0, 15, "ellip_hp_20bit_") != 0 && r.name != "ellip_hp_20bit" && !birec) continue;
        if (birec && r.rate == "interpolate") continue;
        r.options += birec ? " --multipliers dsp --dsp-products 1" : " --multipliers dsp";
        all.push_back(r);
    }
    return all;
}

class DspVerilog : public Verilog {};

#if WDF_SIMULATORS
TEST_P(DspVerilog, IcarusSimulatesItBitForBit) { icarus_passes(); }

TEST_P(DspVerilog, YosysKeepsOneMultiplierAProductAndMapsThemToBlocks) {
    const program_result figures = rtl(GetParam().module_options());
    ASSERT_EQ(figures.status, 0) << figures.err;
    const std::size_t at = figures.out.find("hard multipliers");
    ASSERT_NE(at, std::string::npos) << figures.out;
    const int multipliers = std::stoi(figures.out.substr(figures.out.find_first_of("0123456789", at)));
    int status = 0;
    const std::string stat = shell("yosys -p 'read_verilog lattice.v; proc; opt; stat'", status);
    ASSERT_EQ(status, 0) << stat;
    EXPECT_EQ(cells(stat, "$mul"), multipliers);
    EXPECT_EQ(cells(stat, "$add") + cells(stat, "$sub"), figure(figures.out, "adders and subtractors: "));
    const std::string ice = shell(
        "yosys -p 'read_verilog lattice.v; synth_ice40 -dsp -top wdf_lattice; "
        "select -assert-none t:$mul t:$__MUL16X16 t:$_MUL_*; stat'",
        status);
    ASSERT_EQ(status, 0) << ice;
    EXPECT_GE(cells(ice, "SB_MAC16"), multipliers);
}
#else
TEST_P(DspVerilog, WritesTheModuleTheBenchAndTheirVectors) {
    EXPECT_NE(read_text(dir + "/lattice.v").find(" * "), std::string::npos);
    EXPECT_FALSE(expected_outputs(both()).empty());
}
#endif

INSTANTIATE_TEST_SUITE_P(Designs, DspVerilog, ::testing::ValuesIn(dsp_runs()),
                         [](const ::testing::TestParamInfo<verilog_run>& p) { return p.param.name + "_dsp"; });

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
    // The plain bench counts every sample's clocks (the streaming one
    // only sees the outputs).
    void expect_cycles() {
        if (GetParam().axis()) return;
        EXPECT_NE(sim_log.find(", " + std::to_string(cycles_per_sample()) + " cycles per sample"), std::string::npos)
            << sim_log;
    }
};

#if WDF_SIMULATORS
TEST_P(SerialVerilog, IcarusSimulatesItBitForBit) {
    icarus_passes();
    expect_cycles();
}

TEST_P(SerialVerilog, VerilatorLintsAndSimulatesItBitForBit) {
    verilator_passes();
    expect_cycles();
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
    std::string stat;
    synthesize(stat);
    if (HasFatalFailure()) return;
    // With channels, the counters of the sample's channel and the one cleared.
    EXPECT_EQ(cells(stat, "$add") + cells(stat, "$sub"), GetParam().channels() > 1 ? 6 : 4)
        << stat.substr(stat.rfind("Number of cells"));
}

#else
TEST_P(SerialVerilog, WritesTheModuleTheBenchAndTheirVectors) {
    EXPECT_NE(read_text(dir + "/lattice.v").find("endmodule"), std::string::npos);
    EXPECT_FALSE(expected_outputs(both()).empty());
}
#endif

INSTANTIATE_TEST_SUITE_P(Designs, SerialVerilog, ::testing::ValuesIn(runs({"serial"}, {"plain", "axis"})),
                         [](const ::testing::TestParamInfo<verilog_run>& p) { return p.param.name; });
INSTANTIATE_TEST_SUITE_P(Skid, SerialVerilog, ::testing::ValuesIn(skid_runs({"serial"})),
                         [](const ::testing::TestParamInfo<verilog_run>& p) { return p.param.name; });
INSTANTIATE_TEST_SUITE_P(Sidebands, SerialVerilog, ::testing::ValuesIn(side_runs({"serial"})),
                         [](const ::testing::TestParamInfo<verilog_run>& p) { return p.param.name; });
INSTANTIATE_TEST_SUITE_P(Channels, SerialVerilog, ::testing::ValuesIn(channel_runs({"serial"})),
                         [](const ::testing::TestParamInfo<verilog_run>& p) { return p.param.name; });

// Each kind of bench is shown to fail on a module that is wrong in one way:
// a sign flipped in the datapath, the output a sample late, the last
// outputs of a stream never handed over, a serial module ready a clock
// later after rst than its summary says. A bench that checked nothing after
// the last sample, or drove another input, would pass them.
#if WDF_SIMULATORS
class BenchFaults : public ScratchTest {};

// `text` with its first `from` replaced by `to`; a test failure where there
// is none (the writer has changed: the plant must follow it).
std::string planted(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "no '" << from << "' to plant in";
    if (at == std::string::npos) return text;
    return text.substr(0, at) + to + text.substr(at + from.size());
}

TEST_F(BenchFaults, EveryBenchFailsOnAWrongModule) {
    ASSERT_EQ(run_coeff(dir, "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12\n").status, 0);
    // The first adaptor's difference of its inputs, the serial adder's
    // subtraction, the output register's load, the stream's valid.
    const std::string flip_from = "d_0 = $signed({{2{s_0[12]}}, s_0}) - ", flip_to = "d_0 = $signed({{2{s_0[12]}}, s_0}) + ";
    const std::string serial_from = "(b_in ^ {27{subtract}}) + {{26{1'b0}}, subtract}", serial_to = "b_in";
    const std::string late_from = "y <= y_lp_next;", late_to = "y <= y_late;\n            y_late <= y_lp_next;";
    const std::string serial_late_from = "if (ctrl[22]) y <= y_next;",
                      serial_late_to = "if (ctrl[22]) begin\n                y <= y_late;\n                y_late <= y_next;\n            end";
    const std::string late_reg = "    reg signed [7:0] y_late = 8'sd0;\n\n    always @(posedge clk)";
    const std::string missing_from = "assign m_axis_tvalid = out_valid;",
                      missing_to = "assign m_axis_tvalid = out_valid && s_axis_tvalid;";
    struct {
        const char* what;
        const char* options;
        std::vector<std::pair<std::string, std::string>> plants;
    } const rows[] = {
        {"direct, a flipped sign", "", {{flip_from, flip_to}}},
        {"direct, a sample late", "", {{late_from, late_to}, {"    always @(posedge clk)", late_reg}}},
        {"pipelined, a flipped sign", "--architecture pipelined", {{flip_from, flip_to}}},
        {"pipelined, a sample late", "--architecture pipelined", {{late_from, late_to}, {"    always @(posedge clk)", late_reg}}},
        {"serial, a flipped sign", "--architecture serial", {{serial_from, serial_to}}},
        {"serial, a sample late", "--architecture serial",
         {{serial_late_from, serial_late_to}, {"    always @(posedge clk)", late_reg}}},
        // Ready one clock later after rst only: the samples take their clocks.
        {"serial, a clock more after rst", "--architecture serial",
         {{"    assign ready = !busy;", "    reg extra = 1'b0;\n    always @(posedge clk) extra <= rst ? 1'b1 : (extra && busy);\n"
                                         "    assign ready = !busy && !extra;"}}},
        {"stream, a flipped sign", "--interface axis", {{flip_from, flip_to}}},
        {"stream, the last outputs missing", "--interface axis", {{missing_from, missing_to}}},
        {"serial stream, a flipped sign", "--architecture serial --interface axis", {{serial_from, serial_to}}},
        {"serial stream, the last outputs missing", "--architecture serial --interface axis",
         {{missing_from, missing_to}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const program_result r = run_in(dir, WDF_RTL_BIN, "", std::string("--data-bits 8 --testbench tb ") + row.options);
        ASSERT_EQ(r.status, 0) << r.err;
        std::string module = read_text(dir + "/tb/wdf_lattice.v");
        for (const auto& p : row.plants) module = planted(module, p.first, p.second);
        write_text(dir + "/tb/wdf_lattice.v", module);
        int status = 0;
        const std::string log = run_shell(dir, "cd tb && iverilog -g2005 -o sim *.v && vvp -n sim", status);
        ASSERT_EQ(status, 0) << log;
        EXPECT_NE(log.find("FAIL: "), std::string::npos) << log.substr(0, 1500);
        EXPECT_EQ(log.find("PASS: "), std::string::npos) << log.substr(0, 1500);
    }
}

// The serial AXI4-Stream module with s_axis_tvalid and m_axis_tready held
// high takes a sample every "cycles per sample" clocks of its summary, at
// every rate and with either output: the interpolator hands its two outputs
// over a clock apart, and that clock is in its period (the summary said one
// fewer). The decimator takes the first of a pair in one clock.
class SerialStream : public ScratchTest {};

TEST_F(SerialStream, ASampleEveryCyclesPerSampleOfTheSummary) {
    ASSERT_EQ(run_coeff(dir, "LP Ellip Birec 1.5 2.5 8 0.01 40 0.5 12\n").status, 0);
    for (const char* rate : {"full", "decimate", "interpolate"})
        for (const char* output : {"lp", "both"}) {
            const std::string options = std::string("--data-bits 12 --architecture serial --interface axis --rate ") + rate +
                                        " --output " + output;
            SCOPED_TRACE(options);
            const program_result summary = run_in(dir, WDF_RTL_BIN, "", options);
            ASSERT_EQ(summary.status, 0) << summary.err;
            const int cycles = figure(summary.out, "cycles per sample: ");
            ASSERT_EQ(run_in(dir, WDF_RTL_BIN, "", options + " --verilog m.v").status, 0);
            const std::string module = read_text(dir + "/m.v");
            EXPECT_EQ(module.find("is is"), std::string::npos);
            EXPECT_EQ(module.find("are is"), std::string::npos);
            const int tdata = std::string(output) == "both" ? 32 : 16;  // 12-bit words in 16-bit lanes
            write_text(dir + "/tb.v",
                       "`timescale 1ns/1ps\nmodule tb;\n  reg aclk = 0, aresetn = 0;\n  wire ready, mvalid;\n"
                       "  wire [" + std::to_string(tdata - 1) + ":0] mdata;\n"
                       "  wdf_lattice dut(.aclk(aclk), .aresetn(aresetn), .s_axis_tdata(16'sd100), .s_axis_tvalid(1'b1),\n"
                       "    .s_axis_tready(ready), .m_axis_tdata(mdata), .m_axis_tvalid(mvalid), .m_axis_tready(1'b1));\n"
                       "  always #5 aclk = !aclk;\n  integer t = 0, last = -1;\n"
                       "  always @(posedge aclk) begin\n    t <= t + 1;\n"
                       "    if (aresetn && ready) begin\n      if (last >= 0) $display(\"period %0d\", t - last);\n"
                       "      last <= t;\n    end\n  end\n"
                       "  initial begin #20 aresetn = 1; #" + std::to_string(10 * 12 * (cycles + 2)) + " $finish; end\nendmodule\n");
            int status = 0;
            const std::string log = run_shell(dir, "iverilog -g2005 -o sim m.v tb.v && vvp -n sim", status);
            ASSERT_EQ(status, 0) << log;
            std::istringstream lines(log);
            int periods = 0;
            for (std::string line; std::getline(lines, line);) {
                if (line.compare(0, 7, "period ") != 0) continue;
                const int p = std::stoi(line.substr(7));
                // The decimator's first sample of a pair takes one clock.
                if (std::string(rate) == "decimate" && p == 1) continue;
                EXPECT_EQ(p, cycles) << log.substr(0, 600);
                ++periods;
            }
            EXPECT_GE(periods, 5) << log.substr(0, 600);
        }
}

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

#endif  // WDF_SIMULATORS

#if WDF_SIMULATORS
// The same table's plain direct and pipelined modules as VHDL-2008: GHDL
// analyses, elaborates and runs the VHDL bench on the Verilog bench's own
// vectors (every output register, and y_valid, after every edge), and its
// synthesis accepts the entity.
class Vhdl : public ScratchTest, public ::testing::WithParamInterface<verilog_run> {};

TEST_P(Vhdl, GhdlSimulatesItBitForBitAndSynthesizesIt) {
    const verilog_run& run = GetParam();
    ASSERT_EQ(run_coeff(dir, std::string(run.answers) + "\n").status, 0);
    const program_result r =
        run_in(dir, WDF_RTL_BIN, "", run.module_options() + " --vhdl lattice.vhd --testbench tb");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_text(dir + "/tb/wdf_lattice.vhd"), read_text(dir + "/lattice.vhd"));
    std::istringstream ctrl(read_text(dir + "/tb/wdf_lattice.ctrl.mem"));
    int lines = 0;
    for (std::string line; std::getline(ctrl, line);) ++lines;
    int status = 0;
    const std::string log = run_shell(dir,
                                      "cd tb && ghdl -a --std=08 wdf_lattice.vhd wdf_lattice.tb.vhd && ghdl -e --std=08 "
                                      "tb_wdf_lattice && ghdl -r --std=08 tb_wdf_lattice 2>&1",
                                      status);
    ASSERT_EQ(status, 0) << log;
    EXPECT_NE(log.find("PASS: " + std::to_string(lines) + " samples"), std::string::npos) << log;
    EXPECT_EQ(log.find("FAIL"), std::string::npos) << log;
    const std::string synth = run_shell(dir, "ghdl --synth --std=08 lattice.vhd -e wdf_lattice > synth.vhd", status);
    EXPECT_EQ(status, 0) << synth;
}

INSTANTIATE_TEST_SUITE_P(Designs, Vhdl, ::testing::ValuesIn(runs({"direct", "pipelined"})),
                         [](const ::testing::TestParamInfo<verilog_run>& p) { return p.param.name; });
#endif  // WDF_SIMULATORS

// The C header of every design of the table at every rate, with each
// product written both ways: gcc and clang compile it warning-free as C99
// (-Wall -Wextra -pedantic), and on the same samples it prints what
// wdf_rtl --simulate prints, bit for bit.
struct c_run {
    verilog_run run;
    std::string multiply;
};
void PrintTo(const c_run& c, std::ostream* os) { *os << c.run.name << "_" << c.multiply; }

std::vector<c_run> c_runs() {
    std::vector<c_run> all;
    for (const verilog_run& r : runs({"direct"}))
        for (const char* m : {"shifts", "multiply"}) all.push_back(c_run{r, m});
    return all;
}

class CHeader : public ScratchTest, public ::testing::WithParamInterface<c_run> {};

TEST_P(CHeader, GccAndClangCompileItAndItIsTheModel) {
    const verilog_run& run = GetParam().run;
    ASSERT_EQ(run_coeff(dir, std::string(run.answers) + "\n").status, 0);
    const std::string options = run.stream_options();
    const int bits = [&] {
        const std::size_t at = options.find("--data-bits ");
        return at == std::string::npos ? 16 : std::stoi(options.substr(at + 12));
    }();
    // Pseudo-random words, full-scale runs of both signs (the waves
    // overflow and saturate or wrap), an impulse and silence.
    std::string samples;
    unsigned long long state = 88172645463325252ULL;
    const long long top = (1LL << (bits - 1)) - 1;
    for (int n = 0; n < 1500; ++n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const long long word = static_cast<long long>(state % (2ULL * static_cast<unsigned long long>(top) + 2)) - top - 1;
        const long long x = (n / 60) % 4 == 1 ? ((n & 1) ? top : -top - 1) : (n / 60) % 4 == 3 ? (n % 60 == 0 ? top : 0) : word;
        samples += std::to_string(x) + "\n";
    }
    write_text(dir + "/x.txt", samples);
    const program_result sim = run_in(dir, WDF_RTL_BIN, samples, options + " --simulate -");
    ASSERT_EQ(sim.status, 0) << sim.err;
    const program_result header =
        run_in(dir, WDF_RTL_BIN, "", options + " --c lattice.h --module lattice --c-multiply " + GetParam().multiply);
    ASSERT_EQ(header.status, 0) << header.err;
    ASSERT_EQ(header.out, "");
    // Under the sanitizers the header is written, not compiled: the
    // compilers' side gains nothing from them.
    if (!WDF_SIMULATORS) return;
    for (const char* cc : {"gcc", "clang"}) {
        int status = 0;
        const std::string log = run_shell(dir,
                                          std::string(cc) +
                                              " -std=c99 -Wall -Wextra -pedantic -Werror -O2 '-DFILTER_HEADER=\"lattice.h\"' "
                                              "-DFILTER=lattice -DFILTER_UPPER=LATTICE -I. -o run_" + cc + " " WDF_C_DIR
                                              "/driver.c 2>&1 && ./run_" + cc + " < x.txt > " + cc + ".txt",
                                          status);
        ASSERT_EQ(status, 0) << cc << ":\n" << log;
        EXPECT_EQ(read_text(dir + "/" + cc + ".txt"), sim.out) << cc;
    }
}

class CHeaderRefusals : public ScratchTest {};

// What the header cannot hold is refused before anything is written.
TEST_F(CHeaderRefusals, ChannelsAndAChainWriteNothing) {
    ASSERT_EQ(run_coeff(dir, "LP Ellip Birec 1.5 2.5 8 0.01 40 0.5 12\n").status, 0);
    const program_result r = run_in(dir, WDF_RTL_BIN, "", "--c lattice.h --channels 2");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--c: not written with --channels"), std::string::npos) << r.err;
    const program_result form = run_in(dir, WDF_RTL_BIN, "", "--c lattice.h --c-multiply dsp");
    EXPECT_EQ(form.status, 2);
    EXPECT_NE(form.err.find("--c-multiply"), std::string::npos) << form.err;
    std::ifstream written(dir + "/lattice.h");
    EXPECT_FALSE(written.good());
}

// The VHDL printer takes the plain direct and pipelined modules; the others
// are refused, and nothing is written.
TEST_F(CHeaderRefusals, VhdlOfAStreamOrASerialModuleIsRefused) {
    ASSERT_EQ(run_coeff(dir, "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12\n").status, 0);
    for (const char* options : {"--interface axis", "--architecture serial", "--channels 2"}) {
        const program_result r = run_in(dir, WDF_RTL_BIN, "", std::string(options) + " --vhdl m.vhd --verilog m.v");
        EXPECT_EQ(r.status, 2) << options;
        EXPECT_NE(r.err.find("--vhdl: not written with"), std::string::npos) << r.err;
        EXPECT_FALSE(std::ifstream(dir + "/m.vhd").good()) << options;
        EXPECT_FALSE(std::ifstream(dir + "/m.v").good()) << options;
    }
    const program_result keyword = run_in(dir, WDF_RTL_BIN, "", "--vhdl m.vhd --module signal");
    EXPECT_EQ(keyword.status, 2);
    EXPECT_NE(keyword.err.find("expected a VHDL name"), std::string::npos) << keyword.err;
}

INSTANTIATE_TEST_SUITE_P(Designs, CHeader, ::testing::ValuesIn(c_runs()),
                         [](const ::testing::TestParamInfo<c_run>& i) { return i.param.run.name + "_" + i.param.multiply; });

}  // namespace
}  // namespace wdf
