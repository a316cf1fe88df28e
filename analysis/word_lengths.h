// Coefficient words of every length from a design's adaptor types and
// alphas, truncated exactly as the designer truncates them, and the lengths
// whose words meet a scheme. Truncated words are not monotone in quality: a
// length can meet a scheme that a longer one misses.
#pragma once

#include "analysis/scheme_measure.h"
#include "common/lattice_design.h"

namespace wdf {

// The design `d` with binary and CSD words of `bits` fraction bits, made by
// the designer's own expansion and recoding of its alphas.
void words_of_length(const lattice_design& d, int bits, lattice_design& words);

struct word_lengths {
    bool meets[MAX_FRAC_BITS + 1];  // per length 1 .. MAX_FRAC_BITS
    int fewest;       // the fewest fraction bits whose words meet the scheme, 0 if none
    int fewest_safe;  // the fewest from which every longer length up to 29 meets it, 0 if 29 misses
};

word_lengths lengths_that_meet(const lattice_design& d, const tolerance& t, int points_per_band);

}  // namespace wdf
