// A lattice measured against a tolerance scheme: its largest pass band loss
// and smallest stop band attenuation, and whether those meet the scheme
// within the allowance every check in the project uses.
#pragma once

#include "analysis/lattice_response.h"
#include "common/design_state.h"
#include "common/scheme_rules.h"

namespace wdf {


// A band as an interval of [0, f_sampling / 2].
struct band {
    double lo, hi;
};
band pass_band(const tolerance& t);
band stop_band(const tolerance& t);

// What a lattice achieves in each band: the true extremes, not a grid's.
struct achieved {
    double pass_loss;  // largest attenuation in the pass band, dB
    double stop_attn;  // smallest attenuation in the stop band, dB
};

// The scheme a design run answers: the typed one, in either structure (a
// bireciprocal design takes the stricter of each typed figure and the mirror
// of its partner, so it meets the typed scheme as a whole).
tolerance scheme_of(const design_state& typed);

// The same scheme from the float answers the single-precision chains
// compute with: the check those chains have always been held to.
tolerance single_scheme_of(const design_state& s);

// The scheme the approximation was designed for, stricter than the typed one
// in no figure: the typed scheme, or for the bireciprocal structure the
// half-band filter's stop band edge and attenuation (the stricter of the
// typed ones and the mirrors of their partners), with the mirror of each.
tolerance design_scheme_of(const design_state& typed);

// The largest (`largest`) or smallest attenuation of the lattice over the
// band: the worst of its two edges and of its local extrema, each found on
// a grid of `points` intervals that crowd towards the edges and then refined
// on the frequency until it is stable to well below 1e-7 dB.
// With `give_up_beyond`, the search ends as soon as a value beyond it (above
// it for the largest, below for the smallest) is found, and returns that.
double band_extreme(const lattice& l, const band& b, double freq_sampling, bool highpass, bool largest, int points,
                    double give_up_beyond);
double band_extreme(const lattice& l, const band& b, double freq_sampling, bool highpass, bool largest, int points);

// The grid intervals per band of every check: the designer's and the tools'
// default. With the points around the poles and the refinement, a battery
// of 5,900 designs found no extreme that a grid 128 times denser improved.
constexpr int SCHEME_GRID_POINTS = 2048;

// The most grid intervals a band is searched with; more are taken as this.
constexpr int GRID_CAPACITY = 1 << 18;

// Both bands' extremes, each searched with `points_per_band` grid intervals
// (with the angles where they lie).
achieved measure(const lattice& l, const tolerance& t, int points_per_band);
achieved measure(const lattice& l, const tolerance& t, int points_per_band, double& pass_at, double& stop_at);

// The allowance every check of both programs grants the closed-form
// approximations (ALLOWANCE_RULE in common/messages.h says it in words): in
// the pass band 1 % of the ripple, in the stop band 0.01 dB or 0.1 % of
// the attenuation, whichever is larger.
double pass_allowance_db(double ripple_db);
double stop_allowance_db(double attenuation_db);

// How far each band's figure can move when every gamma moves by up to
// `unit` (each moved alone, its move of the response at each band's extreme
// added up: the worst case to first order), as a loss and an attenuation
// to add and take.
achieved figure_shift(const lattice& l, const tolerance& t, double unit);

// Whether the figures meet the scheme even with the shift against them.
bool meets_despite(const achieved& a, const achieved& shift, const tolerance& t);

// Whether each band, and so the whole scheme, is met within the allowance.
bool meets_pass(const achieved& a, const tolerance& t);
bool meets_stop(const achieved& a, const tolerance& t);
bool meets(const achieved& a, const tolerance& t);

// Whether the lattice meets the scheme, searching each band only until it
// misses: the same verdict as meets(measure(...)), at less cost for a miss.
bool meets_scheme(const lattice& l, const tolerance& t, int points_per_band);

}  // namespace wdf
