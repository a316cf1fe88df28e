// The scheme a design was held to, from the ten answers it was made from,
// read and refused exactly as the designer reads and refuses them.
#pragma once

#include <cstdio>
#include <string>

#include "analysis/scheme_measure.h"
#include "common/design_state.h"
#include "report/report_reader.h"

namespace wdf {

// `source` is "-" (the answers on `in`), a file that exists, or else the
// answers themselves as one text. The designer's dialogue reads them and
// the designer's check of the answers checks them; each line either writes
// to the error stream (a refusal, a note) reaches `err` as
// "<program>: --answers: <the designer's text>". Answers for another
// response or approximation than the report's are refused too. Fills `t`
// with the scheme the designer held the design to; false after a refusal.
bool scheme_from_answers(const char* program, const char* source, std::FILE* in, const lattice_design& r,
                         tolerance& t, std::FILE* err);

// The same from the answers' text itself (a design context's), whatever
// file names it might spell.
bool scheme_from_answer_text(const char* program, const std::string& text, const lattice_design& r, tolerance& t,
                             std::FILE* err);

// The stream the answers of `source` (as above) come from, `owned` where the
// caller closes it; null after a refusal on `err`.
std::FILE* open_answers(const char* program, const char* source, std::FILE* in, bool& owned, std::FILE* err);

}  // namespace wdf
