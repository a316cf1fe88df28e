// The library's calls timed in one process, for benchmarks/bench_library.py
// to set beside the same calls from Python:
//   bench_library design ANSWERS REPEATS       seconds a design, best of the repeats
//   bench_library process ANSWERS SAMPLES      seconds for SAMPLES through the model, best of 5
// The samples are the same pseudo-random ones the script makes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <wdf/wdf.h>

namespace {

double seconds_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_library design|process ANSWERS N\n");
        return 2;
    }
    const long n = std::atol(argv[3]);
    double best = 1e300;
    if (std::strcmp(argv[1], "design") == 0) {
        for (long k = 0; k < n; ++k) {
            const auto t = std::chrono::steady_clock::now();
            const wdf::filter f = wdf::design(argv[2]);
            best = std::min(best, seconds_since(t));
            if (f.order() == 0) return 1;
        }
    } else {
        const wdf::filter f = wdf::design(argv[2]);
        std::vector<std::int64_t> x(static_cast<std::size_t>(n));
        unsigned long long state = 1;
        for (auto& v : x) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            v = static_cast<std::int64_t>(state >> 48) - 32768;
        }
        std::int64_t sum = 0;
        for (int k = 0; k < 5; ++k) {
            wdf::fixed_point p(f, {});
            const auto t = std::chrono::steady_clock::now();
            const std::vector<std::int64_t> y = p.process(x);
            best = std::min(best, seconds_since(t));
            sum += y.back();
        }
        if (sum == 42) std::puts("");
    }
    std::printf("%.9f\n", best);
    return 0;
}
