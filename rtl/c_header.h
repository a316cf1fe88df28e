// The lattice as one C99 header for a processor: the direct module's
// hardware netlist (fixedpoint/netlist.h) printed node by node, each node
// one statement in the narrowest fixed-width integer that holds it, so
// that the step function computes exactly the bit-true model's numbers.
// No heap, no floating point, no division; every wrap and every right
// shift written so that no signed overflow or implementation-defined shift
// happens.
#pragma once

#include <string>
#include <vector>

#include "fixedpoint/netlist.h"

namespace wdf {

// How a product alpha * d is written: its adder graph's shifts and
// additions, or one integer multiplication by the word's odd part.
enum c_multiply : int {
    C_MULTIPLY_SHIFTS = 0,
    C_MULTIPLY_MULTIPLY = 1,
};
constexpr const char* C_MULTIPLY_NAMES[] = {"shifts", "multiply"};

struct c_design {
    lattice_words words;  // their products chosen by c_words
    word_format format;
    output_choice outputs;
    sample_rate rate;
    std::string name;  // the prefix of every name the header defines
    std::vector<std::string> header;  // comment lines naming where it came from
};

// Whether `name` can prefix the header's names: letters, digits and _, not
// a digit first (a Verilog name may hold a $ as well).
bool is_c_name(const char* name);

// The words with their products in the form `m` asks.
lattice_words c_words(const lattice_words& l, c_multiply m);

// The header's text: NAME_state, NAME_init, NAME_step (one sample in, the
// outputs it completes out, their count returned) and NAME_block.
std::string c_header(const c_design& d);

}  // namespace wdf
