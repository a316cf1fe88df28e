// wdf_rtl's command line.
#pragma once

#include <cstdio>
#include <string>

#include "fixedpoint/pipeline.h"
#include "rtl/verilog_module.h"

namespace wdf {

struct rtl_options {
    const char* report;
    int data_bits;  // DATA_BITS_AUTO: the fewest that reach the stop band of --answers
    int guard_bits;  // -1: the fewest the headroom needs
    int quantize;    // a quantize_mode
    int overflow;    // an overflow_mode
    int output;      // an output_choice, or -1: the report's response
    const char* simulate;
    const char* verilog;
    const char* module;
    const char* testbench;
    int architecture;  // an architecture
    int rate;          // a sample_rate
    int multipliers;   // a multiplier_form
    int dsp_products;  // with MULTIPLIERS_DSP, at most this many products in hard multipliers (-1: all)
    int ports;         // a port_interface
    const char* answers;  // the ten answers the design was made from, or null
    bool help;
    bool version;
    bool axis_skid;  // s_axis_tready from a register, a skid buffer taking the sample it lets in
    int channels;    // streams interleaved through the one datapath
    bool axis_last;  // TLAST carried with its sample
    int axis_user;   // TUSER bits carried with their sample (0: none)
    bool aclken;     // ACLKEN qualifying the stream's transfers
    const char* constraints;  // the SDC file, or null
    const char* pcf;          // the PCF template, or null
    const char* c_header;     // the C99 header, or null
    const char* vhdl;         // the VHDL entity, or null
    int c_multiply;           // a c_multiply
    double clock_mhz;         // their clock
    int enable_every;         // en high on one edge in this many
};

// The words of --quantize, --overflow, --output and --architecture, indexed by the mode or
// output they choose; the Verilog's header names its options by them too.
constexpr const char* QUANTIZE_NAMES[] = {"truncate", "round", "magnitude"};
constexpr const char* OVERFLOW_NAMES[] = {"saturate", "wrap"};
constexpr const char* OUTPUT_NAMES[] = {"lp", "hp", "both"};
constexpr const char* ARCHITECTURE_NAMES[] = {"direct", "pipelined", "serial"};
constexpr const char* RATE_NAMES[] = {"full", "decimate", "interpolate"};
constexpr const char* INTERFACE_NAMES[] = {"plain", "axis"};
static_assert(QUANTIZE_TRUNCATE == 0 && QUANTIZE_ROUND == 1 && QUANTIZE_MAGNITUDE == 2, "QUANTIZE_NAMES");
static_assert(OVERFLOW_SATURATE == 0 && OVERFLOW_WRAP == 1, "OVERFLOW_NAMES");
static_assert(OUTPUT_LP == 0 && OUTPUT_HP == 1 && OUTPUT_BOTH == 2, "OUTPUT_NAMES");
static_assert(MULTIPLIERS_CSD == 0 && MULTIPLIERS_GRAPH == 1 && MULTIPLIERS_DSP == 2, "MULTIPLIER_NAMES");
static_assert(RATE_FULL == 0 && RATE_DECIMATE == 1 && RATE_INTERPOLATE == 2, "RATE_NAMES");
static_assert(INTERFACE_PLAIN == 0 && INTERFACE_AXIS == 1, "INTERFACE_NAMES");
static_assert(ARCHITECTURE_DIRECT == 0 && ARCHITECTURE_PIPELINED == 1 && ARCHITECTURE_SERIAL == 2, "ARCHITECTURE_NAMES");

// The ranges --data-bits and --guard-bits take: a data word of a sign and
// at least one fraction bit, and each within the exact 64-bit arithmetic;
// their sum with the report's coefficient bits is bounded once the report
// is read (MAX_WORD_BITS_TOTAL).
constexpr int MIN_DATA_BITS = 2;
constexpr int MAX_DATA_BITS = 60;
constexpr int MAX_GUARD_BITS = MAX_WORD_BITS_TOTAL - MIN_DATA_BITS;
constexpr int DEFAULT_DATA_BITS = 16;
// --data-bits auto.
constexpr int DATA_BITS_AUTO = MIN_DATA_BITS - 1;
// --axis-user.
// With TLAST and the channel (at most 7 bits), a sideband a bench holds in 64 bits.
constexpr int MAX_AXIS_USER_BITS = 32;
// --clock-mhz and --enable-every.
constexpr double DEFAULT_CLOCK_MHZ = 100;
constexpr int MAX_ENABLE_EVERY = 1 << 20;

// --help.
const std::string& rtl_usage();

// False after a refusal on `err`.
bool parse_rtl_options(int argc, char** argv, rtl_options& o, std::FILE* err);

}  // namespace wdf
