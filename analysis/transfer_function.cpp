#include "analysis/transfer_function.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "realization/lattice_sections.h"

namespace wdf {

namespace {

using real = long double;
using cplx = std::complex<real>;

constexpr real PI_L = 3.141592653589793238462643383279502884L;

// A gamma with the digits its double misses.
real gamma_at(const lattice& l, int i) { return static_cast<real>(l.gamma[i]) + static_cast<real>(l.residual[i]); }

// One point of the unit circle, with the half-angle forms that keep the
// digits of 1 - cos and 1 + cos near z = 1 and z = -1.
struct circle_point {
    real omega, sin_full, versine, coversine;  // sin w, 1 - cos w, 1 + cos w
};
circle_point point_at(real omega) {
    // pi itself rounds above pi: its half angle's cosine must not go below 0.
    const real s = std::sin(omega / 2), c = std::max(static_cast<real>(0), std::cos(omega / 2));
    return {omega, 2 * s * c, 2 * s * s, 2 * c * c};
}

// cos w - g without cancellation.
real cos_minus(const circle_point& p, real g) { return g >= 0 ? (1 - g) - p.versine : p.coversine - (1 + g); }

// E of a second-order section: its response on the circle is conj(E) / E.
cplx section_e(real g1, real g2, const circle_point& p) {
    return {(1 - g1) * cos_minus(p, g2), (1 + g1) * p.sin_full};
}
// D0 = 1 - g0 z^-1 of the first-order section: its response is z^-1 conj(D0) / D0.
cplx first_d(real g0, const circle_point& p) {
    const real re = g0 >= 0 ? (1 - g0) + g0 * p.versine : (1 + g0) - g0 * p.coversine;
    return {re, g0 * p.sin_full};
}

// The phase of branch one less that of branch two, continuous in w: each
// E stays in the upper half plane, D0 in the right one.
real phase_difference(const lattice& l, const circle_point& p) {
    const cplx d0 = first_d(gamma_at(l, 0), p);
    real theta = -p.omega - 2 * std::atan2(d0.imag(), d0.real());
    for (int i = 1; i <= section_count(l.order); ++i) {
        const cplx e = section_e(gamma_at(l, outer_adaptor(i)), gamma_at(l, inner_adaptor(i)), p);
        const real arg = std::atan2(e.imag(), e.real());
        theta += branch_of_section(i) == 1 ? -2 * arg : 2 * arg;
    }
    return theta;
}

// The lattice's H at a point, from the same factors.
cplx lattice_at(const lattice& l, bool highpass, const circle_point& p) {
    const cplx d0 = first_d(gamma_at(l, 0), p);
    cplx a1 = std::polar(static_cast<real>(1), -p.omega) * std::conj(d0) / d0, a2 = 1;
    for (int i = 1; i <= section_count(l.order); ++i) {
        const cplx e = section_e(gamma_at(l, outer_adaptor(i)), gamma_at(l, inner_adaptor(i)), p);
        (branch_of_section(i) == 1 ? a1 : a2) *= std::conj(e) / e;
    }
    return highpass ? (a1 - a2) / static_cast<real>(2) : (a1 + a2) / static_cast<real>(2);
}

// prod (1 - r z^-1) over the roots at a point.
cplx root_product(const std::vector<cplx>& roots, cplx zi) {
    cplx v = 1;
    for (const cplx& r : roots) v *= static_cast<real>(1) - r * zi;
    return v;
}

// Polynomials in z^-1, coefficient k of z^-k.
using poly = std::vector<real>;
poly times(const poly& x, const poly& y) {
    poly r(x.size() + y.size() - 1, 0);
    for (std::size_t i = 0; i < x.size(); ++i)
        for (std::size_t j = 0; j < y.size(); ++j) r[i + j] += x[i] * y[j];
    return r;
}

struct section_poles {
    real d1, d2;
    cplx upper;  // the pole of non-negative imaginary part (real pairs: the larger)
    cplx lower;
};
section_poles poles_of(real g1, real g2) {
    const real d1 = g2 * (g1 - 1), d2 = -g1;
    const real disc = d1 * d1 - 4 * d2;
    if (disc < 0) {
        const cplx p{-d1 / 2, std::sqrt(-disc) / 2};
        return {d1, d2, p, std::conj(p)};
    }
    // The larger root without cancellation, the other from the product.
    const real big = d1 <= 0 ? (-d1 + std::sqrt(disc)) / 2 : (-d1 - std::sqrt(disc)) / 2;
    const real small = big != 0 ? d2 / big : 0;
    return {d1, d2, cplx{big, 0}, cplx{small, 0}};
}

// The angles searched for zeros: an even grid, and about each pole's angle
// steps of the order of its distance from the circle, where zeros crowd.
std::vector<real> search_angles(const std::vector<cplx>& poles, int order) {
    const int even = std::max(4096, 64 * order);
    std::vector<real> w;
    for (int k = 0; k <= even; ++k) w.push_back(PI_L * k / even);
    for (const cplx& p : poles) {
        const real angle = std::abs(std::arg(p)), gap = std::max(static_cast<real>(1) - std::abs(p), static_cast<real>(1e-18));
        for (real step = gap / 64; step < 0.5L; step *= 1.25L)
            for (real x : {angle - step, angle + step})
                if (x > 0 && x < PI_L) w.push_back(x);
        w.push_back(angle);
    }
    std::sort(w.begin(), w.end());
    w.erase(std::unique(w.begin(), w.end()), w.end());
    return w;
}

// Far above the rounding of a phase difference in turns, far below any step
// of the search grid across a simple zero.
constexpr real NOISE = 1e-12L;

// The zeros on the open upper half circle: where (theta - target) / 2 pi
// passes an integer.
std::vector<cplx> circle_zeros(const lattice& l, bool highpass, const std::vector<real>& angles) {
    const real target = highpass ? 0 : PI_L;
    const auto f = [&](real w) { return (phase_difference(l, point_at(w)) - target) / (2 * PI_L); };
    std::vector<cplx> zeros;
    real w0 = angles[0], f0 = f(w0);
    for (std::size_t k = 1; k < angles.size(); ++k) {
        const real w1 = angles[k], f1 = f(w1);
        const real lo = std::min(f0, f1), hi = std::max(f0, f1);
        // Integers strictly between the two values, bisected; one the grid
        // meets exactly is taken there (but not at 0 or pi, counted apart).
        // Where the phases differ by next to nothing at once (a zero of high
        // order at z = 1 or -1) rounding makes crossings of its own: a
        // crossing counts only where the values leave the integer.
        for (real n = std::floor(lo) + 1; n < hi; n += 1) {
            if (std::max(n - lo, hi - n) < NOISE) continue;
            real a = w0, b = w1;
            const bool rising = f1 > f0;
            for (int it = 0; it < 80; ++it) {
                const real m = (a + b) / 2;
                if (m <= a || m >= b) break;
                ((f(m) < n) == rising ? a : b) = m;
            }
            zeros.push_back(std::polar(static_cast<real>(1), (a + b) / 2));
        }
        if (f1 == std::floor(f1) && k + 1 < angles.size() && std::fabs(f0 - f1) >= NOISE) zeros.push_back(std::polar(static_cast<real>(1), w1));
        w0 = w1;
        f0 = f1;
    }
    return zeros;
}

// The numerator of H as products, at any z: N(z) = (R1 D2 +- R2 D1) / 2 in
// positive powers, D a branch's denominator and R its reverse (the
// branch's all-pass numerator), and its logarithmic derivative. Evaluated
// from the sections' factors, it keeps the digits an expanded polynomial
// loses between clustered zeros.
struct numerator_factors {
    // Each factor as c0 z^2 + c1 z + c2 (the first-order one with c0 = 0).
    std::vector<std::array<real, 3>> d[2], r[2];
    bool highpass;

    // N(z) and N'(z).
    void at(cplx z, cplx& v, cplx& dv) const {
        cplx p[2][2], s[2][2];  // products and sums of f'/f: [denominator, reverse][branch]
        for (int b = 0; b < 2; ++b)
            for (int w = 0; w < 2; ++w) {
                p[w][b] = 1;
                s[w][b] = 0;
                for (const auto& q : (w == 0 ? d : r)[b]) {
                    const cplx f = (q[0] * z + q[1]) * z + q[2], df = static_cast<real>(2) * q[0] * z + q[1];
                    p[w][b] *= f;
                    s[w][b] += df / f;
                }
            }
        const real sign = highpass ? -1 : 1;
        const cplx t1 = p[1][0] * p[0][1], t2 = p[1][1] * p[0][0];
        v = (t1 + sign * t2) / static_cast<real>(2);
        dv = (t1 * (s[1][0] + s[0][1]) + sign * t2 * (s[1][1] + s[0][0])) / static_cast<real>(2);
    }
};

// The zeros of N beside the `known` ones, by Aberth's iteration from the
// guesses given: N / prod (z - known) is what the iteration sees.
std::vector<cplx> remaining_zeros(const numerator_factors& nf, const std::vector<cplx>& known, std::vector<cplx> z) {
    for (int it = 0; it < 500; ++it) {
        real moved = 0;
        for (std::size_t i = 0; i < z.size(); ++i) {
            cplx v, dv;
            nf.at(z[i], v, dv);
            if (v == cplx{0}) continue;
            cplx log_derivative = dv / v;
            for (const cplx& k : known) log_derivative -= static_cast<real>(1) / (z[i] - k);
            cplx sum = 0;
            for (std::size_t j = 0; j < z.size(); ++j)
                if (j != i) sum += static_cast<real>(1) / (z[i] - z[j]);
            const cplx step = static_cast<real>(1) / (log_derivative - sum);
            if (!std::isfinite(step.real()) || !std::isfinite(step.imag())) continue;
            z[i] -= step;
            moved = std::max(moved, std::abs(step));
        }
        if (moved < 1e-17L) break;
    }
    return z;
}

// How far the zeros, poles and gain miss the lattice: the worst distance
// relative to |H|, beyond a floor where the branches cancel. A guard
// against a zero misplaced, not a measure of the digits: where the
// rounding of the gammas has spread the zeros of a high-order Butterworth
// or Chebyshev lattice about z = -1, their conditioning leaves the deep
// stop band (below some 150 dB) a few digits only.
real mismatch(const lattice& l, bool highpass, const std::vector<cplx>& zeros, const std::vector<cplx>& poles,
              real gain, const std::vector<real>& angles) {
    real worst = 0;
    const real noise = 1e-13L;  // 260 dB
    const std::size_t stride = std::max<std::size_t>(1, angles.size() / 3000);
    for (std::size_t k = 0; k < angles.size(); k += stride) {
        const circle_point p = point_at(angles[k]);
        const cplx zi = std::polar(static_cast<real>(1), -angles[k]);
        const cplx h = lattice_at(l, highpass, p);
        const cplx g = gain * root_product(zeros, zi) / root_product(poles, zi);
        const real beyond = std::abs(h - g) - noise;
        if (beyond > 0) worst = std::max(worst, beyond / std::abs(h));
    }
    return worst;
}

std::complex<double> narrow(cplx z) { return {static_cast<double>(z.real()), static_cast<double>(z.imag())}; }

}  // namespace

bool transfer_of(const lattice& l, bool highpass, transfer_function& t, std::string& error) {
    const int n = l.order;
    t = transfer_function{};
    // Branch denominators; each branch's numerator is its denominator reversed.
    const real g0 = gamma_at(l, 0);
    poly d1{1, -g0}, d2{1};
    std::vector<cplx> poles{cplx{g0, 0}};
    std::vector<section_poles> sections;
    for (int i = 1; i <= section_count(n); ++i) {
        const section_poles s = poles_of(gamma_at(l, outer_adaptor(i)), gamma_at(l, inner_adaptor(i)));
        sections.push_back(s);
        poles.push_back(s.upper);
        poles.push_back(s.lower);
        poly& d = branch_of_section(i) == 1 ? d1 : d2;
        d = times(d, {1, s.d1, s.d2});
    }
    const poly r1(d1.rbegin(), d1.rend()), r2(d2.rbegin(), d2.rend());
    const poly p12 = times(r1, d2), p21 = times(r2, d1), den = times(d1, d2);
    poly num(p12.size());
    for (std::size_t k = 0; k < num.size(); ++k) num[k] = (highpass ? p12[k] - p21[k] : p12[k] + p21[k]) / 2;

    // Zeros. H(-1) = 0 for the low-pass output (H(1) = 0 for the high-pass
    // one) whatever the gammas; the rest are the roots of the numerator
    // without it. Its simple zeros on the circle (where the branches'
    // phases differ by pi, or 0) start the iteration there; the others
    // start about z = -1 (z = 1), where the designs put them all and where
    // gammas a rounding away from the ideal spread them into a cluster.
    const real end = highpass ? 1 : -1;
    numerator_factors nf{{}, {}, highpass};
    nf.d[0].push_back({0, 1, -g0});
    nf.r[0].push_back({0, -g0, 1});
    for (int i = 1; i <= section_count(n); ++i) {
        const section_poles& q = sections[static_cast<std::size_t>(i - 1)];
        const int b = branch_of_section(i) - 1;
        nf.d[b].push_back({1, q.d1, q.d2});
        nf.r[b].push_back({q.d2, q.d1, 1});
    }
    const std::vector<real> angles = search_angles(poles, n);
    std::vector<cplx> known{cplx{end, 0}};
    for (const cplx& z : circle_zeros(l, highpass, angles)) {
        if (static_cast<int>(known.size()) + 2 > n) break;
        known.push_back(z);
        known.push_back(std::conj(z));
    }
    const int rest = n - static_cast<int>(known.size());
    std::vector<cplx> guess;
    for (int k = 0; k < rest; ++k) guess.push_back(end + std::polar(static_cast<real>(0.1), 2 * PI_L * (k + 0.3L) / rest));
    guess = remaining_zeros(nf, known, guess);
    // Conjugates adjacent, the real zeros last.
    std::vector<cplx> zeros;
    std::vector<real> real_zeros;
    for (const cplx& z : known)
        if (z.imag() > 0) {
            zeros.push_back(z);
            zeros.push_back(std::conj(z));
        } else if (z.imag() == 0) {
            real_zeros.push_back(z.real());
        }
    // The iteration's roots as conjugate pairs: as many upper ones, each
    // with its conjugate, as there are lower ones; the rest (nearest the
    // axis) as real.
    std::vector<cplx> up, down;
    for (const cplx& z : guess)
        if (std::abs(z.imag()) <= 1e-15L * std::abs(z)) real_zeros.push_back(z.real());
        else (z.imag() > 0 ? up : down).push_back(z);
    const auto by_height = [](const cplx& x, const cplx& y) { return std::abs(x.imag()) > std::abs(y.imag()); };
    std::sort(up.begin(), up.end(), by_height);
    std::sort(down.begin(), down.end(), by_height);
    const std::size_t matched = std::min(up.size(), down.size());
    for (std::size_t k = 0; k < matched; ++k) {
        zeros.push_back(up[k]);
        zeros.push_back(std::conj(up[k]));
    }
    for (std::size_t k = matched; k < up.size(); ++k) real_zeros.push_back(up[k].real());
    for (std::size_t k = matched; k < down.size(); ++k) real_zeros.push_back(down[k].real());
    for (real x : real_zeros) zeros.push_back(cplx{x, 0});
    // The gain from H(1) = 1 (low-pass) or H(-1) = -1 (high-pass).
    const cplx at = highpass ? cplx{-1, 0} : cplx{1, 0};
    const real gain = (static_cast<real>(highpass ? -1 : 1) * root_product(poles, at) / root_product(zeros, at)).real();
    if (static_cast<int>(zeros.size()) != n || mismatch(l, highpass, zeros, poles, gain, angles) > 1e-3L) {
        error = "the zeros of this lattice could not be placed to reproduce its response";
        return false;
    }

    for (real x : num) t.b.push_back(static_cast<double>(x));
    for (real x : den) t.a.push_back(static_cast<double>(x));
    for (const cplx& z : zeros) t.zeros.push_back(narrow(z));
    for (const cplx& p : poles) t.poles.push_back(narrow(p));
    t.gain = static_cast<double>(gain);

    // Sections: each lattice section's denominator with the zero pair
    // nearest its upper pole; two real zeros where no pair is left; the
    // last real zero with the first-order section.
    std::vector<cplx> pairs, reals;
    for (const cplx& z : zeros) (z.imag() > 0 ? pairs : z.imag() == 0 ? reals : pairs).push_back(z);
    std::vector<cplx> upper;
    for (std::size_t k = 0; k < pairs.size(); k += 2) upper.push_back(pairs[k].imag() > 0 ? pairs[k] : pairs[k + 1]);
    std::vector<std::size_t> by_radius(sections.size());
    for (std::size_t i = 0; i < by_radius.size(); ++i) by_radius[i] = i;
    std::stable_sort(by_radius.begin(), by_radius.end(),
                     [&](std::size_t x, std::size_t y) { return std::abs(sections[x].upper) > std::abs(sections[y].upper); });
    std::vector<std::array<real, 3>> numerators(sections.size());
    for (std::size_t i : by_radius) {
        if (!upper.empty()) {
            std::size_t best = 0;
            for (std::size_t k = 1; k < upper.size(); ++k)
                if (std::abs(upper[k] - sections[i].upper) < std::abs(upper[best] - sections[i].upper)) best = k;
            const cplx z = upper[best];
            upper.erase(upper.begin() + static_cast<std::ptrdiff_t>(best));
            numerators[i] = {1, -2 * z.real(), std::norm(z)};
        } else {
            const real x = reals.back().real();
            reals.pop_back();
            const real y = reals.back().real();
            reals.pop_back();
            numerators[i] = {1, -(x + y), x * y};
        }
    }
    const real last = reals.empty() ? 0 : reals.back().real();
    for (std::size_t i = 0; i < sections.size(); ++i)
        t.sos.push_back({static_cast<double>(numerators[i][0]), static_cast<double>(numerators[i][1]),
                         static_cast<double>(numerators[i][2]), 1, static_cast<double>(sections[i].d1),
                         static_cast<double>(sections[i].d2)});
    t.sos.push_back({1, static_cast<double>(-last), 0, 1, static_cast<double>(-g0), 0});
    for (int k = 0; k < 3; ++k) t.sos[0][static_cast<std::size_t>(k)] *= t.gain;
    return true;
}

std::string transfer_csv(const transfer_function& t, transfer_form form) {
    const auto line = [](std::initializer_list<double> v) {
        std::string s;
        char text[40];
        for (double x : v) {
            std::snprintf(text, sizeof text, "%.17g", x);
            s += (s.empty() ? "" : ",") + std::string(text);
        }
        return s + "\n";
    };
    std::string out;
    switch (form) {
        case FORM_SOS:
            out += "b0,b1,b2,a0,a1,a2\n";
            for (const auto& r : t.sos) out += line({r[0], r[1], r[2], r[3], r[4], r[5]});
            break;
        case FORM_ZPK:
            out += "kind,real,imag\n";
            for (const auto& z : t.zeros) out += "zero," + line({z.real(), z.imag()});
            for (const auto& p : t.poles) out += "pole," + line({p.real(), p.imag()});
            out += "gain," + line({t.gain, 0.0});
            break;
        case FORM_BA:
            out += "b,a\n";
            for (std::size_t k = 0; k < t.b.size(); ++k) out += line({t.b[k], t.a[k]});
            break;
    }
    return out;
}

}  // namespace wdf
