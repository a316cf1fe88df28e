// Group delay of the lattice's output in samples.
#pragma once

#include "analysis/lattice_response.h"

namespace wdf {

// The group delay of either output at the normalized angle theta, in
// samples. With the branches' phases p1 and p2, the low-pass output is
// e^{j(p1+p2)/2} cos((p1-p2)/2) and the high-pass output the same with a
// sine, so wherever the output is not zero its group delay is the mean of
// the two branches' group delays; each branch's is the sum of its sections',
// a closed form of their gammas.
double group_delay(const lattice& l, double theta);

}  // namespace wdf
