/*
 * Turns a filter's netlist into one self-contained C header: fit and shift helpers, a state
 * struct, and functions that reset it, take one sample and take a block. The constructor builds
 * the netlist and marks the nodes that matter; text() then appends the sections to t_ in the order
 * the C compiler needs them. In the step function each needed node that is not a constant becomes
 * one const local, in netlist order. Where the bit widths prove that nothing can overflow, the
 * arithmetic is plain signed C; elsewhere it is done unsigned and brought back to width by a fit
 * helper. A printer serves for one header, because t_ is never emptied.
 */
#include "rtl/c_header.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/refusal.h"
#include "rtl/verilog_flow.h"

namespace wdf {

namespace {

// The integer types of a value of `bits` bits: 32 bits where it fits.
bool wide(int bits) { return bits > 32; }
const char* signed_type(int bits) { return wide(bits) ? "int64_t" : "int32_t"; }
const char* unsigned_type(int bits) { return wide(bits) ? "uint64_t" : "uint32_t"; }
// The width of the C type, not of the value: 33 bits give 64. Comparing two of these tells whether
// a cast is needed.
int type_bits(int bits) { return wide(bits) ? 64 : 32; }

// Stops the program rather than let it print a header that computes something else. Being
// noreturn, it also lets expression end without a return value.
[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "wdf_rtl: internal error: C header: %s\n", what);
    std::abort();
}

// A constant of the signed type of `bits` bits.
std::string literal(long long v, int bits) {
    const char* macro = wide(bits) ? "INT64_C" : "INT32_C";
    const long long lowest = wide(bits) ? (-9223372036854775807LL - 1) : -2147483648LL;
    // C has no negative constants, only a minus applied to a positive one, and 2147483648 does not
    // fit int32_t. The lowest value is therefore written as (-INT32_C(2147483647) - 1).
    if (v == lowest) return std::string("(-") + macro + "(" + std::to_string(-(v + 1)) + ") - 1)";
    return std::string(macro) + "(" + std::to_string(v) + ")";
}

// `v` as a two's-complement word of `bits` bits, as the model's fit.
long long fit(unsigned long long v, int bits) {
    // A shift by 64 is undefined, and at full width there is nothing to cut.
    if (bits >= 64) return static_cast<long long>(v);
    const unsigned long long mask = (1ULL << bits) - 1, sign = 1ULL << (bits - 1);
    v &= mask;
    // Flipping the sign bit and subtracting its weight extends the sign: for 4 bits, 13 ^ 8 is 5,
    // and 5 - 8 is -3.
    return static_cast<long long>((v ^ sign) - sign);
}

// Holds the design by reference, so the design must outlive the printer.
class c_printer {
public:
    explicit c_printer(const c_design& d)
        : d_(d), n_(build_netlist(d.words, d.format, d.outputs, ARCHITECTURE_DIRECT, d.rate)), p_(d.name) {
        sample_bits_ = d.format.data_bits;
        // Output registers are not kept in the C state. What is stored is the node each would
        // load, so step hands the value back in the same call; the registers' order in the netlist
        // is the order of the words in y.
        for (const net_register& r : n_.registers)
            if (r.kind == REGISTER_OUTPUT) outputs_.push_back(r.next);
        mark_needed();
    }

    std::string text() {
        for (const std::string& line : d_.header) put(t_, "/* %s */\n", printable(line.c_str()).c_str());
        const std::string guard = upper(p_) + "_H";
        put(t_, "\n#ifndef %s\n#define %s\n\n#include <stddef.h>\n#include <stdint.h>\n\n", guard.c_str(), guard.c_str());
        helpers();
        state();
        init();
        step();
        block();
        put(t_, "#endif /* %s */\n", guard.c_str());
        return t_;
    }

private:
    // Changes ASCII letters only, so the macro names do not depend on the locale.
    static std::string upper(std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return s;
    }

    // `k` must be a valid index: a negative one, such as a register's missing `next`, would become
    // a huge size_t. Callers test for that first.
    const net_node& node(int k) const { return n_.nodes[static_cast<std::size_t>(k)]; }

    // The nodes a register or an output reads, directly or not.
    void mark_needed() {
        needed_.assign(n_.nodes.size(), false);
        for (const net_register& r : n_.registers)
            if (r.next >= 0) needed_[static_cast<std::size_t>(r.next)] = true;
        // One backward pass is enough because operands stand before the nodes that read them, the
        // same order step relies on when it prints the locals. Only additions and subtractions
        // have a second operand to mark.
        for (std::size_t k = n_.nodes.size(); k-- > 0;) {
            if (!needed_[k]) continue;
            const net_node& v = n_.nodes[k];
            if (v.kind == NODE_SOURCE || v.kind == NODE_CONSTANT) continue;
            needed_[static_cast<std::size_t>(v.a.node)] = true;
            if (v.kind == NODE_ADD || v.kind == NODE_SUBTRACT) needed_[static_cast<std::size_t>(v.b.node)] = true;
        }
    }

    void helpers() {
        const std::string p = p_;
        // The helpers carry the filter's name, so two such headers can be included in one source
        // file. Negative values go through the complement to avoid converting an out-of-range
        // unsigned number: in fit32 at 32 bits, 0xFFFFFFFE has the complement 1, and -1 - 1 is -2.
        // In asr32, -5 shifted by 1 has the complement 4, which shifts to 2, giving -3, the floor
        // of -2.5. Widths must be at least 1, and shifts below the type's width.
        put(t_,
            "/* v as a two's-complement word of `bits` bits: the low bits kept, as the\n"
            "   hardware's adders wrap; no signed overflow, no implementation-defined\n"
            "   conversion. */\n"
            "static inline int32_t %s_fit32(uint32_t v, int bits) {\n"
            "    uint32_t sign;\n"
            "    if (bits == 32) return (v & UINT32_C(0x80000000)) ? -(int32_t)(~v) - 1 : (int32_t)v;\n"
            "    sign = UINT32_C(1) << (bits - 1);\n"
            "    return (int32_t)((v & ((sign << 1) - 1u)) ^ sign) - (int32_t)sign;\n"
            "}\n\n"
            "static inline int64_t %s_fit64(uint64_t v, int bits) {\n"
            "    uint64_t sign;\n"
            "    if (bits == 64) return (v & UINT64_C(0x8000000000000000)) ? -(int64_t)(~v) - 1 : (int64_t)v;\n"
            "    sign = UINT64_C(1) << (bits - 1);\n"
            "    return (int64_t)((v & ((sign << 1) - 1u)) ^ sign) - (int64_t)sign;\n"
            "}\n\n"
            "/* v shifted right by s places toward minus infinity, as two's complement\n"
            "   hardware drops bits. */\n"
            "static inline int32_t %s_asr32(int32_t v, int s) {\n"
            "    return v < 0 ? -(int32_t)(~(uint32_t)v >> s) - 1 : (int32_t)((uint32_t)v >> s);\n"
            "}\n\n"
            "static inline int64_t %s_asr64(int64_t v, int s) {\n"
            "    return v < 0 ? -(int64_t)(~(uint64_t)v >> s) - 1 : (int64_t)((uint64_t)v >> s);\n"
            "}\n\n",
            p.c_str(), p.c_str(), p.c_str(), p.c_str());
    }

    // A register's field in the state (the decimator's pair are fields of
    // their own, loaded by the step's first lines).
    bool in_state(const net_register& r) const { return r.kind != REGISTER_OUTPUT; }

    void state() {
        put(t_, "/* What the filter keeps from one sample to the next: its delays%s. */\ntypedef struct {\n",
            d_.rate == RATE_DECIMATE ? ", the pair's first sample and the second of the pair before" : "");
        for (const net_register& r : n_.registers)
            if (in_state(r)) put(t_, "    %s %s;\n", signed_type(node(r.node).bits), node(r.node).name.c_str());
        if (d_.rate == RATE_DECIMATE)
            put(t_, "    %s %s, %s;\n    int phase; /* 1 when the next sample is the second of a pair */\n",
                signed_type(sample_bits_), node(n_.pair[0]).name.c_str(), node(n_.pair[1]).name.c_str());
        put(t_, "} %s_state;\n\n", p_.c_str());
        // The first macro follows the choice of outputs, the second the number of output
        // registers. They differ where one sample gives more than one output, as when
        // interpolating.
        const int words = d_.outputs == OUTPUT_BOTH ? 2 : 1;
        put(t_,
            "/* A sample of the data word, and the words of one output (the low-pass\n"
            "   word, then the high-pass one, with both); the most words one sample\n"
            "   gives: NAME_step's y holds this many. */\n"
            "typedef %s %s_sample;\n#define %s_WORDS %d\n#define %s_OUTPUTS %d\n\n",
            signed_type(sample_bits_), p_.c_str(), upper(p_).c_str(), words, upper(p_).c_str(),
            static_cast<int>(outputs_.size()));
    }

    void init() {
        put(t_, "/* The filter at rest, as after reset. */\nstatic inline void %s_init(%s_state *s) {\n", p_.c_str(), p_.c_str());
        for (const net_register& r : n_.registers)
            if (in_state(r)) put(t_, "    s->%s = 0;\n", node(r.node).name.c_str());
        // Phase 0 makes the first sample after init the first of a pair.
        if (d_.rate == RATE_DECIMATE)
            put(t_, "    s->%s = 0;\n    s->%s = 0;\n    s->phase = 0;\n", node(n_.pair[0]).name.c_str(),
                node(n_.pair[1]).name.c_str());
        t_ += "}\n\n";
    }

    // The prefix keeps a node's local apart from x, y and s, and from the t_ temporaries.
    std::string value_of(int k) const { return "v_" + node(k).name; }

    // The expression `e` of a value of `from` bits, as an unsigned word of
    // the type of `to` bits: sign-extended where the type widens.
    static std::string as_unsigned(const std::string& e, int from, int to) {
        if (type_bits(from) < type_bits(to)) return std::string("(") + unsigned_type(to) + ")(" + signed_type(to) + ")" + e;
        // When narrowing, the value first becomes unsigned at its own width; the second conversion
        // then keeps the low 32 bits, which C defines exactly.
        if (type_bits(from) > type_bits(to)) return std::string("(") + unsigned_type(to) + ")(" + unsigned_type(from) + ")" + e;
        return std::string("(") + unsigned_type(to) + ")" + e;
    }

    // The helper is chosen by the target width, so `e` must already be an unsigned expression of
    // the type for `bits`.
    std::string fitted(const std::string& e, int bits) const {
        return p_ + (wide(bits) ? "_fit64(" : "_fit32(") + e + ", " + std::to_string(bits) + ")";
    }

    // The bits a signed constant needs.
    static int constant_bits(long long c) {
        // Finds the smallest b with c in [-2^(b-1), 2^(b-1)): 127 and -128 need 8, 128 needs 9,
        // and 0 needs 1. Testing b < 64 first keeps the shift inside long long.
        int b = 1;
        while (b < 64 && (c < -(1LL << (b - 1)) || c >= (1LL << (b - 1)))) ++b;
        return b;
    }

    // The bits operand `o` of node `v` needs before it is brought to v's
    // width: where they are at most v's, it is the node shifted, exactly.
    int operand_bits(const node_operand& o, const net_node& v) const {
        const net_node& x = node(o.node);
        // A constant is wrapped to v's width first, just as operand prints it, so it never asks
        // for more than v has.
        if (x.kind == NODE_CONSTANT) return constant_bits(fit(static_cast<unsigned long long>(x.constant) << o.shift, v.bits));
        return x.bits + o.shift;
    }

    // Operand `o` of node `v`: the node shifted left, brought to v's width;
    // a product by a power of two where nothing is lost (no signed shift).
    std::string operand(const node_operand& o, const net_node& v) const {
        const net_node& x = node(o.node);
        if (x.kind == NODE_CONSTANT)
            return literal(fit(static_cast<unsigned long long>(x.constant) << o.shift, v.bits), v.bits);
        const std::string name = value_of(o.node);
        const std::string widened =
            type_bits(x.bits) == type_bits(v.bits) ? name : std::string("(") + signed_type(v.bits) + ")" + name;
        if (o.shift == 0 && x.bits <= v.bits) return widened;
        // A left shift of a negative signed value is undefined in C, hence the product. A 12-bit
        // node shifted by 3 needs 15 bits, so in a 16-bit node it becomes the local times
        // INT32_C(8).
        if (operand_bits(o, v) <= v.bits) return widened + " * " + literal(1LL << o.shift, v.bits);
        // All bits have been shifted out, and C leaves a shift by the full type width undefined,
        // so zero is written directly.
        if (o.shift >= type_bits(v.bits)) return literal(0, v.bits);
        return fitted(as_unsigned(name, x.bits, v.bits) + " << " + std::to_string(o.shift), v.bits);
    }

    // Whether a sum of the operands of `v` fits v's width: then it is one
    // addition of the signed type, which cannot overflow.
    bool sum_fits(const net_node& v) const {
        // Two n-bit values add or subtract within n + 1 bits. Operands of 15 and 12 bits fit a
        // 16-bit node; with one of 16 bits the sum could need 17, and the wrapping form is used.
        return std::max(operand_bits(v.a, v), operand_bits(v.b, v)) + 1 <= v.bits;
    }

    std::string source(int k) const {
        const net_node& v = node(k);
        std::string e;
        if (k == n_.input) {
            e = "x";
        } else if (k == n_.pair[0] || k == n_.pair[1]) {
            // The decimator's two samples are fields of the state, declared with the sample's
            // type, so they share the cast at the end with x.
            e = "s->" + v.name;
        } else {
            for (const net_register& r : n_.registers)
                if (r.node == k) {
                    // Output registers have no field in the state struct, so there would be
                    // nothing to read.
                    if (!in_state(r)) broken("an output register is read");
                    e = "s->" + v.name;
                }
            if (e.empty()) broken("a source is neither a port nor a register");
            // No cast is needed: state declared this field with the type of this very node.
            return e;
        }
        return type_bits(sample_bits_) == type_bits(v.bits) ? e : std::string("(") + signed_type(v.bits) + ")" + e;
    }

    // Returns the C expression for node k. It is not const because NODE_TOWARD_ZERO first prints a
    // temporary to body_, so the caller has to ask for the expression before printing its own
    // line.
    std::string expression(int k) {
        const net_node& v = node(k);
        const std::string u = unsigned_type(v.bits);
        switch (v.kind) {
            case NODE_SOURCE: return source(k);
            case NODE_CONSTANT: return literal(v.constant, v.bits);
            case NODE_WIRE: return operand(v.a, v);
            case NODE_ADD:
            case NODE_SUBTRACT:
                // The unsigned form wraps by definition where a signed sum would overflow; the fit
                // then restores the sign at v's width.
                if (sum_fits(v)) return operand(v.a, v) + (v.kind == NODE_ADD ? " + " : " - ") + operand(v.b, v);
                return fitted("(" + u + ")" + operand(v.a, v) + (v.kind == NODE_ADD ? " + " : " - ") + "(" + u + ")" +
                                  operand(v.b, v),
                              v.bits);
            case NODE_SHIFT_RIGHT: {
                // The shift is done in the operand's type, before any cast, because the bits that
                // come down may lie above v's type. Nothing is fitted afterwards, so v must be
                // wide enough for the shifted value.
                const net_node& a = node(v.a.node);
                const std::string shifted = p_ + (wide(a.bits) ? "_asr64(" : "_asr32(") + value_of(v.a.node) + ", " +
                                            std::to_string(v.shift) + ")";
                return type_bits(a.bits) == type_bits(v.bits) ? shifted : std::string("(") + signed_type(v.bits) + ")" + shifted;
            }
            case NODE_HIGH_BITS: {
                const net_node& a = node(v.a.node);
                const std::string shifted = p_ + (wide(a.bits) ? "_asr64(" : "_asr32(") + value_of(v.a.node) + ", " +
                                            std::to_string(v.shift) + ")";
                // The shift leaves a.bits - shift bits. From 24 bits shifted by 8, a 16-bit node
                // takes the result as it is, while a 12-bit node needs the fit to drop the upper
                // ones.
                if (a.bits - v.shift <= v.bits)
                    return type_bits(a.bits) == type_bits(v.bits) ? shifted : std::string("(") + signed_type(v.bits) + ")" + shifted;
                return fitted(as_unsigned(shifted, a.bits, v.bits), v.bits);
            }
            case NODE_TOWARD_ZERO: {
                // The operand once, then raised where negative.
                const std::string a = "t_" + v.name;
                // The operand gets a local of its own because the result names it three times.
                // Raising negatives makes a later right shift round toward zero: with a constant
                // of 3 and a shift by 2, -5 becomes -2 and then -1, where the shift alone would
                // give -2.
                put(body_, "    const %s %s = %s;\n", signed_type(v.bits), a.c_str(), operand(v.a, v).c_str());
                // a + c for a < 0 lies between a and c: within the width
                // wherever a is.
                if (operand_bits(v.a, v) <= v.bits && v.constant > 0 && constant_bits(v.constant) <= v.bits)
                    return a + " < 0 ? " + a + " + " + literal(v.constant, v.bits) + " : " + a;
                return fitted("(" + u + ")" + a + " + (" + a + " < 0 ? (" + u + ")" + literal(v.constant, v.bits) + " : 0u)",
                              v.bits);
            }
            case NODE_MULTIPLY:
                // An m-bit value times an n-bit one fits m + n bits. A 12-bit operand times 100,
                // which needs 8, takes 20 and so is a plain product in a 24-bit node.
                if (operand_bits(v.a, v) + constant_bits(v.constant) <= v.bits)
                    return operand(v.a, v) + " * " + literal(v.constant, v.bits);
                return fitted("(" + u + ")" + operand(v.a, v) + " * (" + u + ")" + literal(v.constant, v.bits), v.bits);
            case NODE_LIMIT: {
                const net_node& a = node(v.a.node);
                const std::string name = value_of(v.a.node);
                // With `wrap` set the value is cut to width like any other; without it, the lines
                // below clamp it.
                if (v.wrap && a.bits <= v.bits)
                    return type_bits(a.bits) == type_bits(v.bits) ? name : std::string("(") + signed_type(v.bits) + ")" + name;
                if (v.wrap) return fitted(as_unsigned(name, a.bits, v.bits), v.bits);
                const long long top = (1LL << (v.bits - 1)) - 1;
                // Both bounds are written in the operand's type, so the comparison sees the full
                // value before it is narrowed. For 16 bits they are 32767 and -32768.
                const std::string high = literal(top, a.bits), low = literal(-top - 1, a.bits);
                const std::string cast = type_bits(a.bits) == type_bits(v.bits) ? "" : std::string("(") + signed_type(v.bits) + ")";
                return name + " > " + high + " ? " + cast + literal(top, a.bits) + " : " + name + " < " + low + " ? " + cast +
                       low + " : " + cast + name;
            }
        }
        broken("a node of no kind");
    }

    // These names go only into the comments of the generated step function; no generated code
    // depends on them.
    static std::string block_name(const netlist_block& b) {
        switch (b.kind) {
            case BLOCK_INPUTS: return "the branches' inputs";
            case BLOCK_BRANCH: return "branch " + std::to_string(b.index);
            case BLOCK_FIRST_ORDER: return "the first-order section";
            case BLOCK_SECTION: return "section " + std::to_string(b.index);
            case BLOCK_ADAPTOR: return "adaptor " + std::to_string(b.index);
            case BLOCK_OUTPUT: return b.index == 0 ? "the low-pass output (A1 + A2) / 2" : "the high-pass output (A1 - A2) / 2";
            case BLOCK_FIRST_OUT: return "the first output (branch 2)";
            case BLOCK_SECOND_OUT: return "the second output (branch 1)";
        }
        return "";
    }

    void step() {
        const std::string sample = p_ + "_sample";
        const char* st = sample.c_str();
        const char* what = d_.rate == RATE_DECIMATE  ? "the first of a pair is only kept; the second gives the pair's output"
                           : d_.rate == RATE_INTERPOLATE ? "it gives two outputs, y0 then y1 in time"
                                                         : "it gives one output";
        put(t_,
            "/* One sample x (a data word of %d bits) in: %s, written to y\n"
            "   (%s_OUTPUTS words at most, in the order wdf_rtl --simulate prints\n"
            "   them); returns the number of words written. */\n"
            "static inline int %s_step(%s_state *s, %s x, %s *y) {\n",
            sample_bits_, what, upper(p_).c_str(), p_.c_str(), p_.c_str(), st, st);
        // The first sample of a pair is stored and the function returns 0 at once, so no delay
        // changes until the second arrives.
        if (d_.rate == RATE_DECIMATE)
            put(t_, "    if (!s->phase) {\n        s->%s = x;\n        s->phase = 1;\n        return 0;\n    }\n    s->phase = 0;\n",
                node(n_.pair[0]).name.c_str());
        // No block has the index -2, so the first node that belongs to one prints its heading.
        // Nodes with a negative block print none and leave the current one standing.
        int block = -2;
        for (std::size_t k = 0; k < n_.nodes.size(); ++k) {
            const net_node& v = n_.nodes[k];
            // Skipping unread nodes avoids unused locals in the generated code; constants need
            // none, since their readers write them as literals.
            if (!needed_[k] || v.kind == NODE_CONSTANT) continue;
            // The decimator computes from the pair's fields, so x gets no local here; it is stored
            // directly at the end of the step.
            if (k == static_cast<std::size_t>(n_.input) && d_.rate == RATE_DECIMATE) continue;
            if (v.block != block && v.block >= 0) {
                block = v.block;
                put(body_, "    /* %s */\n", block_name(n_.blocks[static_cast<std::size_t>(block)]).c_str());
            }
            // Evaluated in a statement of its own, since it may put a temporary's line into body_
            // that has to stand before this one.
            const std::string e = expression(static_cast<int>(k));
            put(body_, "    const %s %s = %s;\n", signed_type(v.bits), value_of(static_cast<int>(k)).c_str(), e.c_str());
        }
        t_ += body_;
        body_.clear();
        // The registers load what the step formed.
        for (const net_register& r : n_.registers) {
            // A register without a next value simply keeps its field.
            if (!in_state(r) || r.next < 0) continue;
            const net_node& to = node(r.node);
            const net_node& from = node(r.next);
            if (from.kind == NODE_CONSTANT) {
                put(t_, "    s->%s = %s;\n", to.name.c_str(), literal(from.constant, to.bits).c_str());
                continue;
            }
            // A value that fits is stored as it is; a wider one is wrapped to the register's
            // width. The fitted form already has the field's type, which is why the cast below is
            // left out for it.
            const std::string e = from.bits <= to.bits ? value_of(r.next) : fitted(as_unsigned(value_of(r.next), from.bits, to.bits), to.bits);
            put(t_, "    s->%s = %s%s;\n", to.name.c_str(),
                type_bits(from.bits) == type_bits(to.bits) || from.bits > to.bits ? "" : (std::string("(") + signed_type(to.bits) + ")").c_str(),
                e.c_str());
        }
        // Stored last, so the nodes above still saw the second sample of the pair before.
        if (d_.rate == RATE_DECIMATE) put(t_, "    s->%s = x;\n", node(n_.pair[1]).name.c_str());
        for (std::size_t k = 0; k < outputs_.size(); ++k) {
            const net_node& y = node(outputs_[k]);
            const std::string e = y.kind == NODE_CONSTANT ? literal(y.constant, sample_bits_) : value_of(outputs_[k]);
            put(t_, "    y[%d] = %s%s;\n", static_cast<int>(k),
                type_bits(y.bits) == type_bits(sample_bits_) ? "" : (std::string("(") + st + ")").c_str(), e.c_str());
        }
        put(t_, "    return %d;\n}\n\n", static_cast<int>(outputs_.size()));
    }

    // Writes at y + written because a step may give no words. A decimator with one output word,
    // started at rest on five samples, writes two words and keeps phase 1, so the next block
    // completes the third pair.
    void block() {
        const std::string sample = p_ + "_sample";
        const char* st = sample.c_str();
        put(t_,
            "/* The samples x[0] to x[n - 1] in turn: the outputs written to y (room\n"
            "   for n * %s_OUTPUTS words), their number returned. */\n"
            "static inline size_t %s_block(%s_state *s, const %s *x, size_t n, %s *y) {\n"
            "    size_t i, written = 0;\n"
            "    for (i = 0; i < n; ++i) written += (size_t)%s_step(s, x[i], y + written);\n"
            "    return written;\n}\n\n",
            upper(p_).c_str(), p_.c_str(), p_.c_str(), st, st, p_.c_str());
    }

    const c_design& d_;
    hardware_netlist n_;
    std::string p_;
    // The constructor replaces this default with the design's data width before any text is
    // formed.
    int sample_bits_ = 16;
    std::vector<int> outputs_;
    std::vector<bool> needed_;
    // t_ is the header so far; body_ collects the step's locals, then is appended to t_ and
    // cleared.
    std::string t_, body_;
};

}  // namespace

// Compares ASCII ranges instead of calling the locale-dependent character functions. Null and the
// empty string are refused: "fir_2" passes, "2fir" does not.
bool is_c_name(const char* name) {
    if (name == nullptr || *name == '\0' || (*name >= '0' && *name <= '9')) return false;
    for (const char* c = name; *c != '\0'; ++c)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_')) return false;
    return true;
}

// Works on a copy, so the caller's words stay as they were. Any choice other than
// C_MULTIPLY_MULTIPLY selects the graph.
lattice_words c_words(const lattice_words& l, c_multiply m) {
    lattice_words w = l;
    choose_multipliers(w, m == C_MULTIPLY_MULTIPLY ? MULTIPLIERS_DSP : MULTIPLIERS_GRAPH, -1);
    return w;
}

// Each call makes a fresh printer, so its text starts empty; `d` outlives it because both last for
// the whole expression.
std::string c_header(const c_design& d) { return c_printer(d).text(); }

}  // namespace wdf
