#include "fixedpoint/pipeline.h"

#include <algorithm>
#include <utility>

#include "fixedpoint/hardware_count.h"
#include "fixedpoint/signal_flow.h"
#include "realization/lattice_sections.h"

namespace wdf {

pipeline_plan plan_of(int order, architecture a, sample_rate r) {
    pipeline_plan p{};
    if (a != ARCHITECTURE_PIPELINED) return p;  // direct and serial: no registers added
    p.sections[1] = r == RATE_FULL ? 1 : 0;     // at the low rate branch 1's delay is the phase it takes
    for (int b = 1; b <= 2; ++b) for_each_section(order, b, [&](int) { ++p.sections[b]; });
    const int longer = std::max(p.sections[1], p.sections[2]);
    for (int b = 1; b <= 2; ++b) p.balance[b] = longer - p.sections[b];
    p.input = r == RATE_DECIMATE ? 0 : 1;
    p.latency = p.input + longer;
    return p;
}

pipeline_registers registers_of(const pipeline_plan& p, const word_format& f) {
    pipeline_registers r{};
    if (p.latency == 0) return r;
    r.input = p.input;
    r.balancing = p.balance[1] + p.balance[2];
    r.sections = p.sections[1] + p.sections[2];
    r.total = r.input + r.balancing + r.sections;
    r.bits = (r.input + r.balancing) * f.data_bits + r.sections * internal_bits(f);
    return r;
}

namespace {

// The signal flow of one section timed: a value holds, for each of the
// section's sources (its input, and its delays), the most adders in series
// on a path from that source, or -1 where none leads. The adders are those
// the Verilog writes and the hardware count counts: every + and -, the
// product's adders in series (its CSD chain, or the depth of its graph) and
// one more to round, and one more for a wave brought toward zero from the product's
// fraction bits. A zero operand (a delay that holds zero) leaves no adder,
// as the synthesizer and the count see it: x + 0, x - 0 and 0 + x are x.
constexpr int SOURCES = 3;  // the section input, its first delay, its second

struct depth_arith {
    struct value {
        int from[SOURCES];
        bool fraction;  // carries the product's fraction bits

        bool zero() const { return std::all_of(from, from + SOURCES, [](int d) { return d < 0; }); }
    };
    const lattice_words* l;
    quantize_mode mode;

    static value after(value v, int adders) {
        for (int& d : v.from)
            if (d >= 0) d += adders;
        return v;
    }
    value product(int i, value d) const {
        value p = after(d, product_depth(l->adaptor[i]) + (mode == QUANTIZE_ROUND ? 1 : 0));
        p.fraction = quantizes_waves(mode);
        return p;
    }
    static value widen(value a) { return a; }
    static value wave(int, int, value raw) {
        value w = raw.fraction ? after(raw, 1) : raw;
        w.fraction = false;
        return w;
    }
};

depth_arith::value combined(depth_arith::value a, depth_arith::value b) {
    depth_arith::value s{{}, a.fraction || b.fraction};
    for (int k = 0; k < SOURCES; ++k) {
        const int d = std::max(a.from[k], b.from[k]);
        s.from[k] = d < 0 ? -1 : d + 1;
    }
    return s;
}

depth_arith::value operator+(depth_arith::value a, depth_arith::value b) {
    if (b.zero()) return a;
    if (a.zero()) return b;
    return combined(a, b);
}

depth_arith::value operator-(depth_arith::value a, depth_arith::value b) {
    if (b.zero()) return a;
    return combined(a, b);
}

}  // namespace

longest_loop longest_loop_of(const lattice_words& l, quantize_mode mode) {
    depth_arith ar{&l, mode};
    const depth_arith::value zero{{-1, -1, -1}, false};
    longest_loop best{0, -1};
    for (int s = 0; s <= section_count(l.order); ++s) {
        // The section's delays: adaptor 0's, or the outer and inner adaptors'.
        const int own[2] = {s == 0 ? 0 : outer_adaptor(s), s == 0 ? -1 : inner_adaptor(s)};
        depth_arith::value delay[GAMMA_CAPACITY];
        for (int i = 0; i < l.order; ++i) delay[i] = zero;
        for (int k = 0; k < 2; ++k)
            if (own[k] >= 0 && delay_drives_output(l, own[k])) delay[own[k]].from[1 + k] = 0;
        depth_arith::value input = zero;
        input.from[0] = 0;
        if (s == 0)
            first_order_step(l, ar, delay, input);
        else
            section_step(l, s, ar, delay, input);
        for (int k = 0; k < 2; ++k) {
            if (own[k] < 0 || !delay_drives_output(l, own[k])) continue;
            for (int source = 1; source < SOURCES; ++source)
                if (delay[own[k]].from[source] > best.adders || (best.section < 0 && delay[own[k]].from[source] >= 0))
                    best = longest_loop{delay[own[k]].from[source], s};
        }
    }
    return best;
}

hardware_count count_at_rate(hardware_count c, const lattice_words& l, const word_format& f, sample_rate r,
                             output_choice outputs) {
    if (r == RATE_FULL) return c;
    c.delays = 0;
    for (int i = 1; i <= section_count(l.order); ++i)
        if (delay_drives_output(l, outer_adaptor(i))) ++c.delays;
    c.delay_bits = c.delays * internal_bits(f);
    if (r == RATE_INTERPOLATE) {
        c.outputs = outputs == OUTPUT_LP ? 0 : 1;
        c.output_bits *= 2;
    }
    c.total = c.adaptors + c.outputs;
    return c;
}

bool is_half_band(const lattice_words& l) {
    if (!is_crossing(l.adaptor[0])) return false;
    for (int i = 1; 2 * i < l.order; ++i)
        if (!is_crossing(l.adaptor[inner_adaptor(i)])) return false;
    return true;
}

rate_lattice::rate_lattice(const lattice_words& l, const word_format& f, sample_rate r) : direct_(l, f), rate_(r) {}

void rate_lattice::reset() {
    direct_.reset();
    odd_ = false;
    kept_ = sample_out{0, 0};
}

int rate_lattice::step(std::int64_t x, sample_out out[2]) {
    switch (rate_) {
        case RATE_DECIMATE: {
            const sample_out y = direct_.step(x);
            if (!odd_) {
                kept_ = y;
                odd_ = true;
                return 0;
            }
            odd_ = false;
            out[0] = kept_;
            return 1;
        }
        case RATE_INTERPOLATE: {
            const int bits = direct_.format().data_bits;
            for (int k = 0; k < 2; ++k) {
                const sample_out a = direct_.branches(k == 0 ? x : 0);
                out[k] = sample_out{limit_word(a.lp + a.hp, bits, OVERFLOW_SATURATE),
                                    limit_word(a.lp - a.hp, bits, OVERFLOW_SATURATE)};
            }
            return 2;
        }
        case RATE_FULL: break;
    }
    out[0] = direct_.step(x);
    return 1;
}

clocked_lattice::clocked_lattice(const lattice_words& l, const word_format& f, architecture a, sample_rate r)
    : rated_(l, f, r), latency_(plan_of(l.order, a, r).latency), line_{} {}

void clocked_lattice::reset() {
    rated_.reset();
    for (auto& step : line_) step[0] = step[1] = sample_out{0, 0};
    next_ = 0;
}

int clocked_lattice::step(std::int64_t x, sample_out out[2]) {
    const int count = rated_.step(x, out);
    if (latency_ == 0 || count == 0) return count;
    for (int k = 0; k < count; ++k) std::swap(out[k], line_[next_][k]);
    next_ = (next_ + 1) % latency_;
    return count;
}

}  // namespace wdf
