// The zero-input test: from many random initial states of the delays, does
// the bit-true lattice come to rest, or does it keep oscillating?
#pragma once

#include <cstdint>

#include "fixedpoint/bit_true.h"

namespace wdf {

struct limit_cycle_result {
    int trials;
    int persistent;      // trials that had not come to rest after `run` samples
    int longest_to_rest; // most samples a trial that came to rest took
    int run;             // samples each trial was given
    // The largest persisting oscillation: its period (0 when it did not
    // repeat within another `run` samples), its peak at the output and in
    // the delays (LSB), and a state on it.
    int period;
    std::int64_t peak_output, peak_state;
    std::int64_t state[GAMMA_CAPACITY];
};

constexpr int LIMIT_CYCLE_TRIALS = 100;
constexpr std::uint64_t LIMIT_CYCLE_SEED = 7;
constexpr int LIMIT_CYCLE_RUN_MAX = 1 << 15;

// Each trial starts from delays evenly spread over the internal word and
// runs with zero input for `run` samples, which should be a few times the
// samples the lattice's impulse response takes to die away.
limit_cycle_result find_limit_cycles(const lattice_words& l, const word_format& f, output_choice outputs, int trials,
                                     int run, std::uint64_t seed);

// The samples to give each trial for a lattice whose responses die away
// within `settle` samples.
int limit_cycle_run(int settle);

}  // namespace wdf
