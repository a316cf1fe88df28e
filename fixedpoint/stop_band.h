// The stop band as the hardware delivers it: full-scale sines through the
// bit-true model, and everything that comes out (the tone the words let
// through, the noise of the quantization, the output word's rounding)
// against what went in. A scheme's stop band attenuation is out of reach of
// a data word whose noise alone stands above it.
#pragma once

#include "fixedpoint/lattice_words.h"

namespace wdf {

struct bit_true_stop {
    double attn_db;  // the smallest over the sines: input r.m.s. over output r.m.s., dB
    double at;       // the frequency of that sine, a fraction of the sampling frequency
};

// Cosines of amplitude 2^(W-1) - 1 at each of the `count` frequencies `at`
// (fractions of the sampling frequency), each run for `settle` samples from
// rest and then measured over STOP_SINE_SAMPLES. An output of zeros
// throughout counts as one LSB in one sample.
bit_true_stop bit_true_stop_band(const lattice_words& l, const word_format& f, bool highpass, const double* at,
                                 int count, int settle);

constexpr int STOP_SINE_SAMPLES = 4096;
// The most sines a stop band is measured with.
constexpr int STOP_SINE_POINTS = 16;
// No sine waits longer than this for the switch-on transient to die away.
constexpr int STOP_SETTLE_BOUND = 1 << 17;

// The output noise's r.m.s. (`rms_lsb`, in output LSB) as a floor below a
// full-scale sine of the data word, dB.
double noise_floor_db(double rms_lsb, int data_bits);

}  // namespace wdf
