// The designer's report file, Coeff.dat, written as every output file is
// (common/output_file.h): replaced atomically where its links lead, its
// permission bits kept, its temporary file removed by an ending signal. Its
// failures are told in the designer's own words.
#pragma once

#include <cstdio>

#include "common/output_file.h"

namespace wdf {

using report_file = output_file;

// Creates the temporary file beside the file `name` leads to. False after a
// refusal on `err`.
bool open_report_file(report_file& r, const char* name, std::FILE* err);

// Flushes, syncs and closes the temporary file, then renames it over the
// target. False after a refusal on `err`; the temporary file is then removed.
bool commit_report_file(report_file& r, std::FILE* err);

}  // namespace wdf
