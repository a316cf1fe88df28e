#include "fixedpoint/netlist.h"

#include <algorithm>
#include <map>
#include <utility>

#include "fixedpoint/signal_flow.h"
#include "realization/lattice_sections.h"

namespace wdf {

namespace {

// How many adders a node counts for in a stage: a sum, a difference or
// a rounding one, a saturation one (its comparison), a hard multiplier
// two; shifts and bit selections none.
int stage_cost(node_kind kind, bool wrap) {
    switch (kind) {
        case NODE_ADD:
        case NODE_SUBTRACT:
        case NODE_TOWARD_ZERO: return 1;
        case NODE_LIMIT: return wrap ? 0 : 1;
        case NODE_MULTIPLY: return 2;
        default: return 0;
    }
}

// Where every section's stage registers go, found from a first build with
// the sections whole: by node (the order the flow forms them, stage
// registers aside), the adders on the longest path to it from its
// section's start (its level); by section, the levels its stages end at.
struct stage_plan {
    std::vector<int> level;
    std::map<int, std::vector<int>> cuts;
};

// A section as the first build saw it: its nodes, its input and the values
// its registers load at its end.
struct stage_frame {
    int section, begin, end, input;
    std::vector<int> sinks;
};

// The signal flow run in an arithmetic whose values are nodes: each + and -
// of the flow a node, each product its shifted terms, each wave its
// quantization and its limit. An adaptor's sums are named by what they
// become, known only once its waves are given: the first is its difference
// d_i, a wave's raw value b1_raw_i or b2_raw_i (at the product's precision
// b1_full_i or b2_full_i); the adaptor's nodes join its block when its
// wave 2 is given.
class builder {
public:
    struct value {
        builder* ar;
        int node;
        int bits;
        node_scale scale;
    };

    builder(hardware_netlist& n, const stage_plan* plan = nullptr)
        : plan_(plan),
          n_(n),
          l_(*n.words),
          f_(n.format),
          internal_(internal_bits(f_)),
          sum_(sum_bits(f_)),
          product_(product_bits(f_, l_.bits)) {}

    int source(const std::string& name, int bits) { return add(NODE_SOURCE, name, bits, {}, {}); }
    value signal(int node) { return value{this, node, n_.nodes[static_cast<std::size_t>(node)].bits, AT_SIGNAL}; }

    int add(node_kind kind, const std::string& name, int bits, node_operand a, node_operand b,
            node_scale scale = AT_SIGNAL) {
        int stage = 0, depth = 0;
        const int logical = carrying_ ? -1 : logical_++;
        if (staging_ && kind != NODE_SOURCE && kind != NODE_CONSTANT) place(kind, logical, a, b, stage, depth);
        net_node node{};
        node.kind = kind;
        node.name = name;
        node.bits = bits;
        node.scale = scale;
        node.a = a;
        node.b = b;
        node.block = block_;
        node.adaptor = adaptor_;
        n_.nodes.push_back(node);
        const int k = static_cast<int>(n_.nodes.size()) - 1;
        stage_.push_back(stage);
        depth_.push_back(depth);
        if (logical >= 0) logical_depth_.push_back(depth);
        // A register's output belongs to no adaptor, and prints as no wire.
        if (block_ < 0 && kind != NODE_SOURCE) pending_.push_back(k);
        return k;
    }
    int constant(int bits, long long v) {
        const int k = add(NODE_CONSTANT, "", bits, {}, {});
        n_.nodes[static_cast<std::size_t>(k)].constant = v;
        return k;
    }
    net_node& at(int k) { return n_.nodes[static_cast<std::size_t>(k)]; }

    // Opens a block that the nodes formed from now on belong to.
    void open(block_kind kind, int index) {
        n_.blocks.push_back({kind, index});
        block_ = static_cast<int>(n_.blocks.size()) - 1;
        adaptor_ = -1;
    }
    // Adaptors lay out under a block opened when their wave 2 is given.
    void start_adaptors() { block_ = -1; }

    // Signals add at the sums' width; a sum with a value at the product's
    // precision is at the product's width and precision, a widened signal
    // then shifted left by the word's K bits.
    value sum(const value& a, bool subtract, const value& b) {
        const bool fine = a.scale == AT_PRODUCT || b.scale == AT_PRODUCT;
        const int bits = fine ? product_ : sum_;
        const auto operand = [&](const value& v) {
            return node_operand{v.node, v.scale == WIDENED && bits == product_ ? l_.bits : 0};
        };
        const node_scale scale = fine ? AT_PRODUCT : a.scale;
        const int k = add(subtract ? NODE_SUBTRACT : NODE_ADD, "", bits, operand(a), operand(b), scale);
        sums_.push_back(k);
        return value{this, k, bits, scale};
    }

    // The word's odd part times d by its adder graph: g_i_k = f_k * d, each
    // from two earlier ones shifted, the right shift of a sum exact; all at
    // the width of the largest sum. The product is the last shifted left by
    // the word's trailing zeros.
    int graph_product(int i, const value& d) {
        const adaptor_word& a = l_.adaptor[i];
        const adder_graph& g = a.graph;
        std::int64_t f[MAX_GRAPH_ADDERS + 1];
        graph_values(g, f);
        int top = 1;
        for (int k = 0; k < g.adders; ++k)
            for (std::int64_t v = f[k + 1] << g.adder[k].right_shift; (v >> top) != 0;) ++top;
        const int width = d.bits + top;
        std::vector<int> node{d.node};
        for (int k = 0; k < g.adders; ++k) {
            const graph_adder& s = g.adder[k];
            const std::string name = "g_" + std::to_string(i) + "_" + std::to_string(k + 1);
            int sum = add(s.subtract ? NODE_SUBTRACT : NODE_ADD, s.right_shift == 0 ? name : name + "_s", width,
                          {node[s.x], s.x_shift}, {node[s.y], s.y_shift});
            if (s.right_shift != 0) {
                sum = add(NODE_SHIFT_RIGHT, name, width, {sum, 0}, {});
                at(sum).shift = s.right_shift;
            }
            node.push_back(sum);
        }
        return add(NODE_WIRE, indexed_name("p", i), product_, {node.back(), trailing_zero_bits(a.word)}, {});
    }

    // The word's odd part times d in one multiplication, shifted left by the
    // word's trailing zeros. d = a2 - a1 of two internal words needs one bit
    // more than they, not the sum's two: the multiplier's input is its low
    // bits (m_i), and its constant a signed one.
    int hard_product(int i, const value& d) {
        const adaptor_word& a = l_.adaptor[i];
        const net_node& x = at(d.node);
        int wave = d.bits;
        if (x.kind == NODE_SUBTRACT) wave = std::max(at(x.a.node).bits, at(x.b.node).bits) + 1;
        const int m = add(NODE_WIRE, indexed_name("m", i), wave, {d.node, 0}, {});
        const std::int64_t odd = a.word >> trailing_zero_bits(a.word);
        int word = 1;
        while ((odd >> word) != 0) ++word;
        const int g = add(NODE_MULTIPLY, indexed_name("g", i), wave + word + 1, {m, 0}, {});
        at(g).constant = odd;
        return add(NODE_WIRE, indexed_name("p", i), product_, {g, trailing_zero_bits(a.word)}, {});
    }

    // alpha * d at full precision, as the shifted sum of d by its CSD digits
    // (p_i_t) or by its adder graph (p_i). Quantizing the product, it is then
    // brought to the data word's fraction bits (q_i); quantizing the waves,
    // q_i is the product at full precision.
    value product(int i, const value& d) {
        multiplied_ = true;
        const adaptor_word& a = l_.adaptor[i];
        int last = -1;
        if (a.graphed) last = graph_product(i, d);
        if (a.hard) last = hard_product(i, d);
        for (int t = 0; t < a.terms && !a.graphed && !a.hard; ++t) {
            const node_operand term{d.node, l_.bits - a.term[t].place};
            const std::string name = "p_" + std::to_string(i) + "_" + std::to_string(t);
            if (t == 0) {
                last = add(NODE_WIRE, name, product_, term, {});
            } else {
                last = add(a.term[t].sign > 0 ? NODE_ADD : NODE_SUBTRACT, name, product_, {last, 0}, term);
            }
        }
        const std::string q = indexed_name("q", i);
        if (quantizes_waves(f_.quantize)) return value{this, add(NODE_WIRE, q, product_, {last, 0}, {}), product_, AT_PRODUCT};
        int full = last;
        if (f_.quantize == QUANTIZE_ROUND) {
            full = add(NODE_ADD, indexed_name("r", i), product_, {last, 0}, {constant(product_, (1LL << l_.bits) / 2), 0});
            at(full).quantizer = true;
        }
        const int k = add(NODE_HIGH_BITS, q, sum_, {full, 0}, {});
        at(k).shift = l_.bits;
        return value{this, k, sum_, AT_SIGNAL};
    }

    value widen(const value& a) const {
        if (!quantizes_waves(f_.quantize) || a.scale != AT_SIGNAL) return a;
        return value{a.ar, a.node, a.bits, WIDENED};
    }

    // A wave: a signal of the internal word is a wire; a sum is limited to
    // the internal word, first magnitude-truncated where it has the
    // product's fraction bits (a widened signal has only zeros there): a
    // negative one is raised by 2^K - 1 before its K fraction bits go, so it
    // moves toward zero.
    value wave(int i, int port, const value& raw) {
        const std::string b = indexed_name(port == 1 ? "b1" : "b2", i);
        const node_group limiting = multiplied_ ? GROUP_LIMITING : GROUP_FORMED;
        int k;
        if (raw.bits == internal_) {
            k = add(NODE_WIRE, b, internal_, {raw.node, 0}, {});
            at(k).group = limiting;
        } else {
            const std::string rounded = indexed_name(port == 1 ? "b1_raw" : "b2_raw", i);
            int from;
            if (raw.scale == AT_PRODUCT) {
                name_sum(raw.node, indexed_name(port == 1 ? "b1_full" : "b2_full", i));
                const node_group quantizing = multiplied_ ? GROUP_QUANTIZING : GROUP_FORMED;
                const int m = add(NODE_TOWARD_ZERO, rounded + "_m", product_, {raw.node, 0}, {});
                at(m).constant = (1LL << l_.bits) - 1;
                at(m).group = quantizing;
                at(m).quantizer = true;
                from = add(NODE_HIGH_BITS, rounded, sum_, {m, 0}, {});
                at(from).shift = l_.bits;
                at(from).group = quantizing;
            } else {
                name_sum(raw.node, rounded);
                from = raw.node;
            }
            k = add(NODE_LIMIT, b, internal_, {from, 0}, {});
            at(k).wrap = f_.overflow == OVERFLOW_WRAP;
            at(k).group = limiting;
        }
        if (port == 2) finish(i);
        return value{this, k, internal_, AT_SIGNAL};
    }

    static std::string indexed_name(const char* stem, int i) { return std::string(stem) + "_" + std::to_string(i); }

    // With channels: the nodes formed from here on are placed in the
    // stages of `section` (what was formed before is stage 0, the output of
    // a register), until end_stages: all in stage 0 without a plan, so
    // that their levels can be measured, else in the plan's. The section's
    // input floats: it is a register's output the section
    // needs only at some stage, which the section then starts that many
    // steps before (a channel's state is the same however the stream is
    // offset), so that no stage register hands it on to its first use.
    void begin_stages(int section, int input) {
        staging_ = n_.channels > 1;
        frame_ = static_cast<int>(n_.nodes.size());
        if (staging_) frames_.push_back({section, frame_, frame_, input, {}});
        section_ = section;
        floating_ = input;
        entry_ = -1;
        carried_.clear();
    }
    // The stage the section's input entered at: the section's steps from
    // its input to its output register are the channels less it.
    int entry_stage() const { return entry_ < 0 ? 0 : entry_; }
    const std::vector<stage_frame>& frames() const { return frames_; }
    const std::vector<int>& levels() const { return depth_; }
    const std::vector<int>& logical_levels() const { return logical_depth_; }
    void end_stages() {
        if (staging_) frames_.back().end = static_cast<int>(n_.nodes.size());
        staging_ = false;
        floating_ = -1;
    }
    // Node k's value at the last stage: what a register at the section's
    // end loads.
    int at_last_stage(int k) {
        if (!staging_) return k;
        frames_.back().sinks.push_back(k);
        return carry(k, n_.channels - 1);
    }
    // The stage registers, named after what they hand on.
    std::vector<net_register> stage_registers() {
        for (const auto& c : origin_) {
            const std::string& base = at(c.second.first).name;
            at(c.first).name = (base.empty() ? "t" + std::to_string(c.second.first) : base) + "_st" + std::to_string(c.second.second);
        }
        return stages_;
    }
    int deepest() const { return deepest_; }

private:
    int stage_of(int k) const {
        if (k == floating_) return entry_stage();
        return k < frame_ ? 0 : stage_[static_cast<std::size_t>(k)];
    }
    bool floats(int k) const { return k == floating_ && entry_ < 0; }
    int depth_of(int k) const { return k < frame_ ? 0 : depth_[static_cast<std::size_t>(k)]; }

    // A node's stage: the latest of its operands', or the plan's where
    // later; its operands handed on to it.
    void place(node_kind kind, int logical, node_operand& a, node_operand& b, int& stage, int& depth) {
        const bool wrap = f_.overflow == OVERFLOW_WRAP;
        stage = 0;
        const auto counts = [&](const node_operand* o) {
            return o->node >= 0 && at(o->node).kind != NODE_CONSTANT && !floats(o->node);
        };
        for (const node_operand* o : {&a, &b})
            if (counts(o)) stage = std::max(stage, stage_of(o->node));
        int d = 0;
        for (const node_operand* o : {&a, &b})
            if (counts(o) && stage_of(o->node) == stage) d = std::max(d, depth_of(o->node));
        depth = d + stage_cost(kind, wrap);
        if (plan_) {
            // The planned stage: the cuts below the node's level.
            const auto cuts = plan_->cuts.find(section_);
            int planned = 0;
            if (cuts != plan_->cuts.end())
                for (const int level : cuts->second)
                    if (level < plan_->level[static_cast<std::size_t>(logical)]) ++planned;
            if (planned > stage) {
                stage = planned;
                depth = stage_cost(kind, wrap);
            }
        }
        deepest_ = std::max(deepest_, depth);
        for (node_operand* o : {&a, &b})
            if (o->node >= 0 && floats(o->node)) entry_ = stage;
        for (node_operand* o : {&a, &b})
            if (o->node >= 0) o->node = carry(o->node, stage);
    }

    // Node k's value at stage s: itself, or the stage register that hands
    // it on from the stage before.
    int carry(int k, int s) {
        if (at(k).kind == NODE_CONSTANT || stage_of(k) >= s) return k;
        const auto found = carried_.find({k, s});
        if (found != carried_.end()) return found->second;
        const int before = carry(k, s - 1);
        const bool was = staging_;
        staging_ = false;
        carrying_ = true;
        const int reg = add(NODE_SOURCE, "", at(k).bits, {}, {});
        carrying_ = false;
        staging_ = was;
        stage_[static_cast<std::size_t>(reg)] = s;
        at(reg).scale = at(k).scale;
        stages_.push_back({REGISTER_STAGE, reg, before, 1, -1, section_});
        origin_.push_back({reg, {k, s}});
        carried_[{k, s}] = reg;
        return reg;
    }

    const stage_plan* plan_;
    bool carrying_ = false;
    int logical_ = 0;
    std::vector<stage_frame> frames_;
    bool staging_ = false;
    int frame_ = 0, section_ = -1, deepest_ = 0;
    int floating_ = -1, entry_ = -1;
    std::vector<int> stage_, depth_;  // by node
    std::vector<int> logical_depth_;  // by node, stage registers aside
    std::map<std::pair<int, int>, int> carried_;
    std::vector<std::pair<int, std::pair<int, int>>> origin_;  // a stage register's source: the node and stage it holds
    std::vector<net_register> stages_;

    void name_sum(int k, const std::string& name) {
        net_node& node = at(k);
        if ((node.kind == NODE_ADD || node.kind == NODE_SUBTRACT) && node.name.empty()) node.name = name;
    }

    // The adaptor's nodes into its block, its first sum named d_i.
    void finish(int i) {
        n_.blocks.push_back({BLOCK_ADAPTOR, i});
        const int block = static_cast<int>(n_.blocks.size()) - 1;
        if (!sums_.empty()) at(sums_.front()).name = indexed_name("d", i);
        for (const int k : pending_) {
            at(k).block = block;
            at(k).adaptor = i;
        }
        pending_.clear();
        sums_.clear();
        multiplied_ = false;
    }

    hardware_netlist& n_;
    const lattice_words& l_;
    word_format f_;
    int internal_, sum_, product_;
    int block_ = -1, adaptor_ = -1;
    std::vector<int> pending_, sums_;
    bool multiplied_ = false;
};

builder::value operator+(const builder::value& a, const builder::value& b) { return a.ar->sum(a, false, b); }
builder::value operator-(const builder::value& a, const builder::value& b) { return a.ar->sum(a, true, b); }

// The registers as the low-rate step loads them, gathered by kind.
struct register_lists {
    std::vector<net_register> delays, pipeline, outputs;
};

class netlist_maker {
public:
    netlist_maker(hardware_netlist& n, const stage_plan* plan = nullptr, bool bubbles = false)
        : n_(n), l_(*n.words), b_(n, plan), data_(n.format.data_bits), internal_(internal_bits(n.format)),
          bubbles_(bubbles) {}

    int deepest() const { return b_.deepest(); }
    const builder& built() const { return b_; }

    void make() {
        const bool pipelined = n_.clocking == ARCHITECTURE_PIPELINED, half = n_.rate != RATE_FULL;
        n_.input = b_.source("x", data_);
        if (n_.rate == RATE_DECIMATE) {
            n_.pair[0] = b_.source("x_first", data_);
            n_.pair[1] = b_.source("x_second", data_);
        }
        for (int i = 0; i < l_.order; ++i) delay_[i] = -1;
        for (int i = 0; i < l_.order; ++i)
            if (!half || (i > 0 && !closes_own_delay(i))) delay_[i] = b_.source(builder::indexed_name("s", i), internal_);
        // The pipeline's input register and the shorter branch's balancing ones.
        int start[3] = {0, n_.input, n_.input};
        if (n_.rate == RATE_DECIMATE) {
            start[1] = n_.pair[1];
            start[2] = n_.pair[0];
        }
        if (pipelined && n_.plan.input > 0) {
            const int reg = b_.source("x_reg", data_);
            lists_.pipeline.push_back({REGISTER_PIPELINE, reg, n_.input, 1});
            start[1] = start[2] = reg;
        }
        for (int br = 1; br <= 2 && pipelined; ++br)
            for (int k = 1; k <= n_.plan.balance[br]; ++k) {
                const int reg = b_.source("x_bal" + std::to_string(br) + "_" + std::to_string(k), data_);
                lists_.pipeline.push_back({REGISTER_PIPELINE, reg, start[br], n_.plan.input + k});
                start[br] = reg;
            }
        // The branches' inputs at the internal word.
        b_.open(BLOCK_INPUTS, 0);
        int input[3];
        if (pipelined || n_.rate == RATE_DECIMATE) {
            for (int br = 1; br <= 2; ++br) input[br] = b_.add(NODE_WIRE, "x_in_" + std::to_string(br), internal_, {start[br], 0}, {});
        } else {
            input[1] = input[2] = b_.add(NODE_WIRE, "x_in", internal_, {start[1], 0}, {});
        }
        int a1 = branch(1, input[1]), a2 = branch(2, input[2]);
        n_.latency = n_.plan.latency;
        if (pipelined && n_.channels > 1) {
            // The sections' steps differ with where their inputs enter: the
            // branch with fewer gets registers at its output to match.
            n_.latency = n_.plan.input + std::max(steps_[1], steps_[2]);
            for (int br = 1; br <= 2; ++br) {
                int& a = br == 1 ? a1 : a2;
                for (int k = 1; k <= n_.latency - n_.plan.input - steps_[br]; ++k) {
                    const int reg = b_.source("a" + std::to_string(br) + "_bal_" + std::to_string(k), internal_);
                    lists_.pipeline.push_back({REGISTER_PIPELINE, reg, a, 1});
                    a = reg;
                }
            }
        }
        if (n_.rate == RATE_INTERPOLATE) {
            interpolated(a1, a2);
        } else {
            if (n_.outputs != OUTPUT_HP) output(0, a1, a2);
            if (n_.outputs != OUTPUT_LP) output(1, a1, a2);
        }
        const std::vector<net_register> stages = b_.stage_registers();
        lists_.pipeline.insert(lists_.pipeline.end(), stages.begin(), stages.end());
        for (const auto* list : {&lists_.delays, &lists_.pipeline, &lists_.outputs})
            n_.registers.insert(n_.registers.end(), list->begin(), list->end());
    }

private:
    // With channels: the section's stage 0 holds the sample `token` less
    // the stage its input entered at; its delays load at its last stage,
    // M steps on (a delay whose next value is its section's state alone
    // included), and its output register too, which the next section reads.
    void staged_depths(std::size_t loads, int& token) {
        if (n_.channels == 1 || n_.clocking != ARCHITECTURE_PIPELINED) return;
        const int start = token - b_.entry_stage();
        for (std::size_t k = loads; k < lists_.delays.size(); ++k) lists_.delays[k].depth = start + n_.channels;
        token = start + n_.channels;
    }

    // A section's output: in the pipeline registered (sec_<section>), the
    // next section reading the register.
    builder::value staged(int section, int depth, const builder::value& out) {
        if (n_.clocking != ARCHITECTURE_PIPELINED) return out;
        const int reg = b_.source(builder::indexed_name("sec", section), internal_);
        lists_.pipeline.push_back({REGISTER_PIPELINE, reg, b_.at_last_stage(out.node), depth, -1, section});
        return b_.signal(reg);
    }

    // A delay's load: with channels, at its section's last stage, or in the
    // direct module through a chain of M registers, the datapath reading
    // the oldest.
    void delay_loads(int i, int node, int depth) {
        int next = b_.at_last_stage(node);
        if (n_.clocking == ARCHITECTURE_DIRECT && n_.channels > 1) {
            int reads = delay_[i];
            for (int k = 1; k < n_.channels; ++k) {
                const int reg = b_.source(builder::indexed_name("s", i) + "_" + std::to_string(k), internal_);
                lists_.delays.push_back({REGISTER_DELAY, reads, reg, depth, i});
                reads = reg;
            }
            lists_.delays.push_back({REGISTER_DELAY, reads, next, depth, i});
            return;
        }
        net_register reg{REGISTER_DELAY, delay_[i], next, depth, i};
        if (bubbles_ && n_.clocking == ARCHITECTURE_PIPELINED && n_.channels > 1) reg.hold = b_.at_last_stage(delay_[i]);
        lists_.delays.push_back(reg);
    }

    int branch(int which, int input) {
        const bool pipelined = n_.clocking == ARCHITECTURE_PIPELINED, half = n_.rate != RATE_FULL;
        builder::value delay[GAMMA_CAPACITY];
        for (int i = 0; i < l_.order; ++i) delay[i] = delay_[i] < 0 ? builder::value{&b_, -1, 0, AT_SIGNAL} : b_.signal(delay_[i]);
        b_.open(BLOCK_BRANCH, which);
        builder::value signal = b_.signal(input);
        int depth = n_.plan.input + n_.plan.balance[which];
        int token = n_.plan.input;  // with channels, the step of the sample at the section's input
        if (which == 1 && !half) {
            b_.open(BLOCK_FIRST_ORDER, 0);
            b_.start_adaptors();
            if (pipelined) b_.begin_stages(0, signal.node);
            const std::size_t loads = lists_.delays.size();
            signal = staged(0, ++depth, first_order_step(l_, b_, delay, signal));
            delay_loads(0, delay[0].node, pipelined ? depth : 1);
            staged_depths(loads, token);
            steps_[which] += n_.channels - b_.entry_stage();
            b_.end_stages();
        }
        for_each_section(l_.order, which, [&](int i) {
            const int outer = outer_adaptor(i), inner = inner_adaptor(i);
            ++depth;
            const int at = pipelined ? depth : 1;
            b_.open(BLOCK_SECTION, i);
            b_.start_adaptors();
            if (pipelined) b_.begin_stages(i, signal.node);
            const std::size_t loads = lists_.delays.size();
            if (half) {
                signal = staged(i, depth, half_rate_section_step(l_, i, b_, delay[outer], signal));
                delay_loads(outer, delay[outer].node, at);
            } else {
                signal = staged(i, depth, section_step(l_, i, b_, delay, signal));
                delay_loads(outer, delay[outer].node, at);
                delay_loads(inner, delay[inner].node, at);
            }
            staged_depths(loads, token);
            steps_[which] += n_.channels - b_.entry_stage();
            b_.end_stages();
        });
        return signal.node;
    }

    int output_depth() const { return n_.clocking == ARCHITECTURE_PIPELINED ? n_.plan.latency + 1 : 1; }

    int limited_to_data(const std::string& name, int from) {
        return b_.add(NODE_LIMIT, name, data_, {from, 0}, {});
    }

    void output_register(const std::string& port, int next) {
        lists_.outputs.push_back({REGISTER_OUTPUT, b_.source(port, data_), next, output_depth()});
    }

    // The interpolator's two outputs of a sample, the full-rate outputs on
    // the zero-stuffed input unhalved: first branch 2's (branch 1 gives
    // zero then), negated for the high-pass; then branch 1's (branch 2
    // gives zero), for either.
    void interpolated(int a1, int a2) {
        const std::vector<std::string> outs = output_registers(n_.outputs, n_.rate);
        std::size_t k = 0;
        b_.open(BLOCK_FIRST_OUT, 0);
        if (n_.outputs != OUTPUT_HP) output_register(outs[k++], limited_to_data("y0_lp_next", a2));
        if (n_.outputs != OUTPUT_LP) {
            const int negated = b_.add(NODE_SUBTRACT, "negated_a2", internal_ + 1,
                                       {b_.constant(internal_ + 1, 0), 0}, {a2, 0});
            output_register(outs[k++], limited_to_data("y0_hp_next", negated));
        }
        b_.open(BLOCK_SECOND_OUT, 0);
        const int y1 = limited_to_data("y1_next", a1);
        output_register(outs[k++], y1);
        if (n_.outputs == OUTPUT_BOTH) output_register(outs[k++], y1);
    }

    // (A1 + A2) / 2 or (A1 - A2) / 2: the sum, its halving by dropping one
    // bit as the products drop theirs, and saturation to the data word.
    // Rounding adds its half before the bit goes: one bit wider than the
    // sum, since the largest sum plus one does not fit the sum's width.
    // Magnitude truncation adds one to a negative sum only, which the sum's
    // width holds.
    void output(int which, int a1, int a2) {
        const std::string tag = which == 0 ? "lp" : "hp";
        const int wide = internal_ + 1;
        b_.open(BLOCK_OUTPUT, which);
        int full = b_.add(which == 0 ? NODE_ADD : NODE_SUBTRACT, "sum_" + tag, wide, {a1, 0}, {a2, 0});
        int full_bits = wide;
        if (n_.format.quantize == QUANTIZE_ROUND) {
            full_bits = wide + 1;
            full = b_.add(NODE_ADD, "rounded_" + tag, full_bits, {full, 0}, {b_.constant(full_bits, 1), 0});
        } else if (n_.format.quantize == QUANTIZE_MAGNITUDE) {
            full = b_.add(NODE_TOWARD_ZERO, "rounded_" + tag, wide, {full, 0}, {});
            b_.at(full).constant = 1;
        }
        const int half = b_.add(NODE_HIGH_BITS, "half_" + tag, full_bits - 1, {full, 0}, {});
        b_.at(half).shift = 1;
        output_register(n_.outputs == OUTPUT_BOTH ? "y_" + tag : "y", limited_to_data("y_" + tag + "_next", half));
    }

    hardware_netlist& n_;
    const lattice_words& l_;
    builder b_;
    int data_, internal_;
    int delay_[GAMMA_CAPACITY];
    int steps_[3] = {0, 0, 0};  // with channels, each branch's steps through its sections
    bool bubbles_;
    register_lists lists_;
};

}  // namespace

std::vector<std::string> output_registers(output_choice outputs, sample_rate r) {
    std::vector<std::string> names;
    const std::vector<std::string> steps = r == RATE_INTERPOLATE ? std::vector<std::string>{"y0", "y1"}
                                                                 : std::vector<std::string>{"y"};
    for (const std::string& y : steps) {
        if (outputs == OUTPUT_BOTH) {
            names.push_back(y + "_lp");
            names.push_back(y + "_hp");
        } else {
            names.push_back(y);
        }
    }
    return names;
}

namespace {

// The stage registers' bits if a section's stages ended at each level: a
// value crosses every level from the one it is formed at to the last that
// reads it (its section's end where a register there loads it).
std::vector<long long> crossing_bits(const hardware_netlist& n, const stage_frame& f, const std::vector<int>& level,
                                     int top, bool wrap) {
    const auto cost = [&](const net_node& x) { return stage_cost(x.kind, wrap); };
    std::map<int, int> formed, last;  // by value: its level, the latest level that reads it
    const auto read = [&](int u, int at, int start) {
        if (u < 0 || n.nodes[static_cast<std::size_t>(u)].kind == NODE_CONSTANT) return;
        // The input enters where it is first read; what is formed before
        // the section, a register's output, at its start.
        const int from = u == f.input ? start : u >= f.begin ? level[static_cast<std::size_t>(u)] : 0;
        const auto had = formed.find(u);
        formed[u] = had == formed.end() ? from : std::min(had->second, from);
        last[u] = std::max(last.count(u) ? last[u] : 0, at);
    };
    for (int k = f.begin; k < f.end; ++k) {
        const net_node& x = n.nodes[static_cast<std::size_t>(k)];
        if (x.kind == NODE_SOURCE || x.kind == NODE_CONSTANT) continue;
        const int at = level[static_cast<std::size_t>(k)];
        for (const node_operand& o : {x.a, x.b}) read(o.node, at, at - cost(x));
    }
    for (const int s : f.sinks) read(s, top + 1, level[static_cast<std::size_t>(s)]);
    std::vector<long long> bits(static_cast<std::size_t>(top) + 1, 0);
    for (const auto& v : formed)
        for (int l = v.second; l < last[v.first] && l <= top; ++l)
            bits[static_cast<std::size_t>(l)] += n.nodes[static_cast<std::size_t>(v.first)].bits;
    return bits;
}

// The M - 1 levels a section's stages end at, each stage at most `budget`
// adders, with the fewest stage register bits (dynamic programming over
// the levels).
std::vector<int> cheapest_cuts(const std::vector<long long>& bits, int top, int stages, int budget) {
    constexpr long long NONE = -1;
    const std::size_t cuts = static_cast<std::size_t>(stages - 1), levels = static_cast<std::size_t>(top) + 1;
    const std::size_t most = static_cast<std::size_t>(budget);
    // best[k][l]: the fewest bits with cut k at level l; from[k][l] the level of cut k - 1.
    std::vector<std::vector<long long>> best(cuts, std::vector<long long>(levels, NONE));
    std::vector<std::vector<std::size_t>> from(cuts, std::vector<std::size_t>(levels, 0));
    for (std::size_t l = 0; l < levels && l <= most; ++l) best[0][l] = bits[l];
    for (std::size_t k = 1; k < cuts; ++k)
        for (std::size_t l = 0; l < levels; ++l)
            for (std::size_t p = l > most ? l - most : 0; p <= l; ++p) {
                if (best[k - 1][p] == NONE) continue;
                const long long c = best[k - 1][p] + bits[l];
                if (best[k][l] == NONE || c < best[k][l]) {
                    best[k][l] = c;
                    from[k][l] = p;
                }
            }
    // The last stage, from the last cut to the section's end, within the budget too.
    std::size_t end = levels;
    for (std::size_t l = levels - 1 > most ? levels - 1 - most : 0; l < levels; ++l)
        if (best[cuts - 1][l] != NONE && (end == levels || best[cuts - 1][l] < best[cuts - 1][end])) end = l;
    std::vector<int> chosen(cuts, 0);
    for (std::size_t k = cuts; k-- > 0 && end < levels;) {
        chosen[k] = static_cast<int>(end);
        end = from[k][end];
    }
    return chosen;
}

}  // namespace

hardware_netlist build_netlist(const lattice_words& l, const word_format& f, output_choice outputs, architecture a,
                               sample_rate r, int channels, bool bubbles) {
    hardware_netlist n;
    const auto fresh = [&]() {
        n = hardware_netlist{};
        n.words = &l;
        n.format = f;
        n.clocking = a;
        n.rate = r;
        n.outputs = outputs;
        n.channels = channels;
        n.plan = plan_of(l.order, a, r, channels);
    };
    fresh();
    stage_plan plan;
    std::vector<stage_frame> frames;
    std::vector<int> levels;
    {
        netlist_maker maker(n);
        maker.make();
        if (a != ARCHITECTURE_PIPELINED || channels == 1) return n;
        frames = maker.built().frames();
        levels = maker.built().levels();
        plan.level = maker.built().logical_levels();
    }
    // The sections whole: each section's levels, and the stage budget the
    // longest leaves every section; then each section's cheapest cuts.
    std::vector<int> tops;
    int budget = 1;
    for (const stage_frame& s : frames) {
        int top = 0;
        for (int k = s.begin; k < s.end; ++k) top = std::max(top, levels[static_cast<std::size_t>(k)]);
        tops.push_back(top);
        budget = std::max(budget, (top + channels - 1) / channels);
    }
    for (std::size_t s = 0; s < frames.size(); ++s)
        plan.cuts[frames[s].section] =
            cheapest_cuts(crossing_bits(n, frames[s], levels, tops[s], f.overflow == OVERFLOW_WRAP), tops[s], channels, budget);
    fresh();
    netlist_maker maker(n, &plan, bubbles);
    maker.make();
    n.stage_adders = maker.deepest();
    return n;
}

}  // namespace wdf
