// Where each adaptor of the odd-order lattice sits: adaptor 0 is the
// first-order section, adaptors 2i-1 (outer) and 2i (inner) second-order
// section i. Branch one holds the first-order section and then sections
// 2, 4, ...; branch two sections 1, 3, 5, .... The low-pass output is
// (A1 + A2) / 2, the high-pass output (A1 - A2) / 2.
#pragma once

namespace wdf {

// The second-order sections of a lattice of `order` adaptors.
constexpr int section_count(int order) { return (order - 1) / 2; }

// The branch (1 or 2) second-order section i belongs to.
constexpr int branch_of_section(int i) { return i % 2 == 0 ? 1 : 2; }

// Section i's outer adaptor takes the section's input at port 1 and gives
// its output at b1; its inner adaptor closes delay 2i at port 2, and its b1
// is the outer adaptor's a2.
constexpr int outer_adaptor(int i) { return 2 * i - 1; }
constexpr int inner_adaptor(int i) { return 2 * i; }

// The section adaptor i belongs to: 0 for adaptor 0, the first-order one.
constexpr int section_of_adaptor(int i) { return (i + 1) / 2; }

// Whether adaptor i closes its own delay at port 2: adaptor 0 and every
// section's inner adaptor.
constexpr bool closes_own_delay(int i) { return i % 2 == 0; }

// Calls f(i) for each second-order section i of branch `branch` (1 or 2),
// in the order the signal passes them.
template <class F>
void for_each_section(int order, int branch, F f) {
    for (int i = branch == 1 ? 2 : 1; i <= section_count(order); i += 2) f(i);
}

// A second-order section's denominator D(z) = 1 + d1 z^-1 + d2 z^-2 from
// its outer and inner gammas: d1 = gamma2 (gamma1 - 1), d2 = -gamma1.
struct section_denominator {
    double d1, d2;
};
inline section_denominator denominator_of_section(double gamma1, double gamma2) {
    return section_denominator{gamma2 * (gamma1 - 1), -gamma1};
}

}  // namespace wdf
