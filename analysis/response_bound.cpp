#include "analysis/response_bound.h"

#include <cmath>
#include <complex>
#include <limits>

#include "realization/lattice_sections.h"

namespace wdf {

namespace {

using cplx = std::complex<double>;

// Root positions are good to about the square root of the rounding unit
// where two roots nearly coincide: every distance is taken that much short.
constexpr double ROOT_SLACK = 1e-7;

// The smallest |z - p| for z = e^{jt}, t in [lo, hi] within [0, pi]. The
// distance grows with the angle between z and p, so it is 1 - |p| when p's
// angle lies in the band (taken so near an edge too, which can only make the
// distance smaller) and the nearer edge's distance otherwise.
double arc_distance(cplx p, double lo, double hi, cplx z_lo, cplx z_hi) {
    const double angle = std::arg(p);
    double d = angle >= lo - ROOT_SLACK && angle <= hi + ROOT_SLACK ? std::fabs(1 - std::abs(p))
                                                                     : std::fmin(std::abs(z_lo - p), std::abs(z_hi - p));
    d -= ROOT_SLACK;
    return d > 0 ? d : 0;
}

// The roots of z^2 + d1 z + d2, without cancellation.
void quadratic_roots(double d1, double d2, cplx& p1, cplx& p2) {
    const double disc = d1 * d1 - 4 * d2;
    if (disc < 0) {
        const double re = -d1 / 2, im = std::sqrt(-disc) / 2;
        p1 = {re, im}, p2 = {re, -im};
    } else {
        const double q = -(d1 + std::copysign(std::sqrt(disc), d1)) / 2;
        p1 = q;
        p2 = q != 0 ? d2 / q : 0;
    }
}

// A factor conj(F) / F of unit modulus changes by at most 2 |dF| / |F'| when
// F becomes F' = F + dF (the numerator of the difference is 2j Im(conj(dF) F)).
// H is half the sum or difference of two branches, each a product of such
// factors, and a product of unit factors changes by at most the sum of its
// factors' changes: |dH| <= sum |dF| / |F'| over all sections.
double factor_term(double change, double distance) {
    if (change == 0) return 0;
    const double shortest = distance - change;  // |F'| >= |F| - |dF|
    return shortest > 0 ? change / shortest : std::numeric_limits<double>::infinity();
}

// The bound over one band, and beside it the sum over the factors of
// 1 / min |F|: what a computed response's rounding grows with near poles.
struct band_bound {
    double change, inverse_distances;
};

band_bound bound_over(const lattice& reference, const lattice& l, const band& b, double freq_sampling) {
    const double infinity = std::numeric_limits<double>::infinity();
    if (reference.order != l.order) return {infinity, infinity};
    const double lo = angle_of(b.lo, freq_sampling), hi = angle_of(b.hi, freq_sampling);
    const cplx z_lo = std::polar(1.0, lo), z_hi = std::polar(1.0, hi);

    // First order: F = z - gamma0 (D0 = 1 - gamma0 z^-1 times z).
    const double g0 = reference.gamma[0];
    const double d0 = arc_distance(g0, lo, hi, z_lo, z_hi);
    band_bound bound{factor_term(std::fabs(l.gamma[0] - g0), d0), d0 > 0 ? 1 / d0 : infinity};
    for (int i = 1; i <= section_count(l.order); ++i) {
        // F = z D = z + d1 + d2 z^-1, |F| = |z - p1| |z - p2| on the circle;
        // F moves by at most the moves of its coefficients.
        const double g1 = reference.gamma[outer_adaptor(i)], h1 = l.gamma[outer_adaptor(i)];
        const section_denominator dg = denominator_of_section(g1, reference.gamma[inner_adaptor(i)]);
        const section_denominator dh = denominator_of_section(h1, l.gamma[inner_adaptor(i)]);
        const double change = std::fabs(h1 - g1) + std::fabs(dh.d1 - dg.d1);
        cplx p1, p2;
        quadratic_roots(dg.d1, dg.d2, p1, p2);
        const double d = arc_distance(p1, lo, hi, z_lo, z_hi) * arc_distance(p2, lo, hi, z_lo, z_hi);
        bound.change += factor_term(change, d);
        bound.inverse_distances += d > 0 ? 1 / d : infinity;
    }
    return bound;
}

}  // namespace

double response_change_bound(const lattice& reference, const lattice& l, const band& b, double freq_sampling) {
    return bound_over(reference, l, b, freq_sampling).change;
}

bool meets_near(const lattice& reference, const achieved& reference_figures, const lattice& l, const tolerance& t) {
    // In |H|: the pass band's smallest gain may fall by the bound, the stop
    // band's largest may rise by it. Beyond the bound, which is about the
    // exact responses, two computed ones differ by their rounding: a few
    // units of the last place per factor, divided by the factor's distance
    // from its poles (each factor's phase is computed from a small F near a
    // pole), and so does a figure moved between dB and |H|.
    constexpr double ROUNDING_UNITS = 16 * std::numeric_limits<double>::epsilon();
    constexpr double FIGURE_SLACK = 1e-9;
    const double pass_gain = std::pow(10.0, -reference_figures.pass_loss / 20) * (1 - FIGURE_SLACK);
    const double pass_floor = std::pow(10.0, -(t.attn_pass + pass_allowance_db(t.attn_pass)) / 20);
    const double stop_gain = std::pow(10.0, -reference_figures.stop_attn / 20) * (1 + FIGURE_SLACK);
    const double stop_ceiling = std::pow(10.0, -(t.attn_stop - stop_allowance_db(t.attn_stop)) / 20);
    if (!(pass_gain >= pass_floor && stop_gain <= stop_ceiling)) return false;
    const auto moved = [&](const band& b) {
        const band_bound bound = bound_over(reference, l, b, t.freq_sampling);
        return bound.change + 2 * ROUNDING_UNITS * (1 + bound.inverse_distances);
    };
    return pass_gain - moved(pass_band(t)) >= pass_floor && stop_gain + moved(stop_band(t)) <= stop_ceiling;
}

}  // namespace wdf
