// The three approximations. Each estimates its order first, then fills
// gamma[0] to gamma[N-1]: gamma[0] for the first-order section, gamma[2i-1]
// and gamma[2i] for second-order section i. A refusal recorded by the order
// estimate leaves N at 0 and no coefficient is computed.
#pragma once

#include "common/design_state.h"

namespace wdf {

void design_butterworth(design_state& s);
// Writes the unrounded order estimate to standard output.
void design_chebyshev(design_state& s);
void design_elliptic(design_state& s);

// Each design with its chains held in double throughout, for a scheme whose
// float chains lose so many digits that the design misses it (a very narrow
// transition, a very high attenuation); the order is the same and the
// coefficients are still rounded to float. The Chebyshev one writes no
// console line: the design it replaces has written it.
void design_butterworth_wide(design_state& s);
void design_chebyshev_wide(design_state& s);
void design_elliptic_wide(design_state& s);

}  // namespace wdf
