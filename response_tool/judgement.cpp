#include "response_tool/judgement.h"

#include <cmath>
#include <limits>

namespace wdf {

namespace {

// Steps of the search for the 3 dB crossing before it is bisected.
constexpr int CROSSOVER_STEPS = 1024;

void print_verdict(std::FILE* out, const char* what, const achieved& a, const tolerance& t) {
    if (meets(a, t)) {
        std::fprintf(out, "%s: meet the scheme\n", what);
        return;
    }
    std::fprintf(out, "%s: miss the scheme", what);
    if (!meets_pass(a, t)) std::fprintf(out, " (pass band loss %.4f dB above %g dB)", a.pass_loss, t.attn_pass);
    if (!meets_stop(a, t)) std::fprintf(out, " (stop band attenuation %.4f dB below %g dB)", a.stop_attn, t.attn_stop);
    std::fprintf(out, "\n");
}

}  // namespace

bool print_judgement(std::FILE* out, const achieved& a, const achieved& b, const tolerance& t, bool judged) {
    std::fprintf(out, "%-20s %16s %24s\n", "", "pass band loss", "stop band attenuation");
    std::fprintf(out, "%-20s %13.4f dB %21.4f dB\n", "exact gammas", a.pass_loss, a.stop_attn);
    std::fprintf(out, "%-20s %13.4f dB %21.4f dB\n", "coefficient words", b.pass_loss, b.stop_attn);
    if (!judged) return true;
    std::fprintf(out, "%-20s %10s%g dB %18s%g dB\n", "scheme", "<= ", t.attn_pass, ">= ", t.attn_stop);
    print_verdict(out, "exact gammas", a, t);
    print_verdict(out, "coefficient words", b, t);
    return meets(a, t) && meets(b, t);
}

double crossover(const lattice& l, double fs, bool highpass) {
    const double target = 10 * std::log10(2.0);
    // The axis from the pass band side, a grid of CROSSOVER_STEPS steps; the
    // first step that reaches the target is bisected.
    double freq[CROSSOVER_STEPS + 1], theta[CROSSOVER_STEPS + 1], attn[CROSSOVER_STEPS + 1];
    for (int k = 0; k <= CROSSOVER_STEPS; ++k) {
        const double u = static_cast<double>(k) / CROSSOVER_STEPS;
        freq[k] = fs / 2 * (highpass ? 1 - u : u);
        theta[k] = angle_of(freq[k], fs);
    }
    attenuation_grid(l, highpass, theta, CROSSOVER_STEPS + 1, attn);
    // Words that attenuate 3 dB already at the pass band's end of the axis
    // (a zero there) reach it there.
    if (attn[0] >= target) return freq[0];
    for (int k = 1; k <= CROSSOVER_STEPS; ++k) {
        if (attn[k] < target) continue;
        double a = freq[k - 1], b = freq[k];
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
            std::snprintf(text[k], sizeof text[k], "never reach 3 dB");
        else
            std::snprintf(text[k], sizeof text[k], "%.6g", at[k]);
    }
    std::fprintf(out, "3 dB frequency: exact gammas %s, coefficient words %s\n", text[0], text[1]);
}

}  // namespace wdf
