// wdf_rtl: the lattice of a coefficient report in fixed point.
#pragma once

#include <cstdio>

namespace wdf {

// Exit status 0 when done, 2 for any error. A mode that prints to `out`
// refuses to start when `out_closed` (the standard output was closed).
int rtl_main(int argc, char** argv, std::FILE* out, std::FILE* err, bool out_closed = false);

// The program on the standard streams.
int rtl_program(int argc, char** argv);

}  // namespace wdf
