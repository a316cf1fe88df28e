// Gains of the lattice in double from its words' coefficients: from the
// input to every adaptor output (the headroom those signals need), and from
// every quantization to the adaptor outputs and to the filter's outputs
// (how much the quantization of the products or the waves disturbs them).
#pragma once

#include "fixedpoint/reference.h"

namespace wdf {

// One quantization error: of an adaptor whose word is not zero, its
// product's (truncation, rounding), or with magnitude truncation of the
// waves one part of its waves' errors (see magnitude_parts).
struct noise_source {
    int adaptor;
    error_site site;
    int dropped;     // fraction bits the quantization really drops
    double l2[2];    // energy of its impulse response at the low-pass, high-pass output
    double dc[2];    // sum of that impulse response (the gain at zero frequency)
};

struct lattice_gains {
    signal_gain input[GAMMA_CAPACITY][2];   // from the input to b1, b2 of every adaptor
    double error_bound[GAMMA_CAPACITY][2];  // largest accumulated quantization error there, LSB
    double input_l2[2];                     // energy from the input to low-pass, high-pass
    int sources;
    noise_source source[3 * GAMMA_CAPACITY];
    // With magnitude truncation of the waves, the output noise power (LSB^2)
    // at low-pass, high-pass of the parts that follow the signs
    // (sign_noise.h); zero otherwise.
    double sign_noise[2];
    int settle;    // samples the slowest of these responses takes to die away
    bool settled;  // false when one never dies away (a word of zero giving gamma 1 or -1)
};

// The sums are taken until the response's state has died away to 1e-16 of
// its impulse, or for at most this many samples.
constexpr int GAIN_SAMPLE_LIMIT = 1 << 20;

// `sign_noise` false leaves lattice_gains::sign_noise zero: only the noise
// prediction of magnitude truncation needs it, and it is the longest part.
void analyse_gains(const lattice_words& l, quantize_mode mode, lattice_gains& g, bool sign_noise = true);

// Guard bits that keep one adaptor output within its word for every input
// within full scale: the smallest G >= 0 whose range [-2^G, 2^G - LSB] (in
// full scale) holds the signal's largest excursion in either direction
// from the input, plus the largest accumulated product error.
int guard_bits_for(const signal_gain& from_input, double error_bound_lsb, int data_bits);

// The most any adaptor output needs, and which output that is.
int guard_bits_needed(const lattice_words& l, const lattice_gains& g, int data_bits, int& adaptor, int& port);

}  // namespace wdf
