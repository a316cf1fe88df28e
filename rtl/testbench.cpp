/*
 * Makes the stimulus for the filter modules, works out with the bit-true models what they must
 * answer, and writes the Verilog benches that compare the two. A stimulus is a list of clock edges
 * with x, rst and en; the plain modules are checked edge by edge, the stream modules only by the
 * order of their outputs. The expected values become hex text whose layout has to match the
 * memories the benches declare, so a change to a width or an order on one side needs the same
 * change on the other. The order of the plain outputs comes from output_registers throughout.
 */
#include "rtl/testbench.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fixedpoint/noise.h"
#include "rtl/verilog_flow.h"
#include "rtl/verilog_stream.h"

namespace wdf {

// Each entry is one edge, given as sample, rst and en. The parts follow each other without a reset
// except where one is added, so each starts from the state the one before left in the filter.
stimulus standard_stimulus(int data_bits) {
    stimulus s;
    // The two's complement range: 16 bits give 32767 and -32768.
    const std::int64_t high = (std::int64_t{1} << (data_bits - 1)) - 1, low = -high - 1;
    // Reset comes once with en low and once with en high, because it has to win over en.
    s.add(0, 1, 0);
    s.add(0, 1, 1);
    for (int n = 0; n < 64; ++n) s.add(n == 0 ? high : 0, 0, 1);   // impulse
    for (int n = 0; n < 128; ++n) s.add(high / 2, 0, 1);           // step to half scale
    for (int n = 0; n < 128; ++n) s.add(n % 2 ? low : high, 0, 1);  // full-scale alternating
    // A sine swept from zero to half the sampling frequency, at 0.9 of
    // full scale.
    constexpr int SWEEP = 512;
    for (int n = 0; n < SWEEP; ++n) {
        // The phase grows with the square of n, so the step from n to n + 1 is pi * (2n + 1) /
        // 1024: nearly zero at the start and 1023/1024 of pi at n = 511.
        const double phase = 3.14159265358979323846 * n * n / (2.0 * SWEEP);
        s.add(std::llround(0.9 * static_cast<double>(high) * std::sin(phase)), 0, 1);
    }
    s.add(0, 1, 1);  // a reset in the middle, with en high
    s.add(0, 1, 0);
    sample_source random(11);
    for (int n = 0; n < 1536; ++n) {
        // en low on about one edge in eight: the sample there is not taken.
        const int en = (random.next() >> 61) != 0;
        // A word is drawn even when en is low, so x then holds a value that would disturb the
        // results if the module took it.
        s.add(random.word(data_bits), 0, en);
    }
    return s;
}

namespace {

// The values of the output registers from one step's outputs, in
// output_registers' order.
void register_values(const sample_out* out, sample_rate rate, output_choice outputs, std::vector<std::int64_t>& v) {
    // The old values are replaced as a whole. With both outputs and two outputs a step the order
    // is lp, hp of the first, then lp, hp of the second.
    v.clear();
    for (int k = 0; k < outputs_per_step(rate); ++k) {
        if (outputs != OUTPUT_HP) v.push_back(out[k].lp);
        if (outputs != OUTPUT_LP) v.push_back(out[k].hp);
    }
}

}  // namespace

// y[k][n] is what register k holds after edge n, so there is one value per edge even where nothing
// new was computed. The clocked model is given the latency, and the values appear on the edge
// where its step reports them.
std::vector<std::vector<std::int64_t>> expected_registers(const lattice_words& l, const word_format& f,
                                                          const stimulus& s, architecture clocking, sample_rate rate,
                                                          output_choice outputs, int channels, int latency) {
    clocked_lattice model(l, f, clocking, rate, channels, latency);
    const std::size_t registers = output_registers(outputs, rate).size();
    std::vector<std::vector<std::int64_t>> y(registers);
    // Carries the register values over edges with en low and over steps that complete no output.
    // It starts at zero, as after a reset.
    std::vector<std::int64_t> held(registers, 0);
    for (std::size_t n = 0; n < s.x.size(); ++n) {
        // rst is looked at before en: an edge with both high resets and takes no sample.
        if (s.rst[n]) {
            model.reset();
            held.assign(registers, 0);
        } else if (s.en[n]) {
            sample_out out[2];
            if (model.step(s.x[n], out) > 0) register_values(out, rate, outputs, held);
        }
        // Recorded after the edge has had its effect, which is when the bench reads the registers
        // too.
        for (std::size_t k = 0; k < registers; ++k) y[k].push_back(held[k]);
    }
    return y;
}

// Marks the edges on which a step of the filter starts: each taken sample, or with decimation only
// the second sample of a pair. Edges in reset or with en low get 0, so the result has one entry
// per line of the stimulus.
std::vector<int> program_takes(const stimulus& s, sample_rate rate, int channels) {
    std::vector<int> takes;
    bool second = false;
    int channel = 0;
    for (std::size_t n = 0; n < s.x.size(); ++n) {
        if (s.rst[n]) {
            second = false;
            channel = 0;
        }
        const bool take = !s.rst[n] && s.en[n];
        // Stored before the state moves on, since the flag belongs to the sample taken at this
        // very edge.
        takes.push_back(take && (rate != RATE_DECIMATE || second));
        if (!take) continue;
        // The pair's phase turns only after the last channel, because the channels take turns
        // sample by sample. Two decimating channels give 0, 0, 1, 1 over four taken samples.
        if (channel == channels - 1) second = !second;
        channel = (channel + 1) % channels;
    }
    return takes;
}

// v[0] is the x_channel counter and v[1] the y_channel counter, both as they stand after each
// edge. x_channel then names the channel of the next sample, and y_channel stays put on edges that
// start no step.
std::vector<std::vector<std::int64_t>> expected_channels(const stimulus& s, sample_rate rate, int channels, int latency) {
    const std::vector<int> steps = program_takes(s, rate, channels);
    std::vector<std::vector<std::int64_t>> v(2);
    int x_channel = 0, y_channel = 0;
    for (std::size_t n = 0; n < s.x.size(); ++n) {
        if (s.rst[n]) {
            x_channel = y_channel = 0;
        } else if (s.en[n]) {
            // Uses x_channel before it advances, so it is still the channel of the sample being
            // taken. The remainder of a negative number is negative in C++, hence the second one:
            // channel 0 with latency 3 and two channels gives -1, then 1.
            if (steps[n]) y_channel = ((x_channel - latency) % channels + channels) % channels;
            x_channel = (x_channel + 1) % channels;
        }
        v[0].push_back(x_channel);
        v[1].push_back(y_channel);
    }
    return v;
}

// Unlike the plain vectors these hold no edges, only samples in and outputs out, since the
// handshakes decide the timing. Each channel has a model of its own and the samples go round them
// in turn. en is ignored: a stimulus line without rst is a sample, and the bench makes its own
// pauses.
stream_vectors stream_vectors_of(const lattice_words& l, const word_format& f, const stimulus& s, sample_rate rate,
                                 output_choice outputs, stream_side side) {
    std::vector<rate_lattice> model(static_cast<std::size_t>(side.channels), rate_lattice(l, f, rate));
    stream_vectors v;
    bool reset_before = false;
    sample_source sides(23);
    const int input = side.input_bits(), low = side.last ? 1 : 0;
    // Keeps as many random bits as the input sideband has. From 63 bits on the shift would not fit
    // a signed 64-bit number, so all bits are kept.
    const std::int64_t mask = input >= 63 ? -1 : (std::int64_t{1} << input) - 1;
    std::vector<std::int64_t> first_side(static_cast<std::size_t>(side.channels), 0);
    int channel = 0;
    for (std::size_t n = 0; n < s.x.size(); ++n) {
        if (s.rst[n]) {
            for (rate_lattice& m : model) m.reset();
            channel = 0;
            // A reset is not a line of its own but a mark on the next sample. One before the first
            // sample is dropped, as the bench starts with a reset, and several in a row become
            // one.
            reset_before = !v.x.empty();
            continue;
        }
        v.x.push_back(s.x[n]);
        // Bit 0 asks for a reset before this sample, and the bits above it hold how many outputs
        // must have come out by then: after 40 outputs the value is 81.
        v.ctrl.push_back(reset_before ? 1 + 2 * static_cast<std::int64_t>(v.want.size()) : 0);
        reset_before = false;
        // TLAST, when there is one, is bit 0 of the given word and TUSER lies above it. With
        // TLAST, two channel bits and three user bits, a given 1011 on channel 2 becomes 101 10 1,
        // which is 45.
        const std::int64_t given = input > 0 ? static_cast<std::int64_t>(sides.next()) & mask : 0;
        if (input > 0) v.side.push_back(given);
        // As the output carries it: the channel between TLAST and TUSER.
        const std::int64_t own = (given & low) | (static_cast<std::int64_t>(channel) << low) |
                                 ((given >> low) << (low + side.id_bits()));
        sample_out out[2];
        const int count = model[static_cast<std::size_t>(channel)].step(s.x[n], out);
        // No output means this was the first sample of a pair. Its sideband waits per channel,
        // because the other channels' samples come in between.
        if (rate == RATE_DECIMATE && count == 0) first_side[static_cast<std::size_t>(channel)] = own;
        const std::int64_t pair_first = first_side[static_cast<std::size_t>(channel)];
        channel = (channel + 1) % side.channels;
        for (int k = 0; k < count; ++k) {
            // want holds the only output, or lp when there are two; want_hp is filled only in that
            // second case, and lane_lines tells the two apart by its being empty.
            v.want.push_back(outputs == OUTPUT_HP ? out[k].hp : out[k].lp);
            if (outputs == OUTPUT_BOTH) v.want_hp.push_back(out[k].hp);
            if (side.bits() == 0) continue;
            // A decimated output stands for two samples, so a TLAST or user bit set on either of
            // them shows. The channel bits are equal in both and pass through the OR unchanged.
            std::int64_t carried = rate == RATE_DECIMATE ? pair_first | own : own;
            // Two outputs come from one sample, and the packet ends with the second, so the first
            // loses its TLAST.
            if (rate == RATE_INTERPOLATE && side.last && k == 0) carried &= ~std::int64_t{1};
            v.want_side.push_back(carried);
        }
    }
    return v;
}

// The stream has one file for its outputs however many there are, as lane_lines puts them on one
// line. It needs no channel files either, because the channel travels in the sideband.
std::vector<std::string> bench_vector_stems(output_choice outputs, sample_rate rate, port_interface ports, bool side,
                                            bool channels) {
    std::vector<std::string> stems{"x.mem", "ctrl.mem"};
    if (ports == INTERFACE_AXIS) {
        stems.push_back("y.mem");
        if (side) stems.push_back("side.mem");
        return stems;
    }
    for (const std::string& r : output_registers(outputs, rate)) stems.push_back(r + ".mem");
    if (channels)
        for (const char* c : {"x_channel.mem", "y_channel.mem"}) stems.push_back(c);
    return stems;
}

// One number a line in two's complement without leading zeros: at 16 bits -1 is ffff and 5 is 5.
// Masking cuts off the sign bits above the width, which would not fit the bench's memory.
std::string hex_lines(const std::vector<std::int64_t>& values, int bits) {
    std::string text;
    // A shift by 64 is undefined in C++, so the full width is a case of its own.
    const std::uint64_t mask = bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    char line[32];
    for (const std::int64_t v : values) {
        std::snprintf(line, sizeof line, "%llx\n", static_cast<unsigned long long>(static_cast<std::uint64_t>(v) & mask));
        text += line;
    }
    return text;
}

// A line is one output as the bench compares it, highest part first: sideband, hp lane, lp lane.
// This is the order of {m_side, m_axis_tdata} in the bench.
std::string lane_lines(const stream_vectors& v, int data_bits) {
    const int lane = tdata_lane_bits(data_bits);
    const auto lane_hex = [&](std::int64_t w, bool padded) {
        // The word sign-extended to the lane: its two's complement in `lane` bits.
        const std::uint64_t mask = lane >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << lane) - 1;
        const unsigned long long bits = static_cast<std::uint64_t>(w) & mask;
        char text[32];
        // A lane with anything written above it needs all its digits. With 16-bit lanes hp = 1 and
        // lp = 5 must read 10005; unpadded they would read 15. lane / 4 digits fit exactly because
        // the lane is a multiple of four bits.
        if (padded)
            std::snprintf(text, sizeof text, "%0*llx", lane / 4, bits);
        else
            std::snprintf(text, sizeof text, "%llx", bits);
        return std::string(text);
    };
    std::string lines;
    for (std::size_t k = 0; k < v.want.size(); ++k) {
        // The sideband above TDATA, whose top lane is then padded too.
        const bool side = !v.want_side.empty();
        // The sideband is the top part of the line and needs no padding of its own.
        if (side) {
            char text[32];
            std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(v.want_side[k]));
            lines += text;
        }
        lines += (v.want_hp.empty() ? lane_hex(v.want[k], side)
                                    : lane_hex(v.want_hp[k], side) + lane_hex(v.want[k], true)) +
                 "\n";
    }
    return lines;
}

// The benches open their files under these names, so whoever writes the vectors must build the
// names the same way: module m with x.mem gives m.x.mem.
std::string bench_file(const std::string& module, const char* stem) { return module + "." + stem; }

// Builds the bench as text from top to bottom: declarations, the module under test, the loading of
// the vectors, one loop over the lines, the verdict. cycles above zero selects the serial
// handshake. samples must be the number of lines in the vector files and at least 1, as the last
// index is samples - 1.
std::string testbench_module(const bench_design& b, int samples) {
    // One edge a line for the direct and pipelined modules; with `cycles`,
    // the serial module's handshake: a line at each edge where it is ready.
    const std::string& module = b.module;
    const bool serial = b.cycles > 0;
    const bool pairs = serial && b.rate == RATE_DECIMATE;  // the first sample of a pair takes one clock
    // The plain decimator's y_valid: high after an edge that wrote the
    // outputs, which ctrl's bit 2 marks.
    const bool strobed = !serial && b.rate == RATE_DECIMATE;
    const std::vector<std::string> names = output_registers(b.outputs, b.rate);
    const int top = b.data_bits - 1, last = samples - 1;
    // snprintf cuts what does not fit, so the module's name, whose length is not bounded here,
    // goes through put and never through buf. In the formats %% leaves a single % for Verilog's
    // own $display.
    char buf[768];
    std::string t;
    const auto put = [&t](const std::string& text) { t += text; };
    const std::string x_file = bench_file(module, "x.mem"), ctrl_file = bench_file(module, "ctrl.mem");
    std::vector<std::string> want;
    for (const std::string& n : names) want.push_back(bench_file(module, (n + ".mem").c_str()));
    const std::string want_files = listed(want);
    if (serial)
        put("// Self-checking test bench of the serial module " + module + ": one line of\n// " + x_file + " and " +
            ctrl_file + (pairs ? " (bit 2 the second of a pair, bit 1 rst, bit 0 en)" : " (bit 1 rst, bit 0 en)") +
            " at each rising edge where the\n"
            "// module is ready. A line with en high hands its sample in; until ready\n"
            "// is high again en stays high with another word at x, which the module\n"
            "// must not take, and the clocks from the sample to the next edge that\n"
            "// could take one are counted. Then the output\n"
            "// register is checked against the bit-true model's in\n// " +
            want_files + ".\n");
    else
        put("// Self-checking test bench of " + module + ": drives x, rst and en from\n// " + x_file + " and " +
            ctrl_file +
            (strobed ? " (bit 2 the edge writes the outputs, bit 1 rst, bit 0 en),\n// one clock edge a line, and checks"
                       " y_valid and\n"
                     : " (bit 1 rst, bit 0 en), one clock edge a line, and checks\n") +
            "// the output register after every edge against the bit-true model's in\n// " +
            want_files + ".\n");
    put("`default_nettype none\n\n");
    put("module tb_" + module + ";\n");
    // A line of ctrl is three bits wide only where bit 2 is used, for a decimator; otherwise it is
    // two.
    std::snprintf(buf, sizeof buf,
                  "    reg clk, rst, en;\n    reg signed [%d:0] x;\n    reg [%d:0] xs [0:%d];\n"
                  "    reg [%d:0] cs [0:%d];\n%s",
                  top, top, last, pairs || strobed ? 2 : 1, last,
                  serial ? "    wire ready;\n" : strobed ? "    wire y_valid;\n" : "");
    put(buf);
    // The expected words are declared unsigned. The comparison is of equal widths and so
    // unaffected, but the messages need $signed to print them as numbers.
    for (const std::string& n : names) {
        std::snprintf(buf, sizeof buf, "    wire signed [%d:0] %s;\n    reg [%d:0] %s_want [0:%d];\n", top, n.c_str(),
                      top, n.c_str(), last);
        put(buf);
    }
    // The channel counters, checked after every edge as the outputs are.
    const std::vector<std::string> counters =
        b.channels > 1 ? std::vector<std::string>{"x_channel", "y_channel"} : std::vector<std::string>{};
    for (const std::string& n : counters) {
        std::snprintf(buf, sizeof buf, "    wire [%d:0] %s;\n    reg [%d:0] %s_want [0:%d];\n", channel_bits(b.channels) - 1,
                      n.c_str(), channel_bits(b.channels) - 1, n.c_str(), last);
        put(buf);
    }
    put(serial ? "    integer i, errors, out, clocks;\n\n" : "    integer i, errors, out;\n\n");
    put("    " + module + " dut (.clk(clk), .rst(rst), .en(en), .x(x)" + (serial ? ", .ready(ready)" : ""));
    for (const std::string& n : names) put(", ." + n + "(" + n + ")");
    if (strobed) put(", .y_valid(y_valid)");
    for (const std::string& n : counters) put(", ." + n + "(" + n + ")");
    put(");\n\n    initial begin\n");
    put("        $readmemh(\"" + x_file + "\", xs);\n        $readmemh(\"" + ctrl_file + "\", cs);\n");
    for (std::size_t k = 0; k < names.size(); ++k)
        put("        $readmemh(\"" + want[k] + "\", " + names[k] + "_want);\n");
    for (const std::string& n : counters)
        put("        $readmemh(\"" + bench_file(module, (n + ".mem").c_str()) + "\", " + n + "_want);\n");
    put("        out = $fopen(\"" + bench_file(module, "out.txt") + "\", \"w\");\n        errors = 0;\n        clk = 1'b0;\n");
    std::snprintf(buf, sizeof buf, "        for (i = 0; i <= %d; i = i + 1) begin\n", last);
    put(buf);
    // Inputs change while the clock is low, 5 units before the rising edge, and results are read 1
    // unit after it. With the 4 units at the loop's end a clock takes 10.
    put("            x = xs[i];\n            rst = cs[i][1];\n            en = cs[i][0];\n");
    put("            #5 clk = 1'b1;\n            #1;\n");
    if (serial) {
        // clocks starts at 1 for the edge just given. The inverted sample at x makes a word taken
        // too early show up in later results.
        put("            clocks = 1;\n            rst = 1'b0;\n            en = 1'b1;\n            x = ~xs[i];\n");
        // Each turn is again 10 units and ends 1 unit after a rising edge, so the checks below see
        // the same moment whether or not it waited. An unknown ready counts as not ready.
        put("            while (ready !== 1'b1) begin\n                #4 clk = 1'b0;\n                #5 clk = 1'b1;\n"
            "                #1 clocks = clocks + 1;\n            end\n");
        // The first sample of a pair is only stored and leaves the module ready after one clock;
        // the second starts the computation and takes the full count. Lines with rst or without en
        // are left out of this check.
        if (pairs)
            std::snprintf(buf, sizeof buf,
                          "            if (cs[i][1:0] == 2'b01 && clocks != (cs[i][2] ? %d : 1)) begin\n"
                          "                errors = errors + 1;\n"
                          "                $display(\"line %%0d: the sample took %%0d clocks, expected %%0d\", i, clocks,"
                          " cs[i][2] ? %d : 1);\n"
                          "            end\n",
                          b.cycles, b.cycles);
        else
            std::snprintf(buf, sizeof buf,
                          "            if (cs[i] == 2'b01 && clocks != %d) begin\n                errors = errors + 1;\n"
                          "                $display(\"line %%0d: the sample took %%0d clocks, expected %d\", i, clocks);\n"
                          "            end\n",
                          b.cycles, b.cycles);
        put(buf);
        // Counted as the summary counts it: the clocks after the edge that
        // took rst until ready is high again.
        std::snprintf(buf, sizeof buf,
                      "            if (cs[i][1] && clocks != %d) begin\n                errors = errors + 1;\n"
                      "                $display(\"line %%0d: ready again %%0d clocks after rst, expected %d\", i, "
                      "clocks - 1);\n"
                      "            end\n",
                      b.clear_cycles + 1, b.clear_cycles);
        // clocks already counts the edge that took rst, so a clear of 8 cycles is compared with 9
        // and reported as clocks - 1.
        put(buf);
    }
    // Without rst, bit 2 alone decides, as it is set only for edges that write the outputs. !==
    // also fails on an unknown y_valid.
    if (strobed)
        put("            if (y_valid !== (!cs[i][1] && cs[i][2])) begin\n                errors = errors + 1;\n"
            "                $display(\"edge %0d: y_valid = %b, expected %b\", i, y_valid, !cs[i][1] && cs[i][2]);\n"
            "            end\n");
    const std::string step = serial ? "line" : "edge";
    // Compared with !==, so a register that is still unknown counts as an error instead of
    // slipping through as it would with !=.
    for (const std::string& n : names) {
        put("            if (" + n + " !== " + n + "_want[i]) begin\n                errors = errors + 1;\n");
        put("                $display(\"" + step + " %0d: " + n + " = %0d, expected %0d\", i, " + n + ", $signed(" +
            n + "_want[i]));\n            end\n");
    }
    // The counters are unsigned, so their expected values are printed without $signed.
    for (const std::string& n : counters) {
        put("            if (" + n + " !== " + n + "_want[i]) begin\n                errors = errors + 1;\n");
        put("                $display(\"" + step + " %0d: " + n + " = %0d, expected %0d\", i, " + n + ", " + n +
            "_want[i]);\n            end\n");
    }
    // out.txt gets the registers of each line in decimal, separated by spaces and in the order of
    // names, whether they were right or not.
    std::string format, args;
    for (const std::string& n : names) {
        format += format.empty() ? "%0d" : " %0d";
        args += ", " + n;
    }
    put("            $fdisplay(out, \"" + format + "\"" + args + ");\n");
    put("            #4 clk = 1'b0;\n        end\n        $fclose(out);\n");
    if (serial)
        std::snprintf(buf, sizeof buf,
                      "        if (errors == 0) $display(\"PASS: %d samples, %d cycles per sample\");\n"
                      "        else $display(\"FAIL: %%0d of %d samples differ\", errors);\n",
                      samples, b.cycles, samples);
    else
        std::snprintf(buf, sizeof buf,
                      "        if (errors == 0) $display(\"PASS: %d samples\");\n"
                      "        else $display(\"FAIL: %%0d of %d samples differ\", errors);\n",
                      samples, samples);
    put(buf);
    put("        $finish;\n    end\nendmodule\n\n`default_nettype wire\n");
    return t;
}

// The bench offers samples and accepts outputs at random moments and compares only the order and
// content of what comes out. samples and outputs must be the line counts of the vector files;
// clock_limit ends the loop if the module stops answering.
std::string stream_testbench_module(const bench_design& b, int samples, int outputs, long long clock_limit) {
    // The bench counts its clocks in a Verilog integer (32 bits).
    clock_limit = std::min(clock_limit, BENCH_CLOCK_LIMIT);
    const std::string& m = b.module;
    const bool both = b.outputs == OUTPUT_BOTH;
    const int top = b.data_bits - 1, lane = tdata_lane_bits(b.data_bits), tdata = both ? 2 * lane : lane;
    // With no outputs expected the memory still needs one valid index, so it is declared [0:0] and
    // stays unloaded.
    const int last = samples - 1, last_out = outputs > 0 ? outputs - 1 : 0;
    const stream_side sides{b.last, b.user_bits, b.channels};
    // word is the width of one line of y.mem: the sideband above one or two lanes.
    const int side = sides.bits(), word = tdata + side, given = sides.input_bits();
    const std::string x_file = bench_file(m, "x.mem"), ctrl_file = bench_file(m, "ctrl.mem"),
                      y_file = bench_file(m, "y.mem");
    char buf[1024];
    std::string t;
    // A chain's plain face: en and ready take a sample as the stream's
    // handshake does; y_valid shows each output, taken at once.
    const bool plain = b.ports == INTERFACE_PLAIN;
    // Only the connections and the header text differ much between the two faces. The bench keeps
    // the stream's signal names for both, so the loop and the checks are shared.
    if (plain)
        t += "// Self-checking test bench of the module " + m + " (en and ready, y_valid): offers\n// the samples of " +
             x_file + " with en low on random clocks (another\n// word at x then) and takes each output where y_valid is high; where\n// " +
             ctrl_file;
    else
        t += "// Self-checking test bench of the AXI4-Stream module " + m + ": offers the\n// samples of " + x_file +
             " with s_axis_tvalid low on random clocks (another\n"
             "// word at s_axis_tdata then) and m_axis_tready low on random clocks; where\n// " + ctrl_file;
    t += std::string("") +
         " has bit 0 set before a sample, waits for the outputs\n"
         "// above that bit, then resets. Every output handed over is checked in\n// order against " +
         y_file + ", and none may follow the last.\n";
    t += "`default_nettype none\n\nmodule tb_" + m + ";\n";
    // cs is 32 bits wide to hold the marks of stream_vectors_of, with bit 0 for the reset and bits
    // 31:1 for the count of outputs.
    std::snprintf(buf, sizeof buf,
                  "    reg aclk, aresetn, s_axis_tvalid, m_axis_tready;\n    reg signed [%d:0] s_axis_tdata;\n"
                  "    wire s_axis_tready, m_axis_tvalid;\n    wire [%d:0] m_axis_tdata;\n"
                  "    reg signed [%d:0] xs [0:%d];\n    reg [31:0] cs [0:%d];\n    reg [%d:0] want [0:%d];\n"
                  "    reg [31:0] rnd;\n    reg took, gave, done;\n    reg [%d:0] data;\n"
                  "    integer sent, got, errors, out, clocks, quiet;\n",
                  lane - 1, tdata - 1, top, last, last, word - 1, last_out, word - 1);
    t += buf;
    // The sideband: each sample's from side.mem, what comes out beside TDATA.
    std::string side_ports, side_in = "", side_out = "";
    if (side > 0) put(t, "    wire [%d:0] m_side;\n", side - 1);
    if (given > 0) put(t, "    reg [%d:0] ss [0:%d];\n    reg [%d:0] s_side;\n", given - 1, last, given - 1);
    const auto range = [](int high, int low) {
        return "[" + std::to_string(high) + ":" + std::to_string(low) + "]";
    };
    // The slices follow the layout of the vectors. With TLAST, two channel bits and three user
    // bits the output has TLAST at 0, TID at 2:1 and TUSER at 5:3, while the input has TUSER at
    // 3:1, since no channel is sent in.
    const int low = b.last ? 1 : 0, id = sides.id_bits();
    if (b.last) side_ports += ", .s_axis_tlast(s_side[0]), .m_axis_tlast(m_side[0])";
    if (id > 0) side_ports += ", .m_axis_tid(m_side" + range(low + id - 1, low) + ")";
    if (b.user_bits > 0)
        side_ports += ",\n        .s_axis_tuser(s_side" + range(given - 1, low) + "), .m_axis_tuser(m_side" +
                      range(side - 1, low + id) + ")";
    if (b.aclken) t += "    reg aclken;\n";
    t += "\n";
    if (plain) {
        put(t, "    wire signed [%d:0] y;\n", top);
        // The expected words are sign-extended to the lane, so the plain output must be too: 18
        // bits in a 24-bit lane repeat y[17] six times.
        t += lane > b.data_bits ? "    assign m_axis_tdata = {{" + std::to_string(lane - b.data_bits) + "{y[" + std::to_string(top) + "]}}, y};\n"
                                : "    assign m_axis_tdata = y;\n";
        // The plain module's reset is active high, the bench's aresetn active low, hence the
        // inversion.
        t += "    " + m + " dut (.clk(aclk), .rst(!aresetn), .en(s_axis_tvalid), .x(s_axis_tdata[" + std::to_string(top) +
             ":0]), .ready(s_axis_tready),\n        .y(y), .y_valid(m_axis_tvalid));\n\n";
    } else {
        t += "    " + m + " dut (.aclk(aclk), .aresetn(aresetn), .s_axis_tdata(s_axis_tdata), .s_axis_tvalid(s_axis_tvalid),\n"
             "        .s_axis_tready(s_axis_tready), .m_axis_tdata(m_axis_tdata), .m_axis_tvalid(m_axis_tvalid),\n"
             "        .m_axis_tready(m_axis_tready)" + side_ports + (b.aclken ? ", .aclken(aclken)" : "") + ");\n\n";
    }
    // With ACLKEN only its high edges transfer.
    const std::string enabled = b.aclken ? " && aclken" : "";
    // took, gave and data are read before the rising edge, since the module may change ready,
    // valid and data right after it. The 1 unit of delay lets signals that depend on the new
    // inputs settle first.
    t += "    // One clock: the inputs set, the handshakes as the edge will see them.\n"
         "    task tick;\n        begin\n            #1 took = s_axis_tvalid && s_axis_tready" + enabled + ";\n"
         "            gave = m_axis_tvalid && m_axis_tready" + enabled + ";\n            data = " +
         (side > 0 ? "{m_side, m_axis_tdata}" : "m_axis_tdata") + ";\n"
         "            #4 aclk = 1'b1;\n            #5 aclk = 1'b0;\n            clocks = clocks + 1;\n"
         "        end\n    endtask\n\n";
    t += "    initial begin\n";
    t += "        $readmemh(\"" + x_file + "\", xs);\n        $readmemh(\"" + ctrl_file + "\", cs);\n";
    if (given > 0) t += "        $readmemh(\"" + bench_file(m, "side.mem") + "\", ss);\n        s_side = 0;\n";
    if (b.aclken) t += "        aclken = 1'b1;\n";
    if (outputs > 0) t += "        $readmemh(\"" + y_file + "\", want);\n";
    t += "        out = $fopen(\"" + bench_file(m, "out.txt") + "\", \"w\");\n";
    // Two clocks in reset come before the first sample. rnd must not start at zero, because the
    // shifts and XORs below would keep it there.
    t += "        errors = 0;\n        sent = 0;\n        got = 0;\n        clocks = 0;\n        rnd = 32'h2545f491;\n"
         "        aclk = 1'b0;\n        aresetn = 1'b0;\n        s_axis_tvalid = 1'b0;\n        m_axis_tready = 1'b0;\n"
         "        s_axis_tdata = 0;\n        tick;\n        tick;\n        aresetn = 1'b1;\n        done = 1'b0;\n";
    std::snprintf(buf, sizeof buf, "        while (!done && clocks < %lld) begin\n", clock_limit);
    t += buf;
    t += "            rnd = rnd ^ (rnd << 13);\n            rnd = rnd ^ (rnd >> 17);\n            rnd = rnd ^ (rnd << 5);\n";
    // Each turn first withdraws the sample and inverts the data, then chooses. If a reset is
    // marked and its outputs have all arrived, it resets for one clock and clears the mark so that
    // this happens once. While a mark waits, nothing is offered; otherwise a sample is on offer in
    // seven turns of eight. The output side is ready in three of four.
    std::snprintf(buf, sizeof buf,
                  "            aresetn = 1'b1;\n            s_axis_tvalid = 1'b0;\n"
                  "            s_axis_tdata = ~s_axis_tdata;\n%s"
                  "            if (sent <= %d && cs[sent][0] && got == cs[sent][31:1]) begin\n"
                  "                aresetn = 1'b0;\n                cs[sent][0] = 1'b0;\n"
                  "            end else if (sent <= %d && !cs[sent][0] && rnd[2:0] != 3'd0) begin\n"
                  "                s_axis_tvalid = 1'b1;\n                s_axis_tdata = xs[sent];\n%s            end\n"
                  "            m_axis_tready = %s;\n%s            tick;\n",
                  given > 0 ? "            s_side = ~s_side;\n" : "", last, last,
                  given > 0 ? "                s_side = ss[sent];\n" : "", plain ? "1'b1" : "rnd[9:8] != 2'd0",
                  // aclken low on about one edge in four, with the sample on
                  // offer: the module must not take it there.
                  b.aclken ? "            aclken = rnd[12:11] != 2'd0;\n" : "");
    t += buf;
    // Handshakes seen during the reset clock do not count, so sent and got stay in step with the
    // vectors.
    t += "            if (aresetn && took) sent = sent + 1;\n            if (aresetn && gave) begin\n";
    // Each lane's word: the TDATA check below holds its sign extension too.
    t += both ? "                $fdisplay(out, \"%0d %0d\", $signed(data[" + std::to_string(top) + ":0]), $signed(data[" +
                    std::to_string(lane + top) + ":" + std::to_string(lane) + "]));\n"
              : "                $fdisplay(out, \"%0d\", $signed(data[" + std::to_string(top) + ":0]));\n";
    // The first test catches outputs beyond the last expected one, for which want has no entry.
    // With none expected it reads got > -1 and rejects any output.
    std::snprintf(buf, sizeof buf,
                  "                if (got > %d || data !== want[got]) begin\n                    errors = errors + 1;\n"
                  "                    $display(\"output %%0d: %%h, expected %%h\", got, data, want[got]);\n"
                  "                end\n                got = got + 1;\n            end\n"
                  "            done = sent > %d && got >= %d;\n        end\n",
                  outputs - 1, last, outputs);
    t += buf;
    t += "        // Nothing more may come out.\n        s_axis_tvalid = 1'b0;\n        m_axis_tready = 1'b1;\n";
    if (b.aclken) t += "        aclken = 1'b1;\n";
    // Ticks long enough for a late output to show: 10 cycles a sample gives 104 clocks, and a
    // module without a cycle count gets 256.
    std::snprintf(buf, sizeof buf,
                  "        for (quiet = 0; quiet < %d; quiet = quiet + 1) begin\n            tick;\n"
                  "            if (gave) begin\n                errors = errors + 1;\n"
                  "                $display(\"an output after the last: %%h\", data);\n            end\n        end\n",
                  b.cycles > 0 ? 4 * b.cycles + 64 : 256);
    t += buf;
    t += "        $fclose(out);\n";
    // The first case means the loop ran out of clocks, and its counts show how far the module
    // came; the other two are decided by errors once everything was taken and given.
    std::snprintf(buf, sizeof buf,
                  "        if (sent <= %d || got < %d) $display(\"FAIL: %%0d of %d samples taken, %%0d of %d outputs "
                  "given in %%0d clocks\", sent, got, clocks);\n"
                  "        else if (errors == 0) $display(\"PASS: %d samples, %d outputs\");\n"
                  "        else $display(\"FAIL: %%0d of %d outputs differ\", errors);\n",
                  last, outputs, samples, outputs, samples, outputs, outputs);
    t += buf;
    t += "        $finish;\n    end\nendmodule\n\n`default_nettype wire\n";
    return t;
}

}  // namespace wdf
