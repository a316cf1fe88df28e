// The yardstick the bit-true model is timed against: the lattice written as
// a plain 64-bit loop over arrays of adaptor types and coefficient words,
// one quantization mode fixed when compiled, outside the model's signal
// flow. It gives the model's outputs bit for bit (bench_plain_loop check
// says so) and counts no overflows.
#pragma once

#include <cstdint>

#include "fixedpoint/lattice_words.h"

namespace yardstick {

template <wdf::quantize_mode Q>
class plain_loop {
public:
    plain_loop(const wdf::lattice_words& l, const wdf::word_format& f) : order_(l.order), k_(l.bits) {
        for (int i = 0; i < l.order; ++i) {
            type_[i] = l.adaptor[i].type;
            word_[i] = l.adaptor[i].word;
            // Without a multiplier types 2 and 3 are a crossing, type 1 is
            // gamma 1 and type 4 gamma -1.
            if (word_[i] == 0 && (type_[i] == 2 || type_[i] == 3)) type_[i] = 0;
            if (word_[i] == 0 && type_[i] == 1) type_[i] = 5;
            if (word_[i] == 0 && type_[i] == 4) type_[i] = 6;
            delay_[i] = 0;
        }
        const int internal = f.data_bits + f.guard_bits;
        high_ = (std::int64_t{1} << (internal - 1)) - 1;
        low_ = -high_ - 1;
        out_high_ = (std::int64_t{1} << (f.data_bits - 1)) - 1;
        out_low_ = -out_high_ - 1;
    }

    void step(std::int64_t x, std::int64_t& lp, std::int64_t& hp) {
        std::int64_t a1 = x, a2 = x;
        std::int64_t b1, b2;
        adaptor(0, x, delay_[0], b1, b2);
        delay_[0] = b2;
        a1 = b1;
        for (int s = 2; s <= (order_ - 1) / 2; s += 2) a1 = section(s, a1);
        for (int s = 1; s <= (order_ - 1) / 2; s += 2) a2 = section(s, a2);
        lp = output(a1 + a2);
        hp = output(a1 - a2);
    }

private:
    static constexpr bool WAVES = Q == wdf::QUANTIZE_MAGNITUDE;

    // Overflow is rare: a branch the processor predicts, off the loop's
    // critical path.
    static std::int64_t saturate(std::int64_t v, std::int64_t low, std::int64_t high) {
        if (__builtin_expect(v > high, 0)) return high;
        if (__builtin_expect(v < low, 0)) return low;
        return v;
    }
    std::int64_t product(int i, std::int64_t d) const {
        const std::int64_t p = d * word_[i];
        if (WAVES) return p;
        if (Q == wdf::QUANTIZE_ROUND) return (p + (std::int64_t{1} << (k_ - 1))) >> k_;
        return p >> k_;
    }
    std::int64_t wide(std::int64_t v) const { return WAVES ? v * (std::int64_t{1} << k_) : v; }
    std::int64_t wave(std::int64_t v) const {
        // Toward zero: a negative value gets all of the dropped unit but one LSB.
        if (WAVES) v = (v + ((v >> 63) & ((std::int64_t{1} << k_) - 1))) >> k_;
        return saturate(v, low_, high_);
    }
    std::int64_t output(std::int64_t sum) const {
        const std::int64_t offset = Q == wdf::QUANTIZE_ROUND ? 1 : Q == wdf::QUANTIZE_MAGNITUDE && sum < 0 ? 1 : 0;
        return saturate((sum + offset) >> 1, out_low_, out_high_);
    }

    void adaptor(int i, std::int64_t a1, std::int64_t a2, std::int64_t& b1, std::int64_t& b2) const {
        const std::int64_t d = a2 - a1;
        switch (type_[i]) {
            case 1: {
                const std::int64_t w2 = wide(a2) - product(i, d);
                b1 = wave(w2 + wide(d));
                b2 = wave(w2);
                return;
            }
            case 2: {
                const std::int64_t p = product(i, d);
                b1 = wave(wide(a2) + p);
                b2 = wave(wide(a1) + p);
                return;
            }
            case 3: {
                const std::int64_t p = product(i, d);
                b1 = wave(wide(a2) - p);
                b2 = wave(wide(a1) - p);
                return;
            }
            case 4: {
                const std::int64_t w1 = wide(a1) + product(i, d);
                b1 = wave(w1);
                b2 = wave(w1 - wide(d));
                return;
            }
            case 5:
                b1 = saturate(a2 + d, low_, high_);
                b2 = a2;
                return;
            case 6:
                b1 = a1;
                b2 = saturate(a1 - d, low_, high_);
                return;
            default:
                b1 = a2;
                b2 = a1;
                return;
        }
    }

    // Second-order section s: the inner adaptor 2s on its two delays, the
    // outer 2s - 1 from the section input and the inner's b1.
    std::int64_t section(int s, std::int64_t x) {
        const int outer = 2 * s - 1, inner = 2 * s;
        std::int64_t i1, i2, o1, o2;
        adaptor(inner, delay_[outer], delay_[inner], i1, i2);
        adaptor(outer, x, i1, o1, o2);
        delay_[outer] = o2;
        delay_[inner] = i2;
        return o1;
    }

    int order_, k_;
    int type_[wdf::GAMMA_CAPACITY];
    std::int64_t word_[wdf::GAMMA_CAPACITY];
    std::int64_t delay_[wdf::GAMMA_CAPACITY];
    std::int64_t low_, high_, out_low_, out_high_;
};

}  // namespace yardstick
