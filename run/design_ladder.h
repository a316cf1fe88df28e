// The design ladder: where the single-precision closed-form design misses
// the typed scheme (or gives none), the accurate design (approximation/
// accurate.h) of the same order; then, where the spare selectivity of that
// order allows, the same with its margin moved inward as little as needed;
// then the next odd orders up to MAX_ORDER. Each design is judged by its
// gammas as the report prints them.
#pragma once

#include "analysis/scheme_measure.h"
#include "approximation/accurate.h"

namespace wdf {

// A design the ladder tried: order, margin, gammas (15 decimals) and what
// they achieve against the scheme.
struct ladder_design {
    int order;
    double margin;
    bool made;  // the gammas came out, each of magnitude below 1
    achieved figures;
    bool holds;       // it meets the scheme with every printed gamma a unit of its last decimal off
    achieved shift;   // how far such units can move the figures (where it meets)
    int uncarried;    // the lowest order below it whose design met the scheme though its report could not carry it
    double gamma[GAMMA_CAPACITY];     // as the report prints them, read back
    double residual[GAMMA_CAPACITY];  // what each misses of its printed decimal
};

// Whether a report carries a design: the figures `a` of its printed gammas
// `l` meet the scheme even with every gamma a unit of its last decimal
// off, the worst way (`shift` says how far the figures can move). Where the
// poles crowd against z = 1 or z = -1 fifteen decimals may not hold them.
bool report_holds(const lattice& l, const tolerance& scheme, const achieved& a, achieved& shift);

// The first design that meets `scheme`, in the ladder's order, starting at
// `seed_order` (0 when the single-precision design gave none: then at
// `minimal`, the order of the degree equation) with the typed `margin`.
// Returns its step: 2 (the same order, the typed margin), 3 (the same order,
// the margin moved) or 4 (a higher order); 0 when none up to MAX_ORDER
// meets (a design whose report cannot carry it does not), with `found` the
// design that came nearest.
int climb_ladder(const accurate_scheme& a, const tolerance& scheme, int seed_order, int minimal, double margin,
                 ladder_design& found);

}  // namespace wdf
