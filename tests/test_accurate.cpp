// The accurate design and the ladder the pipeline climbs with it where the
// single-precision design misses the typed scheme.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/scheme_measure.h"
#include "approximation/accurate.h"
#include "design_fixture.h"
#include "run/design_ladder.h"
#include "report/report_layout.h"

namespace wdf {
namespace {

// A design record with the answers typed and the approximation selected, as
// the pipeline hands it to the accurate design.
design_state typed_record(const answers& a) {
    design_state s = typed_state(a);
    s.filter_name = approximation_named(s.design_name)->kind;
    s.typed = typed_numbers_of(s);
    s.typed.read = true;
    return s;
}

const answers SAME_FILTER[] = {
    {"LP", "Butter", "Normal", 1, 1.5f, 8, 0.5f, 40, 0.5f, 12},
    {"LP", "Cheby", "Normal", 1, 1.5f, 8, 0.5f, 40, 0.5f, 12},
    {"LP", "Ellip", "Normal", 1, 1.5f, 8, 0.5f, 40, 0.5f, 12},
    {"HP", "Butter", "Normal", 1.5f, 1, 8, 0.5f, 40, 0.3f, 12},
    {"HP", "Cheby", "Normal", 1.5f, 1, 8, 0.5f, 40, 0.3f, 12},
    {"HP", "Ellip", "Normal", 1.5f, 1, 8, 0.5f, 40, 0.3f, 12},
    {"LP", "Butter", "Birec", 1.5f, 2.5f, 8, 0.01f, 40, 0.5f, 12},
    {"LP", "Cheby", "Birec", 1.5f, 2.5f, 8, 0.01f, 40, 0.5f, 12},
    {"LP", "Ellip", "Birec", 1.5f, 2.5f, 8, 0.01f, 40, 0.5f, 12},
    {"HP", "Ellip", "Birec", 2.5f, 1.5f, 8, 0.01f, 40, 0.5f, 12},
    {"LP", "Ellip", "Normal", 2.46102f, 2.69891f, 8, 3, 120, 1, 29},
};

// Two computations of one filter: the closed-form chains in float and the
// poles from the Jacobi functions in long double give the same order and
// the same gammas to float precision, in the same places of the lattice.
TEST(Accurate, DesignsTheFilterTheClosedFormsDesign) {
    for (const answers& row : SAME_FILTER) {
        const design_state seed = designed(row);
        ASSERT_EQ(seed.refusal, REFUSE_NONE) << row.design;
        const accurate_scheme a = accurate_scheme_of(typed_record(row));
        EXPECT_EQ(accurate_order(a), static_cast<int>(seed.N)) << row.response << " " << row.design;
        double gamma[GAMMA_CAPACITY];
        ASSERT_TRUE(design_accurate(a, static_cast<int>(seed.N), row.design_mar, gamma));
        for (int i = 0; i < static_cast<int>(seed.N); ++i)
            EXPECT_NEAR(gamma[i], seed.gamma[i], 5e-7) << row.response << " " << row.design << " " << row.structure
                                                       << " gamma" << i;
    }
}

// The orders of the worked example from the degree equations: 13, 7 and 5.
TEST(Accurate, OrdersOfTheWorkedExample) {
    const int expected[] = {13, 7, 5};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(accurate_order(accurate_scheme_of(typed_record(SAME_FILTER[i]))), expected[i]) << i;
}

// The margin keeps its meaning: at its ends the design meets one band's
// figure exactly (Chebyshev and elliptic: 0 the ripple, 1 the attenuation;
// Butterworth the other way round), at the typed edges.
TEST(Accurate, MarginEndsMeetOneFigureExactly) {
    for (const char* design : {"Butter", "Cheby", "Ellip"})
        for (const char* response : {"LP", "HP"})
            for (const float margin : {0.0f, 1.0f}) {
                const bool hp = response[0] == 'H';
                const answers row{response, design, "Normal", hp ? 1.3f : 1, hp ? 1 : 1.3f, 8, 0.2f, 50, margin, 12};
                const design_state s = typed_record(row);
                const accurate_scheme a = accurate_scheme_of(s);
                const int order = accurate_order(a) + 2;  // spare selectivity for the margin to place
                double gamma[GAMMA_CAPACITY];
                ASSERT_TRUE(design_accurate(a, order, margin, gamma));
                const tolerance t = scheme_of(s);
                const achieved got = measure(lattice_of_values(order, gamma), t, SCHEME_GRID_POINTS);
                const bool pass_exact = (margin == 0) != (design[0] == 'B');
                if (pass_exact) {
                    EXPECT_NEAR(got.pass_loss, t.attn_pass, 1e-9) << design << " " << response << " " << margin;
                    EXPECT_GT(got.stop_attn, 50.5) << design << " " << response << " " << margin;
                } else {
                    EXPECT_NEAR(got.stop_attn, t.attn_stop, 1e-8) << design << " " << response << " " << margin;
                    EXPECT_LT(got.pass_loss, 0.19) << design << " " << response << " " << margin;
                }
            }
}

// Held to a scheme stricter than the one it designs for, the ladder moves
// the margin where the order has selectivity to spare (step 3), and goes
// to a higher order where it has none (step 4); each design it returns
// meets the stricter scheme.
TEST(Ladder, MovesTheMarginThenTheOrder) {
    const answers row{"LP", "Ellip", "Normal", 1, 1.5f, 8, 0.5f, 40, 1, 12};  // order 5, stop band exactly 40 dB
    const design_state s = typed_record(row);
    const accurate_scheme a = accurate_scheme_of(s);
    ASSERT_EQ(accurate_order(a), 5);
    struct {
        double attn_stop;
        int step, order;
    } const cases[] = {{40, 2, 5}, {40.5, 3, 5}, {60, 4, 7}};
    for (const auto& c : cases) {
        tolerance t = scheme_of(s);
        t.attn_stop = c.attn_stop;
        ladder_design found{};
        EXPECT_EQ(climb_ladder(a, t, 5, 5, 1, found), c.step) << c.attn_stop;
        EXPECT_EQ(found.order, c.order) << c.attn_stop;
        EXPECT_TRUE(meets(measure(lattice_of_values(found.order, found.gamma), t, SCHEME_GRID_POINTS), t));
        if (c.step == 3) {
            EXPECT_LT(found.margin, 1);
            EXPECT_GT(found.margin, 0.5) << "moved as little as needed";
        }
    }
    // Beyond what order 99 reaches: no step, and the nearest design named.
    // (With the margin at 0.5 the stop band grows with the order; at 1 it
    // stays at 40 dB whatever the order, and every order ties.)
    tolerance t = scheme_of(s);
    t.attn_stop = 2000;
    ladder_design found{};
    EXPECT_EQ(climb_ladder(a, t, 5, 5, 0.5, found), 0);
    EXPECT_GT(found.order, 5);
}

}  // namespace
}  // namespace wdf
