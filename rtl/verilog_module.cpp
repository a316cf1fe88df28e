#include "rtl/verilog_module.h"

#include <cstdarg>
#include <cstdio>

namespace wdf {

namespace {

// Appends printf-formatted text.
void put(std::string& out, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

void put(std::string& out, const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out += line;
}

std::string indexed(const char* stem, int i) { return std::string(stem) + "_" + std::to_string(i); }

// The widths of the signal flow.
struct widths {
    int data, internal, sum, product, bits;
};

// `name`, `from` bits wide, sign-extended to `to` bits.
std::string extended(const std::string& name, int from, int to) {
    if (from == to) return name;
    return "$signed({{" + std::to_string(to - from) + "{" + name + "[" + std::to_string(from - 1) + "]}}, " + name +
           "})";
}

// A constant of `bits` bits whose value is `value` (0 <= value < 2^62).
std::string constant(int bits, long long value) { return std::to_string(bits) + "'sd" + std::to_string(value); }

class emitter {
public:
    emitter(const verilog_design& v)
        : v_(v),
          w_{v.format.data_bits, internal_bits(v.format), sum_bits(v.format), product_bits(v.format, v.words->bits),
             v.words->bits} {}

    std::string text() {
        header();
        ports();
        declare_delays();
        // The signal flow is written as one wire per adder, then turned into
        // one combinational block that evaluates it in that order.
        const std::string head = out_;
        out_.clear();
        put(out_, "    wire signed [%d:0] x_in = %s;\n\n", w_.internal - 1, extended("x", w_.data, w_.internal).c_str());
        const std::string a1 = branch(1), a2 = branch(2);
        if (v_.outputs != OUTPUT_HP) output("lp", a1, a2, '+');
        if (v_.outputs != OUTPUT_LP) output("hp", a1, a2, '-');
        out_ = head + procedural(out_, v_.words->order);
        registers();
        out_ += "endmodule\n\n`default_nettype wire\n";
        return out_;
    }

private:
    void header() {
        for (const std::string& line : v_.header) put(out_, "// %s\n", line.c_str());
        out_ += "\n`default_nettype none\n\n";
    }

    void ports() {
        put(out_, "module %s (\n    input wire clk,\n    input wire rst,\n    input wire en,\n", v_.module.c_str());
        put(out_, "    input wire signed [%d:0] x,\n", w_.data - 1);
        if (v_.outputs == OUTPUT_BOTH)
            put(out_, "    output reg signed [%d:0] y_lp,\n    output reg signed [%d:0] y_hp\n", w_.data - 1,
                w_.data - 1);
        else
            put(out_, "    output reg signed [%d:0] y\n", w_.data - 1);
        out_ += ");\n\n";
    }

    void declare_delays() {
        put(out_, "    // The delays, one per adaptor, of %d bits (%d of them guard bits).\n", w_.internal,
            v_.format.guard_bits);
        for (int i = 0; i < v_.words->order; ++i) put(out_, "    reg signed [%d:0] s_%d;\n", w_.internal - 1, i);
        out_ += "\n";
    }

    // An adaptor output limited to the internal word: saturated when its
    // top three bits disagree, or wrapped (its low bits).
    void limited(const std::string& name, const std::string& raw) {
        const int top = w_.sum - 1, keep = w_.internal - 1;
        if (v_.format.overflow == OVERFLOW_WRAP) {
            put(out_, "    wire signed [%d:0] %s = %s[%d:0];\n", keep, name.c_str(), raw.c_str(), keep);
            return;
        }
        put(out_,
            "    wire signed [%d:0] %s = (%s[%d:%d] != 3'b000 && %s[%d:%d] != 3'b111)\n"
            "        ? (%s[%d] ? {1'b1, {%d{1'b0}}} : {1'b0, {%d{1'b1}}}) : %s[%d:0];\n",
            keep, name.c_str(), raw.c_str(), top, keep, raw.c_str(), top, keep, raw.c_str(), top, keep, keep,
            raw.c_str(), keep);
    }

    void wire_sum(const std::string& name, const std::string& left, char op, const std::string& right) {
        wide_sum(w_.sum, name, left, op, right);
    }
    void wide_sum(int bits, const std::string& name, const std::string& left, char op, const std::string& right) {
        put(out_, "    wire signed [%d:0] %s = %s %c %s;\n", bits - 1, name.c_str(), left.c_str(), op, right.c_str());
    }

    // `name`, `from` bits wide, at the product's precision: sign-extended and
    // shifted left by the word's K bits, zeros below.
    std::string widened(const std::string& name, int from) const {
        return "$signed({" + extended(name, from, w_.product - w_.bits) + ", " + std::to_string(w_.bits) + "'b0})";
    }

    // alpha * d at full precision, as the shifted sum of d by its CSD
    // digits: p_i_t. Quantizing the product, it is then brought to the data
    // word's fraction bits: q_i; quantizing the waves, q_i is the product
    // at full precision.
    void product(int i, const adaptor_word& a, const std::string& d) {
        std::string last;
        for (int t = 0; t < a.terms; ++t) {
            const int shift = w_.bits - a.term[t].place;
            // d shifted left: sign extension on top, zeros below.
            const std::string ext = extended(d, w_.sum, w_.product - shift);
            const std::string term = shift == 0 ? ext : "$signed({" + ext + ", " + std::to_string(shift) + "'b0})";
            const std::string name = "p_" + std::to_string(i) + "_" + std::to_string(t);
            if (t == 0)
                put(out_, "    wire signed [%d:0] %s = %s;\n", w_.product - 1, name.c_str(), term.c_str());
            else
                put(out_, "    wire signed [%d:0] %s = %s %c %s;\n", w_.product - 1, name.c_str(), last.c_str(),
                    a.term[t].sign > 0 ? '+' : '-', term.c_str());
            last = name;
        }
        const std::string q = indexed("q", i);
        if (quantizes_waves(v_.format.quantize)) {
            put(out_, "    wire signed [%d:0] %s = %s;\n", w_.product - 1, q.c_str(), last.c_str());
            return;
        }
        std::string full = last;
        if (v_.format.quantize == QUANTIZE_ROUND) {
            full = indexed("r", i);
            put(out_, "    wire signed [%d:0] %s = %s + %s;\n", w_.product - 1, full.c_str(), last.c_str(),
                constant(w_.product, (1LL << w_.bits) / 2).c_str());
        }
        put(out_, "    wire signed [%d:0] %s = %s[%d:%d];\n", w_.sum - 1, q.c_str(), full.c_str(), w_.product - 1,
            w_.bits);
    }

    // A wave at the product's precision magnitude-truncated to the data
    // word's fraction bits: a negative one is raised by 2^K - 1 before its
    // K fraction bits are dropped, so it moves toward zero.
    void toward_zero(const std::string& name, const std::string& full) {
        const std::string m = name + "_m";
        put(out_, "    wire signed [%d:0] %s = %s + (%s[%d] ? %s : %s);\n", w_.product - 1, m.c_str(), full.c_str(),
            full.c_str(), w_.product - 1, constant(w_.product, (1LL << w_.bits) - 1).c_str(),
            constant(w_.product, 0).c_str());
        put(out_, "    wire signed [%d:0] %s = %s[%d:%d];\n", w_.sum - 1, name.c_str(), m.c_str(), w_.product - 1,
            w_.bits);
    }

    // One two-port adaptor: its outputs are the wires b1_i and b2_i.
    void adaptor(int i, const std::string& a1, const std::string& a2) {
        const adaptor_word& a = v_.words->adaptor[i];
        static const char* const gamma[] = {"0", "1 - alpha", "alpha", "-alpha", "alpha - 1"};
        put(out_, "    // adaptor %d: type %d, gamma = %s, alpha = %lld / 2^%d\n", i, a.type, gamma[a.type],
            static_cast<long long>(a.word), w_.bits);
        const std::string b1 = indexed("b1", i), b2 = indexed("b2", i);
        const bool crossing = a.type == 0 || (a.word == 0 && (a.type == 2 || a.type == 3));
        if (crossing) {
            put(out_, "    wire signed [%d:0] %s = %s;\n", w_.internal - 1, b1.c_str(), a2.c_str());
            put(out_, "    wire signed [%d:0] %s = %s;\n\n", w_.internal - 1, b2.c_str(), a1.c_str());
            return;
        }
        const std::string e1 = extended(a1, w_.internal, w_.sum), e2 = extended(a2, w_.internal, w_.sum);
        const std::string d = indexed("d", i), q = indexed("q", i);
        const std::string r1 = indexed("b1_raw", i), r2 = indexed("b2_raw", i);
        wire_sum(d, e2, '-', e1);
        if (a.word == 0) {
            // gamma 1 or -1: b2 = a2, b1 = a2 + d (type 1); b1 = a1, b2 = a1 - d (type 4).
            if (a.type == 1) {
                wire_sum(r1, e2, '+', d);
                limited(b1, r1);
                put(out_, "    wire signed [%d:0] %s = %s;\n\n", w_.internal - 1, b2.c_str(), a2.c_str());
            } else {
                put(out_, "    wire signed [%d:0] %s = %s;\n", w_.internal - 1, b1.c_str(), a1.c_str());
                wire_sum(r2, e1, '-', d);
                limited(b2, r2);
                out_ += "\n";
            }
            return;
        }
        product(i, a, d);
        if (quantizes_waves(v_.format.quantize)) {
            // Both waves at full precision, each then truncated toward zero.
            const std::string f1 = indexed("b1_full", i), f2 = indexed("b2_full", i);
            const std::string w1 = widened(a1, w_.internal), w2 = widened(a2, w_.internal);
            switch (a.type) {
                case 1:
                    wide_sum(w_.product, f2, w2, '-', q);
                    wide_sum(w_.product, f1, f2, '+', widened(d, w_.sum));
                    break;
                case 2:
                    wide_sum(w_.product, f1, w2, '+', q);
                    wide_sum(w_.product, f2, w1, '+', q);
                    break;
                case 3:
                    wide_sum(w_.product, f1, w2, '-', q);
                    wide_sum(w_.product, f2, w1, '-', q);
                    break;
                default:
                    wide_sum(w_.product, f1, w1, '+', q);
                    wide_sum(w_.product, f2, f1, '-', widened(d, w_.sum));
                    break;
            }
            toward_zero(r1, f1);
            toward_zero(r2, f2);
        } else {
            switch (a.type) {
                case 1:
                    wire_sum(r2, e2, '-', q);
                    wire_sum(r1, r2, '+', d);
                    break;
                case 2:
                    wire_sum(r1, e2, '+', q);
                    wire_sum(r2, e1, '+', q);
                    break;
                case 3:
                    wire_sum(r1, e2, '-', q);
                    wire_sum(r2, e1, '-', q);
                    break;
                default:
                    wire_sum(r1, e1, '+', q);
                    wire_sum(r2, r1, '-', d);
                    break;
            }
        }
        limited(b1, r1);
        limited(b2, r2);
        out_ += "\n";
    }

    // The first-order section: adaptor 0, port 2 closed by delay s_0.
    std::string first_order(const std::string& in) {
        put(out_, "    // first-order section: adaptor 0 with delay s_0 at port 2\n");
        adaptor(0, in, "s_0");
        next_.push_back("s_0 <= b2_0;");
        return "b1_0";
    }

    // Second-order section i: adaptor 2i reads delays s_(2i-1) and s_(2i);
    // its b1 is adaptor 2i-1's a2, whose a1 is the section input.
    std::string section(int i, const std::string& in) {
        const int outer = 2 * i - 1, inner = 2 * i;
        put(out_, "    // second-order section %d: adaptors %d and %d, delays s_%d and s_%d\n", i, outer, inner, outer,
            inner);
        adaptor(inner, indexed("s", outer), indexed("s", inner));
        adaptor(outer, in, indexed("b1", inner));
        next_.push_back(indexed("s", outer) + " <= " + indexed("b2", outer) + ";");
        next_.push_back(indexed("s", inner) + " <= " + indexed("b2", inner) + ";");
        return indexed("b1", outer);
    }

    // Branch one: the first-order section and sections 2, 4, ...; branch
    // two: sections 1, 3, 5, .... Returns the branch output's wire.
    std::string branch(int which) {
        const int sections = (v_.words->order - 1) / 2;
        put(out_, "    // branch %d\n", which);
        std::string signal = which == 1 ? first_order("x_in") : "x_in";
        for (int i = which == 1 ? 2 : 1; i <= sections; i += 2) signal = section(i, signal);
        return signal;
    }

    // (A1 + A2) / 2 or (A1 - A2) / 2: the sum, its halving by dropping one
    // bit as the products drop theirs, and saturation to the data word.
    void output(const char* which, const std::string& a1, const std::string& a2, char op) {
        const int wide = w_.internal + 1;
        const std::string sum = std::string("sum_") + which, half = std::string("half_") + which;
        put(out_, "    // %s output: (A1 %c A2) / 2\n", which, op);
        put(out_, "    wire signed [%d:0] %s = %s %c %s;\n", wide - 1, sum.c_str(),
            extended(a1, w_.internal, wide).c_str(), op, extended(a2, w_.internal, wide).c_str());
        std::string full = sum;
        if (v_.format.quantize != QUANTIZE_TRUNCATE) {
            full = std::string("rounded_") + which;
            if (v_.format.quantize == QUANTIZE_ROUND)
                put(out_, "    wire signed [%d:0] %s = %s + %s;\n", wide - 1, full.c_str(), sum.c_str(),
                    constant(wide, 1).c_str());
            else
                put(out_, "    wire signed [%d:0] %s = %s + (%s[%d] ? %s : %s);\n", wide - 1, full.c_str(),
                    sum.c_str(), sum.c_str(), wide - 1, constant(wide, 1).c_str(), constant(wide, 0).c_str());
        }
        put(out_, "    wire signed [%d:0] %s = %s[%d:1];\n", w_.internal - 1, half.c_str(), full.c_str(), wide - 1);
        const std::string y = std::string("y_") + which + "_next";
        const int top = w_.internal - 1, keep = w_.data - 1;
        if (top == keep) {
            put(out_, "    wire signed [%d:0] %s = %s;\n\n", keep, y.c_str(), half.c_str());
        } else {
            put(out_,
                "    wire signed [%d:0] %s = (%s[%d:%d] != {%d{1'b0}} && %s[%d:%d] != {%d{1'b1}})\n"
                "        ? (%s[%d] ? {1'b1, {%d{1'b0}}} : {1'b0, {%d{1'b1}}}) : %s[%d:0];\n\n",
                keep, y.c_str(), half.c_str(), top, keep, top - keep + 1, half.c_str(), top, keep, top - keep + 1,
                half.c_str(), top, keep, keep, half.c_str(), keep);
        }
        const std::string port = v_.outputs == OUTPUT_BOTH ? std::string("y_") + which : std::string("y");
        outputs_.push_back(port + " <= " + y + ";");
        resets_.push_back(port + " <= {" + std::to_string(w_.data) + "{1'b0}};");
    }

    // The wires of the signal flow, in the order they were written (each
    // after what it reads), as variables of one combinational block: a
    // simulator then evaluates the flow once per change of its inputs, where
    // a chain of continuous assignments is re-evaluated along every path
    // through it. A synthesizer builds the same adders from either. The
    // block reads only the input and the delays, which its event list names
    // (spelled out: the file holds no asterisk at all).
    static std::string procedural(const std::string& flow, int delays) {
        static const std::string WIRE = "    wire signed [";
        std::string declarations, block;
        std::size_t at = 0;
        while (at < flow.size()) {
            std::size_t end = flow.find('\n', at);
            if (end == std::string::npos) end = flow.size();
            const std::string line = flow.substr(at, end - at);
            at = end + 1;
            if (line.compare(0, WIRE.size(), WIRE) == 0) {
                const std::size_t equals = line.find(" = ");
                const std::size_t name = line.rfind(' ', equals - 1) + 1;
                declarations += "    reg signed [" + line.substr(WIRE.size(), name - WIRE.size()) +
                                line.substr(name, equals - name) + ";\n";
                block += "        " + line.substr(name) + "\n";
            } else {
                block += line.empty() ? "\n" : "    " + line + "\n";
            }
        }
        while (block.size() >= 2 && block.compare(block.size() - 2, 2, "\n\n") == 0) block.pop_back();
        std::string events = "x";
        for (int i = 0; i < delays; ++i) events += (i % 8 == 7 ? " or\n        s_" : " or s_") + std::to_string(i);
        return declarations + "\n    always @(" + events + ") begin\n" + block + "    end\n\n";
    }

    // State and output register update together, on a rising edge with en.
    void registers() {
        out_ += "    always @(posedge clk) begin\n        if (rst) begin\n";
        for (int i = 0; i < v_.words->order; ++i) put(out_, "            s_%d <= {%d{1'b0}};\n", i, w_.internal);
        for (const std::string& r : resets_) put(out_, "            %s\n", r.c_str());
        out_ += "        end else if (en) begin\n";
        for (const std::string& n : next_) put(out_, "            %s\n", n.c_str());
        for (const std::string& n : outputs_) put(out_, "            %s\n", n.c_str());
        out_ += "        end\n    end\n\n";
    }

    const verilog_design& v_;
    widths w_;
    std::string out_;
    std::vector<std::string> next_, outputs_, resets_;
};

}  // namespace

std::string verilog_module(const verilog_design& v) { return emitter(v).text(); }

bool is_verilog_name(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return true;
}

}  // namespace wdf
