#include "rtl_tool/rtl_chain.h"

#include <algorithm>
#include <random>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chain/chain_file.h"
#include "common/messages.h"
#include "common/refusal.h"
#include "fixedpoint/netlist.h"
#include "fixedpoint/reference.h"
#include "rtl_tool/rtl_design.h"
#include "rtl_tool/rtl_figures.h"
#include "rtl_tool/rtl_simulate.h"
#include "chain/chain_measure.h"
#include "rtl_tool/rtl_verilog.h"
#include "rtl/testbench.h"
#include "rtl/verilog_serial.h"
#include "rtl/verilog_stream.h"
#include "common/output_file.h"

namespace wdf {

namespace {

std::string rate_text(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// Stage i's rates, from and to.
std::pair<double, double> stage_rates(const chain_scheme& c, const chain_stage_plan& p) {
    return c.direction == CHAIN_DECIMATE ? std::make_pair(p.rate, p.rate / 2) : std::make_pair(p.rate / 2, p.rate);
}

// The chain on one serial datapath, every stage's words in its ROM.
serial_chain_design serial_chain_of(const chain_scheme& c, const std::vector<chain_stage>& stages,
                                    const std::vector<std::unique_ptr<rtl_design>>& designs, const std::string& module) {
    serial_chain_design s;
    s.format = designs.front()->format;
    s.rate = designs.front()->rate;
    s.module = module;
    char line[320];
    std::snprintf(line, sizeof line, CHAIN_SERIAL_HEAD, module.c_str(), static_cast<int>(designs.size()),
                  c.direction == CHAIN_DECIMATE ? "decimating" : "interpolating", c.factor);
    s.header.push_back(line);
    const word_format& f = s.format;
    std::snprintf(line, sizeof line, "options: --data-bits %d --guard-bits %d --quantize %s --overflow %s --architecture serial",
                  f.data_bits, f.guard_bits, QUANTIZE_NAMES[f.quantize], OVERFLOW_NAMES[f.overflow]);
    s.header.push_back(line);
    for (std::size_t i = 0; i < designs.size(); ++i) {
        s.stages.push_back(&designs[i]->words);
        const auto r = stage_rates(c, stages[i].plan);
        std::snprintf(line, sizeof line, CHAIN_SERIAL_STAGE, static_cast<int>(i + 1), rate_text(r.first).c_str(),
                      rate_text(r.second).c_str(), designs[i]->words.order, designs[i]->words.bits);
        s.stage_lines.push_back(line);
        for (const std::string& a : adaptor_lines(*designs[i])) s.stage_lines.push_back(a);
    }
    return s;
}

// The chain's module. Direct or pipelined: every stage's AXI4-Stream module
// (<module>_stageI), then the top one, each stage's master port the next
// one's slave: every stage holds its own back-pressure, so the chain takes
// one word in and hands one word out a handshake, as one stage does.
// Serial: one module for all stages. With plain ports the stream is
// <module>_stream, and <module> its plain face.
// The modules that live in the chain's file under other names than its
// own are between LINT_OFF and LINT_ON.
constexpr const char* LINT_OFF = "// verilator lint_off DECLFILENAME\n";
constexpr const char* LINT_ON = "// verilator lint_on DECLFILENAME\n";

std::string stages_text(const chain_scheme& c, const std::vector<std::unique_ptr<rtl_design>>& designs,
                        const std::string& module, bool top_in_its_file) {
    std::string text = LINT_OFF;
    for (std::size_t i = 0; i < designs.size(); ++i)
        text += module_text(*designs[i], (module + "_stage" + std::to_string(i + 1)).c_str()) + "\n";
    if (top_in_its_file) text += LINT_ON;
    const int width = tdata_lane_bits(designs.front()->format.data_bits);
    const std::string bus = "[" + std::to_string(width - 1) + ":0]";
    char head[320];
    std::snprintf(head, sizeof head, CHAIN_VERILOG_HEAD, module.c_str(), static_cast<int>(designs.size()),
                  c.direction == CHAIN_DECIMATE ? "decimating" : "interpolating", c.factor);
    text += head;
    text += "`default_nettype none\n\nmodule " + module + " (\n    input wire aclk,\n    input wire aresetn,\n"
            "    input wire signed " + bus + " s_axis_tdata,\n    input wire s_axis_tvalid,\n"
            "    output wire s_axis_tready,\n    output wire signed " + bus + " m_axis_tdata,\n"
            "    output wire m_axis_tvalid,\n    input wire m_axis_tready\n);\n\n";
    const std::size_t k = designs.size();
    for (std::size_t i = 1; i < k; ++i)
        text += "    wire signed " + bus + " data_" + std::to_string(i) + ";\n    wire valid_" + std::to_string(i) +
                ", ready_" + std::to_string(i) + ";\n";
    for (std::size_t i = 0; i < k; ++i) {
        const std::string in = i == 0 ? "s_axis_" : "", out = i + 1 == k ? "m_axis_" : "";
        const std::string n = std::to_string(i), m = std::to_string(i + 1);
        const std::string s_data = i == 0 ? "s_axis_tdata" : "data_" + n, s_valid = i == 0 ? "s_axis_tvalid" : "valid_" + n,
                          s_ready = i == 0 ? "s_axis_tready" : "ready_" + n;
        const std::string m_data = i + 1 == k ? "m_axis_tdata" : "data_" + m,
                          m_valid = i + 1 == k ? "m_axis_tvalid" : "valid_" + m,
                          m_ready = i + 1 == k ? "m_axis_tready" : "ready_" + m;
        text += "\n    " + module + "_stage" + m + " stage" + m + " (.aclk(aclk), .aresetn(aresetn),\n        .s_axis_tdata(" +
                s_data + "), .s_axis_tvalid(" + s_valid + "), .s_axis_tready(" + s_ready + "),\n        .m_axis_tdata(" +
                m_data + "), .m_axis_tvalid(" + m_valid + "), .m_axis_tready(" + m_ready + "));\n";
    }
    return text + "\nendmodule\n\n`default_nettype wire\n";
}

// The plain face of the stream `core`: its input handshake as en and
// ready, its output taken at every clock, shown with y_valid.
std::string plain_chain_text(const std::string& module, const std::string& core, int data_bits) {
    const int lane = tdata_lane_bits(data_bits), top = data_bits - 1;
    char head[512];
    std::snprintf(head, sizeof head, CHAIN_PLAIN_HEAD, module.c_str());
    std::string t = std::string("\n") + head + "\n`default_nettype none\n\nmodule " + module +
                    " (\n    input wire clk,\n    input wire rst,\n    input wire en,\n    input wire signed [" +
                    std::to_string(top) + ":0] x,\n    output wire ready,\n    output wire signed [" + std::to_string(top) +
                    ":0] y,\n    output wire y_valid\n);\n\n";
    const std::string bus = "[" + std::to_string(lane - 1) + ":0]";
    if (lane > data_bits) {
        t += "    wire signed " + bus + " x_lane = {{" + std::to_string(lane - data_bits) + "{x[" + std::to_string(top) +
             "]}}, x};\n    // The output lane's bits above the sample are its sign extension.\n"
             "    // verilator lint_off UNUSEDSIGNAL\n    wire signed " + bus + " y_lane;\n    // verilator lint_on UNUSEDSIGNAL\n";
    } else {
        t += "    wire signed " + bus + " x_lane = x;\n    wire signed " + bus + " y_lane;\n";
    }
    t += "    " + core + " stream (.aclk(clk), .aresetn(!rst), .s_axis_tdata(x_lane), .s_axis_tvalid(en), "
         ".s_axis_tready(ready),\n        .m_axis_tdata(y_lane), .m_axis_tvalid(y_valid), .m_axis_tready(1'b1));\n"
         "    assign y = y_lane[" + std::to_string(top) + ":0];\n\nendmodule\n\n`default_nettype wire\n";
    return t;
}

std::string chain_module_text(const chain_scheme& c, const std::vector<chain_stage>& stages,
                              const std::vector<std::unique_ptr<rtl_design>>& designs, const rtl_options& o) {
    const std::string module = o.module;
    const bool plain = o.ports != INTERFACE_AXIS;
    const std::string core = plain ? module + "_stream" : module;
    std::string text;
    if (o.architecture == ARCHITECTURE_SERIAL)
        text = (plain ? LINT_OFF : "") + verilog_serial_chain_module(serial_chain_of(c, stages, designs, core));
    else
        text = stages_text(c, designs, core, !plain);
    if (plain) text += LINT_ON + plain_chain_text(module, core, designs.front()->format.data_bits);
    return text;
}

// The standard stimulus as the chain's stream takes it: the samples, the
// resets between them, and the outputs the chain hands over.
stream_vectors chain_vectors(clocked_chain& chain, const stimulus& s) {
    stream_vectors v;
    bool reset_before = false;
    chain.reset();
    for (std::size_t n = 0; n < s.x.size(); ++n) {
        if (s.rst[n]) {
            chain.reset();
            reset_before = !v.x.empty();
            continue;
        }
        v.x.push_back(s.x[n]);
        v.ctrl.push_back(reset_before ? 1 + 2 * static_cast<std::int64_t>(v.want.size()) : 0);
        reset_before = false;
        chain.step(s.x[n], v.want);
    }
    return v;
}

bool write_chain_files(const chain_scheme& c, const std::vector<chain_stage>& stages,
                       const std::vector<std::unique_ptr<rtl_design>>& designs, const rtl_options& o, std::FILE* err) {
    const std::string module = o.module;
    const std::string text = chain_module_text(c, stages, designs, o);
    std::vector<std::string> paths, texts;
    if (o.verilog) {
        paths.push_back(o.verilog);
        texts.push_back(text);
    }
    output_directory where{};
    if (o.testbench) {
        if (!open_output_directory(where, o.testbench)) {
            report_error(err, RTL_PROGRAM, MSG_CANNOT_CREATE_DIRECTORY, o.testbench, std::strerror(errno));
            return false;
        }
        const rtl_design& first = *designs.front();
        for (const std::string& name : testbench_files(o.module, OUTPUT_LP, first.rate, INTERFACE_AXIS))
            paths.push_back(std::string(o.testbench) + "/" + name);
        const int bits = first.format.data_bits;
        clocked_chain chain(chain_models(designs));
        const stream_vectors v = chain_vectors(chain, standard_stimulus(bits));
        const int outputs = static_cast<int>(v.want.size()), samples = static_cast<int>(v.x.size());
        const bool serial = o.architecture == ARCHITECTURE_SERIAL;
        const int cycles =
            serial ? static_cast<int>(std::ceil(serial_chain_figures_of(serial_chain_of(c, stages, designs, module)).cycles_per_output))
                   : 0;
        const bench_design b{module, bits, OUTPUT_LP, first.rate, o.ports == INTERFACE_AXIS ? INTERFACE_AXIS : INTERFACE_PLAIN,
                             cycles};
        // Enough clocks for every sample and output at the gaps' rates, and
        // for every stage's handshakes between them; the serial datapath's
        // clocks an output for each output, each sample at least a clock.
        const long long limit =
            serial ? 8LL * (static_cast<long long>(outputs) * (cycles + 4) + samples) + 1000
                   : 8LL * (samples + outputs) * (4 + static_cast<long long>(designs.size())) * c.factor + 1000;
        texts.push_back(text);
        for (std::string t : {stream_testbench_module(b, samples, outputs, limit), hex_lines(v.x, bits), hex_lines(v.ctrl, 32),
                              lane_lines(v, bits)})
            texts.push_back(std::move(t));
    }
    const bool ok = write_output_files(paths.data(), texts.data(), static_cast<int>(paths.size()),
                                       tool_output(RTL_PROGRAM), err);
    if (o.testbench) {
        if (ok)
            keep_output_directory(where);
        else
            discard_output_directory(where);
    }
    return ok;
}

// The bit-true chain's alias (image) attenuation, measured: sines at
// frequencies that fold onto the pass band (a decimator's input in the
// folding bands, at half scale beside a half-scale pass band tone; an
// interpolator's full-scale input in the pass band, its images in those
// bands), each output's amplitude at the frequency that matters fitted by
// least squares over the settled samples, together with the other tone.
struct bit_true_aliases {
    double attenuation_db;  // the worst
    double worst_freq;      // the high-rate frequency where it is
    int tones;
};

// The amplitudes of sinusoids at `freqs` (rate `rate`) in y[from..], fitted
// together with a constant by least squares: a strong tone beside a weak
// one would otherwise leak into the weak one's fit.
std::vector<double> tone_amplitudes(const std::vector<std::int64_t>& y, std::size_t from, const std::vector<double>& freqs,
                                    double rate) {
    const std::size_t m = 2 * freqs.size() + 1;
    std::vector<double> normal(m * m, 0), rhs(m, 0), row(m);
    for (std::size_t i = from; i < y.size(); ++i) {
        for (std::size_t k = 0; k < freqs.size(); ++k) {
            const double w = 2 * 3.14159265358979323846 * freqs[k] * static_cast<double>(i) / rate;
            row[2 * k] = std::cos(w);
            row[2 * k + 1] = std::sin(w);
        }
        row[m - 1] = 1;
        for (std::size_t r = 0; r < m; ++r) {
            rhs[r] += row[r] * static_cast<double>(y[i]);
            for (std::size_t c = 0; c < m; ++c) normal[r * m + c] += row[r] * row[c];
        }
    }
    // Gaussian elimination with partial pivoting on the small system.
    for (std::size_t col = 0; col < m; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < m; ++r)
            if (std::fabs(normal[r * m + col]) > std::fabs(normal[pivot * m + col])) pivot = r;
        for (std::size_t c = 0; c < m; ++c) std::swap(normal[col * m + c], normal[pivot * m + c]);
        std::swap(rhs[col], rhs[pivot]);
        if (normal[col * m + col] == 0) return std::vector<double>(freqs.size(), 0);
        for (std::size_t r = 0; r < m; ++r) {
            if (r == col) continue;
            const double factor = normal[r * m + col] / normal[col * m + col];
            for (std::size_t c = col; c < m; ++c) normal[r * m + c] -= factor * normal[col * m + c];
            rhs[r] -= factor * rhs[col];
        }
    }
    std::vector<double> amplitude;
    for (std::size_t k = 0; k < freqs.size(); ++k)
        amplitude.push_back(std::hypot(rhs[2 * k] / normal[2 * k * m + 2 * k], rhs[2 * k + 1] / normal[(2 * k + 1) * m + 2 * k + 1]));
    return amplitude;
}

bit_true_aliases measure_aliases(clocked_chain& model, const chain_scheme& c, const std::vector<chain_stage>& stages,
                                 int data_bits) {
    const double low = chain_low_rate(c), high = chain_high_rate(c);
    const double full = std::ldexp(1.0, data_bits - 1) - 1;
    constexpr std::size_t SETTLE = 4096, KEPT = 8192;  // low-rate samples
    bit_true_aliases worst{1e300, 0, 0};
    const auto note = [&](double attenuation, double freq) {
        ++worst.tones;
        if (attenuation < worst.attenuation_db) worst = bit_true_aliases{attenuation, freq, worst.tones};
    };
    std::vector<std::int64_t> y;
    // Each band's edges (just inside) and the words' cascade's least
    // attenuation in it: where the bit-true chain is likeliest to miss.
    std::vector<lattice> words;
    for (const chain_stage& s : stages)
        words.push_back(lattice_of_digit_rows(s.report.order, s.report.adaptor_type, s.report.bin, s.report.bits));
    const std::vector<frequency_band> bands = alias_bands(c);
    const std::vector<double> peaks = alias_peaks(c, words, SCHEME_GRID_POINTS);
    std::vector<double> tones;
    for (std::size_t i = 0; i < bands.size(); ++i)
        for (double f : {bands[i].low + 1e-3 * (bands[i].high - bands[i].low), peaks[i],
                         bands[i].high - 1e-3 * (bands[i].high - bands[i].low)})
            tones.push_back(f);
    for (double f : tones) {
        {
            model.reset();
            y.clear();
            if (c.direction == CHAIN_DECIMATE) {
                // f folds onto |f - m low| at the low rate. A pass band tone
                // beside it, as a real signal has: alone, a small output
                // would be quantized (towards zero, say) below its true size.
                const double folded = std::fabs(f - low * std::round(f / low));
                const double beside = std::fabs(folded - 0.3 * c.pass_edge) < 0.05 * c.pass_edge ? 0.7 * c.pass_edge
                                                                                                 : 0.3 * c.pass_edge;
                const double half = std::floor(full / 2);
                const std::size_t samples = (SETTLE + KEPT) * static_cast<std::size_t>(c.factor);
                for (std::size_t n = 0; n < samples; ++n) {
                    const double t = 2 * 3.14159265358979323846 * static_cast<double>(n) / high;
                    model.step(static_cast<std::int64_t>(std::llround(half * std::sin(f * t) + half * std::sin(beside * t))), y);
                }
                const double amplitude = tone_amplitudes(y, SETTLE, {folded, beside}, low)[0];
                note(20 * std::log10(half / std::max(amplitude, 1e-300)), f);
            } else {
                // The pass band tone whose image lies at f.
                const double tone = std::fabs(f - low * std::round(f / low));
                for (std::size_t n = 0; n < SETTLE + KEPT; ++n)
                    model.step(static_cast<std::int64_t>(std::llround(full * std::sin(2 * 3.14159265358979323846 * tone *
                                                                                     static_cast<double>(n) / low))),
                               y);
                const std::size_t from = SETTLE * static_cast<std::size_t>(c.factor);
                const std::vector<double> a = tone_amplitudes(y, from, {tone, f}, high);
                const double wanted = a[0], image = a[1];
                note(20 * std::log10(std::max(wanted, 1e-300) / std::max(image, 1e-300)), f);
            }
        }
    }
    return worst;
}

// The chain's bit-true output against the same chain in double, each
// stage's lattice of the same words at its full rate, as the polyphase
// stage computes it: a decimator keeps every second output; an
// interpolator's two outputs a sample are the lattice's on the sample
// doubled with a zero after it. White noise in, uniform over a quarter of
// the data word's range; the error's power in dB below a full-scale sine's.
double chain_noise_db(const std::vector<std::unique_ptr<rtl_design>>& designs, int data_bits) {
    std::vector<clocked_lattice> direct;
    std::vector<reference_lattice> exact;
    for (const auto& d : designs) {
        direct.emplace_back(d->words, d->format, ARCHITECTURE_DIRECT, d->rate, 1, 0);
        exact.emplace_back(d->words);
    }
    clocked_chain model(std::move(direct));
    std::vector<long long> taken(designs.size(), 0);
    const double quarter = std::ldexp(1.0, data_bits - 3);
    std::mt19937_64 noise(20270103);
    std::uniform_real_distribution<double> uniform(-quarter, quarter);
    constexpr std::size_t SETTLE = 2048, KEPT = 16384;  // outputs
    std::vector<std::int64_t> bit_true;
    std::vector<double> reference;
    const std::size_t samples = designs.front()->rate == RATE_DECIMATE ? (SETTLE + KEPT) << designs.size()
                                                                       : (SETTLE + KEPT) >> designs.size();
    const bool down = designs.front()->rate == RATE_DECIMATE;
    // An interpolating stage's outputs, on to the next stage in turn.
    std::vector<double> now, next;
    for (std::size_t n = 0; n < samples; ++n) {
        const std::int64_t x = std::llround(uniform(noise));
        model.step(x, bit_true);
        double v = static_cast<double>(x);
        if (down) {
            bool through = true;
            for (std::size_t i = 0; through && i < exact.size(); ++i) {
                double lp = 0, hp = 0;
                exact[i].step(v, lp, hp);
                through = taken[i]++ % 2 == 0;  // output m is the full-rate output 2m
                v = lp;
            }
            if (through) reference.push_back(v);
            continue;
        }
        now.assign(1, v);
        for (reference_lattice& stage : exact) {
            next.clear();
            for (double u : now)
                for (double in : {2 * u, 0.0}) {
                    double lp = 0, hp = 0;
                    stage.step(in, lp, hp);
                    next.push_back(lp);
                }
            now.swap(next);
        }
        reference.insert(reference.end(), now.begin(), now.end());
    }
    const std::size_t count = std::min(bit_true.size(), reference.size());
    double error = 0;
    for (std::size_t m = SETTLE; m < count; ++m) {
        const double e = static_cast<double>(bit_true[m]) - reference[m];
        error += e * e;
    }
    error /= static_cast<double>(count - SETTLE);
    const double full = std::ldexp(1.0, data_bits - 1);
    return 10 * std::log10(full * full / 2 / std::max(error, 1e-300));
}

}  // namespace

namespace {

// One stage as the half-band lattice --rate decimate (interpolate) builds,
// its scheme the stage's; null after a refusal on `err`.
std::unique_ptr<rtl_design> settle_stage(const rtl_options& o, const chain_scheme& c, const chain_stage& stage,
                                         bool judged, const std::string& name, std::FILE* err) {
    rtl_options so = o;
    so.rate = c.direction == CHAIN_DECIMATE ? RATE_DECIMATE : RATE_INTERPOLATE;
    so.output = OUTPUT_LP;
    // Every stage is an AXI4-Stream inside the chain, the plain face
    // around them; the serial chain computes what direct stages do, its one
    // adder stepping through every product's CSD digits.
    so.ports = INTERFACE_AXIS;
    if (so.architecture == ARCHITECTURE_SERIAL) {
        if (so.multipliers == MULTIPLIERS_DSP) {
            refuse_option(err, RTL_PROGRAM, OPTION_MULTIPLIERS, EXPECT_MULTIPLIERS_SERIAL, HARDWARE_MULTIPLIER_NAMES[so.multipliers]);
            return nullptr;
        }
        so.architecture = ARCHITECTURE_DIRECT;
        so.multipliers = MULTIPLIERS_CSD;
    }
    auto d = std::make_unique<rtl_design>();
    d->report = stage.report;
    d->report_path = name.c_str();
    d->judged = judged;
    d->scheme = stage.scheme;
    if (!settle_design(so, *d, err)) return nullptr;
    return d;
}

}  // namespace

namespace {

// Every stage settled with the options `chosen`; a serial chain's stages
// then with the most guard bits any needs, since one datapath holds every
// stage's signals in one internal word.
int max_stage_bits(const std::vector<chain_stage>& stages) {
    int bits = 0;
    for (const chain_stage& s : stages) bits = std::max(bits, s.report.bits);
    return bits;
}

// Every stage settled with `o` quietly, and the most any has of one field
// of its format in `most`; false after a stage's refusal, in its own words,
// on `err`.
bool most_of_stages(const rtl_options& o, const chain_scheme& c, const std::vector<chain_stage>& stages, bool judged,
                    const std::vector<std::string>& names, std::FILE* err, int word_format::*field, int& most) {
    char* notes = nullptr;
    std::size_t size = 0;
    std::FILE* quiet = open_memstream(&notes, &size);
    most = 0;
    bool ok = quiet != nullptr;
    for (std::size_t i = 0; ok && i < stages.size(); ++i) {
        const auto d = settle_stage(o, c, stages[i], judged, names[i], quiet);
        ok = d != nullptr;
        if (ok) most = std::max(most, d->format.*field);
    }
    if (quiet) std::fclose(quiet);
    if (!ok && notes) std::fwrite(notes, 1, size, err);
    std::free(notes);
    return ok;
}

bool settle_stages(const rtl_options& o, rtl_options chosen, const chain_scheme& c, const std::vector<chain_stage>& stages,
                   bool judged, const std::vector<std::string>& names, std::vector<std::unique_ptr<rtl_design>>& designs,
                   std::FILE* err) {
    designs.clear();
    // Each stage's own guard bits first, quietly: its notes are those of
    // the stage as it is then built.
    if (o.architecture == ARCHITECTURE_SERIAL && o.guard_bits < 0) {
        int most = 0;
        if (!most_of_stages(chosen, c, stages, judged, names, err, &word_format::guard_bits, most)) return false;
        chosen.guard_bits = most;
    }
    for (std::size_t i = 0; i < stages.size(); ++i) {
        auto d = settle_stage(chosen, c, stages[i], judged, names[i], err);
        if (!d) return false;
        designs.push_back(std::move(d));
    }
    return true;
}

// Whether the chain in `designs` reaches its scheme bit-true: its aliases
// and its error on white noise, each at least the alias attenuation.
bool chain_reaches(const chain_scheme& c, const std::vector<chain_stage>& stages,
                   const std::vector<std::unique_ptr<rtl_design>>& designs, double& aliases, double& noise) {
    clocked_chain model(chain_models(designs));
    const int bits = designs.front()->format.data_bits;
    aliases = measure_aliases(model, c, stages, bits).attenuation_db;
    noise = chain_noise_db(designs, bits);
    return aliases >= c.alias_db && noise >= c.alias_db;
}

// The longest data word --data-bits auto tries beyond the stages' own need.
constexpr int CHAIN_AUTO_EXTRA_BITS = 8;

}  // namespace

bool settle_chain(const rtl_options& o, const chain_scheme& c, const std::vector<chain_stage>& stages, bool judged,
                  const std::vector<std::string>& names, std::vector<std::unique_ptr<rtl_design>>& designs,
                  std::FILE* err, int* stage_bits) {
    designs.clear();
    rtl_options chosen = o;
    if (o.data_bits != DATA_BITS_AUTO) return settle_stages(o, chosen, c, stages, judged, names, designs, err);
    // Each stage's fewest data bits that reach its share of the alias
    // attenuation; the stages' notes on their own choice are not the
    // chain's.
    int longest = 0;
    if (!most_of_stages(o, c, stages, true, names, err, &word_format::data_bits, longest)) return false;
    if (stage_bits) *stage_bits = longest;
    // The chain's word: from the longest of them up, the fewest bits with
    // which the whole chain reaches the scheme bit-true (an interpolator's
    // stages each add their noise, doubled, to the next one's).
    const int widest = std::min({longest + CHAIN_AUTO_EXTRA_BITS, MAX_DATA_BITS,
                                 MAX_WORD_BITS_TOTAL - 1 - max_stage_bits(stages)});
    double aliases = 0, noise = 0;
    for (int bits = longest; bits <= widest; ++bits) {
        chosen.data_bits = bits;
        if (!settle_stages(o, chosen, c, stages, judged, names, designs, err)) return false;
        if (chain_reaches(c, stages, designs, aliases, noise)) return true;
    }
    designs.clear();
    // Where the words' cascade itself falls short, no data word helps.
    std::vector<lattice> words;
    for (const chain_stage& s : stages)
        words.push_back(lattice_of_digit_rows(s.report.order, s.report.adaptor_type, s.report.bin, s.report.bits));
    const double own = measure_chain(c, words, SCHEME_GRID_POINTS).stop_attn;
    if (own < c.alias_db)
        report_error(err, RTL_PROGRAM, MSG_CHAIN_AUTO_WORDS, own, c.alias_db);
    else
        report_error(err, RTL_PROGRAM, MSG_CHAIN_AUTO_BITS, widest, c.alias_db, aliases, noise);
    return false;
}

std::vector<clocked_lattice> chain_models(const std::vector<std::unique_ptr<rtl_design>>& designs) {
    std::vector<clocked_lattice> models;
    for (const auto& d : designs) {
        models.emplace_back(d->words, d->format, simulated_view(*d), d->rate, 1, simulated_latency(*d));
    }
    return models;
}

void print_chain_summary(const rtl_options& o, const chain_scheme& c, const std::vector<chain_stage>& stages,
                         const std::vector<std::unique_ptr<rtl_design>>& designs, int stage_bits, std::FILE* out) {
    // The summary: each stage's, then the chain's adders for each sample at
    // its low rate (stage i runs 2^(k-i) times for each output of a
    // decimator, as often for each input of an interpolator).
    const int k = static_cast<int>(stages.size());
    long long per_sample = 0, registers = 0;
    for (int i = 0; i < k; ++i) {
        const chain_stage_plan& p = stages[static_cast<std::size_t>(i)].plan;
        const bool down = c.direction == CHAIN_DECIMATE;
        const auto r = stage_rates(c, p);
        std::fprintf(out, CHAIN_RTL_STAGE, i + 1, k, rate_text(r.first).c_str(), rate_text(r.second).c_str());
        print_figures(out, *designs[static_cast<std::size_t>(i)]);
        const hardware_count n = count_of(*designs[static_cast<std::size_t>(i)]);
        // A half-band stage's adders work once for each of its low-rate samples.
        const int runs = down ? 1 << (k - 1 - i) : 1 << i;
        per_sample += static_cast<long long>(n.total) * runs;
        registers += n.delay_bits + n.output_bits;
    }
    std::fprintf(out, CHAIN_RTL_TOTAL, k, per_sample, c.direction == CHAIN_DECIMATE ? "output" : "input", registers);
    if (o.architecture == ARCHITECTURE_SERIAL) {
        const serial_chain_figures f = serial_chain_figures_of(serial_chain_of(c, stages, designs, o.module));
        std::string ops;
        for (int n : f.segment_operations) ops += (ops.empty() ? "" : ", ") + std::to_string(n);
        std::fprintf(out, CHAIN_RTL_SERIAL, f.adder_bits, k, ops.c_str(), f.rom_words, f.rom_bits, f.ram_words, f.ram_bits,
                     f.latency, rate_text(f.cycles_per_output).c_str());
    }
    if (o.data_bits == DATA_BITS_AUTO)
        std::fprintf(out, CHAIN_RTL_AUTO, designs.front()->format.data_bits, c.alias_db, stage_bits);
    clocked_chain model(chain_models(designs));
    const bit_true_aliases a = measure_aliases(model, c, stages, designs.front()->format.data_bits);
    std::fprintf(out, CHAIN_RTL_ALIASES, c.direction == CHAIN_DECIMATE ? "alias" : "image", a.attenuation_db, a.tones,
                 rate_text(a.worst_freq).c_str(), c.alias_db);
    std::fprintf(out, CHAIN_RTL_NOISE, chain_noise_db(designs, designs.front()->format.data_bits));
}

std::string chain_verilog(const rtl_options& o, const chain_scheme& c, const std::vector<chain_stage>& stages,
                          const std::vector<std::unique_ptr<rtl_design>>& designs) {
    return chain_module_text(c, stages, designs, o);
}

int run_rtl_chain(const rtl_options& o, std::FILE* out, std::FILE* err) {
    chain_scheme c{};
    std::vector<chain_stage> stages;
    std::string why;
    if (!read_chain(o.report, c, stages, why)) {
        report_error(err, RTL_PROGRAM, "%s", why.c_str());
        return 2;
    }
    // What a chain does not take (yet): a rate of its own, other outputs,
    // and its modules but as AXI4-Streams of direct or pipelined stages.
    const bool files = o.verilog || o.testbench;
    // Each refusal: the option, whether it is given, and whether a chain
    // cannot take it (its stages have their own rates) or does not yet.
    struct refusal {
        const char* option;
        bool given, never;
    };
    const refusal refused[] = {
        {"--rate", o.rate != RATE_FULL, true},
        {"--output", o.output >= 0, true},
        {"--channels", o.channels != 1, true},
        {"--answers", o.answers != nullptr, true},
        {"--axis-skid", o.axis_skid, false},
        {"--axis-last", o.axis_last, false},
        {"--axis-user", o.axis_user > 0, false},
        {"--aclken", o.aclken, false},
        {"--constraints", o.constraints != nullptr, false},
        {"--pcf", o.pcf != nullptr, false},
        {"--c", o.c_header != nullptr, false},
        {"--vhdl", o.vhdl != nullptr, false},
    };
    for (const refusal& r : refused)
        if (r.given) {
            report_error(err, RTL_PROGRAM, r.never ? MSG_CHAIN_OPTION : MSG_CHAIN_NOT_YET, r.option, o.report);
            return 2;
        }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < stages.size(); ++i) names.push_back(std::string(o.report) + " stage " + std::to_string(i + 1));
    // The summary holds each stage's data word to the stage's scheme; the
    // stream only runs.
    std::vector<std::unique_ptr<rtl_design>> designs;
    int stage_bits = 0;
    if (!settle_chain(o, c, stages, !o.simulate && !files, names, designs, err, &stage_bits)) return 2;
    if (files && !write_chain_files(c, stages, designs, o, err)) return 2;
    if (files && !o.simulate) return 0;
    if (o.simulate) {
        clocked_chain models(chain_models(designs));
        const bool from_stdin = std::strcmp(o.simulate, "-") == 0;
        std::FILE* in = from_stdin ? stdin : std::fopen(o.simulate, "rb");
        if (!in) {
            report_error(err, RTL_PROGRAM, MSG_CANNOT_READ, o.simulate, std::strerror(errno));
            return 2;
        }
        const int status = simulate_chain(models, designs[0]->format.data_bits, in,
                                          from_stdin ? STANDARD_INPUT : o.simulate, out, err);
        if (!from_stdin) std::fclose(in);
        return status;
    }
    print_chain_summary(o, c, stages, designs, stage_bits, out);
    return 0;
}

}  // namespace wdf
