// The output noise of the part of magnitude truncation's error that follows
// the sign of the value truncated (magnitude_parts, bit_true.h). That part is
// far from white: every wave is a filtered copy of the same input, so the
// signs of the waves are correlated in time and with each other. For jointly
// Gaussian signals u, v the arcsine law gives
//   E[sign(u) sign(v)] = (2 / pi) asin(rho),
// rho their normalized correlation; a full-scale white input makes the waves
// close to Gaussian, and the correlations come from the impulse responses
// from the input to each wave, in double.
#pragma once

#include "fixedpoint/lattice_words.h"

namespace wdf {

// The longest impulse response taken (a lattice that never comes to rest is
// cut off there).
constexpr int SIGN_NOISE_SAMPLE_LIMIT = 1 << 13;

// The output noise power, in output LSB^2, at the low-pass and the high-pass
// output, of the sign parts of every wave's magnitude truncation (an adaptor
// whose word is not zero) and of the output word's halving, for a white
// input; `samples`: how long the impulse responses are taken (where they have
// died away), at most SIGN_NOISE_SAMPLE_LIMIT.
void sign_part_noise(const lattice_words& l, int samples, double power[2]);

}  // namespace wdf
