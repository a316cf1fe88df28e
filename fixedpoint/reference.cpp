/*
 * Runs the lattice's signal flow in double, one sample a call, carrying the recursion in delay_.
 * An error set through arith() enters during a step, and step_after and state_size_after then
 * visit only the sections it can reach. That shortcut needs all other delays at zero, as reset
 * leaves them.
 */
#include "fixedpoint/reference.h"

#include <cmath>

#include "fixedpoint/signal_flow.h"
#include "realization/lattice_sections.h"

namespace wdf {

// Only a reference to l is kept, so l must outlive this object.
reference_lattice::reference_lattice(const lattice_words& l) : l_(l), arith_{}, delay_{} {
    // Zero would name adaptor 0 as the source.
    arith_.source = -1;
    for (int i = 0; i < l.order; ++i)
        arith_.alpha[i] = static_cast<double>(l.adaptor[i].word) / static_cast<double>(std::int64_t{1} << l.bits);
}

// Clears the delays alone; the source, injected error and record pointer stay set.
void reference_lattice::reset() {
    for (double& d : delay_) d = 0;
}

void reference_lattice::step(double x, double& lp, double& hp) {
    double a1 = 0, a2 = 0;
    branch_step(l_, arith_, delay_, x, a1, a2);
    lp = (a1 + a2) / 2;
    hp = (a1 - a2) / 2;
}

void reference_lattice::step_after(int source, double& lp, double& hp) {
    const int first = section_of_adaptor(source);
    const int branch = first == 0 ? 1 : branch_of_section(first);
    double a = 0;
    if (first == 0) a = first_order_step(l_, arith_, delay_, 0.0);
    for_each_section(l_.order, branch, [&](int i) {
        if (i >= first) a = section_step(l_, i, arith_, delay_, a);
    });
    // A branch 2 value of 1 gives lp 0.5 and hp -0.5.
    const double a1 = branch == 1 ? a : 0.0, a2 = branch == 1 ? 0.0 : a;
    lp = (a1 + a2) / 2;
    hp = (a1 - a2) / 2;
}

double reference_lattice::state_size() const {
    double s = 0;
    for (int i = 0; i < l_.order; ++i) s += std::fabs(delay_[i]);
    return s;
}

double reference_lattice::state_size_after(int source) const {
    // In index order, as state_size adds them: only zeros are left out.
    const int first = section_of_adaptor(source);
    const int branch = first == 0 ? 1 : branch_of_section(first);
    double s = branch == 1 && first == 0 ? std::fabs(delay_[0]) : 0.0;
    // Section 0 is already in s, so the loop then starts at 1.
    for (int i = first == 0 ? 1 : first; i <= section_count(l_.order); ++i)
        if (branch_of_section(i) == branch) {
            s += std::fabs(delay_[outer_adaptor(i)]);
            s += std::fabs(delay_[inner_adaptor(i)]);
        }
    return s;
}

}  // namespace wdf
