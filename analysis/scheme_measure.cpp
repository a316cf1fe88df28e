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
    if (is_birec(s)) {
        // The edge the design uses is the low-pass stop band edge: for a
        // high-pass that is the typed pass band edge.
        const double edge = t.highpass ? t.freq_pass : t.freq_stop;
        const double mirror = t.freq_sampling / 2 - edge;
        const double e2 = std::pow(10.0, t.attn_stop / 10) - 1;  // epsilon_stop^2
        t.attn_pass = 10 * std::log10(1 + 1 / e2);
        if (t.highpass) {
            t.freq_pass = edge;
            t.freq_stop = mirror;
        } else {
            t.freq_pass = mirror;
            t.freq_stop = edge;
        }
    }
    return t;
}

namespace {

// Grid points evaluated per call of the batch response.
constexpr int GRID_BLOCK = 512;

// Brent's minimization (R. P. Brent, Algorithms for Minimization without
// Derivatives, 1973, ch. 5): parabolic steps where they behave, golden
// section steps where they do not, inside a bracket [a, b] that holds the
// minimum, starting from its best known point x. Returns the minimum value.
template <class F>
double brent_minimum(F f, double a, double b, double x, double fx, double tol) {
    constexpr double GOLDEN = 0.3819660112501051;  // (3 - sqrt 5) / 2
    constexpr int MAX_STEPS = 100;
    double v = x, w = x, fv = fx, fw = fx, d = 0, e = 0;
    for (int step = 0; step < MAX_STEPS; ++step) {
        const double m = (a + b) / 2;
        if (std::fabs(x - m) <= 2 * tol - (b - a) / 2) break;
        double p = 0, q = 0, r = 0;
        if (std::fabs(e) > tol) {
            r = (x - w) * (fx - fv);
            q = (x - v) * (fx - fw);
            p = (x - v) * q - (x - w) * r;
            q = 2 * (q - r);
            if (q > 0)
                p = -p;
            else
                q = -q;
            r = e;
            e = d;
        }
        if (std::fabs(p) < std::fabs(q * r / 2) && p > q * (a - x) && p < q * (b - x)) {
            d = p / q;
            const double u = x + d;
            if (u - a < 2 * tol || b - u < 2 * tol) d = x < m ? tol : -tol;
        } else {
            e = (x < m ? b : a) - x;
            d = GOLDEN * e;
        }
        const double u = x + (std::fabs(d) >= tol ? d : (d > 0 ? tol : -tol));
        const double fu = f(u);
        if (fu <= fx) {
            (u < x ? b : a) = x;
            v = w, fv = fw, w = x, fw = fx, x = u, fx = fu;
        } else {
            (u < x ? a : b) = u;
            if (fu <= fw || w == x) {
                v = w, fv = fw, w = u, fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u, fv = fu;
            }
        }
    }
    return fx;
}

// Searches in the direction of the band's worst value: the largest loss
// (sign 1) or the smallest attenuation (sign -1), as a minimum of -sign * A.
struct extreme_search {
    const lattice& l;
    double freq_sampling;
    bool highpass;
    double sign;
    double worst;  // the worst attenuation found so far

    double attenuation(double freq) const { return attenuation_db(l, angle_of(freq, freq_sampling), highpass); }

    // A grid point whose neighbours are both no worse: the extremum lies
    // between the neighbours. It is refined unless even its steepest rise
    // taken again could not beat the worst found so far (the flat rounding
    // ripple of a maximally flat pass band never could).
    void consider(double f0, double a0, double f1, double a1, double f2, double a2) {
        const double y0 = sign * a0, y1 = sign * a1, y2 = sign * a2;
        if (!(y1 >= y0 && y1 >= y2) || (y1 == y0 && y1 == y2)) return;
        const double rise = y1 - (y0 < y2 ? y0 : y2);
        if (y1 + 2 * rise < sign * worst) return;
        const double tol = 1e-7 * (f2 - f0);
        const double best = -brent_minimum([&](double f) { return -sign * attenuation(f); }, f0, f2, f1, -y1, tol);
        if (best > sign * worst) worst = sign * best;
    }
};

}  // namespace

double band_extreme(const lattice& l, const band& b, double freq_sampling, bool highpass, bool largest, int points) {
    extreme_search search{l, freq_sampling, highpass, largest ? 1.0 : -1.0, 0};
    const double lo_edge = search.attenuation(b.lo), hi_edge = search.attenuation(b.hi);
    search.worst = largest ? std::fmax(lo_edge, hi_edge) : std::fmin(lo_edge, hi_edge);
    if (!(b.hi > b.lo)) return search.worst;

    double freq[GRID_BLOCK], theta[GRID_BLOCK], attn[GRID_BLOCK];
    double f_prev[2] = {0, 0}, a_prev[2] = {0, 0};  // the two grid points before the block
    int seen = 0;
    for (int start = 0; start <= points; start += GRID_BLOCK) {
        const int n = points + 1 - start < GRID_BLOCK ? points + 1 - start : GRID_BLOCK;
        for (int k = 0; k < n; ++k) {
            // Cosine spacing: points crowd towards the band edges, where the
            // ripples of a sharp transition are narrowest; both edges are on it.
            const double u = (1 - std::cos(PI_D * (start + k) / points)) / 2;
            freq[k] = b.lo + (b.hi - b.lo) * u;
            theta[k] = angle_of(freq[k], freq_sampling);
        }
        attenuation_grid(l, highpass, theta, n, attn);
        for (int k = 0; k < n; ++k, ++seen) {
            if (seen >= 2) search.consider(f_prev[0], a_prev[0], f_prev[1], a_prev[1], freq[k], attn[k]);
            f_prev[0] = f_prev[1], a_prev[0] = a_prev[1];
            f_prev[1] = freq[k], a_prev[1] = attn[k];
        }
    }
    return search.worst;
}

achieved measure(const lattice& l, const tolerance& t, int points) {
    return {band_extreme(l, pass_band(t), t.freq_sampling, t.highpass, true, points),
            band_extreme(l, stop_band(t), t.freq_sampling, t.highpass, false, points)};
}

double allowance_db(double figure_db) {
    const double relative = 0.001 * std::fabs(figure_db);
    return relative > 0.01 ? relative : 0.01;
}

bool meets_pass(const achieved& a, const tolerance& t) { return a.pass_loss <= t.attn_pass + allowance_db(t.attn_pass); }

bool meets_stop(const achieved& a, const tolerance& t) { return a.stop_attn >= t.attn_stop - allowance_db(t.attn_stop); }

bool meets(const achieved& a, const tolerance& t) { return meets_pass(a, t) && meets_stop(a, t); }

}  // namespace wdf
