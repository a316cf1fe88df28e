#include "report/report_layout.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace wdf {

namespace {

// In the order the design name is compared with the words.
const approximation APPROXIMATIONS[] = {
    {FILTER_BUTTER, "Butter", "The Filter is Butterworth\n", REPORT_COEFFICIENTS, "Butterworth"},
    {FILTER_CHEBY, "Cheby", "The Filter is Chebyshev\n", REPORT_COEFFICIENTS, "Chebyshev"},
    {FILTER_ELLIP, "Ellip", "The Filter is Elliptical\n", REPORT_GAMMA_COEFFICIENTS, "elliptic"},
};

__extension__ typedef unsigned __int128 uint128;

// The decimals of a value line.
constexpr int VALUE_DECIMALS = 15;
constexpr std::uint64_t TEN_TO_DECIMALS = 1000000000000000ULL;
constexpr std::uint64_t FIVE_TO_DECIMALS = 30517578125ULL;  // 5^15

// Writes the decimal digits of v, most significant first; returns the count.
int put_decimal(char* out, std::uint64_t v, int min_digits) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0 || n < min_digits);
    for (int k = 0; k < n; ++k) out[k] = digits[n - 1 - k];
    return n;
}

// |value| 10^15 rounded to the nearest integer, ties to even, as printf
// rounds: value = M 2^E exactly, so |value| 10^15 = M 5^15 2^(E + 15) with
// M 5^15 below 2^88. Only for |value| below 10^4.
std::uint64_t scaled_decimals(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const int field = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t m = field == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int shift = (field == 0 ? -1074 : field - 1075) + VALUE_DECIMALS;
    const uint128 p = static_cast<uint128>(m) * FIVE_TO_DECIMALS;
    if (shift >= 0) return static_cast<std::uint64_t>(p << shift);
    const int right = -shift;
    if (right >= 128) return 0;  // below half a unit of the last decimal
    const uint128 q = p >> right, rest = p - (q << right), half = static_cast<uint128>(1) << (right - 1);
    return static_cast<std::uint64_t>(q + (rest > half || (rest == half && (q & 1) != 0) ? 1 : 0));
}

}  // namespace

int format_value_line(char* out, std::size_t size, const char* prefix, int index, double value) {
    if (!(std::fabs(value) < 1e4) || size < 64 || std::strlen(prefix) > 16) return -1;
    int n = 0;
    for (const char* c = prefix; *c; ++c) out[n++] = *c;
    if (index < 0) {
        out[n++] = '-';
        n += put_decimal(out + n, static_cast<std::uint64_t>(-static_cast<long long>(index)), 1);
    } else {
        n += put_decimal(out + n, static_cast<std::uint64_t>(index), 1);
    }
    out[n++] = '=';
    out[n++] = '\t';
    // "%17.15f": the sign (also of a negative value that rounds to zero),
    // the integer part, 15 decimals; never shorter than the field of 17.
    if (std::signbit(value)) out[n++] = '-';
    const std::uint64_t scaled = scaled_decimals(value);
    n += put_decimal(out + n, scaled / TEN_TO_DECIMALS, 1);
    out[n++] = '.';
    n += put_decimal(out + n, scaled % TEN_TO_DECIMALS, VALUE_DECIMALS);
    out[n++] = '\n';
    out[n] = '\0';
    return n;
}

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

const approximation* approximation_of_line(const char* report_line) {
    for (const approximation& a : APPROXIMATIONS)
        if (std::strcmp(report_line, a.report_line) == 0) return &a;
    return nullptr;
}

double printed_value(double value) {
    char text[64];
    std::snprintf(text, sizeof text, VALUE_FORMAT, value);
    return std::strtod(text, nullptr);
}

double printed_value(double value, double& residual) {
    char text[64];
    std::snprintf(text, sizeof text, VALUE_FORMAT, value);
    const double read = std::strtod(text, nullptr);
    residual = decimal_residual(text, read);
    return read;
}

double decimal_residual(const char* text, double value) {
    const char* p = text;
    while (*p == ' ') ++p;
    const bool negative = *p == '-';
    if (negative || *p == '+') ++p;
    if (p[0] != '0' || p[1] != '.') return 0;
    p += 2;
    // The decimals as a whole number m < 10^15 (exact in a double): the
    // text is m / 10^d, and m - |value| 10^d is formed exactly by one fused
    // multiply-add, its one rounding far below the residual's size.
    double m = 0, scale = 1;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
        if (digits == 15) return 0;
        m = m * 10 + (*p - '0');
        scale *= 10;
    }
    if (*p != '\0' && *p != '\n') return 0;
    const double magnitude = negative ? -value : value;
    const double rest = std::fma(-magnitude, scale, m) / scale;
    return negative ? -rest : rest;
}

}  // namespace wdf
