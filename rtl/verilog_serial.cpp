#include "rtl/verilog_serial.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "common/refusal.h"
#include "fixedpoint/signal_flow.h"
#include "realization/lattice_sections.h"
#include "rtl/verilog_flow.h"
#include "rtl/verilog_stream.h"

namespace wdf {

namespace {

// Why this arithmetic. A bit-serial adder shared by every operation would
// take a clock per bit of each operation (some 30 clocks each, thousands a
// sample); bit-serial adaptors as the wave digital filter literature builds
// them give each adaptor its own serial multiplier, and an iCE40 has no
// shift-register primitive for their delays, so their cells grow with the
// order. One word-parallel adder on the iCE40's carry chain costs a logic
// cell a bit; the product is formed Horner-wise over its CSD digits,
// acc = (acc << gap) +- d, with a shifter of a few places, one digit a
// clock; the delays and the signals between adaptors live in a block RAM
// and the schedule in a block-RAM ROM. What remains in logic cells is that
// adder, its two operand selectors, one register for d, and the rounding
// and limiting of a wave on its way into the RAM.
//
// Every wave is formed at the product's precision (K fraction bits more
// than the signals) as a1, a2 shifted left by K plus or minus the exact
// product; bringing it back to the signals' precision on its way into the
// RAM gives the bit-true model's numbers in every mode: a - Q(p) equals
// the wave a * 2^K - p rounded the other way (truncation: up; rounding:
// halves down), because a * 2^K has no fraction bits.

// The shifts of the accumulator one operation can make; a longer gap
// between two digits takes more operations. Each further place costs a
// logic cell a bit in the adder's input selector: on the order-21
// Butterworth of the README, shifts of up to 1, 2, 3 and 4 places take
// 331, 351, 371 and 393 cells for 301, 200, 169 and 163 clocks a sample
// (benchmarks/fpga_table.py): 2 keeps four fifths of the rate of 4 with 42
// cells fewer, where 1 would save 20 more at two thirds of the rate of 2.
constexpr int MAX_SHIFT = 2;
// A chain runs several lattices a sample, its products' trailing shifts
// to the longest word's places among them.
constexpr int CHAIN_MAX_SHIFT = 4;

// A schedule the signal flow cannot have: a fault of this file.
[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "wdf_rtl: internal error: %s\n", what);
    std::abort();
}

// What the adder's two inputs are.
enum a_source : int {
    A_ZERO = 0,
    A_RAM = 1,       // RAM port a, at the signals' precision
    A_RAM_WIDE = 2,  // RAM port a shifted left by K, at the product's
    A_ACC = 3,       // A_ACC + g: the accumulator shifted left by g
};
enum b_source : int {
    B_ZERO = 0,
    B_RAM = 1,       // RAM port b, at the signals' precision
    B_ACC = 2,       // the accumulator
    B_D = 3,         // the register d
    B_D_WIDE = 4,    // d shifted left by K
    B_RAM_WIDE = 5,  // RAM port b shifted left by K (the interpolator's negated output)
};

// One operation: the RAM words read, acc = A + B or A - B, and what is
// written from it once rounded and limited.
struct serial_op {
    int ra = 0, rb = 0;
    int a = A_ZERO, b = B_ZERO;
    bool subtract = false;
    bool load_d = false;  // d takes the sum too
    int write = -1;       // the RAM word written with the wave
    bool negated = false; // the product enters the wave subtracted: round it the other way
    unsigned output = 0;  // the output registers written, a bit each (output_registers' order)
    bool data_write = false;  // `write` takes the output's value, saturated to the data word: a chain's next stage's input

    bool reads_a() const { return a == A_RAM || a == A_RAM_WIDE; }
    bool reads_b() const { return b == B_RAM || b == B_RAM_WIDE; }
};

// A value of the scheduling arithmetic: a sum of RAM words (key: the
// word) and of the current adaptor's exact product (key PRODUCT), each
// with an integer weight; the waves' precision is implicit.
constexpr int PRODUCT = -1;
struct serial_value {
    std::map<int, int> terms;
};

serial_value combined(const serial_value& a, const serial_value& b, int sign) {
    serial_value s = a;
    for (const auto& t : b.terms) {
        const int w = (s.terms[t.first] += sign * t.second);
        if (w == 0) s.terms.erase(t.first);
    }
    return s;
}
serial_value operator+(const serial_value& a, const serial_value& b) { return combined(a, b, 1); }
serial_value operator-(const serial_value& a, const serial_value& b) { return combined(a, b, -1); }
bool operator==(const serial_value& a, const serial_value& b) { return a.terms == b.terms; }
serial_value word_value(int word) { return serial_value{{{word, 1}}}; }
serial_value negated_value(const serial_value& a) { return serial_value{} - a; }
int weight(const serial_value& v, int key) {
    const auto at = v.terms.find(key);
    return at == v.terms.end() ? 0 : at->second;
}

// An adaptor's operations, or an output's: run back to back, they pass
// their partial results in the accumulator and d; they meet other blocks
// only through the RAM.
struct serial_block {
    std::vector<serial_op> ops;
    // Reads of a word another block wrote: that block, the offset of its
    // write and of this block's read.
    struct after_write {
        int block, write_at, read_at;
    };
    std::vector<after_write> raw;
    std::vector<int> war;  // blocks that read a word before this one overwrites it
};

// What the accumulator and d hold, as values.
struct machine {
    bool acc_known = false, d_known = false;
    serial_value acc, d;
};

// The RAM's words: delay k in word k, the input samples from word `order`
// (one, or the decimator's three), the signals between adaptors above. A
// chain's stages take turns: each has its words from its own base, and
// the signals between adaptors come after every stage's.
class serial_arith {
public:
    using value = serial_value;

    serial_arith(const lattice_words& l, int inputs) : l_(&l), next_word_(l.order + inputs) {}
    serial_arith(int first_signal_word, int max_shift) : next_word_(first_signal_word), max_shift_(max_shift) {}

    // The operations that follow are those of the lattice `l`, its words from `base`.
    void begin_stage(const lattice_words& l, int base) {
        l_ = &l;
        base_ = base;
    }

    int input_word() const { return base_ + l_->order; }
    int words() const { return next_word_; }
    std::vector<serial_block>& blocks() { return blocks_; }

    // alpha * d, its CSD digits Horner-wise from the most significant:
    // acc = s0 d, then acc = (acc << gap) +- s0 d for each further digit,
    // then the trailing zeros shifted in.
    value product(int i, const value& d) {
        const adaptor_word& w = l_->adaptor[i];
        int plus = -1, minus = -1;
        for (const auto& t : d.terms) (t.second == 1 ? plus : minus) = t.first;
        if (d.terms.size() != 2 || plus < 0 || minus < 0) broken("serial: d is not a2 - a1");
        const int s0 = w.term[0].sign;
        serial_op first;
        first.a = A_RAM;
        first.ra = s0 > 0 ? plus : minus;
        first.b = B_RAM;
        first.rb = s0 > 0 ? minus : plus;
        first.subtract = true;
        first.load_d = true;
        ops_.push_back(first);
        m_ = machine{};
        m_.d_known = true;
        m_.d = s0 > 0 ? d : negated_value(d);
        for (int t = 1; t < w.terms; ++t)
            shift_accumulator(w.term[t].place - w.term[t - 1].place, w.term[t].sign * s0 > 0 ? 1 : -1);
        shift_accumulator(l_->bits - w.term[w.terms - 1].place, 0);
        m_.acc_known = true;
        m_.acc = value{{{PRODUCT, 1}}};
        return m_.acc;
    }

    value widen(const value& a) const { return a; }

    // Wave 1 is held until wave 2 comes, then both are formed in the order
    // that takes fewer operations.
    value wave(int i, int port, const value& raw) {
        if (port == 1) {
            first_ = target{raw, -1};
            // A wave that is a signal already is that word, unless the word
            // is a delay, which this sample overwrites.
            if (raw.terms.size() == 1 && raw.terms.begin()->second == 1 && raw.terms.begin()->first >= 0 &&
                !is_delay(raw.terms.begin()->first))
                return raw;
            first_.word = next_word_++;
            return word_value(first_.word);
        }
        std::vector<target> waves;
        if (first_.word >= 0) waves.push_back(first_);
        if (!(raw == word_value(base_ + i))) waves.push_back(target{raw, base_ + i});
        finish(waves);
        return word_value(base_ + i);
    }

    // (A1 +- A2) / 2: the sum, shifted left by K - 1, rounded into the
    // output register as a wave is by K, or (`to`) saturated into that
    // word: the next stage's input.
    void output(const value& a1, const value& a2, bool highpass, int which, int to = -1) {
        serial_op sum;
        sum.a = A_RAM;
        sum.ra = single_word(a1);
        sum.b = B_RAM;
        sum.rb = single_word(a2);
        sum.subtract = highpass;
        ops_.push_back(sum);
        shift_accumulator(l_->bits - 1, 0);
        if (to >= 0) {
            ops_.back().write = to;
            ops_.back().data_write = true;
        } else {
            ops_.back().output = 1u << which;
        }
        commit();
    }

    // Word `from` (or its negation) at the product's precision, so exact
    // when rounded: into the output registers `mask` (the interpolator's
    // unhalved outputs), or else into word `to`, saturated to the data
    // word where `data` (the next stage's input).
    void moved(int from, bool negate, unsigned mask, int to, bool data = false) {
        serial_op op;
        if (negate) {
            op.b = B_RAM_WIDE;
            op.rb = from;
            op.subtract = true;
        } else {
            op.a = A_RAM_WIDE;
            op.ra = from;
        }
        op.output = mask;
        op.write = mask == 0 ? to : -1;
        op.data_write = data;
        ops_.push_back(op);
        commit();
    }


private:
    struct target {
        value form;
        int word;
    };

public:
    // The RAM word a value of one word is.
    static int single_word(const value& v) {
        if (v.terms.size() != 1 || v.terms.begin()->second != 1 || v.terms.begin()->first < 0)
            broken("serial: an output is not a signal");
        return v.terms.begin()->first;
    }

private:
    bool is_delay(int word) const { return word >= base_ && word < base_ + l_->order; }

    // acc = (acc << by) + sign d, in steps of at most max_shift_ places.
    void shift_accumulator(int by, int sign) {
        while (by > max_shift_ || (by > 0 && sign == 0)) {
            const int step = by > max_shift_ ? max_shift_ : by;
            serial_op s;
            s.a = A_ACC + step;
            ops_.push_back(s);
            by -= step;
        }
        if (sign == 0) return;
        serial_op s;
        s.a = A_ACC + by;
        s.b = B_D;
        s.subtract = sign < 0;
        ops_.push_back(s);
    }

    // The operations that form `t` from what the machine holds: one where
    // one input of the adder is the accumulator or d; a load of d first for
    // a signal plus a difference of signals. False when none does.
    static bool form_wave(machine& m, const target& t, std::vector<serial_op>& out) {
        serial_op op;
        op.write = t.word;
        op.negated = weight(t.form, PRODUCT) < 0;
        bool found = false;
        if (m.acc_known && m.d_known) {
            const value rest = t.form - m.acc;
            if (rest == m.d || rest == negated_value(m.d)) {
                op.a = A_ACC;
                op.b = B_D_WIDE;
                op.subtract = !(rest == m.d);
                found = true;
            }
        }
        for (const auto& w : t.form.terms) {
            if (found) break;
            if (w.first < 0 || w.second != 1) continue;
            const value rest = t.form - word_value(w.first);
            op.a = A_RAM_WIDE;
            op.ra = w.first;
            if (m.acc_known && (rest == m.acc || rest == negated_value(m.acc))) {
                op.b = B_ACC;
                op.subtract = !(rest == m.acc);
                found = true;
            } else if (m.d_known && (rest == m.d || rest == negated_value(m.d))) {
                op.b = B_D_WIDE;
                op.subtract = !(rest == m.d);
                found = true;
            } else if (rest.terms.empty()) {
                op.b = B_ZERO;
                found = true;
            }
        }
        if (!found && !m.d_known && t.form.terms.size() == 2) {
            // s + (s - r): d = s - r first.
            int s = -1, r = -1;
            for (const auto& w : t.form.terms) {
                if (w.second == 2) s = w.first;
                if (w.second == -1) r = w.first;
            }
            if (s >= 0 && r >= 0) {
                serial_op load;
                load.a = A_RAM;
                load.ra = s;
                load.b = B_RAM;
                load.rb = r;
                load.subtract = true;
                load.load_d = true;
                out.push_back(load);
                m.d_known = true;
                m.d = word_value(s) - word_value(r);
                m.acc_known = false;
                op.a = A_RAM_WIDE;
                op.ra = s;
                op.b = B_D_WIDE;
                found = true;
            }
        }
        if (!found) return false;
        out.push_back(op);
        m.acc_known = true;
        m.acc = t.form;
        return true;
    }

    // Whether every read of a word in the block comes early enough to see
    // the value it had before the block: at most one operation after the
    // block writes it (the write reaches the RAM two clocks later).
    static bool reads_before_writes(const std::vector<serial_op>& ops) {
        for (std::size_t w = 0; w < ops.size(); ++w) {
            if (ops[w].write < 0) continue;
            for (std::size_t r = w + 2; r < ops.size(); ++r)
                if ((ops[r].reads_a() && ops[r].ra == ops[w].write) || (ops[r].reads_b() && ops[r].rb == ops[w].write))
                    return false;
        }
        return true;
    }

    void finish(const std::vector<target>& waves) {
        std::vector<serial_op> best;
        bool have = false;
        std::vector<std::vector<target>> orders{waves};
        if (waves.size() == 2) orders.push_back({waves[1], waves[0]});
        for (const auto& order : orders) {
            machine m = m_;
            std::vector<serial_op> ops = ops_;
            bool ok = true;
            for (const target& t : order) ok = ok && form_wave(m, t, ops);
            if (!ok || !reads_before_writes(ops)) continue;
            if (!have || ops.size() < best.size()) best = ops;
            have = true;
        }
        if (!have) broken("serial: no operations form an adaptor's waves");
        ops_ = best;
        commit();
    }

    // The block's operations, and what they read and write: each read sees
    // the word as the blocks before left it.
    void commit() {
        const int self = static_cast<int>(blocks_.size());
        serial_block b;
        b.ops = ops_;
        const auto read = [&](int word, int at) {
            const auto w = writer_.find(word);
            if (w != writer_.end()) b.raw.push_back({w->second.first, w->second.second, at});
            readers_[word].push_back(self);
        };
        for (std::size_t k = 0; k < ops_.size(); ++k) {
            if (ops_[k].reads_a()) read(ops_[k].ra, static_cast<int>(k));
            if (ops_[k].reads_b()) read(ops_[k].rb, static_cast<int>(k));
        }
        for (std::size_t k = 0; k < ops_.size(); ++k) {
            const int word = ops_[k].write;
            if (word < 0) continue;
            for (const int r : readers_[word])
                if (r != self) b.war.push_back(r);
            readers_[word].clear();
            writer_[word] = {self, static_cast<int>(k)};
        }
        if (!b.ops.empty()) blocks_.push_back(b);
        ops_.clear();
        m_ = machine{};
        first_ = target{};
    }

    const lattice_words* l_ = nullptr;
    int base_ = 0;
    int next_word_;
    int max_shift_ = MAX_SHIFT;
    std::vector<serial_op> ops_;
    machine m_;
    target first_{};
    std::vector<serial_block> blocks_;
    std::map<int, std::pair<int, int>> writer_;  // word: the block and the operation that last wrote it
    std::map<int, std::vector<int>> readers_;    // word: the blocks that read it since
};

// A word written by an operation is in the RAM for an operation three
// later: two clocks from the operation's registers to the RAM's write, one
// for the RAM's registered read.
constexpr int RAM_LATENCY = 3;

// The blocks in an order that keeps every dependence and waits the
// fewest clocks: of the blocks free to run, the one that need wait least,
// the first in the signal flow among equals; a wait is an operation that
// does nothing.
std::vector<serial_op> schedule(const std::vector<serial_block>& blocks) {
    const std::size_t n = blocks.size();
    std::vector<int> start(n, -1);
    std::vector<serial_op> program;
    for (std::size_t placed = 0; placed < n; ++placed) {
        int best = -1, best_wait = 0;
        const int now = static_cast<int>(program.size());
        for (std::size_t b = 0; b < n; ++b) {
            if (start[b] >= 0) continue;
            bool free = true;
            int wait = 0;
            for (const int r : blocks[b].war) free = free && start[static_cast<std::size_t>(r)] >= 0;
            for (const auto& w : blocks[b].raw) {
                const int from = start[static_cast<std::size_t>(w.block)];
                if (from < 0) {
                    free = false;
                    break;
                }
                const int need = from + w.write_at + RAM_LATENCY - (now + w.read_at);
                if (need > wait) wait = need;
            }
            if (!free) continue;
            if (best < 0 || wait < best_wait) {
                best = static_cast<int>(b);
                best_wait = wait;
            }
        }
        if (best < 0) broken("serial: the blocks' dependences form a cycle");
        program.insert(program.end(), static_cast<std::size_t>(best_wait), serial_op{});
        start[static_cast<std::size_t>(best)] = static_cast<int>(program.size());
        const auto& ops = blocks[static_cast<std::size_t>(best)].ops;
        program.insert(program.end(), ops.begin(), ops.end());
    }
    return program;
}

// The whole plan: the sample's operations and the words they use. The
// decimator's program runs at the second sample of each pair: branch 2 on
// the first (word `input_word`), branch 1 on the second of the pair before
// (the next word), and last the second just taken (the word after) moves
// into that one for the next pair.
struct serial_plan {
    std::vector<serial_op> sample, clear;
    int words;
    int input_word;
    // Words 0 to state_words - 1 hold what a channel keeps from sample to
    // sample: the delays, and the decimator's first of a pair and second of
    // the pair before. With channels each channel has its own.
    int state_words;
    bool negated_reads;  // an operation reads RAM port b shifted (B_RAM_WIDE)
};

serial_plan serial_plan_of(const lattice_words& l, output_choice outputs, sample_rate rate) {
    serial_arith ar(l, rate == RATE_DECIMATE ? 3 : 1);
    const int input = l.order;
    std::vector<serial_value> delay;
    for (int k = 0; k < l.order; ++k) delay.push_back(word_value(k));
    serial_value a1, a2;
    if (rate == RATE_FULL) {
        branch_step(l, ar, delay.data(), word_value(input), a1, a2);
    } else {
        // At half the rate, section i's one delay is its outer adaptor's word.
        std::vector<serial_value> section(static_cast<std::size_t>(section_count(l.order) + 1));
        for (int i = 1; i <= section_count(l.order); ++i) section[static_cast<std::size_t>(i)] = word_value(outer_adaptor(i));
        a1 = half_rate_branch_step(l, 1, ar, section.data(), word_value(rate == RATE_DECIMATE ? input + 1 : input));
        a2 = half_rate_branch_step(l, 2, ar, section.data(), word_value(input));
        for (int i = 1; i <= section_count(l.order); ++i)
            if (!(section[static_cast<std::size_t>(i)] == word_value(outer_adaptor(i)))) broken("serial: a delay moved");
    }
    for (int k = 0; k < l.order; ++k)
        if (!(delay[static_cast<std::size_t>(k)] == word_value(k))) broken("serial: a delay moved");
    bool negated_reads = false;
    if (rate == RATE_INTERPOLATE) {
        // Two outputs unhalved: branch 2's (negated for the high-pass), then
        // branch 1's for either.
        const bool both = outputs == OUTPUT_BOTH;
        if (outputs != OUTPUT_HP) ar.moved(serial_arith::single_word(a2), false, 1u, -1);
        if (outputs != OUTPUT_LP) {
            ar.moved(serial_arith::single_word(a2), true, both ? 2u : 1u, -1);
            negated_reads = true;
        }
        ar.moved(serial_arith::single_word(a1), false, both ? 12u : 2u, -1);
    } else {
        if (outputs != OUTPUT_HP) ar.output(a1, a2, false, 0);
        if (outputs != OUTPUT_LP) ar.output(a1, a2, true, outputs == OUTPUT_BOTH ? 1 : 0);
        if (rate == RATE_DECIMATE) ar.moved(input + 2, false, 0u, input + 1);
    }
    serial_plan p;
    p.sample = schedule(ar.blocks());
    // The clearing program zeroes the delays, and the decimator's second
    // sample of the pair before, which branch 1 reads as a delay's.
    for (int k = 0; k < l.order + (rate == RATE_DECIMATE ? 2 : 0); ++k) {
        if (k == l.order) continue;
        serial_op zero;
        zero.write = k;
        p.clear.push_back(zero);
    }
    p.words = ar.words();
    p.input_word = input;
    p.state_words = l.order + (rate == RATE_DECIMATE ? 2 : 0);
    p.negated_reads = negated_reads;
    return p;
}

// A chain of half-band stages on the one datapath. Its programs are its
// segments: a decimator's segment s (0 to k - 1) runs at a sample taken
// whose count since rst ends in s + 1 ones (a sample with a count that ends
// in 0 is only stored): stages 1 to s + 1, each but the last one to run
// handing its output to the next as the second of a pair, the last as
// the first (or to the output register, the chain's last stage). An
// interpolator runs 2^(k-1) segments a sample, numbered r: segment 0 at
// r = 0 runs every stage, each on the first of the outputs before; at
// r > 0, with t trailing zeros, segment t + 1 runs stages k - t to k, the
// first of them on the second output of the stage before, which segment
// r - 2^t left it. Stage j's words are its delays from base j, then its
// inputs: a decimating stage's pair (its first, the second of the pair
// before, the second just come), an interpolating stage's sample (the
// first stage) or the two outputs of the stage before.
struct serial_chain_plan {
    std::vector<std::vector<serial_op>> segments;
    std::vector<serial_op> clear;
    int words = 0;
    int input_word = 0;  // the first stage's (first) input
};

serial_chain_plan serial_chain_plan_of(const std::vector<lattice_words>& stages, sample_rate rate) {
    const bool down = rate == RATE_DECIMATE;
    const int k = static_cast<int>(stages.size());
    std::vector<int> base(static_cast<std::size_t>(k) + 1, 0);
    for (int j = 0; j < k; ++j)
        base[static_cast<std::size_t>(j) + 1] =
            base[static_cast<std::size_t>(j)] + stages[static_cast<std::size_t>(j)].order + (down ? 3 : j == 0 ? 1 : 2);
    const auto input_of = [&](int j) { return base[static_cast<std::size_t>(j)] + stages[static_cast<std::size_t>(j)].order; };
    serial_chain_plan p;
    p.input_word = input_of(0);
    for (int segment = 0; segment < k; ++segment) {
        serial_arith ar(base[static_cast<std::size_t>(k)], CHAIN_MAX_SHIFT);
        // The stages this segment runs, and the input word each starts from.
        const int first = down ? 0 : segment == 0 ? 0 : k - segment, last = down ? segment : k - 1;
        for (int j = first; j <= last; ++j) {
            const lattice_words& l = stages[static_cast<std::size_t>(j)];
            const int b = base[static_cast<std::size_t>(j)], input = input_of(j);
            ar.begin_stage(l, b);
            std::vector<serial_value> section(static_cast<std::size_t>(section_count(l.order) + 1));
            for (int i = 1; i <= section_count(l.order); ++i)
                section[static_cast<std::size_t>(i)] = word_value(b + outer_adaptor(i));
            const int in = down ? input : j == first && segment > 0 ? input + 1 : input;
            const serial_value a1 = half_rate_branch_step(l, 1, ar, section.data(), word_value(down ? input + 1 : in));
            const serial_value a2 = half_rate_branch_step(l, 2, ar, section.data(), word_value(in));
            for (int i = 1; i <= section_count(l.order); ++i)
                if (!(section[static_cast<std::size_t>(i)] == word_value(b + outer_adaptor(i)))) broken("serial: a delay moved");
            const bool final_stage = j == k - 1;
            if (down) {
                if (final_stage)
                    ar.output(a1, a2, false, 0);
                else
                    ar.output(a1, a2, false, 0, input_of(j + 1) + (j < last ? 2 : 0));
                ar.moved(input + 2, false, 0u, input + 1);
            } else if (final_stage) {
                ar.moved(serial_arith::single_word(a2), false, 1u, -1);
                ar.moved(serial_arith::single_word(a1), false, 2u, -1);
            } else {
                ar.moved(serial_arith::single_word(a2), false, 0u, input_of(j + 1), true);
                ar.moved(serial_arith::single_word(a1), false, 0u, input_of(j + 1) + 1, true);
            }
        }
        p.segments.push_back(schedule(ar.blocks()));
        p.words = std::max(p.words, ar.words());
    }
    // The clearing program zeroes every stage's delays, and a decimating
    // stage's second of the pair before, which its branch 1 reads as a delay's.
    for (int j = 0; j < k; ++j)
        for (int w = base[static_cast<std::size_t>(j)]; w < input_of(j) + (down ? 2 : 0); ++w) {
            if (w == input_of(j)) continue;
            serial_op zero;
            zero.write = w;
            p.clear.push_back(zero);
        }
    return p;
}

// The control word's fields, from bit 0 up: the reads of an operation, the
// adder's inputs of the one before, the writes of the one before that
// (each a row of the ROM carries the three stages of three operations),
// and the last row's mark; a chain's rows then mark the writes that take
// the data word's value.
struct control_layout {
    int address;  // bits of a RAM word's address
    int outputs;  // output registers: 1 or 2
    bool data_writes = false;
    int ra() const { return 0; }
    int rb() const { return address; }
    int a() const { return 2 * address; }
    int b() const { return a() + 3; }
    int subtract() const { return b() + 3; }
    int load_d() const { return subtract() + 1; }
    int write() const { return load_d() + 1; }
    int wa() const { return write() + 1; }
    int negated() const { return wa() + address; }
    int output() const { return negated() + 1; }
    int last() const { return output() + outputs; }
    int data_write() const { return last() + 1; }
    int bits() const { return last() + (data_writes ? 2 : 1); }
};

using row = unsigned long long;

// The rows of one program: row r holds operation r's reads, operation
// r - 1's adder inputs and operation r - 2's writes.
void add_rows(std::vector<row>& rom, const std::vector<serial_op>& ops, const control_layout& c) {
    const std::size_t n = ops.size();
    for (std::size_t r = 0; r < n + 2; ++r) {
        row w = 0;
        if (r < n) {
            const serial_op& o = ops[r];
            w |= static_cast<row>(o.reads_a() ? o.ra : 0) << c.ra();
            w |= static_cast<row>(o.reads_b() ? o.rb : 0) << c.rb();
        }
        if (r >= 1 && r - 1 < n) {
            const serial_op& o = ops[r - 1];
            w |= static_cast<row>(o.a) << c.a();
            w |= static_cast<row>(o.b) << c.b();
            w |= static_cast<row>(o.subtract) << c.subtract();
            w |= static_cast<row>(o.load_d) << c.load_d();
        }
        if (r >= 2) {
            const serial_op& o = ops[r - 2];
            if (o.write >= 0) {
                w |= row{1} << c.write();
                w |= static_cast<row>(o.write) << c.wa();
            }
            w |= static_cast<row>(o.negated) << c.negated();
            w |= static_cast<row>(o.output) << c.output();
            if (c.data_writes) w |= static_cast<row>(o.data_write) << c.data_write();
        }
        if (r == n + 1) w |= row{1} << c.last();
        rom.push_back(w);
    }
}

struct serial_build {
    serial_plan plan;
    control_layout layout;
    std::vector<row> rom;
    int clear_row, start_row;
    int channels;
    int max_shift = MAX_SHIFT;
    // A chain's: the first row of each segment's program, and its operations.
    std::vector<int> segment_rows, segment_operations;
    // The RAM's words: with channels, region c (the address's high bits)
    // holds channel c's state words and region M the words every channel's
    // program shares.
    int ram_words() const { return channels == 1 ? plan.words : (channels + 1) << layout.address; }
};

serial_build build_of(const lattice_words& l, output_choice outputs, sample_rate rate, int channels = 1) {
    serial_build b{serial_plan_of(l, outputs, rate), {}, {}, 1, 0, channels, MAX_SHIFT, {}, {}};
    b.layout = control_layout{bits_for(b.plan.words), static_cast<int>(output_registers(outputs, rate).size())};
    // Row 0 is the idle row: it does nothing, and its write address is the
    // input word's, which en writes the sample to.
    b.rom.push_back(static_cast<row>(b.plan.input_word) << b.layout.wa());
    add_rows(b.rom, b.plan.clear, b.layout);
    b.start_row = static_cast<int>(b.rom.size());
    add_rows(b.rom, b.plan.sample, b.layout);
    return b;
}

// Every word at `bits` fraction bits: the same coefficient, so the same
// exact product and the same wave from it, at the datapath's one precision.
lattice_words at_fraction_bits(const lattice_words& l, int bits) {
    lattice_words w = l;
    for (int i = 0; i < w.order; ++i) w.adaptor[i].word *= std::int64_t{1} << (bits - l.bits);
    w.bits = bits;
    return w;
}

serial_build chain_build_of(const std::vector<lattice_words>& stages, sample_rate rate) {
    const serial_chain_plan c = serial_chain_plan_of(stages, rate);
    serial_build b{};
    b.channels = 1;
    b.max_shift = CHAIN_MAX_SHIFT;
    b.plan.clear = c.clear;
    b.plan.words = c.words;
    b.plan.input_word = c.input_word;
    b.plan.negated_reads = false;
    b.layout = control_layout{bits_for(c.words), static_cast<int>(output_registers(OUTPUT_LP, rate).size()),
                              stages.size() > 1};
    b.rom.push_back(static_cast<row>(c.input_word) << b.layout.wa());
    b.clear_row = 1;
    add_rows(b.rom, c.clear, b.layout);
    for (const std::vector<serial_op>& ops : c.segments) {
        b.segment_rows.push_back(static_cast<int>(b.rom.size()));
        b.segment_operations.push_back(static_cast<int>(ops.size()));
        add_rows(b.rom, ops, b.layout);
    }
    b.start_row = b.segment_rows.front();
    return b;
}

std::string hex_row(row w, int bits) {
    char text[32];
    std::snprintf(text, sizeof text, "%d'h%llx", bits, w);
    return text;
}

std::string field(int at, int bits) {
    if (bits == 1) return std::string("ctrl[") + std::to_string(at) + "]";
    return "ctrl[" + std::to_string(at + bits - 1) + ":" + std::to_string(at) + "]";
}

// Saturation of `from` (`bits` wide) to `keep` bits, or its low bits with
// wrap-around.
std::string limit_text(const std::string& from, int bits, int keep, bool wrap) {
    if (wrap || bits == keep) return from + "[" + std::to_string(keep - 1) + ":0]";
    return saturated(from, bits, keep);
}

serial_figures figures_of(const serial_build& b, const lattice_words& l, const word_format& f, sample_rate rate,
                          port_interface ports) {
    const int operations = static_cast<int>(b.plan.sample.size());
    const int handover = ports == INTERFACE_AXIS && rate == RATE_INTERPOLATE ? 1 : 0;
    // The clearing program runs once a channel.
    return serial_figures{product_bits(f, l.bits),
                          operations,
                          operations + 3 + handover,
                          operations + 2,
                          b.channels * (static_cast<int>(b.plan.clear.size()) + 2),
                          b.ram_words(),
                          internal_bits(f),
                          static_cast<int>(b.rom.size()),
                          b.layout.bits()};
}

class serial_emitter {
public:
    serial_emitter(const verilog_design& v)
        : v_(v),
          b_(build_of(*v.words, v.outputs, v.rate, v.channels)),
          data_(v.format.data_bits),
          internal_(internal_bits(v.format)),
          sum_(sum_bits(v.format)),
          product_(product_bits(v.format, v.words->bits)),
          k_(v.words->bits) {}

    // A chain of `stages` on one datapath: `b` its build (chain_build_of),
    // `v` the AXI4-Stream module's design with the last stage's words.
    serial_emitter(const verilog_design& v, serial_build b, int stages, std::vector<std::string> stage_lines)
        : v_(v),
          b_(std::move(b)),
          data_(v.format.data_bits),
          internal_(internal_bits(v.format)),
          sum_(sum_bits(v.format)),
          product_(product_bits(v.format, v.words->bits)),
          k_(v.words->bits),
          stages_(stages),
          stage_lines_(std::move(stage_lines)) {}

    std::string text() {
        if (chain()) {
            chain_header();
        } else {
            header();
        }
        ports();
        if (chain())
            chain_control();
        else
            control();
        memory();
        datapath();
        waves();
        if (axis()) stream();
        out_ += "endmodule\n\n`default_nettype wire\n";
        return out_;
    }

private:
    bool axis() const { return v_.ports == INTERFACE_AXIS; }
    bool chain() const { return stages_ > 0; }
    bool pairs() const { return v_.rate == RATE_DECIMATE; }
    // What starts a sample's program (the decimator's at the second of a
    // pair; a chain's at each segment).
    const char* begin() const { return chain() ? "launch" : pairs() ? "run" : "take"; }
    bool channels() const { return v_.channels > 1; }
    std::string channel_range() const { return range_of(channel_bits(v_.channels)); }
    std::string channel_constant(int c) const { return counted(channel_bits(v_.channels), c); }
    // Bits of a RAM region's number: the channels' and the shared one.
    int region_bits() const { return bits_for(v_.channels + 1); }

    void header() {
        for (const std::string& line : v_.header) put(out_, "// %s\n", printable(line.c_str()).c_str());
        const serial_figures f = figures_of(b_, *v_.words, v_.format, v_.rate, v_.ports);
        const std::vector<std::string> outs = output_registers(v_.outputs, v_.rate);
        const std::string held = listed(outs);
        put(out_,
            "//\n"
            "// Serial: one adder/subtractor of %d bits steps through %d operations a\n"
            "// sample, one a clock, from a ROM of %d words; the delays and the signals\n"
            "// between adaptors are %d words of a RAM. A product is formed over its CSD\n"
            "// digits, acc = (acc << gap) +- d, every wave at the product's precision and\n"
            "// rounded and limited on its way into the RAM.\n",
            f.adder_bits, f.operations, f.rom_words, f.ram_words);
        if (axis()) {
            put(out_,
                "// AXI4-Stream: a sample is taken at a rising edge of aclk where s_axis_tvalid\n"
                "// and s_axis_tready are high; s_axis_tready is high while the adder is idle\n"
                "// and the last output%s taken or taken at that edge. %d clocks after a\n"
                "// sample%s m_axis_tvalid rises with its output%s. aresetn low (synchronous)\n"
                "// drops what the module holds and clears the delays in %d clocks.\n",
                v_.rate == RATE_INTERPOLATE ? "s are" : " is", f.latency,
                pairs() ? " that is the second of a pair" : "", v_.rate == RATE_INTERPOLATE ? "s, two transfers" : "",
                f.clear_cycles);
            if (v_.skid)
                out_ += "// s_axis_tready is a register (--axis-skid): a sample let in while the\n"
                        "// module cannot take it waits in a skid buffer of one sample.\n";
            out_ += stream_header_text(v_);
        } else {
            put(out_,
                "// Handshake: ready is high when the module takes a sample: at a rising edge\n"
                "// of clk with en and ready high, x is taken and ready falls; %d clocks later\n"
                "// ready is high again and %s the response to that sample until the next\n"
                "// one is done. With en held high a sample is taken every %d clocks.\n",
                f.cycles - 1, (held + (outs.size() > 1 ? " hold" : " holds")).c_str(), f.cycles);
            if (pairs())
                out_ += "// Decimating: the first sample of each pair after rst is only stored, and\n"
                        "// ready stays high; the second runs the sample's operations and writes the\n"
                        "// output of the pair's first.\n";
            if (v_.rate == RATE_INTERPOLATE) out_ += "// Interpolating: y0 then y1 in time are a sample's two outputs.\n";
            put(out_, "// rst (synchronous) clears %s at once and the delays in %d clocks, with\n"
                      "// ready low until they are clear.\n",
                held.c_str(), f.clear_cycles);
        }
        out_ += "\n`default_nettype none\n\n";
    }

    void ports() {
        const std::vector<std::string> outs = output_registers(v_.outputs, v_.rate);
        if (axis()) {
            out_ += stream_ports_text(v_);
            // The output registers are free when what they hold is out, or goes out at this edge.
            put(out_, "    wire out_free = %s;\n", stream_free(v_).c_str());
            out_ += std::string("    wire en = ") + stream_valid(v_) + " && out_free;\n\n";
            return;
        }
        put(out_, "module %s (\n    input wire clk,\n    input wire rst,\n    input wire en,\n", v_.module.c_str());
        put(out_, "    input wire signed [%d:0] x,\n    output wire ready,\n", data_ - 1);
        for (std::size_t k = 0; k < outs.size(); ++k)
            put(out_, "    output reg signed [%d:0] %s%s\n", data_ - 1, outs[k].c_str(),
                k + 1 < outs.size() || channels() ? "," : "");
        if (channels())
            put(out_, "    output reg %sx_channel,\n    output reg %sy_channel\n", channel_range().c_str(), channel_range().c_str());
        out_ += ");\n\n";
    }

    // The step counter and the ROM: rst starts the clearing program, a
    // sample taken the sample's program; the last row of either ends it.
    // The ROM and the registers that step through it.
    void schedule_rom() {
        const control_layout& c = b_.layout;
        const int rows = static_cast<int>(b_.rom.size()), step = bits_for(rows);
        put(out_, "    // The schedule: row r of a program holds the RAM reads of operation r,\n"
                  "    // the adder inputs of operation r - 1 and the writes of operation r - 2.\n");
        // A block RAM even where the schedule is short: logic cells are what
        // this module saves.
        put(out_, "    (* rom_style = \"block\" *)\n    reg [%d:0] schedule [0:%d];\n    initial begin\n", c.bits() - 1,
            rows - 1);
        for (int r = 0; r < rows; ++r)
            put(out_, "        schedule[%d] = %s;\n", r, hex_row(b_.rom[static_cast<std::size_t>(r)], c.bits()).c_str());
        out_ += "    end\n\n";
        put(out_, "    reg [%d:0] ctrl;\n    reg [%d:0] step;\n    reg busy;\n", c.bits() - 1, step - 1);
    }

    void control() {
        const control_layout& c = b_.layout;
        const int rows = static_cast<int>(b_.rom.size()), step = bits_for(rows);
        schedule_rom();
        if (axis()) out_ += "    wire ready;\n";
        put(out_, "    wire last = %s;\n", field(c.last(), 1).c_str());
        out_ += "    wire take = en && !busy && !rst;\n";
        // The decimator runs the program at the second sample of a pair.
        const char* run = "take";
        if (pairs()) {
            out_ += "    reg phase;  // high when the next sample taken is the second of a pair\n"
                    "    wire run = take && phase;\n";
            run = "run";
        }
        if (channels()) {
            // The program runs for one channel's words (run_channel); rst
            // clears them a channel after another.
            put(out_, "    reg %srun_channel;\n    reg clearing;\n", channel_range().c_str());
            put(out_, "    wire again = clearing && last && run_channel != %s;\n", channel_constant(v_.channels - 1).c_str());
            put(out_,
                "    wire [%d:0] step_next = rst ? %d'd%d : %s ? %d'd%d : again ? %d'd%d : (busy && !last) ? step + %d'd1 : %d'd0;\n",
                step - 1, step, b_.clear_row, run, step, b_.start_row, step, b_.clear_row, step, step);
        } else {
            put(out_,
                "    wire [%d:0] step_next = rst ? %d'd%d : %s ? %d'd%d : (busy && !last) ? step + %d'd1 : %d'd0;\n",
                step - 1, step, b_.clear_row, run, step, b_.start_row, step, step);
        }
        out_ += "    assign ready = !busy;\n\n";
        put(out_,
            "    always @(posedge clk) begin\n        step <= step_next;\n        ctrl <= schedule[step_next];\n"
            "        busy <= rst || %s || %s(busy && !last);\n",
            run, channels() ? "again || " : "");
        if (pairs() && !channels()) out_ += "        if (rst) phase <= 1'b0;\n        else if (take) phase <= !phase;\n";
        if (channels()) {
            const std::string top = channel_constant(v_.channels - 1), zero = channel_constant(0), one = channel_constant(1);
            put(out_,
                "        if (rst) begin\n            x_channel <= %s;\n            run_channel <= %s;\n            clearing <= 1'b1;\n%s"
                "        end else begin\n"
                "            if (take) x_channel <= %s;\n"
                "            if (again) run_channel <= run_channel + %s;\n            else if (%s) run_channel <= x_channel;\n"
                "            if (clearing && last && !again) clearing <= 1'b0;\n%s%s"
                "        end\n",
                zero.c_str(), zero.c_str(), pairs() ? "            phase <= 1'b0;\n" : "",
                round_next("x_channel", v_.channels, channel_bits(v_.channels)).c_str(), one.c_str(), run,
                pairs() ? ("            if (take && x_channel == " + top + ") phase <= !phase;\n").c_str() : "",
                axis() ? "" : "            if (busy && last && !clearing) y_channel <= run_channel;\n");
            if (!axis()) out_ += "        if (rst) y_channel <= " + zero + ";\n";
        }
        out_ += "    end\n\n";
    }

    // The chain's header: its stages, its segments and the clocks they take.
    void chain_header() {
        for (const std::string& line : v_.header) put(out_, "// %s\n", printable(line.c_str()).c_str());
        const bool down = pairs();
        put(out_,
            "//\n"
            "// Serial chain: one adder/subtractor of %d bits runs all %d stages, one\n"
            "// operation a clock, from a ROM of %d words; every stage's delays and the\n"
            "// signals between adaptors are %d words of a RAM. A product is formed over\n"
            "// its CSD digits, acc = (acc << gap) +- d, every wave at the product's\n"
            "// precision and rounded and limited on its way into the RAM; a stage's\n"
            "// output enters the next stage's input saturated to the data word.\n",
            product_, stages_, static_cast<int>(b_.rom.size()), b_.ram_words());
        for (const std::string& line : stage_lines_) put(out_, "// %s\n", line.c_str());
        if (down)
            out_ += "// The samples taken are counted from rst: one whose count ends in a 0 bit\n"
                    "// is only stored; one whose count ends in s ones runs segment s, stages\n"
                    "// 1 to s, and the last segment writes the output.\n";
        else
            out_ += "// A sample taken runs segment 0 (every stage) and then the segments that\n"
                    "// give its other outputs, two a segment, each once the outputs before are\n"
                    "// handed over.\n";
        put(out_, "// Segments' operations:");
        for (std::size_t s = 0; s < b_.segment_operations.size(); ++s)
            put(out_, " %d", b_.segment_operations[s]);
        put(out_, ".\n// AXI4-Stream: a sample is taken at a rising edge of aclk where s_axis_tvalid\n"
                  "// and s_axis_tready are high; aresetn low (synchronous) drops what the\n"
                  "// module holds and clears the delays in %d clocks.\n",
            static_cast<int>(b_.plan.clear.size()) + 2);
        out_ += "\n`default_nettype none\n\n";
    }

    // The chain's step counter and ROM: rst starts the clearing program, a
    // sample taken (and an interpolator's further segments) a segment's.
    void chain_control() {
        const control_layout& c = b_.layout;
        const int rows = static_cast<int>(b_.rom.size()), step = bits_for(rows), k = stages_;
        schedule_rom();
        out_ += "    reg delivering;  // the segment running writes the output\n    wire ready;\n";
        put(out_, "    wire last = %s;\n", field(c.last(), 1).c_str());
        const auto row_of = [&](int s) { return counted(step, b_.segment_rows[static_cast<std::size_t>(s)]); };
        // The first row of the segment to start: a priority chain over the
        // counter's low bits.
        std::string start = row_of(k - 1);
        if (pairs()) {
            put(out_, "    reg [%d:0] phase;  // the samples taken since rst, modulo %d\n", k - 1, 1 << k);
            out_ += "    wire take = en && !busy && !rst;\n    wire run = take && phase[0];\n    wire launch = run;\n";
            for (int s = k - 2; s >= 0; --s) start = "!phase[" + std::to_string(s + 1) + "] ? " + row_of(s) + " : " + start;
            put(out_, "    wire delivers = %s;\n", k == 1 ? "1'b1" : ("&phase[" + std::to_string(k - 1) + ":1]").c_str());
        } else if (k == 1) {
            out_ += "    wire take = en && !busy && !rst;\n    wire launch = take;\n";
            start = row_of(0);
        } else {
            put(out_, "    reg [%d:0] segment;  // the next segment's number r within the sample, 0 when none waits\n", k - 2);
            out_ += "    wire take = en && !busy && !rst && segment == 0;\n"
                    "    wire more = !busy && !rst && segment != 0 && out_free;\n    wire launch = take || more;\n";
            start = row_of(k - 1);
            for (int s = k - 2; s >= 1; --s) start = "segment[" + std::to_string(s - 1) + "] ? " + row_of(s) + " : " + start;
            start = "take ? " + row_of(0) + " : " + start;
        }
        put(out_, "    wire [%d:0] start = %s;\n", step - 1, start.c_str());
        put(out_,
            "    wire [%d:0] step_next = rst ? %s : launch ? start : (busy && !last) ? step + %s : %s;\n",
            step - 1, counted(step, b_.clear_row).c_str(), counted(step, 1).c_str(), counted(step, 0).c_str());
        put(out_, "    assign ready = !busy%s;\n\n", pairs() || k == 1 ? "" : " && segment == 0");
        out_ += "    always @(posedge clk) begin\n        step <= step_next;\n        ctrl <= schedule[step_next];\n"
                "        busy <= rst || launch || (busy && !last);\n";
        if (pairs())
            put(out_, "        if (rst) phase <= %s;\n        else if (take) phase <= phase + %s;\n"
                      "        if (run) delivering <= delivers;\n",
                counted(k, 0).c_str(), counted(k, 1).c_str());
        else
            out_ += "        if (launch) delivering <= 1'b1;\n";
        if (!pairs() && k > 1)
            put(out_, "        if (rst) segment <= %s;\n        else if (launch) segment <= segment + %s;\n",
                counted(k - 1, 0).c_str(), counted(k - 1, 1).c_str());
        out_ += "    end\n\n";
    }

    void memory() {
        const control_layout& c = b_.layout;
        if (chain())
            put(out_, "    // RAM: each stage's delays and inputs (word %d the first stage's), then\n"
                      "    // the signals between adaptors. No operation uses a word read at the\n"
                      "    // edge it is written.\n",
                b_.plan.input_word);
        else
            put(out_, "    // RAM: word k is delay k, word %d the input sample, the others the\n"
                      "    // signals between adaptors. No operation uses a word read at the edge\n"
                      "    // it is written.\n",
                b_.plan.input_word);
        if (channels())
            put(out_,
                "    // With channels: region c (the high address bits) holds channel c's\n"
                "    // words 0 to %d, region %d the words every program shares.\n",
                b_.plan.state_words - 1, v_.channels);
        put(out_, "    (* no_rw_check *)\n    reg signed [%d:0] ram [0:%d];\n", internal_ - 1,
            (channels() ? b_.ram_words() : 1 << c.address) - 1);
        put(out_, "    reg signed [%d:0] ram_a, ram_b;\n", internal_ - 1);
        put(out_, "    wire signed [%d:0] wave;\n", internal_ - 1);
        put(out_, "    wire write = take || %s;\n", field(c.write(), 1).c_str());
        if (c.data_writes) {
            // A stage's output goes into the next stage's input as the data word holds it.
            put(out_, "    wire signed [%d:0] y_next;\n", data_ - 1);
            put(out_, "    wire signed [%d:0] written = !busy ? %s : %s ? %s : wave;\n", internal_ - 1,
                extended("x", data_, internal_).c_str(), field(c.data_write(), 1).c_str(),
                extended("y_next", data_, internal_).c_str());
        } else {
            put(out_, "    wire signed [%d:0] written = busy ? wave : %s;\n", internal_ - 1,
                extended("x", data_, internal_).c_str());
        }
        std::string at = field(c.wa(), c.address);
        if (pairs()) {
            // The second sample of a pair goes beside the first (whose word the idle row names).
            put(out_, "    wire [%d:0] write_at = run ? %d'd%d : %s;\n", c.address - 1, c.address, b_.plan.input_word + 2,
                at.c_str());
            at = "write_at";
        }
        std::string ra = field(c.ra(), c.address), rb = field(c.rb(), c.address);
        if (channels()) {
            const int r = region_bits();
            put(out_, "    wire [%d:0] region = {%s%s};\n", r - 1,
                r > channel_bits(v_.channels) ? (std::to_string(r - channel_bits(v_.channels)) + "'b0, ").c_str() : "",
                "busy ? run_channel : x_channel");
            const auto physical = [&](const std::string& name, const std::string& logical) {
                put(out_, "    wire [%d:0] %s = {%s < %d'd%d ? region : %d'd%d, %s};\n", r + c.address - 1, name.c_str(),
                    logical.c_str(), c.address, b_.plan.state_words, r, v_.channels, logical.c_str());
                return name;
            };
            at = physical("write_word", at);
            ra = physical("read_a", ra);
            rb = physical("read_b", rb);
        }
        put(out_,
            "    always @(posedge clk) begin\n        if (write) ram[%s] <= written;\n"
            "        ram_a <= ram[%s];\n        ram_b <= ram[%s];\n    end\n\n",
            at.c_str(), ra.c_str(), rb.c_str());
    }

    std::string sign_extended(const std::string& name, int from) const {
        return "{{" + std::to_string(product_ - from) + "{" + name + "[" + std::to_string(from - 1) + "]}}, " + name +
               "}";
    }
    std::string widened(const std::string& name, int from) const {
        const int top = product_ - k_ - from;
        std::string s = "{";
        if (top > 0) s += "{" + std::to_string(top) + "{" + name + "[" + std::to_string(from - 1) + "]}}, ";
        return s + name + ", {" + std::to_string(k_) + "{1'b0}}}";
    }

    // acc = A + B or A - B (B inverted, carry in 1); d takes the sum at the
    // signals' precision.
    void datapath() {
        const control_layout& c = b_.layout;
        const int p = product_;
        put(out_, "    // The datapath: acc = A + B or A - B, one operation a clock.\n");
        put(out_, "    reg signed [%d:0] acc;\n    reg signed [%d:0] d;\n", p - 1, sum_ - 1);
        put(out_, "    reg signed [%d:0] a_in, b_in;\n", p - 1);
        put(out_, "    wire [2:0] a_sel = %s;\n    wire [2:0] b_sel = %s;\n", field(c.a(), 3).c_str(),
            field(c.b(), 3).c_str());
        put(out_, "    wire subtract = %s;\n", field(c.subtract(), 1).c_str());
        out_ += "    always @(a_sel or ram_a or acc) begin\n        case (a_sel)\n";
        put(out_, "            3'd%d: a_in = %s;\n", A_RAM, sign_extended("ram_a", internal_).c_str());
        put(out_, "            3'd%d: a_in = %s;\n", A_RAM_WIDE, widened("ram_a", internal_).c_str());
        for (int g = 0; g <= b_.max_shift; ++g) {
            if (g == 0)
                put(out_, "            3'd%d: a_in = acc;\n", A_ACC);
            else
                put(out_, "            3'd%d: a_in = {acc[%d:0], %d'b0};\n", A_ACC + g, p - 1 - g, g);
        }
        put(out_, "            default: a_in = {%d{1'b0}};\n        endcase\n    end\n", p);
        out_ += "    always @(b_sel or ram_b or acc or d) begin\n        case (b_sel)\n";
        put(out_, "            3'd%d: b_in = %s;\n", B_RAM, sign_extended("ram_b", internal_).c_str());
        put(out_, "            3'd%d: b_in = acc;\n", B_ACC);
        put(out_, "            3'd%d: b_in = %s;\n", B_D, sign_extended("d", sum_).c_str());
        put(out_, "            3'd%d: b_in = %s;\n", B_D_WIDE, widened("d", sum_).c_str());
        if (b_.plan.negated_reads) put(out_, "            3'd%d: b_in = %s;\n", B_RAM_WIDE, widened("ram_b", internal_).c_str());
        put(out_, "            default: b_in = {%d{1'b0}};\n        endcase\n    end\n", p);
        put(out_, "    wire signed [%d:0] sum = a_in + (b_in ^ {%d{subtract}}) + {{%d{1'b0}}, subtract};\n", p - 1, p,
            p - 1);
        // A chain's clock is its output rate times many operations: the
        // bits a wave drops are ORed beside the adder, not after acc.
        const int sticky = sticky_bits();
        if (sticky > 0) put(out_, "    reg sticky;  // |acc[%d:0]\n", sticky - 1);
        put(out_,
            "    always @(posedge clk) begin\n        acc <= sum;\n%s        if (%s) d <= sum[%d:0];\n    end\n\n",
            sticky > 0 ? ("        sticky <= |sum[" + std::to_string(sticky - 1) + ":0];\n").c_str() : "",
            field(c.load_d(), 1).c_str(), sum_ - 1);
    }

    // The low bits of acc the chain's sticky register ORs: those a wave
    // drops, rounding's but the half (0: none, or no register).
    int sticky_bits() const {
        if (!chain()) return 0;
        return v_.format.quantize == QUANTIZE_ROUND ? k_ - 1 : k_;
    }

    // The accumulator back at the signals' precision, its K fraction bits
    // dropped as the mode says (a subtracted product the other way), then
    // limited to the internal word for the RAM, saturated to the data word
    // for an output.
    void waves() {
        const control_layout& c = b_.layout;
        const int p = product_, k = k_;
        put(out_, "    // A wave: acc rounded to the signals' precision, then limited.\n");
        // Magnitude truncation reads no sign of the product (the schedule
        // keeps its column all the same), rounding no sticky bit.
        const bool signless = v_.format.quantize == QUANTIZE_MAGNITUDE;
        if (signless) out_ += "    // verilator lint_off UNUSEDSIGNAL\n";
        put(out_, "    wire negated = %s;\n", field(c.negated(), 1).c_str());
        if (signless) out_ += "    // verilator lint_on UNUSEDSIGNAL\n";
        if (v_.format.quantize != QUANTIZE_ROUND)
            put(out_, sticky_bits() > 0 ? "    wire dropped = sticky;\n" : "    wire dropped = |acc[%d:0];\n", k - 1);
        std::string up;
        switch (v_.format.quantize) {
            case QUANTIZE_MAGNITUDE: up = "acc[" + std::to_string(p - 1) + "] && dropped"; break;
            case QUANTIZE_TRUNCATE: up = "negated && dropped"; break;
            case QUANTIZE_ROUND:
                up = k == 1 ? std::string("acc[0] && !negated")
                            : "acc[" + std::to_string(k - 1) + "] && (!negated || " +
                                  (sticky_bits() > 0 ? std::string("sticky") : "|acc[" + std::to_string(k - 2) + ":0]") + ")";
                break;
        }
        put(out_, "    wire up = %s;\n", up.c_str());
        put(out_, "    wire signed [%d:0] rounded = acc[%d:%d] + {{%d{1'b0}}, up};\n", sum_ - 1, p - 1, k, sum_ - 1);
        put(out_, "    assign wave = %s;\n", limit_text("rounded", sum_, internal_, v_.format.overflow == OVERFLOW_WRAP).c_str());
        const std::string limited = limit_text("rounded", sum_, data_, false);
        if (c.data_writes)
            put(out_, "    assign y_next = %s;\n\n", limited.c_str());
        else
            put(out_, "    wire signed [%d:0] y_next = %s;\n\n", data_ - 1, limited.c_str());
        out_ += "    always @(posedge clk) begin\n        if (rst) begin\n";
        const std::vector<std::string> names = output_registers(v_.outputs, v_.rate);
        for (int o = 0; o < c.outputs; ++o) put(out_, "            %s <= {%d{1'b0}};\n", names[static_cast<std::size_t>(o)].c_str(), data_);
        out_ += "        end else begin\n";
        for (int o = 0; o < c.outputs; ++o)
            put(out_, "            if (%s) %s <= y_next;\n", field(c.output() + o, 1).c_str(),
                names[static_cast<std::size_t>(o)].c_str());
        out_ += "        end\n    end\n\n";
    }

    // AXI4-Stream: the program run for a sample ends with its outputs in the
    // output registers; they are then valid until handed over.
    void stream() {
        const bool two = v_.rate == RATE_INTERPOLATE;
        const int side = side_bits(v_);
        // The sideband of the sample the program runs for, and of the pair's
        // first sample, which only goes into the RAM.
        std::string sides;
        if (side > 0) {
            put(sides, "            if (%s) side_run <= %s;\n            if (computing && last) out_side <= side_run;\n",
                pairs() ? "run" : "take", taken_side(v_).c_str());
            if (pairs() && !channels())
                sides += "            if (take && !phase) begin\n" + first_side_line(v_, "                ") + "            end\n";
            if (pairs() && channels()) sides += "            if (take) begin\n" + sample_side_lines(v_, "                ") + "            end\n";
            put(out_, "    reg %sside_run;\n", range_of(side).c_str());
        }
        put(out_, "    // The stream: computing while a sample's program runs (not the clearing one).\n"
                  "    reg computing;\n    always @(posedge clk) begin\n        if (rst) begin\n"
                  "            computing <= 1'b0;\n            out_valid <= 1'b0;\n%s"
                  "        end else begin\n            computing <= %s || (computing && !last);\n"
                  "            if (computing && last%s) out_valid <= 1'b1;\n"
                  "            else if (out_free) out_valid <= 1'b0;\n%s%s"
                  "        end\n    end\n\n",
            two ? "            out_second <= 1'b0;\n" : "", begin(), chain() ? " && delivering" : "",
            stream_second_text(v_, "out_free", "            ").c_str(), sides.c_str());
        out_ += stream_ready_text(v_, "ready && out_free") + stream_data_text(v_) + "\n";
    }

    const verilog_design& v_;
    serial_build b_;
    int data_, internal_, sum_, product_, k_;
    int stages_ = 0;
    std::vector<std::string> stage_lines_;
    std::string out_;
};

}  // namespace

serial_figures serial_figures_of(const lattice_words& l, const word_format& f, output_choice outputs,
                                 sample_rate rate, port_interface ports, int channels) {
    return figures_of(build_of(l, outputs, rate, channels), l, f, rate, ports);
}

std::string verilog_serial_module(const verilog_design& v) { return serial_emitter(v).text(); }

namespace {

std::vector<lattice_words> chain_words(const serial_chain_design& c) {
    int bits = 0;
    for (const lattice_words* l : c.stages) bits = std::max(bits, l->bits);
    std::vector<lattice_words> words;
    for (const lattice_words* l : c.stages) words.push_back(at_fraction_bits(*l, bits));
    return words;
}

serial_chain_figures chain_figures_of(const serial_build& b, const serial_chain_design& c, int coeff_bits) {
    serial_chain_figures f{};
    const int k = static_cast<int>(c.stages.size());
    f.adder_bits = product_bits(c.format, coeff_bits);
    f.segment_operations = b.segment_operations;
    double clocks = 0;
    if (c.rate == RATE_DECIMATE) {
        // 2^k samples an output: half of them only stored, a clock each; of
        // the others 2^(k-2-s) run segment s, the last segment one.
        clocks = std::ldexp(1.0, k - 1);
        for (int s = 0; s < k; ++s)
            clocks += (s == k - 1 ? 1.0 : std::ldexp(1.0, k - 2 - s)) * (b.segment_operations[static_cast<std::size_t>(s)] + 3);
        f.cycles_per_output = clocks;
        f.latency = b.segment_operations.back() + 2;
    } else {
        // A sample's 2^k outputs: segment 0 once, segment s 2^(k-1-s) times,
        // each a clock more for its second output's handover.
        for (int s = 0; s < k; ++s)
            clocks += (s == 0 ? 1.0 : std::ldexp(1.0, k - 1 - s)) * (b.segment_operations[static_cast<std::size_t>(s)] + 4);
        f.cycles_per_output = clocks / std::ldexp(1.0, k);
        f.latency = b.segment_operations.front() + 2;
    }
    f.clear_cycles = static_cast<int>(b.plan.clear.size()) + 2;
    f.ram_words = b.ram_words();
    f.ram_bits = internal_bits(c.format);
    f.rom_words = static_cast<int>(b.rom.size());
    f.rom_bits = b.layout.bits();
    return f;
}

}  // namespace

serial_chain_figures serial_chain_figures_of(const serial_chain_design& c) {
    const std::vector<lattice_words> words = chain_words(c);
    return chain_figures_of(chain_build_of(words, c.rate), c, words.front().bits);
}

std::string verilog_serial_chain_module(const serial_chain_design& c) {
    const std::vector<lattice_words> words = chain_words(c);
    verilog_design v{&words.back(), c.format, OUTPUT_LP, c.module, c.header, ARCHITECTURE_SERIAL, c.rate, INTERFACE_AXIS};
    return serial_emitter(v, chain_build_of(words, c.rate), static_cast<int>(words.size()), c.stage_lines).text();
}

}  // namespace wdf
