// The bit-true model against independent facts: the transfer function the
// response stage evaluates, the noise its transfer functions predict, the
// headroom its worst-case input reaches, and the zero-input behaviour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "fixedpoint/bit_true.h"
#include "fixedpoint/gains.h"
#include "fixedpoint/limit_cycles.h"
#include "fixedpoint/noise.h"
#include "fixedpoint/pipeline.h"
#include "fixedpoint/sign_noise.h"
#include "fixedpoint/signal_flow.h"
#include "realization/lattice_sections.h"
#include "rtl_fixture.h"

namespace wdf {
namespace {

using cplx = std::complex<double>;
constexpr double TWO_PI = 6.283185307179586476925;

// The low-pass and high-pass response of the words' lattice on `n` points
// of the unit circle, from the branch responses in double.
void words_response(const lattice& l, std::size_t n, std::vector<cplx>& lp, std::vector<cplx>& hp) {
    lp.assign(n, 0);
    hp.assign(n, 0);
    for (std::size_t k = 0; k < n; ++k) {
        cplx a1, a2;
        branch_responses(l, TWO_PI * static_cast<double>(k) / static_cast<double>(n), a1, a2);
        lp[k] = (a1 + a2) / 2.0;
        hp[k] = (a1 - a2) / 2.0;
    }
}

int guard_needed(const lattice_words& w, quantize_mode mode, int data_bits, lattice_gains& g) {
    analyse_gains(w, mode, g);
    int adaptor = 0, port = 0;
    return guard_bits_needed(w, g, data_bits, adaptor, port);
}

// The adaptor whose b1 is the output of branch one or two, or -1 for a
// branch that is a plain wire.
int branch_end(int order, int branch) {
    int last = branch == 1 ? 0 : -1;
    for_each_section(order, branch, [&](int i) { last = outer_adaptor(i); });
    return last;
}

// With wide words the bit-true impulse response is the inverse transform of
// the words' transfer function to within a few LSB, on both outputs and in
// every quantization mode: within the largest error the products'
// quantization can add at the branch outputs, halved, and the output's own.
TEST(BitTrue, ImpulseResponseIsTheWordsTransferFunction) {
    constexpr std::size_t POINTS = 1 << 14;
    for (const rtl_case& c : rtl_cases()) {
        const rtl_design_case d = design_case(c);
        std::vector<cplx> lp, hp;
        words_response(d.exact_words, POINTS, lp, hp);
        fft(lp, true);
        fft(hp, true);
        for (const quantize_mode mode : {QUANTIZE_TRUNCATE, QUANTIZE_ROUND, QUANTIZE_MAGNITUDE}) {
            const word_format f{40, 4, mode, OVERFLOW_SATURATE};
            lattice_gains g{};
            analyse_gains(d.words, mode, g);
            double allowed = 1 + 1e-3;  // the output word's quantization, and the transform's rounding
            for (const int branch : {1, 2}) {
                const int end = branch_end(d.words.order, branch);
                if (end >= 0) allowed += g.error_bound[end][0] / 2;
            }
            bit_true_lattice model(d.words, f);
            const std::int64_t unit = std::int64_t{1} << (f.data_bits - 2);  // a half of full scale
            double worst = 0;
            for (std::size_t n = 0; n < 2000; ++n) {
                const sample_out y = model.step(n == 0 ? unit : 0);
                const double scale = static_cast<double>(unit) / POINTS;
                worst = std::fmax(worst, std::fabs(static_cast<double>(y.lp) - lp[n].real() * scale));
                worst = std::fmax(worst, std::fabs(static_cast<double>(y.hp) - hp[n].real() * scale));
            }
            EXPECT_LT(worst, allowed) << c.name << " mode " << mode << ": largest difference in LSB";
        }
    }
}

// A periodic pseudo-random input of flat spectrum (a multisine of random
// phases, quantized to the data word): once the lattice has settled the
// output's transform over one period is the response times the input's, so
// the ratio measures the response at every bin. It matches the words'
// curve to within the output noise.
TEST(BitTrue, FrequencyResponseFromNoiseIsTheWordsCurve) {
    constexpr std::size_t PERIOD = 1024;
    constexpr int PERIODS = 4;
    for (const rtl_case& c : rtl_cases()) {
        const rtl_design_case d = design_case(c);
        lattice_gains g{};
        const int guard = guard_needed(d.words, QUANTIZE_ROUND, 16, g);
        const word_format f{16, guard, QUANTIZE_ROUND, OVERFLOW_SATURATE};
        std::vector<cplx> spectrum(PERIOD);
        sample_source phases(3);
        for (std::size_t k = 1; k < PERIOD / 2; ++k) {
            spectrum[k] = std::polar(1.0, TWO_PI * static_cast<double>(phases.next() >> 11) / 9007199254740992.0);
            spectrum[PERIOD - k] = std::conj(spectrum[k]);
        }
        fft(spectrum, true);
        double peak = 0;
        for (const cplx& v : spectrum) peak = std::fmax(peak, std::fabs(v.real()));
        std::vector<std::int64_t> x(PERIOD);
        std::vector<cplx> input(PERIOD);
        for (std::size_t n = 0; n < PERIOD; ++n) {
            x[n] = std::llround(spectrum[n].real() / peak * 16000);
            input[n] = static_cast<double>(x[n]);
        }
        fft(input, false);
        bit_true_lattice model(d.words, f);
        const int warm = (g.settle / static_cast<int>(PERIOD) + 1) * static_cast<int>(PERIOD);
        for (int n = 0; n < warm; ++n) model.step(x[static_cast<std::size_t>(n) % PERIOD]);
        std::vector<cplx> output(PERIOD);
        for (int p = 0; p < PERIODS; ++p)
            for (std::size_t n = 0; n < PERIOD; ++n) {
                const sample_out y = model.step(x[n]);
                output[n] += static_cast<double>(d.highpass ? y.hp : y.lp) / PERIODS;
            }
        fft(output, false);
        const noise_figures noise = predicted_noise(g, f, d.highpass);
        for (std::size_t k = 1; k < PERIOD / 2; ++k) {
            const double want = lattice_gain(d.exact_words, TWO_PI * static_cast<double>(k) / PERIOD, d.highpass);
            // Noise per bin: the r.m.s. times sqrt(PERIOD / PERIODS), over
            // the input's bin; allowed at ten times that.
            const double allowed = 10 * noise.rms_lsb * std::sqrt(PERIOD / double{PERIODS}) / std::abs(input[k]);
            EXPECT_NEAR(std::abs(output[k] / input[k]), want, allowed) << c.name << " bin " << k;
        }
    }
}

// The noise the transfer functions predict is what the bit-true model
// shows against the double reference, within 1 dB: for truncation and
// rounding of the products (white errors), and for magnitude truncation of
// the waves, whose error follows the waves' signs and is correlated in time
// and between waves (taking it as white misses by 2.6 to 13 dB here).
TEST(Noise, PredictedAgreesWithMeasuredWithinOneDecibel) {
    for (const rtl_case& c : rtl_cases()) {
        const rtl_design_case d = design_case(c);
        for (const quantize_mode mode : {QUANTIZE_TRUNCATE, QUANTIZE_ROUND, QUANTIZE_MAGNITUDE})
            for (const int bits : {12, 16, 24}) {
                lattice_gains g{};
                const word_format f{bits, guard_needed(d.words, mode, bits, g), mode, OVERFLOW_SATURATE};
                const noise_figures m = measured_noise(d.words, f, d.highpass, NOISE_SAMPLES, NOISE_SEED);
                const noise_figures p = predicted_noise(g, f, d.highpass);
                EXPECT_NEAR(m.snr_db, p.snr_db, 1.0) << c.name << " mode " << mode << " " << bits << " bits";
                EXPECT_NEAR(20 * std::log10(m.rms_lsb / p.rms_lsb), 0, 1.0) << c.name << " mode " << mode;
            }
    }
}

// Each adaptor output's impulse response from the input, captured by an
// arithmetic of the signal flow of its own.
struct capture_arith {
    using value = double;
    const lattice_words* l;
    int adaptor, port;
    double seen;
    value product(int i, value d) const {
        return static_cast<double>(l->adaptor[i].word) / static_cast<double>(std::int64_t{1} << l->bits) * d;
    }
    static value widen(value a) { return a; }
    value wave(int i, int p, value v) {
        if (i == adaptor && p == port) seen = v;
        return v;
    }
};

std::vector<double> impulse_response(const lattice_words& l, int adaptor, int port, int samples) {
    capture_arith ar{&l, adaptor, port, 0};
    double delay[GAMMA_CAPACITY] = {};
    std::vector<double> h;
    for (int n = 0; n < samples; ++n) {
        double a1 = 0, a2 = 0;
        branch_step(l, ar, delay, n == 0 ? 1.0 : 0.0, a1, a2);
        h.push_back(ar.seen);
    }
    return h;
}

// The signal flow in double with the sign part of magnitude truncation
// only: every wave of an adaptor whose word is not zero, and the output,
// gets -c sign(itself) added, c from its dropped bits.
struct sign_error_arith {
    using value = double;
    const lattice_words* l;
    value product(int i, value d) const {
        return static_cast<double>(l->adaptor[i].word) / static_cast<double>(std::int64_t{1} << l->bits) * d;
    }
    static value widen(value a) { return a; }
    value wave(int i, int, value v) const {
        const adaptor_word& w = l->adaptor[i];
        if (w.word == 0 || w.type == 0) return v;
        const double c = std::sqrt(magnitude_parts(l->bits - trailing_zero_bits(w.word)).sign_power);
        return v - (v > 0 ? c : v < 0 ? -c : 0.0);
    }
};

// The sign parts' output noise from the waves' correlations (the arcsine
// law) against a simulation that adds exactly those errors, on a Gaussian
// input (where the law holds), large against the errors: within 0.2 dB.
TEST(Noise, SignPartsFromCorrelationsMatchASimulationOfThem) {
    constexpr int SAMPLES = 1 << 17;
    constexpr double SIGMA = 1e4;
    for (const rtl_case& c : rtl_cases()) {
        const rtl_design_case d = design_case(c);
        lattice_gains g{};
        analyse_gains(d.words, QUANTIZE_MAGNITUDE, g);
        sign_error_arith with{&d.words};
        capture_arith without{&d.words, -1, 0, 0};
        double delay_with[GAMMA_CAPACITY] = {}, delay_without[GAMMA_CAPACITY] = {};
        const double out_c = std::sqrt(magnitude_parts(1).sign_power);
        sample_source source(7);
        double noise[2] = {0, 0};
        for (int n = 0; n < SAMPLES; ++n) {
            // Box-Muller from two uniform samples in (0, 1].
            const double u1 = (static_cast<double>(source.next() >> 11) + 1) / 9007199254740992.0;
            const double u2 = static_cast<double>(source.next() >> 11) / 9007199254740992.0;
            const double x = SIGMA * std::sqrt(-2 * std::log(u1)) * std::cos(TWO_PI * u2);
            double a1 = 0, a2 = 0, r1 = 0, r2 = 0;
            branch_step(d.words, with, delay_with, x, a1, a2);
            branch_step(d.words, without, delay_without, x, r1, r2);
            const double y[2] = {(a1 + a2) / 2, (a1 - a2) / 2}, want[2] = {(r1 + r2) / 2, (r1 - r2) / 2};
            for (int o = 0; o < 2; ++o) {
                const double e = y[o] - (y[o] > 0 ? out_c : y[o] < 0 ? -out_c : 0.0) - want[o];
                noise[o] += e * e;
            }
        }
        for (int o = 0; o < 2; ++o)
            EXPECT_NEAR(10 * std::log10(noise[o] / SAMPLES / g.sign_noise[o]), 0, 0.2) << c.name << " output " << o;
    }
}

// Each wave's impulse response to the outputs: an impulse added to that wave
// alone.
struct inject_arith {
    using value = double;
    const lattice_words* l;
    int adaptor, port;
    double added;
    value product(int i, value d) const {
        return static_cast<double>(l->adaptor[i].word) / static_cast<double>(std::int64_t{1} << l->bits) * d;
    }
    static value widen(value a) { return a; }
    value wave(int i, int p, value v) const { return i == adaptor && p == port ? v + added : v; }
};

// The sign parts' output noise against the double sum it stands for,
// summed term by term in the plainest order: every pair of sources i, j
// (both waves of every adaptor with a multiplier, and the output word's
// halving), every lag, R_ij(l) = (2 / pi) asin(rho_ij(l)) from the impulse
// responses' correlation, weighted by the correlation of the responses to
// the output. On the small designs, where that sum is quick.
TEST(Noise, SignPartsAreTheirDoubleSum) {
    constexpr double TWO_OVER_PI = 0.636619772367581343076;
    for (const rtl_case& c : rtl_cases()) {
        const rtl_design_case d = design_case(c);
        const lattice_words& l = d.words;
        if (l.order > 7) continue;
        lattice_gains g{};
        analyse_gains(l, QUANTIZE_MAGNITUDE, g, false);
        const int n = g.settle, span = 2 * n - 1;
        struct source {
            int adaptor, port;
            double c;
            std::vector<double> h, to[2];  // from the input; to the low-pass and high-pass outputs
        };
        std::vector<source> sources;
        for (int i = 0; i < l.order; ++i) {
            if (l.adaptor[i].word == 0 || l.adaptor[i].type == 0) continue;
            const double amplitude = std::sqrt(magnitude_parts(l.bits - trailing_zero_bits(l.adaptor[i].word)).sign_power);
            for (int port = 1; port <= 2; ++port) {
                source s{i, port, amplitude, impulse_response(l, i, port, span), {}};
                inject_arith ar{&l, i, port, 1};
                double delay[GAMMA_CAPACITY] = {};
                for (int t = 0; t < span; ++t) {
                    double a1 = 0, a2 = 0;
                    branch_step(l, ar, delay, 0.0, a1, a2);
                    ar.added = 0;
                    s.to[0].push_back((a1 + a2) / 2);
                    s.to[1].push_back((a1 - a2) / 2);
                }
                sources.push_back(s);
            }
        }
        for (int o = 0; o < 2; ++o) {
            source out{-1, o + 1, std::sqrt(magnitude_parts(1).sign_power), {}, {}};
            capture_arith ar{&l, -1, 0, 0};
            double delay[GAMMA_CAPACITY] = {};
            for (int t = 0; t < span; ++t) {
                double a1 = 0, a2 = 0;
                branch_step(l, ar, delay, t == 0 ? 1.0 : 0.0, a1, a2);
                out.h.push_back(o == 0 ? (a1 + a2) / 2 : (a1 - a2) / 2);
                out.to[o].push_back(t == 0 ? 1.0 : 0.0);
                out.to[1 - o].push_back(0.0);
            }
            sources.push_back(out);
        }
        double want[2] = {0, 0};
        for (const source& si : sources)
            for (const source& sj : sources) {
                double ni = 0, nj = 0;
                for (int t = 0; t < n; ++t) {
                    ni += si.h[t] * si.h[t];
                    nj += sj.h[t] * sj.h[t];
                }
                if (ni == 0 || nj == 0) continue;
                // Lag L = k - m from -(n - 1) to n - 1; i's responses taken
                // over n samples, j's as far as the lags reach.
                for (int lag = -(n - 1); lag <= n - 1; ++lag) {
                    double rho = 0;
                    for (int v = std::max(0, -lag); v < n; ++v) rho += si.h[v] * sj.h[v + lag];
                    rho = std::max(-1.0, std::min(1.0, rho / std::sqrt(ni * nj)));
                    const double r = TWO_OVER_PI * std::asin(rho);
                    for (int o = 0; o < 2; ++o) {
                        double weight = 0;
                        for (int k = std::max(0, lag); k < n; ++k) weight += si.to[o][k] * sj.to[o][k - lag];
                        want[o] += si.c * sj.c * weight * r;
                    }
                }
            }
        double power[2] = {0, 0};
        sign_part_noise(l, n, power);
        for (int o = 0; o < 2; ++o) EXPECT_NEAR(power[o] / want[o], 1, 1e-6) << c.name << " output " << o;
    }
}

// The model's arithmetic, each pair of modes fixed once for the lattice,
// against the arithmetic that decides them at every operation: the same
// branch outputs, delays and overflow count, on inputs that overflow the
// internal word often (no guard bits) and seldom.
TEST(BitTrue, EveryModeIsTheGenericArithmetic) {
    for (const rtl_case& c : rtl_cases()) {
        const rtl_design_case d = design_case(c);
        for (const quantize_mode q : {QUANTIZE_TRUNCATE, QUANTIZE_ROUND, QUANTIZE_MAGNITUDE})
            for (const overflow_mode o : {OVERFLOW_SATURATE, OVERFLOW_WRAP})
                for (const int guard : {0, 2}) {
                    const word_format f{10, guard, q, o};
                    bit_true_lattice model(d.words, f);
                    const int bits = internal_bits(f);
                    fixed_arith ar{&d.words, q, o, -(std::int64_t{1} << (bits - 1)), (std::int64_t{1} << (bits - 1)) - 1,
                                   bits, quantizes_waves(q) ? d.words.bits : 0, 0};
                    std::int64_t delay[GAMMA_CAPACITY] = {};
                    sample_source source(3);
                    for (int n = 0; n < 3000; ++n) {
                        const std::int64_t x = source.word(f.data_bits);
                        std::int64_t a1 = 0, a2 = 0;
                        branch_step(d.words, ar, delay, x, a1, a2);
                        const sample_out b = model.branches(x);
                        ASSERT_EQ(b.lp, a1) << c.name << " " << q << " " << o << " " << guard << " sample " << n;
                        ASSERT_EQ(b.hp, a2) << c.name << " " << q << " " << o << " " << guard << " sample " << n;
                    }
                    for (int i = 0; i < d.words.order; ++i) EXPECT_EQ(model.delays()[i], delay[i]) << c.name;
                    EXPECT_EQ(model.overflows(), ar.overflows) << c.name << " " << q << " " << o << " " << guard;
                    if (guard == 0) {
                        EXPECT_GT(ar.overflows, 0) << c.name << " " << q << " " << o;
                    }
                }
    }
}

// The worst-case input for one adaptor output: full scale with the signs of
// its impulse response reversed in time, driving it to its most negative
// value at the last sample. Returns the overflows of the model.
long long worst_case_overflows(const lattice_words& l, const word_format& f, const std::vector<double>& h) {
    bit_true_lattice model(l, f);
    const std::int64_t full = std::int64_t{1} << (f.data_bits - 1);
    for (std::size_t n = 0; n < h.size(); ++n) {
        const double tap = h[h.size() - 1 - n];
        model.step(tap > 0 ? -full : tap < 0 ? full - 1 : 0);
    }
    return model.overflows();
}

// The guard bits are enough for every adaptor output's worst case, in every
// quantization mode, and one fewer is not enough for the output that needs
// them all. Magnitude truncation of the waves takes up to an LSB off every
// wave's magnitude, so its worst case may stay within one guard bit fewer
// where the exact excursion passes that word's range by less than the
// accumulated error bound (the Chebyshev design's 32.0016 against 32):
// there the exact signal must pass it instead.
TEST(Headroom, WorstCaseInputStaysWithinTheGuardBitsAndOneFewerOverflows) {
    for (const rtl_case& c : rtl_cases()) {
        const rtl_design_case d = design_case(c);
        for (const quantize_mode mode : {QUANTIZE_TRUNCATE, QUANTIZE_ROUND, QUANTIZE_MAGNITUDE}) {
            lattice_gains g{};
            const int guard = guard_needed(d.words, mode, 16, g);
            const word_format f{16, guard, mode, OVERFLOW_SATURATE};
            word_format fewer = f;
            fewer.guard_bits = guard - 1;
            bool one_exceeds = false;
            for (int i = 0; i < d.words.order; ++i)
                for (int p = 1; p <= 2; ++p) {
                    const std::vector<double> h = impulse_response(d.words, i, p, g.settle);
                    EXPECT_EQ(worst_case_overflows(d.words, f, h), 0) << c.name << " adaptor " << i << " b" << p;
                    const signal_gain& s = g.input[i][p - 1];
                    if (guard == 0 || guard_bits_for(s, g.error_bound[i][p - 1], 16) != guard) continue;
                    if (worst_case_overflows(d.words, fewer, h) > 0) one_exceeds = true;
                    // The exact worst case's excess over the smaller word, in LSB.
                    const double excess = (s.l1 - std::ldexp(s.negative, -15) - std::ldexp(1.0, guard - 1)) * 32768;
                    if (quantizes_waves(mode) && excess > 0 && excess <= g.error_bound[i][p - 1]) one_exceeds = true;
                }
            EXPECT_TRUE(guard == 0 || one_exceeds) << c.name << ": " << guard << " guard bits, mode " << mode;
        }
    }
}

// The guard bits of one signal against its true extremes: for a short
// impulse response h the largest and the smallest output over every input
// within full scale, [-1, 1 - LSB], lie at the corners (each input at -1 or
// at 1 - LSB), and the accumulated product error moves either extreme by up
// to its bound. The fewest G whose range [-2^G, 2^G - LSB] holds both is the
// answer; the rows sit exactly at and one error step beyond the range's
// ends, on either side.
TEST(Headroom, GuardBitsHoldTheExtremesOfEveryInputAndTheError) {
    constexpr int BITS = 16;
    const double lsb = std::ldexp(1.0, -(BITS - 1));
    struct row {
        std::vector<double> h;
        double error_lsb;
    } const rows[] = {
        {{1.0}, 0},                      // the top at 1 - LSB: no guard bit
        {{-1.0}, 0},                     // -1 times -1 reaches +1: one
        {{0.5, -0.5}, 0},                // 0.5 (1 - LSB) + 0.5: half an LSB over the top
        {{0.5, -(0.5 - lsb / 2)}, 0},    // exactly the top
        {{0.5, -(0.5 - lsb / 2)}, 0.5},  // the error alone passes the top
        {{0.5, -(0.5 - lsb / 2)}, 1.0},
        {{1.0}, 0.5},                    // the error passes the bottom's -1
        {{1.5, 0.25}, 0},
        {{1.5, 0.5}, 0},                 // -1 times 2: the bottom at -2 exactly
        {{1.5, 0.5}, 1e-3},
        {{1.5, 0.5, -0.5}, 0},
        {{3.0, -0.875, 0.125}, 2.0},
    };
    for (const row& r : rows) {
        signal_gain g{};
        double highest = 0, lowest = 0;
        for (double v : r.h) {
            g.l1 += std::fabs(v);
            (v > 0 ? g.positive : g.negative) += std::fabs(v);
        }
        const int n = static_cast<int>(r.h.size());
        for (int corner = 0; corner < (1 << n); ++corner) {
            double y = 0;
            for (int k = 0; k < n; ++k) y += r.h[static_cast<std::size_t>(k)] * ((corner >> k) & 1 ? 1 - lsb : -1.0);
            highest = std::fmax(highest, y + r.error_lsb * lsb);
            lowest = std::fmin(lowest, y - r.error_lsb * lsb);
        }
        int expected = 0;
        while (highest > std::ldexp(1.0, expected) - lsb || lowest < -std::ldexp(1.0, expected)) ++expected;
        EXPECT_EQ(guard_bits_for(g, r.error_lsb, BITS), expected)
            << "h[0] " << r.h[0] << ", " << r.h.size() << " taps, error " << r.error_lsb << " LSB";
    }
}

// A trial's oscillation is real: from the state it left, zero input brings
// the lattice back to that same state after its period.
void expect_cycle(const lattice_words& l, const word_format& f, const limit_cycle_result& r, const char* name) {
    ASSERT_GT(r.period, 0) << name;
    bit_true_lattice model(l, f);
    std::memcpy(model.delays(), r.state, sizeof r.state);
    EXPECT_FALSE(model.at_rest()) << name;
    for (int n = 0; n < r.period; ++n) model.step(0);
    EXPECT_EQ(std::memcmp(model.delays(), r.state, sizeof r.state), 0) << name;
}

// Magnitude truncation of the waves with saturation leaves no limit cycle:
// on every design, every zero-input trial comes to rest, even from states
// far beyond any the input can reach. Plain truncation of the products
// leaves granular oscillations of a few LSB on several of them (never an
// overflow oscillation: saturation sees to that); the test shows them, and
// that each is a real cycle.
TEST(LimitCycles, MagnitudeTruncationWithSaturationLeavesNone) {
    int truncation_cycles = 0;
    for (const rtl_case& c : rtl_cases()) {
        const rtl_design_case d = design_case(c);
        for (const quantize_mode mode : {QUANTIZE_MAGNITUDE, QUANTIZE_TRUNCATE}) {
            lattice_gains g{};
            const word_format f{16, guard_needed(d.words, mode, 16, g), mode, OVERFLOW_SATURATE};
            const limit_cycle_result r = find_limit_cycles(d.words, f, d.highpass ? OUTPUT_HP : OUTPUT_LP,
                                                           LIMIT_CYCLE_TRIALS, limit_cycle_run(g.settle, f),
                                                           LIMIT_CYCLE_SEED);
            std::printf("%-15s %-9s %3d of %d persist", c.name, mode == QUANTIZE_TRUNCATE ? "truncate" : "magnitude",
                        r.persistent, r.trials);
            if (r.persistent > 0) {
                std::printf(", period %d, %lld LSB at the output, %lld in the delays", r.period,
                            static_cast<long long>(r.peak_output), static_cast<long long>(r.peak_state));
                if (r.period > 0) expect_cycle(d.words, f, r, c.name);
                EXPECT_LT(r.peak_state, 1 << 10) << c.name;
                ++truncation_cycles;
            } else {
                std::printf(", all at rest within %d samples", r.longest_to_rest);
            }
            std::printf("\n");
            if (mode == QUANTIZE_MAGNITUDE) {
                EXPECT_EQ(r.persistent, 0) << c.name;
            }
        }
    }
    EXPECT_GT(truncation_cycles, 0) << "plain truncation showed no limit cycle on any design";
}

// Under a constant input magnitude truncation does not keep every state
// from a permanent oscillation: from reset, 30,000 samples of -37 into this
// order-27 Butterworth at 16 bits leave the output cycling -27, -27, -26,
// -26, -26, -26, -27 (found by an independent bit-true model). The search
// finds such cycles among its levels, and plain truncation of the products
// leaves none of them (while it leaves zero-input ones, which the summary
// says beside it).
TEST(LimitCycles, ConstantInputCanSettleIntoACycleFromReset) {
    const rtl_design_case d = design_case({"butter_lp_16", {"LP", "Butter", "Normal", 1, 1.4f, 8, 0.1f, 70, 0.5f, 16}});
    lattice_gains g{};
    const word_format f{16, guard_needed(d.words, QUANTIZE_MAGNITUDE, 16, g), QUANTIZE_MAGNITUDE, OVERFLOW_SATURATE};
    bit_true_lattice model(d.words, f);
    std::vector<std::int64_t> y;
    for (int n = 0; n < 30000; ++n) y.push_back(model.step(-37).lp);
    const std::vector<std::int64_t> cycle = {-27, -27, -26, -26, -26, -26, -27};
    // The last two periods: the cycle, at some phase, twice.
    std::vector<std::int64_t> tail(y.end() - 14, y.end()), rotated;
    bool found = false;
    for (int phase = 0; phase < 7 && !found; ++phase) {
        rotated.clear();
        for (int k = 0; k < 14; ++k) rotated.push_back(cycle[static_cast<std::size_t>((k + phase) % 7)]);
        found = rotated == tail;
    }
    EXPECT_TRUE(found);

    const int run = limit_cycle_run(g.settle, f);
    const constant_cycle_result c = find_constant_cycles(d.words, f, OUTPUT_LP, run, LIMIT_CYCLE_SEED);
    EXPECT_GT(c.cycles, 0);
    EXPECT_GT(c.period, 1);
    EXPECT_LT(c.high - c.low, 4);
    word_format truncate = f;
    truncate.quantize = QUANTIZE_TRUNCATE;
    EXPECT_EQ(find_constant_cycles(d.words, truncate, OUTPUT_LP, run, LIMIT_CYCLE_SEED).cycles, 0);
}

// The order-27 elliptic at 24 bits decays slowly: its states take up to
// 47,246 samples to come to rest (an independent bit-true model), beyond a
// cap of 32,768. The run grows with the decay, so every state comes to rest.
TEST(LimitCycles, TheRunGrowsWithTheSlowestDecay) {
    const rtl_design_case d =
        design_case({"ellip_27", {"LP", "Ellip", "Normal", 1, 1.005f, 8, 0.01f, 110, 0.5f, 24}});
    lattice_gains g{};
    analyse_gains(d.words, QUANTIZE_MAGNITUDE, g, false);  // the noise's sign parts are not needed
    int adaptor = 0, port = 0;
    const word_format f{24, guard_bits_needed(d.words, g, 24, adaptor, port), QUANTIZE_MAGNITUDE, OVERFLOW_SATURATE};
    const int run = limit_cycle_run(g.settle, f);
    EXPECT_GT(run, 47246);
    const limit_cycle_result r = find_limit_cycles(d.words, f, OUTPUT_LP, 5, run, LIMIT_CYCLE_SEED);
    EXPECT_EQ(r.persistent, 0);
    EXPECT_GT(r.longest_to_rest, 32768);
}

// The quantized narrow band decays far more slowly than its linear decay
// suggests: states spread over the internal word take up to 2.4 million
// samples to come to rest, far beyond the first run. Against a plain loop
// that runs each of the search's starting states until it is at rest: the
// search calls none of them "not at rest", and finds the same slowest one.
TEST(LimitCycles, ASlowlyDecayingStateIsNeverCalledACycle) {
    const rtl_design_case d =
        design_case({"butter_narrow", {"LP", "Butter", "Normal", 0.0001f, 0.0002f, 1, 0.1f, 40, 0.5f, 29}});
    lattice_gains g{};
    const word_format f{16, guard_needed(d.words, QUANTIZE_MAGNITUDE, 16, g), QUANTIZE_MAGNITUDE, OVERFLOW_SATURATE};
    constexpr int TRIALS = 4;
    const int run = limit_cycle_run(g.settle, f);
    sample_source source(LIMIT_CYCLE_SEED);
    bit_true_lattice plain(d.words, f);
    int slowest = 0;
    for (int t = 0; t < TRIALS; ++t) {
        plain.reset();
        for (int i = 0; i < d.words.order; ++i) plain.delays()[i] = source.word(internal_bits(f));
        int n = 0;
        while (!plain.at_rest() && n < LIMIT_CYCLE_DECAY_MAX) plain.step(0), ++n;
        ASSERT_TRUE(plain.at_rest()) << "trial " << t;
        slowest = std::max(slowest, n);
    }
    EXPECT_GT(slowest, 2 * run) << "the first run alone would have cut it short";
    const limit_cycle_result r = find_limit_cycles(d.words, f, OUTPUT_LP, TRIALS, run, LIMIT_CYCLE_SEED);
    EXPECT_EQ(r.trials, TRIALS);
    EXPECT_EQ(r.persistent, 0);
    EXPECT_EQ(r.decaying, 0);
    EXPECT_EQ(r.longest_to_rest, slowest);
    // With too small a budget the rest are still decaying, never on a cycle.
    const limit_cycle_result cut = find_limit_cycles(d.words, f, OUTPUT_LP, TRIALS, run, LIMIT_CYCLE_SEED, 4LL * run * d.words.order);
    EXPECT_EQ(cut.persistent, 0);
    EXPECT_GT(cut.decaying, 0);
}

// Every constant level from reset against a plain sweep: at 6 data bits the
// search takes every one of the 63 levels, and finds at least the cycles,
// the swing and the longest period that running each level plainly for
// 200,000 samples shows (the search adds runs from random states). At 16
// bits the levels are too many for the budget and it samples them; a plain
// run shows the cycle -7896 settles into, three LSB wide.
TEST(LimitCycles, EveryConstantLevelIsSearchedWhereTheBudgetAllows) {
    const rtl_design_case d = design_case({"ellip_27", {"LP", "Ellip", "Normal", 1, 1.005f, 8, 0.01f, 110, 0.5f, 24}});
    lattice_gains g{};
    analyse_gains(d.words, QUANTIZE_MAGNITUDE, g, false);
    int adaptor = 0, port = 0;
    const word_format f{6, guard_bits_needed(d.words, g, 6, adaptor, port), QUANTIZE_MAGNITUDE, OVERFLOW_SATURATE};
    bit_true_lattice plain(d.words, f);
    int cycles = 0, longest = 0;
    std::int64_t swing = 0;
    for (std::int64_t x = -32; x <= 31; ++x) {
        if (x == 0) continue;
        plain.reset();
        for (int n = 0; n < 200000; ++n) plain.step(x);
        std::int64_t state[GAMMA_CAPACITY];
        std::memcpy(state, plain.delays(), sizeof state);
        std::int64_t low = plain.step(x).lp, high = low;
        int period = 1;
        while (std::memcmp(state, plain.delays(), sizeof state) != 0 && period < 200000) {
            const std::int64_t y = plain.step(x).lp;
            low = std::min(low, y), high = std::max(high, y), ++period;
        }
        if (period == 1) continue;
        ++cycles;
        longest = std::max(longest, period);
        swing = std::max(swing, high - low);
    }
    ASSERT_GT(cycles, 0);
    const constant_cycle_result r = find_constant_cycles(d.words, f, OUTPUT_LP, limit_cycle_run(g.settle, f), LIMIT_CYCLE_SEED);
    EXPECT_TRUE(r.every_level);
    EXPECT_EQ(r.all_levels, 63);
    EXPECT_EQ(r.runs, 63 + r.random_runs);
    EXPECT_GE(r.cycles, cycles);
    EXPECT_LE(r.cycles, cycles + r.random_runs);
    EXPECT_GE(r.high - r.low, swing);
    EXPECT_GE(r.longest_period, longest);

    const word_format wide{16, guard_bits_needed(d.words, g, 16, adaptor, port), QUANTIZE_MAGNITUDE, OVERFLOW_SATURATE};
    bit_true_lattice at_16(d.words, wide);
    std::int64_t low = 0, high = 0;
    for (int n = 0; n < 400000; ++n) {
        const std::int64_t y = at_16.step(-7896).lp;
        if (n == 300000) low = high = y;
        if (n > 300000) low = std::min(low, y), high = std::max(high, y);
    }
    EXPECT_EQ(low, -7889);
    EXPECT_EQ(high, -7886);
    const constant_cycle_result sampled =
        find_constant_cycles(d.words, wide, OUTPUT_LP, limit_cycle_run(g.settle, wide), LIMIT_CYCLE_SEED);
    EXPECT_FALSE(sampled.every_level);
    EXPECT_GT(sampled.runs - sampled.random_runs, 200) << "a stratified sample as large as the budget allows";
    EXPECT_GT(sampled.cycles, 0);
}

// Why none survives: a magnitude-truncated wave never exceeds the exact
// wave of the same inputs in magnitude, and lies within an LSB of it, for
// every adaptor type and inputs of both signs (an exhaustive sweep of small
// inputs, with 6-bit words; a word of zero is a crossing or gamma 1 or -1,
// exact).
TEST(LimitCycles, MagnitudeTruncatedWavesNeverExceedTheExactOnes) {
    constexpr int BITS = 6;
    for (int type = 1; type <= 4; ++type)
        for (std::int64_t word = 0; word <= (1 << (BITS - 1)); ++word) {
            lattice_words l{};
            l.order = 1;
            l.bits = BITS;
            l.adaptor[0].type = type;
            l.adaptor[0].word = word;
            fixed_arith ar{&l, QUANTIZE_MAGNITUDE, OVERFLOW_SATURATE, -(1 << 20), (1 << 20) - 1, 21, BITS, 0};
            const double gamma = gamma_of_word(l.adaptor[0], BITS);
            for (std::int64_t a1 = -40; a1 <= 40; ++a1)
                for (std::int64_t a2 = -40; a2 <= 40; ++a2) {
                    const wave_pair<std::int64_t> b = adaptor_waves(l.adaptor[0], 0, ar, a1, a2);
                    const double x1 = static_cast<double>(a1), x2 = static_cast<double>(a2);
                    const double exact1 = -gamma * x1 + (1 + gamma) * x2, exact2 = (1 - gamma) * x1 + gamma * x2;
                    const double q1 = static_cast<double>(b.b1), q2 = static_cast<double>(b.b2);
                    ASSERT_LE(std::fabs(q1), std::fabs(exact1)) << type << " " << word << " " << a1 << " " << a2;
                    ASSERT_LE(std::fabs(q2), std::fabs(exact2)) << type << " " << word << " " << a1 << " " << a2;
                    ASSERT_LT(std::fabs(q1 - exact1), 1.0);
                    ASSERT_LT(std::fabs(q2 - exact2), 1.0);
                }
        }
}

// The quantization modes on known values, the error statistics against an
// enumeration of every dropped fraction.
TEST(Quantize, ModesOnKnownValues) {
    struct row {
        std::int64_t v;
        int drop;
        std::int64_t truncate, round, magnitude;
    };
    const row rows[] = {
        {7, 2, 1, 2, 1},    {-7, 2, -2, -2, -1}, {6, 2, 1, 2, 1},     {-6, 2, -2, -1, -1},
        {-8, 2, -2, -2, -2}, {5, 0, 5, 5, 5},    {-1, 4, -1, 0, 0},   {1, 1, 0, 1, 0},
        // Far from zero and by wide shifts, as the waves of a 61-bit total are.
        {(std::int64_t{5} << 40) + 3, 41, 2, 3, 2},
        {-(std::int64_t{5} << 40) - 3, 41, -3, -3, -2},
        {-(std::int64_t{1} << 60), 59, -2, -2, -2},
        {(std::int64_t{1} << 60) - 1, 59, 1, 2, 1},
    };
    for (const row& r : rows) {
        EXPECT_EQ(quantize_shift(r.v, r.drop, QUANTIZE_TRUNCATE), r.truncate) << r.v << " >> " << r.drop;
        EXPECT_EQ(quantize_shift(r.v, r.drop, QUANTIZE_ROUND), r.round) << r.v << " >> " << r.drop;
        EXPECT_EQ(quantize_shift(r.v, r.drop, QUANTIZE_MAGNITUDE), r.magnitude) << r.v << " >> " << r.drop;
    }
    EXPECT_EQ(limit_word(130, 8, OVERFLOW_SATURATE), 127);
    EXPECT_EQ(limit_word(-130, 8, OVERFLOW_SATURATE), -128);
    EXPECT_EQ(limit_word(130, 8, OVERFLOW_WRAP), -126);
    EXPECT_EQ(limit_word(-130, 8, OVERFLOW_WRAP), 126);
    EXPECT_EQ(limit_word(-128, 8, OVERFLOW_WRAP), -128);
}

TEST(Quantize, ErrorStatisticsMatchAnEnumeration) {
    for (const quantize_mode mode : {QUANTIZE_TRUNCATE, QUANTIZE_ROUND, QUANTIZE_MAGNITUDE})
        for (int dropped = 1; dropped <= 6; ++dropped) {
            // Every value from -4 to 4 LSB of the result in steps of the
            // dropped LSB: an even spread of both signs.
            const std::int64_t unit = std::int64_t{1} << dropped;
            double sum = 0, square = 0, peak = 0;
            int n = 0;
            for (std::int64_t v = -4 * unit; v < 4 * unit; ++v, ++n) {
                const double e = static_cast<double>(quantize_shift(v, dropped, mode)) -
                                 static_cast<double>(v) / static_cast<double>(unit);
                sum += e;
                square += e * e;
                peak = std::fmax(peak, std::fabs(e));
            }
            const quantization_error q = error_of(mode, dropped);
            EXPECT_NEAR(q.mean, sum / n, 1e-12) << mode << " " << dropped;
            EXPECT_NEAR(q.variance + q.mean * q.mean, square / n, 1e-12) << mode << " " << dropped;
            EXPECT_DOUBLE_EQ(q.peak, peak) << mode << " " << dropped;
        }
}

// Adders of one adaptor as built, for words written digit by digit: the
// adaptor alone, its port 2 closed by its delay.
TEST(HardwareCount, AddersPerAdaptorAsBuilt) {
    struct row {
        int type;
        std::vector<int> csd;  // digits 1 to K
        quantize_mode mode;
        int adders;
    };
    const row rows[] = {
        {0, {0, 0, 0, 0}, QUANTIZE_ROUND, 0},          // a crossing
        {2, {0, 0, 0, 0}, QUANTIZE_ROUND, 0},          // gamma 0: wires
        {3, {0, 0, 0, 0}, QUANTIZE_MAGNITUDE, 0},      // likewise
        {1, {0, 0, 0, 0}, QUANTIZE_MAGNITUDE, 1},      // b2 = a2 closes its delay on zero: d = -a1, b1 = d
        {4, {0, 0, 0, 0}, QUANTIZE_TRUNCATE, 0},       // b1 = a1: d and b2 = a1 - d feed only its delay
        {2, {1, 0, 0, 0}, QUANTIZE_TRUNCATE, 3},       // d, b1, b2; a shift
        {2, {1, 0, 0, 0}, QUANTIZE_ROUND, 4},          // and the rounding
        {1, {1, 0, -1, 0, 1}, QUANTIZE_TRUNCATE, 5},   // two for the product
        {4, {1, 0, -1, 0, 1}, QUANTIZE_MAGNITUDE, 7},  // and a correction per wave
        {2, {1, 0, 0, 0}, QUANTIZE_MAGNITUDE, 5},
        {3, {0, 1, 0, 1, 0, 1, 0, -1}, QUANTIZE_ROUND, 7},
    };
    for (const row& r : rows) {
        int csd[1][ROW_DIGITS] = {}, bin[1][ROW_DIGITS] = {};
        std::int64_t value = 0;
        const int bits = static_cast<int>(r.csd.size());
        for (int j = 1; j <= bits; ++j) {
            csd[0][j] = r.csd[static_cast<std::size_t>(j - 1)];
            value += csd[0][j] * (std::int64_t{1} << (bits - j));
        }
        for (int j = 1; j <= bits; ++j) bin[0][j] = (value >> (bits - j)) & 1;
        lattice_words w{};
        int index = 0;
        ASSERT_EQ(words_of_rows(1, &r.type, csd, bin, bits, w, index), WORDS_OK);
        w.order = 1;
        EXPECT_EQ(adaptor_adders(build_netlist(w, word_format{8, 2, r.mode, OVERFLOW_SATURATE}, OUTPUT_LP), 0), r.adders)
            << "type " << r.type;
    }
}

// The running elliptic example: types 1, 4, 1, 4, 1 with 5, 4, 6, 3, 5
// non-zero CSD digits (its golden report), 5 delays.
TEST(HardwareCount, EllipticExample) {
    const rtl_design_case d = design_case(rtl_cases()[2]);
    const hardware_count round = counted(d.words, 16, 5, QUANTIZE_ROUND);
    EXPECT_EQ(round.adaptors, (5 + 3) + (4 + 3) + (6 + 3) + (3 + 3) + (5 + 3));
    EXPECT_EQ(round.quantizers, 5);
    EXPECT_EQ(round.outputs, 2);
    EXPECT_EQ(round.total, 40);
    EXPECT_EQ(round.delays, 5);
    EXPECT_EQ(round.delay_bits, 5 * 21);
    const hardware_count both = counted(d.words, 12, 5, QUANTIZE_TRUNCATE, OUTPUT_BOTH);
    EXPECT_EQ(both.total, 33 + 2);  // no quantizers; one subtractor and one adder at the outputs
    EXPECT_EQ(both.output_bits, 24);
}

// With adder graphs every design keeps its figures but the products':
// each live adaptor sheds its CSD chain's adders less its graph's, the
// longest loop never grows, and on the elliptic example (words of 5, 4, 6,
// 3 and 5 CSD digits) the graphs take 15 adders where the digits take 18.
TEST(HardwareCount, AdderGraphsShedOnlyTheProductsAdders) {
    for (const rtl_case& c : rtl_cases()) {
        rtl_design_case d = design_case(c);
        const hardware_count csd = counted(d.words, 16, 5, QUANTIZE_MAGNITUDE);
        const longest_loop csd_loop = loop_of(d.words, QUANTIZE_MAGNITUDE);
        int shed = 0;
        for (int i = 0; i < d.words.order; ++i) {
            const adaptor_word& a = d.words.adaptor[i];
            if (a.type != 0 && a.word != 0 && adaptor_live(build_netlist(d.words, word_format{16, 5, QUANTIZE_MAGNITUDE, OVERFLOW_SATURATE}, OUTPUT_LP), i))
                shed += a.terms - 1 - graph_adders_of_word(a.word);
        }
        const hardware_netlist n = build_netlist(d.words, word_format{16, 5, QUANTIZE_MAGNITUDE, OVERFLOW_SATURATE}, OUTPUT_LP);
        EXPECT_EQ(multiplier_adders(n, MULTIPLIERS_CSD) - multiplier_adders(n, MULTIPLIERS_GRAPH), shed)
            << c.name;
        choose_multipliers(d.words, MULTIPLIERS_GRAPH);
        const hardware_count graph = counted(d.words, 16, 5, QUANTIZE_MAGNITUDE);
        EXPECT_EQ(graph.total, csd.total - shed) << c.name;
        EXPECT_EQ(graph.quantizers, csd.quantizers) << c.name;
        EXPECT_EQ(graph.delays, csd.delays) << c.name;
        EXPECT_LE(loop_of(d.words, QUANTIZE_MAGNITUDE).adders, csd_loop.adders) << c.name;
        if (std::string(c.name) == "ellip_lp") {
            EXPECT_EQ(multiplier_adders(n, MULTIPLIERS_CSD), 18);
            EXPECT_EQ(multiplier_adders(n, MULTIPLIERS_GRAPH), 15);
        }
    }
}

// The elliptic example at two bits: words 1, 1, 0, 0, 1 quarters. Adaptor
// 2 (type 1, gamma 1, section 1's inner adaptor) returns its delay to
// itself, which so stays zero: only d remains; adaptor 3 (type 4, gamma -1)
// passes its a1 to b1, which cuts off its b2, its section's inner adaptor 4
// and their delays.
TEST(HardwareCount, ZeroWordOfTypeFourCutsOffItsSection) {
    answers a = rtl_cases()[2].a;
    a.frac_bit_len = 2;
    const rtl_design_case d = design_case(rtl_case{"ellip_2bit", a});
    const hardware_count c = counted(d.words, 8, 3, QUANTIZE_TRUNCATE);
    EXPECT_EQ(c.adaptors, 3 + 3 + 1 + 0 + 0);
    EXPECT_EQ(c.total, 8);
    EXPECT_EQ(c.delays, 2);
    EXPECT_EQ(c.delay_bits, 2 * 11);
}

// Which adaptors and delays reach an output, on small lattices counted by
// hand (truncated products: an adaptor with a word of one digit is d, b1
// and b2). Adaptor 0 and a section's inner adaptor close their own delay,
// the outer adaptor's b2 feeds the inner one, whose b1 is the outer a2.
TEST(HardwareCount, AddersAndDelaysThatReachAnOutput) {
    constexpr int ZERO = 0, DIGIT = 1;  // a word of zero, or of one CSD digit
    struct row {
        const char* what;
        std::vector<int> type, word;
        std::vector<int> adders;  // per adaptor
        int delays;
    };
    const row rows[] = {
        {"gamma 1 on its own delay: it holds zero, d = -x is left", {1}, {ZERO}, {1}, 0},
        {"gamma -1: b1 = x, its delay drives nothing", {4}, {ZERO}, {0}, 0},
        {"a crossing: the delay holds x", {2}, {ZERO}, {0}, 1},
        {"outer gamma -1 cuts off its inner adaptor", {2, 4, 2}, {DIGIT, ZERO, DIGIT}, {3, 0, 0}, 1},
        {"outer gamma 1: d and b1 = a2 + d, b2 = a2 feeds the inner", {2, 1, 3}, {DIGIT, ZERO, DIGIT}, {3, 2, 3}, 3},
        {"inner gamma 1 holds zero: d = -a1 is left", {2, 3, 1}, {DIGIT, DIGIT, ZERO}, {3, 3, 1}, 2},
        {"inner crossing: its delay takes the outer one's", {3, 2, 0}, {DIGIT, DIGIT, ZERO}, {3, 3, 0}, 3},
        {"inner gamma -1: b1 = a1, its own delay drives nothing", {3, 2, 4}, {DIGIT, DIGIT, ZERO}, {3, 3, 0}, 2},
    };
    for (const row& r : rows) {
        lattice_words l{};
        l.order = static_cast<int>(r.type.size());
        l.bits = 4;
        int sum = 0;
        for (int i = 0; i < l.order; ++i) {
            adaptor_word& a = l.adaptor[i];
            a.type = r.type[static_cast<std::size_t>(i)];
            if (r.word[static_cast<std::size_t>(i)] == DIGIT) {
                a.word = 4;
                a.terms = 1;
                a.term[0] = csd_term{2, 1};
            }
            EXPECT_EQ(adaptor_adders(build_netlist(l, word_format{8, 2, QUANTIZE_TRUNCATE, OVERFLOW_SATURATE}, OUTPUT_LP), i),
                      r.adders[static_cast<std::size_t>(i)])
                << r.what << ": adaptor " << i;
            sum += r.adders[static_cast<std::size_t>(i)];
        }
        const hardware_count c = counted(l, 8, 2, QUANTIZE_TRUNCATE);
        EXPECT_EQ(c.adaptors, sum) << r.what;
        EXPECT_EQ(c.delays, r.delays) << r.what;
    }
}

// Reports whose words are not what they claim are refused.
TEST(LatticeWords, RefusesWordsThatDisagree) {
    int type[1] = {2};
    int csd[1][ROW_DIGITS] = {{0, 1, 0, -1}}, bin[1][ROW_DIGITS] = {{0, 0, 1, 1}};
    lattice_words w{};
    int index = -1;
    EXPECT_EQ(words_of_rows(1, type, csd, bin, 3, w, index), WORDS_OK);
    EXPECT_EQ(w.adaptor[0].word, 3);
    bin[0][3] = 0;
    EXPECT_EQ(words_of_rows(1, type, csd, bin, 3, w, index), WORDS_CSD_VALUE);
    type[0] = 0;
    bin[0][3] = 1;
    EXPECT_EQ(words_of_rows(1, type, csd, bin, 3, w, index), WORDS_TYPE0_VALUE);
    EXPECT_EQ(index, 0);
}

}  // namespace
}  // namespace wdf
