#include "approximation/tolerance_scheme.h"

#include <cmath>

#include "common/scheme_rules.h"

// The order estimate and the selectivity chain k follow L. Gazsi, "Explicit
// formulas for lattice wave digital filters", IEEE Trans. Circuits and
// Systems CAS-32 (1985), pp. 68-88.
namespace wdf {

double selectivity_step(double x) {
    return x * x + std::sqrt(std::pow(x, 4) - 1);
}

namespace {

// A normal-structure high-pass is the power complement of a low-pass design;
// a bireciprocal one is its mirror image and needs no change.
bool complementary_highpass(const design_state& s) { return is_highpass(s) && !is_birec(s); }

double ripple_factor(float attn_db) {
    return std::sqrt(std::pow(10.0, static_cast<double>(attn_db) / 10) - 1);
}

// A half-band filter's pass band mirrors its stop band about a quarter of the
// sampling frequency: both edges add up to half of it, and the ripple factors
// multiply to 1 ((10^(Ap/10) - 1)(10^(As/10) - 1) = 1). So one edge and one
// figure set the whole filter; each is taken as the stricter of the typed
// value and the mirror of its typed partner. After the high-pass exchange
// freq_stop holds the edge the design uses and freq_pass its partner, for
// either response. A typed scheme no stricter than its mirror is left
// exactly as typed.
void half_band_edge(design_state& s) {
    store(s.freq_stop, mirror_bounded(static_cast<double>(s.freq_sampling), static_cast<double>(s.freq_pass),
                                      static_cast<double>(s.freq_stop)));
}

// The larger attenuation is the larger stop band ripple factor; the one the
// typed ripple implies is the reciprocal of the pass band's.
void half_band_attenuation(design_state& s) {
    const double implied = 1 / static_cast<double>(s.epsilon_pass);
    if (implied > static_cast<double>(s.epsilon_stop)) store(s.epsilon_stop, implied);
}

}  // namespace

void derive_tolerance_scheme(design_state& s) {
    // A high-pass is designed as the low-pass with the band edges exchanged.
    if (is_highpass(s)) {
        s.temp_freq = s.freq_pass;
        s.freq_pass = s.freq_stop;
        s.freq_stop = s.temp_freq;
    }
    if (is_birec(s)) half_band_edge(s);

    store(s.epsilon_stop, ripple_factor(s.attn_stop));
    store(s.epsilon_pass, ripple_factor(s.attn_pass));
    if (is_birec(s)) half_band_attenuation(s);

    // The stop band angle is rounded to float before its tangent, the pass
    // band angle is not: the reports of this procedure were first computed
    // with the stop band angle held in a single-precision variable, and the
    // difference shows in the last bit of phi_stop and so in the fifteen
    // decimals of stored reports, which must stay as they are.
    const double pi = PI;
    const double freq_pass = s.freq_pass;
    const double freq_stop = s.freq_stop;
    const double freq_sampling = s.freq_sampling;
    const float angle_stop = static_cast<float>(pi * freq_stop / freq_sampling);
    store(s.phi_stop, std::tan(static_cast<double>(angle_stop)));
    store(s.phi_pass, std::tan(pi * freq_pass / freq_sampling));

    // The high-pass output is the power complement of the low-pass one: its
    // characteristic function is the reciprocal of the low-pass's. So the
    // low-pass whose complement meets the typed ripple in the typed pass band
    // and the typed attenuation in the typed stop band has the two ripple
    // factors exchanged and inverted. Their ratio, and so the order, stays.
    if (complementary_highpass(s)) {
        const double typed_pass = s.epsilon_pass;
        store(s.epsilon_pass, 1 / static_cast<double>(s.epsilon_stop));
        store(s.epsilon_stop, 1 / typed_pass);
    }

    // Bireciprocal: the pass band is the mirror of the stop band, its edge and
    // ripple factor follow from the stop band's.
    if (is_birec(s)) {
        store(s.epsilon_pass, 1 / static_cast<double>(s.epsilon_stop));
        store(s.phi_pass, 1 / static_cast<double>(s.phi_stop));
    }

    const double phi_stop = s.phi_stop;
    const double phi_pass = s.phi_pass;
    store(s.k_naught, std::sqrt(phi_stop / phi_pass));
    s.k[0] = s.k_naught;
    for (int i = 0; i < 4; ++i) store(s.k[i + 1], selectivity_step(s.k[i]));
}

double margin_weight(const design_state& s) {
    // The complementary design meets the typed pass band through the
    // low-pass stop band, so the margin acts the other way round on it.
    const double mar = s.design_mar;
    return complementary_highpass(s) ? 1 - mar : mar;
}

namespace {

// From the real-valued estimate to the odd order, refusing what the record
// cannot hold.
void settle_order(design_state& s, double estimate) {
    store(s.order, estimate);
    const double order = s.order;
    // A valid scheme gives a positive estimate; anything else means the band
    // edges could not be told apart in single precision.
    if (!std::isfinite(order) || order < 0) {
        s.refusal = REFUSE_ORDER_UNBOUNDED;
        return;
    }
    // The smallest odd whole number strictly above the estimate.
    const double needed = 2 * std::floor((order + 1) / 2) + 1;
    if (needed > MAX_ORDER) {
        s.refusal = REFUSE_ORDER_LIMIT;
        return;
    }
    s.order_int = static_cast<int>((order + 1) / 2);
    store(s.N, 2.0 * s.order_int + 1);
}

double order_formula(const design_state& s, double c1, double c2, double c3) {
    const double epsilon_stop = s.epsilon_stop, epsilon_pass = s.epsilon_pass;
    return c1 * std::log(c2 * epsilon_stop / epsilon_pass) / std::log(c3);
}

}  // namespace

void estimate_order(design_state& s, float c1, float c2, float c3) {
    s.c1 = c1;
    s.c2 = c2;
    s.c3 = c3;
    settle_order(s, order_formula(s, s.c1, s.c2, s.c3));
}

void estimate_order_wide(design_state& s, double c1, double c2, double c3) {
    settle_order(s, order_formula(s, c1, c2, c3));
}

}  // namespace wdf
