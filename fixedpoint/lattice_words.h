// The lattice as hardware builds it from a report's adaptor types and
// coefficient words, and the data word format it is built with.
#pragma once

#include <cstdint>

#include "common/design_state.h"
#include "realization/adder_graph.h"

namespace wdf {

// How an adaptor's result is brought back to the data word's fraction
// bits, named as hardware engineers name the fixed-point modes. Truncation
// and rounding quantize the product alpha * d; magnitude truncation keeps
// the product exact and quantizes each output wave b1, b2 formed from it,
// toward zero, so that no quantized wave exceeds its exact value in
// magnitude: every adaptor stays pseudo-passive (Fettweis), and with
// saturation no limit cycle can survive.
enum quantize_mode : int {
    QUANTIZE_TRUNCATE = 0,   // drop the product's bits: toward minus infinity
    QUANTIZE_ROUND = 1,      // add half an LSB to the product, then drop: nearest, halves up
    QUANTIZE_MAGNITUDE = 2,  // magnitude truncation of each wave: toward zero
};

// Whether the mode quantizes the adaptors' output waves rather than the
// product.
constexpr bool quantizes_waves(quantize_mode mode) { return mode == QUANTIZE_MAGNITUDE; }

// What an adaptor output that leaves the internal word becomes.
enum overflow_mode : int {
    OVERFLOW_SATURATE = 0,  // the nearest end of the range
    OVERFLOW_WRAP = 1,      // two's-complement wrap-around
};

// One signed digit of a coefficient word: digit `sign` at fraction place
// `place` (1 is the half), so the term is sign * d * 2^(bits - place) in the
// product's full-precision integer.
struct csd_term {
    int place;
    int sign;
};

struct adaptor_word {
    int type;           // 0 to 4
    std::int64_t word;  // alpha * 2^bits, the value of the CSD word
    int terms;          // non-zero CSD digits, most significant first
    csd_term term[ROW_DIGITS];
    bool graphed = false;  // the product is `graph` rather than the CSD digits
    bool hard = false;     // the product is one multiplication by the word's odd part
    adder_graph graph{};   // of the word's odd part
};

struct lattice_words {
    int order;  // odd, 1 to MAX_ORDER
    int bits;   // fraction bits K of every coefficient word
    adaptor_word adaptor[GAMMA_CAPACITY];
    multiplier_form multipliers;
};

// Builds every non-zero word's product in the given form. With
// MULTIPLIERS_DSP, at most `hard_limit` products (all where negative) are
// hard multiplications, those whose adder graphs are largest first (the
// lower adaptor on a tie); the others are adder graphs.
void choose_multipliers(lattice_words& l, multiplier_form form, int hard_limit = -1);

// The adders of an adaptor's product (none for a word of zero or a hard
// multiplication), and of them the most in series.
int product_adders(const adaptor_word& a);
int product_depth(const adaptor_word& a);

// Why a report's words cannot be built as they stand.
enum words_fault : int {
    WORDS_OK = 0,
    WORDS_CSD_VALUE,    // the CSD word's value differs from the binary word's
    WORDS_TYPE0_VALUE,  // a type 0 adaptor (a plain crossing) with a non-zero word
};

// The lattice of `order` adaptors of the given types and CSD and binary
// digit rows (digits 1 to bits). Returns the fault and, in `index`, the
// adaptor that shows it.
words_fault words_of_rows(int order, const int* adaptor_type, const int (*csd)[ROW_DIGITS],
                          const int (*bin)[ROW_DIGITS], int bits, lattice_words& w, int& index);

// The data words: W bits at the input and output, W + G internal, all with
// W - 1 fraction bits; products or waves quantized, adaptor outputs limited.
struct word_format {
    int data_bits;   // W
    int guard_bits;  // G
    quantize_mode quantize;
    overflow_mode overflow;
};

// Every sum of the adaptors fits W + G + 2 bits and every product of it by a
// coefficient word, and every wave formed at the product's precision,
// W + G + 2 + K bits; the model computes them in 64-bit integers, so
// W + G + K may be at most this.
constexpr int MAX_WORD_BITS_TOTAL = 61;

// Widths of the hardware's signals.
inline int fraction_bits(const word_format& f) { return f.data_bits - 1; }
inline int internal_bits(const word_format& f) { return f.data_bits + f.guard_bits; }
inline int sum_bits(const word_format& f) { return internal_bits(f) + 2; }
inline int product_bits(const word_format& f, int coeff_bits) { return sum_bits(f) + coeff_bits; }

// Trailing zero bits of a non-zero word: the product has that many fewer
// fraction bits to drop than the word has.
int trailing_zero_bits(std::int64_t word);

// The gamma an adaptor's word realizes (exact in double).
double gamma_of_word(const adaptor_word& a, int bits);

}  // namespace wdf
