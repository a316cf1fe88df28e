// The report file replaced atomically: written under a unique temporary name
// beside it, flushed to the disk, and renamed over it only when complete, so
// a failed run leaves an earlier report exactly as it was.
//
// A report reached through symbolic links is replaced where the links lead,
// and an earlier report's permission bits are kept. While the temporary file
// exists, SIGINT, SIGTERM and SIGHUP remove it before they end the run as
// they ask, and SIGXFSZ is held off so that a file size limit is the write
// error it is ("File too large"), like a full disk.
#pragma once

#include <climits>
#include <cstdio>

namespace wdf {

struct report_file {
    char target[PATH_MAX];         // the file replaced: `name`, or where its links lead
    char temp_name[PATH_MAX + 8];  // target with ".XXXXXX" made unique
    std::FILE* fp;                 // open between open_report_file and commit or discard
};

// Creates the temporary file beside the file `name` leads to (`name` itself
// unless it is a symbolic link), with the earlier report's permission bits
// or else the mode a newly created file gets. False after a refusal on `err`.
bool open_report_file(report_file& r, const char* name, std::FILE* err);

// Flushes, syncs and closes the temporary file, then renames it over the
// target. False after a refusal on `err`; the temporary file is then removed.
bool commit_report_file(report_file& r, std::FILE* err);

// Closes and removes the temporary file, if it is still open.
void discard_report_file(report_file& r);

}  // namespace wdf
