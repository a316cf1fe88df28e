#include "run/design_ladder.h"

#include <cmath>

#include "report/report_layout.h"

namespace wdf {

namespace {

// How far a design's figures lie beyond the scheme, in units of each band's
// allowance (0 when it meets): the best of the designs tried is the one
// named when none meets.
double shortfall(const achieved& a, const tolerance& t) {
    const double pass = (a.pass_loss - t.attn_pass) / pass_allowance_db(t.attn_pass);
    const double stop = (t.attn_stop - a.stop_attn) / stop_allowance_db(t.attn_stop);
    return std::fmax(pass, 0) + std::fmax(stop, 0);
}

// One accurate design of the ladder, its gammas as the report prints them.
// The first design tried that meets the scheme though its report cannot
// carry it is kept in `fragile` (where given and not yet made).
bool try_design(const accurate_scheme& a, const tolerance& scheme, int order, double margin, ladder_design& t,
                ladder_design* fragile = nullptr) {
    t.order = order;
    t.margin = margin;
    t.made = design_accurate(a, order, margin, t.gamma);
    for (int i = 0; t.made && i < order; ++i) {
        t.gamma[i] = printed_value(t.gamma[i], t.residual[i]);
        t.made = std::fabs(t.gamma[i]) < 1;
    }
    t.holds = false;
    t.shift = achieved{0, 0};
    if (!t.made) return false;
    const lattice printed = lattice_of_values(order, t.gamma, t.residual);
    t.figures = measure(printed, scheme, SCHEME_GRID_POINTS);
    t.holds = meets(t.figures, scheme) && report_holds(printed, scheme, t.figures, t.shift);
    if (fragile && !fragile->made && meets(t.figures, scheme) && !t.holds) *fragile = t;
    return t.holds;
}

// The smallest move of the margin from `margin` that meets the scheme at
// this order, first in the direction that gives the missing band more room,
// then in the other: steps growing tenfold until one meets, then bisection
// between the last that missed and the first that met. Where the poles
// crowd against z = 1 or z = -1 the figures jitter by tenths of a dB from
// one margin to the next (the printed gammas' last decimal), so a small
// probe may point the wrong way, or nowhere: both ways are tried.
bool move_margin(const accurate_scheme& a, const tolerance& scheme, int order, double margin, const ladder_design& typed,
                 ladder_design& best, ladder_design* fragile) {
    ladder_design probe{};
    const bool pass_missed = !meets_pass(typed.figures, scheme);
    // The directions, the one in which the missing band's figure improves
    // on a small probe first.
    double first = -1;
    double best_gain = -HUGE_VAL;
    for (const double d : {1.0, -1.0}) {
        const double m = margin + d * 1e-3;
        if (m < 0 || m > 1) continue;
        try_design(a, scheme, order, m, probe, fragile);
        if (!probe.made) continue;
        const double gain = pass_missed ? typed.figures.pass_loss - probe.figures.pass_loss
                                        : probe.figures.stop_attn - typed.figures.stop_attn;
        if (gain > best_gain) best_gain = gain, first = d;
    }
    for (const double direction : {first, -first}) {
        const double room = direction > 0 ? 1 - margin : margin;
        if (!(room > 0)) continue;
        double missed = 0, met = -1;
        for (double step = room * 1e-7; step <= room * 1.0000001; step *= 10) {
            const double move = std::fmin(step, room);
            if (try_design(a, scheme, order, margin + direction * move, probe, fragile)) {
                met = move;
                break;
            }
            missed = move;
            if (move == room) break;
        }
        if (met < 0) continue;
        for (int i = 0; i < 30 && met - missed > 1e-9; ++i) {
            const double mid = (missed + met) / 2;
            if (try_design(a, scheme, order, margin + direction * mid, probe, fragile))
                met = mid;
            else
                missed = mid;
        }
        // The margin used, as the shortest decimal on the meeting side that
        // still meets: the note prints it, and typing it designs the same.
        const double exact = margin + direction * met;
        for (int decimals = 1; decimals <= 15; ++decimals) {
            const double scale = std::pow(10.0, decimals);
            const double m = std::fmin(
                1, std::fmax(0, (direction > 0 ? std::ceil(exact * scale) : std::floor(exact * scale)) / scale));
            if ((m - margin) * direction <= room && try_design(a, scheme, order, m, best)) return true;
        }
        if (try_design(a, scheme, order, exact, best)) return true;
    }
    return false;
}

}  // namespace

bool report_holds(const lattice& l, const tolerance& scheme, const achieved& a, achieved& shift) {
    shift = figure_shift(l, scheme, PRINTED_UNIT);
    return meets_despite(a, shift, scheme);
}

int climb_ladder(const accurate_scheme& a, const tolerance& scheme, int seed_order, int minimal, double margin,
                 ladder_design& found) {
    const int first = seed_order > 0 ? seed_order : minimal;
    // The margin moves nothing in a half-band design of these two.
    const bool margin_moves = !a.birec || a.kind == FILTER_CHEBY;
    ladder_design t{}, moved{};
    // Where none is found: the first design that met the scheme though its
    // report could not carry it, else the one that came nearest.
    ladder_design nearest{}, fragile{};
    double best_shortfall = HUGE_VAL;
    found = ladder_design{};
    for (int order = first; order <= MAX_ORDER; order += 2) {
        if (try_design(a, scheme, order, margin, t, &fragile)) {
            found = t;
            found.uncarried = fragile.made ? fragile.order : 0;
            return order == first ? 2 : 4;
        }
        if (!t.made) continue;
        const double miss = shortfall(t.figures, scheme);
        if (miss < best_shortfall) {
            best_shortfall = miss;
            nearest = t;
        }
        if (order >= minimal && margin_moves && move_margin(a, scheme, order, margin, t, moved, &fragile)) {
            found = moved;
            found.uncarried = fragile.made && fragile.order < order ? fragile.order : 0;
            return order == first ? 3 : 4;
        }
    }
    found = fragile.made ? fragile : nearest;
    return 0;
}

}  // namespace wdf
