/*
 * Holds the fixed report texts of the three approximations in one table, searched by typed word,
 * by kind or by report line, and spells digit rows as text. A lookup returns a pointer into that
 * static table, or null when no row matches.
 */
#include "run/report_layout.h"

#include <cstring>

namespace wdf {

namespace {

// In the order the design name is compared with the words.
const approximation APPROXIMATIONS[] = {
    {FILTER_BUTTER, "Butter", "The Filter is Butterworth\n", REPORT_COEFFICIENTS, "Butterworth"},
    {FILTER_CHEBY, "Cheby", "The Filter is Chebyshev\n", REPORT_COEFFICIENTS, "Chebyshev"},
    {FILTER_ELLIP, "Ellip", "The Filter is Elliptical\n", REPORT_GAMMA_COEFFICIENTS, "elliptic"},
};

}  // namespace

const approximation* approximation_named(const char* word) {
    for (const approximation& a : APPROXIMATIONS)
        if (std::strcmp(word, a.word) == 0) return &a;
    return nullptr;
}

const approximation* approximation_of(int kind) {
    for (const approximation& a : APPROXIMATIONS)
        if (a.kind == kind) return &a;
    return nullptr;
}

// The match includes the newline, so a line stripped of it finds nothing.
const approximation* approximation_of_line(const char* report_line) {
    for (const approximation& a : APPROXIMATIONS)
        if (std::strcmp(report_line, a.report_line) == 0) return &a;
    return nullptr;
}

// Digit 0 of the row is skipped: with len 3, digits 1, 0, -1 at indices 1 to 3 give the head and
// then "10-1".
void format_word(char* out, std::size_t size, const int* digits, int len) {
    std::size_t n = 0;
    auto put = [&](char c) {
        // Keeps one byte for the terminator; characters beyond that are dropped.
        if (n + 1 < size) out[n++] = c;
    };
    for (const char* h = WORD_HEAD; *h; ++h) put(*h);
    for (int j = 1; j <= len; ++j) {
        if (digits[j] < 0) put('-');
        put(digits[j] == 0 ? '0' : '1');
    }
    if (size > 0) out[n] = '\0';
}

}  // namespace wdf
