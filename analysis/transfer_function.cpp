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
// The iteration's last steps in more digits than long double where the
// compiler has them: a cluster of zeros is as far apart as a rounding of
// the gammas, which long double alone resolves to a few digits only.
#if defined(__SIZEOF_FLOAT128__) && !defined(__wasm__)
__extension__ typedef __float128 quad;
#else
typedef long double quad;
#endif

// A complex number of any of these, with the four operations only.
template <class T>
struct wide {
    T re, im;
};
template <class T>
wide<T> operator+(wide<T> x, wide<T> y) { return {x.re + y.re, x.im + y.im}; }
template <class T>
wide<T> operator-(wide<T> x, wide<T> y) { return {x.re - y.re, x.im - y.im}; }
template <class T>
wide<T> operator*(wide<T> x, wide<T> y) { return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re}; }
template <class T>
wide<T> operator*(T x, wide<T> y) { return {x * y.re, x * y.im}; }
template <class T>
wide<T> operator/(wide<T> x, wide<T> y) {
    const T d = y.re * y.re + y.im * y.im;
    return {(x.re * y.re + x.im * y.im) / d, (x.im * y.re - x.re * y.im) / d};
}
template <class T>
T norm_of(wide<T> x) { return x.re * x.re + x.im * x.im; }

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
    template <class T>
    void at(wide<T> z, wide<T>& v, wide<T>& dv) const {
        const wide<T> one{1, 0}, zero{0, 0};
        wide<T> p[2][2], s[2][2];  // products and sums of f'/f: [denominator, reverse][branch]
        for (int b = 0; b < 2; ++b)
            for (int w = 0; w < 2; ++w) {
                p[w][b] = one;
                s[w][b] = zero;
                for (const auto& q : (w == 0 ? d : r)[b]) {
                    const wide<T> c0{static_cast<T>(q[0]), 0}, c1{static_cast<T>(q[1]), 0}, c2{static_cast<T>(q[2]), 0};
                    const wide<T> f = (c0 * z + c1) * z + c2, df = static_cast<T>(2) * (c0 * z) + c1;
                    p[w][b] = p[w][b] * f;
                    s[w][b] = s[w][b] + df / f;
                }
            }
        const T sign = highpass ? -1 : 1;
        const wide<T> t1 = p[1][0] * p[0][1], t2 = p[1][1] * p[0][0], half{static_cast<T>(0.5), 0};
        v = half * (t1 + sign * t2);
        dv = half * (t1 * (s[1][0] + s[0][1]) + sign * (t2 * (s[1][1] + s[0][0])));
    }
};

// Aberth's steps on the zeros `z` of N beside the `known` ones (N / prod
// (z - known) is what the iteration sees), until they move by less than
// sqrt(`still`) or `steps` have been taken.
template <class T>
void aberth_steps(const numerator_factors& nf, const std::vector<wide<T>>& known, std::vector<wide<T>>& z, int steps,
                  T still) {
    const wide<T> one{1, 0};
    for (int it = 0; it < steps; ++it) {
        T moved = 0;
        for (std::size_t i = 0; i < z.size(); ++i) {
            wide<T> v, dv;
            nf.at(z[i], v, dv);
            if (norm_of(v) == 0) continue;
            wide<T> log_derivative = dv / v;
            for (const wide<T>& k : known) log_derivative = log_derivative - one / (z[i] - k);
            wide<T> sum{0, 0};
            for (std::size_t j = 0; j < z.size(); ++j)
                if (j != i) sum = sum + one / (z[i] - z[j]);
            const wide<T> step = one / (log_derivative - sum);
            const T size = norm_of(step);
            if (!(size == size) || size > 1e30) continue;  // NaN or a step off to infinity
            z[i] = z[i] - step;
            moved = std::max(moved, size);
        }
        if (moved < still) break;
    }
}

template <class T, class S>
std::vector<wide<T>> widened(const std::vector<S>& z) {
    std::vector<wide<T>> w;
    for (const S& x : z) w.push_back({static_cast<T>(x.real()), static_cast<T>(x.imag())});
    return w;
}

// The zeros of N beside the `known` ones from the guesses given: the
// iteration in long double, then its last steps in quad.
std::vector<cplx> remaining_zeros(const numerator_factors& nf, const std::vector<cplx>& known,
                                  const std::vector<cplx>& guess) {
    std::vector<wide<real>> z = widened<real>(guess);
    aberth_steps<real>(nf, widened<real>(known), z, 300, 1e-28L);
    std::vector<wide<quad>> q;
    for (const wide<real>& x : z) q.push_back({static_cast<quad>(x.re), static_cast<quad>(x.im)});
    aberth_steps<quad>(nf, widened<quad>(known), q, 40, static_cast<quad>(1e-60L));
    std::vector<cplx> out;
    for (const wide<quad>& x : q) out.push_back(cplx{static_cast<real>(x.re), static_cast<real>(x.im)});
    return out;
}

// How far a zero-pole form misses the lattice: the worst distance relative
// to |H| down to 100 dB, relative to that level below it, where the
// branches cancel. `infinite` zeros at z = infinity give a factor z^-1 each.
struct zero_form {
    std::vector<cplx> zeros;  // conjugates adjacent, the real ones last
    int infinite;
    real gain;
};
real mismatch(const lattice& l, bool highpass, const zero_form& z, const std::vector<cplx>& poles,
              const std::vector<real>& angles) {
    constexpr real FLOOR = 1e-5L;  // 100 dB
    real worst = 0;
    const std::size_t stride = std::max<std::size_t>(1, angles.size() / 3000);
    for (std::size_t k = 0; k < angles.size(); k += stride) {
        const cplx zi = std::polar(static_cast<real>(1), -angles[k]);
        const cplx h = lattice_at(l, highpass, point_at(angles[k]));
        const cplx g = z.gain * std::pow(zi, z.infinite) * root_product(z.zeros, zi) / root_product(poles, zi);
        worst = std::max(worst, std::abs(h - g) / std::max(std::abs(h), FLOOR));
    }
    return worst;
}

// The gain from H(1) = 1 (low-pass) or H(-1) = -1 (high-pass).
real gain_of(const zero_form& z, const std::vector<cplx>& poles, bool highpass) {
    const cplx at = highpass ? cplx{-1, 0} : cplx{1, 0};
    const cplx delay = std::pow(at, z.infinite);
    return (static_cast<real>(highpass ? -1 : 1) * root_product(poles, at) / (delay * root_product(z.zeros, at))).real();
}

// The iteration's roots as conjugate pairs: as many upper ones, each with
// its conjugate, as there are lower ones; the rest (nearest the axis) real.
void add_roots(const std::vector<cplx>& roots, std::vector<cplx>& zeros, std::vector<real>& reals) {
    std::vector<cplx> up, down;
    for (const cplx& z : roots)
        if (std::abs(z.imag()) <= 1e-15L * std::abs(z)) reals.push_back(z.real());
        else (z.imag() > 0 ? up : down).push_back(z);
    const auto by_height = [](const cplx& x, const cplx& y) { return std::abs(x.imag()) > std::abs(y.imag()); };
    std::sort(up.begin(), up.end(), by_height);
    std::sort(down.begin(), down.end(), by_height);
    const std::size_t matched = std::min(up.size(), down.size());
    for (std::size_t k = 0; k < matched; ++k) {
        zeros.push_back(up[k]);
        zeros.push_back(std::conj(up[k]));
    }
    for (std::size_t k = matched; k < up.size(); ++k) reals.push_back(up[k].real());
    for (std::size_t k = matched; k < down.size(); ++k) reals.push_back(down[k].real());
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
    for (real x : num) t.b.push_back(static_cast<double>(x));
    for (real x : den) t.a.push_back(static_cast<double>(x));
    for (const cplx& p : poles) t.poles.push_back(narrow(p));

    // A word of gamma 1 or -1 puts a pole on the circle (and a zero on it):
    // no stable form to give.
    for (const cplx& p : poles)
        if (std::abs(p) >= 1) {
            error = "a coefficient of magnitude 1 puts a pole on the unit circle: only b and a are given";
            return false;
        }

    // Words can make the numerator's outer coefficients exactly zero (it
    // is symmetric): zeros at z = 0 and as many at infinity.
    int outer = 0;
    while (outer < n / 2 && num[static_cast<std::size_t>(outer)] == 0 && num[static_cast<std::size_t>(n - outer)] == 0)
        ++outer;
    const std::vector<real> angles = search_angles(poles, n);
    std::vector<cplx> known{cplx{end, 0}};
    for (int k = 0; k < outer; ++k) known.push_back(cplx{0, 0});
    for (const cplx& z : circle_zeros(l, highpass, angles)) {
        if (static_cast<int>(known.size()) + 2 > n - outer) break;
        known.push_back(z);
        known.push_back(std::conj(z));
    }
    const int rest = n - outer - static_cast<int>(known.size());
    // Two forms: the rest at z = -1 (z = 1) itself, as the approximation
    // puts them, or where the iteration finds them; the nearer one holds.
    const auto form_of = [&](const std::vector<cplx>& roots) {
        zero_form f{{}, outer, 0};
        std::vector<real> reals;
        add_roots(known, f.zeros, reals);
        add_roots(roots, f.zeros, reals);
        for (real x : reals) f.zeros.push_back(cplx{x, 0});
        f.gain = gain_of(f, poles, highpass);
        return f;
    };
    const zero_form ideal = form_of(std::vector<cplx>(static_cast<std::size_t>(rest), cplx{end, 0}));
    std::vector<cplx> guess;
    // Conjugate-symmetric, so that real zeros stay real.
    for (int k = 0; k < rest; ++k) guess.push_back(end + std::polar(static_cast<real>(0.1), 2 * PI_L * (k + 0.5L) / rest));
    const zero_form found = rest > 0 ? form_of(remaining_zeros(nf, known, guess)) : ideal;
    const real ideal_miss = mismatch(l, highpass, ideal, poles, angles);
    const real found_miss = rest > 0 ? mismatch(l, highpass, found, poles, angles) : ideal_miss;
    const zero_form& z = ideal_miss <= found_miss ? ideal : found;
    // A guard against a misplaced zero (1e-5 dB), not a measure of the digits.
    if (std::min(ideal_miss, found_miss) > 1e-6L) {
        error = "the zeros of this lattice could not be placed to reproduce its response";
        return false;
    }
    for (const cplx& x : z.zeros) t.zeros.push_back(narrow(x));
    t.gain = static_cast<double>(z.gain);

    // Sections: each lattice section's denominator with the zero pair
    // nearest its upper pole; where no pair is left, two of the linear
    // factors (1 - x z^-1 for a real zero, z^-1 for one at infinity); the
    // last linear factor with the first-order section.
    std::vector<cplx> upper;
    std::vector<std::array<real, 2>> linear;
    for (const cplx& x : z.zeros)
        if (x.imag() > 0) upper.push_back(x);
        else if (x.imag() == 0) linear.push_back({1, -x.real()});
    for (int k = 0; k < z.infinite; ++k) linear.push_back({0, 1});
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
            const cplx x = upper[best];
            upper.erase(upper.begin() + static_cast<std::ptrdiff_t>(best));
            numerators[i] = {1, -2 * x.real(), std::norm(x)};
        } else {
            const std::array<real, 2> f = linear.back();
            linear.pop_back();
            const std::array<real, 2> g = linear.back();
            linear.pop_back();
            numerators[i] = {f[0] * g[0], f[0] * g[1] + f[1] * g[0], f[1] * g[1]};
        }
    }
    const std::array<real, 2> last = linear.empty() ? std::array<real, 2>{1, 0} : linear.back();
    for (std::size_t i = 0; i < sections.size(); ++i)
        t.sos.push_back({static_cast<double>(numerators[i][0]), static_cast<double>(numerators[i][1]),
                         static_cast<double>(numerators[i][2]), 1, static_cast<double>(sections[i].d1),
                         static_cast<double>(sections[i].d2)});
    t.sos.push_back({static_cast<double>(last[0]), static_cast<double>(last[1]), 0, 1, static_cast<double>(-g0), 0});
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
