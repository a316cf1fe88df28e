#include <cmath>
#include <cstdio>

#include "approximation/designs.h"
#include "approximation/tolerance_scheme.h"

// The explicit Chebyshev formulas for lattice wave digital filters: pole
// radius factor w, real pole r and the two coefficients of every section in
// closed form, from L. Gazsi, "Explicit formulas for lattice wave digital
// filters", IEEE Trans. Circuits and Systems CAS-32 (1985), pp. 68-88.
namespace wdf {

void design_chebyshev(design_state& s) {
    estimate_order(s, 1, 2, s.k[1]);
    s.ORDER_CHEBY = s.N;
    if (s.refusal != REFUSE_NONE) return;
    // The unrounded estimate, so the user sees how close the next lower
    // order came.
    std::fprintf(s.console ? s.console : stdout, "%f\n", static_cast<double>(s.order));

    const double N = s.N;
    const double k1 = s.k[1];
    const double epsilon_stop = s.epsilon_stop, epsilon_pass = s.epsilon_pass;
    store(s.epsilon_min, 2 * epsilon_stop / std::pow(k1, N));

    // A margin of 0 meets the pass band ripple exactly, 1 the stop band.
    const double mar = margin_weight(s);
    const double epsilon_min = s.epsilon_min;
    store(s.epsilon_star, mar * epsilon_min + (1 - mar) * epsilon_pass);

    const double epsilon_star = s.epsilon_star;
    const double inv = 1 / epsilon_star;
    store(s.w_cheby, std::pow(inv + std::sqrt(1 / (epsilon_star * epsilon_star) + 1), 1 / N));
    const double w = s.w_cheby;
    const double phi_pass = s.phi_pass;
    store(s.r_cheby, (w - 1 / w) * phi_pass);

    const double r = s.r_cheby;
    store(s.gamma[0], (2 - r) / (2 + r));

    const double pi = PI;
    for (int i = 1; i <= s.order_int; ++i) {
        store(s.A[i], r * std::cos(i * pi / N));
        store(s.B[i], (w * w + 1 / (w * w) - 2 * std::cos(2 * pi * i / N)) * (phi_pass * phi_pass) / 4);
        const double A = s.A[i], B = s.B[i];
        store(s.gamma[2 * i - 1], (A - B - 1) / (A + B + 1));
        store(s.gamma[2 * i], (1 - B) / (1 + B));
    }
}

}  // namespace wdf
