// Reads a coefficient report back: the response, the approximation, the
// gammas, adaptor types, alphas and both digit words of every coefficient.
#pragma once

#include <cstdio>
#include <string>

#include "common/design_state.h"
#include "report/lattice_design.h"

namespace wdf {

// Parses the whole text of a report. On a malformed or truncated report
// returns false with `error` naming the line and what was expected there.
bool read_report(const std::string& text, lattice_design& r, std::string& error);

// Reads the report file at `path`; a file that cannot be read gives the
// system's reason, a malformed one the line, both prefixed with the path.
bool load_report(const char* path, lattice_design& r, std::string& error);

// Fills the order, adaptor types, alphas and gammas of a design record from
// a report: in float as the single-precision designs hold them, or in double
// (`wide`) when a report's values are not all floats printed with 15
// decimals (an accurate design's).
void coefficients_of_report(const lattice_design& r, design_state& s);

// The line the tools open with, naming the design a report holds:
// "<path>: <approximation> <response>, order N, K-bit coefficient words".
void print_report_design(std::FILE* out, const char* path, const lattice_design& r);

}  // namespace wdf
