#include "analysis/group_delay.h"

#include <cmath>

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
    const double d1 = g2 * (g1 - 1);
    const double er = (1 - g1) * c + d1, ei = (1 + g1) * s;
    return 2 * (1 + g1) * (1 - g1 + d1 * c) / (er * er + ei * ei);
}

}  // namespace

double group_delay(const lattice& l, double theta) {
    const double c = std::cos(theta), s = std::sin(theta);
    // Branch one: the first-order section and sections 2, 4, ...; branch
    // two: sections 1, 3, ...
    double branch[2] = {first_order_delay(l.gamma[0], c), 0};
    for (int i = 1; i <= (l.order - 1) / 2; ++i)
        branch[i % 2 == 0 ? 0 : 1] += second_order_delay(l.gamma[2 * i - 1], l.gamma[2 * i], c, s);
    return (branch[0] + branch[1]) / 2;
}

}  // namespace wdf
