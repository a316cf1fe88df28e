#include "approximation/accurate.h"

#include <cmath>
#include <complex>

// Butterworth and Chebyshev poles in closed form; the elliptic ones from
// the Jacobi functions, each evaluated by the descending Landen
// transformation (to modulus 0, where cd and sn are cos and sin), after
// S. J. Orfanidis, "Lecture notes on elliptic filter design" (2006):
// the pole parameter v0 from the inverse sn at j / epsilon of the modulus
// k1 = epsilon_pass / epsilon_stop, the poles j cd((u - j v0) K, k).
namespace wdf {

namespace {

using real = long double;
using cplx = std::complex<real>;

constexpr real PI_L = 3.141592653589793238462643383279502884L;

// Ripple factor sqrt(10^(A/10) - 1), without cancellation for a small A.
real ripple_factor(double attn_db) {
    return std::sqrt(std::expm1(static_cast<real>(attn_db) * std::log(10.0L) / 10));
}

// The descending Landen moduli k_1, k_2, ... of k (given with its
// complement, so that a modulus near 1 keeps its digits), to below the
// precision: from there on cd and sn are cos and sin.
struct landen {
    static constexpr int CAPACITY = 48;
    int count = 0;
    real k0 = 0;
    real k[CAPACITY] = {};
};

landen landen_of(real k, real kp) {
    landen l;
    l.k0 = k;
    while (l.count < landen::CAPACITY && k > 1e-30L) {
        const real next = (k / (1 + kp)) * (k / (1 + kp));
        kp = 2 * std::sqrt(kp) / (1 + kp);
        k = next;
        l.k[l.count++] = k;
    }
    return l;
}

// The complete elliptic integral K of the modulus whose Landen moduli these are.
real complete_integral(const landen& l) {
    real K = PI_L / 2;
    for (int n = 0; n < l.count; ++n) K *= 1 + l.k[n];
    return K;
}

// From w(u) at modulus 0 up to modulus k0: cd(u K) from cos(u pi / 2), and
// sn(u K) from sin(u pi / 2), for u in units of K.
template <class T>
T ascend(const landen& l, T w) {
    const T one(1);
    for (int n = l.count - 1; n >= 0; --n) w = (1 + l.k[n]) * w / (one + l.k[n] * w * w);
    return w;
}

cplx cd_of(const landen& l, cplx u) { return ascend(l, std::cos(u * (PI_L / 2))); }
real sn_of(const landen& l, real u) { return ascend(l, std::sin(u * (PI_L / 2))); }

// sn(j x K) = j y: the same ascent along the imaginary axis, in reals
// (w = j y, so w^2 = -y^2).
real sn_imaginary(const landen& l, real x) {
    real y = std::sinh(x * (PI_L / 2));
    for (int n = l.count - 1; n >= 0; --n) y = (1 + l.k[n]) * y / (1 - l.k[n] * y * y);
    return y;
}

// x with sn(j x K, k) = j y: the descent of the inverse, along the
// imaginary axis, then asinh at modulus 0.
real inverse_sn_imaginary(const landen& l, real y) {
    real previous = l.k0;
    for (int n = 0; n < l.count; ++n) {
        y = y / (1 + std::sqrt(1 + y * y * previous * previous)) * 2 / (1 + l.k[n]);
        previous = l.k[n];
    }
    return 2 / PI_L * std::asinh(y);
}

// ln(x) and acosh(x) for x = 1 + d, from d.
real log_from_gap(real d) { return std::log1p(d); }
real acosh_from_gap(real d) { return std::log1p(d + std::sqrt(d * (2 + d))); }

// The elliptic modulus k = phi_pass / phi_stop with its complement.
struct modulus {
    real k, kp;
};
modulus selectivity_of(const accurate_scheme& a) {
    return {a.phi_pass / a.phi_stop, std::sqrt(a.phi_gap * (a.phi_stop + a.phi_pass)) / a.phi_stop};
}
modulus discrimination_of(const accurate_scheme& a) {
    const real k1 = a.epsilon_pass / a.epsilon_stop;
    return {k1, std::sqrt((1 - k1) * (1 + k1))};
}

// The discrimination k1 = epsilon_pass / epsilon_stop that order N reaches
// with the selectivity k (the degree equation solved for k1).
real elliptic_discrimination(const landen& lk, int N) {
    real k1 = std::pow(lk.k0, static_cast<real>(N));
    for (int j = 1; j <= (N - 1) / 2; ++j) {
        const real sn = sn_of(lk, static_cast<real>(2 * j - 1) / N);
        k1 *= (sn * sn) * (sn * sn);
    }
    return k1;
}

// Analog poles, normalized to the pass band edge: the real one at -sigma0,
// and section i's at -sigma[i] +- j omega[i], sections ordered from the
// pole nearest the real axis (the designs' own order, so that the two
// branches alternate as in the closed-form designs).
struct analog_poles {
    real sigma0;
    real sigma[GAMMA_CAPACITY], omega[GAMMA_CAPACITY];
};

void chebyshev_poles(const accurate_scheme& a, int N, real weight, analog_poles& p) {
    const real epsilon_min = a.epsilon_stop / std::cosh(N * acosh_from_gap(a.phi_gap / a.phi_pass));
    const real epsilon = weight * epsilon_min + (1 - weight) * a.epsilon_pass;
    const real sh = std::sinh(std::asinh(1 / epsilon) / N), ch = std::sqrt(1 + sh * sh);
    p.sigma0 = sh;
    for (int i = 1; i <= (N - 1) / 2; ++i) {
        p.sigma[i] = sh * std::cos(i * PI_L / N);
        p.omega[i] = ch * std::sin(i * PI_L / N);
    }
}

void elliptic_poles(const accurate_scheme& a, int N, real weight, analog_poles& p) {
    const modulus m = selectivity_of(a);
    const landen lk = landen_of(m.k, m.kp);
    const real k1 = elliptic_discrimination(lk, N);
    // A half-band filter has epsilon_pass epsilon_stop = 1, so epsilon^2 = k1.
    const real epsilon_min = k1 * a.epsilon_stop;
    const real epsilon = a.birec ? std::sqrt(k1) : weight * epsilon_min + (1 - weight) * a.epsilon_pass;
    const landen l1 = landen_of(k1, std::sqrt((1 - k1) * (1 + k1)));
    const real v0 = inverse_sn_imaginary(l1, 1 / epsilon) / N;
    p.sigma0 = std::fabs(sn_imaginary(lk, v0));
    for (int i = 1; i <= (N - 1) / 2; ++i) {
        const cplx pole = cplx(0, 1) * cd_of(lk, cplx(static_cast<real>(N - 2 * i) / N, -v0));
        p.sigma[i] = std::fabs(pole.real());
        p.omega[i] = std::fabs(pole.imag());
    }
}

// The lattice's gammas from the poles (bilinear transform, pass band edge
// phi_pass): the real pole is gamma0; a pair at z = r e^(+-j theta) gives
// gamma1 = -r^2 and gamma2 = 2 r cos(theta) / (1 + r^2), formed from the
// analog pole as the closed-form designs form them.
void gammas_of_poles(const accurate_scheme& a, int N, const analog_poles& p, real gamma[]) {
    // The elliptic half-band filter: the Chebyshev one of this structure is
    // a Chebyshev design of the mirrored scheme, not a half-band filter.
    const bool half_band = a.birec && a.kind == FILTER_ELLIP;
    const real s0 = p.sigma0 * a.phi_pass;
    gamma[0] = half_band ? 0 : (1 - s0) / (1 + s0);
    for (int i = 1; i <= (N - 1) / 2; ++i) {
        const real sigma = p.sigma[i] * a.phi_pass, omega = p.omega[i] * a.phi_pass;
        const real A = 2 * sigma, B = sigma * sigma + omega * omega;
        if (half_band) {
            // The poles of a half-band filter lie on the unit circle of the
            // analog plane: B is 1 exactly.
            gamma[2 * i - 1] = (A - 2) / (A + 2);
            gamma[2 * i] = 0;
        } else {
            gamma[2 * i - 1] = (A - B - 1) / (A + B + 1);
            gamma[2 * i] = (1 - B) / (1 + B);
        }
    }
}

// Butterworth: the 3 dB frequency placed by the margin between the one that
// meets the pass band edge exactly and the one that meets the stop band edge,
// on the cosine of its angle as the closed-form design places it. u is
// 1 - cos(2 atan(x)) = 2 x^2 / (1 + x^2), which keeps its digits where the
// cosine is near 1.
void butterworth_gammas(const accurate_scheme& a, int N, real weight, real gamma[]) {
    const int sections = (N - 1) / 2;
    if (a.birec) {
        gamma[0] = 0;
        for (int i = 1; i <= sections; ++i) {
            const real t = std::tan(i * PI_L / (2 * N));
            gamma[2 * i - 1] = -t * t;
            gamma[2 * i] = 0;
        }
        return;
    }
    auto one_minus_cos = [N](real epsilon, real phi) {
        const real x = phi / std::pow(epsilon, 1 / static_cast<real>(N));
        return 2 * x * x / (1 + x * x);
    };
    const real u = weight * one_minus_cos(a.epsilon_pass, a.phi_pass) +
                   (1 - weight) * one_minus_cos(a.epsilon_stop, a.phi_stop);
    const real sine = std::sqrt(u * (2 - u));
    gamma[0] = (2 - u - sine) / (2 - u + sine);
    for (int i = 1; i <= sections; ++i) {
        const real t = sine * std::cos(i * PI_L / N);
        gamma[2 * i - 1] = (t - 1) / (t + 1);
        gamma[2 * i] = 1 - u;
    }
}

// The smallest odd whole number not below the estimate (an estimate a hair
// above an odd number is taken as that number).
int odd_order_of(real estimate) {
    if (!(estimate < ORDER_UNBOUNDED)) return ORDER_UNBOUNDED;
    int N = static_cast<int>(std::ceil(estimate - 1e-9L));
    if (N < 1) N = 1;
    return N % 2 == 1 ? N : N + 1;
}

}  // namespace

accurate_scheme accurate_scheme_of(const design_state& s) {
    const design_state::typed_numbers t = typed_numbers_of(s);
    accurate_scheme a{};
    a.kind = s.filter_name;
    a.birec = is_birec(s);
    const bool highpass = is_highpass(s);
    // The low-pass prototype's edges: a high-pass exchanges them.
    real fp = highpass ? t.freq_stop : t.freq_pass;
    real fst = highpass ? t.freq_pass : t.freq_stop;
    const real fs = t.freq_sampling;
    a.epsilon_pass = ripple_factor(t.attn_pass);
    a.epsilon_stop = ripple_factor(t.attn_stop);
    if (a.birec) {
        // The half-band filter takes the stricter of each figure and the
        // mirror of its partner; its pass band mirrors its stop band.
        if (fs / 2 - fp < fst) fst = fs / 2 - fp;
        if (1 / a.epsilon_pass > a.epsilon_stop) a.epsilon_stop = 1 / a.epsilon_pass;
        a.epsilon_pass = 1 / a.epsilon_stop;
        a.phi_stop = std::tan(PI_L * fst / fs);
        a.phi_pass = 1 / a.phi_stop;
        a.phi_gap = -2 / std::tan(2 * PI_L * fst / fs);
        return a;
    }
    a.phi_pass = std::tan(PI_L * fp / fs);
    a.phi_stop = std::tan(PI_L * fst / fs);
    a.phi_gap = std::sin(PI_L * (fst - fp) / fs) / (std::cos(PI_L * fst / fs) * std::cos(PI_L * fp / fs));
    if (highpass) {
        // The power complement of the low-pass meets the typed pass band
        // through the low-pass stop band.
        const real typed_pass = a.epsilon_pass;
        a.epsilon_pass = 1 / a.epsilon_stop;
        a.epsilon_stop = 1 / typed_pass;
        a.margin_reversed = true;
    }
    return a;
}

int accurate_order(const accurate_scheme& a) {
    const real ripples = a.epsilon_stop / a.epsilon_pass;
    const real gap = a.phi_gap / a.phi_pass;
    switch (a.kind) {
        case FILTER_BUTTER: return odd_order_of(std::log(ripples) / log_from_gap(gap));
        case FILTER_CHEBY: return odd_order_of(std::acosh(ripples) / acosh_from_gap(gap));
        default: {
            const modulus k = selectivity_of(a), k1 = discrimination_of(a);
            const real K = complete_integral(landen_of(k.k, k.kp));
            const real Kp = complete_integral(landen_of(k.kp, k.k));
            const real K1 = complete_integral(landen_of(k1.k, k1.kp));
            const real K1p = complete_integral(landen_of(k1.kp, k1.k));
            return odd_order_of(K * K1p / (Kp * K1));
        }
    }
}

bool design_accurate(const accurate_scheme& a, int order, double margin, double gamma[]) {
    if (order < 1 || order > MAX_ORDER || order % 2 == 0) return false;
    const real weight = a.margin_reversed ? 1 - static_cast<real>(margin) : static_cast<real>(margin);
    real wide[GAMMA_CAPACITY] = {};
    if (a.kind == FILTER_BUTTER) {
        butterworth_gammas(a, order, weight, wide);
    } else {
        analog_poles poles{};
        if (a.kind == FILTER_CHEBY)
            chebyshev_poles(a, order, weight, poles);
        else
            elliptic_poles(a, order, weight, poles);
        gammas_of_poles(a, order, poles, wide);
    }
    for (int i = 0; i < order; ++i) {
        gamma[i] = static_cast<double>(wide[i]);
        if (!(std::fabs(gamma[i]) < 1)) return false;
    }
    return true;
}

}  // namespace wdf
