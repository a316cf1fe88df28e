/*
 * Judges a whole chain of lattice stages against one tolerance derived from the chain's scheme,
 * once with the exact gammas and once with the coefficient words. The text path builds a lattice
 * per stage for each set, measures both chains and lets the shared judgement printer decide the
 * verdict. The JSON path measures nothing: it formats figures and a status that its caller passes
 * in. Both take their limits from the same tolerance function, so their verdicts agree for equal
 * figures.
 */
#include "response_tool/chain_judgement.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/json_value.h"
#include "common/messages.h"
#include "common/refusal.h"
#include "report/report_layout.h"
#include "response_tool/judgement.h"

namespace wdf {

// The status is written as given, not derived from the two verdicts here, so the caller must pass
// one that agrees with them.
std::string chain_json_text(const char* path, const chain_scheme& c, const std::vector<chain_stage>& stages,
                            const achieved& exact, const achieved& words, int status) {
    const tolerance t = chain_tolerance(c);
    const auto set = [&](const achieved& a) {
        return "{\"pass_band_loss_db\": " + json_number(a.pass_loss) + ", \"alias_attenuation_db\": " +
               json_number(a.stop_attn) + ", \"meets_scheme\": " + (meets(a, t) ? "true" : "false") + "}";
    };
    std::string j = "{\n  \"chain\": " + json_string(printable(path)) + ",\n  \"approximation\": " +
                    json_string(CHAIN_APPROXIMATION_NAMES[c.approximation]) + ",\n  \"direction\": " +
                    json_string(CHAIN_DIRECTION_NAMES[c.direction]) + ",\n  \"factor\": " + std::to_string(c.factor) +
                    ",\n  \"high_rate\": " + json_number(chain_high_rate(c)) + ",\n  \"low_rate\": " +
                    json_number(chain_low_rate(c)) + ",\n  \"scheme\": {\"pass_band_edge\": " + json_number(c.pass_edge) +
                    ", \"pass_band_ripple_db\": " + json_number(c.ripple_db) +
                    ", \"alias_attenuation_db\": " + json_number(c.alias_db) + "},\n  \"stages\": [";
    // The separator goes before each stage but the first, so an empty list still gives a valid
    // empty array.
    for (std::size_t i = 0; i < stages.size(); ++i)
        j += std::string(i ? ", " : "") + "{\"rate\": " + json_number(stages[i].plan.rate) + ", \"order\": " +
             std::to_string(stages[i].report.order) + ", \"bits\": " + std::to_string(stages[i].report.bits) + "}";
    return j + "],\n  \"exact_gammas\": " + set(exact) + ",\n  \"coefficient_words\": " + set(words) +
           ",\n  \"status\": " + std::to_string(status) + "\n}\n";
}

int judge_chain(std::FILE* out, const char* path, const chain_scheme& c, const std::vector<chain_stage>& stages,
                int points) {
    // Both vectors keep the order of the stages, one lattice per stage, so the two measurements
    // see the same chain and differ only in their coefficients.
    std::vector<lattice> exact, words;
    std::string orders;
    for (const chain_stage& s : stages) {
        exact.push_back(lattice_of_values(s.report.order, s.report.gamma, s.report.gamma_residual));
        words.push_back(lattice_of_digit_rows(s.report.order, s.report.adaptor_type, s.report.bin, s.report.bits));
        orders += (orders.empty() ? "" : ", ") + std::to_string(s.report.order);
    }
    char from[40], to[40];
    std::snprintf(from, sizeof from, "%.10g", c.rate);
    // The chain's own rate is the starting side in both directions; the far side is the low rate
    // when decimating and the high rate when interpolating.
    std::snprintf(to, sizeof to, "%.10g", c.direction == CHAIN_DECIMATE ? chain_low_rate(c) : chain_high_rate(c));
    std::fprintf(out, CHAIN_DESIGN_LINE, printable(path).c_str(),
                 approximation_of(c.approximation == 0 ? FILTER_ELLIP : FILTER_BUTTER)->title,
                 c.direction == CHAIN_DECIMATE ? "decimating" : "interpolating", c.factor, from, to,
                 static_cast<int>(stages.size()), orders.c_str());
    const tolerance t = chain_tolerance(c);
    // The judged flag is always set here, so the result is true only if both sets meet the
    // tolerance, and that becomes exit status 0.
    return print_judgement(out, measure_chain(c, exact, points), measure_chain(c, words, points), t, true,
                           COLUMN_ALIAS_ATTN)
               ? 0
               : 1;
}

}  // namespace wdf
