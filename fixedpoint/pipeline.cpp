/*
 * Plans the registers that pipelining adds, and models the output of the clocked hardware at full,
 * halved or doubled rate. The model runs a bit-true lattice for each channel and delays the
 * results through a ring as long as the latency. Chained stages pass their low-pass values on,
 * each stage consuming whatever number of samples the one before it produced.
 */
#include "fixedpoint/pipeline.h"

#include <algorithm>
#include <utility>

#include "fixedpoint/signal_flow.h"
#include "realization/lattice_sections.h"

namespace wdf {

pipeline_plan plan_of(int order, architecture a, sample_rate r, int channels) {
    pipeline_plan p{};
    p.channels = channels;
    if (a != ARCHITECTURE_PIPELINED) return p;  // direct and serial: no registers added
    p.sections[1] = r == RATE_FULL ? 1 : 0;     // at the low rate branch 1's delay is the phase it takes
    for (int b = 1; b <= 2; ++b) for_each_section(order, b, [&](int) { ++p.sections[b]; });
    const int longer = std::max(p.sections[1], p.sections[2]);
    // With one channel the shorter branch is padded to the longer: 3 and 2 sections give balances
    // of 0 and 1. With an input register the latency is then 1 + 3 = 4; two channels make it 1 + 3
    // * 2 = 7, without balancing.
    for (int b = 1; b <= 2; ++b) p.balance[b] = channels > 1 ? 0 : longer - p.sections[b];
    p.input = r == RATE_DECIMATE ? 0 : 1;
    p.latency = p.input + longer * channels;
    return p;
}

pipeline_registers registers_of(const pipeline_plan& p, const word_format& f) {
    pipeline_registers r{};
    if (p.latency == 0) return r;
    r.input = p.input;
    r.balancing = p.balance[1] + p.balance[2];
    r.sections = p.sections[1] + p.sections[2];
    r.total = r.input + r.balancing + r.sections;
    // Input and balancing registers hold data words, section registers the wider internal word.
    r.bits = (r.input + r.balancing) * f.data_bits + r.sections * internal_bits(f);
    return r;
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
            // The lattice steps on every input, because its state needs the samples whose outputs
            // are dropped. Of y0 and y1, the second call returns y0.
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
            // Each input is followed by a zero. The sum and difference are not halved, which makes
            // up for the level lost to the inserted zeros.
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

// A negative latency selects the plan's. The ring is sized from latency_, so that member must be
// declared before line_.
clocked_lattice::clocked_lattice(const lattice_words& l, const word_format& f, architecture a, sample_rate r,
                                 int channels, int latency)
    : rated_(static_cast<std::size_t>(channels), rate_lattice(l, f, r)),
      latency_(latency >= 0 ? latency : plan_of(l.order, a, r, channels).latency),
      line_(static_cast<std::size_t>(latency_), std::array<sample_out, 2>{}) {}

void clocked_lattice::reset() {
    for (rate_lattice& c : rated_) c.reset();
    for (auto& step : line_) step[0] = step[1] = sample_out{0, 0};
    channel_ = 0;
    next_ = 0;
}

int clocked_lattice::step(std::int64_t x, sample_out out[2]) {
    const int count = rated_[static_cast<std::size_t>(channel_)].step(x, out);
    channel_ = (channel_ + 1) % static_cast<int>(rated_.size());
    // Returning here avoids a modulo by zero, and keeps the ring still on calls without output.
    if (latency_ == 0 || count == 0) return count;
    // Each swap stores the new output and takes the one from latency_ steps earlier: with 2,
    // outputs a, b, c leave as 0, 0, a.
    for (int k = 0; k < count; ++k) std::swap(out[k], line_[static_cast<std::size_t>(next_)][static_cast<std::size_t>(k)]);
    next_ = (next_ + 1) % latency_;
    return count;
}

void clocked_chain::step(std::int64_t x, std::vector<std::int64_t>& out) {
    now_.assign(1, x);
    for (clocked_lattice& s : stages_) {
        next_.clear();
        // A stage that receives nothing is not stepped, so its state waits for the next sample.
        for (std::int64_t v : now_) {
            sample_out y[2];
            const int count = s.step(v, y);
            for (int k = 0; k < count; ++k) next_.push_back(y[k].lp);
        }
        now_.swap(next_);
    }
    out.insert(out.end(), now_.begin(), now_.end());
}

void clocked_chain::reset() {
    for (clocked_lattice& s : stages_) s.reset();
}

}  // namespace wdf
