// The lattice's transfer function in the forms other tools read. Branch one
// is A1(z) = (-g0 + z^-1) / (1 - g0 z^-1) times its second-order sections,
// branch two the product of the others, each section
//   (d2 + d1 z^-1 + z^-2) / (1 + d1 z^-1 + d2 z^-2),  d1 = g2 (g1 - 1), d2 = -g1
// (g1 its outer gamma, g2 its inner one), and H(z) = (A1(z) + A2(z)) / 2 for
// the low-pass output, (A1(z) - A2(z)) / 2 for the high-pass one.
#pragma once

#include <array>
#include <complex>
#include <string>
#include <vector>

#include "analysis/lattice_response.h"

namespace wdf {

struct transfer_function {
    // H(z) = b(z^-1) / a(z^-1), both of degree `order`, a[0] = 1.
    std::vector<double> b, a;
    // H(z) = gain * prod (z - zeros[i]) / prod (z - poles[i]): conjugates
    // adjacent, the poles as the sections hold them; one zero fewer than
    // the poles for each at infinity (words that make the numerator's
    // outer coefficients zero).
    std::vector<std::complex<double>> zeros, poles;
    double gain;
    // Second-order sections as scipy's sos rows (b0 b1 b2 a0 a1 a2), a0 = 1:
    // one for each of the lattice's sections, its denominator the section's
    // own; the first-order one last with b2 = a2 = 0, the gain in the first.
    std::vector<std::array<double, 6>> sos;
};

// The transfer function of the low-pass or high-pass output of `l`, its
// residuals taken with the gammas. The zeros are found on the unit circle
// where the branches' phases differ by pi (low-pass) or 0 (high-pass), the
// rest at z = -1 (z = 1), or, where that misses the lattice more (words
// that move zeros off the circle, gammas whose rounding spreads them into
// a cluster), the numerator's roots. False with `error` only where neither
// reproduces the lattice; b and a are filled even then.
bool transfer_of(const lattice& l, bool highpass, transfer_function& t, std::string& error);

// The forms as CSV: "sos" rows b0,b1,b2,a0,a1,a2; "zpk" rows kind,real,imag
// (kind zero, pole or gain); "ba" rows b,a from z^0 down. Every number with
// 17 significant digits.
enum transfer_form : int { FORM_SOS, FORM_ZPK, FORM_BA };
constexpr const char* TRANSFER_FORM_NAMES[] = {"sos", "zpk", "ba"};
std::string transfer_csv(const transfer_function& t, transfer_form form);

}  // namespace wdf
