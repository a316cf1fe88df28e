// The design run: the dialogue, the design pipeline, then the report written
// once, to a temporary file beside "Coeff.dat" and renamed over it only when
// complete, so a failed run leaves an earlier report as it was.
#pragma once

#include <cstdio>

#include "common/design_state.h"

namespace wdf {

// One run on the record `s`, which the caller owns and hands over all zero
// (design_state{}, or a record of static storage). Exit status 0 for a
// complete report; 1 after a refusal on `err` (an answer, the scheme, the
// design, the report file or an unknown design name).
int run_design(design_state& s, std::FILE* in, std::FILE* out, std::FILE* err);

// The program on the standard streams (closed ones opened on /dev/null, a
// closed pipe a write error rather than a signal): no argument runs the
// design; --help alone prints the answers, the report and the exit statuses
// (status 0); --answers A takes the answers from A, --json FILE writes the
// design's context to FILE beside the report (report/design_context.h);
// anything else is refused with a usage line (status 2).
int coeff_main(int argc, char** argv, design_state& s);

// The same on the streams given.
int coeff_main(int argc, char** argv, design_state& s, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace wdf
