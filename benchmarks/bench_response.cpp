// Cost of the lattice response: order times frequency points. The batch
// call is measured beside a plain kernel of the same mathematics written
// the straightforward way (whole-grid arrays, points in the inner loop), so
// the ratio of the two shows what the project's own call costs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "analysis/scheme_measure.h"
#include "realization/lattice_sections.h"

namespace {

constexpr double PI_D = 3.141592653589793238463;

wdf::lattice random_lattice(int order) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> gamma(-0.99, 0.99);
    wdf::lattice l{};
    l.order = order;
    for (int i = 0; i < order; ++i) l.gamma[i] = gamma(rng);
    return l;
}

std::vector<double> even_angles(int points) {
    std::vector<double> theta(static_cast<size_t>(points));
    for (int k = 0; k < points; ++k) theta[static_cast<size_t>(k)] = PI_D * k / points;
    return theta;
}

// The reference: per section multiply its denominator into the branch
// product, for all points at once; then |z^-+1 conj(P1)^2/|P1|^2 + conj(P2)^2/|P2|^2| / 2.
void plain_kernel(const wdf::lattice& l, const std::vector<double>& theta, std::vector<double>& out) {
    const size_t n = theta.size();
    std::vector<double> c(n), s(n), c2(n), s2(n), ar(n, 1), ai(n, 0), br(n, 1), bi(n, 0);
    for (size_t k = 0; k < n; ++k) {
        c[k] = std::cos(theta[k]);
        s[k] = std::sin(theta[k]);
        c2[k] = c[k] * c[k] - s[k] * s[k];
        s2[k] = 2 * c[k] * s[k];
        ar[k] = 1 - l.gamma[0] * c[k];
        ai[k] = l.gamma[0] * s[k];
    }
    int n1 = 1, n2 = 0;
    for (int i = 1; i <= wdf::section_count(l.order); ++i) {
        const wdf::section_denominator den =
            wdf::denominator_of_section(l.gamma[wdf::outer_adaptor(i)], l.gamma[wdf::inner_adaptor(i)]);
        const double d1 = den.d1, d2 = den.d2;
        const bool one = wdf::branch_of_section(i) == 1;
        std::vector<double>& pr = one ? ar : br;
        std::vector<double>& pi = one ? ai : bi;
        (one ? n1 : n2) += 2;
        for (size_t k = 0; k < n; ++k) {
            const double dr = 1 + d1 * c[k] + d2 * c2[k], di = -(d1 * s[k] + d2 * s2[k]);
            const double r = pr[k] * dr - pi[k] * di;
            pi[k] = pr[k] * di + pi[k] * dr;
            pr[k] = r;
        }
    }
    const double sign = n1 > n2 ? 1 : -1;
    for (size_t k = 0; k < n; ++k) {
        const double m1 = ar[k] * ar[k] + ai[k] * ai[k], m2 = br[k] * br[k] + bi[k] * bi[k];
        const double u1r = (ar[k] * ar[k] - ai[k] * ai[k]) / m1, u1i = -2 * ar[k] * ai[k] / m1;
        const double u2r = (br[k] * br[k] - bi[k] * bi[k]) / m2, u2i = -2 * br[k] * bi[k] / m2;
        const double hr = u1r * c[k] + sign * u1i * s[k] + u2r, hi = u1i * c[k] - sign * u1r * s[k] + u2i;
        out[k] = -10 * std::log10((hr * hr + hi * hi) / 4 + 1e-30);
    }
}

void set_counters(benchmark::State& state, int order, int points) {
    state.SetItemsProcessed(state.iterations() * points);
    state.counters["sections_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * points * (wdf::section_count(order) + 1),
                           benchmark::Counter::kIsRate);
}

// A kernel over the whole grid of a random lattice of the benchmark's order,
// at points spaced evenly over [0, pi).
template <class Kernel>
void grid_benchmark(benchmark::State& state, Kernel kernel) {
    const int order = static_cast<int>(state.range(0));
    const int points = static_cast<int>(state.range(1));
    const wdf::lattice l = random_lattice(order);
    const std::vector<double> theta = even_angles(points);
    std::vector<double> attn(theta.size());
    for (auto _ : state) {
        kernel(l, theta, attn);
        benchmark::DoNotOptimize(attn.data());
        benchmark::ClobberMemory();
    }
    set_counters(state, order, points);
}

// The batch call on the low-pass output.
void BM_ResponseGrid(benchmark::State& state) {
    grid_benchmark(state, [](const wdf::lattice& l, const std::vector<double>& theta, std::vector<double>& attn) {
        wdf::attenuation_grid(l, false, theta.data(), static_cast<int>(theta.size()), attn.data());
    });
}

void BM_PlainKernel(benchmark::State& state) { grid_benchmark(state, plain_kernel); }

// The readable definition, one point at a time, for scale.
void BM_ResponsePerPoint(benchmark::State& state) {
    const int order = static_cast<int>(state.range(0));
    const int points = static_cast<int>(state.range(1));
    const wdf::lattice l = random_lattice(order);
    for (auto _ : state) {
        double sum = 0;
        for (int k = 0; k < points; ++k) sum += wdf::attenuation_db(l, PI_D * k / points, false);
        benchmark::DoNotOptimize(sum);
    }
    set_counters(state, order, points);
}

#define GRID_ARGS ->Args({99, 8192})->Args({49, 8192})->Args({13, 8192})->Args({99, 1024})->Args({31, 2048})
BENCHMARK(BM_ResponseGrid) GRID_ARGS->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainKernel) GRID_ARGS->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResponsePerPoint) GRID_ARGS->Unit(benchmark::kMillisecond);

// The true band extremes of an order-99 lattice: the grid and the refinement.
void BM_MeasureScheme(benchmark::State& state) {
    const wdf::lattice l = random_lattice(99);
    const wdf::tolerance t{1, 1.5, 8, 0.5, 40, false};
    for (auto _ : state) benchmark::DoNotOptimize(wdf::measure(l, t, 2048));
}
BENCHMARK(BM_MeasureScheme)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
