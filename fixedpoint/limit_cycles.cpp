#include "fixedpoint/limit_cycles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "fixedpoint/noise.h"

namespace wdf {

namespace {

std::int64_t magnitude(std::int64_t v) { return v < 0 ? -v : v; }

struct oscillation {
    int period;
    std::int64_t peak_output, peak_state;
};

// Runs on from the lattice's present state until that state comes back
// (or `run` samples pass), with the peaks seen on the way.
oscillation follow(bit_true_lattice& fixed, int order, output_choice outputs, int run) {
    std::int64_t start[GAMMA_CAPACITY];
    std::memcpy(start, fixed.delays(), sizeof start);
    oscillation o{0, 0, 0};
    for (int n = 1; n <= run; ++n) {
        const sample_out y = fixed.step(0);
        const std::int64_t out = outputs == OUTPUT_LP   ? magnitude(y.lp)
                                 : outputs == OUTPUT_HP ? magnitude(y.hp)
                                                        : std::max(magnitude(y.lp), magnitude(y.hp));
        if (out > o.peak_output) o.peak_output = out;
        for (int i = 0; i < order; ++i)
            if (magnitude(fixed.delays()[i]) > o.peak_state) o.peak_state = magnitude(fixed.delays()[i]);
        if (std::memcmp(start, fixed.delays(), sizeof start) == 0) {
            o.period = n;
            break;
        }
    }
    return o;
}

}  // namespace

int limit_cycle_run(int settle) { return settle < LIMIT_CYCLE_RUN_MAX / 2 - 512 ? 2 * settle + 1024 : LIMIT_CYCLE_RUN_MAX; }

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
        int n = 0;
        while (n < run && !fixed.at_rest()) {
            fixed.step(0);
            ++n;
        }
        if (fixed.at_rest()) {
            if (n > r.longest_to_rest) r.longest_to_rest = n;
            continue;
        }
        ++r.persistent;
        std::int64_t state[GAMMA_CAPACITY];
        std::memcpy(state, fixed.delays(), sizeof state);
        const oscillation o = follow(fixed, l.order, outputs, run);
        if (r.persistent == 1 || o.peak_state > r.peak_state ||
            (o.peak_state == r.peak_state && o.peak_output > r.peak_output)) {
            r.period = o.period;
            r.peak_output = o.peak_output;
            r.peak_state = o.peak_state;
            std::memcpy(r.state, state, sizeof state);
        }
    }
    return r;
}

}  // namespace wdf
