/*
 * Turns gamma coefficients into adaptor types with alpha multipliers, and back. assign_adaptors
 * runs adaptor_of on the first N coefficients of the design state; adaptor_of picks the type from
 * ADAPTOR_RANGE and gamma_from_adaptor undoes the mapping. The formulas in both switches must
 * agree with that table.
 */
#include "realization/realization.h"

#include <cstdio>

namespace wdf {

namespace {

bool in_range(const adaptor_range& r, double gamma) {
    return (r.low_closed ? gamma >= r.low : gamma > r.low) && (r.high_closed ? gamma <= r.high : gamma < r.high);
}

}  // namespace

void format_adaptor_range(char* out, std::size_t size, int type) {
    const adaptor_range& r = ADAPTOR_RANGE[type];
    if (type == 0) {
        std::snprintf(out, size, "gamma %g", r.low);
        return;
    }
    std::snprintf(out, size, "%g %s gamma %s %g", r.low, r.low_closed ? "<=" : "<", r.high_closed ? "<=" : "<",
                  r.high);
}

// -0.5 itself lies in type 3's range: like +0.5 for type 2 it joins the
// range nearer zero, so types 2 and 3 together cover magnitudes up to 0.5
// and alpha stays within (0, 0.5].
int adaptor_of(double gamma, double& alpha) {
    // The ranges of types 1 to 4 do not overlap, so at most one matches: gamma -0.75 gives type 4
    // and alpha 0.25. Gamma 0, 1 or NaN matches none and stays type 0.
    int type = 0;
    for (int t = 1; t < ADAPTOR_TYPES; ++t)
        if (in_range(ADAPTOR_RANGE[t], gamma)) type = t;
    switch (type) {
        case 1: alpha = 1 - gamma; break;
        case 3: alpha = -gamma; break;
        case 4: alpha = 1 + gamma; break;
        default: alpha = gamma; break;
    }
    return type;
}

double gamma_from_adaptor(int type, double alpha) {
    switch (type) {
        case 1: return 1 - alpha;
        case 2: return alpha;
        case 3: return -alpha;
        case 4: return alpha - 1;
        default: return alpha;
    }
}

void assign_adaptors(design_state& s) {
    const int n = static_cast<int>(s.N);
    for (int i = 0; i < n; ++i) {
        double alpha = 0;
        // A wide design also keeps the unrounded alpha, because expand_binary takes its digits
        // from alpha_wide then.
        if (s.wide) {
            s.adaptor_type[i] = adaptor_of(s.gamma_wide[i], alpha);
            s.alpha_wide[i] = alpha;
            store(s.alpha[i], alpha);
            continue;
        }
        s.value = s.gamma[i];
        s.adaptor_type[i] = adaptor_of(s.value, alpha);
        store(s.value, alpha);
        s.alpha[i] = s.value;
    }
}

}  // namespace wdf
