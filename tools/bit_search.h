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

// The non-zero CSD digits of each coefficient's word at one length.
struct digit_count {
    int per_coefficient[GAMMA_CAPACITY];
    int total;
};

// Truncated words are not monotone in quality: a length may meet the scheme
// where a longer one misses it. Both lengths that matter, 0 where there is
// none: the fewest fraction bits that meet the scheme, and the fewest from
// which every longer length up to MAX_FRAC_BITS meets it.
struct word_lengths {
    bool meets[MAX_FRAC_BITS + 1];  // per length 1 .. MAX_FRAC_BITS
    int fewest, fewest_safe;
    digit_count fewest_digits, safe_digits;
};

word_lengths search_word_lengths(const coefficient_report& r, const tolerance& t, int points);

// The fewest fraction bits (1 to 29) whose words meet the scheme, or 0.
int fewest_bits(const coefficient_report& r, const tolerance& t, int points);

// Both lengths and the non-zero CSD digits of each coefficient at each.
// Returns whether any length meets the scheme.
bool print_word_lengths(std::FILE* out, const coefficient_report& r, const word_lengths& w);

}  // namespace wdf
