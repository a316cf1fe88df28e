#include "fixedpoint/noise.h"

#include <cmath>

#include "fixedpoint/bit_true.h"

namespace wdf {

noise_figures measured_noise(const lattice_words& l, const word_format& f, bool highpass, int samples,
                             std::uint64_t seed) {
    bit_true_lattice fixed(l, f);
    reference_lattice ref(l);
    sample_source source(seed);
    const double high = std::ldexp(1.0, f.data_bits - 1) - 1, low = -high - 1;
    double signal = 0, noise = 0;
    for (int n = 0; n < samples; ++n) {
        const std::int64_t x = source.word(f.data_bits);
        const sample_out y = fixed.step(x);
        double lp = 0, hp = 0;
        ref.step(static_cast<double>(x), lp, hp);
        double want = highpass ? hp : lp;
        want = want < low ? low : want > high ? high : want;
        const double e = static_cast<double>(highpass ? y.hp : y.lp) - want;
        signal += want * want;
        noise += e * e;
    }
    return noise_figures{10 * std::log10(signal / noise), std::sqrt(noise / samples)};
}

noise_figures predicted_noise(const lattice_gains& g, const word_format& f, bool highpass) {
    const int o = highpass ? 1 : 0;
    // The output word's halving drops one bit of the sum with gain 1.
    // Magnitude truncation: the white parts here, the parts that follow the
    // signs (of every wave and of the output) from the gains.
    const bool waves = quantizes_waves(f.quantize);
    const quantization_error out = error_of(f.quantize, 1);
    double variance = waves ? magnitude_parts(1).shared_variance + g.sign_noise[o] : out.variance;
    double mean = out.mean;
    for (int k = 0; k < g.sources; ++k) {
        const noise_source& s = g.source[k];
        quantization_error e = error_of(f.quantize, s.dropped);
        if (s.site != SITE_PRODUCT)
            e = quantization_error{0, s.site == SITE_BOTH_WAVES ? magnitude_parts(s.dropped).shared_variance : 0, 0};
        variance += e.variance * s.l2[o];
        mean += e.mean * s.dc[o];
    }
    const double noise = variance + mean * mean;
    // The input's power, evenly spread over the data word: (4^W - 1) / 12 LSB^2.
    const double input = (std::ldexp(1.0, 2 * f.data_bits) - 1) / 12;
    return noise_figures{10 * std::log10(input * g.input_l2[o] / noise), std::sqrt(noise)};
}

}  // namespace wdf
