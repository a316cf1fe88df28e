// Timing and pin constraints beside the module: an SDC with its clock and,
// for a module whose en comes on one edge in N, the multicycle paths
// between the registers en loads; and a PCF template for the iCE40 flow
// (nextpnr-ice40), with the clock's frequency and a line for every pin of
// the module, to be given its package pin.
#pragma once

#include <string>
#include <vector>

#include "rtl/verilog_module.h"

namespace wdf {

struct module_port {
    std::string name;
    int bits;  // 1 for a scalar
    bool input;
};

// The module's ports in the order it declares them.
std::vector<module_port> module_ports(const verilog_design& v);

// The registers of a plain direct or pipelined module that load only at an
// edge with en high: the delays, the pipeline's, the decimator's pair and
// phase, and the outputs.
std::vector<std::string> enabled_registers(const verilog_design& v);

// The clock port's name: clk, or aclk for the stream.
const char* clock_port(const verilog_design& v);

// `enable_every`: en is high on one edge in that many (1: any edge).
std::string sdc_text(const verilog_design& v, double clock_mhz, int enable_every);
std::string pcf_text(const verilog_design& v, double clock_mhz);

}  // namespace wdf
