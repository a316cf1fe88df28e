// The layout of the report "Coeff.dat", known once: the writer prints with
// these texts and formats and the reader parses with the same ones.
#pragma once

#include <cstddef>

#include "common/design_state.h"
#include "realization/realization.h"

namespace wdf {

// The three approximations: the word that selects one in the dialogue, the
// report's line for it, the heading of its gamma lines, and its name in the
// tools' output.
struct approximation {
    filter_kind kind;
    const char* word;
    const char* report_line;
    const char* coefficients_heading;
    const char* title;
};

// Null for a word or kind that names none of them.
const approximation* approximation_named(const char* word);
const approximation* approximation_of(int kind);
const approximation* approximation_of_line(const char* report_line);

// Headings and fixed lines, each with its newline. Three headings end in a
// space before the newline; the reports have always had them so.
constexpr const char* REPORT_HPF = "The details of the HPF are\n";
constexpr const char* REPORT_LPF = "The details of the LPF are\n";
constexpr const char* REPORT_ORDER = "The order of the Filter is\n";
constexpr const char* REPORT_COEFFICIENTS = "The coefficients of the Filter are\n";
constexpr const char* REPORT_GAMMA_COEFFICIENTS = "The gamma coefficients of the Filter are\n";
constexpr const char* REPORT_ERROR = "Error in Filter specifications\n";
constexpr const char* REPORT_ADAPTORS = "The structure type of each adaptor are\n";
constexpr const char* REPORT_ALPHAS = "The alpha coefficients are \n";
constexpr const char* REPORT_BINARY = "The alpha coefficients in binary are \n";
constexpr const char* REPORT_CSD = "The alpha coefficients in CSD are \n";

// The order line: N with six decimals.
constexpr const char* ORDER_FORMAT = "%f\n";

// A value line is its head, "gamma0=<tab>", then the value in a field of 17
// with 15 decimals.
constexpr const char* GAMMA_PREFIX = "gamma";
constexpr const char* ALPHA_PREFIX = "alpha";
constexpr const char* VALUE_HEAD_FORMAT = "%s%d=\t";
constexpr const char* VALUE_FORMAT = "%17.15f\n";

constexpr const char* ADAPTOR_FORMAT = "Adaptor %d\t Type %d\n";

// A whole value line, head and value and newline: the very text the two
// formats above give, made without the general printf machinery (a report
// has a hundred or more of them). Returns its length, or -1 for a value of
// 10^4 or more in magnitude (or not finite), a prefix of more than 16
// characters or a `size` below 64: such a line is left to the formats.
int format_value_line(char* out, std::size_t size, const char* prefix, int index, double value);

// One unit of the last decimal a value line prints.
constexpr double PRINTED_UNIT = 1e-15;

// A value as the report prints it, read back: 15 decimals.
double printed_value(double value);

// The same, with what the double read back misses of the printed decimal
// itself (`residual`, exact to a few units of its own last place): near 1
// a gamma's 15 decimals hold about 2^-50 and a double 2^-53, and 1 - gamma,
// which sets a narrow band's pole, needs all of them.
double printed_value(double value, double& residual);

// What the double `value` read from the decimal `text` misses of it: for a
// text of at most 15 decimals after "0." (a sign before it), the rest exact
// to a few units of its last place; 0 for any other text.
double decimal_residual(const char* text, double value);

// Digit words are written and read as realization/ formats them
// (WORD_HEAD, format_word).

}  // namespace wdf
