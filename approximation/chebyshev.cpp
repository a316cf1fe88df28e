#include <cmath>
#include <cstdio>

#include "approximation/designs.h"
#include "approximation/tolerance_scheme.h"

// The explicit Chebyshev formulas for lattice wave digital filters: pole
// radius factor w, real pole r and the two coefficients of every section in
// closed form, from L. Gazsi, "Explicit formulas for lattice wave digital
// filters", IEEE Trans. Circuits and Systems CAS-32 (1985), pp. 68-88.
namespace wdf {

namespace {

// The Chebyshev chain, written once over any record whose members carry its
// names: the design record holds it in float, as the report's digits
// require; a copy in double carries a scheme whose float chain loses too
// many digits (a very high attenuation). Only the gammas are rounded to
// float either way.
template <class Chain>
void chebyshev_chain(const design_state& s, Chain& ch, float gamma[]) {
    const double N = s.N;
    const double k1 = s.k[1];
    const double epsilon_stop = s.epsilon_stop, epsilon_pass = s.epsilon_pass;
    store(ch.epsilon_min, 2 * epsilon_stop / std::pow(k1, N));

    // A margin of 0 meets the pass band ripple exactly, 1 the stop band.
    const double mar = margin_weight(s);
    const double epsilon_min = ch.epsilon_min;
    store(ch.epsilon_star, mar * epsilon_min + (1 - mar) * epsilon_pass);

    const double epsilon_star = ch.epsilon_star;
    const double inv = 1 / epsilon_star;
    store(ch.w_cheby, std::pow(inv + std::sqrt(1 / (epsilon_star * epsilon_star) + 1), 1 / N));
    const double w = ch.w_cheby;
    const double phi_pass = s.phi_pass;
    store(ch.r_cheby, (w - 1 / w) * phi_pass);

    const double r = ch.r_cheby;
    store(gamma[0], (2 - r) / (2 + r));

    const double pi = PI;
    for (int i = 1; i <= s.order_int; ++i) {
        store(ch.A[i], r * std::cos(i * pi / N));
        store(ch.B[i], (w * w + 1 / (w * w) - 2 * std::cos(2 * pi * i / N)) * (phi_pass * phi_pass) / 4);
        const double A = ch.A[i], B = ch.B[i];
        store(gamma[2 * i - 1], (A - B - 1) / (A + B + 1));
        store(gamma[2 * i], (1 - B) / (1 + B));
    }
}

// The same chain held in double.
struct chebyshev_chain_double {
    double epsilon_min, epsilon_star;
    double w_cheby, r_cheby;
    double A[GAMMA_CAPACITY], B[GAMMA_CAPACITY];
};

void estimate_chebyshev_order(design_state& s) {
    estimate_order(s, 1, 2, s.k[1]);
    s.ORDER_CHEBY = s.N;
}

}  // namespace

void design_chebyshev(design_state& s) {
    estimate_chebyshev_order(s);
    if (s.refusal != REFUSE_NONE) return;
    // The unrounded estimate, so the user sees how close the next lower
    // order came.
    std::fprintf(s.console ? s.console : stdout, "%f\n", static_cast<double>(s.order));
    chebyshev_chain(s, s, s.gamma);
}

void design_chebyshev_wide(design_state& s) {
    estimate_chebyshev_order(s);
    if (s.refusal != REFUSE_NONE) return;
    chebyshev_chain_double chain{};
    chebyshev_chain(s, chain, s.gamma);
}

}  // namespace wdf
