// Designs a half-band low-pass, streams noise through its bit-true lattice
// in blocks, and writes the report, the input and the output:
//   stream_filter REPORT INPUT OUTPUT
// so that `wdf_rtl REPORT --simulate INPUT` can be held against OUTPUT.
#include <cstdio>
#include <random>
#include <vector>

#include <wdf/wdf.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: stream_filter REPORT INPUT OUTPUT\n");
        return 2;
    }
    try {
        wdf::answers a;
        a.approximation = "Ellip";
        a.structure = "Birec";
        a.pass_edge = 9000;
        a.stop_edge = 15000;
        a.fs = 48000;
        a.ripple_db = 0.1;
        a.attenuation_db = 80;
        a.bits = 16;
        const wdf::filter f = wdf::design(a);
        f.write(argv[1]);
        std::printf("%s, order %d, version %s\n", f.approximation().c_str(), f.order(), wdf::version());

        wdf::fixed_point_options o;
        o.data_bits = 16;
        o.quantize = "round";
        wdf::fixed_point lattice(f, o);
        std::mt19937 random(7);
        std::uniform_int_distribution<long long> sample(-32768, 32767);
        std::FILE* in = std::fopen(argv[2], "w");
        std::FILE* out = std::fopen(argv[3], "w");
        if (!in || !out) return 1;
        // Blocks of uneven length: the state goes from one call to the next.
        for (int done = 0; done < 10000;) {
            const int n = std::min(10000 - done, 1 + done % 997);
            std::vector<std::int64_t> x(static_cast<std::size_t>(n));
            for (auto& v : x) v = sample(random);
            for (auto v : x) std::fprintf(in, "%lld\n", static_cast<long long>(v));
            for (auto v : lattice.process(x)) std::fprintf(out, "%lld\n", static_cast<long long>(v));
            done += n;
        }
        std::fclose(in);
        std::fclose(out);
    } catch (const wdf::error& e) {
        std::fprintf(stderr, "stream_filter: %s\n", e.what());
        return 1;
    }
    return 0;
}
