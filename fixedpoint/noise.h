// The output noise of the quantization: measured by running the bit-true
// model beside the double reference on a long pseudo-random input, and
// predicted from the noise transfer functions of the quantized products and
// the output word's rounding.
#pragma once

#include <cstdint>

#include "fixedpoint/gains.h"

namespace wdf {

struct noise_figures {
    double snr_db;   // output signal power over output noise power
    double rms_lsb;  // noise r.m.s. (its mean included), in output LSB
};

// Input: `samples` full-scale pseudo-random samples, evenly spread over the
// data word. The reference's output is limited to the output word's range
// as the hardware's is.
noise_figures measured_noise(const lattice_words& l, const word_format& f, bool highpass, int samples,
                             std::uint64_t seed);

// The same figures from the gains: every product's quantization a white
// error of its mean and variance (bit_true.h), through its own transfer
// function; magnitude truncation of the waves its white part so, and the
// part that follows the signs from the waves' correlations (sign_noise.h).
noise_figures predicted_noise(const lattice_gains& g, const word_format& f, bool highpass);

// The pseudo-random sample generator both use: the top bits of a 64-bit
// xorshift, so the sequence is the same on every platform.
class sample_source {
public:
    explicit sample_source(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    // A sample evenly spread over a signed word of `bits` bits.
    std::int64_t word(int bits) {
        const std::uint64_t top = next() >> (64 - bits);
        return static_cast<std::int64_t>(top) - (std::int64_t{1} << (bits - 1));
    }

private:
    std::uint64_t state_;
};

constexpr int NOISE_SAMPLES = 1 << 16;
constexpr std::uint64_t NOISE_SEED = 1;

}  // namespace wdf
