// wdf_rtl's figures: what the lattice costs in fixed point and how it
// behaves there.
#pragma once

#include <cstdio>

#include "fixedpoint/netlist.h"
#include "fixedpoint/limit_cycles.h"
#include "fixedpoint/noise.h"
#include "rtl_tool/rtl_design.h"

namespace wdf {

// The low-rate steps from a sample taken to its output shown in the
// output registers: the pipeline's (with channels, as its netlist has it).
int latency_of(const rtl_design& d);

// The names the figures and the Verilog header give the modes.
const char* quantize_title(quantize_mode mode);
const char* overflow_title(overflow_mode mode);
const char* output_title(output_choice outputs);

// "<report>: <approximation> <response>, order N, K-bit coefficient words"
void print_design_line(std::FILE* out, const rtl_design& d, const char* prefix);
// The data words and modes, one line.
void print_format_line(std::FILE* out, const rtl_design& d, const char* prefix);

hardware_count count_of(const rtl_design& d);
// The adders and the registers, two lines (pipelined: and the pipeline's;
// serial: and the serial datapath and its clocks a sample).
void print_count_lines(std::FILE* out, const rtl_design& d, const char* prefix);
// The pipeline's latency and the longest loop, two lines; none for direct.
void print_clocking_lines(std::FILE* out, const rtl_design& d, const char* prefix);

void print_figures(std::FILE* out, const rtl_design& d);

}  // namespace wdf
