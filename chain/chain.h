// A rate change by 2^k as k half-band (bireciprocal) lattices in a chain.
// Stage i of a decimator runs from R_i to R_i / 2 (of an interpolator from
// R_i / 2 to R_i): its pass band edge is the chain's, its stop band edge
// R_i / 2 less that edge, so that nothing folding onto the pass band at a
// rate change survives. The pass band ripple is split evenly (the stages'
// losses add in dB) and each stage is held to the alias attenuation plus
// 10 log10 k, so that the aliases of all k stages, added as power, stay
// below the chain's figure.
#pragma once

#include <string>
#include <vector>

#include "common/lattice_design.h"
#include "common/refusal.h"
#include "common/scheme_rules.h"

namespace wdf {

enum chain_direction : int { CHAIN_DECIMATE = 0, CHAIN_INTERPOLATE = 1 };
constexpr const char* CHAIN_DIRECTION_NAMES[] = {"decimate", "interpolate"};
// The bireciprocal approximations, as the dialogue names them.
constexpr const char* CHAIN_APPROXIMATION_NAMES[] = {"Ellip", "Butter"};

constexpr int MIN_CHAIN_FACTOR = 2;
constexpr int MAX_CHAIN_FACTOR = 64;
constexpr int CHAIN_BITS_AUTO = 0;

struct chain_scheme {
    double rate;       // the input rate: the high one of a decimator, the low one of an interpolator
    int factor;        // 2^k
    int direction;     // a chain_direction
    double pass_edge;  // the pass band edge, below half the low rate
    double ripple_db;  // the chain's pass band ripple
    double alias_db;   // its alias (or image) attenuation
    int approximation; // an index of CHAIN_APPROXIMATION_NAMES
    double margin;
    int bits;          // coefficient fraction bits, or CHAIN_BITS_AUTO: each stage's fewest that meet
};

int chain_stage_count(const chain_scheme& c);
double chain_high_rate(const chain_scheme& c);
double chain_low_rate(const chain_scheme& c);

// One stage's design scheme, in signal order.
struct chain_stage_plan {
    double rate;  // the stage's high rate, where its lattice is designed
    double pass_edge, stop_edge, ripple_db, attenuation_db;
};
std::vector<chain_stage_plan> plan_chain(const chain_scheme& c);

// The ten answers of a stage's design with `bits` coefficient bits.
std::string stage_answers(const chain_scheme& c, const chain_stage_plan& p, int bits);

// The chain's scheme checked: the factor a power of two from 2 to 64, the
// rates and edges finite, the pass band edge above 0 and below half the
// low rate, the figures positive. False after a refusal in `m`.
bool check_chain(const chain_scheme& c, message_list& m);

// A designed stage: the plan, the answers and the report.
struct chain_stage {
    chain_stage_plan plan;
    std::string answers;
    lattice_design report;
    tolerance scheme;
};

// Every stage designed with the designer's own code (bits auto: each
// stage's fewest whose words meet its scheme). False after a refusal in
// `m`, which names the stage.
bool design_chain(const chain_scheme& c, std::vector<chain_stage>& stages, message_list& m);

}  // namespace wdf
