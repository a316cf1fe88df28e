#include "analysis/lattice_response.h"

#include <cmath>
#include <cstring>

#include "realization/lattice_sections.h"
#include "realization/realization.h"

namespace wdf {

namespace {

using cplx = std::complex<double>;

constexpr double TWO_PI = 6.283185307179586476925;

// (-g + z^-1) / (1 - g z^-1)
cplx first_order(double g, cplx zi) { return (-g + zi) / (1.0 - g * zi); }

// (d2 + d1 z^-1 + z^-2) / (1 + d1 z^-1 + d2 z^-2)
cplx second_order(double g1, double g2, cplx zi) {
    const section_denominator d = denominator_of_section(g1, g2);
    const cplx zi2 = zi * zi;
    return (d.d2 + d.d1 * zi + zi2) / (1.0 + d.d1 * zi + d.d2 * zi2);
}

}  // namespace

double angle_of(double freq, double freq_sampling) { return TWO_PI * freq / freq_sampling; }

void branch_responses(const lattice& l, double theta, cplx& a1, cplx& a2) {
    const cplx zi = std::polar(1.0, -theta);
    a1 = first_order(l.gamma[0], zi);
    a2 = 1.0;
    for (int i = 1; i <= section_count(l.order); ++i) {
        const cplx h = second_order(l.gamma[outer_adaptor(i)], l.gamma[inner_adaptor(i)], zi);
        (branch_of_section(i) == 1 ? a1 : a2) *= h;
    }
}

double lattice_gain(const lattice& l, double theta, bool highpass) {
    cplx a1, a2;
    branch_responses(l, theta, a1, a2);
    return std::abs(highpass ? (a1 - a2) / 2.0 : (a1 + a2) / 2.0);
}

namespace {

// The floor of |H|: the attenuation stays finite at a transmission zero.
constexpr double GAIN_FLOOR = 1e-15;


// A second-order section with denominator D(z) = 1 + d1 z^-1 + d2 z^-2 has
// the response z^-2 conj(D) / D on the unit circle, which is conj(E) / E
// with E = z D = (1 + d2) cos + d1 + j (1 - d2) sin: no double angle. With
// d1 = gamma2 (gamma1 - 1) and d2 = -gamma1 that is
//   E = (1 - gamma1) (cos - gamma2) + j (1 + gamma1) sin,
// and cos - gamma2 is written without cancellation from the half angle:
// (1 - gamma2) - 2 sin^2(theta/2) for gamma2 >= 0, 2 cos^2(theta/2) -
// (1 + gamma2) below. Near z = 1 and z = -1, where the poles of a narrow
// band crowd, cos(theta) itself has lost the digits that hold the phase;
// here every factor keeps them (1 - gamma1, 1 + gamma1 and 1 -+ gamma2 are
// exact where they are small, and take the lattice's residuals: the digits
// of a printed gamma beyond its double). Products commute, so each branch's sections
// are taken in two runs, one for each form. A branch is then conj(P) / P
// with P the product of its E, times z^-1 conj(D0) / D0 for the
// first-order section (D0 = 1 - gamma0 z^-1, likewise written
// (1 - gamma0) + gamma0 2 sin^2 or (1 + gamma0) - gamma0 2 cos^2) in
// branch one: one complex multiplication per section and point, one
// division at the end, and the branches' relative phase is z^-1. The
// products are scaled back to a magnitude near one as they go (below); a
// point where one still leaves the range is evaluated by the definition.
struct section_factor {
    // 1 - gamma1, 1 + gamma1, and 1 - gamma2 or 1 + gamma2; for the
    // first-order section 1 - gamma0, 1 + gamma0 and gamma0.
    double outer_minus, outer_plus, inner;
};

// The sections of one branch: those whose inner gamma is at least zero
// first (Re E = (1 - gamma1) ((1 - gamma2) - versine)), then the others
// (Re E = (1 - gamma1) (coversine' - (1 + gamma2)), coversine' = 1 + cos).
struct branch_sections {
    section_factor at[GAMMA_CAPACITY / 2];
    int rising, count;  // sections [0, rising) of the first form
};

}  // namespace

double attenuation_db(const lattice& l, double theta, bool highpass) {
    double a = 0;
    attenuation_grid(l, highpass, &theta, 1, &a);
    return a;
}

double attenuation_of_gain_squared(double gain2) {
    return -10 * std::log10(gain2 > GAIN_FLOOR * GAIN_FLOOR ? gain2 : GAIN_FLOOR * GAIN_FLOOR);
}

// The loops over points are what the vector units do best; with GCC on
// x86-64 the kernel is also compiled for AVX2 units and that copy is taken
// where the C library reports them usable (it has asked the processor once
// already; asking again costs a trap to the hypervisor per question on a
// virtual machine). Both copies do the same IEEE operations (no fused
// multiply-add), so they give the same bits.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(WDF_PORTABLE_KERNEL) && \
    __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(CPU_FEATURE_ACTIVE)  // glibc 2.33 on
#define WDF_AVX2_COPY 1
#define WDF_INLINE __attribute__((always_inline)) inline
#else
#define WDF_AVX2_COPY 0
#define WDF_INLINE inline
#endif

namespace {

// Points evaluated together: a vector of doubles (four for AVX2 units,
// two for the SSE2 ones every x86-64 has), two vectors so that two
// independent chains of multiplications keep the units busy. A group's
// products stay in registers through all the sections of a branch.
typedef double lanes2 __attribute__((vector_size(2 * sizeof(double))));
typedef long long mask2 __attribute__((vector_size(2 * sizeof(long long))));
typedef double lanes4 __attribute__((vector_size(4 * sizeof(double))));
typedef long long mask4 __attribute__((vector_size(4 * sizeof(long long))));

// The most points of any group.
constexpr int GROUP_CAPACITY = 8;

template <class V>
struct branch_product {
    V re[2], im[2];
};

// The renormalized products stay far inside the double range; outside this
// one the squares could overflow.
constexpr double SCALE_LOW = 1e-120, SCALE_HIGH = 1e120;

// One group of two vectors of points, given by the sine and cosine of
// half their angles: |H|^2 into out, the products' scale into scale.
// Returns whether every scale is in range.
template <class V, class M>
WDF_INLINE bool gain_squared_group(const branch_sections& one, const branch_sections& two, const section_factor& first,
                                   bool first_rising, double sign, const double* sh_in, const double* ch_in,
                                   double* out, double* scale) {
    constexpr int LANES = sizeof(V) / sizeof(double);
    V sh[2], ch[2], c[2], s[2], vers[2], cover[2];
    std::memcpy(sh, sh_in, sizeof sh);
    std::memcpy(ch, ch_in, sizeof ch);
    for (int h = 0; h < 2; ++h) {
        vers[h] = 2 * sh[h] * sh[h];   // 1 - cos
        cover[h] = 2 * ch[h] * ch[h];  // 1 + cos
        c[h] = ch[h] * ch[h] - sh[h] * sh[h];
        s[h] = 2 * sh[h] * ch[h];
    }
    branch_product<V> p1, p2;
    for (int h = 0; h < 2; ++h) {
        // D0 with z^-1 = cos - j sin: 1 - gamma0 cos + j gamma0 sin.
        p1.re[h] = first_rising ? first.outer_minus + first.inner * vers[h] : first.outer_plus - first.inner * cover[h];
        p1.im[h] = first.inner * s[h];
        p2.re[h] = V{} + 1;
        p2.im[h] = V{};
    }
    const auto times = [](branch_product<V>& p, int h, const V& er, const V& ei) {
        const V r = p.re[h] * er - p.im[h] * ei;
        p.im[h] = p.re[h] * ei + p.im[h] * er;
        p.re[h] = r;
    };
    // Only the direction of P counts: it is scaled back to a magnitude
    // near one after every RENORMALIZE sections and at the end (both parts
    // by one factor, so its angle moves by an ulp at most). A factor near
    // its pole on a narrow band is as small as 1e-14, and their product
    // would leave the range of a double long before the last section.
    constexpr int RENORMALIZE = 4;
    const auto normalize = [](branch_product<V>& p, int h) {
        M re_bits, im_bits;  // |re| + |im|: the sign bits cleared
        std::memcpy(&re_bits, &p.re[h], sizeof re_bits);
        std::memcpy(&im_bits, &p.im[h], sizeof im_bits);
        re_bits &= M{} + 0x7fffffffffffffffLL;
        im_bits &= M{} + 0x7fffffffffffffffLL;
        V re_size, im_size;
        std::memcpy(&re_size, &re_bits, sizeof re_size);
        std::memcpy(&im_size, &im_bits, sizeof im_size);
        const V inverse = 1 / (re_size + im_size);
        p.re[h] = p.re[h] * inverse;
        p.im[h] = p.im[h] * inverse;
    };
    const auto multiply = [&](branch_product<V>& p, const branch_sections& b) {
        for (int i = 0; i < b.count; ++i) {
            const section_factor& f = b.at[i];
            if (i < b.rising)
                for (int h = 0; h < 2; ++h) times(p, h, f.outer_minus * (f.inner - vers[h]), f.outer_plus * s[h]);
            else
                for (int h = 0; h < 2; ++h) times(p, h, f.outer_minus * (cover[h] - f.inner), f.outer_plus * s[h]);
            if (i % RENORMALIZE == RENORMALIZE - 1)
                for (int h = 0; h < 2; ++h) normalize(p, h);
        }
        for (int h = 0; h < 2; ++h) normalize(p, h);
    };
    multiply(p1, one);
    multiply(p2, two);
    // A1 + A2 = z^-1 conj(P1)^2 / m1 + conj(P2)^2 / m2 with m = |P|^2, so
    // |H|^2 = |z^-1 conj(P1)^2 m2 + conj(P2)^2 m1|^2 / (4 m1^2 m2^2): one
    // division per point. The high-pass output subtracts the second
    // branch, an exact sign.
    M in_range = M{} - 1;
    for (int h = 0; h < 2; ++h) {
        const V m1 = p1.re[h] * p1.re[h] + p1.im[h] * p1.im[h];
        const V m2 = p2.re[h] * p2.re[h] + p2.im[h] * p2.im[h];
        const V ar = p1.re[h] * p1.re[h] - p1.im[h] * p1.im[h], ai = -2 * p1.re[h] * p1.im[h];
        const V br = p2.re[h] * p2.re[h] - p2.im[h] * p2.im[h], bi = -2 * p2.re[h] * p2.im[h];
        const V hr = (ar * c[h] + ai * s[h]) * m2 + sign * br * m1;
        const V hi = (ai * c[h] - ar * s[h]) * m2 + sign * bi * m1;
        const V den = m1 * m2;
        const V q = (hr * hr + hi * hi) / (4 * den * den);
        std::memcpy(out + h * LANES, &q, sizeof q);
        std::memcpy(scale + h * LANES, &den, sizeof den);
        in_range &= (den > SCALE_LOW) & (den < SCALE_HIGH);
    }
    long long all = -1;
    for (int k = 0; k < LANES; ++k) all &= in_range[k];
    return all != 0;
}

template <class V, class M>
WDF_INLINE void gain_squared_points(const lattice& l, bool highpass, const double* sin_half, const double* cos_half,
                                    int count, double* gain2) {
    constexpr int GROUP = 2 * static_cast<int>(sizeof(V) / sizeof(double));
    static_assert(GROUP <= GROUP_CAPACITY, "a group fits its buffers");
    // Each branch's sections, those of either form together.
    branch_sections one{}, two{};
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 1; i <= section_count(l.order); ++i) {
            const double g1 = l.gamma[outer_adaptor(i)], g2 = l.gamma[inner_adaptor(i)];
            const double r1 = l.residual[outer_adaptor(i)], r2 = l.residual[inner_adaptor(i)];
            if ((g2 >= 0) != (pass == 0)) continue;
            branch_sections& b = branch_of_section(i) == 1 ? one : two;
            // 1 - g and 1 + g are exact where small; the residual then
            // brings in the digits beyond the double.
            b.at[b.count++] = {(1 - g1) - r1, (1 + g1) + r1, g2 >= 0 ? (1 - g2) - r2 : (1 + g2) + r2};
        }
        if (pass == 0) one.rising = one.count, two.rising = two.count;
    }
    // The first-order section: 1 - gamma0, 1 + gamma0 and gamma0 itself.
    const double g0 = l.gamma[0], sign = highpass ? -1.0 : 1.0;
    const section_factor first{(1 - g0) - l.residual[0], (1 + g0) + l.residual[0], g0};

    double scale[GROUP_CAPACITY];
    for (int start = 0; start < count; start += GROUP) {
        const int n = count - start < GROUP ? count - start : GROUP;
        const double* sh = sin_half + start;
        const double* ch = cos_half + start;
        double* out = gain2 + start;
        double sh_tail[GROUP_CAPACITY], ch_tail[GROUP_CAPACITY], out_tail[GROUP_CAPACITY];
        bool in_range;
        if (n < GROUP) {
            // The last points, padded with z = 1.
            for (int k = 0; k < GROUP; ++k) sh_tail[k] = k < n ? sh[k] : 0, ch_tail[k] = k < n ? ch[k] : 1;
            in_range = gain_squared_group<V, M>(one, two, first, g0 >= 0, sign, sh_tail, ch_tail, out_tail, scale);
            for (int k = 0; k < n; ++k) out[k] = out_tail[k];
        } else {
            in_range = gain_squared_group<V, M>(one, two, first, g0 >= 0, sign, sh, ch, out, scale);
        }
        if (in_range) continue;
        // A point whose products left the range is evaluated by the definition.
        for (int k = 0; k < n; ++k) {
            if (scale[k] > SCALE_LOW && scale[k] < SCALE_HIGH) continue;
            const double gain = lattice_gain(l, 2 * std::atan2(sh[k], ch[k]), highpass);
            out[k] = gain * gain;
        }
    }
}

#if WDF_AVX2_COPY
// Read once, as the program starts: the C library's answer does not change.
const bool AVX2_USABLE = CPU_FEATURE_ACTIVE(AVX2);

__attribute__((target("avx2"))) void gain_squared_avx2(const lattice& l, bool highpass, const double* sin_half,
                                                       const double* cos_half, int count, double* gain2) {
    gain_squared_points<lanes4, mask4>(l, highpass, sin_half, cos_half, count, gain2);
}
#endif

}  // namespace

void gain_squared_grid(const lattice& l, bool highpass, const double* sin_half, const double* cos_half, int count,
                       double* gain2) {
#if WDF_AVX2_COPY
    if (AVX2_USABLE) return gain_squared_avx2(l, highpass, sin_half, cos_half, count, gain2);
#endif
    gain_squared_points<lanes2, mask2>(l, highpass, sin_half, cos_half, count, gain2);
}

void attenuation_grid(const lattice& l, bool highpass, const double* theta, int count, double* attn_db) {
    constexpr int BLOCK = 256;
    double c[BLOCK], s[BLOCK];
    for (int start = 0; start < count; start += BLOCK) {
        const int n = count - start < BLOCK ? count - start : BLOCK;
        for (int k = 0; k < n; ++k) {
            s[k] = std::sin(theta[start + k] / 2);
            c[k] = std::cos(theta[start + k] / 2);
        }
        gain_squared_grid(l, highpass, s, c, n, attn_db + start);
        for (int k = 0; k < n; ++k) attn_db[start + k] = attenuation_of_gain_squared(attn_db[start + k]);
    }
}

lattice lattice_of_values(int order, const double* gamma, const double* residual) {
    lattice l{};
    l.order = order;
    for (int i = 0; i < order; ++i) l.gamma[i] = gamma[i], l.residual[i] = residual ? residual[i] : 0;
    return l;
}

lattice lattice_of_gammas(const design_state& s) {
    lattice l{};
    l.order = static_cast<int>(s.N);
    for (int i = 0; i < l.order; ++i) l.gamma[i] = gamma_of(s, i);
    return l;
}

lattice lattice_of_digit_rows(int order, const int* adaptor_type, const int (*rows)[ROW_DIGITS], int bits) {
    lattice l{};
    l.order = order;
    for (int i = 0; i < order; ++i) l.gamma[i] = gamma_from_adaptor(adaptor_type[i], word_value(rows[i], bits));
    return l;
}

lattice lattice_of_words(const design_state& s) {
    return lattice_of_digit_rows(static_cast<int>(s.N), s.adaptor_type, s.bin_array, word_length(s));
}

lattice lattice_of_words(const lattice_design& d) { return lattice_of_digit_rows(d.order, d.adaptor_type, d.bin, d.bits); }

}  // namespace wdf
