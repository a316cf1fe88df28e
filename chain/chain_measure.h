// A chain of half-band lattices measured as a whole, at its high rate: the
// cascade of the stages' responses (stage i's periodic in its own rate),
// its pass band loss and its worst attenuation over the bands that fold
// onto the pass band at the low rate.
#pragma once

#include <vector>

#include "analysis/lattice_response.h"
#include "analysis/scheme_measure.h"
#include "chain/chain.h"

namespace wdf {

// The cascade's attenuation in dB at each frequency of the high rate.
void cascade_attenuation(const std::vector<lattice>& stages, const std::vector<double>& rates, const double* freq,
                         int count, double* attn_db);

// The bands that fold onto [0, pass edge] at the low rate: m R_low -+ the
// edge, up to half the high rate.
struct frequency_band {
    double low, high;
};
std::vector<frequency_band> alias_bands(const chain_scheme& c);

// Pass band loss and worst alias attenuation of the cascade, each band on
// a grid of `points` intervals with its edges.
achieved measure_chain(const chain_scheme& c, const std::vector<lattice>& stages, int points);

// Where the cascade attenuates least in each band that folds onto the pass
// band: its peaks, as the frequencies to try the bit-true chain at.
std::vector<double> alias_peaks(const chain_scheme& c, const std::vector<lattice>& stages, int points);

// The chain's scheme as a tolerance: its pass band edge and ripple, the
// first alias band's edge and the alias attenuation.
tolerance chain_tolerance(const chain_scheme& c);

}  // namespace wdf
