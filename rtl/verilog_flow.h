// The pieces of Verilog text every module writer formats its lines with.
#pragma once

#include <string>
#include <vector>

namespace wdf {

// Appends printf-formatted text.
void put(std::string& out, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// `name`, `from` bits wide, sign-extended to `to` bits.
std::string extended(const std::string& name, int from, int to);

// A constant of `bits` bits whose value is `value` (0 <= value < 2^62).
std::string constant(int bits, long long value);

// "<stem>_<i>": the name of the i-th of a kind of wire or register.
std::string indexed(const char* stem, int i);

// `from`, `bits` wide, saturated to a signed word of `keep` bits: `from`
// itself where the two are as wide.
std::string saturated(const std::string& from, int bits, int keep);

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items);

// `name`, `from` bits wide, as `to` bits: sign-extended, or its low bits
// where the value fits them.
std::string fitted(const std::string& name, int from, int to);

// `name` shifted left by `shift` places (zeros below) as `to` bits.
std::string shifted(const std::string& name, int from, int shift, int to);

// The fewest bits (at least 1) that number `count` things from 0.
int bits_for(int count);

// A declaration's range, with its blank: "[3:0] ", nothing for one bit.
std::string range_of(int bits);

// An unsigned constant: "<bits>'d<value>".
std::string counted(int bits, int value);

// The next value of a counter `reg` of `bits` bits round 0 to count - 1.
std::string round_next(const std::string& reg, int count, int bits);

}  // namespace wdf
