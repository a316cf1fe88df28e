// Designs for the fixed-point tests: the designer's own pipeline, its words
// as hardware builds them, and the lattice its words describe.
#pragma once

#include <gtest/gtest.h>

#include <complex>
#include <string>
#include <vector>

#include "analysis/lattice_response.h"
#include "design_fixture.h"
#include "fixedpoint/lattice_words.h"
#include "fixedpoint/netlist.h"
#include "realization/realization.h"

namespace wdf {

// Normal and bireciprocal, low-pass and high-pass, orders 1 to 31, every
// adaptor type between them (the types each holds in the comment).
struct rtl_case {
    const char* name;
    answers a;
};

inline const std::vector<rtl_case>& rtl_cases() {
    static const std::vector<rtl_case> cases = {
        {"butter_order1", {"LP", "Butter", "Normal", 1, 3.5f, 8, 3, 6, 0.5f, 12}},         // 3
        {"butter_order3", {"LP", "Butter", "Normal", 1, 2, 8, 1, 10, 0.5f, 12}},           // 2, 3
        {"ellip_lp", {"LP", "Ellip", "Normal", 1, 1.5f, 8, 0.5f, 40, 0.5f, 12}},           // 1, 4
        {"cheby_wide", {"LP", "Cheby", "Normal", 2.5f, 3, 8, 0.5f, 40, 0.5f, 12}},         // 2, 3, 4
        {"ellip_birec", {"LP", "Ellip", "Birec", 1.5f, 2.5f, 8, 0.01f, 40, 0.5f, 12}},     // 0, 3, 4
        {"butter_hp", {"HP", "Butter", "Normal", 1.5f, 1, 8, 0.5f, 40, 0.5f, 8}},          // 2, 3, 4
        {"ellip_hp", {"HP", "Ellip", "Normal", 3, 2.5f, 8, 0.5f, 60, 0.5f, 16}},           // 3, 4
        {"butter_birec", {"LP", "Butter", "Birec", 1.5f, 2.5f, 8, 0.01f, 40, 0.5f, 12}},   // 0, 3, 4
        {"butter_order31", {"LP", "Butter", "Normal", 1, 1.27f, 8, 0.5f, 60, 0.5f, 16}},  // 1, 2, 3, 4
    };
    return cases;
}

struct rtl_design_case {
    design_state s;
    lattice_words words;
    lattice exact_words;  // the lattice of the words' gammas, as the response stage builds it
    bool highpass;
};

inline rtl_design_case design_case(const rtl_case& c) {
    rtl_design_case d{};
    d.s = designed(c.a);
    const int order = static_cast<int>(d.s.N);
    int index = 0;
    EXPECT_EQ(words_of_rows(order, d.s.adaptor_type, d.s.csd_array, d.s.bin_array, word_length(d.s), d.words, index),
              WORDS_OK)
        << c.name;
    d.exact_words = lattice_of_words(d.s);
    d.highpass = is_highpass(d.s);
    return d;
}

// The direct module's count and longest loop, at the full rate.
inline hardware_count counted(const lattice_words& l, int data_bits, int guard_bits, quantize_mode mode,
                              output_choice outputs = OUTPUT_LP) {
    return count_of(build_netlist(l, word_format{data_bits, guard_bits, mode, OVERFLOW_SATURATE}, outputs));
}
inline longest_loop loop_of(const lattice_words& l, quantize_mode mode) {
    return longest_loop_of(build_netlist(l, word_format{16, 5, mode, OVERFLOW_SATURATE}, OUTPUT_LP));
}

// In-place radix-2 FFT (inverse with `inverse`, unscaled) of a length that
// is a power of two.
inline void fft(std::vector<std::complex<double>>& x, bool inverse) {
    const std::size_t n = x.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = (inverse ? 2 : -2) * 3.14159265358979323846 / static_cast<double>(len);
        const std::complex<double> w(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> t(1);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = x[i + k], v = x[i + k + len / 2] * t;
                x[i + k] = u + v;
                x[i + k + len / 2] = u - v;
                t *= w;
            }
        }
    }
}

}  // namespace wdf
