#include "rtl/testbench.h"

#include <cmath>
#include <cstdio>

#include "fixedpoint/noise.h"

namespace wdf {

stimulus standard_stimulus(int data_bits) {
    stimulus s;
    const std::int64_t high = (std::int64_t{1} << (data_bits - 1)) - 1, low = -high - 1;
    const auto add = [&s](std::int64_t x, int rst, int en) {
        s.x.push_back(x);
        s.rst.push_back(rst);
        s.en.push_back(en);
    };
    add(0, 1, 0);
    add(0, 1, 1);
    for (int n = 0; n < 64; ++n) add(n == 0 ? high : 0, 0, 1);   // impulse
    for (int n = 0; n < 128; ++n) add(high / 2, 0, 1);           // step to half scale
    for (int n = 0; n < 128; ++n) add(n % 2 ? low : high, 0, 1);  // full-scale alternating
    // A sine swept from zero to half the sampling frequency, at 0.9 of
    // full scale.
    constexpr int SWEEP = 512;
    for (int n = 0; n < SWEEP; ++n) {
        const double phase = 3.14159265358979323846 * n * n / (2.0 * SWEEP);
        add(std::llround(0.9 * static_cast<double>(high) * std::sin(phase)), 0, 1);
    }
    add(0, 1, 1);  // a reset in the middle, with en high
    add(0, 1, 0);
    sample_source random(11);
    for (int n = 0; n < 1536; ++n) {
        // en low on about one edge in eight: the sample there is not taken.
        const int en = (random.next() >> 61) != 0;
        add(random.word(data_bits), 0, en);
    }
    return s;
}

std::vector<sample_out> expected_registers(const lattice_words& l, const word_format& f, const stimulus& s,
                                           architecture clocking) {
    clocked_lattice model(l, f, clocking);
    std::vector<sample_out> y;
    sample_out held{0, 0};
    for (std::size_t n = 0; n < s.x.size(); ++n) {
        if (s.rst[n]) {
            model.reset();
            held = sample_out{0, 0};
        } else if (s.en[n]) {
            held = model.step(s.x[n]);
        }
        y.push_back(held);
    }
    return y;
}

std::string hex_lines(const std::vector<std::int64_t>& values, int bits) {
    std::string text;
    const std::uint64_t mask = bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    char line[32];
    for (const std::int64_t v : values) {
        std::snprintf(line, sizeof line, "%llx\n", static_cast<unsigned long long>(static_cast<std::uint64_t>(v) & mask));
        text += line;
    }
    return text;
}

std::string bench_file(const std::string& module, const char* stem) { return module + "." + stem; }

std::string testbench_module(const std::string& module, int data_bits, output_choice outputs, int samples,
                             int cycles) {
    // One edge a line for the direct and pipelined modules; with `cycles`,
    // the serial module's handshake: a line at each edge where it is ready.
    const bool serial = cycles > 0;
    const bool both = outputs == OUTPUT_BOTH;
    const int top = data_bits - 1, last = samples - 1;
    char buf[768];
    std::string t;
    const auto put = [&t](const std::string& text) { t += text; };
    const std::string x_file = bench_file(module, "x.mem"), ctrl_file = bench_file(module, "ctrl.mem");
    const std::string want_files =
        both ? bench_file(module, "y_lp.mem") + " and " + bench_file(module, "y_hp.mem") : bench_file(module, "y.mem");
    if (serial)
        put("// Self-checking test bench of the serial module " + module + ": one line of\n// " + x_file + " and " +
            ctrl_file + " (bit 1 rst, bit 0 en) at each rising edge where the\n"
            "// module is ready. A line with en high hands its sample in; until ready\n"
            "// is high again en stays high with another word at x, which the module\n"
            "// must not take, and the clocks from the sample to the next edge that\n"
            "// could take one are counted. Then the output\n"
            "// register is checked against the bit-true model's in\n// " +
            want_files + ".\n");
    else
        put("// Self-checking test bench of " + module + ": drives x, rst and en from\n// " + x_file + " and " +
            ctrl_file +
            " (bit 1 rst, bit 0 en), one clock edge a line, and checks\n"
            "// the output register after every edge against the bit-true model's in\n// " +
            want_files + ".\n");
    put("`default_nettype none\n\n");
    put("module tb_" + module + ";\n");
    std::snprintf(buf, sizeof buf,
                  "    reg clk, rst, en;\n    reg signed [%d:0] x;\n    reg [%d:0] xs [0:%d];\n"
                  "    reg [1:0] cs [0:%d];\n%s",
                  top, top, last, last, serial ? "    wire ready;\n" : "");
    put(buf);
    const char* const names[] = {"y", "y_lp", "y_hp"};
    const int first = both ? 1 : 0, end = both ? 3 : 1;
    for (int k = first; k < end; ++k) {
        std::snprintf(buf, sizeof buf, "    wire signed [%d:0] %s;\n    reg [%d:0] %s_want [0:%d];\n", top, names[k],
                      top, names[k], last);
        put(buf);
    }
    put(serial ? "    integer i, errors, out, clocks;\n\n" : "    integer i, errors, out;\n\n");
    put("    " + module + " dut (.clk(clk), .rst(rst), .en(en), .x(x)" + (serial ? ", .ready(ready)" : ""));
    for (int k = first; k < end; ++k) put(std::string(", .") + names[k] + "(" + names[k] + ")");
    put(");\n\n    initial begin\n");
    put("        $readmemh(\"" + x_file + "\", xs);\n        $readmemh(\"" + ctrl_file + "\", cs);\n");
    for (int k = first; k < end; ++k)
        put("        $readmemh(\"" + bench_file(module, (std::string(names[k]) + ".mem").c_str()) + "\", " + names[k] +
            "_want);\n");
    put("        out = $fopen(\"" + bench_file(module, "out.txt") + "\", \"w\");\n        errors = 0;\n        clk = 1'b0;\n");
    std::snprintf(buf, sizeof buf, "        for (i = 0; i <= %d; i = i + 1) begin\n", last);
    put(buf);
    put("            x = xs[i];\n            rst = cs[i][1];\n            en = cs[i][0];\n");
    put("            #5 clk = 1'b1;\n            #1;\n");
    if (serial) {
        put("            clocks = 1;\n            rst = 1'b0;\n            en = 1'b1;\n            x = ~xs[i];\n");
        put("            while (ready !== 1'b1) begin\n                #4 clk = 1'b0;\n                #5 clk = 1'b1;\n"
            "                #1 clocks = clocks + 1;\n            end\n");
        std::snprintf(buf, sizeof buf,
                      "            if (cs[i] == 2'b01 && clocks != %d) begin\n                errors = errors + 1;\n"
                      "                $display(\"line %%0d: the sample took %%0d clocks, expected %d\", i, clocks);\n"
                      "            end\n",
                      cycles, cycles);
        put(buf);
    }
    const std::string step = serial ? "line" : "edge";
    for (int k = first; k < end; ++k) {
        const std::string n = names[k];
        put("            if (" + n + " !== " + n + "_want[i]) begin\n                errors = errors + 1;\n");
        put("                $display(\"" + step + " %0d: " + n + " = %0d, expected %0d\", i, " + n + ", $signed(" +
            n + "_want[i]));\n            end\n");
    }
    put(both ? "            $fdisplay(out, \"%0d %0d\", y_lp, y_hp);\n" : "            $fdisplay(out, \"%0d\", y);\n");
    put("            #4 clk = 1'b0;\n        end\n        $fclose(out);\n");
    if (serial)
        std::snprintf(buf, sizeof buf,
                      "        if (errors == 0) $display(\"PASS: %d samples, %d cycles per sample\");\n"
                      "        else $display(\"FAIL: %%0d of %d samples differ\", errors);\n",
                      samples, cycles, samples);
    else
        std::snprintf(buf, sizeof buf,
                      "        if (errors == 0) $display(\"PASS: %d samples\");\n"
                      "        else $display(\"FAIL: %%0d of %d samples differ\", errors);\n",
                      samples, samples);
    put(buf);
    put("        $finish;\n    end\nendmodule\n\n`default_nettype wire\n");
    return t;
}

}  // namespace wdf
