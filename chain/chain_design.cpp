/*
 * Turns a rate change by 2^k into k half-band lattice designs, each made by handing the designer a
 * line of ten answers. check_chain has to pass first, since the other functions take the factor to
 * be a power of two. plan_chain then derives the stages' edges and figures from the chain's,
 * stage_answers writes them as text, and design_chain runs the designer on that text stage by
 * stage. read_chain checks chain files against the same plan and text, so a change to either
 * alters which files it accepts.
 */
#include <cmath>
#include <string>

#include "analysis/scheme_measure.h"
#include "analysis/word_lengths.h"
#include "chain/chain.h"
#include "common/design_state.h"
#include "common/messages.h"
#include "report/report_reader.h"
#include "run/design_text.h"

namespace wdf {

namespace {

std::string shortest(double v) {
    char text[40];
    format_double(text, sizeof text, v);
    return text;
}

}  // namespace

// Halves the factor until 1 is left: 8 goes to 4, 2 and 1, which gives 3 stages. A factor of 1 or
// less gives 0.
int chain_stage_count(const chain_scheme& c) {
    int k = 0;
    for (int f = c.factor; f > 1; f /= 2) ++k;
    return k;
}

double chain_high_rate(const chain_scheme& c) {
    return c.direction == CHAIN_DECIMATE ? c.rate : c.rate * c.factor;
}

double chain_low_rate(const chain_scheme& c) {
    return c.direction == CHAIN_DECIMATE ? c.rate / c.factor : c.rate;
}

std::vector<chain_stage_plan> plan_chain(const chain_scheme& c) {
    const int k = chain_stage_count(c);
    std::vector<chain_stage_plan> plan;
    for (int i = 0; i < k; ++i) {
        // Signal order: a decimator from the high rate down, an
        // interpolator from the low rate up.
        const int halvings = c.direction == CHAIN_DECIMATE ? i : k - 1 - i;
        // Decimating 48000 by 8 with a pass band edge of 2000 gives stages at 48000, 24000 and
        // 12000 with stop band edges of 22000, 10000 and 4000. An alias figure of 60 dB becomes
        // about 64.77 dB for each of the three.
        const double rate = chain_high_rate(c) / std::ldexp(1.0, halvings);
        plan.push_back(chain_stage_plan{rate, c.pass_edge, rate / 2 - c.pass_edge, c.ripple_db / k,
                                        c.alias_db + 10 * std::log10(static_cast<double>(k))});
    }
    return plan;
}

// The answers carry no labels, so their order is what tells them apart. The approximation indexes
// the name table directly and must be 0 or 1.
std::string stage_answers(const chain_scheme& c, const chain_stage_plan& p, int bits) {
    return std::string("LP ") + CHAIN_APPROXIMATION_NAMES[c.approximation] + " Birec " + shortest(p.pass_edge) + " " +
           shortest(p.stop_edge) + " " + shortest(p.rate) + " " + shortest(p.ripple_db) + " " +
           shortest(p.attenuation_db) + " " + shortest(c.margin) + " " + std::to_string(bits);
}

// Stops at the first refusal. The factor is tested first because chain_low_rate divides by it, and
// ranges are written as negated conditions so that a NaN is refused as well.
bool check_chain(const chain_scheme& c, message_list& m) {
    const bool power = c.factor >= MIN_CHAIN_FACTOR && c.factor <= MAX_CHAIN_FACTOR && (c.factor & (c.factor - 1)) == 0;
    if (!power) {
        refuse_value(m, OPTION_CHAIN_FACTOR, EXPECT_CHAIN_FACTOR, c.factor, false);
        return false;
    }
    if (!(std::isfinite(c.rate) && c.rate > 0)) {
        refuse_value(m, OPTION_CHAIN_RATE, EXPECT_CHAIN_RATE, c.rate, false);
        return false;
    }
    // The slowest stage runs at twice the low rate, so its stop band edge is low - pass_edge. That
    // lies above the pass band edge only while pass_edge is below low / 2.
    const double low = chain_low_rate(c);
    if (!(std::isfinite(c.pass_edge) && c.pass_edge > 0 && c.pass_edge < low / 2)) {
        char limit[40];
        format_double(limit, sizeof limit, low / 2);
        char expected[160];
        std::snprintf(expected, sizeof expected, EXPECT_CHAIN_PASS, limit);
        refuse_value(m, OPTION_CHAIN_PASS, expected, c.pass_edge, false);
        return false;
    }
    if (!(c.margin >= 0 && c.margin <= 1)) {
        refuse_value(m, OPTION_CHAIN_MARGIN, EXPECT_MARGIN, c.margin, false);
        return false;
    }
    // The stages' answers are read as floats too, as every answer is.
    if (!(chain_high_rate(c) < 3e38 && c.pass_edge > 1e-30)) {
        // An interpolator's rate can be in range itself and leave it once multiplied by the
        // factor; the refusal still quotes the rate as given.
        refuse_value(m, chain_high_rate(c) < 3e38 ? OPTION_CHAIN_PASS : OPTION_CHAIN_RATE, EXPECT_CHAIN_RANGE,
                     chain_high_rate(c) < 3e38 ? c.pass_edge : c.rate, false);
        return false;
    }
    if (c.bits < CHAIN_BITS_AUTO || c.bits > MAX_FRAC_BITS) {
        refuse_value(m, OPTION_CHAIN_BITS, EXPECT_CHAIN_BITS, c.bits, false);
        return false;
    }
    if (!(std::isfinite(c.ripple_db) && c.ripple_db > 0)) {
        refuse_value(m, OPTION_CHAIN_RIPPLE, EXPECT_POSITIVE_DB, c.ripple_db, false);
        return false;
    }
    if (!(std::isfinite(c.alias_db) && c.alias_db > 0)) {
        refuse_value(m, OPTION_CHAIN_ALIAS, EXPECT_POSITIVE_DB, c.alias_db, false);
        return false;
    }
    return true;
}

bool design_chain(const chain_scheme& c, std::vector<chain_stage>& stages, message_list& m) {
    stages.clear();
    const std::vector<chain_stage_plan> plan = plan_chain(c);
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const chain_stage_plan& p = plan[i];
        // The designer's refusals and notes, each after the stage's name.
        const auto relay = [&](const message_list& from) {
            for (const std::string& line : from.lines)
                m.lines.push_back("stage " + std::to_string(i + 1) + ": " + line);
        };
        // With automatic bits the first run uses the longest words allowed, to obtain the alphas
        // and the scheme that the search below works from.
        int bits = c.bits == CHAIN_BITS_AUTO ? MAX_FRAC_BITS : c.bits;
        text_design d{};
        message_list notes;
        if (!design_from_text(stage_answers(c, p, bits), d, notes)) {
            relay(notes);
            return false;
        }
        if (c.bits == CHAIN_BITS_AUTO) {
            // The fewest bits whose words, truncated from the alphas as the
            // designer truncates them, meet the stage's scheme.
            const word_lengths w = lengths_that_meet(designed_values(d.report), d.scheme, SCHEME_GRID_POINTS);
            if (w.fewest == 0) {
                report_error(m, MSG_CHAIN_NO_BITS, static_cast<int>(i + 1), MAX_FRAC_BITS);
                return false;
            }
            bits = w.fewest;
            // The trial run's notes are dropped, so that only those of the final design are
            // relayed.
            notes = message_list{};
            if (!design_from_text(stage_answers(c, p, bits), d, notes)) {
                relay(notes);
                return false;
            }
        }
        relay(notes);
        stages.push_back(chain_stage{p, stage_answers(c, p, bits), d.report, d.scheme});
    }
    return true;
}

}  // namespace wdf
