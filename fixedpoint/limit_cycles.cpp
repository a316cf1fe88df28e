#include "fixedpoint/limit_cycles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fixedpoint/gains.h"
#include "fixedpoint/noise.h"

namespace wdf {

namespace {

std::int64_t magnitude(std::int64_t v) { return v < 0 ? -v : v; }

// How a run ended.
enum run_end : int {
    RUN_STILL = 0,      // the state stands still: period 1
    RUN_CYCLE = 1,      // the state repeats with a longer period
    RUN_UNSETTLED = 2,  // neither within the run
};

struct run_result {
    run_end end;
    int samples;  // until the repeat was seen
    int period;
    bool decaying;  // unsettled, with the delays still shrinking at the end
};

// The size of the state, sum |delay|, looked at every SIZE_STRIDE samples:
// its mean over the first quarter of a run against that over the last
// tells a state that still decays (a saturated one too, whose largest
// delay stays at the limit meanwhile) from a steady oscillation.
constexpr int SIZE_STRIDE = 16;

double state_size(const std::int64_t* delay, int order) {
    double size = 0;
    for (int i = 0; i < order; ++i) size += static_cast<double>(magnitude(delay[i]));
    return size;
}

// Runs from the lattice's present state on a constant input until its
// state stands still (the same as a sample before) or repeats with a longer
// period, by Brent's detection (the state `power` samples back is kept,
// `power` doubling), or `run` samples pass; the lattice is left on the cycle.
run_result run_until_repeat(bit_true_lattice& fixed, int order, std::int64_t x, int run) {
    std::int64_t saved[GAMMA_CAPACITY], last[GAMMA_CAPACITY];
    const std::size_t size = sizeof(std::int64_t) * static_cast<std::size_t>(order);
    std::memcpy(saved, fixed.delays(), size);
    int power = 1, lambda = 0;
    double early = 0, late = 0;  // the sums over both quarters, the same number of looks each
    for (int n = 1; n <= run; ++n) {
        std::memcpy(last, fixed.delays(), size);
        fixed.step(x);
        ++lambda;
        if (std::memcmp(last, fixed.delays(), size) == 0) return run_result{RUN_STILL, n - 1, 1, false};
        if (std::memcmp(saved, fixed.delays(), size) == 0) return run_result{RUN_CYCLE, n, lambda, false};
        if (lambda == power) {
            std::memcpy(saved, fixed.delays(), size);
            power *= 2;
            lambda = 0;
        }
        if (n % SIZE_STRIDE == 0) {
            if (n <= run / 4) early += state_size(fixed.delays(), order);
            if (n > run - run / 4 && n - (run - run / 4) <= run / 4) late += state_size(fixed.delays(), order);
        }
    }
    return run_result{RUN_UNSETTLED, run, 0, late < early};
}

// A run that goes on while it still decays: each further run twice as long
// as the one before, up to LIMIT_CYCLE_DECAY_MAX samples in all and while
// `work` (adaptor steps) lasts, which it spends. `samples` is the whole.
run_result run_while_decaying(bit_true_lattice& fixed, int order, std::int64_t x, int run, long long& work) {
    run_result e{};
    int total = 0, next = run;
    for (;;) {
        e = run_until_repeat(fixed, order, x, next);
        total += e.samples;
        work -= static_cast<long long>(e.samples) * order;
        if (e.end != RUN_UNSETTLED || !e.decaying || total >= LIMIT_CYCLE_DECAY_MAX || work <= 0) break;
        next = std::min(2 * next, LIMIT_CYCLE_DECAY_MAX - total);
    }
    e.samples = total;
    return e;
}

struct oscillation {
    std::int64_t peak_output, peak_state;
    std::int64_t low[2], high[2];  // of the low-pass and the high-pass output
};

// One period more from a state on a cycle, with the peaks and the range
// of the output seen.
oscillation follow(bit_true_lattice& fixed, int order, output_choice outputs, std::int64_t x, int period) {
    oscillation o{0, 0, {0, 0}, {0, 0}};
    for (int n = 0; n < period; ++n) {
        const sample_out y = fixed.step(x);
        const std::int64_t out = outputs == OUTPUT_LP   ? magnitude(y.lp)
                                 : outputs == OUTPUT_HP ? magnitude(y.hp)
                                                        : std::max(magnitude(y.lp), magnitude(y.hp));
        o.peak_output = std::max(o.peak_output, out);
        for (int k = 0; k < 2; ++k) {
            const std::int64_t v = k == 0 ? y.lp : y.hp;
            o.low[k] = n == 0 ? v : std::min(o.low[k], v);
            o.high[k] = n == 0 ? v : std::max(o.high[k], v);
        }
        for (int i = 0; i < order; ++i) o.peak_state = std::max(o.peak_state, magnitude(fixed.delays()[i]));
    }
    return o;
}

}  // namespace

int limit_cycle_run(int settle, const word_format& f) {
    // A lattice whose impulse response never dies away has a pole on the
    // unit circle: no decay to scale by.
    if (settle >= GAIN_SAMPLE_LIMIT) return LIMIT_CYCLE_RUN_UNSETTLED;
    // settle samples take the slowest decay down by 2^-53.
    const double places = internal_bits(f) + 8;
    const double run = 2.0 * settle * places / 53.0 + 4096.0;
    return run > LIMIT_CYCLE_RUN_MAX ? LIMIT_CYCLE_RUN_MAX : static_cast<int>(run);
}

limit_cycle_result find_limit_cycles(const lattice_words& l, const word_format& f, output_choice outputs, int trials,
                                     int run, std::uint64_t seed, long long work) {
    limit_cycle_result r{};
    r.run = run;
    bit_true_lattice fixed(l, f);
    sample_source source(seed);
    for (int t = 0; t < trials && work > 0; ++t) {
        ++r.trials;
        fixed.reset();
        for (int i = 0; i < l.order; ++i) fixed.delays()[i] = source.word(internal_bits(f));
        if (fixed.at_rest()) continue;
        const run_result e = run_while_decaying(fixed, l.order, 0, run, work);
        if (e.end == RUN_STILL && fixed.at_rest()) {
            r.longest_to_rest = std::max(r.longest_to_rest, e.samples);
            continue;
        }
        if (e.end == RUN_UNSETTLED && e.decaying) {
            ++r.decaying;
            r.decaying_after = std::max(r.decaying_after, e.samples);
            continue;
        }
        ++r.persistent;
        if (e.end == RUN_UNSETTLED) ++r.unsettled;
        std::int64_t state[GAMMA_CAPACITY];
        std::memcpy(state, fixed.delays(), sizeof state);
        const oscillation o =
            follow(fixed, l.order, outputs, 0, e.end == RUN_UNSETTLED ? std::min(run, LIMIT_CYCLE_RUN_UNSETTLED) : e.period);
        if (r.persistent == 1 || o.peak_state > r.peak_state ||
            (o.peak_state == r.peak_state && o.peak_output > r.peak_output)) {
            r.period = e.period;
            r.peak_output = o.peak_output;
            r.peak_state = o.peak_state;
            std::memcpy(r.state, state, sizeof state);
        }
    }
    return r;
}

constant_cycle_result find_constant_cycles(const lattice_words& l, const word_format& f, output_choice outputs,
                                           int run, std::uint64_t seed, long long work) {
    constant_cycle_result r{};
    r.run = run;
    const std::int64_t top = (std::int64_t{1} << (f.data_bits - 1)) - 1, bottom = -top - 1;
    r.all_levels = top - bottom;  // every level but zero
    bit_true_lattice fixed(l, f);
    sample_source source(seed);
    std::vector<std::int64_t> seen;
    std::int64_t swing = -1;
    long long spent_samples = 0;
    // The level of index k among the non-zero ones, bottom first.
    const auto level = [bottom](long long k) { return bottom + k + (bottom + k >= 0 ? 1 : 0); };
    const auto one_run = [&](std::int64_t x, bool from_reset) {
        fixed.reset();
        if (!from_reset)
            for (int i = 0; i < l.order; ++i) fixed.delays()[i] = source.word(internal_bits(f));
        const run_result e = run_while_decaying(fixed, l.order, x, run, work);
        spent_samples += e.samples;
        ++r.runs;
        seen.push_back(x);
        if (e.end == RUN_STILL) {
            r.longest_to_rest = std::max(r.longest_to_rest, e.samples);
            return;
        }
        if (e.end == RUN_UNSETTLED && e.decaying) {
            ++r.decaying;
            r.decaying_after = std::max(r.decaying_after, e.samples);
            return;
        }
        ++r.cycles;
        if (e.end == RUN_UNSETTLED) ++r.long_cycles;
        if (e.period > r.longest_period) r.longest_period = e.period, r.longest_input = x;
        const oscillation o = follow(fixed, l.order, outputs, x,
                                     e.end == RUN_UNSETTLED ? std::min(run, LIMIT_CYCLE_RUN_UNSETTLED) : e.period);
        for (int k = 0; k < 2; ++k) {
            if ((k == 0 && outputs == OUTPUT_HP) || (k == 1 && outputs == OUTPUT_LP)) continue;
            if (o.high[k] - o.low[k] <= swing) continue;
            swing = o.high[k] - o.low[k];
            r.input = x;
            r.from_reset = from_reset;
            r.period = e.end == RUN_UNSETTLED ? 0 : e.period;
            r.highpass = k == 1;
            r.low = o.low[k];
            r.high = o.high[k];
        }
    };
    // A stratified pilot tells what a level costs; then every level where
    // all of them fit the budget, else as many strata as it allows.
    const auto strata = [&](long long count) {
        for (long long k = 0; k < count && work > 0; ++k) {
            const long long from = r.all_levels * k / count, to = r.all_levels * (k + 1) / count;
            one_run(level(from + static_cast<long long>(source.next() % static_cast<std::uint64_t>(to - from))), true);
        }
    };
    const long long pilot = std::min<long long>(CONSTANT_PILOT_LEVELS, r.all_levels);
    strata(pilot);
    const double per_level = static_cast<double>(spent_samples) / static_cast<double>(pilot) * l.order + 1;
    if (f.data_bits <= CONSTANT_SWEEP_BITS && static_cast<double>(r.all_levels) * per_level <= static_cast<double>(work)) {
        // The pilot's levels are done already.
        std::vector<std::int64_t> done(seen);
        std::sort(done.begin(), done.end());
        long long k = 0;
        for (; k < r.all_levels && work > 0; ++k)
            if (!std::binary_search(done.begin(), done.end(), level(k))) one_run(level(k), true);
        r.every_level = k == r.all_levels;
    } else {
        // A fresh stratification of the whole range, the pilot's levels
        // beside it.
        const long long more = std::min<long long>(r.all_levels, static_cast<long long>(static_cast<double>(work) / per_level));
        if (more > pilot) strata(more);
    }
    for (int k = 0; k < CONSTANT_RANDOM_LEVELS && work > 0; ++k) {
        std::int64_t x = source.word(f.data_bits);
        if (x == 0) x = 1;
        for (int s = 0; s < CONSTANT_RANDOM_STATES; ++s) one_run(x, false), ++r.random_runs;
    }
    std::sort(seen.begin(), seen.end());
    r.levels = static_cast<int>(std::unique(seen.begin(), seen.end()) - seen.begin());
    return r;
}

}  // namespace wdf
