// The lattice's output by the definition of its branches, carried in long
// double: a reference apart from the batch kernel every check uses.
#pragma once

#include <complex>

#include "analysis/lattice_response.h"

namespace wdf {

// (A1 + A2) / 2, or (A1 - A2) / 2 for the high-pass, at the angle theta.
inline std::complex<long double> output_by_definition(const lattice& l, long double theta, bool highpass) {
    using cplx = std::complex<long double>;
    const cplx zi = std::polar(1.0L, -theta);
    const long double g0 = l.gamma[0];
    cplx a1 = (-g0 + zi) / (1.0L - g0 * zi), a2 = 1.0L;
    // Written out here rather than through the library's own walk of the
    // sections: section i holds gammas 2i - 1 and 2i, and the even sections
    // join the first-order one in branch one.
    for (int i = 1; i <= (l.order - 1) / 2; ++i) {
        const long double g1 = l.gamma[2 * i - 1], b = l.gamma[2 * i] * (g1 - 1);
        const cplx section = (-g1 + b * zi + zi * zi) / (1.0L + b * zi - g1 * zi * zi);
        (i % 2 == 0 ? a1 : a2) *= section;
    }
    return (highpass ? a1 - a2 : a1 + a2) / 2.0L;
}

}  // namespace wdf
