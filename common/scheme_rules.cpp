/*
 * Checks a tolerance scheme part by part and stops at the first broken rule. Each failure goes
 * through broken, which fills the caller's fault record with the quantity, the expected text, the
 * value read and the limits; a scheme that passes leaves the record untouched.
 */
#include "common/scheme_rules.h"

#include "common/messages.h"

namespace wdf {

namespace {

bool broken(scheme_fault& f, scheme_quantity q, const char* expected, double read, double limit1 = 0,
            double limit2 = 0) {
    f = scheme_fault{q, expected, read, limit1, limit2};
    return false;
}

// Written so that a NaN breaks every rule.
bool below_nyquist(double freq, double fs) { return freq > 0 && 2 * freq < fs; }

}  // namespace

bool check_scheme_rules(const scheme_numbers& n, unsigned parts, scheme_fault& f) {
    // Negated comparisons here and below refuse a NaN, which `n.fs <= 0` would let through.
    if ((parts & SCHEME_SAMPLING_PART) && !(n.fs > 0)) return broken(f, SCHEME_SAMPLING, EXPECT_POSITIVE, n.fs);
    if (parts & SCHEME_EDGES_PART) {
        // Only the message uses this half: with fs 48000, an edge of 24000 fails because 2 * 24000
        // is not below 48000.
        const double half = n.fs / 2;
        if (!below_nyquist(n.pass, n.fs)) return broken(f, SCHEME_PASS_EDGE, EXPECT_BELOW_NYQUIST, n.pass, half);
        if (!below_nyquist(n.stop, n.fs)) return broken(f, SCHEME_STOP_EDGE, EXPECT_BELOW_NYQUIST, n.stop, half);
        if (n.highpass && !(n.stop < n.pass))
            return broken(f, SCHEME_STOP_EDGE, EXPECT_BELOW_PASS_EDGE, n.stop, n.pass);
        if (!n.highpass && !(n.stop > n.pass))
            return broken(f, SCHEME_STOP_EDGE, EXPECT_ABOVE_PASS_EDGE, n.stop, n.pass);
    }
    if (parts & SCHEME_FIGURES_PART) {
        if (!(n.ripple > 0)) return broken(f, SCHEME_RIPPLE, EXPECT_POSITIVE, n.ripple);
        if (!(n.atten > n.ripple)) return broken(f, SCHEME_ATTENUATION, EXPECT_ABOVE_RIPPLE, n.atten, n.ripple);
    }
    return true;
}

}  // namespace wdf
