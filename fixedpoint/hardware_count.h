// What the lattice costs as built: two-operand adders and subtractors, and
// registers. The count runs the signal flow (fixedpoint/signal_flow.h) in
// an arithmetic of its own that counts what the emitted Verilog holds, one
// adder or subtractor per + or -, so a synthesizer counts the same.
#pragma once

#include "fixedpoint/lattice_words.h"

namespace wdf {

// Per adaptor: the difference d, the product's adders (one fewer than the
// non-zero CSD digits of its word, or its adder graph's), each of b1, b2 that is not a
// wire, and the quantization's adders: one for a rounded product, none for
// a truncated one, and with magnitude truncation of the waves one for each
// wave (the correction that brings a negative wave toward zero). A
// type 0 adaptor, and a type 2 or 3 one whose word is zero, is only wires;
// a type 1 or 4 one whose word is zero still forms d and b1 = a2 + d
// (type 1) or b2 = a1 - d (type 4).
int adaptor_adders(const adaptor_word& a, quantize_mode mode);

// Whether adaptor i of the lattice, or its delay, affects an output. An
// adaptor's b2 comes back to the branch only through its own a2 (its own
// delay, or the section's inner adaptor whose b1 is the outer one's a2),
// so an adaptor whose b1 does not read a2 cuts off its b2: a type 4 whose
// word is zero (gamma -1) passes a1 straight to b1, so its b2 and its own
// delay drive nothing but each other; behind such an outer adaptor of a
// section, the inner adaptor and its delay drive nothing either. An
// adaptor whose b2 is its a2 (a type 1 whose word is zero, gamma 1) with
// its own delay at port 2 (adaptor 0 and every section's inner adaptor)
// feeds that delay back to itself: it holds zero from the reset on, and
// b1 = 0 + d is d. A synthesizer removes all of these; the count leaves
// them out.
bool adaptor_drives_output(const lattice_words& l, int i);
bool delay_drives_output(const lattice_words& l, int i);

// The adders adaptor i of the lattice keeps: adaptor_adders, or none for
// one that drives no output or is a type 4 with a word of zero, only d for
// a type 1 with a word of zero that closes its own delay.
int live_adaptor_adders(const lattice_words& l, int i, quantize_mode mode);

// Whether the quantization of the output's halving needs an adder of its
// own (rounding, truncation toward zero): 1 or 0.
int quantizer_adders(quantize_mode mode);

struct hardware_count {
    int adaptors;        // adders of all adaptors, their quantizers included
    int quantizers;      // of those, the quantizers' adders (of the products or the waves)
    int outputs;         // the outputs' sums and their quantizers
    int total;
    int delays;          // delay registers, one per adaptor that drives an output
    int delay_bits;      // their bits: W + G each
    int output_bits;     // the output registers' bits: W each
};

// The products' adders of the adaptors that drive an output, built in the
// given form.
int multiplier_adders(const lattice_words& l, multiplier_form form);

// `outputs` is 1, or 2 for both the low-pass and the high-pass output.
hardware_count count_hardware(const lattice_words& l, int data_bits, int guard_bits, quantize_mode mode,
                              int outputs);

}  // namespace wdf
