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
// with E = z D = (1 + d2) cos + d1 + j (1 - d2) sin: no double angle, and
// the factors 1 + d2 = 1 - gamma1 and 1 - d2 = 1 + gamma1 are exact, so E
// keeps its digits near a pole on the circle where D loses them. A branch
// is then conj(P) / P with P the product of its E, times z^-1 conj(D0) / D0
// for the first-order section (D0 = 1 - gamma0 z^-1) in branch one: one
// complex multiplication per section and point, one division at the end,
// and the branches' relative phase is z^-1. The products stay far inside
// the double range for any stable lattice; a point where one does not is
// evaluated by the definition.
struct section_factor {
    double re_cos, re_const, im_sin;  // E = re_cos cos + re_const + j im_sin sin
};

}  // namespace

double attenuation_db(const lattice& l, double theta, bool highpass) {
    const double gain = lattice_gain(l, theta, highpass);
    return attenuation_of_gain_squared(gain * gain);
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

// The products stay far inside the double range for any stable lattice;
// outside this one the squares could overflow.
constexpr double SCALE_LOW = 1e-120, SCALE_HIGH = 1e120;

// One group of two vectors of points: |H|^2 into out, the products' scale
// into scale. Returns whether every scale is in range.
template <class V, class M>
WDF_INLINE bool gain_squared_group(const section_factor* one, int ones, const section_factor* two, int twos, double g0,
                                   double sign, const double* c_in, const double* s_in, double* out, double* scale) {
    constexpr int LANES = sizeof(V) / sizeof(double);
    V c[2], s[2];
    std::memcpy(c, c_in, sizeof c);
    std::memcpy(s, s_in, sizeof s);
    branch_product<V> p1, p2;
    for (int h = 0; h < 2; ++h) {
        p1.re[h] = 1 - g0 * c[h];  // D0 with z^-1 = cos - j sin
        p1.im[h] = g0 * s[h];
        p2.re[h] = V{} + 1;
        p2.im[h] = V{};
    }
    const auto multiply = [&c, &s](branch_product<V>& p, const section_factor* sec, int count) {
        for (int i = 0; i < count; ++i) {
            const double ec = sec[i].re_cos, e0 = sec[i].re_const, es = sec[i].im_sin;
            for (int h = 0; h < 2; ++h) {
                const V er = ec * c[h] + e0, ei = es * s[h];
                const V r = p.re[h] * er - p.im[h] * ei;
                p.im[h] = p.re[h] * ei + p.im[h] * er;
                p.re[h] = r;
            }
        }
    };
    multiply(p1, one, ones);
    multiply(p2, two, twos);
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
WDF_INLINE void gain_squared_points(const lattice& l, bool highpass, const double* cos_theta, const double* sin_theta,
                                    int count, double* gain2) {
    constexpr int GROUP = 2 * static_cast<int>(sizeof(V) / sizeof(double));
    static_assert(GROUP <= GROUP_CAPACITY, "a group fits its buffers");
    // Each branch's sections in the order of the lattice.
    section_factor one[GAMMA_CAPACITY / 2], two[GAMMA_CAPACITY / 2];
    int ones = 0, twos = 0;
    for (int i = 1; i <= section_count(l.order); ++i) {
        const section_denominator d = denominator_of_section(l.gamma[outer_adaptor(i)], l.gamma[inner_adaptor(i)]);
        (branch_of_section(i) == 1 ? one[ones++] : two[twos++]) = {1 + d.d2, d.d1, 1 - d.d2};
    }
    const double g0 = l.gamma[0], sign = highpass ? -1.0 : 1.0;

    double scale[GROUP_CAPACITY];
    for (int start = 0; start < count; start += GROUP) {
        const int n = count - start < GROUP ? count - start : GROUP;
        const double* c = cos_theta + start;
        const double* s = sin_theta + start;
        double* out = gain2 + start;
        double c_tail[GROUP_CAPACITY], s_tail[GROUP_CAPACITY], out_tail[GROUP_CAPACITY];
        bool in_range;
        if (n < GROUP) {
            // The last points, padded with z = 1.
            for (int k = 0; k < GROUP; ++k) c_tail[k] = k < n ? c[k] : 1, s_tail[k] = k < n ? s[k] : 0;
            in_range = gain_squared_group<V, M>(one, ones, two, twos, g0, sign, c_tail, s_tail, out_tail, scale);
            for (int k = 0; k < n; ++k) out[k] = out_tail[k];
        } else {
            in_range = gain_squared_group<V, M>(one, ones, two, twos, g0, sign, c, s, out, scale);
        }
        if (in_range) continue;
        // A point whose products left the range is evaluated by the definition.
        for (int k = 0; k < n; ++k) {
            if (scale[k] > SCALE_LOW && scale[k] < SCALE_HIGH) continue;
            const double gain = lattice_gain(l, std::atan2(s[k], c[k]), highpass);
            out[k] = gain * gain;
        }
    }
}

#if WDF_AVX2_COPY
// Read once, as the program starts: the C library's answer does not change.
const bool AVX2_USABLE = CPU_FEATURE_ACTIVE(AVX2);

__attribute__((target("avx2"))) void gain_squared_avx2(const lattice& l, bool highpass, const double* cos_theta,
                                                       const double* sin_theta, int count, double* gain2) {
    gain_squared_points<lanes4, mask4>(l, highpass, cos_theta, sin_theta, count, gain2);
}
#endif

}  // namespace

void gain_squared_grid(const lattice& l, bool highpass, const double* cos_theta, const double* sin_theta, int count,
                       double* gain2) {
#if WDF_AVX2_COPY
    if (AVX2_USABLE) return gain_squared_avx2(l, highpass, cos_theta, sin_theta, count, gain2);
#endif
    gain_squared_points<lanes2, mask2>(l, highpass, cos_theta, sin_theta, count, gain2);
}

void attenuation_grid(const lattice& l, bool highpass, const double* theta, int count, double* attn_db) {
    constexpr int BLOCK = 256;
    double c[BLOCK], s[BLOCK];
    for (int start = 0; start < count; start += BLOCK) {
        const int n = count - start < BLOCK ? count - start : BLOCK;
        for (int k = 0; k < n; ++k) {
            c[k] = std::cos(theta[start + k]);
            s[k] = std::sin(theta[start + k]);
        }
        gain_squared_grid(l, highpass, c, s, n, attn_db + start);
        for (int k = 0; k < n; ++k) attn_db[start + k] = attenuation_of_gain_squared(attn_db[start + k]);
    }
}

lattice lattice_of_values(int order, const double* gamma) {
    lattice l{};
    l.order = order;
    for (int i = 0; i < order; ++i) l.gamma[i] = gamma[i];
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

}  // namespace wdf
