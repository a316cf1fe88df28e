// The lattice's signal flow, written once for every arithmetic that runs it:
// the bit-true integers of the hardware, the double-precision reference, the
// builder of the hardware netlist (fixedpoint/netlist.h) and the serial
// module's schedule.
//
// An arithmetic `A` has a value type `A::value` with + and -, and
//   value product(int adaptor, value d)   alpha * d as the hardware forms it
//   value widen(value a)                  a signal at the product's precision
//   value wave(int adaptor, int port, value raw)
//       an adaptor output b1 or b2 from its value at the product's
//       precision, quantized (where the waves are) and limited
// An arithmetic that quantizes the product returns it at the signals'
// precision and widens nothing; one that quantizes the waves keeps the
// product exact and widens the signals to meet it.
// Each two-port adaptor has one multiplier: with d = a2 - a1,
//   type 1 (gamma = 1 - alpha): b2 = a2 - alpha d, b1 = b2 + d
//   type 2 (gamma = alpha):     b1 = a2 + alpha d, b2 = a1 + alpha d
//   type 3 (gamma = -alpha):    b1 = a2 - alpha d, b2 = a1 - alpha d
//   type 4 (gamma = alpha - 1): b1 = a1 + alpha d, b2 = b1 - d
//   type 0 (gamma = 0):         b1 = a2, b2 = a1
// each the symmetric adaptor b1 = -gamma a1 + (1 + gamma) a2,
// b2 = (1 - gamma) a1 + gamma a2. For types 1 and 4 the second output is
// formed from the first at full precision, before either is quantized.
// An alpha of zero leaves no multiplier: types 2 and 3 are then a crossing
// like type 0, type 1 is gamma 1 (b2 = a2, b1 = a2 + d) and type 4 gamma -1
// (b1 = a1, b2 = a1 - d); a zero product would change none of the sums.
// An arithmetic sees an adaptor's operations in this order: d = a2 - a1
// first (where there is one), then the product (where there is one), then
// the sums of wave 1 and wave 1 itself, the rest of wave 2's and wave 2.
#pragma once

#include "fixedpoint/lattice_words.h"
#include "realization/lattice_sections.h"

namespace wdf {

template <class V>
struct wave_pair {
    V b1, b2;
};

// Whether the adaptor is a plain crossing of its ports (gamma 0).
inline bool is_crossing(const adaptor_word& w) { return w.type == 0 || (w.word == 0 && (w.type == 2 || w.type == 3)); }

// An adaptor without a multiplier: a crossing, or gamma 1 or -1.
template <class A>
#if defined(__GNUC__)
__attribute__((noinline))
#endif
wave_pair<typename A::value> unmultiplied_waves(const adaptor_word& w, int i, A& ar, typename A::value a1,
                                                typename A::value a2) {
    using V = typename A::value;
    if (is_crossing(w)) return {ar.wave(i, 1, ar.widen(a2)), ar.wave(i, 2, ar.widen(a1))};
    const V d = a2 - a1;
    if (w.type == 1) return {ar.wave(i, 1, ar.widen(a2) + ar.widen(d)), ar.wave(i, 2, ar.widen(a2))};
    return {ar.wave(i, 1, ar.widen(a1)), ar.wave(i, 2, ar.widen(a1) - ar.widen(d))};
}

template <class A>
inline wave_pair<typename A::value> adaptor_waves(const adaptor_word& w, int i, A& ar, typename A::value a1,
                                                   typename A::value a2) {
    using V = typename A::value;
    if (w.word == 0 || w.type == 0) return unmultiplied_waves(w, i, ar, a1, a2);
    const V d = a2 - a1;
    const V q = ar.product(i, d);
    switch (w.type) {
        case 1: {
            const V b2 = ar.widen(a2) - q;
            return {ar.wave(i, 1, b2 + ar.widen(d)), ar.wave(i, 2, b2)};
        }
        case 2: return {ar.wave(i, 1, ar.widen(a2) + q), ar.wave(i, 2, ar.widen(a1) + q)};
        case 3: return {ar.wave(i, 1, ar.widen(a2) - q), ar.wave(i, 2, ar.widen(a1) - q)};
        default: {
            const V b1 = ar.widen(a1) + q;
            return {ar.wave(i, 1, b1), ar.wave(i, 2, b1 - ar.widen(d))};
        }
    }
}

// Delay k belongs to adaptor k: adaptor 0's port 2, the delay between
// adaptor 2i-1's b2 and adaptor 2i's a1, and adaptor 2i's port 2.

// The first-order section: adaptor 0, its port 2 closed by a delay.
template <class A>
inline typename A::value first_order_step(const lattice_words& l, A& ar, typename A::value* delay,
                                          typename A::value x) {
    const auto w = adaptor_waves(l.adaptor[0], 0, ar, x, delay[0]);
    delay[0] = w.b2;
    return w.b1;
}

// Second-order section i: its inner adaptor reads both its delays, its b1
// is the outer adaptor's a2; the outer adaptor takes the section input at
// a1 and gives the section output at b1.
template <class A>
inline typename A::value section_step(const lattice_words& l, int i, A& ar, typename A::value* delay,
                                      typename A::value x) {
    const int outer = outer_adaptor(i), inner = inner_adaptor(i);
    const auto in = adaptor_waves(l.adaptor[inner], inner, ar, delay[outer], delay[inner]);
    const auto out = adaptor_waves(l.adaptor[outer], outer, ar, x, in.b1);
    delay[outer] = out.b2;
    delay[inner] = in.b2;
    return out.b1;
}

// One branch of one sample: its sections in turn from the input x.
template <class A>
inline typename A::value branch_step(const lattice_words& l, int branch, A& ar, typename A::value* delay,
                                     typename A::value x) {
    typename A::value a = branch == 1 ? first_order_step(l, ar, delay, x) : x;
    for_each_section(l.order, branch, [&](int i) { a = section_step(l, i, ar, delay, a); });
    return a;
}

// A half-band lattice at half its rate (the polyphase form). Its
// first-order section is a plain delay and every section's inner adaptor a
// crossing, so a section's two delays hold alternate samples of its outer
// adaptor's b2, read back at a2 two samples later: over the samples of one
// phase, the outer adaptor with its port 2 closed by a single delay.
// `delay` is the section's one delay of the low rate.
template <class A>
inline typename A::value half_rate_section_step(const lattice_words& l, int i, A& ar, typename A::value& delay,
                                                typename A::value x) {
    const auto out = adaptor_waves(l.adaptor[outer_adaptor(i)], outer_adaptor(i), ar, x, delay);
    delay = out.b2;
    return out.b1;
}

// One branch of the half-band lattice at half the rate, without branch 1's
// first-order delay (the phase it takes its samples from): `delay[i]` is
// section i's.
template <class A>
inline typename A::value half_rate_branch_step(const lattice_words& l, int branch, A& ar, typename A::value* delay,
                                               typename A::value x) {
    typename A::value a = x;
    for_each_section(l.order, branch, [&](int i) { a = half_rate_section_step(l, i, ar, delay[i], a); });
    return a;
}

// One sample through both branches.
template <class A>
inline void branch_step(const lattice_words& l, A& ar, typename A::value* delay, typename A::value x,
                        typename A::value& a1, typename A::value& a2) {
    a1 = branch_step(l, 1, ar, delay, x);
    a2 = branch_step(l, 2, ar, delay, x);
}

}  // namespace wdf
