// Binary words and their CSD recoding.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "realization/realization.h"
#include "analysis/scheme_measure.h"

namespace wdf {
namespace {

struct word_case {
    float alpha;
    int bits;
    std::vector<int> binary;
    std::vector<int> csd;
};

// Digits worked out by hand from the alpha values.
const word_case WORD_CASES[] = {
    {0.375f, 3, {0, 1, 1}, {1, 0, -1}},
    {0.5f, 4, {1, 0, 0, 0}, {1, 0, 0, 0}},
    {0.0f, 5, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
    {0.3f, 4, {0, 1, 0, 0}, {0, 1, 0, 0}},        // truncated, not rounded to 0101
    {0.4375f, 4, {0, 1, 1, 1}, {1, 0, 0, -1}},    // 7/16 = 1/2 - 1/16
    {0.25f, 2, {0, 1}, {0, 1}},
};

design_state one_alpha(float alpha, int bits) {
    design_state s{};
    s.N = 1;
    s.alpha[0] = alpha;
    s.frac_bit_len = bits;
    expand_binary(s);
    recode_csd(s);
    return s;
}

TEST(Words, KnownDigits) {
    for (const word_case& c : WORD_CASES) {
        const design_state s = one_alpha(c.alpha, c.bits);
        std::vector<int> binary(s.bin_array[0] + 1, s.bin_array[0] + 1 + c.bits);
        std::vector<int> csd(s.csd_array[0] + 1, s.csd_array[0] + 1 + c.bits);
        EXPECT_EQ(binary, c.binary) << "alpha " << c.alpha << " with " << c.bits << " bits";
        EXPECT_EQ(csd, c.csd) << "alpha " << c.alpha << " with " << c.bits << " bits";
        EXPECT_EQ(s.bin_array[0][0], 0);
    }
}

TEST(Words, NoDigitsForZeroOrNegativeLength) {
    for (int bits : {0, -1, -30}) {
        design_state s{};
        s.N = 1;
        s.alpha[0] = 0.375f;
        s.frac_bit_len = bits;
        s.bin_array[0][1] = 7;  // untouched marker
        s.csd_array[0][1] = 7;
        expand_binary(s);
        recode_csd(s);
        EXPECT_EQ(word_length(s), 0);
        EXPECT_EQ(s.bin_array[0][1], 7);
        EXPECT_EQ(s.csd_array[0][1], 7);
    }
}

// Every binary word of up to 14 bits with value at most 0.5 (every alpha of
// an adaptor), and every word of 29 bits on a stride: the CSD word has the
// binary word's value and never two neighbouring non-zero digits.
void check_all_words(int bits, long stride) {
    const long limit = 1L << bits;
    for (long n = 0; n <= limit / 2; n += stride) {
        const float alpha = static_cast<float>(std::ldexp(static_cast<double>(n), -bits));
        const design_state s = one_alpha(alpha, bits);
        const double binary = word_value(s.bin_array[0], bits);
        ASSERT_EQ(binary, static_cast<double>(alpha)) << "truncation must be exact for " << n << "/2^" << bits;
        ASSERT_EQ(word_value(s.csd_array[0], bits), binary) << n << "/2^" << bits;
        for (int j = 1; j < bits; ++j)
            ASSERT_FALSE(s.csd_array[0][j] != 0 && s.csd_array[0][j + 1] != 0) << n << "/2^" << bits << " digit " << j;
        for (int j = 1; j <= bits; ++j) ASSERT_LE(std::abs(s.csd_array[0][j]), 1);
    }
}

TEST(Words, CsdKeepsValueAndIsCanonicalForEveryShortWord) {
    for (int bits = 1; bits <= 14; ++bits) check_all_words(bits, 1);
}

TEST(Words, CsdKeepsValueAtFullLength) { check_all_words(MAX_FRAC_BITS, 9973); }

TEST(Words, BinaryIsTruncationOfTheStoredAlpha) {
    // 24-bit floats in (0, 0.5]: the first k digits are floor(alpha 2^k).
    for (float alpha : {0.1f, 0.2f, 0.3333333f, 0.4999999f, 1e-3f, 0.369074761867523f}) {
        const design_state s = one_alpha(alpha, MAX_FRAC_BITS);
        for (int k = 1; k <= MAX_FRAC_BITS; ++k) {
            const double truncated = std::floor(std::ldexp(static_cast<double>(alpha), k)) / std::ldexp(1.0, k);
            EXPECT_EQ(word_value(s.bin_array[0], k), truncated) << alpha << " at " << k << " bits";
        }
    }
}

TEST(Words, UnrepresentableAlphaGivesZeroDigits) {
    // A type-0 coefficient of magnitude 1 or more, or not a number, has no
    // word; it must not be converted to int out of range.
    for (float alpha : {-0.5f, 1.0f, 3e9f, -3e9f, std::nanf("")}) {
        const design_state s = one_alpha(alpha, 12);
        for (int j = 1; j <= 12; ++j) {
            EXPECT_EQ(s.bin_array[0][j], 0) << alpha;
            EXPECT_EQ(s.csd_array[0][j], 0) << alpha;
        }
    }
}

TEST(Words, LengthAboveCapacityIsLimited) {
    design_state s{};
    s.frac_bit_len = 1000;
    EXPECT_EQ(word_length(s), MAX_FRAC_BITS);
}

}  // namespace
}  // namespace wdf
