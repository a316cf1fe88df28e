// wdf::chain and wdf::fixed_point_chain: wdf_chain's design, wdf_response's
// judgement of a chain and wdf_rtl's chain stream, on values of the call's own.
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "analysis/scheme_measure.h"
#include "api/filter_data.h"
#include "chain/chain.h"
#include "chain/chain_file.h"
#include "common/messages.h"
#include "chain/chain_measure.h"
#include "rtl_tool/rtl_chain.h"
#include "rtl_tool/rtl_options.h"

namespace wdf {

// Puts chains behind the library's interface: a chain is a shared record of a scheme and its
// designed stages, made from answers or from a file and not changed afterwards. Its queries turn
// the stages into lattices, from gammas or from digit words, and measure the cascade. A
// fixed_point_chain copies scheme and stages, settles a hardware design per stage and builds
// clocked models, which keep their state from one process call to the next until reset. Failures
// come out as a thrown error carrying the messages that the inner steps collected.
struct chain::data {
    chain_scheme scheme;
    std::vector<chain_stage> stages;
};

namespace {

[[noreturn]] void throw_messages(const message_list& m) {
    std::string text;
    for (const std::string& line : m.lines) text += (text.empty() ? "" : "\n") + line;
    throw error(text);
}

// One lattice per stage, in stage order, so that the result lines up with stage_rates() when both
// go to the cascade. With `words` the digit rows are evaluated at the stage's word length,
// otherwise the gammas with their residuals.
std::vector<lattice> lattices(const std::vector<chain_stage>& stages, bool words) {
    std::vector<lattice> out;
    for (const chain_stage& s : stages)
        out.push_back(words ? lattice_of_digit_rows(s.report.order, s.report.adaptor_type, s.report.bin, s.report.bits)
                            : lattice_of_values(s.report.order, s.report.gamma, s.report.gamma_residual));
    return out;
}

// The pass loss and stop attenuation belong to the whole cascade, and the verdict comes from the
// chain's tolerance, not from the stages' own schemes.
figures chain_figures(const chain_scheme& c, const std::vector<chain_stage>& stages, bool words) {
    const achieved a = measure_chain(c, lattices(stages, words), SCHEME_GRID_POINTS);
    return figures{a.pass_loss, a.stop_attn, meets(a, chain_tolerance(c))};
}

}  // namespace

chain::chain(std::shared_ptr<const data> d) : d_(std::move(d)) {}

chain design_chain(const chain_answers& a) {
    no_nul(a.approximation, "approximation");
    // Stays -1 until a name matches exactly, case included, so \"ellip\" is refused. The index
    // found is what the scheme stores, which ties it to the order of CHAIN_APPROXIMATION_NAMES.
    int approximation = -1;
    for (int i = 0; i < 2; ++i)
        if (a.approximation == CHAIN_APPROXIMATION_NAMES[i]) approximation = i;
    if (approximation < 0)
        throw error("--approximation: expected Ellip or Butter, read '" + a.approximation + "'");
    // 0 passes here along with 1 to 29; a negative number is refused.
    if (a.bits < 0 || a.bits > MAX_FRAC_BITS)
        throw error("--bits: expected a whole number from 1 to 29 or auto, read " + std::to_string(a.bits));
    auto d = std::make_shared<chain::data>();
    // Filled by position, mostly with doubles: two values swapped here would still compile, so the
    // order has to follow chain_scheme's fields.
    d->scheme = chain_scheme{a.rate,      a.factor,  a.interpolate ? CHAIN_INTERPOLATE : CHAIN_DECIMATE,
                             a.pass_edge, a.ripple_db, a.alias_db, approximation, a.margin, a.bits};
    message_list m;
    // The design is tried only on a scheme that passed its check; either step leaves its reasons
    // in m.
    if (!check_chain(d->scheme, m) || !design_chain(d->scheme, d->stages, m)) throw_messages(m);
    return chain(d);
}

chain read_chain(const std::string& path) {
    no_nul(path, "path");
    auto d = std::make_shared<chain::data>();
    std::string why;
    // Calls the reader of chain files, the overload with four arguments, not this function again.
    if (!read_chain(path.c_str(), d->scheme, d->stages, why)) throw error(why);
    return chain(d);
}

int chain::factor() const { return d_->scheme.factor; }
bool chain::interpolate() const { return d_->scheme.direction == CHAIN_INTERPOLATE; }
double chain::high_rate() const { return chain_high_rate(d_->scheme); }
double chain::low_rate() const { return chain_low_rate(d_->scheme); }

// Each stage becomes a filter with a record of its own, copied from the chain, so it can outlive
// the chain. It carries the stage's scheme, which lets judge() on it work without an argument.
std::vector<filter> chain::stages() const {
    std::vector<filter> out;
    for (const chain_stage& s : d_->stages) {
        auto f = std::make_shared<filter::data>();
        f->report = s.report;
        f->ladder_step = 0;
        f->has_scheme = true;
        f->scheme = s.scheme;
        f->answers = s.answers;
        out.emplace_back(f);
    }
    return out;
}

std::vector<double> chain::stage_rates() const {
    std::vector<double> out;
    for (const chain_stage& s : d_->stages) out.push_back(s.plan.rate);
    return out;
}

std::vector<double> chain::attenuation_db(const std::vector<double>& freqs, bool words) const {
    // Every frequency is checked before any lattice is built, so a NaN or an infinity never
    // reaches the cascade.
    for (double f : freqs)
        if (!std::isfinite(f)) throw error("frequency: expected a finite number");
    std::vector<double> attn(freqs.size());
    cascade_attenuation(lattices(d_->stages, words), stage_rates(), freqs.data(), static_cast<int>(freqs.size()),
                        attn.data());
    return attn;
}

verdict chain::judge() const {
    // The exact gammas' figures come first and the words' second, both on the same grid, so a
    // difference between them is due to the words.
    return verdict{chain_figures(d_->scheme, d_->stages, false), chain_figures(d_->scheme, d_->stages, true)};
}

void chain::write(const std::string& chain_path) const {
    no_nul(chain_path, "path");
    // One write at a time, as filter::write.
    static std::mutex one_at_a_time;
    const std::lock_guard<std::mutex> held(one_at_a_time);
    memory_stream err;
    std::vector<std::string> reports;
    // The name given to the writer and to throw_printed must be the same, or the prefix would stay
    // in the thrown text.
    if (!write_chain_files(chain_path.c_str(), d_->scheme, d_->stages, reports, "wdf", err.file()))
        throw_printed(err, "wdf");
}

struct fixed_point_chain::state {
    std::vector<std::string> names;  // the stages' designs point at them
    std::vector<std::unique_ptr<rtl_design>> designs;
    std::unique_ptr<clocked_chain> models;
    std::int64_t low, high;
    // What the summary and the Verilog are settled from again.
    rtl_options options;
    chain_scheme scheme;
    std::vector<chain_stage> stages;
};

fixed_point_chain::fixed_point_chain(const chain& c, const fixed_point_options& o) : s_(new state) {
    for (const std::string* t : {&o.quantize, &o.overflow, &o.architecture, &o.multipliers, &o.interface})
        no_nul(*t, "option");
    // Only the default values of these three options get through; anything else is refused rather
    // than ignored.
    if (o.rate != "full" || !o.output.empty() || o.channels != 1)
        throw error("a chain's stages are half-band lattices at their own rates: no rate, output or channels of its own");
    // The options are put in the form of a command line so that the tool's own parser checks them,
    // by the same rules as in the program.
    std::vector<std::string> args{RTL_PROGRAM,     "--data-bits",    std::to_string(o.data_bits), "--quantize",
                                  o.quantize,      "--overflow",     o.overflow,                  "--architecture",
                                  o.architecture,  "--multipliers",  o.multipliers,               "--interface",
                                  o.interface,     "--simulate",     "-"};
    // A negative count leaves the option out, and the parser's default stands.
    if (o.guard_bits >= 0) args.insert(args.end(), {"--guard-bits", std::to_string(o.guard_bits)});
    rtl_options options{};
    parse_rtl_words(args, options);
    memory_stream err;
    const chain::data& d = c.internals();
    // All names are in place before the designs are settled, since the designs point at these
    // strings: a push_back afterwards could move them and leave the pointers dangling.
    for (std::size_t i = 0; i < d.stages.size(); ++i) s_->names.push_back("stage " + std::to_string(i + 1));
    if (!settle_chain(options, d.scheme, d.stages, false, s_->names, s_->designs, err.file()))
        throw_printed(err, RTL_PROGRAM);
    s_->models = std::make_unique<clocked_chain>(chain_models(s_->designs));
    // Two's complement bounds, both inclusive: 16 data bits give 32767 and -32768. This has to
    // follow settle_chain, because data_bits() reads the first stage's design.
    s_->high = (std::int64_t{1} << (data_bits() - 1)) - 1;
    s_->low = -s_->high - 1;
    // args ends with this constructor, while the options are kept for summary() and verilog(), so
    // the simulate pointer is cleared before the copy.
    options.simulate = nullptr;
    s_->options = options;
    s_->scheme = d.scheme;
    s_->stages = d.stages;
}

fixed_point_chain::~fixed_point_chain() = default;
// A move hands over only the pointer to the state. The names stay where they are in memory, so the
// designs' pointers to them remain valid.
fixed_point_chain::fixed_point_chain(fixed_point_chain&&) noexcept = default;
fixed_point_chain& fixed_point_chain::operator=(fixed_point_chain&&) noexcept = default;

int fixed_point_chain::data_bits() const { return s_->designs.front()->format.data_bits; }

std::vector<std::int64_t> fixed_point_chain::process(const std::vector<std::int64_t>& x) {
    state& s = *s_;
    // The whole input is checked before the first step, so a sample out of range throws with the
    // models' state untouched. The message counts samples from 1.
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i] < s.low || x[i] > s.high) {
            char expected[120], text[240];
            std::snprintf(expected, sizeof expected, EXPECT_SAMPLE, static_cast<long long>(s.low),
                          static_cast<long long>(s.high), data_bits());
            std::snprintf(text, sizeof text, "sample %zu: expected %s, read %lld", i + 1, expected,
                          static_cast<long long>(x[i]));
            throw error(text);
        }
    std::vector<std::int64_t> y;
    // y gathers what the steps hand out, and its length need not be that of x, as the chain
    // changes the rate.
    for (std::int64_t v : x) s.models->step(v, y);
    return y;
}

void fixed_point_chain::reset() { s_->models->reset(); }

std::string fixed_point_chain::summary() const {
    // Settled again as the summary settles it: each stage's data word judged
    // against the stage's scheme.
    memory_stream err;
    // Settled into designs local to this call, which leaves the running models and the designs
    // they came from undisturbed.
    std::vector<std::unique_ptr<rtl_design>> designs;
    int stage_bits = 0;
    if (!settle_chain(s_->options, s_->scheme, s_->stages, true, s_->names, designs, err.file(), &stage_bits))
        throw_printed(err, RTL_PROGRAM);
    memory_stream out;
    print_chain_summary(s_->options, s_->scheme, s_->stages, designs, stage_bits, out.file());
    return out.text();
}

std::string fixed_point_chain::verilog(const std::string& module) const {
    no_nul(module, "module");
    // The module name is checked as --module checks it.
    rtl_options named{};
    // `named` serves only for the check and is then dropped.
    parse_rtl_words({RTL_PROGRAM, "--module", module}, named);
    // The module pointer goes into a copy, valid while the caller's string lives, so the kept
    // options never hold a pointer that outlasts this call.
    rtl_options o = s_->options;
    o.module = module.c_str();
    return chain_verilog(o, s_->scheme, s_->stages, s_->designs);
}

}  // namespace wdf
