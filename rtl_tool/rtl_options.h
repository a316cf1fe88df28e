// wdf_rtl's command line.
#pragma once

#include <cstdio>

#include "fixedpoint/bit_true.h"

namespace wdf {

struct rtl_options {
    const char* report;
    int data_bits;
    int guard_bits;  // -1: the fewest the headroom needs
    quantize_mode quantize;
    overflow_mode overflow;
    int output;  // an output_choice, or -1: the report's response
    const char* simulate;
    const char* verilog;
    const char* module;
    const char* testbench;
    bool help;
};

extern const char* const RTL_USAGE;

// False after a refusal on `err`.
bool parse_rtl_options(int argc, char** argv, rtl_options& o, std::FILE* err);

}  // namespace wdf
