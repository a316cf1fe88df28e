/*
 * Tries word lengths from one fraction bit upward until the truncated coefficients meet the
 * scheme, then prints that length and its non-zero CSD digits. A report is turned into a design
 * record, the record is given words of one length, and the lattice of those words is measured. The
 * working records are static, so these functions must not run on two threads at once.
 */
#include "tools/bit_search.h"

#include "analysis/lattice_response.h"
#include "analysis/word_lengths.h"

namespace wdf {

namespace {

// The report's order, adaptor types and alphas as a design record.
void coefficients_of(const coefficient_report& r, design_state& s) {
    // Cleared first because the caller reuses one static record: alphas of an earlier,
    // higher-order report would otherwise remain.
    s = design_state{};
    s.N = static_cast<float>(r.order);
    for (int i = 0; i < r.order; ++i) {
        s.adaptor_type[i] = r.adaptor_type[i];
        s.alpha[i] = static_cast<float>(r.alpha[i]);
    }
}

}  // namespace

void words_of_length(const coefficient_report& r, int bits, design_state& s) {
    static design_state coeffs;
    coefficients_of(r, coeffs);
    words_of_length(coeffs, bits, s);
}

int nonzero_digits(const int* row, int bits) {
    int n = 0;
    // Digit 0 is skipped. The word 1 0 0 -1 (7/16 in four bits) counts 2.
    for (int j = 1; j <= bits; ++j) n += row[j] != 0;
    return n;
}

int fewest_bits(const coefficient_report& r, const tolerance& t, int points) {
    static design_state s;
    for (int bits = 1; bits <= MAX_FRAC_BITS; ++bits) {
        words_of_length(r, bits, s);
        if (meets_scheme(lattice_of_words(s), t, points)) return bits;
    }
    return 0;
}

bool print_fewest_bits(std::FILE* out, const coefficient_report& r, const tolerance& t, int points) {
    const int bits = fewest_bits(r, t, points);
    if (bits == 0) {
        std::fprintf(out, "no word length up to %d fraction bits meets the scheme\n", MAX_FRAC_BITS);
        return false;
    }
    // The search keeps its record to itself, so the words are made again at the length found.
    static design_state s;
    words_of_length(r, bits, s);
    std::fprintf(out, "fewest fraction bits that meet the scheme: %d\n", bits);
    std::fprintf(out, "non-zero CSD digits per coefficient:");
    int total = 0;
    for (int i = 0; i < r.order; ++i) {
        const int n = nonzero_digits(s.csd_array[i], bits);
        total += n;
        std::fprintf(out, " %d", n);
    }
    std::fprintf(out, "\ntotal non-zero CSD digits: %d\n", total);
    return true;
}

}  // namespace wdf
