/*
 * Drives one bit-true lattice with a rounded cosine per frequency and keeps the smallest ratio of
 * input to output power. The sines share that lattice, which is reset before each one so that none
 * starts from the state the last left behind. The noise floor function stands apart and only
 * converts an r.m.s. value to dB.
 */
#include "fixedpoint/stop_band.h"

#include <algorithm>
#include <cmath>

#include "fixedpoint/bit_true.h"

namespace wdf {

namespace {

constexpr double TWO_PI = 6.283185307179586476925286766559;

// Input over output r.m.s. of one sine at `frequency` (of the sampling
// frequency), dB.
double sine_attenuation(bit_true_lattice& fixed, bool highpass, double frequency, int settle, int data_bits) {
    fixed.reset();
    // One below the power of two, so that the positive peak still fits a two's complement word:
    // 2047 for 12 bits.
    const double amplitude = std::ldexp(1.0, data_bits - 1) - 1;
    double in = 0, out = 0;
    for (int n = 0; n < settle + STOP_SINE_SAMPLES; ++n) {
        const auto x = static_cast<std::int64_t>(std::llround(amplitude * std::cos(TWO_PI * frequency * n)));
        const sample_out y = fixed.step(x);
        if (n < settle) continue;
        const auto v = static_cast<double>(highpass ? y.hp : y.lp);
        in += static_cast<double>(x) * static_cast<double>(x);
        out += v * v;
    }
    // Both sums cover the same samples, so the count cancels and 10 log10 of the powers equals 20
    // log10 of the r.m.s. ratio.
    return 10 * std::log10(in / std::max(out, 1.0));
}

}  // namespace

bit_true_stop bit_true_stop_band(const lattice_words& l, const word_format& f, bool highpass, const double* at,
                                 int count, int settle) {
    bit_true_lattice fixed(l, f);
    const int run = std::min(std::max(settle, 0), STOP_SETTLE_BOUND);
    // With no frequencies this start value is returned, infinite attenuation at 0; on a tie the
    // earlier frequency stands.
    bit_true_stop worst{HUGE_VAL, count > 0 ? at[0] : 0};
    for (int k = 0; k < count; ++k) {
        const double a = sine_attenuation(fixed, highpass, at[k], run, f.data_bits);
        if (a < worst.attn_db) worst = bit_true_stop{a, at[k]};
    }
    return worst;
}

double noise_floor_db(double rms_lsb, int data_bits) {
    const double sine_rms = std::ldexp(1.0, data_bits - 1) / std::sqrt(2.0);
    return 20 * std::log10(sine_rms / std::max(rms_lsb, 1e-300));
}

}  // namespace wdf
