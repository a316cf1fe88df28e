// wdf_rtl on reports the designer wrote: its figures, its bit-true model on
// sample files, and its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "fixedpoint/bit_true.h"
#include "fixedpoint/noise.h"
#include "program_runner.h"
#include "rtl_tool/rtl_simulate.h"
#include "rtl_fixture.h"

namespace wdf {
namespace {

class RtlTool : public ScratchTest {
protected:
    void design(const std::string& answers) { ASSERT_EQ(run_coeff(dir, answers).status, 0) << answers; }
    program_result rtl(const std::string& args, const std::string& input = "") {
        return run_in(dir, WDF_RTL_BIN, input, args);
    }
};

TEST_F(RtlTool, FiguresMatchTheirGoldenFiles) {
    for (const golden_source& g : golden_sources()) {
        if (g.file.compare(0, 4, "rtl_") != 0) continue;
        design(g.answers);
        const program_result r = rtl(g.extra, g.answers + "\n");
        EXPECT_EQ(r.status, 0) << g.file << ": " << r.err;
        EXPECT_EQ(r.out, golden(g.file)) << g.file;
    }
}

std::string samples_text(const std::vector<std::int64_t>& x) {
    std::string text;
    for (const std::int64_t v : x) text += std::to_string(v) + "\n";
    return text;
}

// --simulate of the pipelined module is the direct --simulate delayed by
// the latency its figures print: that many zero lines first, then the
// direct lines, one line an input sample; the figures' two forms of the
// option alike.
TEST_F(RtlTool, PipelinedSimulateIsTheDirectOneDelayed) {
    struct row {
        const char* answers;
        const char* options;
        int latency;  // counted by hand: the input register and the longer branch's sections
    } const rows[] = {
        {"LP Butter Normal 1 3.5 8 3 6 0.5 12", "--data-bits 8 --quantize round", 2},              // order 1
        {"LP Ellip Normal 1 1.5 8 0.5 40 0.5 12", "--data-bits 12 --output both", 3},              // order 5
        {"LP Butter Normal 1 1.27 8 0.5 60 0.5 16", "--data-bits 16 --quantize truncate", 9},      // order 31
    };
    for (const row& r : rows) {
        design(r.answers);
        std::vector<std::int64_t> x;
        sample_source source(9);
        for (int n = 0; n < 200; ++n) x.push_back(source.word(8));
        write_text(dir + "/in.txt", samples_text(x));
        const std::string o = r.options;
        const program_result direct = rtl(o + " --simulate in.txt");
        const program_result pipelined = rtl(o + " --architecture pipelined --simulate in.txt");
        const program_result figures = rtl(o + " --architecture=pipelined");
        ASSERT_EQ(direct.status, 0) << direct.err;
        ASSERT_EQ(pipelined.status, 0) << pipelined.err;
        ASSERT_EQ(figures.status, 0) << figures.err;
        const bool both = o.find("both") != std::string::npos;
        std::string want;
        for (int k = 0; k < r.latency; ++k) want += both ? "0 0\n" : "0\n";
        want += direct.out;
        for (int k = 0; k < r.latency; ++k) want.erase(want.rfind('\n', want.size() - 2) + 1);
        EXPECT_EQ(pipelined.out, want) << r.answers;
        const std::string latency = "latency " + std::to_string(r.latency) + " samples";
        EXPECT_NE(figures.out.find(latency), std::string::npos) << figures.out;
        EXPECT_EQ(rtl(o).out.find("latency"), std::string::npos) << "the direct figures are unchanged";
        EXPECT_EQ(figures.out.find("cycles per sample"), std::string::npos) << "no serial figures";
        EXPECT_EQ(rtl(o + " --architecture serial").out.find("latency"), std::string::npos)
            << "the serial figures have no pipeline";
        // The AXI4-Stream module hands over the direct outputs, no zeros
        // first and none cut at the end: its --simulate is that stream, at
        // every architecture.
        for (const char* a : {"direct", "pipelined", "serial"}) {
            const program_result stream = rtl(o + " --architecture " + a + " --interface axis --simulate in.txt");
            ASSERT_EQ(stream.status, 0) << stream.err;
            EXPECT_EQ(stream.out, direct.out) << r.answers << " " << a;
        }
    }
}

// --axis-skid registers s_axis_tready in every architecture (the streaming
// benches of the hdl label check the buffer under random stalls); without
// the stream it is refused.
TEST_F(RtlTool, SkidBufferRegistersTheStreamsReady) {
    design("LP Ellip Normal 1 1.5 8 0.5 40 0.5 12");
    for (const char* a : {"direct", "pipelined", "serial"}) {
        ASSERT_EQ(rtl(std::string("--interface axis --axis-skid --architecture ") + a + " --verilog m.v").status, 0);
        const std::string text = read_text(dir + "/m.v");
        EXPECT_NE(text.find("    assign s_axis_tready = !skid_valid;\n"), std::string::npos) << a;
        EXPECT_NE(text.find("    reg skid_valid;\n"), std::string::npos) << a;
    }
}

// Options that only mean something beside another are refused without it,
// each with what it needs.
TEST_F(RtlTool, OptionsThatNeedAnotherAreRefusedWithoutIt) {
    design("LP Ellip Normal 1 1.5 8 0.5 40 0.5 12");
    struct row {
        const char* options;
        const char* message;
    } const rows[] = {
        {"--axis-skid", "--axis-skid: expected --interface axis with it, read plain"},
        {"--axis-last", "--axis-last: expected --interface axis with it, read plain"},
        {"--axis-user 2 --interface plain", "--axis-user: expected --interface axis with it, read plain"},
        {"--aclken", "--aclken: expected --interface axis with it, read plain"},
        {"--interface axis --axis-user 33", "--axis-user: expected a whole number from 1 to 32, read '33'"},
        {"--dsp-products 2", "--dsp-products: expected --multipliers dsp with it, read --multipliers graph"},
        {"--multipliers csd --dsp-products 0", "--dsp-products: expected --multipliers dsp with it, read --multipliers csd"},
        {"--interface axis --constraints c.sdc --enable-every 4",
         "--enable-every: expected 1 for a module that loads its registers at any edge, read 4 with --interface axis"},
        {"--architecture serial --constraints c.sdc --enable-every 2",
         "--enable-every: expected 1 for a module that loads its registers at any edge, read 2 with --architecture serial"},
        {"--enable-every 4", "--enable-every: expected --constraints with it, read none"},
        {"--clock-mhz 50", "--clock-mhz: expected --constraints or --pcf with it, read neither"},
        {"--pcf c.pcf --clock-mhz 0", "--clock-mhz: expected a clock above 0 MHz, below 100000, read '0'"},
        {"--architecture serial --multipliers dsp",
         "--multipliers: expected csd or graph with --architecture serial (its one adder forms every product), read 'dsp'"},
    };
    for (const row& r : rows) {
        const program_result p = rtl(std::string(r.options) + " --verilog m.v");
        EXPECT_EQ(p.status, 2) << r.options;
        EXPECT_EQ(p.err, std::string("wdf_rtl: ") + r.message + "\n") << r.options;
        EXPECT_FALSE(exists(dir + "/m.v")) << r.options;
    }
}

// The ports a module declares, one name a bit ("x[3]"), from its text.
std::vector<std::string> port_bits(const std::string& verilog) {
    std::vector<std::string> bits;
    std::istringstream lines(verilog.substr(verilog.find("\nmodule "), verilog.find(");\n") - verilog.find("\nmodule ")));
    for (std::string line; std::getline(lines, line);) {
        if (line.find("input wire") == std::string::npos && line.find("output ") == std::string::npos) continue;
        std::string name = line.substr(line.find_last_of(' ') + 1);
        if (name.back() == ',') name.pop_back();
        const std::size_t open = line.find('[');
        if (open == std::string::npos) {
            bits.push_back(name);
            continue;
        }
        for (int b = 0; b <= std::stoi(line.substr(open + 1)); ++b) bits.push_back(name + "[" + std::to_string(b) + "]");
    }
    return bits;
}

// Whether a glob pattern with * only matches the text.
bool glob(const std::string& pattern, const std::string& text) {
    if (pattern.empty()) return text.empty();
    if (pattern[0] == '*') return glob(pattern.substr(1), text) || (!text.empty() && glob(pattern, text.substr(1)));
    return !text.empty() && pattern[0] == text[0] && glob(pattern.substr(1), text.substr(1));
}

// The PCF template names every pin of the module once and the clock's
// frequency; the SDC has the clock's period and, with --enable-every, one
// pattern for exactly the registers the module loads under en (y_valid,
// loaded at every edge, aside).
TEST_F(RtlTool, ConstraintsNameThePinsAndTheRegistersEnLoads) {
    design("LP Ellip Birec 1.5 2.5 8 0.01 40 0.5 12");
    struct row {
        const char* options;
        bool enabled;  // a module en gates
    } const rows[] = {
        {"", true},
        {"--architecture pipelined --rate decimate", true},
        {"--architecture pipelined --rate interpolate --output both", true},
        {"--architecture pipelined --rate decimate --channels 3", true},
        {"--channels 2 --rate interpolate", true},
        {"--architecture serial --rate decimate", false},
        {"--interface axis --axis-last --axis-user 2 --aclken --output both", false},
    };
    for (const row& r : rows) {
        const std::string every = r.enabled ? " --enable-every 3" : "";
        const program_result p =
            rtl(std::string(r.options) + " --verilog m.v --constraints m.sdc --pcf m.pcf --clock-mhz 40" + every);
        ASSERT_EQ(p.status, 0) << r.options << p.err;
        const std::string verilog = read_text(dir + "/m.v"), sdc = read_text(dir + "/m.sdc"), pcf = read_text(dir + "/m.pcf");
        const char* clock = std::string(r.options).find("axis") == std::string::npos ? "clk" : "aclk";
        std::vector<std::string> pins;
        std::istringstream pcf_lines(pcf);
        for (std::string line; std::getline(pcf_lines, line);)
            if (line.compare(0, 9, "# set_io ") == 0) pins.push_back(line.substr(9, line.rfind(' ') - 9));
        EXPECT_EQ(pins, port_bits(verilog)) << r.options;
        EXPECT_NE(pcf.find(std::string("\nset_frequency ") + clock + " 40\n"), std::string::npos) << pcf;
        EXPECT_NE(sdc.find(std::string("create_clock -name ") + clock + " -period 25.000 [get_ports " + clock + "]\n"),
                  std::string::npos)
            << sdc;
        if (!r.enabled) {
            EXPECT_EQ(sdc.find("multicycle"), std::string::npos) << r.options;
            continue;
        }
        EXPECT_NE(sdc.find("set_multicycle_path -setup 3 -from $wdf_enabled -to $wdf_enabled\n"), std::string::npos);
        EXPECT_NE(sdc.find("set_multicycle_path -hold 2 -from $wdf_enabled -to $wdf_enabled\n"), std::string::npos);
        // The registers: every target of a nonblocking assignment.
        std::vector<std::string> loaded;
        std::istringstream v_lines(verilog);
        for (std::string line; std::getline(v_lines, line);) {
            const std::size_t at = line.find(" <= ");
            if (at == std::string::npos) continue;
            const std::string target = line.substr(0, at);
            const std::string name = target.substr(target.find_last_of(' ') + 1);
            if (name != "y_valid" && std::find(loaded.begin(), loaded.end(), name) == loaded.end()) loaded.push_back(name);
        }
        const std::size_t open = sdc.find("[get_cells {"), close = sdc.find("}]", open);
        std::istringstream patterns(sdc.substr(open + 12, close - open - 12));
        std::vector<std::string> globs;
        for (std::string g; patterns >> g;)
            if (g != "\\") globs.push_back(g);
        for (const std::string& name : loaded)
            EXPECT_TRUE(std::any_of(globs.begin(), globs.end(), [&](const std::string& g) { return glob(g, name); }))
                << name << " in " << sdc;
        for (const std::string& g : globs)
            EXPECT_TRUE(std::any_of(loaded.begin(), loaded.end(), [&](const std::string& n) { return glob(g, n); }))
                << g << " matches no register";
    }
}

// --simulate writes what the model computes, sample for sample, on both
// outputs, from a file or the standard input.
TEST_F(RtlTool, SimulateIsTheBitTrueModel) {
    const rtl_case& c = rtl_cases()[3];
    const rtl_design_case d = design_case(c);
    design("LP Cheby Normal 2.5 3 8 0.5 40 0.5 12");
    std::vector<std::int64_t> x;
    sample_source source(5);
    for (int n = 0; n < 3000; ++n) x.push_back(source.word(12));
    x[10] = -2048;
    x[11] = 2047;
    write_text(dir + "/in.txt", samples_text(x));
    const program_result file = rtl("--data-bits 12 --guard-bits 3 --quantize truncate --output both --simulate in.txt");
    ASSERT_EQ(file.status, 0) << file.err;
    const word_format f{12, 3, QUANTIZE_TRUNCATE, OVERFLOW_SATURATE};
    bit_true_lattice model(d.words, f);
    std::string want, want_lp;
    for (const std::int64_t v : x) {
        const sample_out y = model.step(v);
        want += std::to_string(y.lp) + " " + std::to_string(y.hp) + "\n";
        want_lp += std::to_string(y.lp) + "\n";
    }
    EXPECT_EQ(file.out, want);
    // The report's response is the default output; - reads the standard input.
    const program_result piped =
        rtl("--data-bits 12 --guard-bits 3 --quantize truncate --simulate -", samples_text(x));
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, want_lp);
}

TEST_F(RtlTool, RefusalsNameTheOptionOrLine) {
    design("LP Ellip Normal 1 1.5 8 0.5 40 0.5 12");
    write_text(dir + "/bad.txt", "1\n-2\n40000\n");
    write_text(dir + "/text.txt", "1\n 2 \nx\n");
    write_text(dir + "/feed.txt", "1\n\f5\n");
    // A bad sample line ends a stream that has written the outputs of the
    // lines before it.
    struct row {
        std::string args, err;
        int outputs = 0;
    } rows[] = {
        {"--data-bits 1", "wdf_rtl: --data-bits: expected a whole number from 2 to 60 or auto, read '1'\n"},
        {"--data-bits", "wdf_rtl: --data-bits: expected a whole number from 2 to 60 or auto, read nothing\n"},
        {"--guard-bits -1", "wdf_rtl: --guard-bits: expected a whole number from 0 to 59, read '-1'\n"},
        {"--quantize nearest", "wdf_rtl: --quantize: expected truncate, round or magnitude, read 'nearest'\n"},
        {"--overflow clip", "wdf_rtl: --overflow: expected saturate or wrap, read 'clip'\n"},
        {"--output bp", "wdf_rtl: --output: expected lp, hp or both, read 'bp'\n"},
        {"--architecture bitserial", "wdf_rtl: --architecture: expected direct, pipelined or serial, read 'bitserial'\n"},
        {"--simulate", "wdf_rtl: --simulate: expected a file name, or - for the standard input, read nothing\n"},
        {"--frobnicate", "wdf_rtl: option: expected one listed by --help, read '--frobnicate'\n"},
        {"a.dat b.dat", "wdf_rtl: report file: expected one file only, read 'b.dat'\n"},
        {"--data-bits 48 --guard-bits 2",
         "wdf_rtl: --data-bits and --guard-bits: expected data bits + guard bits + the report's 12 coefficient "
         "bits at most 61, for exact 64-bit arithmetic, read 48 + 2 + 12 = 62\n"},
        {"--simulate bad.txt",
         "wdf_rtl: bad.txt line 3: expected a whole number from -32768 to 32767 (a 16-bit data word), read "
         "'40000'\n",
         2},
        {"--simulate text.txt",
         "wdf_rtl: text.txt line 3: expected a whole number from -32768 to 32767 (a 16-bit data word), read 'x'\n",
         2},
        // Blanks are spaces, tabs and carriage returns: no other white space.
        {"--simulate feed.txt",
         "wdf_rtl: feed.txt line 2: expected a whole number from -32768 to 32767 (a 16-bit data word), read "
         "'\\x0c5'\n",
         1},
        {"--simulate missing.txt", "wdf_rtl: cannot read missing.txt: No such file or directory\n"},
        {"missing.dat", "wdf_rtl: cannot read missing.dat: No such file or directory\n"},
    };
    for (const row& r : rows) {
        const program_result out = rtl(r.args);
        EXPECT_EQ(out.status, 2) << r.args;
        EXPECT_EQ(out.err, r.err) << r.args;
        EXPECT_EQ(std::count(out.out.begin(), out.out.end(), '\n'), r.outputs) << r.args;
    }
}

// A stream that cannot be read or written is an error with the system's
// reason, never the end of the input or a success; a line is read only up
// to its bound, so an input without line ends takes no memory.
// Which sample lines the stream takes: a signed decimal number of the data
// word with blanks (space, tab, carriage return) around it, nothing else;
// a refused line ends the stream with the line's number. A table of the
// edges, then random lines against that rule written plainly.
TEST(Simulate, TakesExactlyTheSampleLines) {
    const rtl_design_case d = design_case(rtl_cases()[2]);
    const word_format f{16, 4, QUANTIZE_TRUNCATE, OVERFLOW_SATURATE};
    const auto taken = [&](const std::string& line) {
        std::FILE* in = std::tmpfile();
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        const std::string text = "1\n" + line + "\n";
        std::fwrite(text.data(), 1, text.size(), in);
        std::rewind(in);
        const int status = simulate_stream(d.words, f, OUTPUT_LP, in, "in", out, err);
        std::rewind(out);
        int lines = 0;
        for (int ch = std::fgetc(out); ch != EOF; ch = std::fgetc(out)) lines += ch == '\n';
        std::fclose(in);
        std::fclose(out);
        std::fclose(err);
        EXPECT_EQ(lines, status == 0 ? 2 : 1) << line;
        return status == 0;
    };
    const struct {
        const char* line;
        bool taken;
    } rows[] = {
        {"5", true},        {"+5", true},        {"-0", true},        {" \t12\r", true},
        {"-32768", true},   {"32767", true},     {"0000000000000000000000000000000000000000000032767", true},
        {"32768", false},   {"-32769", false},   {"99999999999999999999999999", false},
        {"-99999999999999999999999999", false},  {"", false},         {" ", false},
        {"+", false},       {"-", false},        {"+-1", false},      {"1 2", false},
        {"0x10", false},    {"1e3", false},      {"\f5", false},      {"5\v", false},
        {"- 5", false},     {"12a", false},      {"١", false},
    };
    for (const auto& r : rows) EXPECT_EQ(taken(r.line), r.taken) << "'" << r.line << "'";
    const auto rule = [](const std::string& line) {
        std::size_t first = line.find_first_not_of(" \t\r"), last = line.find_last_not_of(" \t\r");
        if (first == std::string::npos) return false;
        std::string body = line.substr(first, last - first + 1);
        bool negative = false;
        if (body[0] == '+' || body[0] == '-') {
            negative = body[0] == '-';
            body.erase(0, 1);
        }
        if (body.empty() || body.find_first_not_of("0123456789") != std::string::npos) return false;
        const std::size_t digit = body.find_first_not_of('0');
        if (digit == std::string::npos) return true;
        body.erase(0, digit);
        return body.size() < 6 && std::stol(body) <= (negative ? 32768 : 32767);
    };
    sample_source source(11);
    const char alphabet[] = " \t\r+-0123456789x\f";
    for (int k = 0; k < 400; ++k) {
        std::string line;
        const int length = static_cast<int>(source.next() % 8);
        for (int i = 0; i < length; ++i) line += alphabet[source.next() % (sizeof alphabet - 1)];
        EXPECT_EQ(taken(line), rule(line)) << "'" << line << "'";
    }
}

TEST_F(RtlTool, SimulateReportsEveryReadAndWriteError) {
    design("LP Ellip Normal 1 1.5 8 0.5 40 0.5 12");
    ASSERT_EQ(mkdir((dir + "/samples").c_str(), 0777), 0);
    std::string many;
    for (int n = 0; n < 200000; ++n) many += std::to_string(n % 1000) + "\n";
    write_text(dir + "/many.txt", many);
    write_text(dir + "/long.txt", "1\n" + std::string(SAMPLE_LINE_BOUND + 1, '7') + "\n");
    write_text(dir + "/bound.txt", std::string(SAMPLE_LINE_BOUND - 1, ' ') + "7\n");
    const std::string quoted_long = "'" + std::string(60, '7') + "...'";
    struct row {
        std::string command, err;
        int status;
    } const rows[] = {
        {"W --simulate samples", "wdf_rtl: cannot read samples: Is a directory\n", 2},
        {"W --simulate - < samples", "wdf_rtl: cannot read the standard input: Is a directory\n", 2},
        {"W --simulate long.txt > /dev/null",
         "wdf_rtl: long.txt line 2: expected a whole number from -32768 to 32767 (a 16-bit data word), read " +
             quoted_long + "\n",
         2},
        {"W --simulate bound.txt > /dev/null", "", 0},
        {"W --simulate /dev/zero > /dev/null",
         "wdf_rtl: /dev/zero line 1: expected a whole number from -32768 to 32767 (a 16-bit data word), read '" +
             [] {
                 std::string z;
                 for (int k = 0; k < 60; ++k) z += "\\x00";
                 return z;
             }() +
             "...'\n",
         2},
        {"W --simulate many.txt > /dev/full", "wdf_rtl: cannot write standard output: No space left on device\n", 2},
        // SIGPIPE ignored, as a shell script may have it: the closed pipe is
        // a write error.
        {"trap '' PIPE; W --simulate many.txt | head -1 > /dev/null",
         "wdf_rtl: cannot write standard output: Broken pipe\n", 2},
        // The same with SIGPIPE as it comes: the tool ignores it itself.
        {"W --simulate many.txt | head -1 > /dev/null", "wdf_rtl: cannot write standard output: Broken pipe\n", 2},
    };
    for (const row& r : rows) {
        std::string command = r.command;
        command.replace(command.find('W'), 1, std::string("'") + WDF_RTL_BIN + "'");
        // The exit status of wdf_rtl itself, also inside a pipeline.
        const std::string script = "cd '" + dir + "' && { " + command.substr(0, command.find(" | ")) +
                                   " 2> err.txt; echo $? > status.txt; }" +
                                   (command.find(" | ") != std::string::npos ? command.substr(command.find(" | ")) : "");
        write_text(dir + "/run.sh", script + "\n");
        ASSERT_NE(std::system(("bash '" + dir + "/run.sh'").c_str()), -1);
        EXPECT_EQ(read_text(dir + "/err.txt"), r.err) << r.command;
        EXPECT_EQ(read_text(dir + "/status.txt"), std::to_string(r.status) + "\n") << r.command;
    }
}

TEST_F(RtlTool, ReportsItCannotBuildAreRefused) {
    EXPECT_EQ(run_coeff(dir, "LP butter Normal 1 1.5 8 0.5 40 0.5 12").status, 1);  // the report's error line
    EXPECT_EQ(rtl("").err, "wdf_rtl: Coeff.dat: the report holds no design (Error in Filter specifications)\n");
    // Two bits leave two words zero: gammas 1 and -1, states that never
    // come to rest, so only given guard bits build it.
    design("LP Ellip Normal 1 1.5 8 0.5 40 0.5 2");
    const program_result r = rtl("");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "wdf_rtl: Coeff.dat: the words' lattice never comes to rest (a word of zero makes a gamma of 1 or -1), "
              "so no number of guard bits keeps it from overflow: give --guard-bits\n");
    EXPECT_EQ(rtl("--guard-bits 4 --simulate -", "100\n0\n").status, 0);
    std::string text = read_text(dir + "/Coeff.dat");
    const std::size_t csd = text.find("0.01\n", text.find("in CSD"));
    ASSERT_NE(csd, std::string::npos);
    text.replace(csd, 5, "0.10\n");
    write_text(dir + "/Coeff.dat", text);
    // The report reader refuses it, naming the line.
    EXPECT_EQ(rtl("--guard-bits 4").err,
              "wdf_rtl: Coeff.dat: line 30: expected a CSD word of the value of binary word 0 (0.01), read '0.10'\n");
}

TEST_F(RtlTool, HelpNamesEveryOption) {
    const program_result r = rtl("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--data-bits", "--guard-bits", "--quantize", "--overflow", "--output", "--simulate",
                               "--rate", "decimate", "interpolate", "--interface", "axis", "truncate", "round", "magnitude", "saturate", "wrap"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}


// The serial architecture changes the module, not the filter: its summary
// is the direct one with CSD multipliers (which its adder steps through)
// with two lines more after the registers, its adder as
// wide as a product (internal word 17 bits, two bits of headroom for the
// sums, 12 coefficient bits), and the model's stream the same.
TEST_F(RtlTool, SerialSummaryAddsItsDatapathAndRate) {
    design("LP Butter Normal 1000 1400 8000 0.1 50 0.5 12");
    const program_result direct = rtl("--data-bits 12 --multipliers csd");
    const program_result serial = rtl("--data-bits 12 --architecture serial");
    ASSERT_EQ(direct.status, 0) << direct.err;
    ASSERT_EQ(serial.status, 0) << serial.err;
    const std::size_t registers = direct.out.find("registers: ");
    ASSERT_NE(registers, std::string::npos);
    const std::size_t after = direct.out.find('\n', registers) + 1;
    ASSERT_EQ(serial.out.compare(0, after, direct.out, 0, after), 0) << serial.out;
    const std::size_t extra = serial.out.find('\n', serial.out.find('\n', after) + 1) + 1;
    EXPECT_EQ(serial.out.substr(extra), direct.out.substr(after));
    const std::string lines = serial.out.substr(after, extra - after);
    EXPECT_EQ(lines.compare(0, 40, "serial: one adder/subtractor of 31 bits,"), 0) << lines;
    EXPECT_NE(lines.find("\ncycles per sample: "), std::string::npos) << lines;
    const std::string x = "0\n2047\n-2048\n5\n-7\n0\n0\n0\n";
    EXPECT_EQ(rtl("--data-bits 12 --architecture serial --simulate -", x).out, rtl("--data-bits 12 --simulate -", x).out);
}

// The noise prediction takes the errors as independent of the signals; on a
// narrow-band design at 8 bits the output signal is a few LSB and the
// prediction misses the measurement by 10 dB: the summary says so there,
// and not at 12 bits, where the two agree within 1 dB.
TEST_F(RtlTool, NoisePredictionSaysWhereItStopsHolding) {
    design("LP Cheby Normal 0.05 0.2 8 0.5 50 0.5 24");
    const std::string note = "the prediction holds within 1 dB where the output signal exceeds 64 LSB r.m.s.";
    EXPECT_NE(rtl("--data-bits 8").out.find(note), std::string::npos);
    const program_result wide = rtl("--data-bits 12");
    EXPECT_EQ(wide.out.find(note), std::string::npos) << wide.out;
    const std::size_t m = wide.out.find("measured   SNR"), p = wide.out.find("predicted  SNR");
    ASSERT_NE(m, std::string::npos);
    ASSERT_NE(p, std::string::npos);
    EXPECT_NEAR(std::stod(wide.out.substr(m + 14)), std::stod(wide.out.substr(p + 14)), 1.0);
}

// Every noise block of a summary: its measured and predicted SNR, and
// whether the prediction is said to miss.
struct noise_block {
    double measured, predicted;
    bool flagged;
};

std::vector<noise_block> noise_blocks(const std::string& out) {
    std::vector<noise_block> blocks;
    for (std::size_t at = out.find("output noise, "); at != std::string::npos; at = out.find("output noise, ", at + 1)) {
        const std::size_t m = out.find("measured   SNR", at), p = out.find("predicted  SNR", at);
        const std::size_t next = out.find("output noise, ", at + 1);
        const std::size_t end = out.find("limit cycles", at);
        const std::size_t stop = next < end ? next : end;
        if (m == std::string::npos || p == std::string::npos || p > stop) break;
        const std::string block = out.substr(at, stop - at);
        blocks.push_back({std::stod(out.substr(m + 14)), std::stod(out.substr(p + 14)),
                          block.find("the prediction misses the measurement by") != std::string::npos});
    }
    return blocks;
}

// Every printed prediction lies within 1 dB of the measurement or is
// flagged as missing it, and the measured figure named: designs of every
// kind in every mode from 8 to 20 bits, and the narrow bands where the
// prediction misses by 17 and 22 dB.
TEST_F(RtlTool, EveryNoisePredictionIsWithinOneDecibelOrFlagged) {
    struct {
        const char* answers;
        std::vector<const char*> options;
    } const rows[] = {
        {"LP Ellip Normal 1 1.5 8 0.5 40 0.5 12", {"--data-bits 8", "--data-bits 12", "--data-bits 16", "--data-bits 20"}},
        {"HP Cheby Normal 2.5 2 8 0.5 50 0.5 20", {"--data-bits 8", "--data-bits 12", "--data-bits 16", "--data-bits 20"}},
        {"LP Ellip Birec 1.5 2.5 8 0.01 40 0.5 12", {"--data-bits 10 --output both", "--data-bits 16 --output both"}},
        {"LP Cheby Normal 0.05 0.2 8 0.5 50 0.5 24", {"--data-bits 8", "--data-bits 12"}},
        {"LP Butter Normal 0.0001 0.0002 1 0.1 40 0.5 29", {"--data-bits 16"}},
        {"LP Ellip Normal 0.00010723736 0.072019836 1 0.704471 71.1808 0.365 24", {"--data-bits 16"}},
    };
    int flagged = 0;
    for (const auto& row : rows) {
        design(row.answers);
        for (const char* options : row.options)
            for (const char* mode : {" --quantize truncate", " --quantize round", " --quantize magnitude"}) {
                const std::string args = std::string(options) + mode;
                if (std::string(row.answers).find("0.0001 0.0002") != std::string::npos && std::string(mode) != " --quantize magnitude")
                    continue;  // a summary of seconds: one mode is enough
                const program_result r = rtl(args);
                ASSERT_EQ(r.status, 0) << row.answers << " " << args << "\n" << r.err;
                const std::vector<noise_block> blocks = noise_blocks(r.out);
                ASSERT_FALSE(blocks.empty()) << r.out;
                for (const noise_block& b : blocks) {
                    const bool misses = std::fabs(b.measured - b.predicted) > 1;
                    EXPECT_EQ(b.flagged, misses) << row.answers << " " << args << "\n" << r.out;
                    flagged += b.flagged;
                }
            }
    }
    EXPECT_GE(flagged, 4) << "the narrow bands are flagged in every mode";
}

// --rate on a half-band report: the decimated stream is every other line of
// the full-rate one (none for a final unpaired input), the interpolated one
// two lines an input, from the model's branches on the zero-stuffed input.
TEST_F(RtlTool, RateStreamsAreTheFullRateModels) {
    design("LP Ellip Birec 1.5 2.5 8 0.01 40 0.5 12");
    std::vector<std::int64_t> x;
    sample_source source(13);
    for (int n = 0; n < 501; ++n) x.push_back(source.word(12));
    const std::string o = "--data-bits 12 --quantize round --output both";
    const program_result full = rtl(o + " --simulate -", samples_text(x));
    const program_result rated = rtl(o + " --rate decimate --simulate -", samples_text(x));
    ASSERT_EQ(full.status, 0) << full.err;
    ASSERT_EQ(rated.status, 0) << rated.err;
    std::istringstream lines(full.out);
    std::string line, want;
    for (int n = 0; std::getline(lines, line); ++n)
        if (n % 2 == 0 && n + 1 < static_cast<int>(x.size())) want += line + "\n";
    EXPECT_EQ(rated.out, want);
    EXPECT_EQ(rtl(o + " --rate=full --simulate -", samples_text(x)).out, full.out);

    const rtl_design_case d = design_case({"ellip_birec", {"LP", "Ellip", "Birec", 1.5f, 2.5f, 8, 0.01f, 40, 0.5f, 12}});
    const program_result up = rtl("--data-bits 12 --guard-bits 4 --rate interpolate --simulate -", samples_text(x));
    ASSERT_EQ(up.status, 0) << up.err;
    bit_true_lattice model(d.words, word_format{12, 4, QUANTIZE_MAGNITUDE, OVERFLOW_SATURATE});
    std::string want_up;
    for (const std::int64_t v : x)
        for (const std::int64_t u : {v, std::int64_t{0}}) {
            const sample_out a = model.branches(u);
            want_up += std::to_string(std::max<std::int64_t>(-2048, std::min<std::int64_t>(2047, a.lp + a.hp))) + "\n";
        }
    EXPECT_EQ(up.out, want_up);
}

TEST_F(RtlTool, RateIsRefusedOnAReportThatIsNotHalfBand) {
    const std::string half_band = "wdf_rtl: --rate: expected full for a report that is not half-band (its inner "
                                  "adaptors are not all plain crossings), read '";
    design("LP Ellip Normal 1 1.5 8 0.5 40 0.5 12");
    EXPECT_EQ(rtl("--rate decimate --simulate -", "1\n").err, half_band + "decimate'\n");
    EXPECT_EQ(rtl("--rate interpolate --verilog m.v").err, half_band + "interpolate'\n");
    EXPECT_FALSE(exists(dir + "/m.v"));
    EXPECT_EQ(rtl("--rate full --simulate -", "1\n").status, 0);
    EXPECT_EQ(rtl("--rate half").err, "wdf_rtl: --rate: expected full, decimate or interpolate, read 'half'\n");
    EXPECT_EQ(rtl("--interface wishbone").err, "wdf_rtl: --interface: expected plain or axis, read 'wishbone'\n");
}

// On a half-band report every rate goes with every architecture and both
// interfaces: the summary names the rate, the serial decimator states the
// clocks of both samples of a pair, and --simulate of the pipelined
// decimator is the direct one delayed by the latency it prints, in outputs.
TEST_F(RtlTool, RatesGoWithEveryArchitecture) {
    design("LP Ellip Birec 1.5 2.5 8 0.01 40 0.5 12");
    for (const char* rate : {"decimate", "interpolate"})
        for (const char* a : {"direct", "pipelined", "serial"})
            for (const char* i : {"plain", "axis"}) {
                const std::string args =
                    std::string("--rate ") + rate + " --architecture " + a + " --interface=" + i + " --output both";
                const program_result summary = rtl(args);
                ASSERT_EQ(summary.status, 0) << args << summary.err;
                EXPECT_NE(summary.out.find(std::string("rate: ") + rate + " by 2"), std::string::npos) << summary.out;
                const program_result files = rtl(args + " --verilog m.v --testbench tb");
                EXPECT_EQ(files.status, 0) << args << files.err;
            }
    EXPECT_NE(rtl("--rate decimate --architecture serial").out.find(" for the second of each pair"), std::string::npos);
    std::vector<std::int64_t> x;
    sample_source source(5);
    for (int n = 0; n < 200; ++n) x.push_back(source.word(16));
    const program_result pipelined = rtl("--rate decimate --architecture pipelined");
    const std::size_t at = pipelined.out.find("latency ");
    ASSERT_NE(at, std::string::npos) << pipelined.out;
    const int latency = std::stoi(pipelined.out.substr(at + 8));
    EXPECT_NE(pipelined.out.find("latency " + std::to_string(latency) + " output"), std::string::npos);
    // As many lines as the direct stream: the latency's zeros, then its first ones.
    std::istringstream direct(rtl("--rate decimate --simulate -", samples_text(x)).out);
    std::vector<std::string> lines(static_cast<std::size_t>(latency), "0");
    for (std::string line; std::getline(direct, line);) lines.push_back(line);
    std::string want;
    for (std::size_t k = 0; k + static_cast<std::size_t>(latency) < lines.size(); ++k) want += lines[k] + "\n";
    EXPECT_EQ(rtl("--rate decimate --architecture pipelined --simulate -", samples_text(x)).out, want);
}

// The stop band as --simulate delivers it: a full-scale cosine of `bits`
// bits at `at` of the sampling frequency, its r.m.s. over the output's
// once the switch-on has died away, dB.
double simulated_attenuation(const std::string& dir, int bits, double at) {
    const double pi = 3.14159265358979323846, amplitude = std::ldexp(1.0, bits - 1) - 1;
    std::string x;
    constexpr int SETTLE = 2000, SAMPLES = 6000;
    for (int n = 0; n < SETTLE + SAMPLES; ++n) x += std::to_string(std::llround(amplitude * std::cos(2 * pi * at * n))) + "\n";
    const program_result r =
        run_in(dir, WDF_RTL_BIN, x, "--data-bits " + std::to_string(bits) + " --simulate -");
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream out(r.out);
    double power = 0;
    int n = 0;
    for (std::string line; std::getline(out, line); ++n)
        if (n >= SETTLE) power += std::stod(line) * std::stod(line);
    EXPECT_EQ(n, SETTLE + SAMPLES);
    return 20 * std::log10(amplitude / std::sqrt(2.0) / std::sqrt(power / SAMPLES));
}

// The worst frequency the summary names on its bit-true stop band line.
double worst_frequency(const std::string& summary) {
    const std::string mark = "the worst at ";
    const std::size_t at = summary.find(mark);
    EXPECT_NE(at, std::string::npos) << summary;
    return at == std::string::npos ? 0 : std::stod(summary.substr(at + mark.size()));
}

// The figure after `label` in `text`.
double figure_after(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    EXPECT_NE(at, std::string::npos) << label << " in\n" << text;
    return at == std::string::npos ? 0 : std::stod(text.substr(at + label.size()));
}

TEST_F(RtlTool, DataWordIsSetAgainstTheStopBandOfTheAnswers) {
    // A 96 dB half-band whose 20-bit words reach it: 16-bit data words
    // fall short (the noise floor 82 dB down, the stop band 92 dB), 19 are
    // the fewest that reach it.
    const std::string answers = "LP Ellip Birec 10000 14000 48000 0.001 96 0.5 20";
    design(answers);
    const program_result noted = rtl("--answers -", answers);
    ASSERT_EQ(noted.status, 0) << noted.err;
    EXPECT_EQ(noted.err.rfind("wdf_rtl: --data-bits: 16-bit data words cannot reach the stop band attenuation of "
                              "96 dB: the bit-true stop band reaches ", 0), 0u) << noted.err;
    EXPECT_NE(noted.err.find("; 19 data bits are the fewest that do (--data-bits auto)\n"), std::string::npos)
        << noted.err;
    // The stop band from the bit-true stream itself, at the frequency the
    // summary names: short at 17 bits, reached at 18; the noise floor, as
    // the summary gives it, short at 18 and reached at 19 (about 6 dB a bit).
    const double at = worst_frequency(noted.out);
    EXPECT_LT(simulated_attenuation(dir, 17, at), 96 - 0.096);
    EXPECT_GE(simulated_attenuation(dir, 18, at), 96 - 0.096);
    const double floor16 = figure_after(noted.out, "noise floor         ");
    const double floor18 = figure_after(rtl("--data-bits 18 --answers -", answers).out, "noise floor         ");
    const double floor19 = figure_after(rtl("--data-bits 19 --answers -", answers).out, "noise floor         ");
    EXPECT_LT(floor18, 96 - 0.096);
    EXPECT_GE(floor19, 96 - 0.096);
    EXPECT_NEAR(floor19 - floor16, 3 * 6.02, 1.5);

    const program_result chosen = rtl("--data-bits auto --answers -", answers);
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_EQ(chosen.err, "");
    EXPECT_NE(chosen.out.find("data words 19 bits (18 fraction bits, Q1.18)"), std::string::npos) << chosen.out;
    EXPECT_NE(chosen.out.find("  19-bit data words reach it; 19 bits are the fewest that do\n"), std::string::npos)
        << chosen.out;
    // The files take the length chosen too.
    ASSERT_EQ(rtl("--data-bits=auto --answers - --verilog m.v", answers).status, 0);
    EXPECT_NE(read_text(dir + "/m.v").find("input wire signed [18:0] x"), std::string::npos);

    // Without --answers there is nothing to choose by.
    const program_result alone = rtl("--data-bits auto");
    EXPECT_EQ(alone.status, 2);
    EXPECT_EQ(alone.err, "wdf_rtl: --data-bits: expected a whole number from 2 to 60, or auto beside --answers, "
                         "read 'auto'\n");
}

TEST_F(RtlTool, NoDataWordReachesAStopBandTheWordsMiss) {
    // The same half-band with 16-bit coefficient words: in double they
    // reach 88.17 dB, so no data word reaches 96 dB and auto refuses.
    const std::string answers = "LP Ellip Birec 10000 14000 48000 0.001 96 0.5 16";
    design(answers);
    const program_result noted = rtl("--answers -", answers);
    ASSERT_EQ(noted.status, 0) << noted.err;
    EXPECT_NE(noted.err.find("; no data word does, as the coefficient words themselves reach only 88.17 dB\n"),
              std::string::npos) << noted.err;
    const program_result chosen = rtl("--data-bits auto --answers -", answers);
    EXPECT_EQ(chosen.status, 2);
    EXPECT_EQ(chosen.err, "wdf_rtl: --data-bits auto: no data word does, as the coefficient words themselves reach "
                          "only 88.17 dB\n");
    EXPECT_EQ(chosen.out, "");
}

TEST_F(RtlTool, DataWordThatReachesTheStopBandGetsNoNote) {
    const std::string answers = "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12";
    design(answers);
    const program_result r = rtl("--answers '" + answers + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("against the scheme's stop band attenuation, at least 40 dB (--answers):\n"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  16-bit data words reach it; "), std::string::npos) << r.out;
    // Answers of another design are refused as wdf_response refuses them.
    const program_result other = rtl("--answers 'LP Butter Normal 1 1.5 8 0.5 40 0.5 12'");
    EXPECT_EQ(other.status, 2);
    EXPECT_EQ(other.err.rfind("wdf_rtl: --answers: expected the answers of the report's design", 0), 0u) << other.err;
}

TEST_F(RtlTool, FormatsInQNotation) {
    design("LP Ellip Normal 1 1.5 8 0.5 40 0.5 12");
    ASSERT_EQ(rtl("--verilog m.v").status, 0);
    EXPECT_NE(read_text(dir + "/m.v").find("// data words 16 bits (15 fraction bits, Q1.15), internal signals 21 "
                                           "bits (5 guard bits, Q6.15)"),
              std::string::npos);
    EXPECT_NE(rtl("--data-bits 12 --guard-bits 3").out.find("data words 12 bits (11 fraction bits, Q1.11), "
                                                             "internal signals 15 bits (3 guard bits, Q4.11)"),
              std::string::npos);
}

}  // namespace
}  // namespace wdf
