// The lattice as a serial Verilog-2005 module: one word-parallel adder and
// subtractor steps through the adaptors' operations, one a clock, and
// computes exactly the bit-true model's numbers. A fixed schedule,
// generated from the report's words by running the signal flow
// (fixedpoint/signal_flow.h) in a scheduling arithmetic, sits in a ROM; the
// delays and the signals between adaptors sit in a RAM. Both are block RAMs
// on an iCE40, so the logic hardly grows with the order.
#pragma once

#include <string>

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

// Its test bench is testbench_module (rtl/testbench.h) with the module's
// cycles a sample.

}  // namespace wdf
