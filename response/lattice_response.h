// Magnitude response of the odd-order lattice: two all-pass branches, one
// holding the first-order section and second-order sections 2, 4, 6, ..., the
// other sections 1, 3, 5, ...; low-pass output (A1 + A2) / 2, complementary
// high-pass output (A1 - A2) / 2.
#pragma once

#include <complex>

#include "common/design_state.h"

namespace wdf {

struct lattice {
    int order;                      // odd, 1 to MAX_ORDER
    double gamma[GAMMA_CAPACITY];   // same layout as the design's gamma list
};

// The two branch responses at the normalized angle theta = 2 pi f / f_sampling.
void branch_responses(const lattice& l, double theta, std::complex<double>& a1, std::complex<double>& a2);

// |H| of the low-pass (highpass false) or high-pass output at theta.
double lattice_gain(const lattice& l, double theta, bool highpass);

// Attenuation in dB, -20 log10 |H|; large but finite at a zero of |H|.
double attenuation_db(const lattice& l, double theta, bool highpass);

// The gamma an adaptor realizes from its type and multiplier value.
double gamma_from_adaptor(int type, double alpha);

// Value of a word of digits d[1] .. d[len] (binary or CSD), sum d[j] 2^-j.
double word_value(const int* digits, int len);

// The lattice of a design's exact gammas, and of its coefficient words.
lattice lattice_of_gammas(const design_state& s);
lattice lattice_of_words(const design_state& s);

// The lattice the binary words of `order` adaptors realize.
lattice lattice_of_digit_rows(int order, const int* adaptor_type, const int (*rows)[ROW_DIGITS], int bits);

}  // namespace wdf

namespace wdf {

// A tolerance scheme in the user's terms: for a high-pass the stop band lies
// below the pass band.
struct tolerance {
    double freq_pass, freq_stop, freq_sampling;
    double attn_pass, attn_stop;
    bool highpass;
};

// What a lattice achieves over a dense grid of each band.
struct achieved {
    double pass_loss;  // largest attenuation in the pass band, dB
    double stop_attn;  // smallest attenuation in the stop band, dB
};

// The scheme a design run answers: the typed one, or for the bireciprocal
// structure the stop band and its mirror image about a quarter of the
// sampling frequency, with the ripple that mirror implies.
tolerance scheme_of(const design_state& typed);

achieved measure(const lattice& l, const tolerance& t, int points_per_band);

// Whether an achieved response meets the scheme, allowing for the closed-form
// approximations 0.01 dB or 0.1 % of the figure, whichever is larger.
bool meets(const achieved& a, const tolerance& t);
double allowance_db(double figure_db);

}  // namespace wdf
