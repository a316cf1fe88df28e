// The lattice as a serial Verilog-2005 module: one word-parallel adder and
// subtractor steps through the adaptors' operations, one a clock, and
// computes exactly the bit-true model's numbers. A fixed schedule,
// generated from the report's words by running the signal flow
// (fixedpoint/signal_flow.h) in a scheduling arithmetic, sits in a ROM; the
// delays and the signals between adaptors sit in a RAM. Both are block RAMs
// on an iCE40, so the logic hardly grows with the order.
#pragma once

#include <string>
#include <vector>

#include "rtl/verilog_module.h"

namespace wdf {

// What the serial module is built of and how fast it goes.
struct serial_figures {
    int adder_bits;    // the one adder's width: the product's precision
    int operations;    // a sample's operations, waits for the RAM included
    int cycles;        // clock cycles from one sample taken to the next, en (or both valids and ready) held high
    int latency;       // clock cycles from a sample taken until its output is shown (or offered)
    int clear_cycles;  // from rst until ready
    int ram_words, ram_bits;
    int rom_words, rom_bits;
};

// At the decimating rate the figures are those of the second sample of a
// pair, which runs the operations (the first takes one clock). The
// AXI4-Stream interpolator hands its two outputs over one clock apart and
// takes the next sample only once both are out: a clock more a sample.
// With channels the RAM holds every channel's delays, and rst clears them
// one channel after another.
serial_figures serial_figures_of(const lattice_words& l, const word_format& f, output_choice outputs,
                                 sample_rate rate = RATE_FULL, port_interface ports = INTERFACE_PLAIN, int channels = 1);

// The module's text: ports clk, rst, en, x, ready and the output
// registers (output_registers), or the AXI4-Stream ports.
std::string verilog_serial_module(const verilog_design& v);

// A chain of half-band stages, each decimating (or interpolating) by two,
// on one serial datapath: the stages in signal order, each with its own
// words (the datapath works at the longest word's fraction bits), all of
// one data format; an AXI4-Stream module without sidebands.
struct serial_chain_design {
    std::vector<const lattice_words*> stages;
    word_format format;
    sample_rate rate;  // every stage's: RATE_DECIMATE or RATE_INTERPOLATE
    std::string module;
    std::vector<std::string> header;
    std::vector<std::string> stage_lines;  // a header line for each stage
};

struct serial_chain_figures {
    int adder_bits;
    std::vector<int> segment_operations;
    // Clocks for each output sample with a sample offered and the output
    // taken at every clock, and from the sample that completes an output
    // (the decimator's) or from a sample (the interpolator's first two)
    // until the output is offered.
    double cycles_per_output;
    int latency;
    int clear_cycles;
    int ram_words, ram_bits;
    int rom_words, rom_bits;
};

serial_chain_figures serial_chain_figures_of(const serial_chain_design& c);
std::string verilog_serial_chain_module(const serial_chain_design& c);

// Its test bench is testbench_module (rtl/testbench.h) with the module's
// cycles a sample.

}  // namespace wdf
