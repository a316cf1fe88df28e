#include "run/design_pipeline.h"

#include <cmath>

#include "analysis/response_bound.h"
#include "analysis/scheme_measure.h"
#include "analysis/word_lengths.h"
#include "approximation/designs.h"
#include "approximation/tolerance_scheme.h"
#include "common/messages.h"
#include "common/refusal.h"
#include "realization/realization.h"
#include "run/answer_check.h"
#include "run/report_layout.h"

namespace wdf {

namespace {

// Grid of each band on which a design is checked against its scheme.
constexpr int CHECK_POINTS = SCHEME_GRID_POINTS;

void design_selected(design_state& s) {
    switch (s.filter_name) {
        case FILTER_BUTTER: design_butterworth(s); break;
        case FILTER_CHEBY: design_chebyshev(s); break;
        default: design_elliptic(s); break;
    }
}

void design_selected_wide(design_state& s) {
    switch (s.filter_name) {
        case FILTER_BUTTER: design_butterworth_wide(s); break;
        case FILTER_CHEBY: design_chebyshev_wide(s); break;
        default: design_elliptic_wide(s); break;
    }
}

// Records a refusal when gamma[0] to gamma[N-1] holds a value that is not
// finite or has magnitude 1 or more: no adaptor realizes it.
void check_coefficients(design_state& s) {
    if (s.refusal != REFUSE_NONE) return;
    const int n = static_cast<int>(s.N);
    for (int i = 0; i < n; ++i) {
        const double gamma = s.gamma[i];
        if (!(std::fabs(gamma) < 1)) {
            s.refusal = REFUSE_COEFFICIENT;
            s.refusal_index = i;
            s.refusal_value = gamma;
            return;
        }
    }
}

void refuse_design(const design_state& s, std::FILE* err) {
    char value[32];
    switch (s.refusal) {
        case REFUSE_ORDER_LIMIT: report_error(err, PROGRAM_NAME, MSG_ORDER_LIMIT, s.refusal_value); break;
        case REFUSE_ORDER_UNBOUNDED: report_error(err, PROGRAM_NAME, "%s", MSG_ORDER_UNBOUNDED); break;
        default:
            format_float(value, sizeof value, static_cast<float>(s.refusal_value));
            report_error(err, PROGRAM_NAME, MSG_COEFFICIENT, s.refusal_index, value);
            break;
    }
}

void refuse_missed_scheme(const achieved& a, const tolerance& scheme, std::FILE* err) {
    char ripple[32], asked[32];
    format_float(ripple, sizeof ripple, static_cast<float>(scheme.attn_pass));
    format_float(asked, sizeof asked, static_cast<float>(scheme.attn_stop));
    report_error(err, PROGRAM_NAME, MSG_SCHEME_MISSED, a.pass_loss, ripple, a.stop_attn, asked);
}

// Every design is checked against the typed scheme before it is reported: a
// filter whose coefficients miss it is no design. A design whose float
// chains lost too many digits gets its chains in double: one that misses the
// typed scheme, or a bireciprocal one that misses the stop band it was
// designed for (its edge and attenuation can be stricter than the typed
// ones; its pass band follows from that stop band). The digits of a design
// that meets both are never touched. `a` becomes what the gammas achieve.
void check_response(design_state& s, const tolerance& scheme, const tolerance& designed_for, achieved& a,
                    std::FILE* err) {
    a = measure(lattice_of_gammas(s), scheme, CHECK_POINTS);
    const bool sound =
        meets(a, scheme) &&
        (!is_birec(s) || meets_stop(measure(lattice_of_gammas(s), designed_for, CHECK_POINTS), designed_for));
    if (!sound) {
        design_selected_wide(s);
        check_coefficients(s);
        if (s.refusal != REFUSE_NONE) return;
        a = measure(lattice_of_gammas(s), scheme, CHECK_POINTS);
    }
    if (meets(a, scheme)) return;
    refuse_missed_scheme(a, scheme, err);
    s.refusal = REFUSE_SCHEME_MISSED;
}

// The exact gammas meet the scheme with the figures `exact` (the design was
// checked); when the words of the typed length miss it, a note says by how
// much and which lengths meet it. Words so near the gammas that their figures
// cannot leave the allowance need no search of their own. Zero or fewer bits
// have a note of their own.
void note_word_length(const design_state& s, const tolerance& scheme, const achieved& exact, std::FILE* err) {
    if (word_length(s) <= 0) return;
    const lattice words = lattice_of_words(s);
    if (meets_near(lattice_of_gammas(s), exact, words, scheme) || meets_scheme(words, scheme, CHECK_POINTS)) return;
    const achieved a = measure(words, scheme, CHECK_POINTS);
    char pass[96] = "", stop[96] = "", lengths[128], figure[32];
    if (!meets_pass(a, scheme)) {
        format_float(figure, sizeof figure, static_cast<float>(scheme.attn_pass));
        std::snprintf(pass, sizeof pass, NOTE_WORDS_PASS_MISS, a.pass_loss - scheme.attn_pass, figure);
    }
    if (!meets_stop(a, scheme)) {
        format_float(figure, sizeof figure, static_cast<float>(scheme.attn_stop));
        std::snprintf(stop, sizeof stop, NOTE_WORDS_STOP_MISS, scheme.attn_stop - a.stop_attn, figure);
    }
    const word_lengths found = lengths_that_meet(s, scheme, CHECK_POINTS);
    if (found.fewest == 0)
        std::snprintf(lengths, sizeof lengths, "%s", NOTE_WORDS_NONE);
    else
        std::snprintf(lengths, sizeof lengths, NOTE_WORDS_LENGTHS, found.fewest, found.fewest_safe);
    note_answer(err, PROGRAM_NAME, ANSWER_BITS, NOTE_WORDS_MISS, word_length(s), pass, stop, lengths);
}

}  // namespace

design_outcome design_filter(design_state& s, std::FILE* err) {
    note_defaulted_words(s, err);
    if (!check_answers(s, err)) {
        s.refusal = REFUSE_ANSWER;
        return DESIGN_REFUSED;
    }
    // In the typed terms, before the exchange.
    const tolerance scheme = scheme_of(s), designed_for = design_scheme_of(s);
    derive_tolerance_scheme(s);

    const approximation* selected = approximation_named(s.design_name);
    s.filter_name = selected ? selected->kind : FILTER_NONE;
    if (selected == nullptr) return DESIGN_UNKNOWN_NAME;  // N stays 0

    design_selected(s);
    check_coefficients(s);
    achieved exact{};
    if (s.refusal == REFUSE_NONE) check_response(s, scheme, designed_for, exact, err);
    if (s.refusal == REFUSE_SCHEME_MISSED) return DESIGN_REFUSED;  // its message is written
    if (s.refusal != REFUSE_NONE) {
        refuse_design(s, err);
        return DESIGN_REFUSED;
    }

    assign_adaptors(s);
    expand_binary(s);
    recode_csd(s);
    note_word_length(s, scheme, exact, err);
    return DESIGN_DONE;
}

}  // namespace wdf
