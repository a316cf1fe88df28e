// The bit-true model of the lattice: the integers the hardware holds, every
// sample. Signals are two's-complement integers in units of the data word's
// LSB (2^-(W-1) of full scale); all arithmetic is exact in 64 bits.
#pragma once

#include <cstdint>

#include "fixedpoint/lattice_words.h"

namespace wdf {

// `v` with its `drop` least significant bits removed as `mode` says.
std::int64_t quantize_shift(std::int64_t v, int drop, quantize_mode mode);

// The error a quantization adds when `dropped` bits are removed, in LSB of
// the result, for a dropped fraction spread evenly over its 2^dropped values
// (magnitude truncation: over a signal of either sign alike).
struct quantization_error {
    double mean, variance, peak;
};
quantization_error error_of(quantize_mode mode, int dropped);

// `v` limited to a signed word of `bits` bits: saturated or wrapped.
std::int64_t limit_word(std::int64_t v, int bits, overflow_mode mode);

// The integer arithmetic of the signal flow (fixedpoint/signal_flow.h).
struct fixed_arith {
    using value = std::int64_t;
    const lattice_words* l;
    quantize_mode quantize;
    overflow_mode overflow;
    std::int64_t low, high;  // the internal word's range
    int internal;            // its bits
    long long overflows;     // adaptor outputs that left the internal word

    value product(int i, value d) const { return quantize_shift(d * l->adaptor[i].word, l->bits, quantize); }
    value limit(int, int, value v) {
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

    std::int64_t* delays() { return delay_; }
    const std::int64_t* delays() const { return delay_; }
    bool at_rest() const;
    long long overflows() const { return arith_.overflows; }
    const word_format& format() const { return format_; }

private:
    const lattice_words& l_;
    word_format format_;
    fixed_arith arith_;
    std::int64_t delay_[GAMMA_CAPACITY];
};

// The output word from the sum or difference of the branch outputs: halved
// by dropping one bit as the quantization mode says, then saturated.
std::int64_t output_word(std::int64_t sum, const word_format& f);

}  // namespace wdf
