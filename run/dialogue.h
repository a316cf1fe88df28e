// The ten-prompt console dialogue.
#pragma once

#include <cstdio>

#include "common/design_state.h"

namespace wdf {

// Writes each prompt to `out`, then reads its answer from `in` as one
// whitespace-delimited token, so the answers may come on one line or ten.
// An answer that cannot be read as its kind, one longer than TOKEN_BOUND
// (refused as soon as the bound is passed), input that ends early, or a
// prompt that cannot be written is refused with one message on `err`; then
// false is returned. Input after the tenth answer is ignored with a note on
// `err`.
bool read_dialogue(design_state& s, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace wdf
