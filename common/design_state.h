// The one record of a design run. Every stage is a plain function over it:
// it reads what earlier stages filled and fills its own fields. Numeric
// fields are single precision (int where noted); a value is rounded to float
// at the moment it is stored, formulas are evaluated in double.
//
// The field names are the record's documented names, short and terse as they
// are (temp1, a, b, c_csd ...): the stages, their comments and the design
// notes all use them, so they are kept rather than renamed. Some fields are
// only the scratch of a stage's loop and mean nothing once it has run:
// temp_freq (the band edge exchange), value (the adaptor loop), num_frac,
// temp1 to temp5, a, b and c_csd (the word expansion and recoding).
#pragma once

#include <cstdio>

namespace wdf {

// Capacities of the fixed arrays.
constexpr int GAMMA_CAPACITY = 100;  // so the order is at most 99
constexpr int MAX_ORDER = 99;
constexpr int ROW_DIGITS = 30;       // integer digit and up to 29 fraction digits
constexpr int MAX_FRAC_BITS = 29;
constexpr int WORD_CAPACITY = 9;     // characters of a typed word
constexpr int ANSWER_COUNT = 10;     // the dialogue's answers

// The angle constant: bit pattern 0x40490FDA (3.1415925), one unit in the
// last place below the float nearest to pi (0x40490FDB). It is the constant
// the reports of this design procedure have always been computed with, and
// every angle of the design is formed with it: the nearest float would
// change the last digits of most stored reports and golden files.
constexpr float PI = 0x1.921fb4p+1f;

// Approximation selected from the typed design name.
enum filter_kind : int {
    FILTER_BUTTER = 0,
    FILTER_CHEBY = 1,
    FILTER_ELLIP = 2,
    FILTER_NONE = -1,
};

// Why a stage could not produce a correct design. The run turns these into
// messages; the stages only record the cause and the value that shows it.
enum refusal_kind : int {
    REFUSE_NONE = 0,
    REFUSE_ORDER_LIMIT,      // the scheme needs an order above MAX_ORDER
    REFUSE_ORDER_UNBOUNDED,  // the order estimate is not a finite number
    REFUSE_COEFFICIENT,      // a gamma is not finite or has magnitude 1 or more
    REFUSE_ANSWER,           // a typed answer makes no filter (message already given)
    REFUSE_SCHEME_MISSED,    // the design misses its scheme (message already given)
    REFUSE_REPORT_PRECISION, // no design that meets it fits the report's decimals (message already given)
};

struct design_state {
    // Dialogue answers.
    char response_type[WORD_CAPACITY + 1];
    char design_name[WORD_CAPACITY + 1];
    char structure_name[WORD_CAPACITY + 1];
    float freq_pass, freq_stop, freq_sampling;
    float attn_pass, attn_stop;
    float design_mar;
    int frac_bit_len;

    // The same six numbers as typed, read as double from their text: every
    // check and figure judges the design against these, while the float
    // fields above are what the closed-form chains compute with. `read` is
    // false for a record filled without the dialogue; then the float fields
    // stand for the typed values.
    struct typed_numbers {
        double freq_pass, freq_stop, freq_sampling;
        double attn_pass, attn_stop;
        double design_mar;
        bool read;
    } typed;

    int filter_name;
    std::FILE* fp;       // the report being written
    std::FILE* console;  // where the Chebyshev order line goes; stdout if null

    // Tolerance scheme and order estimate.
    float temp_freq;
    float epsilon_pass, epsilon_stop;
    float phi_pass, phi_stop;
    float k_naught;
    float k[5];
    float c1, c2, c3;
    float order;
    int order_int;
    float N;

    // Butterworth.
    float ORDER_BUTTER;
    float k_pass, k_stop, gamma_const;
    float gamma_birec[GAMMA_CAPACITY];
    float gamma_const_birec;

    // Chebyshev (A and B are shared with the elliptic design).
    float ORDER_CHEBY;
    float epsilon_min, epsilon_star;
    float w_cheby, r_cheby;
    float A[GAMMA_CAPACITY], B[GAMMA_CAPACITY];

    // Elliptic.
    float ORDER_ELLIP;
    float fs_star, phi_star;
    float q[5];
    float m[4];
    float g[4];
    float w[6];
    float c[5][GAMMA_CAPACITY];
    float y[GAMMA_CAPACITY];

    float gamma[GAMMA_CAPACITY];

    // A design computed in double when the single-precision one misses the
    // typed scheme: with `wide` set, gamma_wide holds the gammas (as the
    // report prints them), alpha_wide the alphas, and both take the place of
    // gamma and alpha for the adaptors, the words, the checks and the report.
    bool wide;
    double gamma_wide[GAMMA_CAPACITY];
    double alpha_wide[GAMMA_CAPACITY];

    // Adaptors.
    float value;
    int adaptor_type[GAMMA_CAPACITY];
    float alpha[GAMMA_CAPACITY];

    // Coefficient words.
    int bin_array[GAMMA_CAPACITY][ROW_DIGITS];
    int csd_array[GAMMA_CAPACITY][ROW_DIGITS];
    float num_frac, temp1, temp3;
    int temp2, a, b, c_csd, temp4, temp5;

    // Set by a stage that cannot form a correct design (not part of the
    // documented record: the run turns it into a refusal message).
    int refusal;
    int refusal_index;
    // The step of the design ladder (run/design_ladder.h) that gave the
    // design, 2 to 4; 0 where the single-precision design met the scheme.
    int ladder_step;
};

// True when the structure word asks for the bireciprocal structure.
bool is_birec(const design_state& s);
// True when the response word asks for a high-pass.
bool is_highpass(const design_state& s);

// The six numeric answers as typed (or, for a record filled without the
// dialogue, its float fields widened).
design_state::typed_numbers typed_numbers_of(const design_state& s);

// gamma[i] of whichever precision holds the design.
double gamma_of(const design_state& s, int i);

// Widen a double result to the precision of the field it is stored in; the
// one place where a formula's value is rounded.
template <class T>
inline void store(T& field, double value) {
    field = static_cast<T>(value);
}

}  // namespace wdf
