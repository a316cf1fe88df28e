// The typed answers checked for sense before anything is designed: a scheme
// that makes no filter is refused in the user's own terms.
#pragma once

#include <cstdio>

#include "common/refusal.h"

#include "common/design_state.h"

namespace wdf {

// Checks the typed answers (before the high-pass exchange). Writes one
// refusal to `m` and returns false on the first answer that makes the
// design meaningless.
// A band edge refused for a response word taken as LP that a high-pass would
// have accepted carries the note below as its hint.
bool check_answers(const design_state& s, message_list& m);

// Notes in `m`, one line each, on answers that are taken as they stand but
// may not give what was meant (no fraction digits for zero or fewer bits).
void question_answers(const design_state& s, message_list& m);

// One note in `m` for each of the response and structure words that is not
// one of its two exact words and so is taken as LP or Normal.
void note_defaulted_words(const design_state& s, message_list& m);

}  // namespace wdf
