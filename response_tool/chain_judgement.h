// wdf_response's judgement of a chain of half-band lattices, as a whole
// (chain/chain_measure.h measures it).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "analysis/lattice_response.h"
#include "analysis/scheme_measure.h"
#include "chain/chain.h"
#include "chain/chain_measure.h"

namespace wdf {

// The results for a script: the chain's scheme, its stages, both sets'
// figures and verdicts, and the exit status.
std::string chain_json_text(const char* path, const chain_scheme& c, const std::vector<chain_stage>& stages,
                            const achieved& exact, const achieved& words, int status);

// wdf_response on a chain file: the design line, both coefficient sets'
// figures against the chain's scheme. Exit status 0 both meet, 1 either misses.
int judge_chain(std::FILE* out, const char* path, const chain_scheme& c, const std::vector<chain_stage>& stages, int points);

}  // namespace wdf
