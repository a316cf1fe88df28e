// The lattice as one synthesizable VHDL-2008 entity: the hardware netlist
// (fixedpoint/netlist.h) printed node by node, beside the Verilog printer
// (rtl/verilog_module.cpp), with ieee.numeric_std alone: the same ports,
// names, registers and latency as the Verilog module. The products, their
// widths and their quantization come from the netlist; this file holds only
// how VHDL spells them.
#pragma once

#include <string>

#include "rtl/testbench.h"
#include "rtl/verilog_module.h"

namespace wdf {

// Whether `v` can be printed in VHDL yet: the direct and pipelined
// architectures with plain ports and one channel. False with the reason.
bool vhdl_supports(const verilog_design& v, std::string& why);

// The entity and its architecture.
std::string vhdl_module(const verilog_design& v);

// Whether `name` is a VHDL basic identifier that is no VHDL-2008 reserved
// word (case does not matter in VHDL).
bool is_vhdl_name(const std::string& name);

// The self-checking bench "tb_<module>" of a plain direct or pipelined
// module, the VHDL twin of testbench_module: one clock edge a line of the
// same vector files (x.mem, ctrl.mem and the outputs' files), every output
// register (and the decimator's y_valid) checked after every edge; it
// reports "PASS: N samples" or "FAIL: ...".
std::string vhdl_testbench(const bench_design& b, int samples);

}  // namespace wdf
