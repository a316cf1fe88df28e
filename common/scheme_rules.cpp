/*
 * Tests a tolerance scheme part by part and stops at the first broken rule, whose quantity,
 * expectation and limits go into the caller's fault record; on success that record is left
 * untouched. Comparisons are negated so that a NaN is refused.
 */
#include "common/scheme_rules.h"

#include "common/messages.h"

namespace wdf {

namespace {

bool broken(scheme_fault& f, scheme_quantity q, const char* expected, double read, double limit1 = 0,
            double limit2 = 0) {
    // Only the pointer `expected` is stored, so its text must outlive the fault.
    f = scheme_fault{q, expected, read, limit1, limit2};
    return false;
}

// Written so that a NaN breaks every rule.
bool below_nyquist(double freq, double fs) { return freq > 0 && 2 * freq < fs; }

}  // namespace

bool check_scheme_rules(const tolerance& t, unsigned parts, scheme_fault& f) {
    if ((parts & SCHEME_SAMPLING_PART) && !(t.freq_sampling > 0)) return broken(f, SCHEME_SAMPLING, EXPECT_POSITIVE, t.freq_sampling);
    if (parts & SCHEME_EDGES_PART) {
        // For a sampling frequency of 48000 the limit shown is 24000, and an edge of exactly 24000
        // is refused. Without the sampling part, a frequency of 0 fails here at the pass edge.
        const double half = t.freq_sampling / 2;
        if (!below_nyquist(t.freq_pass, t.freq_sampling)) return broken(f, SCHEME_PASS_EDGE, EXPECT_BELOW_NYQUIST, t.freq_pass, half);
        if (!below_nyquist(t.freq_stop, t.freq_sampling)) return broken(f, SCHEME_STOP_EDGE, EXPECT_BELOW_NYQUIST, t.freq_stop, half);
        if (t.highpass && !(t.freq_stop < t.freq_pass))
            return broken(f, SCHEME_STOP_EDGE, EXPECT_BELOW_PASS_EDGE, t.freq_stop, t.freq_pass);
        if (!t.highpass && !(t.freq_stop > t.freq_pass))
            return broken(f, SCHEME_STOP_EDGE, EXPECT_ABOVE_PASS_EDGE, t.freq_stop, t.freq_pass);
    }
    if (parts & SCHEME_FIGURES_PART) {
        if (!(t.attn_pass > 0)) return broken(f, SCHEME_RIPPLE, EXPECT_POSITIVE, t.attn_pass);
        if (!(t.attn_stop > t.attn_pass)) return broken(f, SCHEME_ATTENUATION, EXPECT_ABOVE_RIPPLE, t.attn_stop, t.attn_pass);
    }
    return true;
}

}  // namespace wdf
