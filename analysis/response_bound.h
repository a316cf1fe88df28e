// How far the response of a lattice can be from that of a nearby one (the
// same filter with its coefficients rounded to words), and whether that
// alone shows it meets a scheme the nearby one was measured against.
#pragma once

#include "analysis/lattice_response.h"
#include "analysis/scheme_measure.h"

namespace wdf {

// An upper bound on |H_l - H_reference| at every frequency of the band, for
// the low-pass and the high-pass output alike; infinity where the lattices
// differ in order or a pole of either may lie on the band.
double response_change_bound(const lattice& reference, const lattice& l, const band& b, double freq_sampling);

// True when `l` meets the scheme as surely as the reference does: the
// reference's figures (`reference_figures`, the extremes its own search of
// the bands found), moved by the bound and by the rounding of computed
// responses, stay within the allowance in both bands. A search of `l` then
// finds it meets as well, unless it finds a lobe the reference's search
// missed. False decides nothing.
bool meets_near(const lattice& reference, const achieved& reference_figures, const lattice& l, const tolerance& t);

}  // namespace wdf
