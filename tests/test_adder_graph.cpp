// Constant multipliers as adder graphs: the graphs compute their constants,
// the minimum is the minimum an independent exhaustive enumeration finds,
// and the known costs of the literature hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "realization/adder_graph.h"

namespace wdf {
namespace {

using i64 = std::int64_t;

int csd_adders(i64 c) {
    int digits = 0;
    for (; c != 0; c /= 2)
        if (c % 2 != 0) {
            ++digits;
            c -= (c % 4 == 3) ? -1 : 1;
        }
    return digits - 1;
}

i64 value_of(const adder_graph& g) {
    i64 f[MAX_GRAPH_ADDERS + 1];
    graph_values(g, f);
    return f[g.adders];
}

// Every graph forms its constant, each value exactly (the right shift drops
// only zeros) and positive.
void expect_forms(const adder_graph& g, i64 c) {
    i64 f[MAX_GRAPH_ADDERS + 1] = {1};
    for (int k = 0; k < g.adders; ++k) {
        const graph_adder& a = g.adder[k];
        ASSERT_LE(a.x, k);
        ASSERT_LE(a.y, k);
        const i64 x = f[a.x] << a.x_shift, y = f[a.y] << a.y_shift;
        const i64 v = a.subtract ? x - y : x + y;
        ASSERT_GT(v, 0) << c;
        ASSERT_EQ(v % (i64{1} << a.right_shift), 0) << c;
        f[k + 1] = v >> a.right_shift;
        ASSERT_EQ(f[k + 1] % 2, 1) << c;
    }
    EXPECT_EQ(f[g.adders], c);
}

// The independent enumeration: every set of values reachable from {1} by up
// to `most` adders, each new value |(u << i) +- (v << j)| without its
// factors of two, i or j zero, all values below `lim`; a constant's cost is
// the fewest adders of a set that holds it.
class enumeration {
public:
    enumeration(int bits, int most) : lim_(i64{1} << (bits + 1)), cost_(static_cast<std::size_t>(lim_), 99) {
        std::vector<i64> r{1};
        cost_[1] = 0;
        grow(r, most);
    }
    int cost(i64 c) const { return cost_[static_cast<std::size_t>(c)]; }

private:
    template <class F>
    void each_new(const std::vector<i64>& r, std::size_t from, F f) const {
        for (std::size_t a = from; a < r.size(); ++a)
            for (std::size_t b = 0; b <= a; ++b)
                for (int i = 0; (r[a] << i) <= 2 * lim_; ++i)
                    for (int j = 0; (r[b] << j) <= 2 * lim_; ++j) {
                        if (i != 0 && j != 0) break;
                        const i64 x = r[a] << i, y = r[b] << j;
                        for (i64 v : {x + y, x > y ? x - y : y - x}) {
                            if (v == 0) continue;
                            while (v % 2 == 0) v /= 2;
                            if (v < lim_) f(v);
                        }
                    }
    }
    void grow(std::vector<i64>& r, int most) {
        const int adders = static_cast<int>(r.size());
        std::vector<i64> next;
        each_new(r, r.size() - 1, [&](i64 v) {
            if (std::find(r.begin(), r.end(), v) != r.end()) return;
            cost_[static_cast<std::size_t>(v)] = std::min(cost_[static_cast<std::size_t>(v)], adders);
        });
        if (adders == most) return;
        each_new(r, 0, [&](i64 v) {
            if (std::find(r.begin(), r.end(), v) == r.end() && std::find(next.begin(), next.end(), v) == next.end())
                next.push_back(v);
        });
        for (const i64 v : next) {
            r.push_back(v);
            grow(r, most);
            r.pop_back();
        }
    }
    i64 lim_;
    std::vector<int> cost_;
};

TEST(AdderGraph, EveryConstantOfTwelveBitsHasTheMinimumOfAnExhaustiveEnumeration) {
    constexpr int BITS = 12;
    const enumeration all(BITS, 4);
    for (i64 c = 1; c < (i64{1} << BITS); c += 2) {
        const adder_graph g = minimum_graph(c);
        expect_forms(g, c);
        ASSERT_EQ(g.adders, all.cost(c)) << c;
        ASSERT_LE(g.adders, csd_adders(c)) << c;
    }
}

TEST(AdderGraph, KnownCosts) {
    // The smallest constants needing 1 to 5 adders (Dempster and Macleod;
    // Gustafsson et al.), 45 = 5 * 9 the smallest where CSD takes more.
    struct known {
        i64 c;
        int adders, csd;
    };
    for (const known& k : {known{3, 1, 1}, known{11, 2, 2}, known{43, 3, 3}, known{683, 4, 5}, known{14709, 5, 6},
                           known{45, 2, 3}, known{1, 0, 0}}) {
        const adder_graph g = minimum_graph(k.c);
        expect_forms(g, k.c);
        EXPECT_EQ(g.adders, k.adders) << k.c;
        EXPECT_EQ(csd_graph(k.c).adders, k.csd) << k.c;
    }
}

TEST(AdderGraph, LongConstantsNeverTakeMoreThanTheirCsdDigits) {
    // Odd constants of 16 to 29 bits from a fixed generator; the CSD graph
    // forms them too, with its digits less one adders and as many in series.
    std::uint64_t state = 12345;
    for (int n = 0; n < 28; ++n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const int bits = 16 + n % 14;
        const i64 c = static_cast<i64>((state >> 11) & ((std::uint64_t{1} << bits) - 1)) | 1 | (i64{1} << (bits - 1));
        const adder_graph g = minimum_graph(c), csd = csd_graph(c);
        expect_forms(g, c);
        expect_forms(csd, c);
        EXPECT_EQ(csd.adders, csd_adders(c));
        EXPECT_EQ(graph_depth(csd), csd.adders);
        EXPECT_LE(g.adders, csd.adders) << c;
        EXPECT_EQ(value_of(g), c);
    }
}

// The quick bound of the word search beyond 16 bits: never below the exact
// minimum up to 19 bits, never above the CSD digits less one. On
// 2^18 + 2^9 + 1 (three digits, no constant of two digits or fewer divides
// it into one adder) the split into 2^9 + 1 and 1 costs the parts' 1 + 0 and
// the adder that joins them: 2, the minimum.
TEST(AdderGraph, TheQuickBoundHoldsTheMinimumAndTheDigits) {
    const i64 three_digits = (i64{1} << 18) + (i64{1} << 9) + 1;
    EXPECT_EQ(graph_adders_of_word(three_digits), 2);
    EXPECT_EQ(estimated_graph_adders(three_digits), 2);
    std::uint64_t state = 777;
    for (int n = 0; n < 40; ++n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const int bits = 17 + n % 3;
        const i64 c = static_cast<i64>((state >> 11) & ((std::uint64_t{1} << bits) - 1)) | 1 | (i64{1} << (bits - 1));
        EXPECT_GE(estimated_graph_adders(c), graph_adders_of_word(c)) << c;
        EXPECT_LE(estimated_graph_adders(c), csd_adders(c)) << c;
    }
}

}  // namespace
}  // namespace wdf
