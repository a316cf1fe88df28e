// The lattice response, and every design proven against its tolerance scheme.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "approximation/designs.h"
#include "approximation/tolerance_scheme.h"
#include "realization/realization.h"
#include "design_fixture.h"
#include "lattice_reference.h"
#include "analysis/response_bound.h"
#include "analysis/scheme_measure.h"
#include "analysis/word_lengths.h"
#include "report/report_writer.h"

namespace wdf {
namespace {

constexpr double PI_D = 3.14159265358979323846;

TEST(Lattice, BranchesAreAllPassAndOutputsPowerComplementary) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> gamma(-0.999, 0.999);
    for (int order : {1, 3, 9, 99}) {
        lattice l{};
        l.order = order;
        for (int i = 0; i < order; ++i) l.gamma[i] = gamma(rng);
        for (double theta = 0; theta <= PI_D; theta += PI_D / 37) {
            std::complex<double> a1, a2;
            branch_responses(l, theta, a1, a2);
            EXPECT_NEAR(std::abs(a1), 1.0, 1e-12) << order;
            EXPECT_NEAR(std::abs(a2), 1.0, 1e-12) << order;
            const double lp = lattice_gain(l, theta, false), hp = lattice_gain(l, theta, true);
            EXPECT_NEAR(lp * lp + hp * hp, 1.0, 1e-12) << order;
        }
    }
}

TEST(Lattice, FirstOrderHalfBandIsTheTwoPointAverage) {
    // gamma0 = 0: A1 = z^-1, A2 = 1, so |H| = |cos(theta/2)|.
    lattice l{};
    l.order = 1;
    for (double theta : {0.0, 0.3, 1.0, 2.0, PI_D})
        EXPECT_NEAR(lattice_gain(l, theta, false), std::fabs(std::cos(theta / 2)), 1e-15);
}

lattice random_lattice(int order, std::mt19937& rng) {
    std::uniform_real_distribution<double> gamma(-0.999, 0.999);
    lattice l{};
    l.order = order;
    for (int i = 0; i < order; ++i) l.gamma[i] = gamma(rng);
    return l;
}

TEST(BatchResponse, AgreesWithThePointByPointDefinition) {
    // Grids that are not a multiple of the block, the ends of the axis,
    // random lattices and designed ones.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> angle(0, PI_D);
    std::vector<lattice> lattices;
    for (int order : {1, 3, 5, 7, 31, 99}) lattices.push_back(random_lattice(order, rng));
    lattices.push_back(lattice_of_gammas(designed({"LP", "Ellip", "Normal", 1, 1.5f, 8, 0.5f, 40, 0.5f, 12})));
    lattices.push_back(lattice_of_gammas(designed({"LP", "Cheby", "Normal", 1, 1.2f, 8, 0.1f, 60, 0.5f, 20})));
    lattices.push_back(lattice_of_gammas(designed({"LP", "Butter", "Normal", 1, 1.5f, 8, 0.01f, 100, 0.5f, 29})));
    std::vector<double> theta = {0.0, PI_D, 1e-9, PI_D - 1e-9};
    while (theta.size() < 1000) theta.push_back(angle(rng));
    std::vector<double> batch(theta.size());
    for (const lattice& l : lattices)
        for (bool highpass : {false, true}) {
            attenuation_grid(l, highpass, theta.data(), static_cast<int>(theta.size()), batch.data());
            int compared = 0;
            for (std::size_t k = 0; k < theta.size(); ++k) {
                const double one = attenuation_db(l, theta[k], highpass);
                if (one >= 100) continue;
                ++compared;
                ASSERT_NEAR(batch[k], one, 1e-9) << "order " << l.order << " highpass " << highpass << " theta "
                                                  << theta[k];
            }
            EXPECT_GT(compared, 100) << "order " << l.order;
        }
}

// The definition carried in long double: a reference with 11 more bits.
double extended_attenuation(const lattice& l, double theta, bool highpass) {
    return static_cast<double>(-20 * std::log10(std::abs(output_by_definition(l, theta, highpass))));
}

TEST(BatchResponse, KeepsItsDigitsNextToPolesOnTheUnitCircle) {
    // A 0.0005-wide transition puts poles within 1e-4 of the unit circle:
    // the response there is so sensitive that the last bit of cos(theta)
    // shows in the eighth decimal of the attenuation. The batch form stays
    // nearer the extended reference than the definition itself does.
    const lattice l = lattice_of_gammas(designed({"LP", "Ellip", "Normal", 1, 1.0005f, 8, 0.1f, 60, 0.5f, 20}));
    std::vector<double> theta;
    for (int k = 0; k < 4000; ++k) theta.push_back(0.75 + 0.1 * k / 4000);  // across the transition
    std::vector<double> batch(theta.size());
    attenuation_grid(l, false, theta.data(), static_cast<int>(theta.size()), batch.data());
    double batch_error = 0, definition_error = 0;
    for (std::size_t k = 0; k < theta.size(); ++k) {
        const double ref = extended_attenuation(l, theta[k], false);
        if (ref >= 100) continue;
        batch_error = std::fmax(batch_error, std::fabs(batch[k] - ref));
        definition_error = std::fmax(definition_error, std::fabs(attenuation_db(l, theta[k], false) - ref));
    }
    EXPECT_LT(batch_error, 2e-8);
    EXPECT_LE(batch_error, definition_error);
}

TEST(BatchResponse, OutputsArePowerComplementary) {
    // |H_lp|^2 + |H_hp|^2 = 1 on the whole axis, for any lattice.
    std::mt19937 rng(5);
    std::vector<double> theta(777);
    for (std::size_t k = 0; k < theta.size(); ++k) theta[k] = PI_D * static_cast<double>(k) / 776;
    std::vector<double> lp(theta.size()), hp(theta.size());
    for (int order : {1, 9, 99}) {
        const lattice l = random_lattice(order, rng);
        attenuation_grid(l, false, theta.data(), static_cast<int>(theta.size()), lp.data());
        attenuation_grid(l, true, theta.data(), static_cast<int>(theta.size()), hp.data());
        for (std::size_t k = 0; k < theta.size(); ++k)
            ASSERT_NEAR(std::pow(10, -lp[k] / 10) + std::pow(10, -hp[k] / 10), 1.0, 1e-12) << order << " " << k;
    }
}

// The worst value of a band on a cosine-spaced grid 128 times denser than
// the one the design check uses: no refinement, just many more points.
double dense_extreme(const lattice& l, band b, bool highpass, bool largest) {
    const int points = 1 << 18;
    std::vector<double> theta(points + 1), attn(points + 1);
    for (int k = 0; k <= points; ++k)
        theta[static_cast<std::size_t>(k)] =
            angle_of(b.lo + (b.hi - b.lo) * (1 - std::cos(PI_D * k / points)) / 2, 8);
    attenuation_grid(l, highpass, theta.data(), points + 1, attn.data());
    double worst = attn[0];
    for (double a : attn) worst = largest ? std::fmax(worst, a) : std::fmin(worst, a);
    return worst;
}

TEST(BandExtremes, AreTheTrueExtremesOfNarrowTransitionsAndHighOrders) {
    // Narrow lobes crowd at the edges of these bands; a grid alone sees the
    // stop band of the first 0.008 dB too high.
    const answers cases[] = {
        {"LP", "Ellip", "Normal", 1, 1.0005f, 8, 0.1f, 60, 0.5f, 20},
        {"HP", "Ellip", "Normal", 1.0005f, 1, 8, 0.1f, 60, 0.5f, 20},
        {"LP", "Ellip", "Normal", 1.18677855f, 1.18727601f, 8, 0.0147896651f, 29.4603329f, 0.351326853f, 12},
        {"LP", "Ellip", "Normal", 1, 1.01f, 8, 0.01f, 100, 0.5f, 20},
        {"LP", "Cheby", "Normal", 1, 1.05f, 8, 0.1f, 80, 0.5f, 20},
        {"LP", "Butter", "Normal", 1, 1.5f, 8, 0.01f, 100, 0.5f, 29},
        {"LP", "Ellip", "Birec", 1.9f, 2.1f, 8, 0.01f, 100, 0.5f, 20},
        // Lobes caught on their flanks by the grid, which a refinement
        // pruned on the sampled rise alone missed by 2e-4 and 0.006 dB.
        {"HP", "Ellip", "Normal", 0.137347713f, 0.137292281f, 8, 0.0506432f, 26.1533f, 0.506465495f, 16},
        {"HP", "Ellip", "Normal", 3.71617675f, 3.71604037f, 8, 0.0568534f, 36.5241f, 0.866707325f, 16},
    };
    for (const answers& a : cases) {
        const design_state s = designed(a);
        ASSERT_EQ(s.refusal, REFUSE_NONE) << a.design << " " << a.freq_stop;
        const lattice l = lattice_of_gammas(s);
        const tolerance t = scheme_of(typed_state(a));
        const achieved got = measure(l, t, 2048);
        const double pass = dense_extreme(l, pass_band(t), t.highpass, true);
        const double stop = dense_extreme(l, stop_band(t), t.highpass, false);
        // A sampled value can only fall short of the true extreme; the
        // dense grid's own spacing leaves it up to a few 1e-5 dB short.
        EXPECT_GE(got.pass_loss, pass - 1e-9) << a.design << " order " << s.N;
        EXPECT_LE(got.stop_attn, stop + 1e-9) << a.design << " order " << s.N;
        EXPECT_NEAR(got.pass_loss, pass, 1e-4) << a.design << " order " << s.N;
        EXPECT_NEAR(got.stop_attn, stop, 1e-4) << a.design << " order " << s.N;
    }
}

TEST(BandExtremes, MatchTheIndependentlyRefinedFiguresOfAnOrder21Design) {
    const answers a{"LP", "Ellip", "Normal", 1, 1.0005f, 8, 0.1f, 60, 0.5f, 20};
    const design_state s = designed(a);
    ASSERT_EQ(s.N, 21.0f);
    const achieved got = measure(lattice_of_gammas(s), scheme_of(typed_state(a)), 2048);
    EXPECT_NEAR(got.pass_loss, 0.058846, 5e-7);
    EXPECT_NEAR(got.stop_attn, 61.0460, 5e-5);
}

// Searches on eight threads at once, each on schemes of its own (whose
// grids differ), give the figures of one search at a time to the last bit.
TEST(BandExtremes, SearchesOnEightThreadsGiveTheFiguresOfOne) {
    const answers designs[] = {
        {"LP", "Ellip", "Normal", 1, 1.01f, 8, 0.01f, 100, 0.5f, 20},
        {"HP", "Cheby", "Normal", 1.5f, 1, 8, 0.5f, 40, 0.5f, 10},
        {"LP", "Butter", "Normal", 1, 1.5f, 8, 0.01f, 100, 0.5f, 29},
        {"LP", "Ellip", "Birec", 1.9f, 2.1f, 8, 0.01f, 100, 0.5f, 20},
    };
    struct job {
        lattice l;
        tolerance t;
        achieved alone[2];  // on 2048 and 2145 points
    };
    std::vector<job> jobs;
    for (const answers& a : designs) {
        const design_state s = designed(a);
        job j{lattice_of_gammas(s), scheme_of(typed_state(a)), {}};
        for (int g = 0; g < 2; ++g) j.alone[g] = measure(j.l, j.t, 2048 + 97 * g);
        jobs.push_back(j);
    }
    std::vector<int> wrong(8, 0);
    std::vector<std::thread> threads;
    for (int k = 0; k < 8; ++k)
        threads.emplace_back([&, k] {
            for (int round = 0; round < 40; ++round) {
                const job& j = jobs[static_cast<std::size_t>((k + round) % 4)];
                const achieved got = measure(j.l, j.t, 2048 + 97 * (k % 2)), want = j.alone[k % 2];
                if (got.pass_loss != want.pass_loss || got.stop_attn != want.stop_attn) ++wrong[static_cast<std::size_t>(k)];
            }
        });
    for (std::thread& t : threads) t.join();
    for (int k = 0; k < 8; ++k) EXPECT_EQ(wrong[static_cast<std::size_t>(k)], 0) << "thread " << k;
}

TEST(BandExtremes, ARefinedExtremeIsStableAgainstTheGrid) {
    // Grids of different density find the same extremes to 1e-7 dB.
    const answers a{"LP", "Ellip", "Normal", 1, 1.01f, 8, 0.01f, 100, 0.5f, 20};
    const design_state s = designed(a);
    const lattice l = lattice_of_gammas(s);
    const tolerance t = scheme_of(typed_state(a));
    const achieved base = measure(l, t, 2048);
    for (int points : {1500, 3001, 8192}) {
        const achieved other = measure(l, t, points);
        EXPECT_NEAR(other.pass_loss, base.pass_loss, 1e-7) << points;
        EXPECT_NEAR(other.stop_attn, base.stop_attn, 1e-7) << points;
    }
}

TEST(BandExtremes, TheQuickVerdictIsTheVerdictOfTheFigures) {
    // Words of every length, which meet and miss either band, judged both ways.
    const answers designs[] = {
        {"LP", "Cheby", "Normal", 0.1f, 0.4f, 1, 2, 30, 1, 29},
        {"HP", "Ellip", "Normal", 1.5f, 1, 8, 0.1f, 60, 0.5f, 29},
        {"LP", "Ellip", "Birec", 1.5f, 2.5f, 8, 0.01f, 40, 0.5f, 29},
    };
    for (const answers& a : designs) {
        const design_state s = designed(a);
        ASSERT_EQ(s.refusal, REFUSE_NONE);
        const tolerance t = scheme_of(typed_state(a));
        int met = 0;
        for (int bits = 1; bits <= MAX_FRAC_BITS; ++bits) {
            const lattice words = lattice_of_digit_rows(static_cast<int>(s.N), s.adaptor_type, s.bin_array, bits);
            const bool quick = meets_scheme(words, t, SCHEME_GRID_POINTS);
            EXPECT_EQ(quick, meets(measure(words, t, SCHEME_GRID_POINTS), t)) << a.design << " " << bits << " bits";
            met += quick;
        }
        EXPECT_GT(met, 0) << a.design;
        EXPECT_LT(met, MAX_FRAC_BITS) << a.design;
    }
}

// The largest |H_l - H_reference| of either output over a dense grid of the
// band, from the branches' complex responses.
double largest_change(const lattice& reference, const lattice& l, band b, double fs) {
    double largest = 0;
    const double lo = angle_of(b.lo, fs), hi = angle_of(b.hi, fs);
    for (int k = 0; k <= 20000; ++k) {
        const double theta = lo + (hi - lo) * k / 20000;
        std::complex<double> r1, r2, a1, a2;
        branch_responses(reference, theta, r1, r2);
        branch_responses(l, theta, a1, a2);
        largest = std::fmax(largest, std::abs((a1 + a2) - (r1 + r2)) / 2);
        largest = std::fmax(largest, std::abs((a1 - a2) - (r1 - r2)) / 2);
    }
    return largest;
}

TEST(ResponseBound, BoundsTheChangeAtEveryFrequencyOfTheBand) {
    // Words of designed filters (one with poles very near the circle) and
    // random lattices moved at random.
    const answers designs[] = {
        {"LP", "Butter", "Normal", 1, 1.5f, 8, 0.01f, 100, 0.5f, 29},
        {"LP", "Ellip", "Normal", 1, 1.0005f, 8, 0.1f, 60, 0.5f, 20},
        {"HP", "Cheby", "Normal", 1.5f, 1, 8, 0.5f, 60, 0.5f, 29},
    };
    int finite = 0;
    for (const answers& a : designs) {
        const design_state s = designed(a);
        ASSERT_EQ(s.refusal, REFUSE_NONE);
        const tolerance t = scheme_of(typed_state(a));
        const lattice exact = lattice_of_gammas(s);
        for (int bits : {6, 10, 14, 18, 22, 29}) {
            const lattice words = lattice_of_digit_rows(static_cast<int>(s.N), s.adaptor_type, s.bin_array, bits);
            for (const band b : {pass_band(t), stop_band(t)}) {
                const double bound = response_change_bound(exact, words, b, t.freq_sampling);
                EXPECT_GE(bound, largest_change(exact, words, b, t.freq_sampling)) << a.design << " " << bits;
                finite += std::isfinite(bound);
            }
        }
    }
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int order : {1, 3, 7, 15, 31}) {
        for (double size : {1e-3, 1e-6, 1e-9}) {
            const lattice l = random_lattice(order, rng);
            lattice moved = l;
            for (int i = 0; i < order; ++i) moved.gamma[i] += size * unit(rng);
            const band b{0.3, 3.1};
            const double bound = response_change_bound(l, moved, b, 8);
            EXPECT_GE(bound, largest_change(l, moved, b, 8)) << order << " " << size;
            finite += std::isfinite(bound);
        }
    }
    EXPECT_GT(finite, 40);  // the bound says something for most of them

    lattice shorter = random_lattice(5, rng), longer = shorter;
    longer.order = 7;
    EXPECT_TRUE(std::isinf(response_change_bound(shorter, longer, band{0, 4}, 8)));
    EXPECT_EQ(response_change_bound(shorter, shorter, band{0, 4}, 8), 0);
}

TEST(ResponseBound, WordsItPassesMeetTheSchemeAndItPassesLongWords) {
    const answers designs[] = {
        {"LP", "Butter", "Normal", 1, 1.5f, 8, 0.01f, 100, 0.5f, 29},
        {"LP", "Ellip", "Normal", 1, 1.2f, 8, 0.1f, 60, 0.5f, 29},
        {"HP", "Ellip", "Normal", 1.5f, 1, 8, 0.1f, 60, 0.5f, 29},
        {"LP", "Cheby", "Normal", 1, 1.3f, 8, 0.5f, 80, 0.5f, 29},
    };
    for (const answers& a : designs) {
        const design_state s = designed(a);
        ASSERT_EQ(s.refusal, REFUSE_NONE);
        const tolerance t = scheme_of(typed_state(a));
        const lattice exact = lattice_of_gammas(s);
        const achieved figures = measure(exact, t, SCHEME_GRID_POINTS);
        int passed = 0;
        for (int bits = 1; bits <= MAX_FRAC_BITS; ++bits) {
            const lattice words = lattice_of_digit_rows(static_cast<int>(s.N), s.adaptor_type, s.bin_array, bits);
            if (!meets_near(exact, figures, words, t)) continue;
            ++passed;
            EXPECT_TRUE(meets(measure(words, t, SCHEME_GRID_POINTS), t)) << a.design << " " << bits << " bits";
        }
        // The longest words differ from the float gammas by little or nothing.
        const lattice longest = lattice_of_digit_rows(static_cast<int>(s.N), s.adaptor_type, s.bin_array, 29);
        EXPECT_TRUE(meets_near(exact, figures, longest, t)) << a.design;
        EXPECT_GT(passed, 4) << a.design;
        // Words too short to meet the scheme are never passed.
        const lattice short_words = lattice_of_digit_rows(static_cast<int>(s.N), s.adaptor_type, s.bin_array, 3);
        EXPECT_FALSE(meets_near(exact, figures, short_words, t)) << a.design;
    }
}

TEST(WordLengths, EveryLengthIsJudgedAsItsOwnFiguresJudgeIt) {
    // The search over lengths takes short cuts (the bound near the gammas, a
    // search that stops at its first miss); each length's verdict must still
    // be what that length's own figures say, and the fewest lengths follow.
    const answers designs[] = {
        {"LP", "Butter", "Normal", 1, 1.5f, 8, 0.01f, 100, 0.5f, 16},
        {"HP", "Ellip", "Normal", 1.5f, 1, 8, 0.1f, 60, 0.5f, 29},
        {"LP", "Cheby", "Normal", 0.1f, 0.4f, 1, 2, 30, 1, 29},
    };
    for (const answers& a : designs) {
        const design_state s = designed(a);
        ASSERT_EQ(s.refusal, REFUSE_NONE);
        const tolerance t = scheme_of(typed_state(a));
        const word_lengths found = lengths_that_meet(design_of(s), t, SCHEME_GRID_POINTS);
        int fewest = 0, fewest_safe = 0;
        bool longer_meet = true;
        static lattice_design words;
        for (int bits = MAX_FRAC_BITS; bits >= 1; --bits) {
            words_of_length(design_of(s), bits, words);
            const bool met = meets(measure(lattice_of_words(words), t, SCHEME_GRID_POINTS), t);
            EXPECT_EQ(found.meets[bits], met) << a.design << " " << bits << " bits";
            if (met) fewest = bits;
            longer_meet = longer_meet && met;
            if (longer_meet) fewest_safe = bits;
        }
        EXPECT_EQ(found.fewest, fewest) << a.design;
        EXPECT_EQ(found.fewest_safe, fewest_safe) << a.design;
        EXPECT_GT(found.fewest, 1) << a.design;  // one-bit words are degenerate and miss
    }
}

TEST(Lattice, AdaptorsRebuildTheirGamma) {
    design_state s{};
    const float gammas[] = {0.9f, 0.6f, 0.5f, 0.2f, -0.1f, -0.5f, -0.7f, -0.95f, 0.0f};
    s.N = 9;
    for (int i = 0; i < 9; ++i) s.gamma[i] = gammas[i];
    assign_adaptors(s);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(gamma_from_adaptor(s.adaptor_type[i], s.alpha[i]), gammas[i], 1e-7) << gammas[i];
}

// The tolerance this table allows: 1 % of the ripple in the pass band, 0.01
// dB or 0.1 % of the attenuation in the stop band.
double allowed_pass(double ripple) { return 0.01 * ripple; }
double allowed_stop(double attenuation) { return std::fmax(0.01, 0.001 * attenuation); }

struct scheme_row {
    const char* label;
    float pass, stop, ripple, atten;  // low-pass view: pass < stop
};

// Sampling frequency 8 throughout.
const scheme_row NORMAL_ROWS[] = {
    {"worked example", 1, 1.5f, 0.5f, 40},
    {"narrow transition", 1, 1.2f, 0.5f, 40},
    {"wide transition", 0.5f, 3, 0.1f, 60},
    {"near zero", 0.1f, 0.2f, 1, 50},
    {"near half the sampling frequency", 3.5f, 3.8f, 0.2f, 40},
    {"small ripple, high attenuation", 1.2f, 2, 0.01f, 80},
    // Where float gammas hold the ripple least well relative to its size.
    {"tiny ripple near zero", 0.1f, 0.2f, 0.001f, 50},
};

// Bireciprocal: the typed pass band edge at, inside or beyond the mirror of
// the stop band edge, the ripple looser or stricter than the mirror of the
// attenuation.
const scheme_row BIREC_ROWS[] = {
    {"worked example", 1.5f, 2.5f, 0.01f, 40},
    {"narrow transition", 1.8f, 2.2f, 0.01f, 60},
    {"wide transition", 0.2f, 3.8f, 0.01f, 80},
    {"near half the sampling frequency", 0.05f, 3.95f, 0.01f, 50},
    {"pass band edge beyond the mirror", 1.9f, 2.5f, 0.01f, 40},
    {"ripple stricter than the mirror", 1, 2.5f, 0.00001f, 20},
    {"both stricter", 1.7f, 2.6f, 0.000001f, 30},
};

answers make(const scheme_row& row, const char* design, const char* structure, bool highpass, float margin) {
    answers a{highpass ? "HP" : "LP", design, structure, row.pass, row.stop, 8, row.ripple, row.atten, margin, 16};
    if (highpass) {
        a.freq_pass = row.stop;
        a.freq_stop = row.pass;
    }
    return a;
}

// Margin at which a normal design meets its pass band exactly, and the one
// at which it meets its stop band exactly, in the sense the margin is
// documented to have relative to the typed bands.
float exact_pass_margin(const char* design) { return std::string(design) == "Butter" ? 1.0f : 0.0f; }

void prove(const answers& a) {
    const design_state s = designed(a);
    const std::string what = std::string(a.response) + " " + a.design + " " + a.structure + " " +
                             std::to_string(a.freq_pass) + "/" + std::to_string(a.freq_stop) + " margin " +
                             std::to_string(a.design_mar);
    ASSERT_EQ(s.refusal, REFUSE_NONE) << what;
    const tolerance t = scheme_of(typed_state(a));
    const achieved got = measure(lattice_of_gammas(s), t, 4096);
    EXPECT_LE(got.pass_loss, t.attn_pass + allowed_pass(t.attn_pass)) << what;
    EXPECT_GE(got.stop_attn, t.attn_stop - allowed_stop(t.attn_stop)) << what;

    if (std::string(a.structure) == "Birec") return;
    if (a.design_mar == exact_pass_margin(a.design)) {
        EXPECT_NEAR(got.pass_loss, t.attn_pass, allowed_pass(t.attn_pass)) << what << ": pass band met exactly";
    }
    if (a.design_mar == 1 - exact_pass_margin(a.design)) {
        EXPECT_NEAR(got.stop_attn, t.attn_stop, allowed_stop(t.attn_stop)) << what << ": stop band met exactly";
    }
}

TEST(ProvenDesigns, EveryDesignMeetsItsScheme) {
    for (const char* design : {"Butter", "Cheby", "Ellip"})
        for (bool highpass : {false, true})
            for (float margin : {0.0f, 0.5f, 1.0f}) {
                for (const scheme_row& row : NORMAL_ROWS) prove(make(row, design, "Normal", highpass, margin));
                for (const scheme_row& row : BIREC_ROWS) prove(make(row, design, "Birec", highpass, margin));
            }
}

TEST(ProvenDesigns, HighPassKeepsTheOrderOfTheMirroredLowPass) {
    for (const char* design : {"Butter", "Cheby", "Ellip"})
        for (const scheme_row& row : NORMAL_ROWS) {
            const design_state lp = designed(make(row, design, "Normal", false, 0.5f));
            const design_state hp = designed(make(row, design, "Normal", true, 0.5f));
            EXPECT_EQ(hp.N, lp.N) << design << " " << row.label;
        }
}

TEST(ProvenDesigns, HighPassMeetsTheTypedAttenuation) {
    // The exchange of the band edges alone left this at 13.9 dB.
    const answers a{"HP", "Ellip", "Normal", 1.5f, 1, 8, 0.5f, 40, 0.5f, 12};
    const design_state s = designed(a);
    const achieved got = measure(lattice_of_gammas(s), scheme_of(typed_state(a)), 4096);
    EXPECT_GE(got.stop_attn, 40.0);
    EXPECT_LE(got.pass_loss, 0.5);
    EXPECT_EQ(s.N, 5.0f);
}

TEST(ProvenDesigns, EllipticFloatOverflowIsCarriedInDouble) {
    // m[3] grows as q[4]^(N/2) and leaves float range for the first three;
    // k[4] does for the last, where an infinite c3 would estimate order 0.
    // The chains in double must still give a filter that meets the scheme.
    const answers cases[] = {
        {"LP", "Ellip", "Normal", 0.486739f, 3.97063f, 8, 3, 120, 0, 12},
        {"LP", "Ellip", "Normal", 0.04771f, 1.043f, 8, 0.01f, 120, 0, 12},
        {"LP", "Ellip", "Normal", 3.511f, 3.987f, 8, 0.5f, 120, 0.5f, 12},
        {"LP", "Ellip", "Birec", 0.002f, 3.9975f, 8, 0.1f, 77, 0.5f, 12},
    };
    for (const answers& a : cases) {
        const design_state s = designed(a);
        EXPECT_FALSE(std::isfinite(s.m[3]) && std::isfinite(s.k[4])) << "a float chain overflows for " << a.freq_stop;
        ASSERT_EQ(s.refusal, REFUSE_NONE) << a.freq_stop;
        const tolerance t = scheme_of(typed_state(a));
        const achieved got = measure(lattice_of_gammas(s), t, 8192);
        EXPECT_LE(got.pass_loss, t.attn_pass + allowed_pass(t.attn_pass)) << a.freq_pass << " " << a.freq_stop;
        EXPECT_GE(got.stop_attn, t.attn_stop - allowed_stop(t.attn_stop)) << a.freq_pass << " " << a.freq_stop;
    }
}

TEST(ProvenDesigns, EllipticChainsInDoubleRescueAVeryNarrowTransition) {
    // The float chains lose enough digits here that the design misses the
    // stop band; the same chains in double meet it. The run uses the latter.
    const answers a{"LP", "Ellip", "Normal", 1.18677855f, 1.18727601f, 8, 0.0147896651f, 29.4603329f, 0.351326853f, 12};
    const tolerance t = scheme_of(typed_state(a));
    design_state in_float = typed_state(a);
    derive_tolerance_scheme(in_float);
    design_elliptic(in_float);
    EXPECT_FALSE(meets(measure(lattice_of_gammas(in_float), t, 4096), t));
    const design_state run = designed(a);
    ASSERT_EQ(run.refusal, REFUSE_NONE);
    EXPECT_EQ(run.N, in_float.N);
    EXPECT_TRUE(meets(measure(lattice_of_gammas(run), t, 4096), t));
}

TEST(ProvenDesigns, EveryApproximationIsRescuedInDouble) {
    // Their float chains miss the typed scheme; the same chains in double,
    // with only the gammas rounded to float, meet it, and the run uses them.
    struct {
        answers in;
        void (*in_float)(design_state&);
    } const cases[] = {
        {{"LP", "Cheby", "Birec", 1900, 2042.34f, 8000, 0.1f, 84.9f, 1, 24}, design_chebyshev},
        {{"LP", "Butter", "Normal", 0.1f, 0.2f, 8, 0.001f, 120, 0, 4}, design_butterworth},
        {{"LP", "Ellip", "Normal", 1.18677855f, 1.18727601f, 8, 0.0147896651f, 29.4603329f, 0.351326853f, 12},
         design_elliptic},
    };
    std::FILE* console = std::fopen("/dev/null", "w");
    for (const auto& c : cases) {
        const tolerance t = scheme_of(typed_state(c.in));
        design_state in_float = typed_state(c.in);
        in_float.console = console;
        derive_tolerance_scheme(in_float);
        c.in_float(in_float);
        EXPECT_FALSE(meets(measure(lattice_of_gammas(in_float), t, 4096), t)) << c.in.design;
        const design_state run = designed(c.in);
        ASSERT_EQ(run.refusal, REFUSE_NONE) << c.in.design;
        EXPECT_EQ(run.N, in_float.N) << c.in.design;
        EXPECT_TRUE(meets(measure(lattice_of_gammas(run), t, 4096), t)) << c.in.design;
    }
    std::fclose(console);
}

TEST(ProvenDesigns, BireciprocalDesignsMeetTheTypedScheme) {
    // Each exited 0 with a design that missed what was typed: 1.35 dB of
    // loss at the typed pass band edge, 23.5 dB at the typed stop band edge,
    // and the loss of a 20 dB half-band where 0.00001 dB was typed.
    const answers cases[] = {
        {"LP", "Ellip", "Birec", 11.9f, 13, 48, 0.01f, 60, 0.5f, 16},
        {"HP", "Ellip", "Birec", 14, 11, 48, 0.1f, 60, 0.5f, 16},
        {"LP", "Ellip", "Birec", 1, 13, 48, 0.00001f, 20, 0.5f, 16},
    };
    for (const answers& a : cases) {
        const design_state s = designed(a);
        ASSERT_EQ(s.refusal, REFUSE_NONE) << a.freq_pass;
        const tolerance t = scheme_of(typed_state(a));
        const achieved got = measure(lattice_of_gammas(s), t, 8192);
        EXPECT_LE(got.pass_loss, t.attn_pass) << a.freq_pass;
        EXPECT_GE(got.stop_attn, t.attn_stop) << a.freq_pass;
    }
}

TEST(Allowance, PassBandIsOnePercentOfTheRippleStopBandAsBefore) {
    // Figures just inside and just outside what each band is allowed.
    struct {
        double ripple, atten, pass_loss, stop_attn;
        bool pass_met, stop_met;
    } const rows[] = {
        {0.001, 40, 0.00100999, 39.96001, true, true},    // 1 % of 0.001 dB; 0.1 % of 40 dB
        {0.001, 40, 0.00101001, 39.95999, false, false},
        {0.5, 5, 0.50499, 4.99001, true, true},           // 0.01 dB floor of a small attenuation
        {0.5, 5, 0.50501, 4.98999, false, false},
        {1e-8, 120, 1.0099e-8, 119.8801, true, true},
        {1e-8, 120, 1.0101e-8, 119.8799, false, false},
    };
    for (const auto& r : rows) {
        const tolerance t{1, 2, 8, r.ripple, r.atten, false};
        const achieved a{r.pass_loss, r.stop_attn};
        EXPECT_EQ(meets_pass(a, t), r.pass_met) << r.ripple << " " << r.pass_loss;
        EXPECT_EQ(meets_stop(a, t), r.stop_met) << r.atten << " " << r.stop_attn;
    }
}

}  // namespace
}  // namespace wdf
