/*
 * Measures a cascade of half-band lattices as one filter by adding the stages' attenuations in dB
 * at each frequency. measure_chain and alias_peaks both take the rates from plan_chain and the
 * bands from alias_bands, then search with band_extreme. A lattice is paired with its rate by
 * index alone, so the stages must stand in plan_chain's order.
 */
#include "chain/chain_measure.h"

#include <algorithm>
#include <cmath>

namespace wdf {

void cascade_attenuation(const std::vector<lattice>& stages, const std::vector<double>& rates, const double* freq,
                         int count, double* attn_db) {
    std::vector<double> theta(static_cast<std::size_t>(count)), one(static_cast<std::size_t>(count));
    std::fill(attn_db, attn_db + count, 0.0);
    for (std::size_t i = 0; i < stages.size(); ++i) {
        // The same frequency is a different angle in each stage, since the stages run at different
        // rates.
        for (int k = 0; k < count; ++k) theta[static_cast<std::size_t>(k)] = angle_of(freq[k], rates[i]);
        attenuation_grid(stages[i], false, theta.data(), count, one.data());
        for (int k = 0; k < count; ++k) attn_db[k] += one[static_cast<std::size_t>(k)];
    }
}

std::vector<frequency_band> alias_bands(const chain_scheme& c) {
    const double low = chain_low_rate(c), half = chain_high_rate(c) / 2;
    std::vector<frequency_band> bands;
    // Each band is centred on a multiple of the low rate. With a low rate of 6000, a factor of 8
    // and an edge of 2000, m runs from 1 to 4; the last band would be 22000 to 26000 and is cut at
    // half the high rate, 24000.
    for (int m = 1; m <= c.factor / 2; ++m)
        bands.push_back({m * low - c.pass_edge, std::min(m * low + c.pass_edge, half)});
    return bands;
}

tolerance chain_tolerance(const chain_scheme& c) {
    return tolerance{c.pass_edge, chain_low_rate(c) - c.pass_edge, chain_high_rate(c), c.ripple_db, c.alias_db, false};
}

namespace {

// The extreme of the cascade over [low, high]: the largest attenuation
// (`largest`) or the smallest, from a grid refined about its extreme by
// golden-section steps until the frequency stops moving.
double band_extreme(const std::vector<lattice>& stages, const std::vector<double>& rates, double low, double high,
                    int points, bool largest, double* where = nullptr) {
    std::vector<double> f(static_cast<std::size_t>(points + 1)), a(f.size());
    for (int k = 0; k <= points; ++k) f[static_cast<std::size_t>(k)] = low + (high - low) * k / points;
    cascade_attenuation(stages, rates, f.data(), points + 1, a.data());
    const auto better = [&](double x, double y) { return largest ? x > y : x < y; };
    std::size_t best = 0;
    for (std::size_t k = 1; k < a.size(); ++k)
        if (better(a[k], a[best])) best = k;
    const auto at = [&](double x) {
        double v = 0;
        cascade_attenuation(stages, rates, &x, 1, &v);
        return v;
    };
    // The bracket is the best grid point's two neighbours. At either end of the grid it is
    // one-sided, so the search never leaves the band.
    double lo = f[best == 0 ? 0 : best - 1], hi = f[std::min(best + 1, f.size() - 1)];
    const double golden = 0.6180339887498949;
    // The ratio lets one inner point serve again in the next, shorter bracket, so a step costs one
    // new cascade evaluation rather than two.
    double x1 = hi - golden * (hi - lo), x2 = lo + golden * (hi - lo), v1 = at(x1), v2 = at(x2);
    for (int it = 0; it < 100 && hi - lo > 1e-13 * std::max(1.0, std::fabs(hi)); ++it) {
        if (better(v1, v2)) {
            hi = x2;
            x2 = x1;
            v2 = v1;
            x1 = hi - golden * (hi - lo);
            v1 = at(x1);
        } else {
            lo = x1;
            x1 = x2;
            v1 = v2;
            x2 = lo + golden * (hi - lo);
            v2 = at(x2);
        }
    }
    // The inner points never land on the bracket's ends, so the grid's best stays unless a refined
    // point beats it. An extreme at a band edge is kept that way.
    double v = a[best], at_freq = f[best];
    if (better(v1, v)) {
        v = v1;
        at_freq = x1;
    }
    if (better(v2, v)) {
        v = v2;
        at_freq = x2;
    }
    if (where) *where = at_freq;
    return v;
}

}  // namespace

achieved measure_chain(const chain_scheme& c, const std::vector<lattice>& stages, int points) {
    std::vector<double> rates;
    for (const chain_stage_plan& p : plan_chain(c)) rates.push_back(p.rate);
    achieved a{band_extreme(stages, rates, 0, c.pass_edge, points, true), 1e300};
    for (const frequency_band& b : alias_bands(c))
        a.stop_attn = std::min(a.stop_attn, band_extreme(stages, rates, b.low, b.high, points, false));
    return a;
}

std::vector<double> alias_peaks(const chain_scheme& c, const std::vector<lattice>& stages, int points) {
    std::vector<double> rates, peaks;
    for (const chain_stage_plan& p : plan_chain(c)) rates.push_back(p.rate);
    for (const frequency_band& b : alias_bands(c)) {
        double at = 0;
        band_extreme(stages, rates, b.low, b.high, points, false, &at);
        peaks.push_back(at);
    }
    return peaks;
}

}  // namespace wdf
