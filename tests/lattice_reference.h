// The lattice's output by the definition of its branches, carried in long
// double: a reference apart from the batch kernel every check uses.
#pragma once

#include <complex>

#include "analysis/lattice_response.h"
#include "realization/lattice_sections.h"

namespace wdf {

// (A1 + A2) / 2, or (A1 - A2) / 2 for the high-pass, at the angle theta.
inline std::complex<long double> output_by_definition(const lattice& l, long double theta, bool highpass) {
    using cplx = std::complex<long double>;
    const cplx zi = std::polar(1.0L, -theta);
    const long double g0 = l.gamma[0];
    cplx a1 = (-g0 + zi) / (1.0L - g0 * zi), a2 = 1.0L;
    for (int i = 1; i <= section_count(l.order); ++i) {
        const long double g1 = l.gamma[outer_adaptor(i)], b = l.gamma[inner_adaptor(i)] * (g1 - 1);
        const cplx section = (-g1 + b * zi + zi * zi) / (1.0L + b * zi - g1 * zi * zi);
        (branch_of_section(i) == 1 ? a1 : a2) *= section;
    }
    return (highpass ? a1 - a2 : a1 + a2) / 2.0L;
}

}  // namespace wdf
