// The half-band rates against the full-rate model: which reports are
// half-band, the decimator as every other full-rate output, and the
// interpolator as the full-rate branch outputs on the zero-stuffed input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixedpoint/bit_true.h"
#include "fixedpoint/noise.h"
#include "fixedpoint/pipeline.h"
#include "rtl_fixture.h"

namespace wdf {
namespace {

// The bireciprocal designs of the fixture's table and two more: the README's
// running half-band example and a high-pass one.
std::vector<rtl_case> half_band_cases() {
    std::vector<rtl_case> cases;
    for (const rtl_case& c : rtl_cases())
        if (std::string(c.a.structure) == "Birec") cases.push_back(c);
    cases.push_back({"ellip_birec_17", {"LP", "Ellip", "Birec", 20000, 28000, 96000, 0.001f, 80, 0.5f, 17}});
    cases.push_back({"ellip_birec_hp", {"HP", "Ellip", "Birec", 2.5f, 1.5f, 8, 0.01f, 40, 0.5f, 12}});
    return cases;
}

// Formats of every quantization mode and both overflow modes; the narrow
// guard bits let the full-scale samples overflow the internal word.
const word_format FORMATS[] = {
    {14, 4, QUANTIZE_MAGNITUDE, OVERFLOW_SATURATE}, {14, 4, QUANTIZE_TRUNCATE, OVERFLOW_SATURATE},
    {14, 4, QUANTIZE_ROUND, OVERFLOW_SATURATE},     {12, 0, QUANTIZE_TRUNCATE, OVERFLOW_WRAP},
    {12, 0, QUANTIZE_ROUND, OVERFLOW_WRAP},         {12, 0, QUANTIZE_MAGNITUDE, OVERFLOW_SATURATE},
};

TEST(Rate, HalfBandReportsAreTheBireciprocalOnes) {
    for (const rtl_case& c : rtl_cases()) {
        const rtl_design_case d = design_case(c);
        EXPECT_EQ(is_half_band(d.words), std::string(c.a.structure) == "Birec") << c.name;
    }
    for (const rtl_case& c : half_band_cases()) EXPECT_TRUE(is_half_band(design_case(c).words)) << c.name;
}

// A lattice of order 3 whose inner adaptor has a multiplier is not
// half-band, nor one whose first-order section has one.
TEST(Rate, AMultiplierAtAnInnerAdaptorOrAdaptorZeroIsNotHalfBand) {
    lattice_words l{};
    l.order = 3;
    l.bits = 8;
    l.adaptor[0] = adaptor_word{0, 0, 0, {}};
    l.adaptor[1] = adaptor_word{3, 64, 1, {{2, 1}}};
    l.adaptor[2] = adaptor_word{0, 0, 0, {}};
    EXPECT_TRUE(is_half_band(l));
    l.adaptor[2] = adaptor_word{2, 32, 1, {{3, 1}}};
    EXPECT_FALSE(is_half_band(l));
    l.adaptor[2] = adaptor_word{2, 0, 0, {}};  // alpha 0 of type 2: a crossing too
    EXPECT_TRUE(is_half_band(l));
    l.adaptor[0] = adaptor_word{3, 32, 1, {{3, 1}}};
    EXPECT_FALSE(is_half_band(l));
}

// Output m is the full-rate output 2m, both bands; an odd input count leaves
// its last input without an output; a reset starts the pairs afresh.
TEST(Rate, DecimatorGivesEveryOtherFullRateOutput) {
    for (const rtl_case& c : half_band_cases()) {
        const rtl_design_case d = design_case(c);
        for (const word_format& f : FORMATS) {
            bit_true_lattice full(d.words, f);
            rate_lattice decimator(d.words, f, RATE_DECIMATE);
            sample_source source(7);
            for (int run = 0; run < 2; ++run) {
                std::vector<sample_out> want, got;
                const int inputs = run == 0 ? 601 : 300;
                for (int n = 0; n < inputs; ++n) {
                    const std::int64_t x = source.word(f.data_bits);
                    const sample_out y = full.step(x);
                    if (n % 2 == 0) want.push_back(y);
                    sample_out out[2];
                    const int count = decimator.step(x, out);
                    ASSERT_EQ(count, n % 2) << c.name << " sample " << n;
                    for (int k = 0; k < count; ++k) got.push_back(out[k]);
                }
                if (inputs % 2 == 1) want.pop_back();
                ASSERT_EQ(got.size(), want.size()) << c.name;
                for (std::size_t m = 0; m < want.size(); ++m) {
                    ASSERT_EQ(got[m].lp, want[m].lp) << c.name << " q" << f.quantize << " output " << m;
                    ASSERT_EQ(got[m].hp, want[m].hp) << c.name << " q" << f.quantize << " output " << m;
                }
                full.reset();
                decimator.reset();
            }
        }
    }
}

std::int64_t saturated(std::int64_t v, int bits) {
    const std::int64_t high = (std::int64_t{1} << (bits - 1)) - 1;
    return v > high ? high : v < -high - 1 ? -high - 1 : v;
}

// On the zero-stuffed input x0, 0, x1, 0, ... the full-rate branch 1 output
// is zero at the even times and branch 2's at the odd ones (the branches are
// functions of z^-1 z^-2 and z^-2); the interpolator's outputs are the
// branch sum and difference, unhalved and saturated. The full-rate model's
// own outputs are those sums halved, as it quantizes the halving.
TEST(Rate, InterpolatorGivesTheFullRateBranchesOnTheZeroStuffedInput) {
    for (const rtl_case& c : half_band_cases()) {
        const rtl_design_case d = design_case(c);
        for (const word_format& f : FORMATS) {
            bit_true_lattice full(d.words, f), halved(d.words, f);
            rate_lattice interpolator(d.words, f, RATE_INTERPOLATE);
            sample_source source(11);
            for (int n = 0; n < 400; ++n) {
                const std::int64_t x = source.word(f.data_bits);
                sample_out out[2];
                ASSERT_EQ(interpolator.step(x, out), 2);
                for (int k = 0; k < 2; ++k) {
                    const std::int64_t u = k == 0 ? x : 0;
                    const sample_out a = full.branches(u);  // lp: A1, hp: A2
                    const sample_out y = halved.step(u);
                    ASSERT_EQ(y.lp, output_word(a.lp + a.hp, f));
                    ASSERT_EQ(y.hp, output_word(a.lp - a.hp, f));
                    ASSERT_EQ(k == 0 ? a.lp : a.hp, 0) << c.name << " " << n;
                    ASSERT_EQ(out[k].lp, saturated(a.lp + a.hp, f.data_bits)) << c.name << " input " << n << "." << k;
                    ASSERT_EQ(out[k].hp, saturated(a.lp - a.hp, f.data_bits)) << c.name << " input " << n << "." << k;
                }
            }
        }
    }
}

// Without overflow the interpolated low-pass of an impulse is the
// full-rate impulse response unhalved: each output twice the full-rate one
// to within the halving's dropped bit.
TEST(Rate, InterpolatedImpulseIsTwiceTheFullRateResponse) {
    for (const rtl_case& c : half_band_cases()) {
        const rtl_design_case d = design_case(c);
        const word_format f{16, 6, QUANTIZE_MAGNITUDE, OVERFLOW_SATURATE};
        bit_true_lattice full(d.words, f);
        rate_lattice interpolator(d.words, f, RATE_INTERPOLATE);
        const std::int64_t impulse = 8000;
        for (int n = 0; n < 200; ++n) {
            sample_out out[2];
            interpolator.step(n == 0 ? impulse : 0, out);
            for (int k = 0; k < 2; ++k) {
                const sample_out y = full.step(n == 0 && k == 0 ? impulse : 0);
                EXPECT_LE(std::llabs(out[k].lp - 2 * y.lp), 1) << c.name << " " << n << "." << k;
                EXPECT_LE(std::llabs(out[k].hp - 2 * y.hp), 1) << c.name << " " << n << "." << k;
            }
        }
    }
}

// At the low rates branch 1 has no first-order section (its delay is the
// phase it takes) and sections 2, 4, ...; branch 2 sections 1, 3, .... The
// decimator's pair registers are its pipeline's input, the interpolator has
// an input register of its own.
TEST(Rate, LowRatePlanCountedByHand) {
    struct row {
        int order, branch1, branch2, decimate_latency, interpolate_latency;
    } const rows[] = {
        {3, 0, 1, 1, 2},    // section 1 alone, in branch 2
        {7, 1, 2, 2, 3},    // 2 | 1, 3
        {11, 2, 3, 3, 4},   // 2, 4 | 1, 3, 5
        {13, 3, 3, 3, 4},   // 2, 4, 6 | 1, 3, 5
    };
    for (const row& r : rows) {
        const pipeline_plan d = plan_of(r.order, ARCHITECTURE_PIPELINED, RATE_DECIMATE),
                            i = plan_of(r.order, ARCHITECTURE_PIPELINED, RATE_INTERPOLATE);
        EXPECT_EQ(d.sections[1], r.branch1) << r.order;
        EXPECT_EQ(d.sections[2], r.branch2) << r.order;
        EXPECT_EQ(d.input, 0) << r.order;
        EXPECT_EQ(i.input, 1) << r.order;
        EXPECT_EQ(d.latency, r.decimate_latency) << r.order;
        EXPECT_EQ(i.latency, r.interpolate_latency) << r.order;
    }
}

// The pipeline at a low rate moves a step at a time: the pipelined
// decimator gives the direct one's outputs delayed by its latency in
// outputs, the interpolator by its latency in inputs (two outputs each),
// zeros first; a decimator's pipeline has no input register of its own (its
// pair's registers serve), so its latency is one less than the full rate's
// would be for the same sections. Serial adds no latency.
TEST(Rate, PipelinedRatesAreTheDirectOnesDelayedByTheirSteps) {
    for (const rtl_case& c : half_band_cases()) {
        const rtl_design_case d = design_case(c);
        const word_format f{14, 4, QUANTIZE_ROUND, OVERFLOW_SATURATE};
        for (const sample_rate r : {RATE_DECIMATE, RATE_INTERPOLATE}) {
            const pipeline_plan p = plan_of(d.words.order, ARCHITECTURE_PIPELINED, r);
            EXPECT_EQ(plan_of(d.words.order, ARCHITECTURE_SERIAL, r).latency, 0);
            clocked_lattice direct(d.words, f, ARCHITECTURE_DIRECT, r), pipelined(d.words, f, ARCHITECTURE_PIPELINED, r);
            EXPECT_EQ(pipelined.latency(), p.latency);
            std::vector<sample_out> want, got;
            sample_source source(3);
            for (int n = 0; n < 300; ++n) {
                const std::int64_t x = source.word(f.data_bits);
                sample_out a[2], b[2];
                const int count = direct.step(x, a);
                ASSERT_EQ(pipelined.step(x, b), count);
                for (int k = 0; k < count; ++k) {
                    want.push_back(a[k]);
                    got.push_back(b[k]);
                }
            }
            const std::size_t delay = static_cast<std::size_t>(p.latency * outputs_per_step(r));
            ASSERT_GT(got.size(), delay);
            for (std::size_t m = 0; m < got.size(); ++m) {
                const sample_out w = m < delay ? sample_out{0, 0} : want[m - delay];
                ASSERT_EQ(got[m].lp, w.lp) << c.name << " rate " << r << " output " << m;
                ASSERT_EQ(got[m].hp, w.hp) << c.name << " rate " << r << " output " << m;
            }
        }
    }
}

}  // namespace
}  // namespace wdf
