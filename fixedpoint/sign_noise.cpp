#include "fixedpoint/sign_noise.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "fixedpoint/bit_true.h"
#include "fixedpoint/signal_flow.h"

namespace wdf {

namespace {

constexpr double TWO_OVER_PI = 0.636619772367581343076;

// The signal flow in double with the words' alphas, a value of its own added
// to every wave and every wave recorded as it leaves its adaptor.
struct probe_arith {
    using value = double;
    double alpha[GAMMA_CAPACITY];
    double add[GAMMA_CAPACITY][2];
    double seen[GAMMA_CAPACITY][2];

    value product(int i, value d) const { return alpha[i] * d; }
    static value widen(value a) { return a; }
    value wave(int i, int port, value v) {
        v += add[i][port - 1];
        seen[i][port - 1] = v;
        return v;
    }
};

// A sign-following error: of one wave, or (adaptor -1) of the output word
// at the low-pass (port 1) or high-pass (port 2) output.
struct sign_source {
    int adaptor, port;
    double amplitude;  // the error is -amplitude * sign(signal), in LSB
};

class probe_lattice {
public:
    explicit probe_lattice(const lattice_words& l) : l_(l), ar_{}, delay_{} {
        for (int i = 0; i < l.order; ++i)
            ar_.alpha[i] = static_cast<double>(l.adaptor[i].word) / static_cast<double>(std::int64_t{1} << l.bits);
    }
    void reset() {
        for (double& d : delay_) d = 0;
        clear_added();
    }
    void clear_added() {
        for (auto& a : ar_.add) a[0] = a[1] = 0;
    }
    void add(int adaptor, int port, double v) { ar_.add[adaptor][port - 1] = v; }
    void step(double x) {
        double a1 = 0, a2 = 0;
        branch_step(l_, ar_, delay_, x, a1, a2);
        out_[0] = (a1 + a2) / 2;
        out_[1] = (a1 - a2) / 2;
    }
    double output(int o) const { return out_[o]; }
    // The signal a source's error follows, this sample.
    double signal(const sign_source& s) const {
        return s.adaptor < 0 ? out_[s.port - 1] : ar_.seen[s.adaptor][s.port - 1];
    }

private:
    const lattice_words& l_;
    probe_arith ar_;
    double delay_[GAMMA_CAPACITY];
    double out_[2] = {0, 0};
};

}  // namespace

// With s_i the sign of source i's signal, c_i its amplitude and g_i its
// impulse response to the output, the output noise is
//   sum_i sum_j c_i c_j S_ij,  S_ij = sum_k sum_m g_i[k] g_j[m] R_ij(k - m),
//   R_ij(l) = E[s_i[n] s_j[n + l]] = (2 / pi) asin(rho_ij(l)).
// S_ij = S_ji (R_ji(l) = R_ij(-l)), so each pair is taken once, twice over.
// For each i: rho_ij at every lag for every j from i on at once, by running
// the time reversed response to source i through the lattice; then
// q[k] = sum_j w_j c_j sum_m g_j[m] R_ij(k - m) for all k at once (w_j 1
// for j = i, 2 after it), by adding w_j c_j R_ij to every wave j as a
// signal over the lags; then sum_k g_i[k] q[k]. The output word's errors
// reach only their own output, unfiltered: of their pairs only the one with
// itself at lag 0 is left to them.
void sign_part_noise(const lattice_words& l, int samples, double power[2]) {
    power[0] = power[1] = 0;
    const int n = samples < 1 ? 1 : samples > SIGN_NOISE_SAMPLE_LIMIT ? SIGN_NOISE_SAMPLE_LIMIT : samples;
    std::vector<sign_source> sources;
    for (int k = 0; k < l.order; ++k) {
        if (l.adaptor[k].word == 0 || l.adaptor[k].type == 0) continue;
        const int dropped = l.bits - trailing_zero_bits(l.adaptor[k].word);
        const double c = std::sqrt(magnitude_parts(dropped).sign_power);
        sources.push_back(sign_source{k, 1, c});
        sources.push_back(sign_source{k, 2, c});
    }
    // The output word drops one bit of the branch outputs' sum.
    const double out_c = std::sqrt(magnitude_parts(1).sign_power);
    const int waves = static_cast<int>(sources.size());
    sources.push_back(sign_source{-1, 1, out_c});
    sources.push_back(sign_source{-1, 2, out_c});
    const int count = static_cast<int>(sources.size());
    const auto at = [n](int source, int t) { return static_cast<std::size_t>(source) * static_cast<std::size_t>(n) + static_cast<std::size_t>(t); };

    probe_lattice p(l);
    // From the input to every source's signal.
    std::vector<double> h(static_cast<std::size_t>(count) * static_cast<std::size_t>(n));
    p.reset();
    for (int t = 0; t < n; ++t) {
        p.step(t == 0 ? 1.0 : 0.0);
        for (int s = 0; s < count; ++s) h[at(s, t)] = p.signal(sources[static_cast<std::size_t>(s)]);
    }
    std::vector<double> norm(static_cast<std::size_t>(count));
    for (int s = 0; s < count; ++s) {
        double e = 0;
        for (int t = 0; t < n; ++t) e += h[at(s, t)] * h[at(s, t)];
        norm[static_cast<std::size_t>(s)] = std::sqrt(e);
    }
    // From every wave's error to the two outputs.
    std::vector<double> g[2] = {std::vector<double>(h.size()), std::vector<double>(h.size())};
    for (int s = 0; s < waves; ++s) {
        const sign_source& src = sources[static_cast<std::size_t>(s)];
        p.reset();
        for (int t = 0; t < n; ++t) {
            p.add(src.adaptor, src.port, t == 0 ? 1.0 : 0.0);
            p.step(0);
            g[0][at(s, t)] = p.output(0);
            g[1][at(s, t)] = p.output(1);
        }
    }
    // rho by the reciprocal of the norms' product where asin is flat (an
    // ulp of difference stays an ulp); near +-1, where asin is steep, by the
    // division itself. Below 2^-26, asin(rho) rounds to rho.
    std::vector<double> reciprocal(static_cast<std::size_t>(count));
    const auto correlation = [&](int i, int j, double signal) {
        const double ni = norm[static_cast<std::size_t>(i)], nj = norm[static_cast<std::size_t>(j)];
        if (nj == 0) return 0.0;
        double rho = signal * reciprocal[static_cast<std::size_t>(j)];
        if (std::fabs(rho) > 0.5) {
            rho = signal / (ni * nj);
            rho = rho > 1 ? 1 : rho < -1 ? -1 : rho;
        }
        return TWO_OVER_PI * (std::fabs(rho) < 0x1p-26 ? rho : std::asin(rho));
    };
    // R_ij at lag t - (n - 1), t = 0 .. 2n - 2, for the current i: a row
    // of every j a lag.
    const int lags = 2 * n - 1;
    std::vector<double> r(static_cast<std::size_t>(count) * static_cast<std::size_t>(lags));
    std::vector<double> weight(static_cast<std::size_t>(count));
    std::vector<double> q[2] = {std::vector<double>(static_cast<std::size_t>(n)),
                                std::vector<double>(static_cast<std::size_t>(n))};
    for (int i = 0; i < count; ++i) {
        const sign_source& si = sources[static_cast<std::size_t>(i)];
        const double ni = norm[static_cast<std::size_t>(i)];
        if (ni == 0) continue;
        for (int j = i; j < count; ++j) reciprocal[static_cast<std::size_t>(j)] = 1 / (ni * norm[static_cast<std::size_t>(j)]);
        p.reset();
        if (i >= waves) {
            for (int t = 0; t < n; ++t) p.step(h[at(i, n - 1 - t)]);
            power[i - waves] += si.amplitude * out_c * correlation(i, i, p.signal(si));
            continue;
        }
        for (int t = 0; t < lags; ++t) {
            p.step(t < n ? h[at(i, n - 1 - t)] : 0.0);
            double* row = &r[static_cast<std::size_t>(t) * static_cast<std::size_t>(count)];
            for (int j = i; j < count; ++j) row[j] = correlation(i, j, p.signal(sources[static_cast<std::size_t>(j)]));
        }
        for (int j = i; j < count; ++j) weight[static_cast<std::size_t>(j)] = (j == i ? 1 : 2) * sources[static_cast<std::size_t>(j)].amplitude;
        p.reset();
        for (int t = 0; t < lags; ++t) {
            const double* row = &r[static_cast<std::size_t>(t) * static_cast<std::size_t>(count)];
            for (int j = i; j < waves; ++j) {
                const sign_source& sj = sources[static_cast<std::size_t>(j)];
                p.add(sj.adaptor, sj.port, weight[static_cast<std::size_t>(j)] * row[j]);
            }
            p.step(0);
            if (t < n - 1) continue;
            for (int o = 0; o < 2; ++o)
                q[o][static_cast<std::size_t>(t - (n - 1))] = p.output(o) + weight[static_cast<std::size_t>(waves + o)] * row[waves + o];
        }
        for (int o = 0; o < 2; ++o) {
            double sum = 0;
            for (int k = 0; k < n; ++k) sum += g[o][at(i, k)] * q[o][static_cast<std::size_t>(k)];
            power[o] += si.amplitude * sum;
        }
    }
}

}  // namespace wdf
