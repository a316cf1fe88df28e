#include "rtl/verilog_flow.h"

#include "realization/realization.h"

#include <cstdarg>
#include <cstdio>

namespace wdf {

void put(std::string& out, const char* format, ...) {
    // Formatted in place at the end of `out`, whatever its length: a cut
    // line would join the next one (a comment then swallows code).
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0) {
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(length) + 1);
        std::vsnprintf(&out[at], static_cast<std::size_t>(length) + 1, format, again);
        out.resize(at + static_cast<std::size_t>(length));
    }
    va_end(again);
}

std::string extended(const std::string& name, int from, int to) {
    if (from == to) return name;
    return "$signed({{" + std::to_string(to - from) + "{" + name + "[" + std::to_string(from - 1) + "]}}, " + name +
           "})";
}

std::string constant(int bits, long long value) { return std::to_string(bits) + "'sd" + std::to_string(value); }

std::string indexed(const char* stem, int i) { return std::string(stem) + "_" + std::to_string(i); }

std::string saturated(const std::string& from, int bits, int keep) {
    if (bits == keep) return from;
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

namespace {


// A sum not yet named stands in the lines as its number between two bytes
// no Verilog text holds.
constexpr char MARK_OPEN = '\x01', MARK_CLOSE = '\x02';

std::string mark(std::size_t k) { return MARK_OPEN + std::to_string(k) + MARK_CLOSE; }

}  // namespace

verilog_arith::verilog_arith(const lattice_words& l, const word_format& f, std::string& out)
    : l_(l),
      f_(f),
      w_{f.data_bits, internal_bits(f), sum_bits(f), product_bits(f, l.bits), l.bits},
      out_(out) {}

// `v` as an operand of a sum `bits` wide: sign-extended, and a widened
// signal shifted left by the word's K bits, zeros below.
std::string verilog_arith::operand(const value& v, int bits) const {
    if (v.scale == WIDENED && bits == w_.product)
        return "$signed({" + extended(v.name, v.bits, w_.product - w_.bits) + ", " + std::to_string(w_.bits) + "'b0})";
    return extended(v.name, v.bits, bits);
}

// Signals add at the sums' width; a sum with a value at the product's
// precision is at the product's width and precision.
verilog_arith::value verilog_arith::sum(const value& a, char op, const value& b) {
    const bool fine = a.scale == AT_PRODUCT || b.scale == AT_PRODUCT;
    const int bits = fine ? w_.product : w_.sum;
    const value s{this, mark(names_.size()), bits, fine ? AT_PRODUCT : a.scale};
    names_.emplace_back();
    put(lines_, "    wire signed [%d:0] %s = %s %c %s;\n", bits - 1, s.name.c_str(), operand(a, bits).c_str(), op,
        operand(b, bits).c_str());
    return s;
}

namespace {

// `name`, `from` bits wide, as `to` bits: sign-extended, or its low bits
// where the value fits them.
std::string fitted(const std::string& name, int from, int to) {
    if (from <= to) return extended(name, from, to);
    return "$signed(" + name + "[" + std::to_string(to - 1) + ":0])";
}

// `name` shifted left by `shift` places as `to` bits.
std::string shifted(const std::string& name, int from, int shift, int to) {
    if (shift == 0) return fitted(name, from, to);
    return "$signed({" + fitted(name, from, to - shift) + ", " + std::to_string(shift) + "'b0})";
}

}  // namespace

// The word's odd part times d by its adder graph: g_i_k = f_k * d, each
// from two earlier ones shifted, the right shift of a sum exact; all at the
// width of the largest sum. The product is the last shifted left by the
// word's trailing zeros.
std::string verilog_arith::graph_product(int i, const value& d) {
    const adaptor_word& a = l_.adaptor[i];
    const adder_graph& g = a.graph;
    std::int64_t f[MAX_GRAPH_ADDERS + 1];
    graph_values(g, f);
    int top = 1;
    for (int k = 0; k < g.adders; ++k)
        for (std::int64_t v = f[k + 1] << g.adder[k].right_shift; (v >> top) != 0;) ++top;
    const int width = d.bits + top;
    std::vector<std::string> node{d.name};
    std::vector<int> bits{d.bits};
    for (int k = 0; k < g.adders; ++k) {
        const graph_adder& s = g.adder[k];
        const std::string name = "g_" + std::to_string(i) + "_" + std::to_string(k + 1);
        const std::string sum = s.right_shift == 0 ? name : name + "_s";
        put(lines_, "    wire signed [%d:0] %s = %s %c %s;\n", width - 1, sum.c_str(),
            shifted(node[s.x], bits[s.x], s.x_shift, width).c_str(), s.subtract ? '-' : '+',
            shifted(node[s.y], bits[s.y], s.y_shift, width).c_str());
        if (s.right_shift != 0)
            put(lines_, "    wire signed [%d:0] %s = $signed({{%d{%s[%d]}}, %s[%d:%d]});\n", width - 1, name.c_str(),
                s.right_shift, sum.c_str(), width - 1, sum.c_str(), width - 1, s.right_shift);
        node.push_back(name);
        bits.push_back(width);
    }
    const std::string p = indexed("p", i);
    put(lines_, "    wire signed [%d:0] %s = %s;\n", w_.product - 1, p.c_str(),
        shifted(node.back(), bits.back(), trailing_zero_bits(a.word), w_.product).c_str());
    return p;
}

// alpha * d at full precision, as the shifted sum of d by its CSD digits:
// p_i_t, or by its adder graph: p_i. Quantizing the product, it is then
// brought to the data word's fraction bits: q_i; quantizing the waves, q_i
// is the product at full precision.
verilog_arith::value verilog_arith::product(int i, const value& d) {
    multiplied_ = true;
    const adaptor_word& a = l_.adaptor[i];
    std::string last;
    if (a.graphed) last = graph_product(i, d);
    for (int t = 0; t < a.terms && !a.graphed; ++t) {
        const int shift = w_.bits - a.term[t].place;
        // d shifted left: sign extension on top, zeros below.
        const std::string ext = extended(d.name, d.bits, w_.product - shift);
        const std::string term = shift == 0 ? ext : "$signed({" + ext + ", " + std::to_string(shift) + "'b0})";
        const std::string name = "p_" + std::to_string(i) + "_" + std::to_string(t);
        if (t == 0)
            put(lines_, "    wire signed [%d:0] %s = %s;\n", w_.product - 1, name.c_str(), term.c_str());
        else
            put(lines_, "    wire signed [%d:0] %s = %s %c %s;\n", w_.product - 1, name.c_str(), last.c_str(),
                a.term[t].sign > 0 ? '+' : '-', term.c_str());
        last = name;
    }
    const std::string q = indexed("q", i);
    if (quantizes_waves(f_.quantize)) {
        put(lines_, "    wire signed [%d:0] %s = %s;\n", w_.product - 1, q.c_str(), last.c_str());
        return value{this, q, w_.product, AT_PRODUCT};
    }
    std::string full = last;
    if (f_.quantize == QUANTIZE_ROUND) {
        full = indexed("r", i);
        put(lines_, "    wire signed [%d:0] %s = %s + %s;\n", w_.product - 1, full.c_str(), last.c_str(),
            constant(w_.product, (1LL << w_.bits) / 2).c_str());
    }
    put(lines_, "    wire signed [%d:0] %s = %s[%d:%d];\n", w_.sum - 1, q.c_str(), full.c_str(), w_.product - 1,
        w_.bits);
    return value{this, q, w_.sum, AT_SIGNAL};
}

verilog_arith::value verilog_arith::widen(const value& a) const {
    if (!quantizes_waves(f_.quantize) || a.scale != AT_SIGNAL) return a;
    return value{a.ar, a.name, a.bits, WIDENED};
}

// Names the sum `raw` as `name`; the name to write it by.
std::string verilog_arith::bind(const value& raw, const std::string& name) {
    if (!raw.name.empty() && raw.name[0] == MARK_OPEN) names_[std::stoul(raw.name.substr(1))] = name;
    return raw.name;
}

// An adaptor output limited to the internal word: saturated when its top
// three bits disagree, or wrapped (its low bits).
void verilog_arith::limited(std::string& lines, const std::string& name, const std::string& raw) const {
    const int top = w_.sum - 1, keep = w_.internal - 1;
    if (f_.overflow == OVERFLOW_WRAP) {
        put(lines, "    wire signed [%d:0] %s = %s[%d:0];\n", keep, name.c_str(), raw.c_str(), keep);
        return;
    }
    put(lines,
        "    wire signed [%d:0] %s = (%s[%d:%d] != 3'b000 && %s[%d:%d] != 3'b111)\n"
        "        ? (%s[%d] ? {1'b1, {%d{1'b0}}} : {1'b0, {%d{1'b1}}}) : %s[%d:0];\n",
        keep, name.c_str(), raw.c_str(), top, keep, raw.c_str(), top, keep, raw.c_str(), top, keep, keep,
        raw.c_str(), keep);
}

// A wave at the product's precision magnitude-truncated to the data word's
// fraction bits: a negative one is raised by 2^K - 1 before its K fraction
// bits are dropped, so it moves toward zero.
void verilog_arith::toward_zero(std::string& lines, const std::string& name, const std::string& full) const {
    const std::string m = name + "_m";
    put(lines, "    wire signed [%d:0] %s = %s + (%s[%d] ? %s : %s);\n", w_.product - 1, m.c_str(), full.c_str(),
        full.c_str(), w_.product - 1, constant(w_.product, (1LL << w_.bits) - 1).c_str(),
        constant(w_.product, 0).c_str());
    put(lines, "    wire signed [%d:0] %s = %s[%d:%d];\n", w_.sum - 1, name.c_str(), m.c_str(), w_.product - 1, w_.bits);
}

// A wave: a signal of the internal word is a wire; a sum is limited to the
// internal word, first magnitude-truncated where it has the product's
// fraction bits (a widened signal has only zeros there).
verilog_arith::value verilog_arith::wave(int i, int port, const value& raw) {
    const std::string b = indexed(port == 1 ? "b1" : "b2", i);
    if (raw.bits == w_.internal) {
        put(multiplied_ ? limiting_ : lines_, "    wire signed [%d:0] %s = %s;\n", w_.internal - 1, b.c_str(),
            raw.name.c_str());
    } else {
        const std::string rounded = indexed(port == 1 ? "b1_raw" : "b2_raw", i);
        std::string limit_from = rounded;
        if (raw.scale == AT_PRODUCT)
            toward_zero(multiplied_ ? quantizing_ : lines_, rounded,
                        bind(raw, indexed(port == 1 ? "b1_full" : "b2_full", i)));
        else
            limit_from = bind(raw, rounded);
        limited(multiplied_ ? limiting_ : lines_, b, limit_from);
    }
    if (port == 2) finish(i);
    return value{this, b, w_.internal, AT_SIGNAL};
}

// The adaptor's lines under their comment, its sums named.
void verilog_arith::finish(int i) {
    const adaptor_word& a = l_.adaptor[i];
    put(out_, "    // adaptor %d: type %d, gamma = %s, alpha = %lld / 2^%d\n", i, a.type, ADAPTOR_RANGE[a.type].gamma_form,
        static_cast<long long>(a.word), w_.bits);
    if (!names_.empty()) names_[0] = indexed("d", i);
    const std::string text = lines_ + quantizing_ + limiting_ + "\n";
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find(MARK_OPEN, at);
        if (open == std::string::npos) {
            out_.append(text, at, std::string::npos);
            break;
        }
        const std::size_t close = text.find(MARK_CLOSE, open);
        out_.append(text, at, open - at);
        out_ += names_[std::stoul(text.substr(open + 1, close - open - 1))];
        at = close + 1;
    }
    lines_.clear();
    quantizing_.clear();
    limiting_.clear();
    names_.clear();
    multiplied_ = false;
}

}  // namespace wdf
