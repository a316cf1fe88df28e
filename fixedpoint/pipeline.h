// How the lattice is laid out in clocked hardware, known once: the model,
// the Verilog, the test bench's expected vectors and the figures all read
// the registers and the latency from here.
//
// The direct architecture evaluates both branches in one clock from the
// input x to the output register. The pipelined one registers the input,
// the output of every all-pass section (a feed-forward cut-set: a section's
// recursion stays within one clock, its delays untouched) and so each
// branch's output before the output sum; the shorter branch is given
// registers at its input so both branches' outputs are of the same sample.
// Every register moves with en, one sample an enabled edge, and rst clears
// them with the delays. A section at rest with zero input stays at rest and
// gives zero (a quantized zero is zero in every mode), so the zeros the
// registers hold after a reset pass through as zeros: the pipelined output
// register shows the direct output delayed by `latency` samples, with that
// many zeros first.
//
// The serial architecture steps one adder through the operations of a
// sample (rtl/verilog_serial.h); it adds no pipeline registers and its
// output register shows the direct outputs, so its plan is the direct one.
//
// At the half-band rates the sections run at the low rate (the polyphase
// form, fixedpoint/signal_flow.h), and so do the pipeline's registers: a
// pipelined decimator's stages move at the second input of each pair, an
// interpolator's at each input. The decimator's two input registers (the
// first of the pair, and the second of the pair before, which branch 1
// takes) are its pipeline's input, so it has no other; its latency counts
// outputs, an interpolator's inputs (two outputs each).
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "fixedpoint/bit_true.h"

namespace wdf {

enum architecture : int {
    ARCHITECTURE_DIRECT = 0,
    ARCHITECTURE_PIPELINED = 1,
    ARCHITECTURE_SERIAL = 2,
};

// The sample rates of a bireciprocal (half-band) lattice, whose first-order
// section is a plain delay and whose sections' inner adaptors are plain
// crossings: branch 2 is a function of z^-2 and branch 1 of z^-1 z^-2, so
// either can run at half the rate (the polyphase form).
enum sample_rate : int {
    RATE_FULL = 0,         // a sample in, a sample out
    RATE_DECIMATE = 1,     // two samples in, one out
    RATE_INTERPOLATE = 2,  // one sample in, two out
};

// The registers an architecture adds to the direct one, and its latency:
// the low-rate steps from taking a sample to showing its output, less the
// direct module's (which shows it at the step that takes the sample).
struct pipeline_plan {
    int sections[3];  // per branch (1, 2): its all-pass sections, the first-order one in branch 1 at the full rate
    int balance[3];   // per branch: registers at its input that balance it with the longer one
    int input;        // the input register: 1, or 0 where the decimator's input registers serve
    int latency;      // the input register and `channels` registers per section of the longer branch
    int channels;     // streams interleaved through the one datapath (1: one stream)
};

// With M channels (C-slow), every delay's loop holds M registers, one for
// each channel's state: the direct module's delays are chains of M, and the
// pipelined module's sections are cut into M stages, M - 1 registers inside
// each section and its output register. A section takes at most M steps
// (fewer where its input enters at a later stage), so the netlist knows the
// latency (fixedpoint/netlist.h: at most this plan's) and balances the
// branches at their outputs.
pipeline_plan plan_of(int order, architecture a, sample_rate r = RATE_FULL, int channels = 1);

// The most channels --channels takes.
constexpr int MAX_CHANNELS = 64;

// What the added registers hold: the input register and the balancing ones
// the data word (W bits), the sections' outputs the internal word (W + G).
struct pipeline_registers {
    int input, balancing, sections;
    int total, bits;
};
pipeline_registers registers_of(const pipeline_plan& p, const word_format& f);

// Outputs of the model and of the output registers per low-rate step:
// 1, or 2 interpolating.
inline int outputs_per_step(sample_rate r) { return r == RATE_INTERPOLATE ? 2 : 1; }

// Whether adaptor 0 and every section's inner adaptor are plain crossings.
bool is_half_band(const lattice_words& l);

// The bit-true model at a rate, the direct model's arithmetic throughout.
// Decimating, output m is the full-rate output 2m (the 1st, 3rd, 5th, ...):
// given at the second input of each pair, a final unpaired input giving
// none. Interpolating, each input x gives two outputs, the full-rate outputs
// on the zero-stuffed input x, 0: the sum (low-pass) or the difference
// (high-pass) of the branch outputs without the halving, which makes up the
// gain the zeros take away, each saturated to the data word. On that input
// one branch output of each pair is zero: the first is branch 2's (negated
// for the high-pass), the second branch 1's.
class rate_lattice {
public:
    rate_lattice(const lattice_words& l, const word_format& f, sample_rate r);

    void reset();
    // One input sample in; the outputs it completes in `out`, their count
    // returned (0 or 1 decimating, 2 interpolating, 1 at the full rate).
    int step(std::int64_t x, sample_out out[2]);

private:
    bit_true_lattice direct_;
    sample_rate rate_;
    bool odd_ = false;  // decimating: the first input of a pair is in
    sample_out kept_{0, 0};
};

// The bit-true model of an architecture at a rate, as its output registers
// show it: the rate's outputs, each low-rate step's delayed by the plan's
// latency in steps (zeros first).
// With M channels the input is M streams interleaved, sample n of channel
// n mod M: each channel its own lattice, the outputs interleaved as they
// come, the steps of all channels together delayed by the latency.
class clocked_lattice {
public:
    // `latency`: the steps the outputs are delayed by, the plan's where
    // negative (with channels, the netlist's).
    clocked_lattice(const lattice_words& l, const word_format& f, architecture a, sample_rate r = RATE_FULL,
                    int channels = 1, int latency = -1);

    void reset();
    // One input sample; the outputs it completes in `out`, their count returned.
    int step(std::int64_t x, sample_out out[2]);
    // At the full rate: the one output of each sample.
    sample_out step(std::int64_t x) {
        sample_out out[2];
        step(x, out);
        return out[0];
    }
    int latency() const { return latency_; }

private:
    std::vector<rate_lattice> rated_;  // by channel
    int latency_;
    int channel_ = 0;  // the channel of the next sample
    int next_ = 0;     // the oldest step in the line, the next to leave it
    std::vector<std::array<sample_out, 2>> line_;
};

// Half-band stages in a chain (a rate change by 2^k): each stage's low-pass
// outputs the next one's inputs, as they come.
class clocked_chain {
public:
    explicit clocked_chain(std::vector<clocked_lattice> stages) : stages_(std::move(stages)) {}
    // One input; the outputs of the last stage it completes, appended to `out`.
    void step(std::int64_t x, std::vector<std::int64_t>& out);
    void reset();

private:
    std::vector<clocked_lattice> stages_;
    std::vector<std::int64_t> now_, next_;
};

}  // namespace wdf
