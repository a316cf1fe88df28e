#include "realization/adder_graph.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace wdf {

namespace {

using i64 = std::int64_t;
using values = std::vector<i64>;

i64 odd_part(i64 v) {
    while (v % 2 == 0) v /= 2;
    return v;
}

int bit_length(i64 v) {
    int n = 0;
    for (; v > 0; v >>= 1) ++n;
    return n;
}

// Calls `f` on every odd value of A(u, v) = |u 2^i +- v 2^j| / 2^k up to
// `lim` (with i or j zero, or both and k the trailing zeros); stops and
// returns true as soon as `f` does. By the symmetry of A (w in A(u, v) if
// and only if u in A(w, v)) the same call lists the u that form w from v.
template <class F>
bool any_successor(i64 u, i64 v, i64 lim, F f) {
    if (f(odd_part(u + v))) return true;
    if (u != v && f(odd_part(u > v ? u - v : v - u))) return true;
    for (int side = 0; side < 2; ++side) {
        const i64 a = side == 0 ? u : v, b = side == 0 ? v : u;
        for (i64 s = a * 2; s <= lim + b; s *= 2) {
            if (s + b <= lim && f(s + b)) return true;
            const i64 d = s > b ? s - b : b - s;
            if (d <= lim && f(d)) return true;
        }
    }
    return false;
}

// A small open-addressing set of positive values.
class value_set {
public:
    void clear(std::size_t expected) {
        std::size_t n = 64;
        while (n < 4 * expected) n *= 2;
        slot_.assign(n, 0);
        list_.clear();
    }
    bool contains(i64 v) const {
        for (std::size_t k = hash(v);; k = (k + 1) & (slot_.size() - 1)) {
            if (slot_[k] == v) return true;
            if (slot_[k] == 0) return false;
        }
    }
    void insert(i64 v) {
        if (2 * (list_.size() + 1) > slot_.size()) grow();
        std::size_t k = hash(v);
        for (; slot_[k] != 0; k = (k + 1) & (slot_.size() - 1))
            if (slot_[k] == v) return;
        slot_[k] = v;
        list_.push_back(v);
    }
    const values& list() const { return list_; }

private:
    std::size_t hash(i64 v) const {
        return static_cast<std::size_t>(static_cast<std::uint64_t>(v) * 0x9E3779B97F4A7C15ULL >> 20) &
               (slot_.size() - 1);
    }
    void grow() {
        const values old = list_;
        clear(old.size() * 2);
        for (const i64 v : old) insert(v);
    }
    std::vector<i64> slot_;
    values list_;
};

bool holds(const values& r, i64 v) {
    for (const i64 x : r)
        if (x == v) return true;
    return false;
}

// The exact search for one constant: is c at most n adders away from the
// values r already formed? Every graph of n adders forms its first new value
// from r alone, so the search tries each such value in turn until three
// adders are left, which the distance tests settle without search.
class graph_search {
public:
    explicit graph_search(i64 c) : c_(c), lim_(i64{1} << (bit_length(c) + 1)) {
        for (i64 p = 2; p <= lim_; p *= 2) {
            if (p + 1 <= lim_) c1_.push_back(p + 1);
            if (p - 1 > 1) c1_.push_back(p - 1);
        }
        // The constants of cost 2 that may divide c, each with its middle value.
        value_set seen;
        seen.clear(64);
        seen.insert(1);
        for (const i64 m : c1_) seen.insert(m);
        for (const i64 a : c1_) {
            const auto add = [&](i64 m) {
                if (m <= c_ && !seen.contains(m)) {
                    seen.insert(m);
                    c2_.push_back({m, a});
                }
                return false;
            };
            any_successor(1, a, c_, add);
            any_successor(a, a, c_, add);
        }
    }

    // The new values, c last, of a graph of at most n adders from {1}.
    bool find(int n, values& out) {
        values r{1};
        return reach(r, n, out);
    }

private:
    struct cost2 {
        i64 m, middle;
    };

    bool reach(values& r, int n, values& out) {
        if (holds(r, c_)) return true;
        value_set s;
        successors(r, s);
        if (n <= 3) return near(r, s, n, out);
        for (const i64 f : s.list()) {
            r.push_back(f);
            const bool found = reach(r, n - 1, out);
            r.pop_back();
            if (found) {
                out.insert(out.begin(), f);
                return true;
            }
        }
        return false;
    }

    void successors(const values& r, value_set& s) const {
        s.clear(r.size() * r.size() * 64);
        for (std::size_t i = 0; i < r.size(); ++i)
            for (std::size_t j = i; j < r.size(); ++j)
                any_successor(r[i], r[j], lim_, [&](i64 v) {
                    if (!holds(r, v)) s.insert(v);
                    return false;
                });
    }

    // Whether c is within n <= 3 adders of r, whose successors are s: the
    // cases of Voronenko and Pueschel's distance tests, each a shape of the
    // last adders' graph.
    bool near(const values& r, const value_set& s, int n, values& out) const {
        const auto in_s = [&](i64 v) { return s.contains(v); };
        if (in_s(c_)) {
            out = {c_};
            return true;
        }
        if (n < 2) return false;
        i64 g = 0, h = 0;
        const auto in_s_as_g = [&](i64 v) {
            if (!s.contains(v)) return false;
            g = v;
            return true;
        };
        // c = A(r, g) or c = g * (2^k +- 1), g in s.
        for (const i64 x : r)
            if (any_successor(c_, x, lim_, in_s_as_g)) {
                out = {g, c_};
                return true;
            }
        for (const i64 m : c1_)
            if (c_ % m == 0 && in_s(c_ / m)) {
                out = {c_ / m, c_};
                return true;
            }
        if (n < 3) return false;
        // c = g * m, m of cost 2, g in s.
        for (const cost2& m : c2_)
            if (c_ % m.m == 0 && in_s(c_ / m.m)) {
                out = {c_ / m.m, c_ / m.m * m.middle, c_};
                return true;
            }
        // c = h * (2^k +- 1), h = A(r, g).
        for (const i64 m : c1_) {
            if (c_ % m != 0) continue;
            h = c_ / m;
            for (const i64 x : r)
                if (any_successor(h, x, lim_, in_s_as_g)) {
                    out = {g, h, c_};
                    return true;
                }
        }
        // c = A(g1, g2), both in s.
        for (const i64 x : s.list())
            if (any_successor(c_, x, lim_, in_s_as_g)) {
                out = {x, g, c_};
                return true;
            }
        for (const i64 x : r) {
            // c = A(r, h), h = g * (2^k +- 1) or h = A(r, g).
            const bool found = any_successor(c_, x, lim_, [&](i64 v) {
                h = v;
                for (const i64 m : c1_)
                    if (v % m == 0 && s.contains(v / m)) {
                        g = v / m;
                        return true;
                    }
                for (const i64 y : r)
                    if (any_successor(v, y, lim_, in_s_as_g)) return true;
                return false;
            });
            if (found) {
                out = {g, h, c_};
                return true;
            }
        }
        // c = A(g, h), h = A(r, g): c 2^i -+ r 2^j = g (2^k +- 1) 2^l.
        const i64 wide = lim_ * lim_;
        const auto middle = [&]() {
            for (const i64 y : r)
                if (any_successor(y, g, lim_ * 4, [&](i64 v) {
                        h = v;
                        return any_successor(c_, g, wide, [&](i64 u) { return u == v; });
                    }))
                    return true;
            return false;
        };
        for (const i64 x : r) {
            const bool found = any_successor(c_, x, wide, [&](i64 v) {
                for (const i64 m : c1_)
                    if (v % m == 0 && s.contains(v / m)) {
                        g = v / m;
                        if (middle()) return true;
                    }
                return false;
            });
            if (found) {
                out = {g, h, c_};
                return true;
            }
        }
        return false;
    }

    i64 c_, lim_;
    values c1_;
    std::vector<cost2> c2_;
};

// The adder forming `t` from two of the first `n` values of f.
bool step_to(const i64* f, int n, i64 t, graph_adder& out) {
    constexpr i64 TOP = i64{1} << 61;
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y)
            for (int sx = 0; sx < 62; ++sx) {
                const i64 a = f[x] << sx;
                if (a > TOP) break;
                for (int sy = 0; sy < 62 && (sx == 0 || sy == 0); ++sy) {
                    const i64 b = f[y] << sy;
                    if (b > TOP) break;
                    for (int sub = 0; sub < 2; ++sub) {
                        const i64 v = sub ? a - b : a + b;
                        if (v <= 0 || odd_part(v) != t) continue;
                        int k = 0;
                        while ((t << k) != v) ++k;
                        out = graph_adder{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                          static_cast<std::uint8_t>(sx), static_cast<std::uint8_t>(sy),
                                          static_cast<std::uint8_t>(k), sub != 0};
                        return true;
                    }
                }
            }
    return false;
}

// The graph forming the listed values in turn from 1, each from the values
// before it (a value met twice is formed once).
adder_graph graph_of(const values& formed) {
    i64 f[MAX_GRAPH_ADDERS + 1] = {1};
    adder_graph g{};
    for (const i64 t : formed) {
        bool known = false;
        for (int k = 0; k <= g.adders; ++k) known = known || f[k] == t;
        if (known) continue;
        if (g.adders == MAX_GRAPH_ADDERS || !step_to(f, g.adders + 1, t, g.adder[g.adders]))
            return adder_graph{-1, {}};
        f[++g.adders] = t;
    }
    return g;
}

// The signed CSD digits of an odd c, most significant first, as
// (place, sign) with place the power of two.
std::vector<std::pair<int, int>> csd_digits(i64 c) {
    std::vector<std::pair<int, int>> d;
    for (int place = 0; c != 0; ++place, c /= 2) {
        if (c % 2 == 0) continue;
        const int digit = (c % 4 == 3) ? -1 : 1;
        d.insert(d.begin(), {place, digit});
        c -= digit;
    }
    return d;
}

// The values of a graph, for merging two graphs into one.
values formed_values(const adder_graph& g) {
    i64 f[MAX_GRAPH_ADDERS + 1];
    graph_values(g, f);
    return values(f + 1, f + 1 + g.adders);
}

// Beyond the exact range: c split between two of its CSD digits into a high
// part times a power of two and a signed low part, each with its own graph,
// values both share formed once.
adder_graph split_graph(i64 c, adder_graph best) {
    const auto digits = csd_digits(c);
    for (std::size_t p = 1; p < digits.size(); ++p) {
        i64 high = 0, low = 0;
        for (std::size_t k = 0; k < digits.size(); ++k) {
            if (k < p) high += digits[k].second * (i64{1} << (digits[k].first - digits[p - 1].first));
            else low += digits[k].second * (i64{1} << digits[k].first);
        }
        values formed = formed_values(minimum_graph(odd_part(high)));
        const values lower = formed_values(minimum_graph(odd_part(low < 0 ? -low : low)));
        formed.insert(formed.end(), lower.begin(), lower.end());
        formed.push_back(c);
        const adder_graph g = graph_of(formed);
        if (g.adders >= 0 && g.adders < best.adders) best = g;
    }
    return best;
}

adder_graph searched_graph(i64 c) {
    const adder_graph csd = csd_graph(c);
    const int bits = bit_length(c);
    const int exact_up_to = bits <= EXACT_GRAPH_BITS ? MAX_GRAPH_ADDERS : 4;
    graph_search search(c);
    for (int n = 0; n < csd.adders && n <= exact_up_to && n <= 5; ++n) {
        values formed;
        if (search.find(n, formed)) {
            const adder_graph g = graph_of(formed);
            if (g.adders >= 0) return g;
        }
    }
    return bits <= EXACT_GRAPH_BITS && csd.adders <= 6 ? csd : split_graph(c, csd);
}

}  // namespace

void graph_values(const adder_graph& g, std::int64_t* f) {
    f[0] = 1;
    for (int k = 0; k < g.adders; ++k) {
        const graph_adder& a = g.adder[k];
        const i64 x = f[a.x] << a.x_shift, y = f[a.y] << a.y_shift;
        f[k + 1] = (a.subtract ? x - y : x + y) >> a.right_shift;
    }
}

int graph_depth(const adder_graph& g) {
    int depth[MAX_GRAPH_ADDERS + 1] = {0};
    for (int k = 0; k < g.adders; ++k) {
        const int x = depth[g.adder[k].x], y = depth[g.adder[k].y];
        depth[k + 1] = 1 + (x > y ? x : y);
    }
    return depth[g.adders];
}

adder_graph csd_graph(std::int64_t odd) {
    const auto digits = csd_digits(odd);
    adder_graph g{};
    for (std::size_t k = 1; k < digits.size(); ++k) {
        const int gap = digits[k - 1].first - digits[k].first;
        g.adder[g.adders] = graph_adder{static_cast<std::uint8_t>(g.adders), 0, static_cast<std::uint8_t>(gap), 0, 0,
                                        digits[k].second < 0};
        ++g.adders;
    }
    return g;
}

adder_graph minimum_graph(std::int64_t odd) {
    static std::mutex lock;
    static std::map<i64, adder_graph> known;
    {
        const std::lock_guard<std::mutex> hold(lock);
        const auto at = known.find(odd);
        if (at != known.end()) return at->second;
    }
    const adder_graph g = searched_graph(odd);
    const std::lock_guard<std::mutex> hold(lock);
    known.emplace(odd, g);
    return g;
}

int graph_adders_of_word(std::int64_t word) { return word <= 0 ? 0 : minimum_graph(odd_part(word)).adders; }

int estimated_graph_adders(std::int64_t word) {
    if (word <= 0) return 0;
    const i64 c = odd_part(word);
    if (bit_length(c) <= ESTIMATE_EXACT_BITS) return minimum_graph(c).adders;
    static std::mutex lock;
    static std::map<i64, int> known;
    {
        const std::lock_guard<std::mutex> hold(lock);
        const auto at = known.find(c);
        if (at != known.end()) return at->second;
    }
    const auto digits = csd_digits(c);
    int best = static_cast<int>(digits.size()) - 1;
    for (std::size_t p = 1; p < digits.size(); ++p) {
        i64 high = 0, low = 0;
        for (std::size_t k = 0; k < digits.size(); ++k) {
            if (k < p)
                high += digits[k].second * (i64{1} << (digits[k].first - digits[p - 1].first));
            else
                low += digits[k].second * (i64{1} << digits[k].first);
        }
        best = std::min(best, estimated_graph_adders(high) + estimated_graph_adders(low < 0 ? -low : low) + 1);
    }
    const std::lock_guard<std::mutex> hold(lock);
    known.emplace(c, best);
    return best;
}

}  // namespace wdf
