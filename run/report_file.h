// The report file replaced atomically: written under a unique temporary name
// beside it, flushed to the disk, and renamed over it only when complete, so
// a failed run leaves an earlier report exactly as it was.
#pragma once

#include <cstdio>

namespace wdf {

struct report_file {
    char temp_name[64];
    std::FILE* fp;  // open between open_report_file and commit or discard
};

// Creates the temporary file beside `name` (in the current directory), with
// the mode a newly created file gets. False after a refusal on `err`.
bool open_report_file(report_file& r, const char* name, std::FILE* err);

// Flushes, syncs and closes the temporary file, then renames it over `name`.
// False after a refusal on `err`; the temporary file is then removed.
bool commit_report_file(report_file& r, const char* name, std::FILE* err);

// Closes and removes the temporary file, if it is still open.
void discard_report_file(report_file& r);

}  // namespace wdf
