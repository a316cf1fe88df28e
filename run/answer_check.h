// The typed answers checked for sense before anything is designed: a scheme
// that makes no filter is refused in the user's own terms.
#pragma once

#include <cstdio>

#include "common/design_state.h"

namespace wdf {

// Checks the typed answers (before the high-pass exchange). Writes one
// refusal to `err` and returns false on the first answer that makes the
// design meaningless.
bool check_answers(const design_state& s, std::FILE* err);

// Notes on `err`, one line each, on answers that are taken as they stand but
// may not give what was meant (no fraction digits for zero or fewer bits).
void question_answers(const design_state& s, std::FILE* err);

}  // namespace wdf
