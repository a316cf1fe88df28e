// wdf_rtl on a chain file: each stage in fixed point at its own rate, the
// summary of every stage and of the chain, and the chain's bit-true stream.
#pragma once

#include <cstdio>

#include "rtl_tool/rtl_options.h"

namespace wdf {

// Exit status 0, or 2 after a refusal on `err`.
int run_rtl_chain(const rtl_options& o, std::FILE* out, std::FILE* err);

}  // namespace wdf
