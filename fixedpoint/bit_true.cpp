#include "fixedpoint/bit_true.h"

#include <cmath>

#include "fixedpoint/signal_flow.h"

namespace wdf {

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

namespace {

// fixed_arith with its modes fixed when compiled: per sample no choice is
// left but the adaptor types, which repeat every sample.
template <quantize_mode Q, overflow_mode O>
struct mode_arith {
    using value = std::int64_t;
    static constexpr bool WAVES = quantizes_waves(Q);
    const adaptor_word* adaptor;
    std::int64_t low, high;
    int internal, bits;
    long long overflows;

    // The offsets of quantize_shift are right for a shift by zero too, so
    // the shift needs no test.
    value product(int i, value d) const {
        const value p = d * adaptor[i].word;
        return WAVES ? p : (p + quantize_offset(p, bits, Q)) >> bits;
    }
    // A shift, not a multiply by the power of two: it is on the loop's
    // critical path (two's complement: the same bits for either sign).
    value widen(value a) const {
        return WAVES ? static_cast<value>(static_cast<std::uint64_t>(a) << bits) : a;
    }
    value wave(int, int, value raw) {
        const value v = WAVES ? (raw + quantize_offset(raw, bits, QUANTIZE_MAGNITUDE)) >> bits : raw;
        if (__builtin_expect(v >= low && v <= high, 1)) return v;
        ++overflows;
        return limit_word(v, internal, O);
    }
};

template <quantize_mode Q, overflow_mode O>
void mode_branches(const lattice_words& l, fixed_arith& shared, std::int64_t* delay, std::int64_t x, sample_out& a) {
    mode_arith<Q, O> ar{l.adaptor, shared.low, shared.high, shared.internal, l.bits, 0};
    branch_step(l, ar, delay, x, a.lp, a.hp);
    shared.overflows += ar.overflows;
}

template <overflow_mode O>
void (*kernel_of(quantize_mode q))(const lattice_words&, fixed_arith&, std::int64_t*, std::int64_t, sample_out&) {
    switch (q) {
        case QUANTIZE_ROUND: return mode_branches<QUANTIZE_ROUND, O>;
        case QUANTIZE_MAGNITUDE: return mode_branches<QUANTIZE_MAGNITUDE, O>;
        case QUANTIZE_TRUNCATE: break;
    }
    return mode_branches<QUANTIZE_TRUNCATE, O>;
}

}  // namespace

bit_true_lattice::bit_true_lattice(const lattice_words& l, const word_format& f)
    : l_(l), format_(f), arith_{}, kernel_(nullptr), delay_{} {
    const int bits = internal_bits(f);
    arith_ = fixed_arith{&l_, f.quantize, f.overflow, -(std::int64_t{1} << (bits - 1)),
                         (std::int64_t{1} << (bits - 1)) - 1, bits, quantizes_waves(f.quantize) ? l.bits : 0, 0};
    kernel_ = f.overflow == OVERFLOW_WRAP ? kernel_of<OVERFLOW_WRAP>(f.quantize) : kernel_of<OVERFLOW_SATURATE>(f.quantize);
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
    sample_out a{0, 0};
    kernel_(l_, arith_, delay_, x, a);
    return sample_out{output_word(a.lp + a.hp, format_), output_word(a.lp - a.hp, format_)};
}

sample_out bit_true_lattice::branches(std::int64_t x) {
    sample_out a{0, 0};
    kernel_(l_, arith_, delay_, x, a);
    return a;
}

}  // namespace wdf
