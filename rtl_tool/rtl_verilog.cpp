/*
 * Turns a finished design into the texts of its output files: the Verilog module, its bench with
 * hex vector files, VHDL, constraints and a C header. write_rtl_files drives it, collecting a list
 * of paths and a parallel list of texts and handing both over in one batch. Entries are paired by
 * position, so testbench_files and bench_texts must add their items in the same order and under
 * the same conditions. header_lines supplies the description that the hardware printers receive
 * through printed; the C header builds a shorter one of its own.
 */
#include "rtl_tool/rtl_verilog.h"


#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/messages.h"
#include "common/output_file.h"
#include "common/refusal.h"
#include "fixedpoint/netlist.h"
#include "realization/realization.h"
#include "rtl/c_header.h"
#include "rtl/constraints.h"
#include "rtl/vhdl_module.h"
#include "rtl/testbench.h"
#include "rtl/verilog_module.h"
#include "rtl/verilog_serial.h"
#include "rtl_tool/rtl_figures.h"
#include "rtl_tool/rtl_options.h"

namespace wdf {

namespace {

// A summary line (or lines) without its last line feed.
std::string text_of(void (*print)(std::FILE*, const rtl_design&, const char*), const rtl_design& d) {
    // Captures what the summary's own print functions write, so a file's header and the printed
    // summary agree. One final line feed goes; those between lines stay, which is why callers
    // split the longer texts.
    std::string text = printed_text([&](std::FILE* f) { print(f, d, ""); });
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string csd_text(const int* row, int bits) {
    char text[3 + 2 * ROW_DIGITS];
    format_word(text, sizeof text, row, bits);
    return text;
}

// A header line from its format.
std::string header_line(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
std::string header_line(const char* format, ...) {
    // vsnprintf bounds the text: a line over 511 characters is cut there. Pieces joined to the
    // result afterwards, such as the extra options, do not count towards it.
    char text[512];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::vector<std::string> header_lines(const rtl_design& d, const char* module) {
    std::vector<std::string> h;
    h.push_back(header_line(HEADER_MODULE, module));
    h.push_back(text_of(print_design_line, d));
    for (std::string& line : adaptor_lines(d)) h.push_back(std::move(line));
    const word_format& f = d.format;
    // The options are spelled in command-line form. The word format and outputs are written in
    // full; the others appear only when they differ from the plain case, so two channels add "
    // --channels 2" and one adds nothing. dsp_products is tested against 0 inclusive: 0 is printed
    // as a value, a negative one is left out.
    h.push_back(header_line(HEADER_OPTIONS, f.data_bits, f.guard_bits, QUANTIZE_NAMES[f.quantize],
                            OVERFLOW_NAMES[f.overflow], OUTPUT_NAMES[d.outputs]) +
                (d.clocking == ARCHITECTURE_DIRECT ? "" : std::string(" --architecture ") + ARCHITECTURE_NAMES[d.clocking]) +
                (d.rate == RATE_FULL ? "" : std::string(" --rate ") + RATE_NAMES[d.rate]) +
                (d.ports == INTERFACE_PLAIN ? "" : std::string(" --interface ") + INTERFACE_NAMES[d.ports]) +
                (d.channels > 1 ? " --channels " + std::to_string(d.channels) : "") + (d.skid ? " --axis-skid" : "") + (d.last ? " --axis-last" : "") +
                (d.user_bits > 0 ? " --axis-user " + std::to_string(d.user_bits) : "") + (d.aclken ? " --aclken" : "") +
                (d.words.multipliers == MULTIPLIERS_GRAPH || d.clocking == ARCHITECTURE_SERIAL
                     ? ""
                     : std::string(" --multipliers ") + HARDWARE_MULTIPLIER_NAMES[d.words.multipliers]) +
                (d.dsp_products >= 0 ? " --dsp-products " + std::to_string(d.dsp_products) : ""));
    h.push_back(text_of(print_format_line, d));
    // The counts and the clocking may run over several lines; they are split so that each entry of
    // h is one line, and an empty text adds no entry.
    std::istringstream counts(text_of(print_count_lines, d));
    for (std::string line; std::getline(counts, line);) h.push_back(line);
    std::istringstream clocking(text_of(print_clocking_lines, d));
    for (std::string line; std::getline(clocking, line);) h.push_back(line);
    // The guard bits needed are quoted only for settled gains; otherwise the line gives just the
    // number used.
    h.push_back(d.gains.settled ? header_line(HEADER_GUARD, f.guard_bits, d.guard_needed)
                                : header_line(HEADER_GUARD_UNSETTLED, f.guard_bits));
    return h;
}

// The design as the printers take it.
verilog_design printed(const rtl_design& d, const char* module) {
    // The result points at d.words, so d must outlive it.
    return verilog_design{&d.words, d.format, d.outputs, module, header_lines(d, module), d.clocking, d.rate, d.ports,
                          d.skid, d.last, d.user_bits, d.aclken, d.channels};
}

}  // namespace

std::string c_header_text(const rtl_design& d, const char* name, c_multiply m) {
    // The design and the options that shape the numbers: the header computes
    // the direct module's, whatever the hardware's architecture.
    const word_format& f = d.format;
    // Leaves out the counts, the clocking lines and the hardware options that header_lines gives.
    std::vector<std::string> h{header_line(HEADER_MODULE, name), text_of(print_design_line, d)};
    for (std::string& line : adaptor_lines(d)) h.push_back(std::move(line));
    h.push_back(header_line(HEADER_OPTIONS, f.data_bits, f.guard_bits, QUANTIZE_NAMES[f.quantize], OVERFLOW_NAMES[f.overflow],
                            OUTPUT_NAMES[d.outputs]) +
                (d.rate == RATE_FULL ? "" : std::string(" --rate ") + RATE_NAMES[d.rate]));
    h.push_back(text_of(print_format_line, d));
    h.push_back(d.gains.settled ? header_line(HEADER_GUARD, f.guard_bits, d.guard_needed)
                                : header_line(HEADER_GUARD_UNSETTLED, f.guard_bits));
    c_design c{c_words(d.words, m), d.format, d.outputs, d.rate, name, h};
    c.header.push_back(std::string("C99, --c-multiply ") + C_MULTIPLY_NAMES[m] +
                       ": the direct module's numbers, one call of the step function a sample");
    return c_header(c);
}

std::vector<std::string> adaptor_lines(const rtl_design& d) {
    std::vector<std::string> lines;
    // The string from csd_text is a temporary; its c_str() stays valid until header_line has
    // returned with its own copy of the characters.
    for (int i = 0; i < d.words.order; ++i)
        lines.push_back(
            header_line(HEADER_ADAPTOR, i, d.words.adaptor[i].type, csd_text(d.report.csd[i], d.report.bits).c_str()));
    return lines;
}

std::string module_text(const rtl_design& d, const char* module) {
    const verilog_design v = printed(d, module);
    // The serial architecture has a generator of its own; each other clocking goes to
    // verilog_module, which gets it in v.
    return d.clocking == ARCHITECTURE_SERIAL ? verilog_serial_module(v) : verilog_module(v);
}

std::vector<std::string> testbench_files(const char* module, output_choice outputs, sample_rate rate,
                                         port_interface ports, bool side, bool channels) {
    // The module comes first although bench_texts does not return it: write_rtl_files puts its
    // text ahead of the bench's. The vector files follow in the order of bench_vector_stems.
    std::vector<std::string> names{std::string(module) + ".v", bench_file(module, "tb.v")};
    for (const std::string& stem : bench_vector_stems(outputs, rate, ports, side, channels))
        names.push_back(bench_file(module, stem.c_str()));
    return names;
}

std::vector<std::string> bench_texts(const rtl_design& d, const char* module, const stimulus& s) {
    const int bits = d.format.data_bits;
    // The serial module takes its samples by its own handshake; its
    // outputs are the direct ones.
    const serial_figures serial = d.clocking == ARCHITECTURE_SERIAL ? serial_figures_of(d.words, d.format, d.outputs, d.rate, d.ports, d.channels)
                                                                    : serial_figures{};
    // 0 for any architecture but the serial one, since `serial` is then value-initialized.
    const int cycles = serial.cycles;
    const bench_design b{module, bits,        d.outputs, d.rate,      d.ports,  cycles,
                         serial.clear_cycles, d.last, d.user_bits, d.aclken, d.channels};
    if (d.ports == INTERFACE_AXIS) {
        const stream_side side{d.last, d.user_bits, d.channels};
        const stream_vectors v = stream_vectors_of(d.words, d.format, s, d.rate, d.outputs, side);
        // With 1000 samples, 1000 outputs and cycles 0 the limit below is 8 * 2000 * 4 + 1000 =
        // 65000 clocks. The + 4 keeps the product from vanishing when the module is not serial,
        // and 8LL carries it out in 64 bits.
        const int outputs = static_cast<int>(v.want.size()), samples = static_cast<int>(v.x.size());
        // Enough clocks for every sample and output at the gaps' rates, with room to spare.
        const long long limit = 8LL * (samples + outputs) * (cycles + 4) + 1000;
        std::vector<std::string> texts{stream_testbench_module(b, samples, outputs, limit), hex_lines(v.x, bits),
                                       hex_lines(v.ctrl, 32), lane_lines(v, bits)};
        // testbench_files decides on the matching name from its `side` argument, so a change to
        // when this text is added has to reach both.
        if (side.input_bits() > 0) texts.push_back(hex_lines(v.side, side.input_bits()));
        return texts;
    }
    // The module's own clocking, rate and latency go into the expected values; a different latency
    // here would shift every comparison.
    const std::vector<std::vector<std::int64_t>> y =
        expected_registers(d.words, d.format, s, d.clocking, d.rate, d.outputs, d.channels, latency_of(d));
    const std::vector<int> programs = program_takes(s, d.rate, d.channels);
    // Bit 2: the serial decimator's second sample of a pair, the plain
    // decimator's edge that writes the outputs: the same edges.
    const bool pairs = d.rate == RATE_DECIMATE;
    std::vector<std::int64_t> control;
    // Bit 0 is the enable, bit 1 the reset. A decimator's edge with bit 2 and the enable set and
    // no reset gives 4 + 0 + 1 = 5; a reset with the enable set gives 2 + 1 = 3. At other rates
    // bit 2 stays 0, so two bits hold the word.
    for (std::size_t n = 0; n < s.x.size(); ++n) control.push_back(4 * (pairs && programs[n]) + 2 * s.rst[n] + s.en[n]);
    std::vector<std::string> texts{testbench_module(b, static_cast<int>(s.x.size())), hex_lines(s.x, bits),
                                   hex_lines(control, pairs ? 3 : 2)};
    // One text for each expected register, then the channel texts when there are several channels;
    // the vector names must come in this order too.
    for (const std::vector<std::int64_t>& r : y) texts.push_back(hex_lines(r, bits));
    if (d.channels > 1)
        for (const std::vector<std::int64_t>& c :
             expected_channels(s, d.rate, d.channels, latency_of(d)))
            texts.push_back(hex_lines(c, channel_bits(d.channels)));
    return texts;
}

bool write_rtl_files(const rtl_design& d, const char* module, const rtl_files& files, std::FILE* err) {
    // Every file with its text: the module, then the bench's files in the
    // order of testbench_files, then the constraints.
    std::vector<std::string> paths, texts;
    // Made once and used for both the separate Verilog file and the copy in the bench directory,
    // so the two are identical.
    const std::string module_file = module_text(d, module);
    const char* verilog = files.verilog;
    const char* dir = files.testbench;
    if (verilog) {
        paths.push_back(verilog);
        texts.push_back(module_file);
    }
    output_directory where{};
    if (dir) {
        // Opened before the bench's texts are made, so a directory that cannot be had ends the run
        // before any file is written. `where` carries the state that the keep or discard at the
        // end needs.
        if (!open_output_directory(where, dir)) {
            report_error(err, RTL_PROGRAM, MSG_CANNOT_CREATE_DIRECTORY, dir, std::strerror(errno));
            return false;
        }
        for (const std::string& name : testbench_files(module, d.outputs, d.rate, d.ports, d.last || d.user_bits > 0, d.channels > 1))
            paths.push_back(std::string(dir) + "/" + name);
        // Goes in ahead of the bench's texts because testbench_files names the module first.
        texts.push_back(module_file);
        for (std::string& text : bench_texts(d, module, standard_stimulus(d.format.data_bits))) texts.push_back(std::move(text));
    }
    const verilog_design v = printed(d, module);
    if (files.vhdl) {
        std::string why;
        // On a refusal vhdl_supports leaves its reason in `why`, which becomes part of the
        // message.
        if (!vhdl_supports(v, why)) {
            report_error(err, RTL_PROGRAM, MSG_VHDL_NOT_YET, why.c_str());
            return false;
        }
        // VHDL's rules for names differ from Verilog's, so a module name that serves for the other
        // files can still be refused here.
        if (!is_vhdl_name(module)) {
            report_error(err, RTL_PROGRAM, MSG_VHDL_NAME, printable(module).c_str());
            return false;
        }
        const std::string entity = vhdl_module(v);
        paths.push_back(files.vhdl);
        texts.push_back(entity);
        if (dir) {
            // The same stimulus, from the same data word length, as bench_texts was given, so the
            // sample count passed to the VHDL bench fits the vector files already listed. No
            // further vector files are added for it.
            const stimulus s = standard_stimulus(d.format.data_bits);
            paths.push_back(std::string(dir) + "/" + module + ".vhd");
            texts.push_back(entity);
            paths.push_back(std::string(dir) + "/" + bench_file(module, "tb.vhd"));
            texts.push_back(vhdl_testbench(bench_design{module, d.format.data_bits, d.outputs, d.rate, d.ports},
                                           static_cast<int>(s.x.size())));
        }
    }
    // Both constraint texts take their clock from d.clock_mhz, so they cannot disagree on it.
    if (files.constraints) {
        paths.push_back(files.constraints);
        texts.push_back(sdc_text(v, d.clock_mhz, d.enable_every));
    }
    if (files.pcf) {
        paths.push_back(files.pcf);
        texts.push_back(pcf_text(v, d.clock_mhz));
    }
    if (files.c_header) {
        // The C header is described under the module's name, as the hardware is.
        paths.push_back(files.c_header);
        texts.push_back(c_header_text(d, module, static_cast<c_multiply>(files.c_multiply)));
    }
    // Every file is written before any replaces an earlier one: the files
    // are there whole, or as they were (and a directory made for the bench
    // goes again).
    const bool ok = write_output_files(paths.data(), texts.data(), static_cast<int>(paths.size()),
                                       tool_output(RTL_PROGRAM), err);
    // Without a bench directory `where` was never opened, so there is nothing to keep or discard.
    if (dir) {
        if (ok)
            keep_output_directory(where);
        else
            discard_output_directory(where);
    }
    return ok;
}

}  // namespace wdf
