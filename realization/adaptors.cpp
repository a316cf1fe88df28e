#include "realization/realization.h"

namespace wdf {

int adaptor_of(double gamma, double& alpha) {
    alpha = gamma;
    if (gamma > 0.5 && gamma < 1) {
        alpha = 1 - gamma;
        return 1;
    }
    if (gamma > 0 && gamma <= 0.5) return 2;
    if (gamma >= -0.5 && gamma < 0) {
        // -0.5 itself lies in neither open range; like +0.5 for type 2 it
        // joins the range nearer zero, so types 2 and 3 together cover
        // magnitudes up to 0.5 and alpha stays within (0, 0.5].
        alpha = -gamma;
        return 3;
    }
    if (gamma > -1 && gamma < -0.5) {
        alpha = 1 + gamma;
        return 4;
    }
    return 0;
}

void assign_adaptors(design_state& s) {
    const int n = static_cast<int>(s.N);
    for (int i = 0; i < n; ++i) {
        double alpha = 0;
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
