// The rules a tolerance scheme must meet to describe a filter at all,
// written once for the designer's answers and wdf_response's options. Each
// caller names the quantity that failed in its own terms (the answer or the
// option) and keeps its own order and its own further rules.
#pragma once

namespace wdf {

// A tolerance scheme in the user's terms, as typed: for a high-pass the stop
// band lies below the pass band. The one scheme of every rule, check and
// figure.
struct tolerance {
    double freq_pass, freq_stop, freq_sampling;
    double attn_pass, attn_stop;
    bool highpass;
};

// A half-band filter's edges add up to half the sampling frequency: an edge
// is bounded by the mirror of its partner about a quarter of it, from above
// for a band below the transition (a low-pass's pass band edge, or the stop
// band edge of the low-pass the designer works with) and from below for a
// high-pass's pass band edge. The same rule in every precision.
template <class T>
T mirror_bounded(T sampling, T partner, T edge, bool from_below = false) {
    const T mirror = sampling / 2 - partner;
    return from_below ? (mirror > edge ? mirror : edge) : (mirror < edge ? mirror : edge);
}

enum scheme_quantity : int { SCHEME_SAMPLING, SCHEME_PASS_EDGE, SCHEME_STOP_EDGE, SCHEME_RIPPLE, SCHEME_ATTENUATION };

// The first rule broken: which quantity, what was expected of it (up to two
// "%s", filled with the limits) and the value read.
struct scheme_fault {
    scheme_quantity quantity;
    const char* expected;
    double read, limit1, limit2;
};

// The parts of the rules, checked in this order where asked for.
enum scheme_part : unsigned {
    SCHEME_SAMPLING_PART = 1,  // a sampling frequency above 0
    SCHEME_EDGES_PART = 2,     // edges above 0 and below half of it, the stop band on the side of the response
    SCHEME_FIGURES_PART = 4,   // a ripple above 0, an attenuation above the ripple
    SCHEME_ALL_PARTS = 7,
};

// False with the first rule of `parts` that `t` breaks in `f`.
bool check_scheme_rules(const tolerance& t, unsigned parts, scheme_fault& f);

}  // namespace wdf
