/*
 * Rebuilds a design's words at each length, longest first, and tests the resulting lattice against
 * the scheme. The gammas' own lattice is measured once before the loop, so a band search runs only
 * for lengths those figures cannot settle.
 */
#include "analysis/word_lengths.h"

#include "analysis/lattice_response.h"
#include "analysis/response_bound.h"
#include "realization/realization.h"

namespace wdf {

void words_of_length(const design_state& coeffs, int bits, design_state& words) {
    // `words` must not be the same object as `coeffs`, or this reset erases the input before it is
    // copied.
    words = design_state{};
    words.N = coeffs.N;
    words.frac_bit_len = bits;
    const int n = static_cast<int>(coeffs.N);
    for (int i = 0; i < n; ++i) {
        words.adaptor_type[i] = coeffs.adaptor_type[i];
        words.alpha[i] = coeffs.alpha[i];
        words.alpha_wide[i] = coeffs.alpha_wide[i];
    }
    words.wide = coeffs.wide;
    expand_binary(words);
    recode_csd(words);
}

word_lengths lengths_that_meet(const design_state& coeffs, const tolerance& t, int points_per_band) {
    design_state words{};
    // Words near enough to the gammas are judged by the gammas' figures and
    // how far the words can move the response; the others are searched.
    const lattice gammas = lattice_of_gammas(coeffs);
    const achieved gamma_figures = measure(gammas, t, points_per_band);
    word_lengths found{};
    bool all_longer_meet = true;
    for (int bits = MAX_FRAC_BITS; bits >= 1; --bits) {
        words_of_length(coeffs, bits, words);
        const lattice l = lattice_of_words(words);
        const bool met = meets_near(gammas, gamma_figures, l, t) || meets_scheme(l, t, points_per_band);
        found.meets[bits] = met;
        // Each shorter success overwrites `fewest`, while the first miss freezes `fewest_safe`: if
        // 29 to 12 meet, 11 misses and 10 meets, they end as 10 and 12.
        if (met) found.fewest = bits;
        all_longer_meet = all_longer_meet && met;
        if (all_longer_meet) found.fewest_safe = bits;
    }
    return found;
}

}  // namespace wdf
