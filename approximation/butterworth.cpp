#include <cmath>

#include "approximation/designs.h"
#include "approximation/tolerance_scheme.h"

// The explicit Butterworth formulas for lattice wave digital filters, from
// L. Gazsi, "Explicit formulas for lattice wave digital filters", IEEE Trans.
// Circuits and Systems CAS-32 (1985), pp. 68-88.
namespace wdf {

namespace {

// cos(2 atan(phi / epsilon^(1/N))): the cosine of the 3 dB angle at which the
// response meets a band edge of warped frequency phi and ripple factor epsilon.
double edge_cosine(double epsilon, double phi, double p) {
    const double e = std::pow(epsilon, p);
    return (e - phi * phi) / (e + phi * phi);
}

}  // namespace

void design_butterworth(design_state& s) {
    const double k_naught = s.k_naught;
    estimate_order(s, 1, 1, static_cast<float>(k_naught * k_naught));
    s.ORDER_BUTTER = s.N;
    if (s.refusal != REFUSE_NONE) return;

    const double N = s.N;
    const double p = 2 / N;
    store(s.k_pass, edge_cosine(s.epsilon_pass, s.phi_pass, p));
    store(s.k_stop, edge_cosine(s.epsilon_stop, s.phi_stop, p));

    // A margin of 1 meets the pass band edge exactly, 0 the stop band edge.
    const double mar = margin_weight(s);
    const double k_pass = s.k_pass, k_stop = s.k_stop;
    store(s.gamma_const, mar * k_pass + (1 - mar) * k_stop);

    const double gamma_const = s.gamma_const;
    const double sine = std::sqrt(1 - gamma_const * gamma_const);
    store(s.gamma[0], (1 + gamma_const - sine) / (1 + gamma_const + sine));

    const double pi = PI;
    const int sections = s.order_int;  // (N - 1) / 2
    for (int i = 1; i <= sections; ++i) {
        const double t = sine * std::cos(i * pi / N);
        store(s.gamma[2 * i - 1], (t - 1) / (t + 1));
        s.gamma[2 * i] = s.gamma_const;
    }

    if (is_birec(s)) {
        // Half-band sections: every even-index coefficient is zero and the
        // odd ones are -tan^2(i pi / 2N).
        s.gamma_const_birec = 0;
        s.gamma_birec[0] = 0;
        for (int i = 1; i <= sections; ++i) {
            const double angle = i * pi / (2 * N);
            store(s.gamma_birec[2 * i - 1], std::tan(angle) * std::tan(-angle));
            s.gamma_birec[2 * i] = s.gamma_const_birec;
        }
        for (int i = 0; i < 2 * sections + 1; ++i) s.gamma[i] = s.gamma_birec[i];
    }
}

}  // namespace wdf
