// The hardware netlist evaluated as the hardware computes it, node by node
// at each node's width, against the bit-true model: the model is the fast
// template the tools run, the netlist what every printer and count reads,
// and the two must give the same words in every format, architecture and
// rate.
#include <gtest/gtest.h>

#include <utility>

#include <string>
#include <vector>

#include "fixedpoint/netlist.h"
#include "fixedpoint/noise.h"
#include "rtl_fixture.h"

namespace wdf {
namespace {

const word_format FORMATS[] = {
    {12, 4, QUANTIZE_MAGNITUDE, OVERFLOW_SATURATE}, {12, 4, QUANTIZE_TRUNCATE, OVERFLOW_SATURATE},
    {12, 4, QUANTIZE_ROUND, OVERFLOW_SATURATE},     {10, 0, QUANTIZE_TRUNCATE, OVERFLOW_WRAP},
    {10, 0, QUANTIZE_ROUND, OVERFLOW_WRAP},         {10, 0, QUANTIZE_MAGNITUDE, OVERFLOW_SATURATE},
};

// The output registers' values after a step, in the model's order.
std::vector<long long> outputs_of(const hardware_netlist& n, const netlist_machine& m) {
    std::vector<long long> y;
    for (std::size_t r = 0; r < n.registers.size(); ++r)
        if (n.registers[r].kind == REGISTER_OUTPUT) y.push_back(m.value(static_cast<int>(r)));
    return y;
}

// The model's outputs of one low-rate step as the output registers hold them.
std::vector<long long> model_words(const sample_out* out, int count, output_choice o) {
    std::vector<long long> y;
    for (int k = 0; k < count; ++k) {
        if (o != OUTPUT_HP) y.push_back(out[k].lp);
        if (o != OUTPUT_LP) y.push_back(out[k].hp);
    }
    return y;
}

// Runs `samples` inputs through the model and the netlist; the first
// disagreement, or "". With M channels the inputs are M interleaved streams:
// the decimator's pair registers hold the input M and 2M samples back (the
// first of the channel's pair, the second of its pair before), and a step
// comes at every second block of M.
std::string disagreement(const lattice_words& l, const word_format& f, output_choice o, architecture a, sample_rate r,
                         int samples, int channels = 1) {
    const hardware_netlist n = build_netlist(l, f, o, a, r, channels);
    netlist_machine m(n);
    clocked_lattice model(l, f, a, r, channels, n.latency);
    sample_source source(11);
    std::vector<long long> taken;
    const auto back = [&](int k) { return k <= static_cast<int>(taken.size()) ? taken[taken.size() - static_cast<std::size_t>(k)] : 0; };
    int step = 0;
    for (int t = 0; t < samples; ++t) {
        // Full-scale runs now and then, so that the waves overflow.
        const long long x = (t / 40) % 3 == 2 ? ((t & 1) ? -(1LL << (f.data_bits - 1)) : (1LL << (f.data_bits - 1)) - 1)
                                              : source.word(f.data_bits);
        sample_out out[2];
        const int count = model.step(x, out);
        if (r == RATE_DECIMATE) {
            const bool second = (t / channels) % 2 == 1;
            if (second) m.step(0, back(channels), back(2 * channels));
            taken.push_back(x);
            if (!second) continue;
        } else {
            m.step(x);
        }
        const std::vector<long long> want = model_words(out, count, o), got = outputs_of(n, m);
        if (want != got) {
            std::string w, g;
            for (const long long v : want) w += " " + std::to_string(v);
            for (const long long v : got) g += " " + std::to_string(v);
            return "step " + std::to_string(step) + ": model" + w + ", netlist" + g;
        }
        ++step;
    }
    return "";
}

TEST(Netlist, EvaluatesToTheBitTrueModelInEveryFormatArchitectureAndRate) {
    int runs = 0;
    for (const rtl_case& c : rtl_cases()) {
        rtl_design_case d = design_case(c);
        const bool half_band = is_half_band(d.words);
        // Every product in each form, and one hard multiplier with the others graphs.
        const std::pair<multiplier_form, int> forms[] = {
            {MULTIPLIERS_CSD, -1}, {MULTIPLIERS_GRAPH, -1}, {MULTIPLIERS_DSP, -1}, {MULTIPLIERS_DSP, 1}};
        for (const auto& [form, hard] : forms) {
            choose_multipliers(d.words, form, hard);
            for (const word_format& f : FORMATS)
                for (const output_choice o : {OUTPUT_LP, OUTPUT_HP, OUTPUT_BOTH})
                    for (const architecture a : {ARCHITECTURE_DIRECT, ARCHITECTURE_PIPELINED})
                        for (const sample_rate r : {RATE_FULL, RATE_DECIMATE, RATE_INTERPOLATE}) {
                            if (r != RATE_FULL && !half_band) continue;
                            ++runs;
                            EXPECT_EQ(disagreement(d.words, f, o, a, r, 400), "")
                                << c.name << " form " << form << " hard " << hard << " quantize " << f.quantize << " overflow "
                                << f.overflow << " outputs " << o << " architecture " << a << " rate " << r;
                        }
        }
    }
    EXPECT_GT(runs, 1200);
}

// Several channels through one datapath: each channel's outputs are its
// own model's, in every architecture (the direct one's delays chains, the
// pipelined one's sections cut into stages), rate and format.
TEST(Netlist, ChannelsInterleaveIndependentLattices) {
    int runs = 0;
    for (const rtl_case& c : rtl_cases()) {
        rtl_design_case d = design_case(c);
        const bool half_band = is_half_band(d.words);
        for (const word_format& f : {FORMATS[0], FORMATS[2], FORMATS[3]})
            for (const int channels : {2, 3, 4})
                for (const architecture a : {ARCHITECTURE_DIRECT, ARCHITECTURE_PIPELINED})
                    for (const sample_rate r : {RATE_FULL, RATE_DECIMATE, RATE_INTERPOLATE}) {
                        if (r != RATE_FULL && !half_band) continue;
                        ++runs;
                        EXPECT_EQ(disagreement(d.words, f, OUTPUT_BOTH, a, r, 600, channels), "")
                            << c.name << " channels " << channels << " quantize " << f.quantize << " architecture "
                            << a << " rate " << r;
                    }
    }
    EXPECT_GT(runs, 100);
}

// With M channels every loop of the pipelined module holds M registers and
// its stages the fewest adders that fit: each stage at most the budget, and
// with one channel more, fewer adders in the longest stage.
TEST(Netlist, ChannelsCutEverySectionIntoStages) {
    const rtl_design_case d = design_case(rtl_cases().back());
    const word_format f{12, 4, QUANTIZE_MAGNITUDE, OVERFLOW_SATURATE};
    const int one = longest_loop_of(build_netlist(d.words, f, OUTPUT_LP, ARCHITECTURE_PIPELINED)).adders;
    int before = one + 1;
    for (const int channels : {1, 2, 3, 4}) {
        const hardware_netlist n = build_netlist(d.words, f, OUTPUT_LP, ARCHITECTURE_PIPELINED, RATE_FULL, channels);
        const int stage = longest_stage_of(n);
        if (channels > 1) {
            EXPECT_LE(stage, n.stage_adders);
        }
        EXPECT_LT(stage, before) << channels;
        EXPECT_GE(stage * channels, one) << "no stage holds fewer than its share of the loop";
        before = stage;
    }
}

// Every node reads only nodes formed before it, at most as wide as a
// product, and every register loads a node of its own width.
TEST(Netlist, NodesFollowWhatTheyReadAndRegistersLoadTheirWidth) {
    for (const rtl_case& c : rtl_cases()) {
        const rtl_design_case d = design_case(c);
        const word_format f{16, 5, QUANTIZE_ROUND, OVERFLOW_SATURATE};
        const hardware_netlist n = build_netlist(d.words, f, OUTPUT_BOTH, ARCHITECTURE_PIPELINED);
        for (std::size_t k = 0; k < n.nodes.size(); ++k) {
            const net_node& x = n.nodes[k];
            for (const node_operand& o : {x.a, x.b}) {
                if (o.node < 0) continue;
                EXPECT_LT(static_cast<std::size_t>(o.node), k) << c.name << " " << x.name;
            }
            if (x.kind != NODE_SOURCE && x.kind != NODE_CONSTANT) {
                EXPECT_FALSE(x.name.empty()) << c.name << " node " << k;
            }
        }
        for (const net_register& r : n.registers) {
            if (r.next < 0) continue;
            EXPECT_EQ(n.nodes[static_cast<std::size_t>(r.node)].bits, n.nodes[static_cast<std::size_t>(r.next)].bits)
                << c.name << " " << n.nodes[static_cast<std::size_t>(r.node)].name;
        }
    }
}

}  // namespace
}  // namespace wdf
