#include "analysis/scheme_measure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "realization/lattice_sections.h"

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

namespace {

tolerance scheme_of_numbers(const design_state& s, const design_state::typed_numbers& typed) {
    tolerance t{};
    t.highpass = is_highpass(s);
    t.freq_sampling = typed.freq_sampling;
    t.freq_pass = typed.freq_pass;
    t.freq_stop = typed.freq_stop;
    t.attn_pass = typed.attn_pass;
    t.attn_stop = typed.attn_stop;
    return t;
}

}  // namespace

tolerance scheme_of(const design_state& s) { return scheme_of_numbers(s, typed_numbers_of(s)); }

tolerance single_scheme_of(const design_state& s) {
    return scheme_of_numbers(s, design_state::typed_numbers{s.freq_pass, s.freq_stop, s.freq_sampling, s.attn_pass,
                                                            s.attn_stop, s.design_mar, false});
}

tolerance design_scheme_of(const design_state& s) {
    // What the single-precision chains were designed for.
    tolerance t = single_scheme_of(s);
    if (!is_birec(s)) return t;
    // The half-band filter's own edge and attenuation: the stricter of the
    // typed ones and the mirrors of their partners. The edge the design uses
    // is the low-pass stop band edge, for a high-pass the typed pass band edge.
    const double half = t.freq_sampling / 2;
    double edge = t.highpass ? t.freq_pass : t.freq_stop;
    const double partner = t.highpass ? t.freq_stop : t.freq_pass;
    edge = static_cast<float>(mirror_bounded(t.freq_sampling, partner, edge));
    const double implied = 10 * std::log10(1 + 1 / (std::pow(10.0, t.attn_pass / 10) - 1));
    if (implied > t.attn_stop) t.attn_stop = implied;
    const double e2 = std::pow(10.0, t.attn_stop / 10) - 1;  // epsilon_stop^2
    t.attn_pass = 10 * std::log10(1 + 1 / e2);
    t.freq_pass = t.highpass ? edge : half - edge;
    t.freq_stop = t.highpass ? half - edge : edge;
    return t;
}

namespace {

// Grid points evaluated per call of the batch response.
constexpr int GRID_BLOCK = 256;

// Brent's minimization (R. P. Brent, Algorithms for Minimization without
// Derivatives, 1973, ch. 5): parabolic steps where they behave, golden
// section steps where they do not, inside a bracket [a, b] that holds the
// minimum, starting from its best known point x. Returns the minimum value,
// and its place in `at`.
template <class F>
double brent_minimum(F f, double a, double b, double x, double fx, double tol, double& at) {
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
    at = x;
    return fx;
}

// |H| is a sum of products of unit factors computed to a few units of the
// last place each: below 1e-13 (260 dB) it is rounding noise.
constexpr double ROUNDING_GAIN2 = 1e-26;

// Searches in the direction of the band's worst value: the largest loss
// (sign 1) or the smallest attenuation (sign -1), as a minimum of -sign * A.
// The grid is compared in |H|^2 (q), which orders the same way reversed,
// so only the refinement takes logarithms.
struct extreme_search {
    const lattice& l;
    bool highpass;
    double sign;
    double worst;    // the worst attenuation found so far, dB
    double worst_q;  // the same as |H|^2
    double worst_theta;

    double attenuation(double theta) const { return attenuation_db(l, theta, highpass); }

    void found(double attn, double theta) {
        if (sign * attn <= sign * worst) return;
        worst = attn;
        worst_q = std::pow(10.0, -attn / 10);
        worst_theta = theta;
    }

    // A grid point whose neighbours are both no worse: the extremum lies
    // between the neighbours. It is refined unless even sixteen times its
    // rise over its better neighbour could not beat the worst found so far:
    // the flat rounding ripple of a maximally flat pass band never could,
    // while a narrow lobe caught on its flank, whose sampled rise says little
    // of its height, still is. In dB: unless A1 + 16 (A1 - A_neighbour)
    // stays short of the worst; in q, unless q1 (q1 / q_neighbour)^16 stays
    // on the good side of the worst's q.
    static double rise16(double ratio) {
        const double r2 = ratio * ratio, r4 = r2 * r2, r8 = r4 * r4;
        return r8 * r8;
    }

    void consider(double t0, double q0, double t1, double q1, double t2, double q2) {
        if (sign > 0) {
            if (!(q1 <= q0 && q1 <= q2) || (q1 == q0 && q1 == q2)) return;
            const double qn = q0 > q2 ? q0 : q2;
            if (q1 * rise16(q1 / qn) > worst_q) return;
        } else {
            if (!(q1 >= q0 && q1 >= q2) || (q1 == q0 && q1 == q2)) return;
            const double qn = q0 < q2 ? q0 : q2;
            if (q1 * rise16(q1 / qn) < worst_q) return;
        }
        const double a1 = attenuation_of_gain_squared(q1);
        // A peak of the gain below the lattice's own rounding (a degenerate
        // response, say short words whose branches cancel) is noise, and
        // there are as many as grid points: refining them finds nothing, so
        // the grid value stands.
        if (sign < 0 && q1 < ROUNDING_GAIN2) {
            found(a1, t1);
            return;
        }
        const double tol = 1e-7 * (t2 - t0);
        double at = t1;
        const double v = brent_minimum([&](double t) { return -sign * attenuation(t); }, t0, t2, t1, -sign * a1, tol, at);
        found(-sign * v, at);
    }
};

// Points placed around each pole: the phase of its section turns by 2 pi
// within a few times the pole's distance w from the unit circle of its
// angle, so a narrow lobe lives there. theta = angle + w tan(a), with a
// evenly spaced in (-pi/2, pi/2), samples that section's phase evenly.
constexpr int POINTS_PER_POLE = 16;

// Points at geometrically growing distances from each band edge, from
// EDGE_NEAREST of the band's width to all of it: a narrow band's stop band
// lobes lie between transmission zeros spaced in proportion to their
// distance from the edge (its tangent is nearly linear there), far closer
// to the edge than the cosine grid's points once the band is wide.
constexpr int EDGE_POINTS = 400;
constexpr double EDGE_NEAREST = 1e-10;

constexpr int POLE_CAPACITY = POINTS_PER_POLE * GAMMA_CAPACITY + 2 * EDGE_POINTS;

// A point with the cosine and sine of half its angle side by side (the
// response keeps its digits near z = 1 and z = -1 from those): the points
// in use share a page or two.
struct pole_point {
    double theta, c, s;
};

struct pole_grid {
    int count;
    pole_point at[POLE_CAPACITY];
};

// tan(a) for the evenly spaced a, made once per thread.
struct pole_offsets {
    double tan_a[POINTS_PER_POLE];
    bool made;
    const double* get() {
        if (!made) {
            for (int j = 0; j < POINTS_PER_POLE; ++j) tan_a[j] = std::tan(PI_D * ((j + 0.5) / POINTS_PER_POLE - 0.5));
            made = true;
        }
        return tan_a;
    }
};

void add_pole(pole_grid& g, const double* offset, double radius, double angle, double lo, double hi) {
    const double w = 1 - radius;
    if (!(w > 0)) return;
    for (int j = 0; j < POINTS_PER_POLE; ++j) {
        const double t = angle + w * offset[j];
        if (t > lo && t < hi) g.at[g.count++].theta = t;
    }
}

// The pole points of every section that fall inside (lo, hi), ascending,
// with the cosines and sines of their half angles.
void pole_points(const lattice& l, double lo, double hi, const double* offset, pole_grid& g) {
    g.count = 0;
    // First-order section: a real pole at gamma0.
    add_pole(g, offset, std::fabs(l.gamma[0]), l.gamma[0] < 0 ? PI_D : 0, lo, hi);
    for (int i = 1; i <= section_count(l.order); ++i) {
        // The poles: the roots of z^2 + d1 z + d2.
        const section_denominator den = denominator_of_section(l.gamma[outer_adaptor(i)], l.gamma[inner_adaptor(i)]);
        const double d1 = den.d1, d2 = den.d2;
        const double disc = d1 * d1 - 4 * d2;
        if (disc < 0) {
            const double r = std::sqrt(d2);
            add_pole(g, offset, r, std::acos(std::fmax(-1.0, std::fmin(1.0, -d1 / (2 * r)))), lo, hi);
        } else {
            for (double root : {(-d1 + std::sqrt(disc)) / 2, (-d1 - std::sqrt(disc)) / 2})
                add_pole(g, offset, std::fabs(root), root < 0 ? PI_D : 0, lo, hi);
        }
    }
    const double ratio = std::pow(1 / EDGE_NEAREST, 1.0 / (EDGE_POINTS - 1));
    double distance = EDGE_NEAREST * (hi - lo);
    for (int j = 0; j < EDGE_POINTS; ++j, distance *= ratio) {
        for (const double t : {lo + distance, hi - distance})
            if (t > lo && t < hi) g.at[g.count++].theta = t;
    }
    std::sort(g.at, g.at + g.count, [](const pole_point& a, const pole_point& b) { return a.theta < b.theta; });
    for (int j = 0; j < g.count; ++j) g.at[j].c = std::cos(g.at[j].theta / 2), g.at[j].s = std::sin(g.at[j].theta / 2);
}

// Cosine-spaced angles k = 0 .. points over [lo, hi], which crowd towards
// the band edges where the ripples of a sharp transition are narrowest.
// Anchor angles, at most ANCHOR apart, follow the cosine law and take one
// cosine and sine of the half angle each; the angles between are evenly
// spaced and their half angles turned by a fixed rotation, so that cosine
// and sine stay within a few units of the last place. A plan holds the anchors only: the points are made a block at
// a time as a search needs them, so a search touches little memory. The
// plan depends only on the band, so the last ones made are kept: the exact
// gammas and the words, and every word length a search tries, are measured
// on the same grids.
constexpr int ANCHOR = 32;
// Segments of one point near each edge, growing by a quarter to ANCHOR.
constexpr int SEGMENT_CAPACITY = GRID_CAPACITY / ANCHOR + 128;

struct segment_start {
    int k;
    double t0, step, c0, s0, step_c, step_s;  // the cosines and sines of half t0 and half the step
};

// Segment i of both kept plans side by side, so that the first segments of
// a pass band and a stop band share their pages.
using kept_segments = segment_start[SEGMENT_CAPACITY + 1][2];

struct grid_plan {
    kept_segments* kept;
    double lo, hi, c_hi, s_hi;
    int points, segments;
    int slot;  // its column of the kept segments; seg(segments).k == points

    const segment_start& seg(int i) const { return (*kept)[i][slot]; }

    double law(int k) const {
        if (k <= 0) return lo;
        if (k >= points) return hi;
        return lo + (hi - lo) * (1 - std::cos(PI_D * k / points)) / 2;
    }

    // Near an edge the cosine law's spacing grows in proportion to the
    // distance (in points) from it: segments of a quarter of that distance
    // keep the even spacing within a quarter of the law's.
    int segment(int k) const {
        const int from_edge = k < points - k ? k : points - k;
        const int len = from_edge / 4;
        return len < 1 ? 1 : (len > ANCHOR ? ANCHOR : len);
    }

    void make(double band_lo, double band_hi, int band_points) {
        lo = band_lo, hi = band_hi, points = band_points;
        segments = 0;
        double t0 = law(0);
        for (int k = 0; k < points;) {
            const int end = k + segment(k) < points ? k + segment(k) : points;
            const double t_end = law(end), step = (t_end - t0) / (end - k);
            (*kept)[segments++][slot] = {k, t0, step, std::cos(t0 / 2), std::sin(t0 / 2), std::cos(step / 2),
                                               std::sin(step / 2)};
            k = end;
            t0 = t_end;
        }
        (*kept)[segments][slot] = {points, hi, 0, 0, 0, 0, 0};
        c_hi = std::cos(hi / 2), s_hi = std::sin(hi / 2);
    }
};

// What the band searches keep between calls, side by side: the last two
// plans made (a scheme's pass band and stop band, measured in turn for one
// lattice after another), their segments, the pole offsets and the pole
// points in use. Each thread keeps its own, made at its first search, so
// that searches on several threads never meet.
struct search_store {
    grid_plan kept[2];
    int next;
    kept_segments segments;
    pole_offsets offsets;
    pole_grid poles;
};

search_store& searches() {
    thread_local std::unique_ptr<search_store> store;
    if (!store) store.reset(new search_store{});
    return *store;
}

const grid_plan& kept_grid(search_store& store, double lo, double hi, int points) {
    for (const grid_plan& g : store.kept)
        if (g.points == points && g.lo == lo && g.hi == hi) return g;
    grid_plan& g = store.kept[store.next];
    g.kept = &store.segments;
    g.slot = store.next;
    store.next = 1 - store.next;
    g.make(lo, hi, points);
    return g;
}

// The grid and the pole points merged in ascending order, a block at a
// time (a pole point before a grid point at the same angle comes after it).
struct merged_points {
    const grid_plan& grid;
    const pole_grid& poles;
    int seg = 0, i = 0, j = 0;  // next segment, grid point and pole point
    double ck, sk;              // the cosine and sine of half grid point i's angle

    merged_points(const grid_plan& g, const pole_grid& p) : grid(g), poles(p), ck(g.seg(0).c0), sk(g.seg(0).s0) {}

    void take_pole(double* theta, double* c, double* s, int& m) {
        theta[m] = poles.at[j].theta, c[m] = poles.at[j].c, s[m] = poles.at[j].s;
        ++j, ++m;
    }

    // Up to n more points into theta, c, s; returns how many.
    int next(double* theta, double* c, double* s, int n) {
        int m = 0;
        while (m < n && i < grid.points) {
            const segment_start& g = grid.seg(seg);
            const int end = grid.seg(seg + 1).k, stop = end - i < n - m ? end : i + (n - m);
            const double pole = j < poles.count ? poles.at[j].theta : std::numeric_limits<double>::infinity();
            // In locals: the stores below could otherwise alias the plan.
            const double t0 = g.t0, step = g.step, step_c = g.step_c, step_s = g.step_s;
            const int k0 = g.k;
            double t = t0 + (i - k0) * step, ci = ck, si = sk;
            while (i < stop && !(pole < t)) {
                theta[m] = t, c[m] = ci, s[m] = si;
                ++m, ++i;
                const double turned = ci * step_c - si * step_s;
                si = si * step_c + ci * step_s;
                ci = turned;
                t = t0 + (i - k0) * step;
            }
            ck = ci, sk = si;
            if (i == end) {
                ++seg;
                ck = grid.seg(seg).c0, sk = grid.seg(seg).s0;
            } else {
                while (j < poles.count && poles.at[j].theta < t && m < n) take_pole(theta, c, s, m);
            }
        }
        if (i == grid.points) {
            while (j < poles.count && poles.at[j].theta < grid.hi && m < n) take_pole(theta, c, s, m);
            if (m < n) theta[m] = grid.hi, c[m] = grid.c_hi, s[m] = grid.s_hi, ++i, ++m;
        }
        while (i > grid.points && j < poles.count && m < n) take_pole(theta, c, s, m);
        return m;
    }
};

}  // namespace

namespace {

// The band's extreme, and its angle in `at`.
double band_extreme_at(const lattice& l, const band& b, double freq_sampling, bool highpass, bool largest, int points,
                       double give_up_beyond, double& at) {
    const double lo = angle_of(b.lo, freq_sampling), hi = angle_of(b.hi, freq_sampling);
    extreme_search search{l, highpass, largest ? 1.0 : -1.0, 0, 0, lo};
    const double lo_edge = search.attenuation(lo), hi_edge = search.attenuation(hi);
    const bool hi_worse = largest ? hi_edge > lo_edge : hi_edge < lo_edge;
    search.worst = hi_worse ? hi_edge : lo_edge;
    search.worst_theta = hi_worse ? hi : lo;
    search.worst_q = std::pow(10.0, -search.worst / 10);
    at = search.worst_theta;
    if (!(hi > lo)) return search.worst;
    if (points > GRID_CAPACITY) points = GRID_CAPACITY;
    if (points < 2) points = 2;

    search_store& store = searches();
    pole_points(l, lo, hi, store.offsets.get(), store.poles);
    merged_points stream(kept_grid(store, lo, hi, points), store.poles);

    // |H|^2 a block at a time, so that a search that may give up stops
    // early; a point whose neighbours are both no better is considered. The
    // last two points of a block are carried into the next as neighbours.
    constexpr int CARRY = 2;
    double theta[CARRY + GRID_BLOCK], c[CARRY + GRID_BLOCK], s[CARRY + GRID_BLOCK], q[CARRY + GRID_BLOCK];
    const double sign = largest ? 1.0 : -1.0;
    // A grid point already beyond the give-up value ends the search before
    // any lobe is refined: in |H|^2 a loss beyond it is a gain below its q,
    // an attenuation beyond it a gain above.
    const double give_up_q = std::pow(10.0, -give_up_beyond / 10);
    int have = 0;
    while (!(sign * search.worst > sign * give_up_beyond)) {
        const int n = stream.next(theta + have, c + have, s + have, GRID_BLOCK);
        if (n == 0) break;
        gain_squared_grid(l, highpass, s + have, c + have, n, q + have);
        for (int k = have; k < have + n; ++k) {
            if (!(largest ? q[k] < give_up_q : q[k] > give_up_q)) continue;
            const double attn = attenuation_of_gain_squared(q[k]);
            if (sign * attn > sign * give_up_beyond) {
                at = theta[k];
                return attn;
            }
        }
        have += n;
        for (int k = 1; k + 1 < have; ++k) {
            const bool candidate =
                largest ? q[k] <= q[k - 1] && q[k] <= q[k + 1] : q[k] >= q[k - 1] && q[k] >= q[k + 1];
            if (candidate) search.consider(theta[k - 1], q[k - 1], theta[k], q[k], theta[k + 1], q[k + 1]);
        }
        if (have < CARRY) break;
        for (int k = 0; k < CARRY; ++k)
            theta[k] = theta[have - CARRY + k], c[k] = c[have - CARRY + k], s[k] = s[have - CARRY + k],
            q[k] = q[have - CARRY + k];
        have = CARRY;
    }
    at = search.worst_theta;
    return search.worst;
}

}  // namespace

double band_extreme(const lattice& l, const band& b, double freq_sampling, bool highpass, bool largest, int points,
                    double give_up_beyond) {
    double at = 0;
    return band_extreme_at(l, b, freq_sampling, highpass, largest, points, give_up_beyond, at);
}

double band_extreme(const lattice& l, const band& b, double freq_sampling, bool highpass, bool largest, int points) {
    return band_extreme(l, b, freq_sampling, highpass, largest, points,
                        largest ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity());
}

achieved measure(const lattice& l, const tolerance& t, int points, double& pass_at, double& stop_at) {
    constexpr double NONE = std::numeric_limits<double>::infinity();
    return {band_extreme_at(l, pass_band(t), t.freq_sampling, t.highpass, true, points, NONE, pass_at),
            band_extreme_at(l, stop_band(t), t.freq_sampling, t.highpass, false, points, -NONE, stop_at)};
}

achieved measure(const lattice& l, const tolerance& t, int points) {
    double pass_at = 0, stop_at = 0;
    return measure(l, t, points, pass_at, stop_at);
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

achieved figure_shift(const lattice& l, const tolerance& t, double unit) {
    // To first order an extreme moves as the response at its place does
    // (where the slope is zero, or at a band edge); the residual carries a
    // move far below a double's last place. The moves are added up in |H|
    // itself: deep in a stop band, where |H| is near the rounding of the
    // response, a move in dB says nothing.
    double pass_at = 0, stop_at = 0;
    const achieved a = measure(l, t, SCHEME_GRID_POINTS, pass_at, stop_at);
    const auto gain = [](double attn_db) { return std::pow(10.0, -attn_db / 20); };
    const double pass_gain = gain(a.pass_loss), stop_gain = gain(a.stop_attn);
    double pass_move = 0, stop_move = 0;
    lattice moved = l;
    for (int i = 0; i < l.order; ++i) {
        moved.residual[i] = l.residual[i] + unit;
        pass_move += std::fabs(gain(attenuation_db(moved, pass_at, t.highpass)) - pass_gain);
        stop_move += std::fabs(gain(attenuation_db(moved, stop_at, t.highpass)) - stop_gain);
        moved.residual[i] = l.residual[i];
    }
    const double lowest_pass = pass_gain - pass_move;
    return achieved{lowest_pass > 0 ? -20 * std::log10(lowest_pass) - a.pass_loss : HUGE_VAL,
                    a.stop_attn + 20 * std::log10(stop_gain + stop_move)};
}

bool meets_despite(const achieved& a, const achieved& shift, const tolerance& t) {
    return meets(achieved{a.pass_loss + shift.pass_loss, a.stop_attn - shift.stop_attn}, t);
}

bool meets_scheme(const lattice& l, const tolerance& t, int points) {
    achieved a{0, 0};
    a.stop_attn = band_extreme(l, stop_band(t), t.freq_sampling, t.highpass, false, points,
                               t.attn_stop - stop_allowance_db(t.attn_stop));
    if (!meets_stop(a, t)) return false;
    a.pass_loss = band_extreme(l, pass_band(t), t.freq_sampling, t.highpass, true, points,
                               t.attn_pass + pass_allowance_db(t.attn_pass));
    return meets_pass(a, t);
}

}  // namespace wdf
