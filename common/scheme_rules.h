// The rules a tolerance scheme must meet to describe a filter at all,
// written once for the designer's answers and wdf_response's options. Each
// caller names the quantity that failed in its own terms (the answer or the
// option) and keeps its own order and its own further rules.
#pragma once

namespace wdf {

// The figures of a scheme as typed: a high-pass has its stop band below its
// pass band.
struct scheme_numbers {
    double fs, pass, stop, ripple, atten;
    bool highpass;
};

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

// False with the first rule of `parts` that `n` breaks in `f`.
bool check_scheme_rules(const scheme_numbers& n, unsigned parts, scheme_fault& f);

}  // namespace wdf
