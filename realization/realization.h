// From gamma coefficients to two-port adaptors, and from their alpha
// multipliers to the digit words of a fixed-point realization.
#pragma once

#include <cstddef>

#include "common/design_state.h"

namespace wdf {

// The five two-port adaptors a gamma is realized with. Types 1 to 4 each
// take one range of gamma and multiply by an alpha in (0, 0.5]; type 0, a
// plain crossing, takes gamma 0 and everything no other type takes.
struct adaptor_range {
    double low, high;
    bool low_closed, high_closed;
    const char* gamma_form;  // gamma in terms of alpha
};
constexpr int ADAPTOR_TYPES = 5;
constexpr adaptor_range ADAPTOR_RANGE[ADAPTOR_TYPES] = {
    {0, 0, true, true, "0"},
    {0.5, 1, false, false, "1 - alpha"},
    {0, 0.5, false, true, "alpha"},
    {-0.5, 0, true, false, "-alpha"},
    {-1, -0.5, false, false, "alpha - 1"},
};
// Every alpha of types 1 to 4 lies in (0, ALPHA_MAX].
constexpr double ALPHA_MAX = 0.5;

// The range of `type` as the messages state it: "0.5 < gamma < 1", or
// "gamma 0" for type 0.
void format_adaptor_range(char* out, std::size_t size, int type);

// Adaptor type 1 to 4 and alpha in (0, 0.5] for every gamma of magnitude
// below 1 other than 0; type 0 with alpha = gamma otherwise.
int adaptor_of(double gamma, double& alpha);
// Its inverse: the gamma an adaptor of `type` realizes with multiplier
// `alpha` (type 0 carries the coefficient itself).
double gamma_from_adaptor(int type, double alpha);
void assign_adaptors(design_state& s);

// Each alpha truncated to frac_bit_len fraction bits, most significant first.
void expand_binary(design_state& s);

// One alpha's first `len` fraction bits into row[1..len] (row[0] = 0): the
// bits of the stored value, whatever its precision; zeros for a value
// outside [0, 1), which no accepted design holds.
void binary_row(double alpha, int len, int* row);

// Canonical signed digit recoding of each binary word: digits -1, 0, 1, no
// two neighbours both non-zero, the same value as the binary word.
void recode_csd(design_state& s);
void csd_row(const int* bin, int len, int* csd);

// Number of fraction digits a row really holds: frac_bit_len limited to the
// row capacity, and no digits for zero or negative lengths.
int word_length(const design_state& s);

// A word of digits d[1] .. d[len] (binary, or CSD with digits -1, 0, 1):
// its value sum d[j] 2^-j, exact in double for up to 29 digits; the same in
// units of its last digit; and how many of its digits are not zero (the
// adders of its shift-and-add multiplier, plus one).
double word_value(const int* digits, int len);
long long word_units(const int* digits, int len);
int nonzero_digits(const int* digits, int len);

// A digit word as text: "0.", then every digit as a decimal integer and
// nothing between, so a CSD digit -1 takes two characters.
constexpr const char* WORD_HEAD = "0.";

// The text of a word of digits d[1] .. d[len] (each 0, 1 or -1), with its
// head and without a newline; `size` of at least 3 + 2 len is enough.
void format_word(char* out, std::size_t size, const int* digits, int len);

}  // namespace wdf
