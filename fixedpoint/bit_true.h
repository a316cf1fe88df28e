// The bit-true model of the lattice: the integers the hardware holds, every
// sample. Signals are two's-complement integers in units of the data word's
// LSB (2^-(W-1) of full scale); all arithmetic is exact in 64 bits.
#pragma once

#include <cstdint>

#include "fixedpoint/lattice_words.h"

namespace wdf {

// What is added before an arithmetic shift by `drop` (a floor) makes it
// the mode's quantization: half the dropped unit to round, all of it but one
// LSB for a negative value truncated toward zero.
inline std::int64_t quantize_offset(std::int64_t v, int drop, quantize_mode mode) {
    const std::int64_t unit_less_one = (std::int64_t{1} << drop) - 1;
    switch (mode) {
        case QUANTIZE_ROUND: return (unit_less_one + 1) >> 1;
        case QUANTIZE_MAGNITUDE: return (v >> 63) & unit_less_one;
        case QUANTIZE_TRUNCATE: break;
    }
    return 0;
}

// `v` with its `drop` least significant bits removed as `mode` says.
inline std::int64_t quantize_shift(std::int64_t v, int drop, quantize_mode mode) {
    static_assert((std::int64_t{-3} >> 1) == -2, "signed right shifts are arithmetic");
    if (drop <= 0) return v;
    return (v + quantize_offset(v, drop, mode)) >> drop;
}

// The error a quantization adds when `dropped` bits are removed, in LSB of
// the result, for a dropped fraction spread evenly over its 2^dropped values
// (magnitude truncation: over a signal of either sign alike).
struct quantization_error {
    double mean, variance, peak;
};
quantization_error error_of(quantize_mode mode, int dropped);

// Magnitude truncation's error in two parts: e = -sign(x) (1 - step) / 2 + w,
// a part that follows the sign of the value quantized, and w, spread evenly
// about zero and set by the dropped fraction alone. An adaptor's two waves
// carry the same dropped fraction (each is the other plus or minus a whole
// signal, or a whole signal plus or minus the same product), so they share
// w; the sign parts are their own.
struct magnitude_error_parts {
    double shared_variance;  // of w
    double sign_power;       // of the sign part
};
magnitude_error_parts magnitude_parts(int dropped);

// `v` limited to a signed word of `bits` bits: saturated or wrapped.
std::int64_t limit_word(std::int64_t v, int bits, overflow_mode mode);

// The integer arithmetic of the signal flow (fixedpoint/signal_flow.h).
// Quantizing the product, it returns alpha * d in LSB of the data word;
// quantizing the waves, it keeps alpha * d and the waves with the word's K
// fraction bits more (`wide` = K) and magnitude-truncates each wave.
struct fixed_arith {
    using value = std::int64_t;
    const lattice_words* l;
    quantize_mode quantize;
    overflow_mode overflow;
    std::int64_t low, high;  // the internal word's range
    int internal;            // its bits
    int wide;                // fraction bits the waves carry beyond the data word's
    long long overflows;     // adaptor outputs that left the internal word

    value product(int i, value d) const {
        const value p = d * l->adaptor[i].word;
        return wide > 0 ? p : quantize_shift(p, l->bits, quantize);
    }
    value widen(value a) const { return a * (value{1} << wide); }
    value wave(int, int, value raw) {
        const value v = wide > 0 ? quantize_shift(raw, wide, QUANTIZE_MAGNITUDE) : raw;
        if (v >= low && v <= high) return v;
        ++overflows;
        return limit_word(v, internal, overflow);
    }
};

struct sample_out {
    std::int64_t lp, hp;
};

// Which of the outputs the hardware has.
enum output_choice : int {
    OUTPUT_LP = 0,
    OUTPUT_HP = 1,
    OUTPUT_BOTH = 2,
};

class bit_true_lattice {
public:
    bit_true_lattice(const lattice_words& l, const word_format& f);

    // Every delay to zero.
    void reset();
    // One input sample (within the data word) in, both outputs out.
    sample_out step(std::int64_t x);
    // The same step, giving the branch outputs A1 and A2 before the output
    // sum: signals of the internal word.
    sample_out branches(std::int64_t x);

    std::int64_t* delays() { return delay_; }
    const std::int64_t* delays() const { return delay_; }
    bool at_rest() const;
    long long overflows() const { return arith_.overflows; }
    const word_format& format() const { return format_; }

private:
    // One sample through both branches, the branch outputs A1, A2 in `a`:
    // the arithmetic of one pair of modes, chosen once for the lattice.
    using branch_kernel = void (*)(const lattice_words&, fixed_arith&, std::int64_t*, std::int64_t, sample_out&);

    const lattice_words& l_;
    word_format format_;
    fixed_arith arith_;
    branch_kernel kernel_;
    std::int64_t delay_[GAMMA_CAPACITY];
};

// The output word from the sum or difference of the branch outputs: halved
// by dropping one bit as the quantization mode says, then saturated.
std::int64_t output_word(std::int64_t sum, const word_format& f);

}  // namespace wdf
