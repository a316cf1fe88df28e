// The ten-prompt console dialogue.
#pragma once

#include <cstdio>
#include <string>

#include "common/refusal.h"

#include "common/design_state.h"

namespace wdf {

// The answers as typed, one token each: the text the record's fields were
// read from (what wdf_coeff --json keeps).
struct answer_tokens {
    std::string token[ANSWER_COUNT];
};

// Writes each prompt to `out` (none where it is null), then reads its answer from `in` as one
// whitespace-delimited token, so the answers may come on one line or ten.
// An answer that cannot be read as its kind, one longer than TOKEN_BOUND
// (refused as soon as the bound is passed), input that ends early, or a
// prompt that cannot be written is refused with one message in `m`; then
// false is returned. Input after the tenth answer is ignored with a note in `m`.
// With `typed`, each answer read is kept there.
bool read_dialogue(design_state& s, std::FILE* in, std::FILE* out, message_list& m, answer_tokens* typed = nullptr);

}  // namespace wdf
