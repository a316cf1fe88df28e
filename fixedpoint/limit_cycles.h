// Limit cycles of the bit-true lattice: from many states of the delays,
// with zero input and with constant inputs, does it come to rest, or does
// it settle into a permanent oscillation?
#pragma once

#include <cstdint>

#include "fixedpoint/bit_true.h"

namespace wdf {

struct limit_cycle_result {
    int trials;          // trials made (fewer than asked where the budget ran out)
    int persistent;      // trials that did not come to rest: on a cycle, or unsettled
    int unsettled;       // of those, trials neither at rest nor repeating, no longer decaying, after the run
    int decaying;        // trials still decaying when their run or the budget ended (neither at rest nor on a cycle)
    int decaying_after;  // the most samples such a trial was given
    int longest_to_rest; // most samples a trial that came to rest took
    int run;             // samples each trial was given at first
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

// The samples a run is given at first, for a lattice whose impulse response
// dies away (by 2^-53) within `settle` samples: twice the time its slowest
// decay takes from 2^8 beyond full scale of the internal word to below its
// last place, and 4096 samples more for the last places; at most
// LIMIT_CYCLE_RUN_MAX, and LIMIT_CYCLE_RUN_UNSETTLED for a lattice whose
// response never dies away (a word of zero giving gamma 1 or -1). An
// oscillation that does not repeat is followed that many samples at most.
constexpr int LIMIT_CYCLE_RUN_MAX = 1 << 22;
constexpr int LIMIT_CYCLE_RUN_UNSETTLED = 1 << 15;
int limit_cycle_run(int settle, const word_format& f);

// The quantized lattice decays more slowly than the linear one whose decay
// sets the first run: a run whose delays are still shrinking at its end
// (their largest magnitude over its last quarter below that over its first)
// goes on, twice as long each time, up to LIMIT_CYCLE_DECAY_MAX samples in
// all. The searches spend at most their budget of adaptor steps (samples
// times the order) on it: LIMIT_CYCLE_WORK for the zero-input trials (a
// second or so, spent only where states decay slowly), CONSTANT_WORK for the
// constant inputs (a third of a second).
constexpr int LIMIT_CYCLE_DECAY_MAX = 1 << 23;
constexpr long long LIMIT_CYCLE_WORK = 1LL << 29;
constexpr long long CONSTANT_WORK = 1LL << 27;

// Each trial starts from delays evenly spread over the internal word and
// runs with zero input until it is at rest (every delay zero), its state
// repeats (a cycle: Brent's detection), or its run ends (no longer
// decaying: unsettled; still decaying: decaying).
limit_cycle_result find_limit_cycles(const lattice_words& l, const word_format& f, output_choice outputs, int trials,
                                     int run, std::uint64_t seed, long long work = LIMIT_CYCLE_WORK);

// Constant inputs from reset: every non-zero level of the data word where
// that fits the budget (data words of up to 16 bits), else a stratified
// sample across the whole range (the range cut into as many equal strata as
// the budget allows, a random level in each), with CONSTANT_RANDOM_LEVELS
// levels also from CONSTANT_RANDOM_STATES random states; each run until its
// state stands still (at rest on the level), repeats with a longer period
// (a cycle), or its run ends: still decaying, or neither (an oscillation
// whose period exceeds the run, counted with the cycles).
constexpr int CONSTANT_PILOT_LEVELS = 64;
constexpr int CONSTANT_RANDOM_LEVELS = 8;
constexpr int CONSTANT_RANDOM_STATES = 2;
constexpr int CONSTANT_SWEEP_BITS = 16;

struct constant_cycle_result {
    int runs;             // runs made
    int random_runs;      // of them, from random states
    int levels;           // distinct levels among them
    long long all_levels; // the non-zero levels of the data word
    bool every_level;     // all of them from reset
    int cycles;           // runs that ended on a cycle (with those of a period above the run)
    int long_cycles;      // of them, oscillations that did not repeat within the run
    int decaying;         // runs still decaying when their run or the budget ended
    int decaying_after;   // the most samples such a run was given
    int longest_to_rest;  // most samples a run that came to rest took
    int run;
    // The cycle of the largest output swing: its input, whether it starts
    // from reset, its period (0: above the run), the output it swings most
    // at (of those the choice has) and that output's range (LSB).
    std::int64_t input;
    bool from_reset;
    int period;
    bool highpass;
    std::int64_t low, high;
    // The longest period seen, and its input.
    int longest_period;
    std::int64_t longest_input;
};

constant_cycle_result find_constant_cycles(const lattice_words& l, const word_format& f, output_choice outputs,
                                           int run, std::uint64_t seed, long long work = CONSTANT_WORK);

}  // namespace wdf
