// The serial module's test bench: the same vectors as the direct module's
// (rtl/testbench.h), handed in by the ready/en handshake.
#include <cstdio>

#include "rtl/testbench.h"
#include "rtl/verilog_serial.h"

namespace wdf {

// Returns the Verilog text of tb_<module>, appended piece by piece to `t`. `samples` is the number
// of lines in each vector file and must be at least 1, since the arrays and the loop run from 0 to
// samples - 1; `cycles` is the clock count demanded of each sample taken.
std::string serial_testbench_module(const std::string& module, int data_bits, output_choice outputs, int samples,
                                    int cycles) {
    const bool both = outputs == OUTPUT_BOTH;
    const int top = data_bits - 1, last = samples - 1;
    // snprintf cuts a piece that is too long without a word, so a longer format needs a larger
    // buffer. The module name goes straight to `t` and cannot cause that.
    char buf[768];
    std::string t;
    const auto put = [&t](const std::string& text) { t += text; };
    const std::string x_file = bench_file(module, "x.mem"), ctrl_file = bench_file(module, "ctrl.mem");
    put("// Self-checking test bench of the serial module " + module + ": one line of\n// " + x_file + " and " +
        ctrl_file + " (bit 1 rst, bit 0 en) at each rising edge where the\n"
        "// module is ready. A line with en high hands its sample in; until ready\n"
        "// is high again en stays high with another word at x, which the module\n"
        "// must not take, and the clocks from the sample to the next edge that\n"
        "// could take one are counted. Then the output\n"
        "// register is checked against the bit-true model's in\n// " +
        (both ? bench_file(module, "y_lp.mem") + " and " + bench_file(module, "y_hp.mem") : bench_file(module, "y.mem")) +
        ".\n");
    put("`default_nettype none\n\n");
    put("module tb_" + module + ";\n");
    std::snprintf(buf, sizeof buf,
                  "    reg clk, rst, en;\n    reg signed [%d:0] x;\n    reg [%d:0] xs [0:%d];\n"
                  "    reg [1:0] cs [0:%d];\n    wire ready;\n",
                  top, top, last, last);
    put(buf);
    const char* const names[] = {"y", "y_lp", "y_hp"};
    // A single output, low-pass or high-pass, uses names[0], plain "y"; both outputs use names[1]
    // and names[2].
    const int first = both ? 1 : 0, end = both ? 3 : 1;
    for (int k = first; k < end; ++k) {
        std::snprintf(buf, sizeof buf, "    wire signed [%d:0] %s;\n    reg [%d:0] %s_want [0:%d];\n", top, names[k],
                      top, names[k], last);
        put(buf);
    }
    put("    integer i, errors, out, clocks;\n\n");
    put("    " + module + " dut (.clk(clk), .rst(rst), .en(en), .x(x), .ready(ready)");
    for (int k = first; k < end; ++k) put(std::string(", .") + names[k] + "(" + names[k] + ")");
    put(");\n\n    initial begin\n");
    put("        $readmemh(\"" + x_file + "\", xs);\n        $readmemh(\"" + ctrl_file + "\", cs);\n");
    for (int k = first; k < end; ++k)
        put("        $readmemh(\"" + bench_file(module, (std::string(names[k]) + ".mem").c_str()) + "\", " + names[k] +
            "_want);\n");
    put("        out = $fopen(\"" + bench_file(module, "out.txt") + "\", \"w\");\n        errors = 0;\n        clk = 1'b0;\n");
    std::snprintf(buf, sizeof buf, "        for (i = 0; i <= %d; i = i + 1) begin\n", last);
    put(buf);
    // Inputs change while the clock is low, 5 units before the rising edge, so the edge sees
    // settled values.
    put("            x = xs[i];\n            rst = cs[i][1];\n            en = cs[i][0];\n");
    put("            #5 clk = 1'b1;\n            #1;\n");
    // The edge just passed counts as clock 1. The inverted word differs from the sample in every
    // bit, so a module that wrongly takes it while busy shows up in the output.
    put("            clocks = 1;\n            rst = 1'b0;\n            en = 1'b1;\n            x = ~xs[i];\n");
    // With !== an undefined ready counts as not ready. If ready is low after two edges and high
    // after the third, clocks ends at 3.
    put("            while (ready !== 1'b1) begin\n                #4 clk = 1'b0;\n                #5 clk = 1'b1;\n"
        "                #1 clocks = clocks + 1;\n            end\n");
    // Reset lines (2'b10, 2'b11) and idle lines (2'b00) are not timed. %%0d reaches the Verilog as
    // %0d, while %d is filled in here.
    std::snprintf(buf, sizeof buf,
                  "            if (cs[i] == 2'b01 && clocks != %d) begin\n                errors = errors + 1;\n"
                  "                $display(\"line %%0d: the sample took %%0d clocks, expected %d\", i, clocks);\n"
                  "            end\n",
                  cycles, cycles);
    put(buf);
    for (int k = first; k < end; ++k) {
        const std::string n = names[k];
        // !== also reports x or z bits, for which != would give an unknown result and skip the
        // error.
        put("            if (" + n + " !== " + n + "_want[i]) begin\n                errors = errors + 1;\n");
        put("                $display(\"line %0d: " + n + " = %0d, expected %0d\", i, " + n + ", $signed(" + n +
            "_want[i]));\n            end\n");
    }
    put(both ? "            $fdisplay(out, \"%0d %0d\", y_lp, y_hp);\n" : "            $fdisplay(out, \"%0d\", y);\n");
    put("            #4 clk = 1'b0;\n        end\n        $fclose(out);\n");
    std::snprintf(buf, sizeof buf,
                  "        if (errors == 0) $display(\"PASS: %d samples, %d cycles per sample\");\n"
                  "        else $display(\"FAIL: %%0d of %d samples differ\", errors);\n",
                  samples, cycles, samples);
    put(buf);
    put("        $finish;\n    end\nendmodule\n\n`default_nettype wire\n");
    return t;
}

}  // namespace wdf
