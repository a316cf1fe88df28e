#include "realization/realization.h"

namespace wdf {

int word_length(const design_state& s) {
    if (s.frac_bit_len <= 0) return 0;
    return s.frac_bit_len < MAX_FRAC_BITS ? s.frac_bit_len : MAX_FRAC_BITS;
}

// Doubling and removing the integer digit are exact in double, so the
// digits are the stored alpha's bits (a float's as well as a double's).
void binary_row(double alpha, int len, int* row) {
    row[0] = 0;
    const bool representable = alpha >= 0 && alpha < 1;
    double frac = alpha;
    for (int j = 1; j <= len; ++j) {
        if (!representable) {
            row[j] = 0;
            continue;
        }
        frac *= 2;
        row[j] = frac >= 1 ? 1 : 0;
        frac -= row[j];
    }
}

void expand_binary(design_state& s) {
    const int n = static_cast<int>(s.N);
    const int len = word_length(s);
    for (int i = 0; i < n; ++i) {
        if (s.wide) {
            binary_row(s.alpha_wide[i], len, s.bin_array[i]);
            continue;
        }
        s.num_frac = s.alpha[i];
        s.bin_array[i][0] = 0;
        // Only a fraction in [0, 1) has a word; any other value (never
        // produced by a design the run accepts) is written as zeros rather
        // than converting an out-of-range value to int.
        const bool representable = s.num_frac >= 0 && s.num_frac < 1;
        for (int j = 0; j < len; ++j) {
            if (!representable) {
                s.bin_array[i][j + 1] = 0;
                continue;
            }
            // Doubling and removing the integer digit are exact in float for
            // a fraction in [0, 1), so the digits are the stored alpha's bits.
            store(s.temp1, 2 * static_cast<double>(s.num_frac));
            s.temp2 = static_cast<int>(s.temp1);
            store(s.temp3, static_cast<double>(s.temp1) - s.temp2);
            s.num_frac = s.temp3;
            s.bin_array[i][j + 1] = s.temp2;
        }
    }
}

void csd_row(const int* bin, int len, int* csd) {
    int carry = 0;
    for (int j = len; j >= 1; --j) {
        const int next = bin[j - 1], digit = bin[j];
        const int sum = digit ^ carry;
        // The carry is the majority of this digit, the next more significant
        // one and the old carry.
        const int out = (carry * digit) | (next * digit) | (carry * next);
        csd[j] = next == 1 ? -sum : sum;
        carry = out;
    }
}

void recode_csd(design_state& s) {
    const int n = static_cast<int>(s.N);
    const int len = word_length(s);
    for (int i = 0; i < n; ++i) csd_row(s.bin_array[i], len, s.csd_array[i]);
}

double word_value(const int* digits, int len) {
    double v = 0;
    for (int j = len; j >= 1; --j) v = (v + digits[j]) / 2;
    return v;
}

long long word_units(const int* digits, int len) {
    long long v = 0;
    for (int j = 1; j <= len; ++j) v = 2 * v + digits[j];
    return v;
}

int nonzero_digits(const int* digits, int len) {
    int n = 0;
    for (int j = 1; j <= len; ++j) n += digits[j] != 0;
    return n;
}

void format_word(char* out, std::size_t size, const int* digits, int len) {
    std::size_t n = 0;
    auto put = [&](char c) {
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
