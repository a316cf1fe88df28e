// Cost of the lattice response: order times frequency points.
#include <benchmark/benchmark.h>

#include <random>

#include "analysis/scheme_measure.h"

namespace {

wdf::lattice random_lattice(int order) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> gamma(-0.99, 0.99);
    wdf::lattice l{};
    l.order = order;
    for (int i = 0; i < order; ++i) l.gamma[i] = gamma(rng);
    return l;
}

void BM_ResponseGrid(benchmark::State& state) {
    const int order = static_cast<int>(state.range(0));
    const int points = static_cast<int>(state.range(1));
    const wdf::lattice l = random_lattice(order);
    for (auto _ : state) {
        double sum = 0;
        for (int k = 0; k < points; ++k) sum += wdf::attenuation_db(l, 3.141592653589793 * k / points, false);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * points);
    state.counters["sections_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * points * ((order - 1) / 2 + 1),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ResponseGrid)->Args({99, 8192})->Args({49, 8192})->Args({13, 8192})->Args({99, 1024})
    ->Unit(benchmark::kMillisecond);

void BM_MeasureScheme(benchmark::State& state) {
    const wdf::lattice l = random_lattice(99);
    const wdf::tolerance t{1, 1.5, 8, 0.5, 40, false};
    for (auto _ : state) benchmark::DoNotOptimize(wdf::measure(l, t, 4096));
}
BENCHMARK(BM_MeasureScheme)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
