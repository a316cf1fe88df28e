// Magnitude response of the odd-order lattice: two all-pass branches, one
// holding the first-order section and second-order sections 2, 4, 6, ..., the
// other sections 1, 3, 5, ...; low-pass output (A1 + A2) / 2, complementary
// high-pass output (A1 - A2) / 2.
#pragma once

#include <complex>

#include "common/design_state.h"
#include "common/lattice_design.h"
#include "realization/realization.h"

namespace wdf {

struct lattice {
    int order;                     // odd, 1 to MAX_ORDER
    double gamma[GAMMA_CAPACITY];  // same layout as the design's gamma list
    // What each double gamma misses of the value meant (a report's printed
    // decimal): the response takes 1 - gamma and 1 + gamma with it. Zero
    // for gammas that are doubles.
    double residual[GAMMA_CAPACITY];
};

// The normalized angle 2 pi f / f_sampling of a frequency.
double angle_of(double freq, double freq_sampling);

// The two branch responses at the normalized angle theta.
void branch_responses(const lattice& l, double theta, std::complex<double>& a1, std::complex<double>& a2);

// |H| of the low-pass (highpass false) or high-pass output at theta.
double lattice_gain(const lattice& l, double theta, bool highpass);

// Attenuation in dB, -20 log10 |H|; large but finite at a zero of |H|.
// The readable definition, one point at a time.
double attenuation_db(const lattice& l, double theta, bool highpass);

// The same attenuation at each of `count` angles, evaluated a block of
// points at a time: what every grid in the project uses.
void attenuation_grid(const lattice& l, bool highpass, const double* theta, int count, double* attn_db);

// |H|^2 at each of `count` points of the unit circle given by the sine and
// cosine of half their angles (theta in [0, pi]), which keep the digits of
// 1 - cos and 1 + cos near z = 1 and z = -1; a search compares these and
// takes the logarithm only where it needs a figure.
void gain_squared_grid(const lattice& l, bool highpass, const double* sin_half, const double* cos_half, int count,
                       double* gain2);

// -10 log10 |H|^2 with the floor the attenuation has at a transmission zero.
double attenuation_of_gain_squared(double gain2);

// The lattice of `order` gammas (with their residuals, where given), and of
// a design's exact gammas.
lattice lattice_of_values(int order, const double* gamma, const double* residual = nullptr);
lattice lattice_of_gammas(const design_state& s);

// The lattice the digit words of `order` adaptors realize, and of a
// design's binary words.
lattice lattice_of_digit_rows(int order, const int* adaptor_type, const int (*rows)[ROW_DIGITS], int bits);
lattice lattice_of_words(const design_state& s);
lattice lattice_of_words(const lattice_design& d);

}  // namespace wdf
