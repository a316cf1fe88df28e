/*
 * Judges whether a data word of a given length delivers the stop band attenuation the scheme asks
 * for, and searches for the shortest one that does. judge_data_word measures the design's own word
 * through figures_at, then hands those figures to fewest_data_bits, which calls figures_at again
 * for each other length it tries. Two figures must pass together: the noise floor and the bit-true
 * attenuation at the sines stop_band_sines picks. The verdict carries the results to the two
 * printing functions, which measure nothing themselves.
 */
#include "rtl_tool/rtl_scheme.h"

#include <algorithm>
#include <cmath>

#include "analysis/lattice_response.h"
#include "common/messages.h"
#include "common/refusal.h"
#include "fixedpoint/noise.h"
#include "rtl_tool/rtl_design.h"

namespace wdf {

namespace {

// The grid the sines' frequencies are chosen on: the response of the words
// in double at this many intervals of the stop band.
constexpr int SINE_GRID = 1024;

// One LSB more halves the noise: about 6.02 dB a bit.
constexpr double DB_PER_BIT = 6.0206;

bool reaches(double attn_db, const tolerance& t) { return meets_stop(achieved{0, attn_db}, t); }

// What the fewest data bits are, as a clause.
void fewest_text(char* buf, int size, const data_word_verdict& v, const tolerance& t) {
    if (v.fewest > 0)
        std::snprintf(buf, static_cast<std::size_t>(size), NOTE_DATA_FEWEST, v.fewest);
    else
        none_reaches_text(buf, size, v.bound, v.words_stop_db, t);
}

}  // namespace

void none_reaches_text(char* buf, int size, int bound, double words_stop_db, const tolerance& t) {
    // The words' own miss is tested first: fewest_data_bits then tries no length, so naming the
    // bound as the cause would mislead.
    if (!reaches(words_stop_db, t))
        std::snprintf(buf, static_cast<std::size_t>(size), NOTE_DATA_WORDS_MISS, words_stop_db);
    else
        std::snprintf(buf, static_cast<std::size_t>(size), NOTE_DATA_NONE, bound);
}

int stop_band_sines(const rtl_design& d, const tolerance& t, double* at) {
    const lattice words = lattice_of_digit_rows(d.report.order, d.report.adaptor_type, d.report.bin, d.report.bits);
    const band stop = stop_band(t);
    const double lo = stop.lo / t.freq_sampling, hi = stop.hi / t.freq_sampling;
    double f[SINE_GRID + 1], a[SINE_GRID + 1], theta[SINE_GRID + 1];
    for (int k = 0; k <= SINE_GRID; ++k) {
        f[k] = lo + (hi - lo) * k / SINE_GRID;
        theta[k] = angle_of(f[k], 1);
    }
    attenuation_grid(words, t.highpass, theta, SINE_GRID + 1, a);
    // The edges and every local least attenuation, the least first.
    int peaks[SINE_GRID + 1], n = 0;
    // The two ends are taken before the neighbours are looked at, which keeps k - 1 and k + 1
    // inside the array. With <= a flat stretch counts too.
    for (int k = 0; k <= SINE_GRID; ++k)
        if (k == 0 || k == SINE_GRID || (a[k] <= a[k - 1] && a[k] <= a[k + 1])) peaks[n++] = k;
    // Sorted by attenuation, so the cut to STOP_SINE_POINTS, the room callers give `at`, drops the
    // points with the most attenuation, be it an edge or a peak.
    std::sort(peaks, peaks + n, [&](int x, int y) { return a[x] < a[y]; });
    n = std::min(n, STOP_SINE_POINTS);
    for (int k = 0; k < n; ++k) at[k] = f[peaks[k]];
    return n;
}

data_word_figures figures_at(const rtl_design& d, const tolerance& t, int data_bits, int guard_bits) {
    int adaptor = 0, port = 0;
    const int guard = guard_bits >= 0 ? guard_bits : guard_bits_needed(d.words, d.gains, data_bits, adaptor, port);
    const word_format f{data_bits, guard, d.format.quantize, d.format.overflow};
    double at[STOP_SINE_POINTS];
    const int n = stop_band_sines(d, t, at);
    data_word_figures r{};
    r.stop = bit_true_stop_band(d.words, f, t.highpass, at, n, d.gains.settle);
    // The sample count and seed are the same at every length, so two lengths differ by their words
    // and not by the test input.
    r.noise_floor_db = noise_floor_db(measured_noise(d.words, f, t.highpass, NOISE_SAMPLES, NOISE_SEED).rms_lsb, data_bits);
    return r;
}

bool reaches(const data_word_figures& w, const tolerance& t) {
    return reaches(w.noise_floor_db, t) && reaches(w.stop.attn_db, t);
}

int fewest_data_bits(const rtl_design& d, const tolerance& t, int guard_bits, int from, const data_word_figures& at_from,
                     int& bound, double& words_stop_db) {
    const lattice words = lattice_of_digit_rows(d.report.order, d.report.adaptor_type, d.report.bin, d.report.bits);
    words_stop_db = measure(words, t, SCHEME_GRID_POINTS).stop_attn;
    // The widest data word whose sum with its guard bits and the words'
    // bits stays exact in 64 bits.
    int adaptor = 0, port = 0;
    const auto fits = [&](int w) {
        const int g = guard_bits >= 0 ? guard_bits : guard_bits_needed(d.words, d.gains, w, adaptor, port);
        return w <= MAX_DATA_BITS && w + g + d.report.bits <= MAX_WORD_BITS_TOTAL;
    };
    // Set before any return, so the caller can name it even when the answer is 0. `from` itself is
    // not checked; growth stops at the first length that does not fit.
    bound = from;
    while (fits(bound + 1)) ++bound;
    if (!reaches(words_stop_db, t)) return 0;
    const auto met = [&](int w) { return reaches(figures_at(d, t, w, guard_bits), t); };
    int w = from;
    if (!reaches(at_from, t)) {
        // A jump by the missing decibels, then bit by bit.
        const double short_by = t.attn_stop - std::fmin(at_from.noise_floor_db, at_from.stop.attn_db);
        // 15 dB missing gives 15 / 6.0206 = 2.49, so 2 bits; 3 dB gives 0, raised to 1 because
        // `from` is known to miss. The loop below climbs whatever is still lacking.
        const int jump = std::max(1, static_cast<int>(short_by / DB_PER_BIT));
        w = std::min(bound, from + jump);
        bool at = met(w);
        while (!at && w < bound) at = met(++w);
        // Still missing here means w has come to the bound. Otherwise the jump may have gone too
        // far, so the next loop steps back, stopping short of `from`.
        if (!at) return 0;
        while (w - 1 > from && met(w - 1)) --w;
        return w;
    }
    while (w - 1 >= MIN_DATA_BITS && met(w - 1)) --w;
    return w;
}

data_word_verdict judge_data_word(const rtl_design& d, const tolerance& t, int guard_bits) {
    data_word_verdict v{};
    const data_word_figures now = figures_at(d, t, d.format.data_bits, d.format.guard_bits);
    v.noise_floor_db = now.noise_floor_db;
    v.stop = now.stop;
    v.reaches = reaches(now, t);
    // The search takes the caller's guard_bits, which may be negative to fit them to each length,
    // while `now` was measured with the design's actual guard bits.
    v.fewest = fewest_data_bits(d, t, guard_bits, d.format.data_bits, now, v.bound, v.words_stop_db);
    return v;
}

void print_scheme_lines(std::FILE* out, const rtl_design& d, const tolerance& t, const data_word_verdict& v) {
    std::fprintf(out, SCHEME_HEAD, t.attn_stop);
    std::fprintf(out, FLOOR_LINE, v.noise_floor_db);
    std::fprintf(out, STOP_LINE, v.stop.attn_db, v.stop.at);
    if (v.reaches) {
        std::fprintf(out, REACHES_LINE, d.format.data_bits, v.fewest);
        return;
    }
    char fewest[160];
    fewest_text(fewest, sizeof fewest, v, t);
    std::fprintf(out, SHORT_LINE, d.format.data_bits, fewest);
}

void note_data_word(std::FILE* err, const rtl_design& d, const tolerance& t, const data_word_verdict& v) {
    if (v.reaches) return;
    char fewest[160];
    fewest_text(fewest, sizeof fewest, v, t);
    note_answer(err, RTL_PROGRAM, OPTION_DATA_BITS, NOTE_DATA_SHORT, d.format.data_bits, t.attn_stop, v.stop.attn_db,
                v.noise_floor_db, fewest);
}

}  // namespace wdf
