// The AXI4-Stream face every core gets (rtl/verilog_module.cpp, and the
// serial one in rtl/verilog_serial.cpp): its ports, the plain names the
// core's body reads (clk, rst, x), the handshakes qualified by ACLKEN, the
// skid buffer, TLAST and TUSER travelling with their sample, and TDATA from
// the output registers. A core says only when it takes a sample and when
// its output registers are loaded.
#pragma once

#include <string>

#include "rtl/verilog_module.h"

namespace wdf {

// AXI4-Stream data is whole bytes: a sample of W bits sits in a lane of W
// rounded up to bytes, sign-extended; with both outputs the high-pass lane
// is above the low-pass one.
inline int tdata_lane_bits(int data_bits) { return 8 * ((data_bits + 7) / 8); }

// The sideband a sample carries through the core: TLAST in bit 0 (where
// asked), TUSER above; 0 without either.
int side_bits(const verilog_design& v);

// The module's port list, then the wires that give its body the plain
// names (clk, rst, x), its output registers, out_valid (and out_second,
// which of the interpolator's two outputs is offered) and out_side; with a
// sideband in_side, what the sample offered carries.
std::string stream_ports_text(const verilog_design& v);

// What the core takes its samples from: s_axis_tvalid, with ACLKEN s_valid
// (it at an enabled edge), or with a skid buffer what the buffer or the
// port offers (in_valid, x from in_data).
const char* stream_valid(const verilog_design& v);

// Whether the output registers are free at an edge: empty, or handed over
// there (the interpolator's at its second output).
std::string stream_free(const verilog_design& v);

// The interpolator's out_second, in the core's clocked block under `free`.
std::string stream_second_text(const verilog_design& v, const char* free, const char* indent);

// The sideband of the sample the core takes: in_side, or decimating the
// pair's, side_first | in_side (a flag on either sample survives).
std::string taken_side(const verilog_design& v);

// The decimator's line that keeps the pair's first side, where the core
// stores the pair's first sample (empty without a sideband). With channels
// the sides of a turn back are kept (side_back_<k>), moved at every sample
// by sample_side_lines. The sideband holds the channel too: m_axis_tid.
std::string first_side_line(const verilog_design& v, const char* indent);
std::string sample_side_lines(const verilog_design& v, const char* indent);

// s_axis_tready: `takes`, the condition under which the core takes what is
// offered, or with a skid buffer the buffer's register and its loads.
std::string stream_ready_text(const verilog_design& v, const char* takes);

// The output stream's data, valid, TLAST and TUSER from the registers.
std::string stream_data_text(const verilog_design& v);

// The header's lines on ACLKEN, TLAST and TUSER.
std::string stream_header_text(const verilog_design& v);

}  // namespace wdf
