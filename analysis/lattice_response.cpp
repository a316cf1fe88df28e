#include "analysis/lattice_response.h"

#include <cmath>

#include "realization/realization.h"

namespace wdf {

namespace {

using cplx = std::complex<double>;

constexpr double TWO_PI = 6.283185307179586476925;

// (-g + z^-1) / (1 - g z^-1)
cplx first_order(double g, cplx zi) { return (-g + zi) / (1.0 - g * zi); }

// (-g1 + g2 (g1 - 1) z^-1 + z^-2) / (1 + g2 (g1 - 1) z^-1 - g1 z^-2)
cplx second_order(double g1, double g2, cplx zi) {
    const double b = g2 * (g1 - 1);
    const cplx zi2 = zi * zi;
    return (-g1 + b * zi + zi2) / (1.0 + b * zi - g1 * zi2);
}

}  // namespace

double angle_of(double freq, double freq_sampling) { return TWO_PI * freq / freq_sampling; }

void branch_responses(const lattice& l, double theta, cplx& a1, cplx& a2) {
    const cplx zi = std::polar(1.0, -theta);
    a1 = first_order(l.gamma[0], zi);
    a2 = 1.0;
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
    return std::abs(highpass ? (a1 - a2) / 2.0 : (a1 + a2) / 2.0);
}

double attenuation_db(const lattice& l, double theta, bool highpass) {
    const double gain = lattice_gain(l, theta, highpass);
    return -20 * std::log10(gain > 1e-15 ? gain : 1e-15);
}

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
    for (int j = len; j >= 1; --j) v = (v + digits[j]) / 2;
    return v;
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
