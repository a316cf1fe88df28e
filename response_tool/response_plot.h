// wdf_response's plot of the attenuation over frequency, of the pass band's
// loss and of the group delay (SVG), and the same numbers as CSV.
#pragma once

#include <vector>

#include "response_tool/chain_judgement.h"

#include <cstdio>

#include "analysis/scheme_measure.h"

namespace wdf {

struct plot_chain {
    std::vector<lattice> exact, words;
    std::vector<double> rates;
    std::vector<frequency_band> folding;
};

// What a plot shows: both coefficient sets over [0, fs / 2] on the report's
// output, and the scheme as far as it was given.
struct plot_data {
    const lattice* exact;
    const lattice* words;
    tolerance scheme;  // freq_sampling and highpass always; edges and figures as given
    bool edges;        // band edges given: marked, and the pass band's panels drawn
    bool judged;       // figures given too: forbidden regions shaded
    int bits;          // fraction bits of the words, for the legend
    bool log_freq;     // a logarithmic frequency axis
    bool group_delay;  // a panel of the group delay over the pass band
    // The words of a second report drawn beside these (--against), or null;
    // its fraction bits and its file name, for the legend.
    const lattice* against;
    int against_bits;
    const char* against_name;
    // A chain (wdf_response on a chain file): its stages' exact and word
    // lattices, each periodic in its own rate (scheme.freq_sampling the high
    // one); the cascades take exact's and words' place, and the bands that
    // fold onto the pass band are masked where a stop band would be. Null
    // for one lattice.
    const plot_chain* chain;
};

// The steps of a 1-2-5 axis: the smallest of 1, 2 or 5 times a power of ten
// that divides [lo, hi] into at most `most` steps.
double tick_step(double lo, double hi, int most);

// A number as a CSV cell with `decimals` decimals, never "-0.000000".
void format_fixed(char* out, int size, double value, int decimals);

// The CSV of the plotted numbers and the SVG plot, printed on `f`.
void print_csv(std::FILE* f, const plot_data& p);
void print_svg(std::FILE* f, const plot_data& p);

}  // namespace wdf
