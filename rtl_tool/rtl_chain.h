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
// `judged`); `names` the stages' names the figures give. --data-bits auto:
// the fewest bits with which the chain, bit-true, reaches its alias
// attenuation both on the tones that fold onto the pass band and in its
// error on white noise, from the longest of the stages' own choices (that
// one in `stage_bits`). False after a refusal on `err`.
bool settle_chain(const rtl_options& o, const chain_scheme& c, const std::vector<chain_stage>& stages, bool judged,
                  const std::vector<std::string>& names, std::vector<std::unique_ptr<rtl_design>>& designs,
                  std::FILE* err, int* stage_bits = nullptr);

// The stages' models as --simulate runs them, in signal order.
std::vector<clocked_lattice> chain_models(const std::vector<std::unique_ptr<rtl_design>>& designs);

// The summary of the settled chain: each stage's, then the chain's figures
// (`stage_bits` the stages' own need where --data-bits was auto).
void print_chain_summary(const rtl_options& o, const chain_scheme& c, const std::vector<chain_stage>& stages,
                         const std::vector<std::unique_ptr<rtl_design>>& designs, int stage_bits, std::FILE* out);

// The chain's Verilog file, its top module o.module.
std::string chain_verilog(const rtl_options& o, const chain_scheme& c, const std::vector<chain_stage>& stages,
                          const std::vector<std::unique_ptr<rtl_design>>& designs);

// Exit status 0, or 2 after a refusal on `err`.
int run_rtl_chain(const rtl_options& o, std::FILE* out, std::FILE* err);

}  // namespace wdf
