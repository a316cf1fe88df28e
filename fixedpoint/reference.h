// The same lattice in double precision, with the words' exact alphas: the
// reference the bit-true model is measured against, and the impulse
// responses its gains come from. Values are in units of the data word's LSB,
// so the figures are scale-free.
#pragma once

#include "fixedpoint/lattice_words.h"

namespace wdf {

// Sums over an impulse response h of one adaptor output.
struct signal_gain {
    double l1;        // sum |h|: the largest gain for any input within full scale
    double positive;  // sum of the positive h
    double negative;  // sum of |h| over the negative h
};

// An error source of the quantization: the product of one adaptor, or
// one or both of its output waves.
enum error_site : int {
    SITE_PRODUCT = 0,
    SITE_B1 = 1,
    SITE_B2 = 2,
    SITE_BOTH_WAVES = 3,  // the same error added to b1 and b2
};

struct double_arith {
    using value = double;
    double alpha[GAMMA_CAPACITY];
    int source;       // the adaptor an error is added to this sample, or -1
    error_site site;  // where in it
    double injected;  // that error
    signal_gain (*record)[2];  // where each adaptor output's sums go, or null
    bool record_signs;         // the sums of the positive and of the negative h too, not l1 alone

    value product(int i, value d) const {
        return alpha[i] * d + (i == source && site == SITE_PRODUCT ? injected : 0.0);
    }
    static value widen(value a) { return a; }
    value wave(int i, int port, value v) {
        if (i == source && (site & port) != 0) v += injected;
        if (record) {
            signal_gain& g = record[i][port - 1];
            g.l1 += v < 0 ? -v : v;
            if (record_signs) (v > 0 ? g.positive : g.negative) += v < 0 ? -v : v;
        }
        return v;
    }
};

class reference_lattice {
public:
    explicit reference_lattice(const lattice_words& l);

    void reset();
    // Outputs (A1 + A2) / 2 and (A1 - A2) / 2 of one input sample.
    void step(double x, double& lp, double& hp);
    // The same for an input of zero when nothing but an error injected at
    // adaptor `source` has ever entered the lattice: the other branch and
    // the sections before the source's in its own are at rest, so zero in
    // gives zero out there, and only the rest is run. The same numbers as
    // step(0, lp, hp), in a quarter of the work on average.
    void step_after(int source, double& lp, double& hp);

    double* delays() { return delay_; }
    double_arith& arith() { return arith_; }
    // Sum of |delay|: zero once the response has died away.
    double state_size() const;
    // The same sum over the delays step_after(source) can reach, the others
    // being zero: the same number.
    double state_size_after(int source) const;

private:
    const lattice_words& l_;
    double_arith arith_;
    double delay_[GAMMA_CAPACITY];
};

}  // namespace wdf
