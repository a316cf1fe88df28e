// From the typed tolerance scheme to the ripple factors, the band edges warped
// by the bilinear transform and the selectivity chain; and the order estimate
// the three approximations share, each with its own three constants.
#pragma once

#include "common/design_state.h"

namespace wdf {

void derive_tolerance_scheme(design_state& s);

// Fills order, order_int and N. An order that is not finite, negative or above
// MAX_ORDER is recorded as a refusal and leaves N at 0, so no design fills
// more coefficients than the record holds.
void estimate_order(design_state& s, float c1, float c2, float c3);

// The same estimate from constants that a float cannot hold (the elliptic
// selectivity chain of a very wide transition overflows float); the stored
// c1, c2, c3 are left as they are.
void estimate_order_wide(design_state& s, double c1, double c2, double c3);

// The design margin as the designs apply it: the typed margin, or its
// complement 1 - margin for a normal-structure high-pass, so that the margin
// keeps its sense relative to the typed bands.
double margin_weight(const design_state& s);

// One step of the selectivity chain, x^2 + sqrt(x^4 - 1).
double selectivity_step(double x);

}  // namespace wdf
