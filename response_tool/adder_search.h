// Coefficient words chosen for the scheme rather than cut from the alphas:
// every non-zero CSD digit of a word is an adder or subtractor of its
// multiplier-free realization, and a value a few units of the last place
// away, or a bit or two longer, often has fewer of them and meets the scheme
// as well.
#pragma once

#include <cstdint>
#include <cstdio>

#include "analysis/scheme_measure.h"
#include "report/report_reader.h"

namespace wdf {

// Bits beyond the safe length a chosen word may have, and the distance from
// its truncated value, in units of the safe length's last place, within
// which its values are searched.
constexpr int SEARCH_EXTRA_BITS = 3;
constexpr int SEARCH_UNITS = 32;

// The most lattices one search's descents evaluate against the scheme; they
// stop there with the best words found so far (a lattice of few
// coefficients is then searched wider, with a budget of its own).
constexpr int SEARCH_BUDGET = 40000;

struct chosen_words {
    int order;
    int safe_bits;   // the truncation the search starts from: the safe length
    int grid_bits;   // every value is n / 2^grid_bits
    int bits;        // the common length of the chosen words (the report's rows)
    std::int64_t truncated[GAMMA_CAPACITY], chosen[GAMMA_CAPACITY];  // on the grid
    int evaluations;
    bool graph;  // words cost their adder graphs' adders, not their CSD digits
    int budget;  // the most lattices the search could judge
};

// Non-zero digits of the canonical signed digit form of n >= 0.
int csd_weight(std::int64_t n);

// Significant fraction bits of n / 2^grid_bits: its word length.
int word_bits(std::int64_t n, int grid_bits);

// Searches from the truncated words at the safe length (which must meet the
// scheme) for the words with the fewest non-zero CSD digits in total that
// meet it, or with `graph` the fewest adders of their minimum adder graphs
// (each word's adders and one for each non-zero word): never more than the
// truncation. `progress`, when not
// null, gets a line about every second while the search runs longer than
// one. False when no length up to 29 bits is safe.
bool search_fewest_adders(const lattice_design& r, const tolerance& t, bool graph, chosen_words& w,
                          std::FILE* progress);

// The report of the chosen words, in the designer's layout: gamma lines the
// gammas they realize, the same adaptor types, alpha lines their values,
// the binary and CSD rows of all at the common length.
void chosen_report(const lattice_design& r, const chosen_words& w, lattice_design& out);

// Per coefficient and in total: the non-zero digits (or graph adders) truncated and chosen and
// the chosen word's length; then the figures the chosen words reach.
void print_chosen_words(std::FILE* out, const lattice_design& chosen, const chosen_words& w, const tolerance& t);

}  // namespace wdf
