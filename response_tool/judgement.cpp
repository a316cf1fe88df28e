/*
 * Prints what two coefficient sets achieve as a table with optional verdicts, and finds the
 * frequency where a lattice's attenuation first reaches 3.0103 dB. The table and the verdicts work
 * on figures already measured, while the crossover evaluates the lattice itself, first on a coarse
 * grid and then by bisection. A crossover that does not exist travels as NaN until it is printed
 * as text.
 */
#include "response_tool/judgement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "common/messages.h"
#include "common/refusal.h"

namespace wdf {

namespace {

// Steps of the search for the 3 dB crossing before it is bisected.
constexpr int CROSSOVER_STEPS = 1024;

// A set that misses gets one line that can name both bands: each band is tested on its own, and
// the line is ended only after both tests.
void print_verdict(std::FILE* out, const char* what, const achieved& a, const tolerance& t, const char* stop_name) {
    if (meets(a, t)) {
        std::fprintf(out, VERDICT_MEET, what);
        return;
    }
    std::fprintf(out, VERDICT_MISS, what);
    char figure[32];
    if (!meets_pass(a, t)) {
        format_db(figure, sizeof figure, a.pass_loss);
        std::fprintf(out, VERDICT_PASS_MISS, figure, t.attn_pass);
    }
    if (!meets_stop(a, t)) {
        format_db(figure, sizeof figure, a.stop_attn);
        if (stop_name)
            std::fprintf(out, VERDICT_NAMED_MISS, stop_name, figure, t.attn_stop);
        else
            std::fprintf(out, VERDICT_STOP_MISS, figure, t.attn_stop);
    }
    std::fprintf(out, "\n");
}

// Measured figures go through format_db, the scheme's limits through %g, so a limit of 0.5 appears
// as \"<= 0.5 dB\" without trailing zeros.
std::string db_cell(const char* relation, double value, bool exact_digits) {
    char figure[48];
    if (exact_digits)
        format_db(figure, sizeof figure, value);
    else
        std::snprintf(figure, sizeof figure, "%g", value);
    return std::string(relation) + figure + " dB";
}

// The table's rows under its heads: each column as wide as its widest cell
// (the head at least), the figures right-aligned.
void print_table(std::FILE* out, const std::string (*rows)[3], int count) {
    std::size_t width[3] = {20, 16, 24};
    for (int r = 0; r < count; ++r)
        for (int c = 1; c < 3; ++c) width[c] = std::max(width[c], rows[r][c].size());
    for (int r = 0; r < count; ++r)
        std::fprintf(out, "%-*s %*s %*s\n", static_cast<int>(width[0]), rows[r][0].c_str(), static_cast<int>(width[1]),
                     rows[r][1].c_str(), static_cast<int>(width[2]), rows[r][2].c_str());
}

}  // namespace

bool print_judgement(std::FILE* out, const achieved& a, const achieved& b, const tolerance& t, bool judged,
                     const char* stop_name) {
    const std::string rows[4][3] = {
        {"", COLUMN_PASS_LOSS, stop_name ? stop_name : COLUMN_STOP_ATTN},
        {SET_EXACT, db_cell("", a.pass_loss, true), db_cell("", a.stop_attn, true)},
        {SET_WORDS, db_cell("", b.pass_loss, true), db_cell("", b.stop_attn, true)},
        {ROW_SCHEME, db_cell("<= ", t.attn_pass, false), db_cell(">= ", t.attn_stop, false)},
    };
    // The scheme's row is last so that leaving it out takes only a smaller count; without a
    // judgement its limits may not have been given.
    print_table(out, rows, judged ? 4 : 3);
    if (!judged) return true;
    print_verdict(out, SET_EXACT, a, t, stop_name);
    print_verdict(out, SET_WORDS, b, t, stop_name);
    return meets(a, t) && meets(b, t);
}

double crossover(const lattice& l, double fs, bool highpass) {
    const double target = 10 * std::log10(2.0);
    // The axis from the pass band side, a grid of CROSSOVER_STEPS steps; the
    // first step that reaches the target is bisected.
    double freq[CROSSOVER_STEPS + 1], theta[CROSSOVER_STEPS + 1], attn[CROSSOVER_STEPS + 1];
    for (int k = 0; k <= CROSSOVER_STEPS; ++k) {
        const double u = static_cast<double>(k) / CROSSOVER_STEPS;
        // Runs from 0 up to fs / 2 for a low-pass and from fs / 2 down to 0 for a high-pass. With
        // fs = 48000, step 256 of 1024 lies at 6000 or at 18000.
        freq[k] = fs / 2 * (highpass ? 1 - u : u);
        theta[k] = angle_of(freq[k], fs);
    }
    attenuation_grid(l, highpass, theta, CROSSOVER_STEPS + 1, attn);
    // Words that attenuate 3 dB already at the pass band's end of the axis
    // (a zero there) reach it there.
    if (attn[0] >= target) return freq[0];
    for (int k = 1; k <= CROSSOVER_STEPS; ++k) {
        if (attn[k] < target) continue;
        // Keeps a on the side below the target and b on the side that reaches it: all earlier grid
        // points were below, this one is not. For a high-pass a is the larger frequency, which the
        // halving does not mind.
        double a = freq[k - 1], b = freq[k];
        // Sixty halvings shrink one grid step, fs / 2048, by a factor of 2^60, to about the
        // resolution of a double or below it, so no tolerance test is needed.
        for (int it = 0; it < 60; ++it) {
            const double m = (a + b) / 2;
            (attenuation_db(l, angle_of(m, fs), highpass) >= target ? b : a) = m;
        }
        return (a + b) / 2;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

void print_crossovers(std::FILE* out, const lattice& exact, const lattice& words, double fs, bool highpass) {
    const double at[] = {crossover(exact, fs, highpass), crossover(words, fs, highpass)};
    char text[2][32];
    for (int k = 0; k < 2; ++k) {
        if (std::isnan(at[k]))
            std::snprintf(text[k], sizeof text[k], "%s", CROSSOVER_NONE);
        else
            std::snprintf(text[k], sizeof text[k], "%.6g", at[k]);
    }
    std::fprintf(out, CROSSOVER_LINE, text[0], text[1]);
}

}  // namespace wdf
