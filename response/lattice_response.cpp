/*
 * Computes the magnitude response of a lattice and judges it against a tolerance scheme. The
 * lattice is built from a design's gammas or from its digit words, so the two can be compared.
 * measure sweeps both bands, going through attenuation_db and lattice_gain down to the section
 * formulas, and keeps the worst figure of each band; meets then holds these against the limits,
 * which scheme_of can supply. Nothing is kept between calls.
 */
#include "response/lattice_response.h"

#include <cmath>

#include "realization/realization.h"

namespace wdf {

namespace {

using cplx = std::complex<double>;

// (-g + z^-1) / (1 - g z^-1)
cplx first_order(double g, cplx zi) { return (-g + zi) / (1.0 - g * zi); }

// (-g1 + g2 (g1 - 1) z^-1 + z^-2) / (1 + g2 (g1 - 1) z^-1 - g1 z^-2)
cplx second_order(double g1, double g2, cplx zi) {
    // The middle coefficient is shared and the outer two change places between numerator and
    // denominator. This mirror symmetry makes the magnitude 1 on the unit circle.
    const double b = g2 * (g1 - 1);
    const cplx zi2 = zi * zi;
    return (-g1 + b * zi + zi2) / (1.0 + b * zi - g1 * zi2);
}

}  // namespace

void branch_responses(const lattice& l, double theta, cplx& a1, cplx& a2) {
    const cplx zi = std::polar(1.0, -theta);
    a1 = first_order(l.gamma[0], zi);
    a2 = 1.0;
    // Section i takes gammas 2i - 1 and 2i. Order 7 has 3 sections: section 2, with gammas 3 and
    // 4, joins gamma 0 in a1, and sections 1 and 3 go to a2.
    const int sections = (l.order - 1) / 2;
    for (int i = 1; i <= sections; ++i) {
        const cplx h = second_order(l.gamma[2 * i - 1], l.gamma[2 * i], zi);
        if (i % 2 == 0)
            a1 *= h;
        else
            a2 *= h;
    }
}

double lattice_gain(const lattice& l, double theta, bool highpass) {
    cplx a1, a2;
    branch_responses(l, theta, a1, a2);
    // At theta 0 both branches are 1, so the low-pass gain is 1 and the high-pass gain 0. At pi a1
    // is -1 and a2 still 1, which swaps the two.
    return std::abs(highpass ? (a1 - a2) / 2.0 : (a1 + a2) / 2.0);
}

double attenuation_db(const lattice& l, double theta, bool highpass) {
    const double gain = lattice_gain(l, theta, highpass);
    // The floor avoids the logarithm of zero and caps the attenuation at 300 dB.
    return -20 * std::log10(gain > 1e-15 ? gain : 1e-15);
}

// An alpha of 0.25 gives the gammas 0.75, 0.25, -0.25 and -0.75 for types 1 to 4.
double gamma_from_adaptor(int type, double alpha) {
    switch (type) {
        case 1: return 1 - alpha;
        case 2: return alpha;
        case 3: return -alpha;
        case 4: return alpha - 1;
        default: return alpha;  // type 0 carries the coefficient itself
    }
}

double word_value(const int* digits, int len) {
    double v = 0;
    // Starts at the last digit and halves after each addition, so digit j ends with the weight
    // 2^-j: digits 1, 0, 1 give 0.5, 0.25, then 0.625. digits[0] is not read.
    for (int j = len; j >= 1; --j) v = (v + digits[j]) / 2;
    return v;
}

lattice lattice_of_gammas(const design_state& s) {
    lattice l{};
    l.order = static_cast<int>(s.N);
    for (int i = 0; i < l.order; ++i) l.gamma[i] = s.gamma[i];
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

namespace wdf {

namespace {
constexpr double PI_D = 3.141592653589793238463;
constexpr double TWO_PI = 2 * PI_D;
}  // namespace

tolerance scheme_of(const design_state& s) {
    tolerance t{};
    t.highpass = is_highpass(s);
    t.freq_sampling = s.freq_sampling;
    t.freq_pass = s.freq_pass;
    t.freq_stop = s.freq_stop;
    t.attn_pass = s.attn_pass;
    t.attn_stop = s.attn_stop;
    if (is_birec(s)) {
        // The edge the design uses is the low-pass stop band edge: for a
        // high-pass that is the typed pass band edge.
        const double edge = t.highpass ? t.freq_pass : t.freq_stop;
        // Edge and mirror lie equally far from a quarter of the sampling frequency: sampling at 32
        // with an edge at 10 gives 6.
        const double mirror = t.freq_sampling / 2 - edge;
        // The pass band loss follows from the stop band alone and replaces the typed one: 40 dB
        // gives e2 = 9999 and a loss of about 0.00043 dB.
        const double e2 = std::pow(10.0, t.attn_stop / 10) - 1;  // epsilon_stop^2
        t.attn_pass = 10 * std::log10(1 + 1 / e2);
        if (t.highpass) {
            t.freq_pass = edge;
            t.freq_stop = mirror;
        } else {
            t.freq_pass = mirror;
            t.freq_stop = edge;
        }
    }
    return t;
}

// Takes points + 1 samples of each band; `points` is a divisor and must be at least 1.
achieved measure(const lattice& l, const tolerance& t, int points) {
    // Pass band and stop band as intervals of [0, f_sampling / 2].
    const double nyquist = t.freq_sampling / 2;
    const double pass_lo = t.highpass ? t.freq_pass : 0, pass_hi = t.highpass ? nyquist : t.freq_pass;
    const double stop_lo = t.highpass ? 0 : t.freq_stop, stop_hi = t.highpass ? t.freq_stop : nyquist;
    // The stop band figure starts above the 300 dB cap, so the first sample replaces it.
    achieved a{0, 1e300};
    for (int k = 0; k <= points; ++k) {
        // Cosine spacing: points crowd towards the band edges, where the
        // ripples of a sharp transition are narrowest; both edges are on it.
        const double u = (1 - std::cos(PI_D * k / points)) / 2;
        const double fp = pass_lo + (pass_hi - pass_lo) * u;
        const double fs = stop_lo + (stop_hi - stop_lo) * u;
        const double lp = attenuation_db(l, TWO_PI * fp / t.freq_sampling, t.highpass);
        const double ls = attenuation_db(l, TWO_PI * fs / t.freq_sampling, t.highpass);
        if (lp > a.pass_loss) a.pass_loss = lp;
        if (ls < a.stop_attn) a.stop_attn = ls;
    }
    return a;
}

}  // namespace wdf

namespace wdf {

// The two terms are equal at 10 dB: a figure of 40 dB is allowed 0.04 dB, one of 0.5 dB gets the
// floor of 0.01 dB.
double allowance_db(double figure_db) {
    const double relative = 0.001 * std::fabs(figure_db);
    return relative > 0.01 ? relative : 0.01;
}

bool meets(const achieved& a, const tolerance& t) {
    return a.pass_loss <= t.attn_pass + allowance_db(t.attn_pass) &&
           a.stop_attn >= t.attn_stop - allowance_db(t.attn_stop);
}

}  // namespace wdf
