// Adaptor types and alpha multipliers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "realization/realization.h"

namespace wdf {
namespace {

struct adaptor_case {
    float gamma;
    int type;
    float alpha;
};

constexpr float NEXT_ABOVE_HALF = 0x1.000002p-1f;  // 0.5 + 2^-24
constexpr float NEXT_BELOW_ONE = 0x1.fffffep-1f;

const adaptor_case ADAPTOR_CASES[] = {
    {0.75f, 1, 0.25f},
    {NEXT_ABOVE_HALF, 1, 0.5f - 0x1p-24f},
    {NEXT_BELOW_ONE, 1, 0x1p-24f},
    {0.5f, 2, 0.5f},  // the bound belongs to type 2
    {0.25f, 2, 0.25f},
    {1e-30f, 2, 1e-30f},
    {-0.25f, 3, 0.25f},
    {-1e-30f, 3, 1e-30f},
    {-0.5f, 3, 0.5f},  // in neither open range: joins type 3, alpha stays 0.5
    {-0.75f, 4, 0.25f},
    {-NEXT_ABOVE_HALF, 4, 0.5f - 0x1p-24f},
    {-NEXT_BELOW_ONE, 4, 0x1p-24f},
    {0.0f, 0, 0.0f},
    {1.0f, 0, 1.0f},  // magnitude 1 or more: no adaptor, gamma kept
    {-1.0f, 0, -1.0f},
    {2.5f, 0, 2.5f},
    {-7.0f, 0, -7.0f},
};

TEST(Adaptors, TypeAndAlphaForEveryRangeAndBound) {
    design_state s{};
    const int n = static_cast<int>(sizeof ADAPTOR_CASES / sizeof ADAPTOR_CASES[0]);
    s.N = static_cast<float>(n);
    for (int i = 0; i < n; ++i) s.gamma[i] = ADAPTOR_CASES[i].gamma;
    assign_adaptors(s);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(s.adaptor_type[i], ADAPTOR_CASES[i].type) << "gamma " << ADAPTOR_CASES[i].gamma;
        EXPECT_EQ(s.alpha[i], ADAPTOR_CASES[i].alpha) << "gamma " << ADAPTOR_CASES[i].gamma;
        if (s.adaptor_type[i] != 0) {
            EXPECT_GT(s.alpha[i], 0.0f);
            EXPECT_LE(s.alpha[i], 0.5f);
        }
    }
}

// The inverse map gives back every gamma exactly: the alphas of types 1 to 4
// are formed without rounding from a gamma in their range.
TEST(Adaptors, GammaOfTypeAndAlphaIsTheGammaBack) {
    for (const adaptor_case& c : ADAPTOR_CASES) {
        double alpha = 0;
        const int type = adaptor_of(c.gamma, alpha);
        if (type == 0) continue;
        EXPECT_EQ(gamma_from_adaptor(type, alpha), static_cast<double>(c.gamma)) << "gamma " << c.gamma;
    }
}

// Types 1 to 4 split (-1, 1) without 0 into ranges that neither overlap nor
// leave a gap: on a fine grid and at every bound and its neighbours,
// exactly one range holds each gamma.
TEST(Adaptors, RangesCoverTheStableGammasOnce) {
    std::vector<double> gammas;
    for (int k = -4096; k <= 4096; ++k) gammas.push_back(k / 4096.0);
    for (double b : {-1.0, -0.5, 0.0, 0.5, 1.0})
        for (double g : {std::nextafter(b, -2.0), b, std::nextafter(b, 2.0)}) gammas.push_back(g);
    for (double g : gammas) {
        int holding = 0;
        for (int t = 1; t < ADAPTOR_TYPES; ++t) {
            const adaptor_range& r = ADAPTOR_RANGE[t];
            holding += (r.low_closed ? g >= r.low : g > r.low) && (r.high_closed ? g <= r.high : g < r.high);
        }
        const bool stable_nonzero = std::fabs(g) < 1 && g != 0;
        EXPECT_EQ(holding, stable_nonzero ? 1 : 0) << "gamma " << g;
        double alpha = 0;
        EXPECT_EQ(adaptor_of(g, alpha) != 0, stable_nonzero) << "gamma " << g;
        if (stable_nonzero) {
            EXPECT_GT(alpha, 0.0) << "gamma " << g;
            EXPECT_LE(alpha, ALPHA_MAX) << "gamma " << g;
        }
    }
}

TEST(Adaptors, NotANumberIsTypeZero) {
    design_state s{};
    s.N = 1;
    s.gamma[0] = std::numeric_limits<float>::quiet_NaN();
    assign_adaptors(s);
    EXPECT_EQ(s.adaptor_type[0], 0);
    EXPECT_TRUE(std::isnan(s.alpha[0]));
}

TEST(Adaptors, MinusHalfGetsAWordOfValueHalf) {
    // Through the word stage: alpha 0.5 is the word 0.1000..., both forms.
    design_state s{};
    s.N = 1;
    s.gamma[0] = -0.5f;
    s.frac_bit_len = 6;
    assign_adaptors(s);
    expand_binary(s);
    recode_csd(s);
    const int expected[] = {1, 0, 0, 0, 0, 0};
    for (int j = 1; j <= 6; ++j) {
        EXPECT_EQ(s.bin_array[0][j], expected[j - 1]);
        EXPECT_EQ(s.csd_array[0][j], expected[j - 1]);
    }
}

}  // namespace
}  // namespace wdf
