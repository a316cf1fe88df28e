// wdf_rtl on a chain file: each stage in fixed point at its own rate, the
// summary of every stage and of the chain, and the chain's bit-true stream.
#pragma once

#include <cstdio>

#include <memory>
#include <string>
#include <vector>

#include "chain/chain.h"
#include "rtl_tool/rtl_design.h"
#include "rtl_tool/rtl_options.h"

namespace wdf {

// Each stage settled as one half-band lattice at its rate change, with the
// options `o` (each stage's data word judged against its scheme where
// `judged`); `names` the stages' names the figures give. False after a
// refusal on `err`.
bool settle_chain(const rtl_options& o, const chain_scheme& c, const std::vector<chain_stage>& stages, bool judged,
                  const std::vector<std::string>& names, std::vector<std::unique_ptr<rtl_design>>& designs,
                  std::FILE* err);

// The stages' models as --simulate runs them, in signal order.
std::vector<clocked_lattice> chain_models(const std::vector<std::unique_ptr<rtl_design>>& designs);

// Exit status 0, or 2 after a refusal on `err`.
int run_rtl_chain(const rtl_options& o, std::FILE* out, std::FILE* err);

}  // namespace wdf
