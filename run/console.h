// The console the design run writes to: every line reaches it before the
// report is replaced, and a console that cannot be written is a refusal.
#pragma once

#include <cstdio>

namespace wdf {

// Flushes `out`; when it cannot be written (a closed pipe, a full disk, a
// closed descriptor) writes one refusal with the system's reason to `err`
// and returns false.
bool flush_console(std::FILE* out, std::FILE* err);

}  // namespace wdf
