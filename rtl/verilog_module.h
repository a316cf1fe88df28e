// The lattice as one synthesizable Verilog-2005 module: exactly the
// realization the bit-true model computes, every product written as the
// shifts and additions of its CSD digits, one named wire per adder. The
// pipelined architecture is the same signal flow with registers between its
// sections (fixedpoint/pipeline.h).
#pragma once

#include <string>
#include <vector>

#include "fixedpoint/pipeline.h"

namespace wdf {

struct verilog_design {
    const lattice_words* words;
    word_format format;
    output_choice outputs;
    std::string module;
    std::vector<std::string> header;  // comment lines naming where it came from
    architecture clocking = ARCHITECTURE_DIRECT;
};

// The module's text.
std::string verilog_module(const verilog_design& v);

}  // namespace wdf
