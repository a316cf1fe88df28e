#include "fixedpoint/reference.h"

#include <cmath>

#include "fixedpoint/signal_flow.h"

namespace wdf {

reference_lattice::reference_lattice(const lattice_words& l) : l_(l), arith_{}, delay_{} {
    arith_.source = -1;
    for (int i = 0; i < l.order; ++i)
        arith_.alpha[i] = static_cast<double>(l.adaptor[i].word) / static_cast<double>(std::int64_t{1} << l.bits);
}

void reference_lattice::reset() {
    for (double& d : delay_) d = 0;
}

void reference_lattice::step(double x, double& lp, double& hp) {
    double a1 = 0, a2 = 0;
    branch_step(l_, arith_, delay_, x, a1, a2);
    lp = (a1 + a2) / 2;
    hp = (a1 - a2) / 2;
}

double reference_lattice::state_size() const {
    double s = 0;
    for (int i = 0; i < l_.order; ++i) s += std::fabs(delay_[i]);
    return s;
}

}  // namespace wdf
