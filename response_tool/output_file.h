// The files wdf_response writes: opened with the system's reason for a
// failure, closed with the reason for the first failed write.
#pragma once

#include <cstdio>

namespace wdf {

// Null after an error line on `err`.
std::FILE* open_output(const char* path, std::FILE* err);

// The system's reason for the first failure: of a write, of the last flush
// (a full device fails only there), or of the close. False after an error
// line on `err`. With `keep_open` (standard output) the stream is flushed,
// not closed.
bool close_output(std::FILE* f, const char* path, std::FILE* err, bool keep_open = false);

}  // namespace wdf
