// The console the design run writes to: every line reaches it before the
// report is replaced, and a console that cannot be written is a refusal.
#pragma once

#include <cstdio>

#include "common/refusal.h"

namespace wdf {

// Flushes `out`; when it cannot be written (a closed pipe, a full disk, a
// closed descriptor) adds one refusal with the system's reason to `m`
// and returns false.
bool flush_console(std::FILE* out, message_list& m);

}  // namespace wdf
