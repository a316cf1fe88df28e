// The shortest coefficient words that still meet a scheme: words truncated
// from a report's alphas exactly as the designer truncates them.
#pragma once

#include <cstdio>

#include "analysis/scheme_measure.h"
#include "analysis/word_lengths.h"
#include "report/report_reader.h"

namespace wdf {

// The non-zero CSD digits of each coefficient's word at one length.
struct digit_count {
    int per_coefficient[GAMMA_CAPACITY];
    int total;
};

// Truncated words are not monotone in quality: a length may meet the scheme
// where a longer one misses it. Both lengths that matter (the fewest that
// meets, the fewest from which every longer one does), with the non-zero
// CSD digits at each.
struct word_length_report : word_lengths {
    digit_count fewest_digits, safe_digits;
};

word_length_report search_word_lengths(const lattice_design& r, const tolerance& t, int points);

// Both lengths and the non-zero CSD digits of each coefficient at each.
// Returns whether any length meets the scheme.
bool print_word_lengths(std::FILE* out, const lattice_design& r, const word_length_report& w);

}  // namespace wdf
