#include "fixedpoint/gains.h"

#include <cmath>

#include "fixedpoint/bit_true.h"
#include "fixedpoint/sign_noise.h"

namespace wdf {

namespace {

struct output_sums {
    double l2[2], dc[2];
};

// Runs one impulse, at the input (source -1) or added at `site` of adaptor
// `source`, recording every adaptor output's sums; returns the samples it
// took.
int impulse_sums(reference_lattice& ref, int source, error_site site, signal_gain (*record)[2], output_sums& out) {
    ref.reset();
    double_arith& ar = ref.arith();
    ar.record = record;
    // The guard bits need the input's excursions in each direction; an
    // error's bound needs only its l1 sums.
    ar.record_signs = source < 0;
    out = output_sums{};
    int n = 0;
    for (; n < GAIN_SAMPLE_LIMIT; ++n) {
        ar.source = n == 0 ? source : -1;
        ar.site = site;
        ar.injected = 1;
        double lp = 0, hp = 0;
        if (source < 0)
            ref.step(n == 0 ? 1.0 : 0.0, lp, hp);
        else
            ref.step_after(source, lp, hp);
        out.l2[0] += lp * lp;
        out.l2[1] += hp * hp;
        out.dc[0] += lp;
        out.dc[1] += hp;
        if (n > 0 && (source < 0 ? ref.state_size() : ref.state_size_after(source)) < 1e-16) break;
    }
    ar.record = nullptr;
    ar.source = -1;
    return n + 1;
}

}  // namespace

void analyse_gains(const lattice_words& l, quantize_mode mode, lattice_gains& g, bool sign_noise) {
    g = lattice_gains{};
    reference_lattice ref(l);
    output_sums out{};
    g.settle = impulse_sums(ref, -1, SITE_PRODUCT, g.input, out);
    g.settled = ref.state_size() < 1e-16;
    g.input_l2[0] = out.l2[0];
    g.input_l2[1] = out.l2[1];
    // Quantizing the product, one source per adaptor; quantizing the waves,
    // the error the two waves share and the error of each.
    static const error_site product_sites[] = {SITE_PRODUCT};
    static const error_site wave_sites[] = {SITE_BOTH_WAVES, SITE_B1, SITE_B2};
    const bool waves = quantizes_waves(mode);
    const error_site* sites = waves ? wave_sites : product_sites;
    const int site_count = waves ? 3 : 1;
    signal_gain from_source[GAMMA_CAPACITY][2];
    for (int k = 0; k < l.order; ++k) {
        if (l.adaptor[k].word == 0 || l.adaptor[k].type == 0) continue;
        const int dropped = l.bits - trailing_zero_bits(l.adaptor[k].word);
        const double peak = error_of(mode, dropped).peak;
        for (int j = 0; j < site_count; ++j) {
            const error_site site = sites[j];
            for (auto& port : from_source) port[0] = port[1] = signal_gain{};
            const int samples = impulse_sums(ref, k, site, from_source, out);
            if (samples > g.settle) g.settle = samples;
            if (ref.state_size() >= 1e-16) g.settled = false;
            noise_source& s = g.source[g.sources++];
            s = noise_source{k, site, dropped, {out.l2[0], out.l2[1]}, {out.dc[0], out.dc[1]}};
            // The bound takes every wave's error at its peak on its own.
            if (site == SITE_BOTH_WAVES) continue;
            for (int i = 0; i < l.order; ++i)
                for (int p = 0; p < 2; ++p) g.error_bound[i][p] += from_source[i][p].l1 * peak;
        }
    }
    if (waves && sign_noise) sign_part_noise(l, g.settle, g.sign_noise);
}

int guard_bits_for(const signal_gain& from_input, double error_bound_lsb, int data_bits) {
    const double lsb = std::ldexp(1.0, -(data_bits - 1));
    // The input lies in [-1, 1 - LSB]: the highest value is reached with the
    // positive input on the positive terms, the lowest with -1 on them.
    const double highest = from_input.l1 - lsb * from_input.positive + lsb * error_bound_lsb;
    const double lowest = from_input.l1 - lsb * from_input.negative + lsb * error_bound_lsb;
    int guard = 0;
    while (guard < 62 && (highest > std::ldexp(1.0, guard) - lsb || lowest > std::ldexp(1.0, guard))) ++guard;
    return guard;
}

int guard_bits_needed(const lattice_words& l, const lattice_gains& g, int data_bits, int& adaptor, int& port) {
    int most = 0;
    adaptor = 0;
    port = 1;
    for (int i = 0; i < l.order; ++i)
        for (int p = 0; p < 2; ++p) {
            const int need = guard_bits_for(g.input[i][p], g.error_bound[i][p], data_bits);
            if (need > most || (need == most && g.input[i][p].l1 > g.input[adaptor][port - 1].l1)) {
                most = need;
                adaptor = i;
                port = p + 1;
            }
        }
    return most;
}

}  // namespace wdf
