#include "realization/realization.h"

namespace wdf {

void assign_adaptors(design_state& s) {
    const int n = static_cast<int>(s.N);
    for (int i = 0; i < n; ++i) {
        s.value = s.gamma[i];
        const double gamma = s.value;
        int type = 0;
        double alpha = gamma;
        if (gamma > 0.5 && gamma < 1) {
            type = 1;
            alpha = 1 - gamma;
        } else if (gamma > 0 && gamma <= 0.5) {
            type = 2;
        } else if (gamma >= -0.5 && gamma < 0) {
            // -0.5 itself lies in neither open range; like +0.5 for type 2 it
            // joins the range nearer zero, so types 2 and 3 together cover
            // magnitudes up to 0.5 and alpha stays within (0, 0.5].
            type = 3;
            alpha = -gamma;
        } else if (gamma > -1 && gamma < -0.5) {
            type = 4;
            alpha = 1 + gamma;
        }
        store(s.value, alpha);
        s.adaptor_type[i] = type;
        s.alpha[i] = s.value;
    }
}

}  // namespace wdf
