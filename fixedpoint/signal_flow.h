// The lattice's signal flow, written once for every arithmetic that runs it:
// the bit-true integers of the hardware and the double-precision reference.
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
#pragma once

#include "fixedpoint/lattice_words.h"

namespace wdf {

template <class V>
struct wave_pair {
    V b1, b2;
};

template <class A>
inline wave_pair<typename A::value> adaptor_waves(const adaptor_word& w, int i, A& ar, typename A::value a1,
                                                   typename A::value a2) {
    using V = typename A::value;
    if (w.type == 0) return {ar.wave(i, 1, ar.widen(a2)), ar.wave(i, 2, ar.widen(a1))};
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

// Second-order section i: adaptor 2i reads both its delays, its b1 is
// adaptor 2i-1's a2; adaptor 2i-1 takes the section input at a1 and gives
// the section output at b1.
template <class A>
inline typename A::value section_step(const lattice_words& l, int i, A& ar, typename A::value* delay,
                                      typename A::value x) {
    const int outer = 2 * i - 1, inner = 2 * i;
    const auto in = adaptor_waves(l.adaptor[inner], inner, ar, delay[outer], delay[inner]);
    const auto out = adaptor_waves(l.adaptor[outer], outer, ar, x, in.b1);
    delay[outer] = out.b2;
    delay[inner] = in.b2;
    return out.b1;
}

// One sample through both branches: branch one is the first-order section
// and sections 2, 4, ..., branch two sections 1, 3, 5, ....
template <class A>
inline void branch_step(const lattice_words& l, A& ar, typename A::value* delay, typename A::value x,
                        typename A::value& a1, typename A::value& a2) {
    const int sections = (l.order - 1) / 2;
    a1 = first_order_step(l, ar, delay, x);
    for (int i = 2; i <= sections; i += 2) a1 = section_step(l, i, ar, delay, a1);
    a2 = x;
    for (int i = 1; i <= sections; i += 2) a2 = section_step(l, i, ar, delay, a2);
}

}  // namespace wdf
