// The lattice as one synthesizable Verilog-2005 module: the hardware netlist
// (fixedpoint/netlist.h) printed node by node, exactly the realization the
// bit-true model computes, every product as the shifts and additions of its
// CSD digits or its adder graph, one named variable per adder. The pipelined
// architecture is the same netlist with registers between its sections
// (fixedpoint/pipeline.h).
#pragma once

#include <string>
#include <vector>

#include "fixedpoint/netlist.h"

namespace wdf {

// The module's ports. plain: clk, rst (synchronous), en, x and the output
// registers. axis: AXI4-Stream, aclk, aresetn (active low, synchronous),
// s_axis_tdata/tvalid/tready in and m_axis_tdata/tvalid/tready out, with
// back-pressure: a sample is taken at an edge where s_axis_tvalid and
// s_axis_tready are high, an output given where m_axis_tvalid and
// m_axis_tready are; both outputs make m_axis_tdata the high-pass word above
// the low-pass one.
enum port_interface : int {
    INTERFACE_PLAIN = 0,
    INTERFACE_AXIS = 1,
};

struct verilog_design {
    const lattice_words* words;
    word_format format;
    output_choice outputs;
    std::string module;
    std::vector<std::string> header;  // comment lines naming where it came from
    architecture clocking = ARCHITECTURE_DIRECT;
    sample_rate rate = RATE_FULL;
    port_interface ports = INTERFACE_PLAIN;
    bool skid = false;  // AXI4-Stream: s_axis_tready from a register, a skid buffer of one sample
    // AXI4-Stream sidebands carried with their samples: TLAST, TUSER of
    // `user_bits` bits, and ACLKEN qualifying every transfer.
    bool last = false;
    int user_bits = 0;
    bool aclken = false;
    // Streams interleaved through the datapath (C-slow, fixedpoint/netlist.h):
    // the plain module then counts them in x_channel and y_channel.
    int channels = 1;
};

// The bits of a channel number.
int channel_bits(int channels);


// The module's text.
std::string verilog_module(const verilog_design& v);

}  // namespace wdf
