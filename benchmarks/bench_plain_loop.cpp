// The bit-true model beside the plain loop (plain_loop.h) on the order-31
// Butterworth of LP Butter Normal 1000 1300 8000 0.1 60 0.5 16, 16-bit data
// words, the guard bits wdf_rtl chooses, saturation; whole processes to be
// timed side by side.
//   bench_plain_loop check [SAMPLES]        model and loop agree, every mode
//   bench_plain_loop model|plain MODE SAMPLES  SAMPLES pseudo-random inputs
//   bench_plain_loop stream MODE            the loop as a stream: a sample a
//       line in, the low-pass output a line out, beside
//       wdf_rtl Coeff.dat --quantize MODE --simulate - on the same design
// MODE: truncate, round or magnitude.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "benchmarks/bench_words.h"
#include "benchmarks/plain_loop.h"
#include "fixedpoint/bit_true.h"
#include "fixedpoint/gains.h"
#include "fixedpoint/noise.h"

namespace {

// Drives two implementations of one fixed filter on the same inputs, either comparing them sample
// by sample or running one alone for timing. The design words are built once and shared, and the
// word format is derived from them again for each run. A mode word from the command line becomes
// an enum value, which the plain loop needs as a template argument, so switches pick the
// instantiation. The timing paths fold both outputs into a printed checksum, while the stream path
// parses and prints decimal text itself.
constexpr int DATA_BITS = 16;

// The static is built on the first call and lives until exit, so the returned reference stays
// valid for every loop and model made from it.
const wdf::lattice_words& order31() {
    static const wdf::lattice_words w =
        bench::words_of(wdf::answers{"LP", "Butter", "Normal", 1000, 1300, 8000, 0.1f, 60, 0.5f, 16});
    return w;
}

// The index of the matching name is cast straight to the enum, so the names must stand in the
// order of the enum's values. An unknown word leaves mode as it was.
bool mode_of(const char* word, wdf::quantize_mode& mode) {
    const char* names[] = {"truncate", "round", "magnitude"};
    for (int m = 0; m < 3; ++m)
        if (std::strcmp(word, names[m]) == 0) {
            mode = static_cast<wdf::quantize_mode>(m);
            return true;
        }
    return false;
}

// The guard bits wdf_rtl chooses in the mode.
wdf::word_format format_of(wdf::quantize_mode mode) {
    // One static record is filled again on each call, so two threads must not call this at once.
    static wdf::lattice_gains g;
    wdf::analyse_gains(order31(), mode, g, false);
    int adaptor = 0, port = 0;
    const int guard = wdf::guard_bits_needed(order31(), g, DATA_BITS, adaptor, port);
    return wdf::word_format{DATA_BITS, guard, mode, wdf::OVERFLOW_SATURATE};
}

// A checksum of both outputs, so that nothing is left uncomputed.
std::uint64_t mix(std::uint64_t sum, std::int64_t lp, std::int64_t hp) {
    // The arithmetic is unsigned and wraps, and each step depends on the sum so far, so the order
    // of samples counts. From sum 0, lp 1 and hp -1 give 0x100000001B3 - 1 = 0x100000001B2.
    return (sum ^ static_cast<std::uint64_t>(lp)) * 0x100000001B3ull + static_cast<std::uint64_t>(hp);
}

template <wdf::quantize_mode Q>
std::uint64_t run_plain(long samples) {
    yardstick::plain_loop<Q> loop(order31(), format_of(Q));
    // Started from the same value as in run_model, so equal outputs end in equal checksums.
    wdf::sample_source source(1);
    std::uint64_t sum = 0;
    for (long n = 0; n < samples; ++n) {
        std::int64_t lp = 0, hp = 0;
        loop.step(source.word(DATA_BITS), lp, hp);
        sum = mix(sum, lp, hp);
    }
    return sum;
}

std::uint64_t run_model(wdf::quantize_mode mode, long samples) {
    wdf::bit_true_lattice model(order31(), format_of(mode));
    wdf::sample_source source(1);
    std::uint64_t sum = 0;
    for (long n = 0; n < samples; ++n) {
        const wdf::sample_out y = model.step(source.word(DATA_BITS));
        sum = mix(sum, y.lp, y.hp);
    }
    return sum;
}

std::uint64_t run_plain(wdf::quantize_mode mode, long samples) {
    switch (mode) {
        case wdf::QUANTIZE_ROUND: return run_plain<wdf::QUANTIZE_ROUND>(samples);
        case wdf::QUANTIZE_MAGNITUDE: return run_plain<wdf::QUANTIZE_MAGNITUDE>(samples);
        case wdf::QUANTIZE_TRUNCATE: break;
    }
    return run_plain<wdf::QUANTIZE_TRUNCATE>(samples);
}

template <wdf::quantize_mode Q>
bool agree(long samples) {
    yardstick::plain_loop<Q> loop(order31(), format_of(Q));
    wdf::bit_true_lattice model(order31(), format_of(Q));
    wdf::sample_source source(7);
    for (long n = 0; n < samples; ++n) {
        // Drawn once and given to both sides, since a second draw would take the next sample.
        const std::int64_t x = source.word(DATA_BITS);
        std::int64_t lp = 0, hp = 0;
        loop.step(x, lp, hp);
        const wdf::sample_out y = model.step(x);
        if (y.lp != lp || y.hp != hp) {
            std::printf("mode %d: sample %ld differs: model %lld %lld, loop %lld %lld\n", Q, n,
                        static_cast<long long>(y.lp), static_cast<long long>(y.hp), static_cast<long long>(lp),
                        static_cast<long long>(hp));
            return false;
        }
    }
    std::printf("mode %d: model and loop agree on %ld samples (order %d, %d guard bits)\n", Q, samples,
                order31().order, format_of(Q).guard_bits);
    return true;
}

// The loop on a stream, read and written a buffer at a time.
template <wdf::quantize_mode Q>
int stream() {
    yardstick::plain_loop<Q> loop(order31(), format_of(Q));
    constexpr std::size_t SIZE = 1 << 16;
    const auto in = std::make_unique<char[]>(SIZE + 1);
    // The buffer is flushed once used passes SIZE, so a line starts at SIZE at the latest. The
    // longest takes 19 digits, a sign and a newline, 21 bytes, which the 32 spare bytes hold.
    const auto out = std::make_unique<char[]>(SIZE + 32);
    std::size_t used = 0, kept = 0;
    for (;;) {
        const std::size_t got = std::fread(in.get() + kept, 1, SIZE - kept, stdin);
        const std::size_t end = kept + got;
        std::size_t at = 0;
        for (;;) {
            const void* nl = std::memchr(in.get() + at, '\n', end - at);
            if (!nl) break;
            const char* p = in.get() + at;
            const char* stop = static_cast<const char*>(nl);
            const bool negative = *p == '-';
            if (negative || *p == '+') ++p;
            // Parsing stops at the first character that is no digit, so a trailing carriage return
            // is ignored and an empty line counts as the sample 0.
            std::int64_t x = 0;
            while (p < stop && *p >= '0' && *p <= '9') x = x * 10 + (*p++ - '0');
            std::int64_t lp = 0, hp = 0;
            loop.step(negative ? -x : x, lp, hp);
            char digits[24];
            int n = 0;
            // Negating in unsigned arithmetic also covers the most negative value, whose magnitude
            // a signed 64-bit word cannot hold.
            std::uint64_t m = lp < 0 ? 0 - static_cast<std::uint64_t>(lp) : static_cast<std::uint64_t>(lp);
            // Digits come out lowest first and are copied backwards: -305 is stored as 5, 0, 3, -
            // and written as -305. Testing at the end lets 0 still give one digit.
            do {
                digits[n++] = static_cast<char>('0' + m % 10);
                m /= 10;
            } while (m != 0);
            if (lp < 0) digits[n++] = '-';
            while (n > 0) out[used++] = digits[--n];
            out[used++] = '\n';
            if (used > SIZE) {
                std::fwrite(out.get(), 1, used, stdout);
                used = 0;
            }
            at = static_cast<std::size_t>(stop - in.get()) + 1;
        }
        // An unfinished line moves to the front and the next read continues behind it: after
        // "12\n-7" the sample 12 is stepped, at is 3 and the two bytes "-7" are kept.
        kept = end - at;
        std::memmove(in.get(), in.get() + at, kept);
        if (got == 0) break;
    }
    std::fwrite(out.get(), 1, used, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int usage() {
    std::fprintf(stderr, "usage: bench_plain_loop check [SAMPLES] | model|plain MODE SAMPLES | stream MODE\n");
    // Status 2 tells a bad command line from the 1 of a failed comparison.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    wdf::quantize_mode mode = wdf::QUANTIZE_TRUNCATE;
    if (std::strcmp(argv[1], "check") == 0) {
        const long samples = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 1000000;
        // The single & runs all three modes even when one disagrees; && would stop at the first
        // failure.
        const bool ok = agree<wdf::QUANTIZE_TRUNCATE>(samples) & agree<wdf::QUANTIZE_ROUND>(samples) &
                        agree<wdf::QUANTIZE_MAGNITUDE>(samples);
        return ok ? 0 : 1;
    }
    if (argc < 3 || !mode_of(argv[2], mode)) return usage();
    if (std::strcmp(argv[1], "stream") == 0) {
        switch (mode) {
            case wdf::QUANTIZE_ROUND: return stream<wdf::QUANTIZE_ROUND>();
            case wdf::QUANTIZE_MAGNITUDE: return stream<wdf::QUANTIZE_MAGNITUDE>();
            case wdf::QUANTIZE_TRUNCATE: break;
        }
        return stream<wdf::QUANTIZE_TRUNCATE>();
    }
    // Checked only after stream has been handled, because that command takes no sample count.
    if (argc < 4) return usage();
    const long samples = std::strtol(argv[3], nullptr, 10);
    const bool model = std::strcmp(argv[1], "model") == 0;
    if (!model && std::strcmp(argv[1], "plain") != 0) return usage();
    const std::uint64_t sum = model ? run_model(mode, samples) : run_plain(mode, samples);
    std::printf("%016llx\n", static_cast<unsigned long long>(sum));
    return 0;
}
