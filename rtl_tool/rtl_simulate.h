// wdf_rtl --simulate: the bit-true model on a file of input samples.
#pragma once

#include <cstdint>
#include <cstdio>
#include <istream>
#include <string>
#include <vector>

#include "rtl_tool/rtl_design.h"

namespace wdf {

// Reads one input sample a line (a signed integer of the data word, spaces
// around it allowed). False after a refusal naming `name` and the line.
bool read_samples(std::istream& in, const char* name, int data_bits, std::vector<std::int64_t>& samples,
                  std::FILE* err);

// One output line per sample: the chosen output, or "low-pass high-pass".
void write_outputs(const lattice_words& l, const word_format& f, output_choice outputs,
                   const std::vector<std::int64_t>& samples, std::FILE* out);

// The whole mode: exit status 0, or 2 after a refusal.
int simulate_file(const rtl_design& d, const char* path, std::FILE* out, std::FILE* err);

}  // namespace wdf
