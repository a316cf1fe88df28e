// The lattice's signal flow (fixedpoint/signal_flow.h) in Verilog: a value
// is a wire, or a sum not yet named, and its width; each operation of the
// flow writes the wires that form it, one named wire per adder.
#pragma once

#include <string>
#include <vector>

#include "fixedpoint/lattice_words.h"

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

// The widths of the signal flow.
struct verilog_widths {
    int data, internal, sum, product, bits;
};

// Where a value's binary point is.
enum verilog_scale : int {
    AT_SIGNAL = 0,   // at the data word's fraction bits
    WIDENED = 1,     // a signal standing for itself at the product's precision (K zeros below)
    AT_PRODUCT = 2,  // at the product's precision: K fraction bits more
};

// The wires of the signal flow, an adaptor at a time. An adaptor's sums are
// named by what they become, known only once its waves are given: the first
// is its difference d_i, a wave's raw value b1_raw_i or b2_raw_i (at the
// product's precision b1_full_i or b2_full_i). So an adaptor's lines are
// written out when its wave 2 is given, after the comment that names it.
// An adaptor with a product lays its lines out as sums, then both waves'
// quantizations, then both limits; one without lists them as formed.
class verilog_arith {
public:
    struct value {
        verilog_arith* ar;
        std::string name;
        int bits;
        verilog_scale scale;
    };

    // Writes to `out`.
    verilog_arith(const lattice_words& l, const word_format& f, std::string& out);

    // A signal of the internal word.
    value signal(const std::string& name) { return value{this, name, w_.internal, AT_SIGNAL}; }

    value sum(const value& a, char op, const value& b);
    value product(int i, const value& d);
    value widen(const value& a) const;
    value wave(int i, int port, const value& raw);

    const verilog_widths& widths() const { return w_; }

private:
    std::string operand(const value& v, int bits) const;
    std::string graph_product(int i, const value& d);
    std::string bind(const value& raw, const std::string& name);
    void limited(std::string& lines, const std::string& name, const std::string& raw) const;
    void toward_zero(std::string& lines, const std::string& name, const std::string& full) const;
    void finish(int i);

    const lattice_words& l_;
    word_format f_;
    verilog_widths w_;
    std::string& out_;
    // The adaptor being written: its lines, the waves' lines held back, the
    // names of its sums (by the order they were formed) and whether it has
    // a product.
    std::string lines_, quantizing_, limiting_;
    std::vector<std::string> names_;
    bool multiplied_ = false;
};

inline verilog_arith::value operator+(const verilog_arith::value& a, const verilog_arith::value& b) {
    return a.ar->sum(a, '+', b);
}
inline verilog_arith::value operator-(const verilog_arith::value& a, const verilog_arith::value& b) {
    return a.ar->sum(a, '-', b);
}

}  // namespace wdf
