// From gamma coefficients to two-port adaptors, and from their alpha
// multipliers to the digit words of a fixed-point realization.
#pragma once

#include "common/design_state.h"

namespace wdf {

// Adaptor type 1 to 4 and alpha in (0, 0.5] for every gamma of magnitude
// below 1 other than 0; type 0 with alpha = gamma otherwise.
int adaptor_of(double gamma, double& alpha);
void assign_adaptors(design_state& s);

// Each alpha truncated to frac_bit_len fraction bits, most significant first.
void expand_binary(design_state& s);

// Canonical signed digit recoding of each binary word: digits -1, 0, 1, no
// two neighbours both non-zero, the same value as the binary word.
void recode_csd(design_state& s);

// Number of fraction digits a row really holds: frac_bit_len limited to the
// row capacity, and no digits for zero or negative lengths.
int word_length(const design_state& s);

}  // namespace wdf
