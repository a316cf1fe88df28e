/*
 * Turns the command line into an rtl_options through one constant table, whose entries tie an
 * option's spelling and help text to the struct member it sets and, where it has them, to the
 * values it admits. The parser and the help text are both driven by that table, so an option added
 * there reaches both. Defaults are not part of it: parse_rtl_options writes them into the struct
 * before parsing, and the help repeats them as prose, so a changed default has to be edited in
 * both places. Rules that join two options, such as those for --c with several channels, are left
 * to the code that runs after parsing.
 */
#include "rtl_tool/rtl_options.h"

#include <iterator>
#include <string>

#include "common/messages.h"
#include "common/option_table.h"
#include "rtl/c_header.h"
#include "rtl/verilog_names.h"

namespace wdf {

namespace {

// The check handed to the --module entry, so a name that is no Verilog name is told apart while
// the options are read. The same string later becomes part of the test bench's file names. It says
// nothing about C: run_rtl tests the name again with is_c_name when --c is given.
bool module_name(const char* text) { return is_verilog_name(text); }

using entry = option_entry<rtl_options>;
using O = rtl_options;

// In the order of --help.
constexpr entry RTL_ENTRIES[] = {
    whole_or_word_option("--data-bits", &O::data_bits, MIN_DATA_BITS, MAX_DATA_BITS, "auto", "W",
                         "input and output words of W bits, W - 1 of them fraction\n"
                         "bits (default 16; Q1.15); auto: the fewest whose\n"
                         "bit-true stop band reaches the attenuation of --answers\n"),
    whole_option("--guard-bits", &O::guard_bits, 0, MAX_GUARD_BITS, "G",
                 "extra integer bits of the internal signals (default: the\n"
                 "fewest that guarantee no overflow for any input)\n"),
    choice_option("--quantize", &O::quantize, QUANTIZE_NAMES, "MODE",
                  "how results drop their extra fraction bits: truncate\n"
                  "(each product alpha * d, toward minus infinity), round\n"
                  "(each product, to nearest, halves up) or magnitude (the\n"
                  "default: products exact, each adaptor output wave\n"
                  "truncated toward zero, which leaves no limit cycle with\n"
                  "saturation); the output's halving drops its bit alike\n"),
    choice_option("--overflow", &O::overflow, OVERFLOW_NAMES, "MODE",
                  "adaptor outputs beyond the internal word: saturate (the\n"
                  "default) or wrap (two's complement); the output word always\n"
                  "saturates\n"),
    choice_option("--output", &O::output, OUTPUT_NAMES, "WHICH", "lp, hp or both (default: the report's response)\n"),
    file_option("--simulate", &O::simulate, "FILE",
                "the bit-true model on FILE (- for the standard input): one\n"
                "input sample a line, a signed integer of the data word; one\n"
                "output sample a line (low-pass and high-pass with both): with\n"
                "--interface plain the output registers after each sample\n"
                "(pipelined: the latency's zeros first), with axis the\n"
                "stream the module hands over (no zeros)\n",
                EXPECT_INPUT_FILE),
    file_option("--verilog", &O::verilog, "FILE",
                "the same realization as a synthesizable Verilog-2005 module:\n"
                "clk, rst (synchronous, clears the delays), en, x, and the\n"
                "registered output y (y_lp and y_hp with both); every\n"
                "product as shifts and adds, or one multiplication\n"
                "(--multipliers)\n"),
    text_option("--module", &O::module, "NAME", EXPECT_MODULE_NAME, module_name,
                "the module's name (default wdf_lattice)\n"),
    directory_option("--testbench", &O::testbench, "DIR",
                     "a self-checking test bench in DIR with the module and its\n"
                     "vectors from the bit-true model (files named after the\n"
                     "module), written whole or not at all; run it with cd DIR &&\n"
                     "iverilog -g2005 -o sim NAME.tb.v NAME.v && vvp sim\n"),
    choice_option("--architecture", &O::architecture, ARCHITECTURE_NAMES, "ARCH",
                  "the module's clocking: direct (the default:\n"
                  "the whole lattice in one clock from x to the output\n"
                  "register, a sample every clock), pipelined (registers\n"
                  "at the input, after every all-pass section and so before\n"
                  "the output sum, the shorter branch balanced: the direct\n"
                  "output delayed by the latency the figures print, as\n"
                  "--simulate shows it) or serial (one adder steps through\n"
                  "the adaptors' operations, one a clock: a sample every N\n"
                  "clocks, N in the summary, handed in while an output\n"
                  "ready is high)\n"),
    choice_option("--rate", &O::rate, RATE_NAMES, "RATE",
                  "for a bireciprocal (half-band) report, the rates: full\n"
                  "(the default: a sample in, a sample out), decimate (two\n"
                  "samples in, one out: the full-rate outputs 1, 3, 5, ...,\n"
                  "none for a final unpaired input; both bands with --output\n"
                  "both) or interpolate (one sample in, two out: the\n"
                  "full-rate outputs on the input with a zero after each\n"
                  "sample, without the halving, saturated to the data\n"
                  "word), the branches at the low rate in the module\n"),
    choice_option("--interface", &O::ports, INTERFACE_NAMES, "IO",
                  "the module's ports: plain (the default: clk, rst, en, x\n"
                  "and the output registers) or axis (AXI4-Stream: aclk,\n"
                  "aresetn, s_axis_tdata/tvalid/tready, m_axis_tdata/\n"
                  "tvalid/tready with back-pressure; TDATA in whole bytes,\n"
                  "each word sign-extended in its own byte lane, with both\n"
                  "outputs the high-pass lane above the low-pass one)\n"),
    whole_option("--channels", &O::channels, 1, MAX_CHANNELS, "M",
                 "M independent streams through one datapath, interleaved:\n"
                 "sample n is channel n mod M's, for --simulate and the\n"
                 "module alike (C-slow: every delay's loop holds M registers,\n"
                 "the pipelined sections cut into M stages, the serial\n"
                 "module's RAM holding every channel's delays; the plain\n"
                 "module counts the channels in x_channel and y_channel, the\n"
                 "stream gives each output's in m_axis_tid; default 1)\n"),
    flag_option("--axis-skid", nullptr, &O::axis_skid,
                "with --interface axis, s_axis_tready from a register: a\n"
                "skid buffer of one sample takes the sample it lets in\n"
                "while the module cannot, so no path runs from\n"
                "m_axis_tready to s_axis_tready\n"),
    flag_option("--axis-last", nullptr, &O::axis_last,
                "with --interface axis, s_axis_tlast and m_axis_tlast: each\n"
                "output carries its sample's TLAST (decimating, the OR of\n"
                "the pair's; interpolating, with the second output)\n"),
    whole_option("--axis-user", &O::axis_user, 1, MAX_AXIS_USER_BITS, "N",
                 "with --interface axis, s_axis_tuser and m_axis_tuser of N\n"
                 "bits, carried as TLAST is (interpolating, with both\n"
                 "outputs)\n"),
    flag_option("--aclken", nullptr, &O::aclken,
                "with --interface axis, an aclken input: a transfer happens\n"
                "only at an edge with aclken high\n"),
    file_option("--constraints", &O::constraints, "FILE",
                "timing constraints for the module as an SDC file: its\n"
                "clock (--clock-mhz) and, with --enable-every, the multicycle\n"
                "paths between the registers en loads\n"),
    file_option("--pcf", &O::pcf, "FILE",
                "a PCF template for nextpnr-ice40: the clock's frequency and\n"
                "a set_io line for every pin, to be given its package pin\n"),
    file_option("--vhdl", &O::vhdl, "FILE",
                "the same realization as a VHDL-2008 entity (numeric_std\n"
                "only) with the Verilog module's ports, names and latency;\n"
                "with --testbench its VHDL bench beside the vectors; the\n"
                "direct and pipelined architectures with plain ports\n"),
    file_option("--c", &O::c_header, "FILE",
                "the filter as one C99 header for a processor: a state\n"
                "struct, an init function and step functions for one\n"
                "sample and a block, bit-exact with --simulate of the\n"
                "direct module, in fixed-width integers (no heap, no\n"
                "floating point, no division)\n"),
    choice_option("--c-multiply", &O::c_multiply, C_MULTIPLY_NAMES, "FORM",
                  "how --c writes each product: shifts (the default: the\n"
                  "adder graph's shifts and additions) or multiply (one\n"
                  "integer multiplication by the word's odd part)\n"),
    number_option("--clock-mhz", &O::clock_mhz, "F",
                  "the clock of --constraints and --pcf in MHz (default 100)\n"),
    whole_option("--enable-every", &O::enable_every, 1, MAX_ENABLE_EVERY, "N",
                 "for --constraints of a plain direct or pipelined module:\n"
                 "en is high on one clock edge in N, so every path between\n"
                 "the registers it loads has N clocks (default 1)\n"),
    choice_option("--multipliers", &O::multipliers, HARDWARE_MULTIPLIER_NAMES, "FORM",
                  "how each product alpha * d is built: graph (the default:\n"
                  "the fewest adders over all graphs of shifts, additions\n"
                  "and subtractions of earlier results; exact for words of\n"
                  "up to 19 significant bits), csd (one adder a CSD digit\n"
                  "after the first) or dsp (one multiplication of d by the\n"
                  "word's odd part, for the synthesizer to map to a hard\n"
                  "multiplier block); the same products, so the same output;\n"
                  "the serial architecture steps through the CSD digits\n"
                  "with csd or graph\n"),
    whole_option("--dsp-products", &O::dsp_products, 0, GAMMA_CAPACITY, "N",
                 "with --multipliers dsp, at most N products in hard\n"
                 "multipliers, those whose adder graphs are largest first;\n"
                 "the others as adder graphs (default: every product)\n"),
    text_option("--answers", &O::answers, "A", EXPECT_ANSWERS, nullptr,
                "the ten answers the design was made from (a file, - for\n"
                "standard input, or the answers as one argument), read as\n"
                "wdf_response --answers reads them: the output noise floor\n"
                "and the bit-true stop band (full-scale sines through the\n"
                "model) are set against the scheme's stop band attenuation,\n"
                "with a note when the data word cannot reach it\n"),
    flag_option("--help", "-h", &O::help, nullptr),
    flag_option("--version", nullptr, &O::version, "the program's name and version\n"),
};

// Binds the entries to the program's name and the texts around them in the help. The count comes
// from the array itself, so adding or removing an entry needs no second edit. The report has no
// entry of its own: its member is passed here directly, apart from the options that start with
// dashes.
constexpr option_table<rtl_options> RTL_TABLE{
    RTL_PROGRAM, RTL_ENTRIES, static_cast<int>(std::size(RTL_ENTRIES)), &O::report, RTL_SYNOPSIS, RTL_ABOUT, 18,
    RTL_AFTER};

}  // namespace

// Returns a reference to a string that lives until the program ends, so a caller may keep it or
// the pointer from its c_str(), as run_rtl does when it prints the help.
const std::string& rtl_usage() {
    // Built on the first call only, and from the same table the parser uses; a run that never asks
    // for the help does not build it.
    static const std::string text = usage_text(RTL_TABLE);
    return text;
}

// Fills `o` in two steps, the defaults first and then whatever the command line sets, so the order
// of the two must stay. Whatever `o` held before the call is lost. After false the caller should
// not go on with `o`; run_rtl returns 2 at once.
bool parse_rtl_options(int argc, char** argv, rtl_options& o, std::FILE* err) {
    // Sets every pointer to null, every flag to false and every number to zero. run_rtl relies on
    // the nulls: a null verilog, testbench or simulate means that output was not asked for.
    // Members without a line below keep their zero, among them axis_user, where 0 means no TUSER
    // bits, and c_multiply, where it selects the first form. A new member whose default is not
    // zero needs its own line here.
    o = rtl_options{};
    o.report = REPORT_NAME;
    // 16 bits are a sign and 15 fraction bits, so samples run from -32768 to 32767, standing for
    // -1 up to just below 1.
    o.data_bits = DEFAULT_DATA_BITS;
    // Zero cannot mean "not given", since --guard-bits 0 is a valid request for no extra bits. -1
    // lies below the option's range of 0 to MAX_GUARD_BITS, so no number the option admits can be
    // mistaken for it.
    o.guard_bits = -1;
    // Needs its line because the zero left by the reset is QUANTIZE_TRUNCATE. Together with the
    // saturation set next it forms the pair for which the help promises no limit cycle; changing
    // either default takes that promise from a plain run.
    o.quantize = QUANTIZE_MAGNITUDE;
    o.overflow = OVERFLOW_SATURATE;
    // 0 is OUTPUT_LP, a real choice, so -1 marks that the report is to decide. Code that compares
    // with OUTPUT_BOTH before the choice is settled sees -1 as a single output, as outputs_apart
    // does when it names the bench files.
    o.output = -1;
    // Must not stay null: outputs_apart makes a std::string from it for the bench's file names,
    // which is undefined for a null pointer.
    o.module = DEFAULT_MODULE;
    o.architecture = ARCHITECTURE_DIRECT;
    o.rate = RATE_FULL;
    // MULTIPLIERS_GRAPH is 1, while the zero from the reset would select MULTIPLIERS_CSD.
    o.multipliers = MULTIPLIERS_GRAPH;
    // --dsp-products 0 is admitted and allows no product a hard multiplier, so "no limit" needs a
    // value outside the range. With 3, at most three products get one; with -1, all of them may.
    o.dsp_products = -1;
    o.ports = INTERFACE_PLAIN;
    o.clock_mhz = DEFAULT_CLOCK_MHZ;
    // One stream is the least the option admits, and the tests for interleaving are written as
    // channels > 1. The reset's 0 would pass those tests as a single stream but is a count outside
    // the range of 1 to MAX_CHANNELS.
    o.channels = 1;
    // 1 means en may be high on every clock edge, so a path has a single clock. With 4, a path
    // between the registers en loads would have four.
    o.enable_every = 1;
    // Runs last, so an option given replaces its default and the others keep theirs.
    return parse_options(RTL_TABLE, argc, argv, o, err);
}

}  // namespace wdf
