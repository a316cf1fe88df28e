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

// One step of the selectivity chain, x^2 + sqrt(x^4 - 1).
double selectivity_step(double x);

}  // namespace wdf
