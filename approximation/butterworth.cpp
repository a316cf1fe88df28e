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

// The Butterworth chain, written once over any record whose members carry
// its names: the design record holds it in float, as the report's digits
// require; a copy in double carries a scheme whose float chain loses too
// many digits. Only the gammas are rounded to float either way.
template <class Chain>
void butterworth_chain(const design_state& s, Chain& ch, float gamma[]) {
    const double N = s.N;
    const double p = 2 / N;
    store(ch.k_pass, edge_cosine(s.epsilon_pass, s.phi_pass, p));
    store(ch.k_stop, edge_cosine(s.epsilon_stop, s.phi_stop, p));

    // A margin of 1 meets the pass band edge exactly, 0 the stop band edge.
    const double mar = margin_weight(s);
    const double k_pass = ch.k_pass, k_stop = ch.k_stop;
    store(ch.gamma_const, mar * k_pass + (1 - mar) * k_stop);

    const double gamma_const = ch.gamma_const;
    const double sine = std::sqrt(1 - gamma_const * gamma_const);
    store(gamma[0], (1 + gamma_const - sine) / (1 + gamma_const + sine));

    const double pi = PI;
    const int sections = s.order_int;  // (N - 1) / 2
    for (int i = 1; i <= sections; ++i) {
        const double t = sine * std::cos(i * pi / N);
        store(gamma[2 * i - 1], (t - 1) / (t + 1));
        store(gamma[2 * i], gamma_const);
    }

    if (is_birec(s)) {
        // Half-band sections: every even-index coefficient is zero and the
        // odd ones are -tan^2(i pi / 2N).
        ch.gamma_const_birec = 0;
        ch.gamma_birec[0] = 0;
        for (int i = 1; i <= sections; ++i) {
            const double angle = i * pi / (2 * N);
            store(ch.gamma_birec[2 * i - 1], std::tan(angle) * std::tan(-angle));
            ch.gamma_birec[2 * i] = ch.gamma_const_birec;
        }
        for (int i = 0; i < 2 * sections + 1; ++i) store(gamma[i], ch.gamma_birec[i]);
    }
}

// The same chain held in double.
struct butterworth_chain_double {
    double k_pass, k_stop, gamma_const;
    double gamma_birec[GAMMA_CAPACITY];
    double gamma_const_birec;
};

void estimate_butterworth_order(design_state& s) {
    const double k_naught = s.k_naught;
    estimate_order(s, 1, 1, static_cast<float>(k_naught * k_naught));
    s.ORDER_BUTTER = s.N;
}

}  // namespace

void design_butterworth(design_state& s) {
    estimate_butterworth_order(s);
    if (s.refusal != REFUSE_NONE) return;
    butterworth_chain(s, s, s.gamma);
}

void design_butterworth_wide(design_state& s) {
    estimate_butterworth_order(s);
    if (s.refusal != REFUSE_NONE) return;
    butterworth_chain_double chain{};
    butterworth_chain(s, chain, s.gamma);
}

}  // namespace wdf
