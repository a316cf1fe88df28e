// A self-checking test bench for the module: the stimulus (an impulse, a
// step, a full-scale alternating sequence, a swept sine and pseudo-random
// samples, with en toggled and a reset in the middle), and the outputs the
// bit-true model expects after every clock edge.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fixedpoint/pipeline.h"
#include "rtl/verilog_module.h"

namespace wdf {

struct stimulus {
    std::vector<std::int64_t> x;
    std::vector<int> rst, en;  // per clock edge
    // One clock edge more.
    void add(std::int64_t sample, int reset, int enable) {
        x.push_back(sample);
        rst.push_back(reset);
        en.push_back(enable);
    }
};

stimulus standard_stimulus(int data_bits);

// What a bench is of: the module's name, its data word, outputs, rate
// and ports, and for the serial module its clocks a sample and from rst
// until it is ready (0 for the others).
struct bench_design {
    std::string module;
    int data_bits;
    output_choice outputs;
    sample_rate rate = RATE_FULL;
    port_interface ports = INTERFACE_PLAIN;
    int cycles = 0;
    int clear_cycles = 0;
    // The stream's sidebands: TLAST, TUSER bits, ACLKEN.
    bool last = false;
    int user_bits = 0;
    bool aclken = false;
    // Channels interleaved: the plain bench checks x_channel and y_channel too.
    int channels = 1;
};

// The sideband a stream bench gives each sample: TLAST in bit 0 (where
// asked) and TUSER above, pseudo-random from the sample's number.
struct stream_side {
    bool last = false;
    int user_bits = 0;
    int channels = 1;  // with several, the output carries its channel (m_axis_tid) above TLAST
    int id_bits() const { return channels > 1 ? channel_bits(channels) : 0; }
    // What the bench gives a sample (TUSER above TLAST), and what an
    // output carries (TUSER above the channel above TLAST).
    int input_bits() const { return (last ? 1 : 0) + user_bits; }
    int bits() const { return input_bits() + id_bits(); }
};

// The output registers (output_registers' order) after each edge: cleared
// by rst, the new outputs of the model of `clocking` at `rate` where en
// takes a sample that completes some, held otherwise.
std::vector<std::vector<std::int64_t>> expected_registers(const lattice_words& l, const word_format& f,
                                                          const stimulus& s, architecture clocking, sample_rate rate,
                                                          output_choice outputs, int channels = 1, int latency = -1);

// With channels, x_channel and y_channel after each edge: rst clears both,
// each sample taken moves x_channel on, and a step shows in y_channel the
// channel `latency` steps back.
std::vector<std::vector<std::int64_t>> expected_channels(const stimulus& s, sample_rate rate, int channels, int latency);

// Whether the serial decimator's take on each line runs its program: the
// second sample of a pair does, the first is only stored.
std::vector<int> program_takes(const stimulus& s, sample_rate rate, int channels = 1);

// The streaming bench's vectors: the samples (those of the stimulus not
// under rst), and per sample 1 where a reset comes before it, with the
// outputs the bench must have seen by then above that bit; the output
// words (m_axis_tdata: both outputs the high-pass word above the low-pass
// one) in the order the model gives them.
struct stream_vectors {
    std::vector<std::int64_t> x, ctrl;
    // With a sideband: each sample's, and each output's as the module hands
    // it over (decimating the OR of the pair's; interpolating both outputs
    // the sample's, TLAST on the second only). With channels the samples
    // are the channels' in turn, each channel its own lattice.
    std::vector<std::int64_t> side, want_side;
    // Every output handed over: the one output's word, or with both the
    // low-pass word and the high-pass one.
    std::vector<std::int64_t> want, want_hp;
};

// The expected outputs as the stream's TDATA: each word sign-extended to its
// byte lane, the high-pass lane above the low-pass one.
std::string lane_lines(const stream_vectors& v, int data_bits);
stream_vectors stream_vectors_of(const lattice_words& l, const word_format& f, const stimulus& s, sample_rate rate,
                                 output_choice outputs, stream_side side = {});

// The bench's vector files: "x.mem", "ctrl.mem", then the expected
// outputs: for plain ports one file per output register ("y.mem",
// "y0_lp.mem", ...), for the stream "y.mem" (its words the sideband above
// TDATA), and with a sideband "side.mem" last.
std::vector<std::string> bench_vector_stems(output_choice outputs, sample_rate rate, port_interface ports,
                                            bool side = false, bool channels = false);

// A file of the bench of `module`, named after it so that benches of
// several modules share a directory: "<module>.<stem>" (tb.v, x.mem,
// ctrl.mem, y.mem, y_lp.mem, y_hp.mem, out.txt). The dot is in no module
// name, so no module's file is another's.
std::string bench_file(const std::string& module, const char* stem);

// The test bench module "tb_<module>", reading the vector files x.mem,
// ctrl.mem and y.mem (y_lp.mem and y_hp.mem with both outputs) of its
// module from the directory it runs in, writing every output it sees to its
// out.txt, and ending with "PASS: N samples" or "FAIL: ...". One clock
// edge a line for the direct and pipelined modules. With `cycles` (the
// serial module's clocks a sample), one line each time the module is
// ready: a line with en high hands its sample in and waits until ready
// again, `cycles` - 1 clocks later, meanwhile holding en high with another
// word at x, which the module must not take; every line's output is checked
// once the module is ready again, and a line with rst takes `clear_cycles`
// clocks to ready.
std::string testbench_module(const bench_design& b, int samples);

// The streaming bench "tb_<module>" of an AXI4-Stream module: it offers the
// samples of x.mem with s_axis_tvalid low on random clocks (and another
// word at s_axis_tdata then), holds m_axis_tready low on random clocks,
// resets where ctrl.mem says once the outputs before are out, and checks
// every output handed over against y.mem in order, and that none follows
// the last; "PASS: N samples, M outputs" or "FAIL: ...". With plain ports
// (a chain's plain face: clk, rst, en, x, ready, y, y_valid) en and ready
// are that handshake, and every output is taken where y_valid is high.
std::string stream_testbench_module(const bench_design& b, int samples, int outputs, long long clock_limit);
// The most clocks a stream bench runs: its count is a Verilog integer.
constexpr long long BENCH_CLOCK_LIMIT = 2000000000LL;

// The vector files: one hexadecimal two's-complement word a line.
std::string hex_lines(const std::vector<std::int64_t>& values, int bits);

}  // namespace wdf
