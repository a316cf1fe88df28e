// The lattice as hardware: one netlist of adders and subtractors, shifts,
// quantizers, limiters and registers, each with its width, built once from
// the signal flow (fixedpoint/signal_flow.h) for a word format, an
// architecture, a rate and the outputs. Everything that describes the
// hardware reads it: the adder count and the longest loop below, the
// Verilog printer (rtl/verilog_module.cpp), and the test that evaluates it
// against the bit-true model.
//
// A node is one wire: its value is formed from at most two operands, each
// another node shifted left by some places (zeros below) and brought to the
// node's width (sign-extended, or its low bits). Nodes are in the order the
// flow forms them, each after what it reads. Registers hold a value from one
// low-rate step to the next: a register's node is a source of the flow, its
// `next` the node it loads.
#pragma once

#include <string>
#include <vector>

#include "fixedpoint/pipeline.h"

namespace wdf {

enum node_kind : int {
    NODE_SOURCE,       // a port or a register's output
    NODE_CONSTANT,     // `constant`
    NODE_WIRE,         // operand a
    NODE_ADD,          // a + b
    NODE_SUBTRACT,     // a - b
    NODE_SHIFT_RIGHT,  // a >> `shift`, exact (the low bits are zeros)
    NODE_HIGH_BITS,    // a's bits from `shift` up: the fraction bits below dropped
    NODE_TOWARD_ZERO,  // a + (a < 0 ? `constant` : 0): a negative value raised before its low bits go
    NODE_LIMIT,        // a to the node's width: saturated, or wrapped where `wrap`
    NODE_MULTIPLY,     // a * `constant`: a hard multiplier
};

// Where a value's binary point is.
enum node_scale : int {
    AT_SIGNAL = 0,   // at the data word's fraction bits
    WIDENED = 1,     // a signal standing for itself at the product's precision (K zeros below)
    AT_PRODUCT = 2,  // at the product's precision: K fraction bits more
};

struct node_operand {
    int node = -1;
    int shift = 0;  // left, zeros below
};

// The part of the hardware a node belongs to, for the printers' layout.
enum block_kind : int {
    BLOCK_INPUTS,       // the branches' inputs at the internal word
    BLOCK_BRANCH,       // the start of branch `index`
    BLOCK_FIRST_ORDER,  // the first-order section
    BLOCK_SECTION,      // second-order section `index`
    BLOCK_ADAPTOR,      // adaptor `index`
    BLOCK_OUTPUT,       // the output sum (A1 + A2) / 2, `index` 0, or (A1 - A2) / 2, 1
    BLOCK_FIRST_OUT,    // the interpolator's first output (branch 2's)
    BLOCK_SECOND_OUT,   // its second (branch 1's)
};

struct netlist_block {
    block_kind kind;
    int index;
};

// Within an adaptor with a product, the order its lines are laid out in:
// its sums, then both waves' quantizations, then both limits.
enum node_group : int {
    GROUP_FORMED = 0,
    GROUP_QUANTIZING = 1,
    GROUP_LIMITING = 2,
};

struct net_node {
    node_kind kind;
    std::string name;
    int bits;
    node_scale scale = AT_SIGNAL;
    node_operand a, b;
    int shift = 0;            // NODE_SHIFT_RIGHT, NODE_HIGH_BITS
    long long constant = 0;   // NODE_CONSTANT, NODE_TOWARD_ZERO, NODE_MULTIPLY
    bool wrap = false;        // NODE_LIMIT
    int block = -1;           // the block it is printed in
    node_group group = GROUP_FORMED;
    int adaptor = -1;         // the adaptor it belongs to, or -1
    bool quantizer = false;   // a rounding of a product or a correction of a wave toward zero
};

enum register_kind : int {
    REGISTER_DELAY,     // a delay of the filter, s_<adaptor>
    REGISTER_PIPELINE,  // the pipeline's input, balancing and section registers
    REGISTER_OUTPUT,    // an output register, at the data word
    REGISTER_STAGE,     // with channels, a value handed from one stage of a section to the next
};

struct net_register {
    register_kind kind;
    int node;   // its output, a NODE_SOURCE
    int next;   // the node it loads, or -1 for one loaded by the ports' logic (the decimator's pair)
    int depth;  // the low-rate steps from the sample taken to it: 1 in the direct module
    int adaptor = -1;  // a delay's adaptor
    int section = -1;  // a pipeline register's section, where it holds a section's output
    // With channels in a stream, the node a delay loads instead where a
    // bubble (no sample) reaches its section's end: its own state, handed
    // on by stage registers, so that the bubble's channel keeps it. -1: none.
    int hold = -1;
};

struct hardware_netlist {
    const lattice_words* words;
    word_format format;
    architecture clocking;
    sample_rate rate;
    output_choice outputs;
    pipeline_plan plan;
    std::vector<net_node> nodes;
    std::vector<netlist_block> blocks;
    // In the order the low-rate step loads them: the delays as the flow
    // forms their next values, then the pipeline's, then the outputs.
    std::vector<net_register> registers;
    int input;  // the port x, a NODE_SOURCE of the data word
    int channels = 1;      // streams interleaved (C-slow)
    int latency = 0;       // the low-rate steps from a sample taken to its output shown (the plan's with one channel)
    int stage_adders = 0;  // with channels, pipelined: the most adders a stage of a section holds
    // The branch inputs at the data word: the port, the input register, a
    // balancing register or the decimator's pair (`pair` then names x_first
    // and x_second).
    int pair[2] = {-1, -1};
};

// The names of the output registers of one low-rate step, in the order the
// model gives them: y (or y_lp and y_hp); interpolating y0 and y1 (y0_lp,
// y0_hp, y1_lp, y1_hp).
std::vector<std::string> output_registers(output_choice outputs, sample_rate r);

// With M channels every delay's loop holds M registers (pipeline.h): in
// the direct module a chain of M (s_i read, s_i_1 ... s_i_<M-1> behind it),
// in the pipelined one a delay register and M - 1 stage registers inside
// its section, whose nodes are placed as soon as they can be in stages of
// at most `stage_adders` adders (the fewest that fit), each value a later
// stage reads handed on by a stage register (<name>_st<k>).
// `bubbles`: the pipelined module moves with a stream that has gaps, so
// every delay gets its hold. The registers' depths are then the steps from
// the input to them, stage by stage.
hardware_netlist build_netlist(const lattice_words& l, const word_format& f, output_choice outputs,
                               architecture a = ARCHITECTURE_DIRECT, sample_rate r = RATE_FULL, int channels = 1,
                               bool bubbles = false);

// The most adders in series between two registers (or from an input).
int longest_stage_of(const hardware_netlist& n);

// The register each node is the output of, or -1 (by node).
std::vector<int> register_of_source(const hardware_netlist& n);

// Whether each node holds zero at every step from a reset on: a register
// whose next value is formed from zeros alone (a delay closed on itself) and
// what is formed from such registers alone.
std::vector<bool> zero_nodes(const hardware_netlist& n);

// Whether each node is an adder a synthesizer keeps: a sum, a difference,
// a rounding or a correction toward zero, but not x + 0, x - 0 or 0 + x
// (0 - x still negates).
std::vector<bool> adder_nodes(const hardware_netlist& n, const std::vector<bool>& zero);

// Whether each node, and each register, affects an output register.
struct netlist_liveness {
    std::vector<bool> node, reg;
};
netlist_liveness live_parts(const hardware_netlist& n, const std::vector<bool>& zero);

// What the lattice costs as built: two-operand adders and subtractors, and
// registers, as a synthesizer keeps them from the netlist.
struct hardware_count {
    int adaptors;     // adders of all adaptors, their quantizers included
    int quantizers;   // of those, the quantizers' adders (of the products or the waves)
    int outputs;      // the outputs' sums and their quantizers
    int total;
    int delays;       // delay registers that affect an output
    int delay_bits;   // their bits: W + G each
    int output_bits;  // the output registers' bits: W each
    int multipliers;  // hard multipliers that affect an output
    int multiplier_wave_bits, multiplier_word_bits;  // the widest of their operands
};
hardware_count count_of(const hardware_netlist& n);

// The adders adaptor i keeps (none where it affects no output).
int adaptor_adders(const hardware_netlist& n, int i);

// Whether adaptor i affects an output.
bool adaptor_live(const hardware_netlist& n, int i);

// The products' adders of the adaptors that affect an output, were they
// built in the given form (MULTIPLIERS_DSP: as built, the products left out
// of the hard multipliers being adder graphs).
int multiplier_adders(const hardware_netlist& n, multiplier_form form);

// The longest chain of adders in series from a delay of a section to a
// delay of the same section: the recursion's own path, which bounds the
// clock period however the sections are pipelined. `section` is 0 for the
// first-order section, -1 where no delay affects an output.
struct longest_loop {
    int adders;
    int section;
};
longest_loop longest_loop_of(const hardware_netlist& n);

// The netlist evaluated: the registers' values (two's complement at their
// widths), one low-rate step at a time, as the hardware computes them.
class netlist_machine {
public:
    explicit netlist_machine(const hardware_netlist& n);
    void reset();
    // Sets the input port (and the decimator's pair registers where given),
    // evaluates every node and loads every register.
    void step(long long x, long long first = 0, long long second = 0);
    // A register's value after the step, by its index in `registers`.
    long long value(int reg) const { return reg_[static_cast<std::size_t>(reg)]; }

private:
    const hardware_netlist& n_;
    std::vector<int> register_of_;  // by node: the register it is the output of
    std::vector<long long> node_, reg_;
};

}  // namespace wdf
