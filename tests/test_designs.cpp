// The tolerance scheme, the order estimate and the three approximations,
// against the figures worked out for the standard examples and against the
// properties the margins and structures promise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "approximation/tolerance_scheme.h"
#include "design_fixture.h"

namespace wdf {
namespace {

const answers LP_EXAMPLE_BUTTER{"LP", "Butter", "Normal", 1, 1.5f, 8, 0.5f, 40, 0.5f, 12};
const answers LP_EXAMPLE_CHEBY{"LP", "Cheby", "Normal", 1, 1.5f, 8, 0.5f, 40, 0.5f, 12};
const answers LP_EXAMPLE_ELLIP{"LP", "Ellip", "Normal", 1, 1.5f, 8, 0.5f, 40, 0.5f, 12};
const answers BIREC_EXAMPLE_BUTTER{"LP", "Butter", "Birec", 1.5f, 2.5f, 8, 0.01f, 40, 0.5f, 12};
const answers BIREC_EXAMPLE_ELLIP{"LP", "Ellip", "Birec", 1.5f, 2.5f, 8, 0.01f, 40, 0.5f, 12};

// Equal to three significant digits.
::testing::AssertionResult three_digits(double value, double expected) {
    const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(expected))) - 2);
    if (std::fabs(value - expected) <= 0.5 * unit) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << value << " is not " << expected << " to three significant digits";
}

struct figures {
    const char* name;
    answers in;
    int order;
    std::vector<double> gamma;  // zero entries are exact zeros
};

// Three-digit figures of the standard worked examples of this design
// procedure (the figures published with it, as the answers above), which a
// design reproduces whatever the last digits of its float chains.
const figures FIGURES[] = {
    {"Butterworth", LP_EXAMPLE_BUTTER, 13,
     {0.371, -0.152, 0.652, -0.197, 0.652, -0.276, 0.652, -0.398, 0.652, -0.576, 0.652, -0.833, 0.652}},
    {"Chebyshev", LP_EXAMPLE_CHEBY, 7, {0.771, -0.636, 0.907, -0.749, 0.783, -0.907, 0.695}},
    {"elliptic", LP_EXAMPLE_ELLIP, 5, {0.631, -0.567, 0.794, -0.858, 0.681}},
    {"bireciprocal Butterworth", BIREC_EXAMPLE_BUTTER, 13,
     {0, -0.0147, 0, -0.0608, 0, -0.144, 0, -0.275, 0, -0.476, 0, -0.785, 0}},
    {"bireciprocal elliptic", BIREC_EXAMPLE_ELLIP, 5, {0, -0.209, 0, -0.683, 0}},
};

TEST(Designs, WorkedExamplesToThreeDigits) {
    for (const figures& f : FIGURES) {
        const design_state s = designed(f.in);
        ASSERT_EQ(s.N, static_cast<float>(f.order)) << f.name;
        for (int i = 0; i < f.order; ++i) {
            if (f.gamma[static_cast<std::size_t>(i)] == 0)
                EXPECT_EQ(s.gamma[i], 0.0f) << f.name << " gamma" << i;
            else
                EXPECT_TRUE(three_digits(s.gamma[i], f.gamma[static_cast<std::size_t>(i)])) << f.name << " gamma" << i;
        }
    }
}

TEST(Designs, EllipticExampleAdaptors) {
    struct {
        answers in;
        std::vector<int> types;
        std::vector<double> alphas;
    } const cases[] = {
        {LP_EXAMPLE_ELLIP, {1, 4, 1, 4, 1}, {0.369, 0.433, 0.206, 0.142, 0.319}},
        {BIREC_EXAMPLE_ELLIP, {0, 3, 0, 4, 0}, {0, 0.209, 0, 0.317, 0}},
    };
    for (const auto& c : cases) {
        const design_state s = designed(c.in);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(s.adaptor_type[i], c.types[static_cast<std::size_t>(i)]) << i;
            if (c.alphas[static_cast<std::size_t>(i)] == 0)
                EXPECT_EQ(s.alpha[i], 0.0f) << i;
            else
                EXPECT_TRUE(three_digits(s.alpha[i], c.alphas[static_cast<std::size_t>(i)])) << i;
        }
    }
}

TEST(Designs, ChebyshevWritesTheUnroundedEstimate) {
    std::FILE* console = std::tmpfile();
    const design_state s = designed(LP_EXAMPLE_CHEBY, console);
    std::rewind(console);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, console), nullptr);
    std::fclose(console);
    double estimate = 0;
    ASSERT_EQ(std::sscanf(line, "%lf", &estimate), 1);
    EXPECT_TRUE(three_digits(estimate, 6.01));
    EXPECT_EQ(std::strchr(line, '.') - line + 7, static_cast<long>(std::strlen(line)) - 1) << "six decimals";
    EXPECT_EQ(static_cast<float>(estimate), static_cast<float>(s.order));
}

TEST(Designs, OnlyChebyshevWritesToTheConsole) {
    for (const answers& a : {LP_EXAMPLE_BUTTER, LP_EXAMPLE_ELLIP, BIREC_EXAMPLE_BUTTER, BIREC_EXAMPLE_ELLIP}) {
        std::FILE* console = std::tmpfile();
        designed(a, console);
        EXPECT_EQ(std::ftell(console), 0L) << a.design << " " << a.structure;
        std::fclose(console);
    }
}

TEST(OrderEstimate, ExactOddEstimateGivesTheNextOddOrder) {
    design_state s{};
    s.epsilon_stop = 16;
    s.epsilon_pass = 1;
    estimate_order(s, 1, 1, 4);  // ln 16 / ln 4 = 2
    ASSERT_EQ(s.order, 2.0f);
    EXPECT_EQ(s.N, 3.0f);
    s.epsilon_stop = 32;
    estimate_order(s, 1, 1, 2);  // ln 32 / ln 2 = 5
    ASSERT_EQ(s.order, 5.0f);
    EXPECT_EQ(s.N, 7.0f);
    estimate_order(s, 0.86f, 1, 2);  // 4.3
    EXPECT_EQ(s.N, 5.0f);
    EXPECT_EQ(s.order_int, 2);
}

TEST(OrderEstimate, EstimateBelowOneGivesOrderOne) {
    for (const char* design : {"Butter", "Cheby", "Ellip"}) {
        const design_state s = designed({"LP", design, "Normal", 1, 3.5f, 8, 3, 10, 0.5f, 12});
        ASSERT_EQ(s.N, 1.0f) << design;
        EXPECT_GT(s.order, 0.0f);
        EXPECT_LT(s.order, 1.0f);
        EXPECT_GT(s.gamma[0], -1.0f);
        EXPECT_LT(s.gamma[0], 1.0f);
        EXPECT_EQ(s.gamma[1], 0.0f) << "no second-order section";
    }
}

// A Butterworth of 0.1 dB ripple and 80 dB over 0.2898 to 0.3126 of 8 needs
// log(e_s / e_p) / log(tan(pi 0.3126 / 8) / tan(pi 0.2898 / 8)) = 145.1:
// the odd order above it is 147.
TEST(OrderEstimate, AboveTheCapacityIsRefusedAndFillsNothing) {
    const design_result r = run_pipeline({"LP", "Butter", "Normal", 0.2898f, 0.3126f, 8, 0.1f, 80, 0.5f, 12});
    EXPECT_EQ(r.s.refusal, REFUSE_ORDER_LIMIT);
    EXPECT_EQ(r.err, "wdf_coeff: the tolerance scheme needs order 147, above the limit of 99\n");
    EXPECT_EQ(r.s.N, 0.0f);
}

void expect_same_gammas(const design_state& x, const design_state& y, const char* what) {
    ASSERT_EQ(x.N, y.N) << what;
    for (int i = 0; i < static_cast<int>(x.N); ++i) EXPECT_EQ(x.gamma[i], y.gamma[i]) << what << " gamma" << i;
}

TEST(Bireciprocal, TypedPassBandAndMarginPlayNoPart) {
    for (answers a : {BIREC_EXAMPLE_BUTTER, BIREC_EXAMPLE_ELLIP}) {
        const design_state base = designed(a);
        answers b = a;
        b.freq_pass = 0.7f;
        b.attn_pass = 2.5f;
        expect_same_gammas(base, designed(b), "pass band changed");
        b = a;
        b.design_mar = 0.9f;
        expect_same_gammas(base, designed(b), "margin changed");
    }
    // Chebyshev has no bireciprocal variant: only the typed pass band drops out.
    answers c = BIREC_EXAMPLE_BUTTER;
    c.design = "Cheby";
    answers d = c;
    d.freq_pass = 0.3f;
    d.attn_pass = 3;
    expect_same_gammas(designed(c), designed(d), "Chebyshev, pass band changed");
}

TEST(Bireciprocal, StricterTypedFiguresSetTheHalfBandFilter) {
    // The half-band filter's edge is the stricter of the typed stop band edge
    // and the mirror of the typed pass band edge (48 / 2 - 11.9 = 12.1 for a
    // low-pass; 24 - 11 = 13 for a high-pass, whose typed pass band edge 14 is
    // the design's); its attenuation the larger of the typed one and the one
    // whose mirror is the typed ripple: 10 log10(1 + 1 / (10^(1e-6) - 1)) =
    // 56.378 dB for 0.00001 dB, which is 10^(5.6378/2) = 659.0 as a ripple
    // factor. What no stricter figure touches keeps its typed value.
    struct {
        answers in;
        float freq_stop;
        double epsilon_stop;
    } const cases[] = {
        {{"LP", "Ellip", "Birec", 11.9f, 13, 48, 0.01f, 60, 0.5f, 16}, 12.1f, 1000},
        {{"HP", "Ellip", "Birec", 14, 11, 48, 0.1f, 60, 0.5f, 16}, 13, 1000},
        {{"LP", "Ellip", "Birec", 1, 13, 48, 0.00001f, 20, 0.5f, 16}, 13, 659.0},
        {{"LP", "Ellip", "Birec", 1.5f, 2.5f, 8, 0.01f, 40, 0.5f, 12}, 2.5f, 99.995},
    };
    for (const auto& c : cases) {
        design_state s = typed_state(c.in);
        derive_tolerance_scheme(s);
        EXPECT_EQ(s.freq_stop, c.freq_stop) << c.in.freq_pass;
        EXPECT_NEAR(s.epsilon_stop, c.epsilon_stop, 1e-3 * c.epsilon_stop) << c.in.freq_pass;
        EXPECT_FLOAT_EQ(s.epsilon_pass * s.epsilon_stop, 1.0f);
    }
}

TEST(Bireciprocal, HighPassHasTheLowPassCoefficients) {
    for (answers a : {BIREC_EXAMPLE_BUTTER, BIREC_EXAMPLE_ELLIP}) {
        answers hp = a;
        hp.response = "HP";
        hp.freq_pass = a.freq_stop;
        hp.freq_stop = a.freq_pass;
        expect_same_gammas(designed(a), designed(hp), a.design);
    }
}

TEST(Elliptic, BireciprocalKeepsItsFloatChainWhenOnlyUnusedChainsOverflow) {
    // m, g and w overflow here, but the bireciprocal gammas are built from q,
    // c, y and A alone: the float digits stand (tests/golden/ellip_birec_120db.dat).
    const design_state s = designed({"LP", "Ellip", "Birec", 1, 3, 8, 0.1f, 120, 0.5f, 16});
    EXPECT_FALSE(std::isfinite(s.m[3]));
    EXPECT_TRUE(std::isfinite(s.q[4]));
    EXPECT_EQ(s.refusal, REFUSE_NONE);
    EXPECT_EQ(s.N, 11.0f);
}

TEST(Elliptic, WideTransitionEstimatesTheOrderInDouble) {
    // k[4] leaves float range when the stop band edge nears half the
    // sampling frequency; an infinite c3 would estimate order 0.
    const design_state s = designed({"LP", "Ellip", "Birec", 0.002f, 3.9975f, 8, 0.1f, 77, 0.5f, 12});
    EXPECT_FALSE(std::isfinite(s.k[4]));
    EXPECT_EQ(s.refusal, REFUSE_NONE);
    EXPECT_GE(s.N, 3.0f);
}

}  // namespace
}  // namespace wdf
