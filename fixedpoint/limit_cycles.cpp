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
};

// Runs from the lattice's present state on a constant input until its
// state stands still (the same as a sample before) or repeats with a longer
// period, by Brent's detection (the state `power` samples back is kept,
// `power` doubling), or `run` samples pass; the lattice is left on the cycle.
run_result run_until_repeat(bit_true_lattice& fixed, int order, std::int64_t x, int run) {
    std::int64_t saved[GAMMA_CAPACITY], last[GAMMA_CAPACITY];
    const std::size_t size = sizeof(std::int64_t) * static_cast<std::size_t>(order);
    std::memcpy(saved, fixed.delays(), size);
    int power = 1, lambda = 0;
    for (int n = 1; n <= run; ++n) {
        std::memcpy(last, fixed.delays(), size);
        fixed.step(x);
        ++lambda;
        if (std::memcmp(last, fixed.delays(), size) == 0) return run_result{RUN_STILL, n - 1, 1};
        if (std::memcmp(saved, fixed.delays(), size) == 0) return run_result{RUN_CYCLE, n, lambda};
        if (lambda == power) {
            std::memcpy(saved, fixed.delays(), size);
            power *= 2;
            lambda = 0;
        }
    }
    return run_result{RUN_UNSETTLED, run, 0};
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
                                     int run, std::uint64_t seed) {
    limit_cycle_result r{};
    r.trials = trials;
    r.run = run;
    bit_true_lattice fixed(l, f);
    sample_source source(seed);
    for (int t = 0; t < trials; ++t) {
        fixed.reset();
        for (int i = 0; i < l.order; ++i) fixed.delays()[i] = source.word(internal_bits(f));
        if (fixed.at_rest()) continue;
        const run_result e = run_until_repeat(fixed, l.order, 0, run);
        if (e.end == RUN_STILL && fixed.at_rest()) {
            r.longest_to_rest = std::max(r.longest_to_rest, e.samples);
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
                                           int run, std::uint64_t seed) {
    constant_cycle_result r{};
    r.run = run;
    const std::int64_t top = (std::int64_t{1} << (f.data_bits - 1)) - 1, bottom = -top - 1;
    struct start {
        std::int64_t x;
        bool from_reset;
    };
    std::vector<start> starts;
    std::vector<std::int64_t> levels;
    for (std::int64_t m = 1; m <= CONSTANT_LEVELS; ++m)
        for (const std::int64_t x : {-m, m})
            if (x >= bottom && x <= top) levels.push_back(x);
    const std::size_t small = levels.size();
    sample_source source(seed);
    for (int k = 0; k < CONSTANT_RANDOM_LEVELS; ++k) {
        const std::int64_t x = source.word(f.data_bits);
        if (x != 0 && std::find(levels.begin(), levels.end(), x) == levels.end()) levels.push_back(x);
    }
    for (std::size_t k = 0; k < levels.size(); ++k) {
        starts.push_back(start{levels[k], true});
        if (k >= small)
            for (int s = 0; s < CONSTANT_RANDOM_STATES; ++s) starts.push_back(start{levels[k], false});
    }
    bit_true_lattice fixed(l, f);
    long long spent = 0;
    std::vector<std::int64_t> seen;
    std::int64_t swing = -1;
    for (const start& s : starts) {
        if (spent >= CONSTANT_SAMPLE_BUDGET) break;
        fixed.reset();
        if (!s.from_reset)
            for (int i = 0; i < l.order; ++i) fixed.delays()[i] = source.word(internal_bits(f));
        const run_result e = run_until_repeat(fixed, l.order, s.x, run);
        spent += e.samples;
        ++r.runs;
        if (std::find(seen.begin(), seen.end(), s.x) == seen.end()) seen.push_back(s.x);
        if (e.end == RUN_STILL) {
            r.longest_to_rest = std::max(r.longest_to_rest, e.samples);
            continue;
        }
        if (e.end == RUN_UNSETTLED) {
            ++r.unsettled;
            continue;
        }
        ++r.cycles;
        const oscillation o = follow(fixed, l.order, outputs, s.x, e.period);
        for (int k = 0; k < 2; ++k) {
            if ((k == 0 && outputs == OUTPUT_HP) || (k == 1 && outputs == OUTPUT_LP)) continue;
            if (o.high[k] - o.low[k] <= swing) continue;
            swing = o.high[k] - o.low[k];
            r.input = s.x;
            r.from_reset = s.from_reset;
            r.period = e.period;
            r.highpass = k == 1;
            r.low = o.low[k];
            r.high = o.high[k];
        }
    }
    r.levels = static_cast<int>(seen.size());
    return r;
}

}  // namespace wdf
