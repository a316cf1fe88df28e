// The console the design run writes to: every line reaches it before the
// report is replaced, and a console that cannot be written is a refusal.
#pragma once

#include <cstdio>

namespace wdf {

// Flushes `out`; when it cannot be written (a closed pipe, a full disk, a
// closed descriptor) writes one refusal with the system's reason to `err`
// and returns false.
bool flush_console(std::FILE* out, std::FILE* err);

// Opens standard input, output and error on the null device where they are
// closed, so that no file the run opens later takes their descriptors and
// receives a prompt or a message.
void open_closed_standard_descriptors();

}  // namespace wdf
