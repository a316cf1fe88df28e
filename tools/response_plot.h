// wdf_response's plot of the attenuation over frequency (SVG) and the same
// numbers as CSV.
#pragma once

#include <cstdio>

#include "analysis/scheme_measure.h"

namespace wdf {

// What a plot shows: both coefficient sets over [0, fs / 2] on the report's
// output, and the scheme as far as it was given.
struct plot_data {
    const lattice* exact;
    const lattice* words;
    tolerance scheme;  // freq_sampling and highpass always; edges and figures as given
    bool edges;        // band edges given: marked
    bool judged;       // figures given too: forbidden regions shaded
    int bits;          // fraction bits of the words, for the legend
};

// False after an error line on `err`.
bool write_csv(const char* path, const plot_data& p, std::FILE* err);
bool write_svg(const char* path, const plot_data& p, std::FILE* err);

}  // namespace wdf
