// The pipelined architecture against facts counted by hand: its registers
// and latency on lattices of every small order, the longest loop of the
// running elliptic example from its CSD digits, the module's registers, and
// its model against the direct model's outputs delayed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixedpoint/bit_true.h"
#include "fixedpoint/noise.h"
#include "fixedpoint/pipeline.h"
#include "rtl/verilog_module.h"
#include "rtl_tool/rtl_options.h"
#include "rtl_fixture.h"

namespace wdf {
namespace {

// Branch 1 holds the first-order section and sections 2, 4, ...; branch 2
// sections 1, 3, .... The longer branch sets the latency: the input
// register and one register per section; the shorter one is balanced.
TEST(Pipeline, PlanCountedByHand) {
    struct row {
        int order, branch1, branch2, balance1, balance2, latency;
    } const rows[] = {
        {1, 1, 0, 0, 1, 2},     // adaptor 0 alone; branch 2 is a wire
        {3, 1, 1, 0, 0, 2},     // section 1 beside the first-order one
        {5, 2, 1, 0, 1, 3},     // sections 0, 2 | 1
        {7, 2, 2, 0, 0, 3},     // 0, 2 | 1, 3
        {9, 3, 2, 0, 1, 4},     // 0, 2, 4 | 1, 3
        {31, 8, 8, 0, 0, 9},    // 0, 2, ..., 14 | 1, 3, ..., 15
        {99, 25, 25, 0, 0, 26}, // 0, 2, ..., 48 | 1, 3, ..., 49
    };
    for (const row& r : rows) {
        const pipeline_plan p = plan_of(r.order, ARCHITECTURE_PIPELINED);
        EXPECT_EQ(p.sections[1], r.branch1) << "order " << r.order;
        EXPECT_EQ(p.sections[2], r.branch2) << "order " << r.order;
        EXPECT_EQ(p.balance[1], r.balance1) << "order " << r.order;
        EXPECT_EQ(p.balance[2], r.balance2) << "order " << r.order;
        EXPECT_EQ(p.latency, r.latency) << "order " << r.order;
        // The direct and the serial module add no registers.
        for (const architecture a : {ARCHITECTURE_DIRECT, ARCHITECTURE_SERIAL}) {
            const pipeline_plan none = plan_of(r.order, a);
            EXPECT_EQ(none.latency, 0) << "order " << r.order << ", architecture " << a;
            EXPECT_EQ(registers_of(none, word_format{16, 5, QUANTIZE_MAGNITUDE, OVERFLOW_SATURATE}).total, 0);
        }
    }
}

// At W = 16, G = 5: the input and balancing registers of 16 bits, the
// sections' of 21.
TEST(Pipeline, RegisterBitsCountedByHand) {
    const word_format f{16, 5, QUANTIZE_MAGNITUDE, OVERFLOW_SATURATE};
    struct row {
        int order, total, bits;
    } const rows[] = {
        {1, 3, 16 + 16 + 21},      // input, one balancing, section 0
        {3, 3, 16 + 2 * 21},       // input, sections 0 and 1
        {5, 5, 16 + 16 + 3 * 21},  // input, one balancing, sections 0 to 2
        {7, 5, 16 + 4 * 21},
    };
    for (const row& r : rows) {
        const pipeline_registers p = registers_of(plan_of(r.order, ARCHITECTURE_PIPELINED), f);
        EXPECT_EQ(p.total, r.total) << "order " << r.order;
        EXPECT_EQ(p.bits, r.bits) << "order " << r.order;
    }
}

// The running elliptic example (types 1, 4, 1, 4, 1; 5, 4, 6, 3, 5 CSD
// digits). Section 1's loop runs from delay s_2 through the inner adaptor 2
// (type 1: d, the product's 5 adders, b2 = a2 - q, b1 = b2 + d) into the
// outer adaptor 1's a2 (type 4: d, the product's 3, b1 = a1 + q,
// b2 = b1 - d) and back to s_1: 8 + 6 adders; rounding adds one per
// product, magnitude truncation one per wave on the path (b1 of adaptor
// 2, b2 of adaptor 1). Section 2 (digits 3 and 5) is 4 + 2 + 3 + 3 = 12,
// the first-order section (5 digits, b2 = a2 - q) 1 + 4 + 1 = 6.
TEST(Pipeline, LongestLoopCountedByHand) {
    const rtl_design_case d = design_case(rtl_cases()[2]);
    ASSERT_EQ(d.words.adaptor[1].terms, 4);
    ASSERT_EQ(d.words.adaptor[2].terms, 6);
    struct row {
        quantize_mode mode;
        int adders;
    } const rows[] = {{QUANTIZE_TRUNCATE, 14}, {QUANTIZE_ROUND, 16}, {QUANTIZE_MAGNITUDE, 16}};
    for (const row& r : rows) {
        const longest_loop loop = loop_of(d.words, r.mode);
        EXPECT_EQ(loop.adders, r.adders) << QUANTIZE_NAMES[r.mode];
        EXPECT_EQ(loop.section, 1) << QUANTIZE_NAMES[r.mode];
    }
}

// The same design at two bits: words 1, 1, 0, 0, 1 quarters. Adaptor 3
// (type 4, gamma -1) cuts off section 2; adaptor 2 (type 1, gamma 1) holds
// its delay at zero, so section 1's loop is s_1 into adaptor 2's a1:
// d = 0 - a1 (a negation) and b1 = 0 + d (a wire), then adaptor 1 (one
// digit): d, b1 = a1 + q, b2 = b1 - d: 1 + 3 adders. The first-order
// section (one digit): d, b2 = a2 - q: 2.
TEST(Pipeline, LongestLoopOfALatticeWithCutOffSections) {
    answers a = rtl_cases()[2].a;
    a.frac_bit_len = 2;
    const rtl_design_case d = design_case(rtl_case{"ellip_2bit", a});
    const longest_loop loop = loop_of(d.words, QUANTIZE_TRUNCATE);
    EXPECT_EQ(loop.adders, 4);
    EXPECT_EQ(loop.section, 1);
}

// The wide Chebyshev at two bits: section 2's inner adaptor 4 has a word of
// zero (type 3: a crossing), so its delay s_4 takes s_3 and gives it back at
// the outer adaptor's a2. The loop runs from s_4 through the outer adaptor 3
// (type 4, one digit: d = a2 - a1, the product a shift, b1 = a1 + q,
// b2 = b1 - d) into s_3 and on to s_4 unchanged: 3 adders, across the
// section's two delays, neither of which reaches its own next value alone.
TEST(Pipeline, LongestLoopRunsAcrossASectionsTwoDelays) {
    answers a = rtl_cases()[3].a;
    a.frac_bit_len = 2;
    const rtl_design_case d = design_case(rtl_case{"cheby_wide_2bit", a});
    ASSERT_EQ(d.words.adaptor[3].type, 4);
    ASSERT_EQ(d.words.adaptor[3].terms, 1);
    ASSERT_EQ(d.words.adaptor[4].word, 0);
    const longest_loop loop = loop_of(d.words, QUANTIZE_TRUNCATE);
    EXPECT_EQ(loop.adders, 3);
    EXPECT_EQ(loop.section, 2);
}

// The pipelined model is the direct one delayed by its latency, zeros
// first, across a reset, on every design of the table.
TEST(Pipeline, ModelIsTheDirectModelDelayed) {
    for (const rtl_case& c : rtl_cases()) {
        const rtl_design_case d = design_case(c);
        const word_format f{14, 4, QUANTIZE_MAGNITUDE, OVERFLOW_SATURATE};
        bit_true_lattice direct(d.words, f);
        clocked_lattice pipelined(d.words, f, ARCHITECTURE_PIPELINED);
        const int latency = plan_of(d.words.order, ARCHITECTURE_PIPELINED).latency;
        ASSERT_EQ(pipelined.latency(), latency);
        sample_source source(3);
        for (int run = 0; run < 2; ++run) {
            std::vector<sample_out> want;
            for (int n = 0; n < 400; ++n) {
                const std::int64_t x = source.word(14);
                want.push_back(direct.step(x));
                const sample_out got = pipelined.step(x);
                const sample_out expected = n < latency ? sample_out{0, 0} : want[static_cast<std::size_t>(n - latency)];
                ASSERT_EQ(got.lp, expected.lp) << c.name << " run " << run << " sample " << n;
                ASSERT_EQ(got.hp, expected.hp) << c.name << " run " << run << " sample " << n;
            }
            direct.reset();
            pipelined.reset();
        }
    }
}

// The lines of `text` in the clocked block's enabled branch (every register
// that moves with en) and in its reset branch.
void register_lines(const std::string& text, int& moved, int& cleared) {
    moved = cleared = 0;
    const std::size_t block = text.find("always @(posedge clk)");
    const std::size_t enabled = text.find("end else if (en) begin", block);
    const std::size_t end = text.find("\n        end\n", enabled);
    for (std::size_t at = text.find(" <= ", block); at < end; at = text.find(" <= ", at + 1))
        ++(at < enabled ? cleared : moved);
}

// The running elliptic example's module: 5 delays and the output register,
// and pipelined the input register, branch 2's one balancing register and
// sections 0, 1 and 2's output registers; every one cleared by rst.
TEST(Pipeline, ModuleRegistersCountedByHand) {
    const rtl_design_case d = design_case(rtl_cases()[2]);
    const word_format f{16, 5, QUANTIZE_MAGNITUDE, OVERFLOW_SATURATE};
    struct row {
        architecture a;
        output_choice outputs;
        int registers;
    } const rows[] = {
        {ARCHITECTURE_DIRECT, OUTPUT_LP, 5 + 1},
        {ARCHITECTURE_DIRECT, OUTPUT_BOTH, 5 + 2},
        {ARCHITECTURE_PIPELINED, OUTPUT_LP, 5 + 1 + 1 + 1 + 3},
        {ARCHITECTURE_PIPELINED, OUTPUT_BOTH, 5 + 2 + 1 + 1 + 3},
    };
    for (const row& r : rows) {
        const std::string text = verilog_module(verilog_design{&d.words, f, r.outputs, "m", {}, r.a});
        int moved = 0, cleared = 0;
        register_lines(text, moved, cleared);
        EXPECT_EQ(moved, r.registers) << "architecture " << r.a << ", outputs " << r.outputs;
        EXPECT_EQ(cleared, r.registers) << "architecture " << r.a << ", outputs " << r.outputs;
    }
}

}  // namespace
}  // namespace wdf
