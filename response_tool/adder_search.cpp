#include "response_tool/adder_search.h"

#include <memory>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "analysis/lattice_response.h"
#include "analysis/word_lengths.h"
#include "common/messages.h"
#include "common/refusal.h"
#include "realization/adder_graph.h"
#include "realization/realization.h"

namespace wdf {

namespace {

// Values within SEARCH_UNITS units of the safe length's last place either
// side, on a grid SEARCH_EXTRA_BITS finer.
constexpr int CANDIDATES = 2 * SEARCH_UNITS * (1 << SEARCH_EXTRA_BITS) + 1;

// The windows the descents are made with, in units of the safe length's
// last place: a narrow window keeps a greedy descent from spending the
// margin on one coefficient's far values, a wide one finds words with far
// fewer digits; which does better depends on the design, so both are run.
constexpr int WINDOWS[] = {4, 8, 16, SEARCH_UNITS};

// Greedy passes and exchange rounds at most, and how many of a coefficient's
// values an exchange tries.
constexpr int ROUNDS = 4;
constexpr int EXCHANGE_FIRST = 4;
constexpr int EXCHANGE_SECOND = 8;

// Lattices of at most this many searched coefficients are searched wider
// too (recentre_round), with this many more lattices judged at most, from
// this many cheaper values of each coefficient.
constexpr int WIDE_SEARCH_MAX = 9;
constexpr int WIDE_BUDGET = 12000;
constexpr int RECENTRE_VALUES = 4;

struct candidate_list {
    std::int64_t value[CANDIDATES];
    int count;
};

// What a word costs the search: its non-zero CSD digits, or its adder
// graph's adders (estimated beyond 16 bits, for speed) and one more for a
// non-zero word (so that a word of zero saves as much either way).
int word_cost(std::int64_t n, bool graph) {
    if (!graph) return csd_weight(n);
    return n == 0 ? 0 : estimated_graph_adders(n) + 1;
}

struct search_state {
    const lattice_design& r;
    const tolerance& t;
    chosen_words& w;
    std::FILE* progress;
    std::chrono::steady_clock::time_point start, last_line;
    int digits;       // the current words' total
    int best_digits;  // the fewest found so far

    double value_of(std::int64_t n) const { return std::ldexp(static_cast<double>(n), -w.grid_bits); }

    lattice current() const {
        lattice l{};
        l.order = r.order;
        for (int i = 0; i < r.order; ++i) l.gamma[i] = gamma_from_adaptor(r.adaptor_type[i], value_of(w.chosen[i]));
        return l;
    }

    bool out_of_budget() const { return w.evaluations >= w.budget; }

    // One lattice judged against the scheme, with the progress line.
    bool meets_now() {
        ++w.evaluations;
        const auto now = std::chrono::steady_clock::now();
        if (progress && now - start > std::chrono::seconds(1) && now - last_line > std::chrono::seconds(1)) {
            report_error(progress, RESPONSE_PROGRAM, MSG_SEARCH_PROGRESS, w.evaluations,
                         best_digits < digits ? best_digits : digits,
                         w.graph ? COUNTED_GRAPH_PROGRESS : COUNTED_CSD);
            last_line = now;
        }
        return meets_scheme(current(), t, SCHEME_GRID_POINTS);
    }

    // Tries a value for coefficient i; keeps it if the words then meet.
    bool try_value(int i, std::int64_t v) {
        const std::int64_t before = w.chosen[i];
        w.chosen[i] = v;
        if (meets_now()) {
            digits += word_cost(v, w.graph) - word_cost(before, w.graph);
            return true;
        }
        w.chosen[i] = before;
        return false;
    }
};

// How far the words stand inside the scheme, dB: the smaller band margin.
double margin_of(const lattice& l, const tolerance& t) {
    const achieved a = measure(l, t, SCHEME_GRID_POINTS);
    return std::fmin(t.attn_pass + pass_allowance_db(t.attn_pass) - a.pass_loss,
                     a.stop_attn - (t.attn_stop - stop_allowance_db(t.attn_stop)));
}

bool searched(int type) { return type >= 1 && type <= 4; }

// Whether the gamma an alpha gives with this adaptor type is one the
// designer gives that type (as the report's reader checks): alpha 0.5 of a
// type 1 adaptor is gamma 0.5, a type 2 one, and so on.
bool keeps_type(int type, double alpha) {
    double ignored = 0;
    return adaptor_of(gamma_from_adaptor(type, alpha), ignored) == type;
}

// The values coefficient i may take, fewest digits first, then nearest its
// alpha: those that keep the adaptor's type.
void candidates_of(int type, double alpha, int units, const chosen_words& w, candidate_list& c) {
    const std::int64_t unit = std::int64_t{1} << (w.grid_bits - w.safe_bits);
    // Centred on the alpha itself, which the truncation may miss by almost a
    // unit: the nearest grid value.
    const std::int64_t centre = static_cast<std::int64_t>(std::floor(std::ldexp(alpha, w.grid_bits) + 0.5));
    const std::int64_t half = std::int64_t{1} << (w.grid_bits - 1);
    const std::int64_t lo = std::max<std::int64_t>(0, centre - units * unit);
    const std::int64_t hi = std::min<std::int64_t>(half, centre + units * unit);
    c.count = 0;
    for (std::int64_t v = lo; v <= hi && c.count < CANDIDATES; ++v)
        if (keeps_type(type, std::ldexp(static_cast<double>(v), -w.grid_bits))) c.value[c.count++] = v;
    std::sort(c.value, c.value + c.count, [&](std::int64_t a, std::int64_t b) {
        const int da = word_cost(a, w.graph), db = word_cost(b, w.graph);
        if (da != db) return da < db;
        const std::int64_t ea = a > centre ? a - centre : centre - a;
        const std::int64_t eb = b > centre ? b - centre : centre - b;
        return ea != eb ? ea < eb : a < b;
    });
}

// One greedy pass: each coefficient in turn takes its first value with
// fewer digits that keeps the scheme met.
bool greedy_pass(search_state& st, const int* order, const candidate_list* cands) {
    bool improved = false;
    for (int k = 0; k < st.r.order && !st.out_of_budget(); ++k) {
        const int i = order[k];
        const int now = word_cost(st.w.chosen[i], st.w.graph);
        for (int c = 0; c < cands[i].count && !st.out_of_budget(); ++c) {
            const std::int64_t v = cands[i].value[c];
            if (word_cost(v, st.w.graph) >= now) break;
            if (st.try_value(i, v)) {
                improved = true;
                break;
            }
        }
    }
    return improved;
}

// The values of a coefficient with at most `max_weight` digits, nearest
// `from` first, at most `limit` of them (`from` itself left out).
int nearest_values(const candidate_list& c, std::int64_t from, int max_weight, int limit, bool graph,
                   std::int64_t* out) {
    int n = 0;
    for (int k = 0; k < c.count; ++k)
        if (c.value[k] != from && word_cost(c.value[k], graph) <= max_weight) out[n++] = c.value[k];
    auto distance = [from](std::int64_t v) { return v > from ? v - from : from - v; };
    std::sort(out, out + n, [&](std::int64_t a, std::int64_t b) {
        return distance(a) != distance(b) ? distance(a) < distance(b) : a < b;
    });
    return n < limit ? n : limit;
}

// Exchanges: coefficient i gives up digits by moving to a nearby value, and
// another coefficient j moves a little, with fewer new digits than i gave
// up, to win back what i's move cost the response.
bool exchange_round(search_state& st, const int* order, const candidate_list* cands, std::int64_t* first,
                    std::int64_t* second) {
    bool improved = false;
    for (int k = 0; k < st.r.order && !st.out_of_budget(); ++k) {
        const int i = order[k];
        if (!searched(st.r.adaptor_type[i])) continue;
        const std::int64_t keep_i = st.w.chosen[i];
        const int weight_i = word_cost(keep_i, st.w.graph);
        const int n_first = nearest_values(cands[i], keep_i, weight_i - 1, EXCHANGE_FIRST, st.w.graph, first);
        bool done = false;
        for (int c = 0; c < n_first && !done && !st.out_of_budget(); ++c) {
            const std::int64_t vi = first[c];
            const int saved = weight_i - word_cost(vi, st.w.graph);
            st.w.chosen[i] = vi;
            for (int m = 0; m < st.r.order && !done && !st.out_of_budget(); ++m) {
                const int j = order[st.r.order - 1 - m];  // the most sensitive first
                if (j == i || !searched(st.r.adaptor_type[j])) continue;
                const std::int64_t keep_j = st.w.chosen[j];
                const int weight_j = word_cost(keep_j, st.w.graph);
                const int n_second =
                    nearest_values(cands[j], keep_j, weight_j + saved - 1, EXCHANGE_SECOND, st.w.graph, second);
                for (int d = 0; d < n_second && !st.out_of_budget(); ++d) {
                    st.w.chosen[j] = second[d];
                    if (st.meets_now()) {
                        st.digits += word_cost(second[d], st.w.graph) - weight_j - saved;
                        done = improved = true;
                        break;
                    }
                    st.w.chosen[j] = keep_j;
                }
            }
        }
        if (!done) st.w.chosen[i] = keep_i;
    }
    return improved;
}

// A wider neighbourhood for a lattice of few coefficients: one coefficient
// takes a value with fewer adders, the others are moved on the grid to win
// back the margin that costs (each in turn, in halving steps, while the
// margin grows), and the descents then shed what they can from there. It
// reaches words where several coefficients move at once, one to save an
// adder and the others, at no more adders, to make up for it.
bool recentre_round(search_state& st, const int* order, int searchable, const candidate_list* cands,
                    std::int64_t* values, std::int64_t* first, std::int64_t* second) {
    std::int64_t base[GAMMA_CAPACITY];
    for (int i = 0; i < st.r.order; ++i) base[i] = st.w.chosen[i];
    const int base_digits = st.digits;
    const std::int64_t unit = std::int64_t{1} << (st.w.grid_bits - st.w.safe_bits);
    const std::int64_t top = std::int64_t{1} << (st.w.grid_bits - 1);
    for (int a = 0; a < searchable && !st.out_of_budget(); ++a) {
        const int i = order[a];
        const int n = nearest_values(cands[i], base[i], word_cost(base[i], st.w.graph) - 1, RECENTRE_VALUES,
                                     st.w.graph, values);
        for (int c = 0; c < n && !st.out_of_budget(); ++c) {
            for (int k = 0; k < st.r.order; ++k) st.w.chosen[k] = base[k];
            st.w.chosen[i] = values[c];
            double margin = margin_of(st.current(), st.t);
            ++st.w.evaluations;
            // The margin is the smaller of two bands': where single moves
            // stall on its ridge, two coefficients move together.
            const auto try_move = [&](int j, std::int64_t dj, int k, std::int64_t dk) {
                const std::int64_t keep_j = st.w.chosen[j], keep_k = k >= 0 ? st.w.chosen[k] : 0;
                const std::int64_t vj = keep_j + dj, vk = keep_k + dk;
                if (vj < 0 || vj > top || !keeps_type(st.r.adaptor_type[j], st.value_of(vj))) return false;
                if (k >= 0 && (vk < 0 || vk > top || !keeps_type(st.r.adaptor_type[k], st.value_of(vk)))) return false;
                st.w.chosen[j] = vj;
                if (k >= 0) st.w.chosen[k] = vk;
                ++st.w.evaluations;
                const double m = margin_of(st.current(), st.t);
                if (m > margin) {
                    margin = m;
                    return true;
                }
                st.w.chosen[j] = keep_j;
                if (k >= 0) st.w.chosen[k] = keep_k;
                return false;
            };
            for (std::int64_t step = unit * 8; step >= 1 && !st.out_of_budget(); step /= 2) {
                for (bool moved = true; moved && !st.out_of_budget();) {
                    moved = false;
                    for (int b = 0; b < searchable; ++b) {
                        const int j = order[b];
                        if (j == i) continue;
                        for (const std::int64_t delta : {step, -step}) moved = try_move(j, delta, -1, 0) || moved;
                    }
                    if (moved) continue;
                    for (int b = 0; b < searchable; ++b)
                        for (int e = b + 1; e < searchable; ++e) {
                            const int j = order[b], k = order[e];
                            if (j == i || k == i) continue;
                            for (const std::int64_t dj : {step, -step})
                                for (const std::int64_t dk : {step, -step}) moved = try_move(j, dj, k, dk) || moved;
                        }
                }
            }
            if (margin < 0 || !st.meets_now()) continue;
            st.digits = 0;
            for (int k = 0; k < st.r.order; ++k) st.digits += word_cost(st.w.chosen[k], st.w.graph);
            for (int round = 0; round < ROUNDS && !st.out_of_budget(); ++round) {
                bool improved = false;
                while (greedy_pass(st, order, cands)) improved = true;
                if (exchange_round(st, order, cands, first, second)) improved = true;
                if (!improved) break;
            }
            if (st.digits < base_digits) return true;
        }
    }
    for (int k = 0; k < st.r.order; ++k) st.w.chosen[k] = base[k];
    st.digits = base_digits;
    return false;
}

// What one search works on, too large for the stack: the coefficients and
// their truncated words, the candidate values of every coefficient and the
// scratch of the exchanges.
struct search_space {
    lattice_design coeffs, words;
    candidate_list cands[GAMMA_CAPACITY];
    double sensitivity[GAMMA_CAPACITY];
    int order[2][GAMMA_CAPACITY];
    std::int64_t start[GAMMA_CAPACITY], best[GAMMA_CAPACITY];
    std::int64_t values[CANDIDATES], first[CANDIDATES], second[CANDIDATES];
};

}  // namespace

int csd_weight(std::int64_t n) {
    // The non-zero digits of the non-adjacent form of n stand where n and 3n
    // differ, one place further up (n and 3n have the same lowest bit).
    const std::uint64_t u = static_cast<std::uint64_t>(n);
    return __builtin_popcountll((u ^ (3 * u)) >> 1);
}

int word_bits(std::int64_t n, int grid_bits) {
    if (n == 0) return 0;
    return grid_bits - __builtin_ctzll(static_cast<std::uint64_t>(n));
}

bool search_fewest_adders(const lattice_design& r, const tolerance& t, bool graph, chosen_words& w,
                          std::FILE* progress) {
    const auto space = std::make_unique<search_space>();
    lattice_design& coeffs = space->coeffs;
    lattice_design& words = space->words;
    coeffs = designed_values(r);
    const word_lengths lengths = lengths_that_meet(coeffs, t, SCHEME_GRID_POINTS);
    w = chosen_words{};
    w.order = r.order;
    w.graph = graph;
    if (lengths.fewest_safe == 0) return false;
    w.safe_bits = lengths.fewest_safe;
    w.grid_bits = std::min(MAX_FRAC_BITS, w.safe_bits + SEARCH_EXTRA_BITS);
    w.budget = SEARCH_BUDGET;  // the wider search below adds its own

    // The truncation exactly as the designer makes it, moved onto the grid.
    words_of_length(coeffs, w.safe_bits, words);
    for (int i = 0; i < r.order; ++i) {
        const std::int64_t n = word_units(words.bin[i], w.safe_bits);
        w.truncated[i] = w.chosen[i] = n << (w.grid_bits - w.safe_bits);
        // A word of zero on a type 1 or 4 adaptor is gamma 1 or -1, which
        // no report holds: such a coefficient starts one place above zero.
        if (n == 0 && (r.adaptor_type[i] == 1 || r.adaptor_type[i] == 4))
            w.chosen[i] = std::int64_t{1} << (w.grid_bits - w.safe_bits);
        space->start[i] = w.chosen[i];
    }

    search_state st{r, t, w, progress, std::chrono::steady_clock::now(), std::chrono::steady_clock::now(), 0, 0};
    for (int i = 0; i < r.order; ++i) st.digits += word_cost(w.chosen[i], graph);

    // Least sensitive first: a coefficient whose last place moves the
    // response least has the most room to shed digits.
    candidate_list* cands = space->cands;
    double* sensitivity = space->sensitivity;
    auto& order = space->order;
    std::int64_t* best = space->best;
    const double margin = margin_of(st.current(), t);
    const std::int64_t unit = std::int64_t{1} << (w.grid_bits - w.safe_bits);
    int searchable = 0;
    for (int i = 0; i < r.order; ++i) {
        if (!searched(r.adaptor_type[i])) continue;
        const std::int64_t keep = w.chosen[i];
        w.chosen[i] = keep + unit <= (std::int64_t{1} << (w.grid_bits - 1)) ? keep + unit : keep - unit;
        sensitivity[i] = std::fabs(margin - margin_of(st.current(), t));
        w.chosen[i] = keep;
        order[0][searchable++] = i;
    }
    std::stable_sort(order[0], order[0] + searchable, [&](int a, int b) { return sensitivity[a] < sensitivity[b]; });
    // The reverse order too: sometimes the sensitive coefficients must move
    // first, while the margin is still there for them.
    for (int k = 0; k < searchable; ++k) order[1][k] = order[0][searchable - 1 - k];
    for (int i = 0, k = searchable; i < r.order; ++i)
        if (!searched(r.adaptor_type[i])) order[0][k] = order[1][k] = i, cands[i].count = 0, ++k;

    // A descent from the truncation for every window and order; the best
    // words found stand (the truncation if none is better).
    st.best_digits = st.digits;
    for (int i = 0; i < r.order; ++i) best[i] = space->start[i];
    for (int units : WINDOWS) {
        for (int i = 0; i < r.order; ++i)
            if (searched(r.adaptor_type[i])) candidates_of(r.adaptor_type[i], r.alpha[i], units, w, cands[i]);
        for (const int* ord : order) {
            for (int i = 0; i < r.order; ++i) w.chosen[i] = space->start[i];
            st.digits = 0;
            for (int i = 0; i < r.order; ++i) st.digits += word_cost(w.chosen[i], graph);
            for (int round = 0; round < ROUNDS && !st.out_of_budget(); ++round) {
                bool improved = false;
                while (greedy_pass(st, ord, cands) && !st.out_of_budget()) improved = true;
                if (exchange_round(st, ord, cands, space->first, space->second)) improved = true;
                if (!improved) break;
            }
            if (st.digits < st.best_digits) {
                st.best_digits = st.digits;
                for (int i = 0; i < r.order; ++i) best[i] = w.chosen[i];
            }
        }
    }
    for (int i = 0; i < r.order; ++i) w.chosen[i] = best[i];
    if (searchable <= WIDE_SEARCH_MAX) {
        w.budget += WIDE_BUDGET;
        st.digits = st.best_digits;
        while (recentre_round(st, order[0], searchable, cands, space->values, space->first, space->second)) {
        }
    }

    w.bits = 0;
    for (int i = 0; i < r.order; ++i) w.bits = std::max(w.bits, word_bits(w.chosen[i], w.grid_bits));
    if (w.bits == 0) w.bits = 1;
    return true;
}

void chosen_report(const lattice_design& r, const chosen_words& w, lattice_design& out) {
    out = r;
    out.bits = w.bits;
    for (int i = 0; i < r.order; ++i) {
        const double alpha = std::ldexp(static_cast<double>(w.chosen[i]), -w.grid_bits);
        out.alpha[i] = alpha;
        if (searched(r.adaptor_type[i])) {
            // Each word gets the type the designer gives its gamma: a word of
            // zero on a type 2 or 3 adaptor is gamma 0, a plain crossing.
            const double gamma = alpha == 0 ? 0.0 : gamma_from_adaptor(r.adaptor_type[i], alpha);
            out.gamma[i] = gamma;
            out.adaptor_type[i] = adaptor_of(gamma, out.alpha[i]);
        }
        const std::int64_t n = w.chosen[i] >> (w.grid_bits - w.bits);
        for (int j = 0; j < ROW_DIGITS; ++j) out.bin[i][j] = out.csd[i][j] = 0;
        for (int j = 1; j <= w.bits; ++j) out.bin[i][j] = static_cast<int>((n >> (w.bits - j)) & 1);
        csd_row(out.bin[i], w.bits, out.csd[i]);
    }
}

namespace {

// What the table prints of a word: its CSD digits, or its graph's adders.
int printed_cost(std::int64_t n, bool graph) { return graph ? graph_adders_of_word(n) : csd_weight(n); }

}  // namespace

void print_chosen_words(std::FILE* out, const lattice_design& chosen, const chosen_words& w, const tolerance& t) {
    std::fputs(CHOSEN_HEAD, out);
    int before = 0, after = 0;
    for (int i = 0; i < w.order; ++i) {
        const int a = printed_cost(w.truncated[i], w.graph), b = printed_cost(w.chosen[i], w.graph);
        before += a;
        after += b;
        std::fprintf(out, CHOSEN_ROW, i, a, b, word_bits(w.chosen[i], w.grid_bits));
    }
    std::fprintf(out, CHOSEN_TOTAL, before, after, w.bits);
    std::fprintf(out, CHOSEN_COUNT, w.graph ? COUNTED_GRAPH : COUNTED_CSD, before, w.safe_bits, after, before - after,
                 before > 0 ? 100.0 * (before - after) / before : 0.0);
    std::fprintf(out, CHOSEN_TRIED, w.evaluations, w.budget);
    const achieved a = measure(lattice_of_values(chosen.order, chosen.gamma), t, SCHEME_GRID_POINTS);
    char pass[32], stop[32];
    format_db(pass, sizeof pass, a.pass_loss);
    format_db(stop, sizeof stop, a.stop_attn);
    std::fprintf(out, CHOSEN_FIGURES, pass, stop);
}

}  // namespace wdf
