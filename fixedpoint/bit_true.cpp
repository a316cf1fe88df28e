#include "fixedpoint/bit_true.h"

#include <cmath>

#include "fixedpoint/signal_flow.h"

namespace wdf {

std::int64_t quantize_shift(std::int64_t v, int drop, quantize_mode mode) {
    if (drop <= 0) return v;
    const std::int64_t unit = std::int64_t{1} << drop;
    switch (mode) {
        case QUANTIZE_ROUND: v += unit / 2; break;
        case QUANTIZE_MAGNITUDE:
            if (v < 0) v += unit - 1;
            break;
        case QUANTIZE_TRUNCATE: break;
    }
    // An arithmetic shift: floor division by 2^drop.
    return v >= 0 ? v / unit : -((-v + unit - 1) / unit);
}

quantization_error error_of(quantize_mode mode, int dropped) {
    if (dropped <= 0) return quantization_error{0, 0, 0};
    const double step = std::ldexp(1.0, -dropped);  // the dropped fraction's LSB
    // The dropped fraction u takes the values 0, step, ..., 1 - step.
    const double uniform_variance = (1 - step * step) / 12;
    switch (mode) {
        case QUANTIZE_ROUND:  // -u below a half, 1 - u from a half up
            return quantization_error{step / 2, uniform_variance, 0.5};
        case QUANTIZE_MAGNITUDE:  // -u for a positive value, +u for a negative one: E[u^2]
            return quantization_error{0, (1 - step) * (2 - step) / 6, 1 - step};
        case QUANTIZE_TRUNCATE: break;
    }
    return quantization_error{-(1 - step) / 2, uniform_variance, 1 - step};
}

magnitude_error_parts magnitude_parts(int dropped) {
    if (dropped <= 0) return magnitude_error_parts{0, 0};
    const double step = std::ldexp(1.0, -dropped);
    const double half = (1 - step) / 2;
    return magnitude_error_parts{(1 - step * step) / 12, half * half};
}

std::int64_t limit_word(std::int64_t v, int bits, overflow_mode mode) {
    const std::int64_t high = (std::int64_t{1} << (bits - 1)) - 1, low = -high - 1;
    if (v >= low && v <= high) return v;
    if (mode == OVERFLOW_SATURATE) return v < low ? low : high;
    const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
    const std::uint64_t wrapped = (static_cast<std::uint64_t>(v) - static_cast<std::uint64_t>(low)) & mask;
    return static_cast<std::int64_t>(wrapped) + low;
}

std::int64_t output_word(std::int64_t sum, const word_format& f) {
    return limit_word(quantize_shift(sum, 1, f.quantize), f.data_bits, OVERFLOW_SATURATE);
}

bit_true_lattice::bit_true_lattice(const lattice_words& l, const word_format& f) : l_(l), format_(f), arith_{}, delay_{} {
    const int bits = internal_bits(f);
    arith_ = fixed_arith{&l_, f.quantize, f.overflow, -(std::int64_t{1} << (bits - 1)),
                         (std::int64_t{1} << (bits - 1)) - 1, bits, quantizes_waves(f.quantize) ? l.bits : 0, 0};
}

void bit_true_lattice::reset() {
    for (std::int64_t& d : delay_) d = 0;
}

bool bit_true_lattice::at_rest() const {
    for (int i = 0; i < l_.order; ++i)
        if (delay_[i] != 0) return false;
    return true;
}

sample_out bit_true_lattice::step(std::int64_t x) {
    std::int64_t a1 = 0, a2 = 0;
    branch_step(l_, arith_, delay_, x, a1, a2);
    return sample_out{output_word(a1 + a2, format_), output_word(a1 - a2, format_)};
}

sample_out bit_true_lattice::branches(std::int64_t x) {
    sample_out a{0, 0};
    branch_step(l_, arith_, delay_, x, a.lp, a.hp);
    return a;
}

}  // namespace wdf
