/*
 * Truncates a design's coefficients to a given number of fraction bits, counts the non-zero CSD
 * digits of the resulting words and reports which lengths meet a tolerance. The search runs first
 * and fills one report structure; the printer reads only that structure and the design's order. A
 * length of 0 in the structure means that no such length exists, and both halves test for it
 * before using the digit counts that belong to it.
 */
#include "response_tool/bit_search.h"

#include <memory>

#include "analysis/lattice_response.h"
#include "common/messages.h"
#include "realization/realization.h"

namespace wdf {

namespace {

digit_count digits_at(const lattice_design& r, int bits) {
    const auto words = std::make_unique<lattice_design>();
    words_of_length(designed_values(r), bits, *words);
    digit_count d{};
    for (int i = 0; i < r.order; ++i) {
        d.per_coefficient[i] = nonzero_digits(words->csd[i], bits);
        d.total += d.per_coefficient[i];
    }
    return d;
}

void print_digits(std::FILE* out, const lattice_design& r, const digit_count& d, const char* at) {
    std::fprintf(out, DIGITS_PER_COEFFICIENT, at);
    for (int i = 0; i < r.order; ++i) std::fprintf(out, " %d", d.per_coefficient[i]);
    std::fprintf(out, DIGITS_TOTAL, at, d.total);
}

// The lengths between the fewest and the safe one that miss, as runs:
// "6 to 10 and 12".
void print_misses(std::FILE* out, const word_lengths& w) {
    bool first = true;
    for (int b = w.fewest + 1; b < w.fewest_safe; ++b) {
        if (w.meets[b]) continue;
        int end = b;
        while (end + 1 < w.fewest_safe && !w.meets[end + 1]) ++end;
        // Looks ahead for a further miss after this run, since the joining text depends on it.
        // With a fewest length of 5, a safe one of 13 and misses at 6 to 10 and 12, the run 6 to
        // 10 sees the miss at 12 and is not last; the run 12 is.
        const bool last = [&] {
            for (int k = end + 1; k < w.fewest_safe; ++k)
                if (!w.meets[k]) return false;
            return true;
        }();
        std::fprintf(out, "%s", first ? "" : last ? LENGTHS_MISSING_LAST : LENGTHS_MISSING_JOIN);
        if (end > b)
            std::fprintf(out, LENGTHS_MISSING_RUN, b, end);
        else
            std::fprintf(out, "%d", b);
        first = false;
        // The loop's increment then lands on end + 1, which either meets the scheme or is the safe
        // length, so no run is printed twice.
        b = end;
    }
}

}  // namespace


word_length_report search_word_lengths(const lattice_design& r, const tolerance& t, int points) {
    word_length_report w{};
    // Assigns the base part only; the digit counts stay zero from the initialization until a
    // length is known to exist.
    static_cast<word_lengths&>(w) = lengths_that_meet(designed_values(r), t, points);
    if (w.fewest) w.fewest_digits = digits_at(r, w.fewest);
    if (w.fewest_safe) w.safe_digits = digits_at(r, w.fewest_safe);
    return w;
}

bool print_word_lengths(std::FILE* out, const lattice_design& r, const word_length_report& w) {
    if (w.fewest == 0) {
        std::fprintf(out, LENGTHS_NONE, MAX_FRAC_BITS);
        return false;
    }
    std::fprintf(out, LENGTHS_FEWEST, w.fewest);
    print_digits(out, r, w.fewest_digits, "");
    if (w.fewest_safe == w.fewest) {
        std::fprintf(out, LENGTHS_SAFE_SAME, LENGTHS_SAFE, MAX_FRAC_BITS, w.fewest_safe);
    } else if (w.fewest_safe == 0) {
        std::fprintf(out, LENGTHS_SAFE_NONE, LENGTHS_SAFE, MAX_FRAC_BITS, MAX_FRAC_BITS);
    } else {
        std::fprintf(out, LENGTHS_SAFE_OTHER, LENGTHS_SAFE, MAX_FRAC_BITS, w.fewest_safe, w.fewest);
        print_misses(out, w);
        // Counts single lengths, not runs, to choose between the singular and plural ending: 6 to
        // 10 and 12 counts as 6.
        int missing = 0;
        for (int b = w.fewest + 1; b < w.fewest_safe; ++b) missing += !w.meets[b];
        std::fprintf(out, LENGTHS_MISSING_END, missing == 1 ? LENGTHS_MISSES_ONE : LENGTHS_MISSES_MORE);
        char at[32];
        std::snprintf(at, sizeof at, DIGITS_AT, w.fewest_safe);
        print_digits(out, r, w.safe_digits, at);
    }
    return true;
}

}  // namespace wdf
