// Reads a coefficient report back: the response, the approximation, the
// gammas, adaptor types, alphas and both digit words of every coefficient.
#pragma once

#include <cstdio>
#include <string>

#include "common/design_state.h"
#include "common/lattice_design.h"

namespace wdf {

// Parses the whole text of a report. On a malformed or truncated report
// returns false with `error` naming the line and what was expected there.
bool read_report(const std::string& text, lattice_design& r, std::string& error);

// Reads the report file at `path`; a file that cannot be read gives the
// system's reason, a malformed one the line, both prefixed with the path.
// A design context (report/design_context.h, what wdf_coeff --json writes)
// is read as the report it holds, its answers' text given in `answers`
// where asked for (a report leaves it empty).
bool load_report(const char* path, lattice_design& r, std::string& error, std::string* answers = nullptr);

// The values a report stands for, as the design that wrote it held them:
// the floats its decimals were printed from where every gamma and alpha is
// a float printed with 15 decimals (a single-precision design's report),
// else the decimals as read (an accurate design's, or a tool's words).
lattice_design designed_values(const lattice_design& r);

// The line the tools open with, naming the design a report holds:
// "<path>: <approximation> <response>, order N, K-bit coefficient words".
void print_report_design(std::FILE* out, const char* path, const lattice_design& r);

}  // namespace wdf
