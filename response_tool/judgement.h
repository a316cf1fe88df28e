// wdf_response's figures and verdicts: what the exact gammas and the
// coefficient words reach in each band, and whether they meet the scheme.
#pragma once

#include <cstdio>

#include "analysis/scheme_measure.h"

namespace wdf {

// The table of both coefficient sets' figures (what `measure` finds); with
// `judged`, the scheme's row and one verdict line per set. Returns whether
// both meet the scheme (true when nothing is judged). `stop_name` names the
// stop band's column and its verdict otherwise ("alias attenuation").
bool print_judgement(std::FILE* out, const achieved& exact, const achieved& words, const tolerance& t, bool judged,
                     const char* stop_name = nullptr);

// The frequency where the attenuation first reaches 10 log10 2 dB (3.0103),
// searched from the pass band side (the axis' pass band end when it is there
// already); NaN when it never does.
double crossover(const lattice& l, double fs, bool highpass);

// "3 dB frequency: exact gammas F, coefficient words F", each F "never reach
// 3 dB" where the attenuation never does.
void print_crossovers(std::FILE* out, const lattice& exact, const lattice& words, double fs, bool highpass);

}  // namespace wdf
