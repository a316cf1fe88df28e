/*
 * Builds fragments of Verilog source as strings, for sign extension, truncation, shifts,
 * saturation, constants and counter steps. Nothing is kept between calls, so the caller must pass
 * widths that match the signals' declarations. A shift goes through fitted, which hands any
 * widening to extended.
 */
#include "rtl/verilog_flow.h"

#include <cstdarg>
#include <cstdio>

namespace wdf {

void put(std::string& out, const char* format, ...) {
    // Formatted in place at the end of `out`, whatever its length: a cut
    // line would join the next one (a comment then swallows code).
    va_list args, again;
    va_start(args, format);
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0) {
        const std::size_t at = out.size();
        // One extra byte holds vsnprintf's terminator; the second resize drops it.
        out.resize(at + static_cast<std::size_t>(length) + 1);
        std::vsnprintf(&out[at], static_cast<std::size_t>(length) + 1, format, again);
        out.resize(at + static_cast<std::size_t>(length));
    }
    va_end(again);
}

std::string extended(const std::string& name, int from, int to) {
    if (from == to) return name;
    // A Verilog concatenation is unsigned, hence $signed. For a from 4 to 6 bits:
    // $signed({{2{a[3]}}, a}).
    return "$signed({{" + std::to_string(to - from) + "{" + name + "[" + std::to_string(from - 1) + "]}}, " + name +
           "})";
}

std::string constant(int bits, long long value) { return std::to_string(bits) + "'sd" + std::to_string(value); }

std::string indexed(const char* stem, int i) { return std::string(stem) + "_" + std::to_string(i); }

std::string saturated(const std::string& from, int bits, int keep) {
    if (bits == keep) return from;
    // The value fits when its top n bits are all equal: from 6 bits to 4, bits 5 to 3. Otherwise
    // the sign bit picks 1000 or 0111.
    const int top = bits - 1, k = keep - 1, n = bits - keep + 1;
    char text[512];
    std::snprintf(text, sizeof text,
                  "(%s[%d:%d] != {%d{1'b0}} && %s[%d:%d] != {%d{1'b1}})\n"
                  "        ? (%s[%d] ? {1'b1, {%d{1'b0}}} : {1'b0, {%d{1'b1}}}) : %s[%d:0]",
                  from.c_str(), top, k, n, from.c_str(), top, k, n, from.c_str(), top, k, k, from.c_str(), k);
    return text;
}

std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t k = 0; k < items.size(); ++k)
        text += (k == 0 ? "" : k + 1 == items.size() ? " and " : ", ") + items[k];
    return text;
}

std::string fitted(const std::string& name, int from, int to) {
    if (from <= to) return extended(name, from, to);
    return "$signed(" + name + "[" + std::to_string(to - 1) + ":0])";
}

std::string shifted(const std::string& name, int from, int shift, int to) {
    if (shift == 0) return fitted(name, from, to);
    // The operand gets to - shift bits, so the zeros bring the total to exactly `to`.
    return "$signed({" + fitted(name, from, to - shift) + ", " + std::to_string(shift) + "'b0})";
}

int bits_for(int count) {
    int bits = 1;
    while ((1 << bits) < count) ++bits;
    return bits;
}

std::string range_of(int bits) { return bits == 1 ? "" : "[" + std::to_string(bits - 1) + ":0] "; }

std::string counted(int bits, int value) { return std::to_string(bits) + "'d" + std::to_string(value); }

std::string round_next(const std::string& reg, int count, int bits) {
    // The explicit compare wraps counts that are no power of two: with count 3, 2 goes to 0.
    return reg + " == " + counted(bits, count - 1) + " ? " + counted(bits, 0) + " : " + reg + " + " + counted(bits, 1);
}

}  // namespace wdf
