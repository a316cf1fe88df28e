// wdf_response: checks a coefficient report against its tolerance scheme.
#pragma once

#include <cstdio>

namespace wdf {

// Exit status 0 when the exact gammas and the coefficient words both meet the
// scheme (or no scheme was given to judge), 1 when either misses it, 2 for
// any error. `in` is where --answers - reads the answers.
// Every mode prints to `out`: with `out_closed` (the standard output was
// closed) the run refuses to start.
int response_main(int argc, char** argv, std::FILE* in, std::FILE* out, std::FILE* err, bool out_closed = false);

// The program on the standard streams.
int response_program(int argc, char** argv);

}  // namespace wdf
