// The chain file wdf_chain writes beside its stages' reports: the chain's
// scheme and, in signal order, each stage's rates, answers and report file
// (named relative to the chain file). The tools read a chain through it.
#pragma once

#include <string>
#include <vector>

#include "chain/chain.h"

namespace wdf {

// The file's text; `reports` the stages' report names as the file gives them.
std::string chain_json(const chain_scheme& c, const std::vector<chain_stage>& stages,
                       const std::vector<std::string>& reports);

// The chain file at `chain` and each stage's report beside it (its name
// without its extension, then _stageI.dat), all written as one, the way the
// tools write their files. `reports` gets the reports' paths. False after
// a refusal on `err` under `program`.
bool write_chain_files(const char* chain, const chain_scheme& c, const std::vector<chain_stage>& stages,
                       std::vector<std::string>& reports, const char* program, std::FILE* err);

// Whether a text is a chain file (a JSON object from wdf_chain), and
// whether the file at `path` is one.
bool is_chain_text(const std::string& text);
bool is_chain_file(const char* path);

// The chain of the file at `path`: its scheme, and each stage's report
// read (relative to the file's directory) and its scheme from its answers.
// False with `error` naming the file and what is wrong.
bool read_chain(const char* path, chain_scheme& c, std::vector<chain_stage>& stages, std::string& error);

}  // namespace wdf
