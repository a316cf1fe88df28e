#include "analysis/group_delay.h"

#include <cmath>

#include "realization/lattice_sections.h"

namespace wdf {

namespace {

// The first-order section (-g + z^-1) / (1 - g z^-1), a pole at g:
// (1 - g^2) / |1 - g e^{-j theta}|^2.
double first_order_delay(double g, double c) { return (1 - g * g) / (1 - 2 * g * c + g * g); }

// A second-order section with denominator D = 1 + d1 z^-1 + d2 z^-2 has the
// response conj(E) / E on the unit circle, E = z D = (1 + d2) cos + d1 +
// j (1 - d2) sin, so its phase is -2 arg E and its delay 2 d(arg E)/d theta
// = 2 (1 - d2) (1 + d2 + d1 cos) / |E|^2. Here d1 = gamma2 (gamma1 - 1) and
// d2 = -gamma1, so 1 + d2 = 1 - gamma1 and 1 - d2 = 1 + gamma1.
double second_order_delay(double g1, double g2, double c, double s) {
    const section_denominator d = denominator_of_section(g1, g2);
    const double er = (1 + d.d2) * c + d.d1, ei = (1 - d.d2) * s;
    return 2 * (1 - d.d2) * (1 + d.d2 + d.d1 * c) / (er * er + ei * ei);
}

}  // namespace

double group_delay(const lattice& l, double theta) {
    const double c = std::cos(theta), s = std::sin(theta);
    // Branch one holds the first-order section.
    double branch[2] = {first_order_delay(l.gamma[0], c), 0};
    for (int i = 1; i <= section_count(l.order); ++i)
        branch[branch_of_section(i) - 1] +=
            second_order_delay(l.gamma[outer_adaptor(i)], l.gamma[inner_adaptor(i)], c, s);
    return (branch[0] + branch[1]) / 2;
}

}  // namespace wdf
