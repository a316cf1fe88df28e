// Limit cycles of the bit-true lattice: from many states of the delays,
// with zero input and with constant inputs, does it come to rest, or does
// it settle into a permanent oscillation?
#pragma once

#include <cstdint>

#include "fixedpoint/bit_true.h"

namespace wdf {

struct limit_cycle_result {
    int trials;
    int persistent;      // trials that did not come to rest: on a cycle, or unsettled
    int unsettled;       // of those, trials neither at rest nor repeating after `run` samples
    int longest_to_rest; // most samples a trial that came to rest took
    int run;             // samples each trial was given at most
    // The largest persisting oscillation: its period (0 when it did not
    // repeat within `run` samples), its peak at the output and in the
    // delays (LSB), and a state on it.
    int period;
    std::int64_t peak_output, peak_state;
    std::int64_t state[GAMMA_CAPACITY];
};

constexpr int LIMIT_CYCLE_TRIALS = 100;
// Trials of zero input for each other format tried against a constant-input cycle.
constexpr int REMEDY_TRIALS = 20;
constexpr std::uint64_t LIMIT_CYCLE_SEED = 7;

// The samples a run is given to come to rest or repeat, for a lattice whose
// impulse response dies away (by 2^-53) within `settle` samples: twice the
// time its slowest decay takes from 2^8 beyond full scale of the internal
// word to below its last place, and 4096 samples more for the last places;
// at most LIMIT_CYCLE_RUN_MAX, and LIMIT_CYCLE_RUN_UNSETTLED for a lattice
// whose response never dies away (a word of zero giving gamma 1 or -1). An
// oscillation that does not repeat is followed that many samples at most.
constexpr int LIMIT_CYCLE_RUN_MAX = 1 << 22;
constexpr int LIMIT_CYCLE_RUN_UNSETTLED = 1 << 15;
int limit_cycle_run(int settle, const word_format& f);

// Each trial starts from delays evenly spread over the internal word and
// runs with zero input until it is at rest (every delay zero), its state
// repeats (a cycle: Brent's detection) or `run` samples pass.
limit_cycle_result find_limit_cycles(const lattice_words& l, const word_format& f, output_choice outputs, int trials,
                                     int run, std::uint64_t seed);

// Constant inputs: every level from -CONSTANT_LEVELS to CONSTANT_LEVELS LSB
// (but zero) from reset, and CONSTANT_RANDOM_LEVELS levels spread over the
// data word each from reset and from CONSTANT_RANDOM_STATES random states;
// each run until its state stands still (at rest on the level), repeats
// with a longer period (a cycle) or `run` samples pass. Runs stop once
// CONSTANT_SAMPLE_BUDGET samples are spent.
constexpr int CONSTANT_LEVELS = 64;
constexpr int CONSTANT_RANDOM_LEVELS = 8;
constexpr int CONSTANT_RANDOM_STATES = 2;
constexpr long long CONSTANT_SAMPLE_BUDGET = 1 << 21;

struct constant_cycle_result {
    int runs;             // runs made
    int levels;           // distinct levels among them
    int cycles;           // runs that ended on a cycle
    int unsettled;        // runs neither still nor repeating after `run` samples
    int longest_to_rest;  // most samples a run that came to rest took
    int run;
    // The cycle of the largest output swing: its input, whether it starts
    // from reset, its period, the output it swings most at (of those the
    // choice has) and that output's range (LSB).
    std::int64_t input;
    bool from_reset;
    int period;
    bool highpass;
    std::int64_t low, high;
};

constant_cycle_result find_constant_cycles(const lattice_words& l, const word_format& f, output_choice outputs,
                                           int run, std::uint64_t seed);

}  // namespace wdf
