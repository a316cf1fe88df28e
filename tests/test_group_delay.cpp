// The output's group delay against the phase it is the derivative of.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

#include "analysis/group_delay.h"

namespace wdf {
namespace {

constexpr double PI_D = 3.14159265358979323846;

lattice random_lattice(std::mt19937& rng, int order) {
    std::uniform_real_distribution<double> gamma(-0.95, 0.95);
    lattice l{};
    l.order = order;
    for (int i = 0; i < order; ++i) l.gamma[i] = gamma(rng);
    return l;
}

std::complex<double> output(const lattice& l, double theta, bool highpass) {
    std::complex<double> a1, a2;
    branch_responses(l, theta, a1, a2);
    return highpass ? (a1 - a2) / 2.0 : (a1 + a2) / 2.0;
}

TEST(GroupDelay, IsMinusTheDerivativeOfThePhaseOfEitherOutput) {
    std::mt19937 rng(11);
    const double h = 1e-6;
    for (int order : {1, 3, 5, 11, 31}) {
        const lattice l = random_lattice(rng, order);
        for (bool highpass : {false, true}) {
            int checked = 0;
            for (double theta = 0.01; theta < PI_D - 0.01; theta += PI_D / 97) {
                const std::complex<double> lo = output(l, theta - h, highpass), hi = output(l, theta + h, highpass);
                if (std::abs(lo) < 1e-3 || std::abs(hi) < 1e-3) continue;  // near a zero the phase jumps
                const double numeric = -std::arg(hi / lo) / (2 * h);
                EXPECT_NEAR(group_delay(l, theta), numeric, 1e-5 * (1 + std::fabs(numeric)))
                    << "order " << order << (highpass ? " HP" : " LP") << " theta " << theta;
                ++checked;
            }
            EXPECT_GT(checked, 50) << order;
        }
    }
}

TEST(GroupDelay, AveragesHalfTheOrderOverTheBand) {
    // Each branch's phase falls by its order times pi from 0 to pi, so the
    // mean of the two branches' delays over [0, pi] is N / 2.
    std::mt19937 rng(5);
    for (int order : {1, 3, 7, 21}) {
        const lattice l = random_lattice(rng, order);
        const int steps = 200000;
        double sum = 0;
        for (int k = 0; k <= steps; ++k) sum += (k == 0 || k == steps ? 0.5 : 1) * group_delay(l, PI_D * k / steps);
        EXPECT_NEAR(sum / steps, order / 2.0, 1e-6) << order;
    }
}

TEST(GroupDelay, OfPureDelaysIsTheirMean) {
    // All gammas 0: branch one is z^-1 times z^-2 per even section, branch
    // two z^-2 per odd section.
    struct {
        int order;
        double delay;
    } const rows[] = {{1, 0.5}, {3, 1.5}, {5, 2.5}, {7, 3.5}};
    for (const auto& row : rows) {
        lattice l{};
        l.order = row.order;
        for (double theta : {0.0, 0.3, 1.7, PI_D}) EXPECT_NEAR(group_delay(l, theta), row.delay, 1e-15) << row.order;
    }
}

}  // namespace
}  // namespace wdf
