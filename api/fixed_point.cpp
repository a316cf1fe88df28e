// wdf::fixed_point: the lattice wdf_rtl builds, from the options as wdf_rtl
// reads them (so they are checked and refused in its words), with the
// model --simulate runs.
#include <string>
#include <vector>

#include "api/filter_data.h"
#include "common/messages.h"
#include "fixedpoint/netlist.h"
#include "fixedpoint/pipeline.h"
#include "rtl_tool/rtl_design.h"
#include "rtl_tool/rtl_figures.h"
#include "rtl_tool/rtl_options.h"
#include "rtl_tool/rtl_simulate.h"
#include "rtl_tool/rtl_verilog.h"

namespace wdf {

// Turns the words into the argc and argv form that parse_rtl_options takes. `args` comes by value
// because argv needs writable characters, and it must not grow once the pointers are taken.
void parse_rtl_words(std::vector<std::string> args, rtl_options& options) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    // The closing null ends argv as it does for main; the count passed below leaves it out.
    argv.push_back(nullptr);
    memory_stream err;
    if (!parse_rtl_options(static_cast<int>(args.size()), argv.data(), options, err.file()))
        throw_printed(err, RTL_PROGRAM);
}

namespace {

// The model adds --simulate and the files add --verilog, while the summary adds neither, so one
// set of options can be settled in three ways.
enum class purpose { model, summary, files };

// The design wdf_rtl settles for the options, for what it will be used for.
std::unique_ptr<rtl_design> settled(const filter& f, const fixed_point_options& o, purpose p) {
    // Checked before the words are built, since the parser gets C strings and would drop what
    // follows a NUL unnoticed.
    for (const std::string* t : {&o.quantize, &o.overflow, &o.output, &o.architecture, &o.rate, &o.multipliers, &o.interface})
        no_nul(*t, "option");
    std::vector<std::string> args{RTL_PROGRAM,     "--data-bits", std::to_string(o.data_bits), "--quantize",
                                  o.quantize,      "--overflow",  o.overflow,                  "--architecture",
                                  o.architecture,  "--rate",      o.rate,                      "--multipliers",
                                  o.multipliers,   "--interface", o.interface,                 "--channels",
                                  std::to_string(o.channels)};
    // Any negative count leaves the option out, so the parser's own default stands.
    if (o.guard_bits >= 0) args.insert(args.end(), {"--guard-bits", std::to_string(o.guard_bits)});
    if (!o.output.empty()) args.insert(args.end(), {"--output", o.output});
    // The mode only decides what the settling computes.
    if (p == purpose::model) args.insert(args.end(), {"--simulate", "-"});
    if (p == purpose::files) args.insert(args.end(), {"--verilog", "module.v"});
    rtl_options options{};
    parse_rtl_words(args, options);
    memory_stream err;
    auto d = std::make_unique<rtl_design>();
    const filter::data& fd = f.internals();
    d->report = fd.report;
    d->report_path = "design";
    d->judged = fd.has_scheme;
    d->scheme = fd.scheme;
    if (!settle_design(options, *d, err.file())) throw_printed(err, RTL_PROGRAM);
    return d;
}

}  // namespace

// `source` and `options` are kept because summary() and verilog() settle a design of their own;
// `design` belongs to the model. `low` and `high` are the inclusive sample range.
struct fixed_point::state {
    filter source;
    fixed_point_options options;
    std::unique_ptr<rtl_design> design;
    clocked_lattice model;
    int latency;
    std::int64_t low, high;
};


fixed_point::fixed_point(const filter& f, const fixed_point_options& o) {
    auto d = settled(f, o, purpose::model);
    const rtl_design& r = *d;
    const int latency = simulated_latency(r);
    // The two's complement range: 16 data bits give 32768 - 1 = 32767 for `high` and -32768 for
    // `low`. The one is 64 bits wide so that wide words do not overflow an int shift.
    const std::int64_t high = (std::int64_t{1} << (r.format.data_bits - 1)) - 1;
    // The values follow the order of the fields in `state`. `d` owns the design until the state is
    // built; moving the pointer in afterwards leaves the design at the same address.
    s_.reset(new state{f, o, nullptr,
                       clocked_lattice(r.words, r.format, simulated_view(r), r.rate, r.channels, latency), latency, -high - 1,
                       high});
    s_->design = std::move(d);
}

// Defaulted here because deleting a `state` needs its full definition. A moved-from object has a
// null `s_` and can only be destroyed or assigned to.
fixed_point::~fixed_point() = default;
fixed_point::fixed_point(fixed_point&&) noexcept = default;
fixed_point& fixed_point::operator=(fixed_point&&) noexcept = default;

int fixed_point::outputs_per_sample() const { return s_->design->outputs == OUTPUT_BOTH ? 2 : 1; }
int fixed_point::latency() const { return s_->latency; }
int fixed_point::data_bits() const { return s_->design->format.data_bits; }
int fixed_point::guard_bits() const { return s_->design->format.guard_bits; }

// An upper bound, not the exact count. Decimating 5 samples on 2 channels with both outputs gives
// (2 + 2 + 1) * 2 = 10.
std::size_t fixed_point::outputs_for(std::size_t n) const {
    const std::size_t per = static_cast<std::size_t>(outputs_per_sample());
    switch (s_->design->rate) {
        // Each channel may hold the first of a pair from an earlier call.
        case RATE_DECIMATE: return (n / 2 + static_cast<std::size_t>(s_->design->channels) + 1) * per;
        case RATE_INTERPOLATE: return 2 * n * per;
        case RATE_FULL: break;
    }
    return n * per;
}

// Runs in two passes, the range check and then the model. `y` is not checked for room, so the
// caller must size it with outputs_for(n).
std::size_t fixed_point::process(const std::int64_t* x, std::size_t n, std::int64_t* y) {
    state& s = *s_;
    const output_choice outputs = s.design->outputs;
    std::size_t written = 0;
    // Every sample checked before any is taken: a refused block leaves the state as it was.
    for (std::size_t i = 0; i < n; ++i)
        if (x[i] < s.low || x[i] > s.high) {
            char expected[120], text[240];
            std::snprintf(expected, sizeof expected, EXPECT_SAMPLE, static_cast<long long>(s.low),
                          static_cast<long long>(s.high), s.design->format.data_bits);
            // Samples are counted from 1 in the message, so a bad x[2] is reported as sample 3.
            std::snprintf(text, sizeof text, "sample %zu: expected %s, read %lld", i + 1, expected,
                          static_cast<long long>(x[i]));
            throw error(text);
        }
    for (std::size_t i = 0; i < n; ++i) {
        sample_out out[2];
        // Each step advances the model's state and returns how many entries of `out` to read,
        // which may differ from one per input.
        const int count = s.model.step(x[i], out);
        for (int k = 0; k < count; ++k) {
            if (outputs == OUTPUT_BOTH) {
                y[written++] = out[k].lp;
                y[written++] = out[k].hp;
            } else {
                y[written++] = outputs == OUTPUT_HP ? out[k].hp : out[k].lp;
            }
        }
    }
    return written;
}

std::vector<std::int64_t> fixed_point::process(const std::vector<std::int64_t>& x) {
    std::vector<std::int64_t> y(outputs_for(x.size()));
    // process() has returned before the resize happens, so the pointer into `y` holds throughout
    // the call; the resize then cuts the unused tail.
    y.resize(process(x.data(), x.size(), y.data()));
    return y;
}

// Only the model's state is cleared; the design, options and sample range stay.
void fixed_point::reset() { s_->model.reset(); }

fixed_point_summary fixed_point::summary() const {
    // Settled afresh on each call, so the running model is not touched, and a refusal throws here
    // as in the constructor.
    const auto d = settled(s_->source, s_->options, purpose::summary);
    const hardware_count c = count_of(*d);
    memory_stream text;
    print_figures(text.file(), *d);
    return fixed_point_summary{d->format.data_bits, d->format.guard_bits, d->guard_needed, d->gains.settled,
                               c.total, c.adaptors, c.outputs, c.delays, c.delay_bits, c.multipliers,
                               latency_of(*d), text.text()};
}

std::string fixed_point::verilog(const std::string& module) const {
    no_nul(module, "module");
    fixed_point_options o = s_->options;
    const auto d = settled(s_->source, o, purpose::files);
    // The module name is checked as --module checks it.
    rtl_options options{};
    // These options serve only for the check and are then dropped; the name itself reaches
    // module_text directly.
    parse_rtl_words({RTL_PROGRAM, "--module", module}, options);
    return module_text(*d, module.c_str());
}

}  // namespace wdf
