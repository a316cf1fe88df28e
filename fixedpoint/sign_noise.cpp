#include "fixedpoint/sign_noise.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "fixedpoint/bit_true.h"
#include "fixedpoint/signal_flow.h"

namespace wdf {

namespace {

constexpr double TWO_OVER_PI = 0.636619772367581343076;

// Several runs of the double signal flow side by side, a lane each: the
// same operations in the same order on every lane, so each lane's results
// are those of a run of its own, while the lanes' independent chains keep
// the processor busy where one run's chain would make it wait.
constexpr int LANES = 4;
struct lanes {
    // Pairs in the processor's vector registers, lanes read and written
    // through the union (GCC and Clang define that).
    typedef double pair __attribute__((vector_size(16)));
    static constexpr int PAIRS = LANES / 2;
    union {
        pair p[PAIRS];
        double v[LANES];
    };
};
inline lanes operator+(lanes a, const lanes& b) {
    for (int k = 0; k < lanes::PAIRS; ++k) a.p[k] += b.p[k];
    return a;
}
inline lanes operator-(lanes a, const lanes& b) {
    for (int k = 0; k < lanes::PAIRS; ++k) a.p[k] -= b.p[k];
    return a;
}
inline lanes operator*(double s, lanes a) {
    const lanes::pair f = {s, s};
    for (int k = 0; k < lanes::PAIRS; ++k) a.p[k] = f * a.p[k];
    return a;
}
inline lanes operator*(lanes a, const lanes& b) {
    for (int k = 0; k < lanes::PAIRS; ++k) a.p[k] *= b.p[k];
    return a;
}
inline lanes operator/(lanes a, double s) {
    const lanes::pair f = {s, s};
    for (int k = 0; k < lanes::PAIRS; ++k) a.p[k] /= f;
    return a;
}

inline int lanes_in(double) { return 1; }
inline int lanes_in(const lanes&) { return LANES; }
inline double lane_value(double v, int) { return v; }
inline double lane_value(const lanes& v, int k) { return v.v[k]; }

// The signal flow in double with the words' alphas: with ADDS a value of
// its own added to every wave, with SEES every wave recorded as it leaves
// its adaptor.
template <class V, bool ADDS, bool SEES>
struct probe_arith {
    using value = V;
    double alpha[GAMMA_CAPACITY];
    V add[GAMMA_CAPACITY][2];
    V seen[GAMMA_CAPACITY][2];

    value product(int i, value d) const { return alpha[i] * d; }
    static value widen(value a) { return a; }
    value wave(int i, int port, value v) {
        if (ADDS) v = v + add[i][port - 1];
        if (SEES) seen[i][port - 1] = v;
        return v;
    }
};

// A sign-following error: of one wave, or (adaptor -1) of the output word
// at the low-pass (port 1) or high-pass (port 2) output.
struct sign_source {
    int adaptor, port;
    double amplitude;  // the error is -amplitude * sign(signal), in LSB
};

template <class V, bool ADDS, bool SEES>
class probe_lattice {
public:
    explicit probe_lattice(const lattice_words& l) : l_(l), ar_{}, delay_{} {
        for (int i = 0; i < l.order; ++i)
            ar_.alpha[i] = static_cast<double>(l.adaptor[i].word) / static_cast<double>(std::int64_t{1} << l.bits);
    }
    void reset() {
        for (V& d : delay_) d = V{};
        for (auto& a : ar_.add) a[0] = a[1] = V{};
    }
    // Where a wave's added value lives, to be set step by step.
    V& added(int adaptor, int port) { return ar_.add[adaptor][port - 1]; }
    void add_lane(int adaptor, int port, int lane, double v) { ar_.add[adaptor][port - 1].v[lane] = v; }
#if defined(__GNUC__)
    __attribute__((flatten))
#endif
    void step(const V& x) {
        V a1{}, a2{};
        branch_step(l_, ar_, delay_, x, a1, a2);
        out_[0] = (a1 + a2) / 2;
        out_[1] = (a1 - a2) / 2;
    }
    const V& output(int o) const { return out_[o]; }
    // The energy left in the delays (of the liveliest lane).
    double state() const {
        double most = 0;
        for (int lane = 0; lane < lanes_in(V{}); ++lane) {
            double e = 0;
            for (int i = 0; i < l_.order; ++i) e += lane_value(delay_[i], lane) * lane_value(delay_[i], lane);
            most = e > most ? e : most;
        }
        return most;
    }
    // The signal a source's error follows, this sample.
    const V& signal(const sign_source& s) const {
        return s.adaptor < 0 ? out_[s.port - 1] : ar_.seen[s.adaptor][s.port - 1];
    }

private:
    const lattice_words& l_;
    probe_arith<V, ADDS, SEES> ar_;
    V delay_[GAMMA_CAPACITY];
    V out_[2] = {V{}, V{}};
};

}  // namespace

// With s_i the sign of source i's signal, c_i its amplitude and g_i its
// impulse response to the output, the output noise is
//   sum_i sum_j c_i c_j S_ij,  S_ij = sum_k sum_m g_i[k] g_j[m] R_ij(k - m),
//   R_ij(l) = E[s_i[n] s_j[n + l]] = (2 / pi) asin(rho_ij(l)).
// For each i: rho_ij at every lag for all j at once, by running the time
// reversed response to source i (n samples of it) through the lattice; then
// q[k] = sum_j w_j c_j sum_m g_j[m] R_ij(k - m) for all k at once, by adding
// w_j c_j R_ij to every wave j as a signal over the lags; then
// sum_k g_i[k] q[k] over the n samples of g_i. Taken so, S_ij = S_ji but for
// the responses past n samples: where every response has died away by then,
// each pair is taken once, twice over (w_j 1 for j = i, 2 after it, 0
// before), and the output word's errors, which reach only their own output
// unfiltered, are left only their pairs with themselves at lag 0; where one
// has not, every pair is taken both ways (every w_j 1).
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

    probe_lattice<double, false, true> p(l);
    // From the input to every source's signal.
    std::vector<double> h(static_cast<std::size_t>(count) * static_cast<std::size_t>(n));
    p.reset();
    for (int t = 0; t < n; ++t) {
        p.step(t == 0 ? 1.0 : 0.0);
        for (int s = 0; s < count; ++s) h[at(s, t)] = p.signal(sources[static_cast<std::size_t>(s)]);
    }
    // The state's energy after n samples, of one impulse: where it is as
    // small as where the gains call a response settled, the responses past
    // n samples change none of the printed digits.
    bool died = p.state() < 1e-16;
    std::vector<double> norm(static_cast<std::size_t>(count));
    for (int s = 0; s < count; ++s) {
        double e = 0;
        for (int t = 0; t < n; ++t) e += h[at(s, t)] * h[at(s, t)];
        norm[static_cast<std::size_t>(s)] = std::sqrt(e);
    }
    // From every wave's error to the two outputs, LANES waves at a time.
    std::vector<double> g[2] = {std::vector<double>(h.size()), std::vector<double>(h.size())};
    probe_lattice<lanes, true, false> pq(l);
    probe_lattice<lanes, false, true> pl(l);
    for (int first = 0; first < waves; first += LANES) {
        const int busy = waves - first < LANES ? waves - first : LANES;
        pq.reset();
        for (int t = 0; t < n; ++t) {
            for (int k = 0; k < busy && t < 2; ++k) {
                const sign_source& src = sources[static_cast<std::size_t>(first + k)];
                pq.add_lane(src.adaptor, src.port, k, t == 0 ? 1.0 : 0.0);
            }
            pq.step(lanes{});
            for (int k = 0; k < busy; ++k) {
                g[0][at(first + k, t)] = pq.output(0).v[k];
                g[1][at(first + k, t)] = pq.output(1).v[k];
            }
        }
        died = died && pq.state() < 1e-16;
    }
    const bool symmetric = died;
    // rho by the reciprocal of the norms' product where asin is flat (an
    // ulp of difference stays an ulp); near +-1, where asin is steep, by the
    // division itself. Below 2^-26, asin(rho) rounds to rho.
    const auto correlation = [&](int i, int j, double signal, double reciprocal) {
        const double ni = norm[static_cast<std::size_t>(i)], nj = norm[static_cast<std::size_t>(j)];
        if (nj == 0) return 0.0;
        double rho = signal * reciprocal;
        if (std::fabs(rho) > 0.5) {
            rho = signal / (ni * nj);
            rho = rho > 1 ? 1 : rho < -1 ? -1 : rho;
        }
        return TWO_OVER_PI * (std::fabs(rho) < 0x1p-26 ? rho : std::asin(rho));
    };
    // The output word's errors with themselves.
    for (int o = 0; o < 2 && symmetric; ++o) {
        const int i = waves + o;
        const double ni = norm[static_cast<std::size_t>(i)];
        if (ni == 0) continue;
        p.reset();
        for (int t = 0; t < n; ++t) p.step(h[at(i, n - 1 - t)]);
        const double own = correlation(i, i, p.signal(sources[static_cast<std::size_t>(i)]), 1 / (ni * ni));
        power[o] += out_c * out_c * own;
    }
    // The waves' errors, LANES sources i at a time, from `first` on (a lane
    // past the waves, or of a wave that never moves, idle). R_ij at lag
    // t - (n - 1), t = 0 .. 2n - 2: a row of every j a lag.
    const int lags = 2 * n - 1;
    std::vector<lanes> rows(static_cast<std::size_t>(count));
    lanes* const row = rows.data();
    std::vector<lanes> weight(static_cast<std::size_t>(count));
    std::vector<lanes> reciprocal(static_cast<std::size_t>(count));
    std::vector<lanes> reversed(static_cast<std::size_t>(n));
    std::vector<const lanes*> signal_of(static_cast<std::size_t>(count));
    std::vector<lanes*> added_to(static_cast<std::size_t>(count));
    std::vector<lanes> q[2] = {std::vector<lanes>(static_cast<std::size_t>(n)),
                               std::vector<lanes>(static_cast<std::size_t>(n))};
    // Every lane of a signal is written as a whole signal, not a lane at a
    // time, where a step reads it next: a whole read of values just written
    // lane by lane waits for them to reach the cache.
    const int last = symmetric ? waves : count;
    for (int first = 0; first < last; first += LANES) {
        int source[LANES];
        bool busy[LANES];
        for (int k = 0; k < LANES; ++k) {
            source[k] = first + k;
            busy[k] = source[k] < last && norm[static_cast<std::size_t>(source[k])] != 0;
        }
        const int from = symmetric ? first : 0;
        for (int j = from; j < count; ++j)
            for (int k = 0; k < LANES; ++k) {
                const bool pair = busy[k] && (!symmetric || j >= source[k]);
                const double ni = busy[k] ? norm[static_cast<std::size_t>(source[k])] : 0;
                const double nj = norm[static_cast<std::size_t>(j)];
                reciprocal[static_cast<std::size_t>(j)].v[k] = pair && nj != 0 ? 1 / (ni * nj) : 0;
                const int w = !pair ? 0 : !symmetric || j == source[k] ? 1 : 2;
                weight[static_cast<std::size_t>(j)].v[k] = w * sources[static_cast<std::size_t>(j)].amplitude;
            }
        for (int t = 0; t < n; ++t)
            for (int k = 0; k < LANES; ++k)
                reversed[static_cast<std::size_t>(t)].v[k] = busy[k] ? h[at(source[k], n - 1 - t)] : 0.0;
        // The lattice that gives the correlations and the one that filters
        // them run side by side: each lag's row is used as it is made.
        pl.reset();
        pq.reset();
        for (int j = from; j < count; ++j) {
            const sign_source& sj = sources[static_cast<std::size_t>(j)];
            signal_of[static_cast<std::size_t>(j)] = &pl.signal(sj);
            if (j < waves) added_to[static_cast<std::size_t>(j)] = &pq.added(sj.adaptor, sj.port);
        }
        for (int t = 0; t < lags; ++t) {
            pl.step(t < n ? reversed[static_cast<std::size_t>(t)] : lanes{});
            for (int j = from; j < count; ++j) {
                const lanes& signal = *signal_of[static_cast<std::size_t>(j)];
                const lanes& rec = reciprocal[static_cast<std::size_t>(j)];
                // Mostly every lane's rho is below 2^-26: then R is
                // rho's multiple, with no asin.
                const lanes rho = signal * rec;
                bool small = true;
                for (int k = 0; k < LANES; ++k) small = small & (std::fabs(rho.v[k]) < 0x1p-26);
                if (small) {
                    row[j] = TWO_OVER_PI * rho;
                    continue;
                }
                for (int k = 0; k < LANES; ++k)
                    row[j].v[k] = rec.v[k] == 0 ? 0.0 : correlation(source[k], j, signal.v[k], rec.v[k]);
            }
            for (int j = from; j < waves; ++j)
                *added_to[static_cast<std::size_t>(j)] = weight[static_cast<std::size_t>(j)] * row[j];
            pq.step(lanes{});
            if (t < n - 1) continue;
            for (int o = 0; o < 2; ++o)
                q[o][static_cast<std::size_t>(t - (n - 1))] =
                    pq.output(o) + weight[static_cast<std::size_t>(waves + o)] * row[waves + o];
        }
        for (int k = 0; k < LANES; ++k) {
            if (!busy[k]) continue;
            const double amplitude = sources[static_cast<std::size_t>(source[k])].amplitude;
            for (int o = 0; o < 2; ++o) {
                double sum = 0;
                if (source[k] < waves) {
                    for (int m = 0; m < n; ++m) sum += g[o][at(source[k], m)] * q[o][static_cast<std::size_t>(m)].v[k];
                } else if (source[k] == waves + o) {
                    sum = q[o][0].v[k];
                }
                power[o] += amplitude * sum;
            }
        }
    }
}

}  // namespace wdf
