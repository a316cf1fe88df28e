// wdf_rtl: the lattice of a coefficient report in fixed point.
#pragma once

#include <cstdio>

namespace wdf {

// Exit status 0 when done, 2 for any error.
int rtl_main(int argc, char** argv, std::FILE* out, std::FILE* err);

}  // namespace wdf
