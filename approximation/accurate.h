// The three approximations computed accurately: from the answers as typed,
// with the true pi, in long double, the elliptic functions to full precision
// (Landen's transformation), the order from the exact degree equation. The
// closed-form single-precision chains are the design of record; this one is
// what the run falls back to where their digits do not meet the scheme.
#pragma once

#include "common/design_state.h"

namespace wdf {

// The low-pass prototype of a run in the design's terms: warped band edges,
// ripple factors and the margin's weight (a normal-structure high-pass is
// the power complement of a low-pass with its ripple factors exchanged and
// inverted, so the margin acts the other way round on it).
struct accurate_scheme {
    int kind;                      // FILTER_BUTTER, FILTER_CHEBY or FILTER_ELLIP
    bool birec;
    long double phi_pass, phi_stop;  // tan(pi f / f_sampling) of the prototype's edges
    long double phi_gap;           // phi_stop - phi_pass, formed without cancellation
    long double epsilon_pass, epsilon_stop;
    bool margin_reversed;          // weight = 1 - margin
};

accurate_scheme accurate_scheme_of(const design_state& s);

// The smallest odd order whose design meets the prototype's figures exactly
// (the degree equation); ORDER_UNBOUNDED for one of a billion or more (or
// none: edges or figures that cannot be told apart).
constexpr int ORDER_UNBOUNDED = 1000000000;
int accurate_order(const accurate_scheme& a);

// The gammas of the design of order `order` (odd, 1 to MAX_ORDER) with the
// typed design margin `margin` (0 to 1, in the dialogue's sense), rounded to
// double. False when the order leaves no spare selectivity to place or a
// gamma does not come out of magnitude below 1.
bool design_accurate(const accurate_scheme& a, int order, double margin, double gamma[]);

}  // namespace wdf
