#include "rtl_tool/rtl_verilog.h"


#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/messages.h"
#include "common/output_file.h"
#include "common/refusal.h"
#include "fixedpoint/hardware_count.h"
#include "realization/realization.h"
#include "rtl/testbench.h"
#include "rtl/verilog_module.h"
#include "rtl/verilog_serial.h"
#include "rtl_tool/rtl_figures.h"
#include "rtl_tool/rtl_options.h"

namespace wdf {

namespace {

// A summary line (or lines) without its last line feed.
std::string text_of(void (*print)(std::FILE*, const rtl_design&, const char*), const rtl_design& d) {
    std::string text = printed_text([&](std::FILE* f) { print(f, d, ""); });
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string csd_text(const int* row, int bits) {
    char text[3 + 2 * ROW_DIGITS];
    format_word(text, sizeof text, row, bits);
    return text;
}

std::vector<std::string> header_lines(const rtl_design& d, const char* module) {
    std::vector<std::string> h;
    h.push_back(std::string(module) + ": lattice wave digital filter, written by wdf_rtl");
    h.push_back(text_of(print_design_line, d));
    for (int i = 0; i < d.words.order; ++i)
        h.push_back("  adaptor " + std::to_string(i) + ": type " + std::to_string(d.words.adaptor[i].type) +
                    ", alpha " + csd_text(d.report.csd[i], d.report.bits));
    const word_format& f = d.format;
    h.push_back("options: --data-bits " + std::to_string(f.data_bits) + " --guard-bits " +
                std::to_string(f.guard_bits) + " --quantize " + QUANTIZE_NAMES[f.quantize] + " --overflow " +
                OVERFLOW_NAMES[f.overflow] + " --output " + OUTPUT_NAMES[d.outputs] +
                (d.clocking == ARCHITECTURE_DIRECT ? "" : std::string(" --architecture ") + ARCHITECTURE_NAMES[d.clocking]) +
                (d.words.multipliers == MULTIPLIERS_GRAPH || d.clocking == ARCHITECTURE_SERIAL
                     ? ""
                     : std::string(" --multipliers ") + MULTIPLIER_NAMES[d.words.multipliers]));
    h.push_back(text_of(print_format_line, d));
    std::istringstream counts(text_of(print_count_lines, d));
    for (std::string line; std::getline(counts, line);) h.push_back(line);
    std::istringstream clocking(text_of(print_clocking_lines, d));
    for (std::string line; std::getline(clocking, line);) h.push_back(line);
    h.push_back("guard bits: " + std::to_string(f.guard_bits) + " used, " +
                (d.gains.settled ? std::to_string(d.guard_needed) + " needed for no overflow"
                                 : std::string("no number suffices (the lattice never comes to rest)")));
    return h;
}

std::string module_text(const rtl_design& d, const char* module) {
    const verilog_design v{&d.words, d.format, d.outputs, module, header_lines(d, module), d.clocking};
    return d.clocking == ARCHITECTURE_SERIAL ? verilog_serial_module(v) : verilog_module(v);
}

}  // namespace

std::vector<std::string> testbench_files(const char* module, bool both_outputs) {
    std::vector<std::string> names{std::string(module) + ".v"};
    for (const char* stem : {"tb.v", "x.mem", "ctrl.mem"}) names.push_back(bench_file(module, stem));
    if (both_outputs) {
        names.push_back(bench_file(module, "y_lp.mem"));
        names.push_back(bench_file(module, "y_hp.mem"));
    } else {
        names.push_back(bench_file(module, "y.mem"));
    }
    return names;
}

bool write_rtl_files(const rtl_design& d, const char* module, const char* verilog, const char* dir, std::FILE* err) {
    // Every file with its text: the module, then the bench's files in the
    // order of testbench_files.
    std::vector<std::string> paths, texts;
    const std::string module_file = module_text(d, module);
    if (verilog) {
        paths.push_back(verilog);
        texts.push_back(module_file);
    }
    output_directory where{};
    if (dir) {
        if (!open_output_directory(where, dir)) {
            report_error(err, RTL_PROGRAM, MSG_CANNOT_CREATE_DIRECTORY, dir, std::strerror(errno));
            return false;
        }
        const stimulus s = standard_stimulus(d.format.data_bits);
        const std::vector<sample_out> y = expected_registers(d.words, d.format, s, d.clocking);
        std::vector<std::int64_t> control, lp, hp;
        for (std::size_t n = 0; n < s.x.size(); ++n) {
            control.push_back(2 * s.rst[n] + s.en[n]);
            lp.push_back(y[n].lp);
            hp.push_back(y[n].hp);
        }
        const int bits = d.format.data_bits;
        const bool both = d.outputs == OUTPUT_BOTH;
        for (const std::string& name : testbench_files(module, both)) paths.push_back(std::string(dir) + "/" + name);
        const int samples = static_cast<int>(s.x.size());
        // The serial module takes its samples by its own handshake; its
        // outputs are the direct ones.
        const int cycles =
            d.clocking == ARCHITECTURE_SERIAL ? serial_figures_of(d.words, d.format, d.outputs).cycles : 0;
        const std::string bench = testbench_module(module, bits, d.outputs, samples, cycles);
        for (const std::string& text : {module_file, bench, hex_lines(s.x, bits), hex_lines(control, 2)})
            texts.push_back(text);
        if (both) {
            texts.push_back(hex_lines(lp, bits));
            texts.push_back(hex_lines(hp, bits));
        } else {
            texts.push_back(hex_lines(d.outputs == OUTPUT_HP ? hp : lp, bits));
        }
    }
    // Every file is written before any replaces an earlier one: the files
    // are there whole, or as they were (and a directory made for the bench
    // goes again).
    const bool ok = write_output_files(paths.data(), texts.data(), static_cast<int>(paths.size()),
                                       tool_output(RTL_PROGRAM), err);
    if (dir) {
        if (ok)
            keep_output_directory(where);
        else
            discard_output_directory(where);
    }
    return ok;
}

}  // namespace wdf
