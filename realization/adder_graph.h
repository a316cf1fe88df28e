// Constant multipliers as adder graphs: x * c formed from x by shifts and
// two-operand additions and subtractions of earlier results, with as few
// adders as the search finds (Dempster and Macleod's minimum adder graphs;
// Voronenko and Pueschel's distance tests).
#pragma once

#include <cstdint>

#include "common/design_state.h"

namespace wdf {

// How the products are built: the shifted sum of the CSD digits (one adder
// a digit after the first), the minimum adder graph of the word's odd part
// shifted by its trailing zeros, or (hardware only) one multiplication of
// the wave by the word's odd part, which a synthesizer maps to a hard
// multiplier block; the same product every way.
enum multiplier_form : int {
    MULTIPLIERS_CSD = 0,
    MULTIPLIERS_GRAPH = 1,
    MULTIPLIERS_DSP = 2,
};

// The words of --multipliers, indexed by the form: the searches for fewer
// adders know the first two, the hardware all three.
constexpr const char* MULTIPLIER_NAMES[] = {"csd", "graph"};
constexpr const char* HARDWARE_MULTIPLIER_NAMES[] = {"csd", "graph", "dsp"};

// A graph never needs more adders than the CSD word's digits less one, and
// a word has at most ROW_DIGITS digits.
constexpr int MAX_GRAPH_ADDERS = ROW_DIGITS;

// Constants of at most this many bits (their odd part) get the exact
// minimum; longer ones a heuristic that is exact up to 4 adders.
constexpr int EXACT_GRAPH_BITS = 19;

// One adder: ((f[x] << x_shift) + (f[y] << y_shift)) >> right_shift, or the
// difference in that order; f[0] is 1 and adder k forms f[k + 1]. Every
// value is positive and odd, and the right shift is exact.
struct graph_adder {
    std::uint8_t x, y, x_shift, y_shift, right_shift;
    bool subtract;
};

// The multiplier of one odd constant: its last value f[adders] is it.
struct adder_graph {
    int adders;
    graph_adder adder[MAX_GRAPH_ADDERS];
};

// The fundamentals f[0] to f[adders] of a graph.
void graph_values(const adder_graph& g, std::int64_t* f);

// Adders in series from the input to the output.
int graph_depth(const adder_graph& g);

// The graph of a positive odd constant by its CSD digits, most significant
// first: f = (f << gap) +- 1 for each further digit.
adder_graph csd_graph(std::int64_t odd);

// The fewest adders over all graphs whose values stay within 2^(b + 1) for
// a constant of b bits (the bound of the minimum-adder literature), for b
// up to EXACT_GRAPH_BITS, where no constant needs more than 5 (Gustafsson,
// Dempster and Wanhammar); beyond, the exact minimum where it is at most 4,
// else the best split of the CSD digits into a high and a low part, each
// with its own graph, values both hold formed once. Never more adders than
// csd_graph. Results are kept, so a constant is searched once.
adder_graph minimum_graph(std::int64_t odd);

// The adders of minimum_graph of a non-negative word's odd part: 0 for 0.
int graph_adders_of_word(std::int64_t word);

// A quicker bound for a search over many words: the exact minimum for odd
// parts of up to ESTIMATE_EXACT_BITS bits; beyond, the fewer of the CSD
// digits less one and, over every split of the CSD digits into a high and a
// low part, the parts' bounds and one adder more (values they might share
// counted twice). Never below graph_adders_of_word up to EXACT_GRAPH_BITS.
constexpr int ESTIMATE_EXACT_BITS = 16;
int estimated_graph_adders(std::int64_t word);

}  // namespace wdf
