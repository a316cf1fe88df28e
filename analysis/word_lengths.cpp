#include "analysis/word_lengths.h"

#include <memory>

#include "analysis/lattice_response.h"
#include "analysis/response_bound.h"
#include "realization/realization.h"

namespace wdf {

void words_of_length(const lattice_design& d, int bits, lattice_design& words) {
    words = d;
    words.bits = bits < 0 ? 0 : bits < MAX_FRAC_BITS ? bits : MAX_FRAC_BITS;
    for (int i = 0; i < d.order; ++i) {
        for (int j = 0; j < ROW_DIGITS; ++j) words.bin[i][j] = words.csd[i][j] = 0;
        binary_row(d.alpha[i], words.bits, words.bin[i]);
        csd_row(words.bin[i], words.bits, words.csd[i]);
    }
}

word_lengths lengths_that_meet(const lattice_design& d, const tolerance& t, int points_per_band) {
    // Large: on the heap.
    const auto words = std::make_unique<lattice_design>();
    // Words near enough to the gammas are judged by the gammas' figures and
    // how far the words can move the response; the others are searched.
    const lattice gammas = lattice_of_values(d.order, d.gamma);
    const achieved gamma_figures = measure(gammas, t, points_per_band);
    word_lengths found{};
    bool all_longer_meet = true;
    for (int bits = MAX_FRAC_BITS; bits >= 1; --bits) {
        words_of_length(d, bits, *words);
        const lattice l = lattice_of_words(*words);
        const bool met = meets_near(gammas, gamma_figures, l, t) || meets_scheme(l, t, points_per_band);
        found.meets[bits] = met;
        if (met) found.fewest = bits;
        all_longer_meet = all_longer_meet && met;
        if (all_longer_meet) found.fewest_safe = bits;
    }
    return found;
}

}  // namespace wdf
