// Checks that keep every design meaningful: the typed tolerance scheme before
// anything is computed, and the coefficients a design produced.
#pragma once

#include <cstdio>

#include "common/design_state.h"

namespace wdf {

// Checks the typed answers in the user's own terms (before the high-pass
// exchange). Writes one refusal to `err` and returns false on the first
// answer that makes the design meaningless.
bool check_tolerance_scheme(const design_state& s, std::FILE* err);

// Records a refusal when gamma[0] to gamma[N-1] holds a value that is not
// finite or has magnitude 1 or more: no adaptor realizes it.
void check_coefficients(design_state& s);

}  // namespace wdf
