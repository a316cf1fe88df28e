#include "analysis/scheme_measure.h"

#include <cmath>

namespace wdf {

namespace {
constexpr double PI_D = 3.141592653589793238463;
}  // namespace

band pass_band(const tolerance& t) {
    const double nyquist = t.freq_sampling / 2;
    return t.highpass ? band{t.freq_pass, nyquist} : band{0, t.freq_pass};
}

band stop_band(const tolerance& t) {
    const double nyquist = t.freq_sampling / 2;
    return t.highpass ? band{0, t.freq_stop} : band{t.freq_stop, nyquist};
}

tolerance scheme_of(const design_state& s) {
    tolerance t{};
    t.highpass = is_highpass(s);
    t.freq_sampling = s.freq_sampling;
    t.freq_pass = s.freq_pass;
    t.freq_stop = s.freq_stop;
    t.attn_pass = s.attn_pass;
    t.attn_stop = s.attn_stop;
    return t;
}

tolerance design_scheme_of(const design_state& s) {
    tolerance t = scheme_of(s);
    if (!is_birec(s)) return t;
    // The half-band filter's own edge and attenuation: the stricter of the
    // typed ones and the mirrors of their partners. The edge the design uses
    // is the low-pass stop band edge, for a high-pass the typed pass band edge.
    const double half = t.freq_sampling / 2;
    double edge = t.highpass ? t.freq_pass : t.freq_stop;
    const double partner = t.highpass ? t.freq_stop : t.freq_pass;
    if (half - partner < edge) edge = static_cast<float>(half - partner);
    const double implied = 10 * std::log10(1 + 1 / (std::pow(10.0, t.attn_pass / 10) - 1));
    if (implied > t.attn_stop) t.attn_stop = implied;
    const double e2 = std::pow(10.0, t.attn_stop / 10) - 1;  // epsilon_stop^2
    t.attn_pass = 10 * std::log10(1 + 1 / e2);
    t.freq_pass = t.highpass ? edge : half - edge;
    t.freq_stop = t.highpass ? half - edge : edge;
    return t;
}

achieved measure(const lattice& l, const tolerance& t, int points) {
    const band pass = pass_band(t), stop = stop_band(t);
    achieved a{0, 1e300};
    for (int k = 0; k <= points; ++k) {
        // Cosine spacing: points crowd towards the band edges, where the
        // ripples of a sharp transition are narrowest; both edges are on it.
        const double u = (1 - std::cos(PI_D * k / points)) / 2;
        const double fp = pass.lo + (pass.hi - pass.lo) * u;
        const double fs = stop.lo + (stop.hi - stop.lo) * u;
        const double lp = attenuation_db(l, angle_of(fp, t.freq_sampling), t.highpass);
        const double ls = attenuation_db(l, angle_of(fs, t.freq_sampling), t.highpass);
        if (lp > a.pass_loss) a.pass_loss = lp;
        if (ls < a.stop_attn) a.stop_attn = ls;
    }
    return a;
}

// Float gammas hold a small ripple least well relative to its size: the
// proven designs (tests/test_response.cpp) exceed their ripple by up to
// 0.30 % (a 0.001 dB Chebyshev pass band near zero frequency), and designs
// the closed forms have always made, up to 0.81 %. 1 % of the ripple keeps
// those and still means something for a ripple of 0.001 dB, where a fixed
// 0.01 dB allowed ten times the figure.
double pass_allowance_db(double ripple_db) { return 0.01 * std::fabs(ripple_db); }

double stop_allowance_db(double attenuation_db) {
    const double relative = 0.001 * std::fabs(attenuation_db);
    return relative > 0.01 ? relative : 0.01;
}

bool meets_pass(const achieved& a, const tolerance& t) {
    return a.pass_loss <= t.attn_pass + pass_allowance_db(t.attn_pass);
}

bool meets_stop(const achieved& a, const tolerance& t) {
    return a.stop_attn >= t.attn_stop - stop_allowance_db(t.attn_stop);
}

bool meets(const achieved& a, const tolerance& t) { return meets_pass(a, t) && meets_stop(a, t); }

}  // namespace wdf
