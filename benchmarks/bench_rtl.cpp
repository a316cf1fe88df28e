// Samples per second of the bit-true model of an order-31 lattice (the
// Butterworth of 1 / 1.27 / 8 with 0.5 dB and 60 dB, 16-bit words), in each
// quantization mode, beside the double reference of the same structure; and
// the gains and noise analysis of that lattice in each mode (for magnitude
// truncation with the sums over the waves' sign correlations).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "benchmarks/bench_words.h"
#include "fixedpoint/bit_true.h"
#include "fixedpoint/gains.h"
#include "fixedpoint/noise.h"
#include "fixedpoint/reference.h"

namespace {

const wdf::lattice_words& order31_words() {
    static const wdf::lattice_words w =
        bench::words_of(wdf::answers{"LP", "Butter", "Normal", 1, 1.27f, 8, 0.5f, 60, 0.5f, 16});
    return w;
}

std::vector<std::int64_t> input(int bits) {
    wdf::sample_source source(1);
    std::vector<std::int64_t> x(4096);
    for (std::int64_t& v : x) v = source.word(bits);
    return x;
}

void BM_BitTrueOrder31(benchmark::State& state) {
    const wdf::lattice_words& w = order31_words();
    const wdf::word_format f{16, 7, static_cast<wdf::quantize_mode>(state.range(0)), wdf::OVERFLOW_SATURATE};
    wdf::bit_true_lattice model(w, f);
    const std::vector<std::int64_t> x = input(16);
    for (auto _ : state)
        for (const std::int64_t v : x) benchmark::DoNotOptimize(model.step(v));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(x.size()));
    state.SetLabel(w.order == 31 ? "order 31" : "unexpected order");
}
BENCHMARK(BM_BitTrueOrder31)->Arg(wdf::QUANTIZE_TRUNCATE)->Arg(wdf::QUANTIZE_ROUND)->Arg(wdf::QUANTIZE_MAGNITUDE);

void BM_DoubleReferenceOrder31(benchmark::State& state) {
    const wdf::lattice_words& w = order31_words();
    wdf::reference_lattice ref(w);
    const std::vector<std::int64_t> x = input(16);
    for (auto _ : state)
        for (const std::int64_t v : x) {
            double lp = 0, hp = 0;
            ref.step(static_cast<double>(v), lp, hp);
            benchmark::DoNotOptimize(lp);
            benchmark::DoNotOptimize(hp);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(x.size()));
}
BENCHMARK(BM_DoubleReferenceOrder31);

void BM_GainsOrder31(benchmark::State& state) {
    const wdf::lattice_words& w = order31_words();
    const auto mode = static_cast<wdf::quantize_mode>(state.range(0));
    static wdf::lattice_gains g;
    for (auto _ : state) {
        wdf::analyse_gains(w, mode, g);
        benchmark::DoNotOptimize(g.sign_noise[0]);
    }
    state.SetLabel(w.order == 31 ? "order 31" : "unexpected order");
}
BENCHMARK(BM_GainsOrder31)
    ->Arg(wdf::QUANTIZE_TRUNCATE)
    ->Arg(wdf::QUANTIZE_MAGNITUDE)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
