// The data word against the scheme the design was made for (--answers):
// the output noise floor and the bit-true stop band beside the stop band
// attenuation asked, and the fewest data bits that reach it.
#pragma once

#include <cstdio>

#include "analysis/scheme_measure.h"
#include "fixedpoint/stop_band.h"

namespace wdf {

struct rtl_design;

struct data_word_verdict {
    double noise_floor_db;  // measured output noise below a full-scale sine
    bit_true_stop stop;     // the bit-true stop band of the data word used
    bool reaches;           // both figures meet the scheme's stop band (within the allowance)
    int fewest;             // the fewest data bits that reach it; 0 when none does
    int bound;              // the longest data word tried
    double words_stop_db;   // the coefficient words' own stop band, in double
};

// The frequencies (of the sampling frequency) the bit-true stop band is
// measured at: the stop band's edges and the peaks of the words' response
// in double, the highest first, at most STOP_SINE_POINTS; their count.
int stop_band_sines(const rtl_design& d, const tolerance& t, double* at);

// The noise floor and the bit-true stop band of `data_bits`-bit data
// words, with the guard bits given (`guard_bits` >= 0) or those the
// headroom needs at that length.
struct data_word_figures {
    double noise_floor_db;
    bit_true_stop stop;
};
data_word_figures figures_at(const rtl_design& d, const tolerance& t, int data_bits, int guard_bits);

// Both figures at or above the scheme's stop band attenuation (within the
// allowance): a stop band tone at full scale comes out that far down, and
// no noise of the word stands above it.
bool reaches(const data_word_figures& w, const tolerance& t);

// The fewest data bits that reach the scheme's stop band, found from
// `from` (whose figures are `at_from`) by a jump of about 6 dB a bit and
// then bit by bit; 0 when the words themselves miss it or no length up to
// the 64-bit bound does. `bound` gets the longest length allowed.
int fewest_data_bits(const rtl_design& d, const tolerance& t, int guard_bits, int from, const data_word_figures& at_from,
                     int& bound, double& words_stop_db);

// Why no data word reaches the stop band, as a clause: the words' own
// stop band misses it, or no length up to `bound` does.
void none_reaches_text(char* buf, int size, int bound, double words_stop_db, const tolerance& t);

// Measures the design's data word against the scheme.
data_word_verdict judge_data_word(const rtl_design& d, const tolerance& t, int guard_bits);

// The summary's lines, and the note on the error stream when the data word
// falls short.
void print_scheme_lines(std::FILE* out, const rtl_design& d, const tolerance& t, const data_word_verdict& v);
void note_data_word(std::FILE* err, const rtl_design& d, const tolerance& t, const data_word_verdict& v);

}  // namespace wdf
