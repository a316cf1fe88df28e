// The shortest coefficient words that still meet a scheme: words truncated
// from a report's alphas exactly as the designer truncates them.
#pragma once

#include <cstdio>

#include "analysis/scheme_measure.h"
#include "run/report_reader.h"

namespace wdf {

// The report's coefficients as a design record with words of `bits`
// fraction bits, made by the designer's own expansion and recoding.
void words_of_length(const coefficient_report& r, int bits, design_state& s);

// Non-zero digits of a word d[1] .. d[bits]: for a CSD word, the adders and
// subtractors of its multiplier-free realization.
int nonzero_digits(const int* row, int bits);

// The fewest fraction bits (1 to 29) whose words meet the scheme, or 0.
int fewest_bits(const coefficient_report& r, const tolerance& t, int points);

// The fewest bits and the non-zero CSD digits of each coefficient at that
// length. Returns whether any length meets the scheme.
bool print_fewest_bits(std::FILE* out, const coefficient_report& r, const tolerance& t, int points);

}  // namespace wdf
