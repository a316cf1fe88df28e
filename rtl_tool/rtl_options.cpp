#include "rtl_tool/rtl_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/messages.h"
#include "common/refusal.h"
#include "rtl/verilog_module.h"

namespace wdf {

namespace {


bool refuse_text(std::FILE* err, const char* option, const char* expected, const char* text) {
    return refuse_option(err, RTL_PROGRAM, option, expected, text);
}

bool parse_whole(const char* option, const char* text, int low, int high, const char* expected, int& value,
                 std::FILE* err) {
    char* end = nullptr;
    errno = 0;
    const long v = text ? std::strtol(text, &end, 10) : 0;
    if (!text || end == text || *end != '\0' || errno == ERANGE || v < low || v > high)
        return refuse_text(err, option, expected, text);
    value = static_cast<int>(v);
    return true;
}

// The index of `text` among the `count` names, or -1 after a refusal.
int parse_name(const char* option, const char* text, const char* const* names, int count, const char* expected,
               std::FILE* err) {
    for (int i = 0; text && i < count; ++i)
        if (std::strcmp(text, names[i]) == 0) return i;
    refuse_text(err, option, expected, text);
    return -1;
}

const char* const QUANTIZE_NAMES[] = {"truncate", "round", "magnitude"};
const char* const OVERFLOW_NAMES[] = {"saturate", "wrap"};
const char* const OUTPUT_NAMES[] = {"lp", "hp", "both"};

}  // namespace

const char* const RTL_USAGE =
    "usage: wdf_rtl [REPORT] [--data-bits W] [--guard-bits G] [--quantize MODE]\n"
    "               [--overflow MODE] [--output lp|hp|both] [--simulate FILE|-]\n"
    "               [--verilog FILE] [--module NAME] [--testbench DIR]\n"
    "\n"
    "Builds the lattice of a coefficient report (default Coeff.dat) as fixed-point\n"
    "hardware from its adaptor types and CSD words, and prints what it costs and\n"
    "how it behaves: adders and subtractors, registers, the gain from the input to\n"
    "every adaptor output and the guard bits that keep it from overflow, the output\n"
    "noise of the quantization (measured on the bit-true model against the same\n"
    "structure in double, and predicted), and a zero-input limit-cycle test.\n"
    "\n"
    "  --data-bits W   input and output words of W bits, W - 1 of them fraction\n"
    "                  bits (default 16)\n"
    "  --guard-bits G  extra integer bits of the internal signals (default: the\n"
    "                  fewest that guarantee no overflow for any input)\n"
    "  --quantize MODE how results drop their extra fraction bits: truncate\n"
    "                  (each product alpha * d, toward minus infinity), round\n"
    "                  (each product, to nearest, halves up) or magnitude (the\n"
    "                  default: products exact, each adaptor output wave\n"
    "                  truncated toward zero, which leaves no limit cycle with\n"
    "                  saturation); the output's halving drops its bit alike\n"
    "  --overflow MODE adaptor outputs beyond the internal word: saturate (the\n"
    "                  default) or wrap (two's complement); the output word always\n"
    "                  saturates\n"
    "  --output WHICH  lp, hp or both (default: the report's response)\n"
    "  --simulate FILE the bit-true model on FILE (- for the standard input): one\n"
    "                  input sample a line, a signed integer of the data word; one\n"
    "                  output sample a line (low-pass and high-pass with both)\n"
    "  --verilog FILE  the same realization as a synthesizable Verilog-2005 module:\n"
    "                  clk, rst (synchronous, clears the delays), en, x, and the\n"
    "                  registered output y (y_lp and y_hp with both); every\n"
    "                  product as the shifts and adds of its CSD digits\n"
    "  --module NAME   the module's name (default wdf_lattice)\n"
    "  --testbench DIR a self-checking test bench in DIR with the module and its\n"
    "                  vectors from the bit-true model; run it with\n"
    "                  cd DIR && iverilog -g2005 -o sim *.v && vvp sim\n"
    "\n"
    "Exit status: 0 done, 2 any error.\n";

bool parse_rtl_options(int argc, char** argv, rtl_options& o, std::FILE* err) {
    o = rtl_options{REPORT_NAME, 16, -1, QUANTIZE_MAGNITUDE, OVERFLOW_SATURATE, -1,
                    nullptr,     nullptr, DEFAULT_MODULE, nullptr, false};
    bool have_report = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--data-bits") {
            if (!parse_whole(argv[i], next, 2, 60, EXPECT_DATA_BITS, o.data_bits, err)) return false;
            ++i;
        } else if (arg == "--guard-bits") {
            if (!parse_whole(argv[i], next, 0, 59, EXPECT_GUARD_BITS, o.guard_bits, err)) return false;
            ++i;
        } else if (arg == "--quantize") {
            const int m = parse_name(argv[i], next, QUANTIZE_NAMES, 3, EXPECT_QUANTIZE, err);
            if (m < 0) return false;
            o.quantize = static_cast<quantize_mode>(m);
            ++i;
        } else if (arg == "--overflow") {
            const int m = parse_name(argv[i], next, OVERFLOW_NAMES, 2, EXPECT_OVERFLOW, err);
            if (m < 0) return false;
            o.overflow = static_cast<overflow_mode>(m);
            ++i;
        } else if (arg == "--output") {
            o.output = parse_name(argv[i], next, OUTPUT_NAMES, 3, EXPECT_OUTPUT, err);
            if (o.output < 0) return false;
            ++i;
        } else if (arg == "--verilog") {
            if (!next) return refuse_text(err, argv[i], EXPECT_FILE_NAME, nullptr);
            o.verilog = argv[++i];
        } else if (arg == "--module") {
            if (!next || !is_verilog_name(next)) return refuse_text(err, argv[i], EXPECT_MODULE_NAME, next);
            o.module = argv[++i];
        } else if (arg == "--testbench") {
            if (!next) return refuse_text(err, argv[i], EXPECT_DIRECTORY, nullptr);
            o.testbench = argv[++i];
        } else if (arg == "--simulate") {
            if (!next) return refuse_text(err, argv[i], EXPECT_INPUT_FILE, nullptr);
            o.simulate = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return refuse_text(err, ANSWER_OPTION, EXPECT_OPTION, argv[i]);
        } else if (have_report) {
            return refuse_text(err, ANSWER_REPORT_FILE, EXPECT_ONE_REPORT, argv[i]);
        } else {
            o.report = argv[i];
            have_report = true;
        }
    }
    return true;
}

}  // namespace wdf
