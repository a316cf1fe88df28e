#include <cmath>

#include "approximation/designs.h"
#include "approximation/tolerance_scheme.h"

// The explicit elliptic formulas for lattice wave digital filters: the
// Landen chains q, m, g, w and c replace the elliptic functions by a fixed
// number of square roots, from L. Gazsi, "Explicit formulas for lattice wave
// digital filters", IEEE Trans. Circuits and Systems CAS-32 (1985),
// pp. 68-88.
namespace wdf {

namespace {

// The elliptic chains, written once over any record whose members carry the
// chain names. The design record itself holds them in float, as the report's
// digits require; a copy in double carries a scheme whose float chain
// overflows or cancels.
template <class Chain>
void elliptic_chains(const design_state& s, Chain& ch, float gamma[]) {
    const double pi = PI;
    const double N = s.N;
    const bool birec = is_birec(s);
    const double phi_pass = s.phi_pass;

    // The stop band edge warped afresh: its angle is not rounded to float,
    // so phi_star can differ from phi_stop in the last place.
    ch.fs_star = s.freq_stop;
    const double fs_star = ch.fs_star, freq_sampling = s.freq_sampling;
    store(ch.phi_star, std::tan(pi * fs_star / freq_sampling));

    const double phi_star = ch.phi_star;
    store(ch.q[0], birec ? phi_star : std::sqrt(phi_star / phi_pass));
    for (int i = 0; i < 4; ++i) store(ch.q[i + 1], selectivity_step(ch.q[i]));

    const double q4 = ch.q[4];
    store(ch.m[3], 0.5 * std::pow(2 * q4, N / 2));
    for (int i = 3; i >= 1; --i) {
        const double mi = ch.m[i];
        store(ch.m[i - 1], std::sqrt(0.5 * (1 / mi + mi)));
    }

    const double epsilon_stop = s.epsilon_stop, epsilon_pass = s.epsilon_pass;
    const double m0 = ch.m[0];
    store(ch.epsilon_min, epsilon_stop / (m0 * m0));

    // A margin of 0 meets the pass band ripple exactly, 1 the stop band.
    const double mar = margin_weight(s);
    const double epsilon_min = ch.epsilon_min;
    store(ch.epsilon_star, mar * epsilon_min + (1 - mar) * epsilon_pass);

    const double epsilon_star = ch.epsilon_star;
    store(ch.g[1], 1 / epsilon_star + std::sqrt(1 / (epsilon_star * epsilon_star) + 1));
    for (int i = 1; i <= 2; ++i) {
        const double mg = static_cast<double>(ch.m[i]) * static_cast<double>(ch.g[i]);
        store(ch.g[i + 1], mg + std::sqrt(mg * mg + 1));
    }

    const double ratio = static_cast<double>(ch.m[3]) / static_cast<double>(ch.g[3]);
    store(ch.w[5], std::pow(ratio + std::sqrt(ratio * ratio + 1), 1 / N));
    // The reciprocal of 2 q is formed first and then multiplied: the order
    // of the two roundings shows in the last digits.
    for (int i = 5; i >= 1; --i) {
        const double recip = 1 / (2 * static_cast<double>(ch.q[i - 1]));
        const double wi = ch.w[i];
        store(ch.w[i - 1], recip * (wi - 1 / wi));
    }

    const double q0 = ch.q[0];
    {
        const double t = static_cast<double>(ch.w[0]) * q0 * phi_pass;
        store(gamma[0], (1 + t) / (1 - t));
    }
    if (birec) {
        ch.w[0] = -1;
        gamma[0] = 0;
    }

    const int sections = s.order_int;
    const double w0 = ch.w[0];
    for (int i = 1; i <= sections; ++i) {
        store(ch.c[4][i], q4 / std::sin(i * pi / N));
        for (int j = 4; j >= 1; --j) {
            const double recip = 1 / (2 * static_cast<double>(ch.q[j - 1]));
            const double cji = ch.c[j][i];
            store(ch.c[j - 1][i], recip * (1 / cji + cji));
        }
        const double c0 = ch.c[0][i];
        store(ch.y[i], 1 / c0);

        const double y = ch.y[i];
        const double qp = q0 * phi_pass;
        const double wy = w0 * y;
        store(ch.B[i], qp * qp * (w0 * w0 + y * y) / (wy * wy + 1));
        store(ch.A[i], (-2 * w0 * q0 * phi_pass / (wy * wy + 1)) *
                           std::sqrt(1 - (q0 * q0 + 1 / (q0 * q0) - y * y) * (y * y)));
    }

    for (int i = 1; i <= sections; ++i) {
        const double A = ch.A[i], B = ch.B[i];
        if (birec) {
            // B is 1 up to rounding in this structure; use it exactly.
            store(gamma[2 * i - 1], (A - 2) / (A + 2));
            gamma[2 * i] = 0;
        } else {
            store(gamma[2 * i - 1], (A - B - 1) / (A + B + 1));
            store(gamma[2 * i], (1 - B) / (1 + B));
        }
    }
}

// The same chains held in double.
struct elliptic_chain_double {
    double fs_star, phi_star;
    double q[5], m[4];
    double epsilon_min, epsilon_star;
    double g[4], w[6];
    double c[5][GAMMA_CAPACITY], y[GAMMA_CAPACITY];
    double A[GAMMA_CAPACITY], B[GAMMA_CAPACITY];
};

bool finite(float x) { return std::isfinite(x); }

// Whether the float chains gave coefficients worth keeping: every gamma a
// usable adaptor value, and none of the values the gammas are built from
// overflowed on the way (an infinite q[4] gives c = inf, y = 0 and a finite
// but wrong gamma). m, g and w of the bireciprocal structure overflow just
// as often, but its gammas do not use them.
bool float_chain_sound(const design_state& s) {
    for (int i = 0; i < 5; ++i)
        if (!finite(s.q[i])) return false;
    for (int i = 1; i <= s.order_int; ++i) {
        for (int j = 0; j < 5; ++j)
            if (!finite(s.c[j][i])) return false;
        if (!finite(s.y[i]) || !finite(s.A[i]) || !finite(s.B[i])) return false;
    }
    for (int i = 0; i < static_cast<int>(s.N); ++i)
        if (!(std::fabs(static_cast<double>(s.gamma[i])) < 1)) return false;
    return true;
}

}  // namespace

namespace {

void estimate_elliptic_order(design_state& s) {
    const double k4 = s.k[4];
    if (std::isfinite(static_cast<float>(2 * k4))) {
        estimate_order(s, 8, 4, static_cast<float>(2 * k4));
    } else {
        // k grows roughly as k_naught^16: for a very wide transition the
        // chain leaves float range, and a float c3 of infinity would give
        // order 0. The chain in double gives the real estimate.
        double kk = s.k_naught;
        for (int i = 0; i < 4; ++i) kk = selectivity_step(kk);
        estimate_order_wide(s, 8, 4, 2 * kk);
    }
    s.ORDER_ELLIP = s.N;
}

void chains_in_double(design_state& s) {
    elliptic_chain_double chain{};
    elliptic_chains(s, chain, s.gamma);
}

}  // namespace

void design_elliptic(design_state& s) {
    estimate_elliptic_order(s);
    if (s.refusal != REFUSE_NONE) return;
    elliptic_chains(s, s, s.gamma);
    // The float chain overflowed (m[3] grows as q[4]^(N/2)) or a square
    // root's argument cancelled below zero. The same steps in double still
    // give the design; only its coefficients are rounded to float.
    if (!float_chain_sound(s)) chains_in_double(s);
}

void design_elliptic_wide(design_state& s) {
    estimate_elliptic_order(s);
    if (s.refusal != REFUSE_NONE) return;
    chains_in_double(s);
}

}  // namespace wdf
