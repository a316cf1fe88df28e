// From the typed answers to the checked, realized design: the one pipeline
// the run, the tests, the fuzzer and the tools all go through.
#pragma once

#include <cstdio>

#include "common/refusal.h"

#include "common/design_state.h"

namespace wdf {

enum design_outcome : int {
    DESIGN_DONE,          // gammas, adaptors, alphas and both words filled
    DESIGN_UNKNOWN_NAME,  // the design name selects no approximation; N is 0
    DESIGN_REFUSED,       // one refusal line was added to `m`
};

// Takes the ten answers in `s` (and s.console for the Chebyshev order line,
// stdout if null): checks them, derives the tolerance scheme, runs the
// selected approximation, checks its coefficients and its response against
// the scheme as typed (one that misses it gets its chains in double, then
// the design ladder of run/design_ladder.h), then assigns the adaptors and
// expands the words.
design_outcome design_filter(design_state& s, message_list& m);

}  // namespace wdf
