#include "run/design_pipeline.h"

#include "report/report_writer.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "analysis/response_bound.h"
#include "analysis/scheme_measure.h"
#include "analysis/word_lengths.h"
#include "approximation/accurate.h"
#include "approximation/designs.h"
#include "approximation/tolerance_scheme.h"
#include "common/messages.h"
#include "common/refusal.h"
#include "realization/realization.h"
#include "run/answer_check.h"
#include "run/design_ladder.h"
#include "report/report_layout.h"
#include "report/report_writer.h"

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
            return;
        }
    }
}

// The lattice the report will print: each gamma to 15 decimals, read back
// with what a double misses of the decimal, so that the check judges the
// very figures the report carries.
lattice printed_lattice(const design_state& s) {
    lattice l{};
    l.order = static_cast<int>(s.N);
    for (int i = 0; i < l.order; ++i) l.gamma[i] = printed_value(gamma_of(s, i), l.residual[i]);
    return l;
}

bool same_scheme(const tolerance& a, const tolerance& b) {
    return a.freq_pass == b.freq_pass && a.freq_stop == b.freq_stop && a.freq_sampling == b.freq_sampling &&
           a.attn_pass == b.attn_pass && a.attn_stop == b.attn_stop;
}

// Whether a band's verdict on the float answers is surely the typed one: the
// typed figure clears its limit by more than the float limit moves and than
// the response moves between the typed and the float edge (four times over:
// the float band ends within one float of the typed one, too narrow for a
// lobe of its own).
bool same_band_verdict(double slack, double limit_moved, const lattice& l, double typed_edge, double float_edge,
                       const tolerance& t) {
    const double at_typed = attenuation_db(l, angle_of(typed_edge, t.freq_sampling), t.highpass);
    const double at_float = attenuation_db(l, angle_of(float_edge, t.freq_sampling), t.highpass);
    return std::fabs(slack) > 4 * std::fabs(at_float - at_typed) + std::fabs(limit_moved) + 1e-9;
}

// The single-precision design's verdict on the float answers where it may
// differ from the typed verdict `met` (a design that meets the typed scheme
// at its limits), else `met`.
bool single_precision_verdict(const lattice& l, const achieved& a, bool met, const tolerance& scheme,
                              const tolerance& single) {
    if (!met || same_scheme(scheme, single)) return met;
    const double pass_limit = scheme.attn_pass + pass_allowance_db(scheme.attn_pass);
    const double pass_limit_single = single.attn_pass + pass_allowance_db(single.attn_pass);
    const double stop_limit = scheme.attn_stop - stop_allowance_db(scheme.attn_stop);
    const double stop_limit_single = single.attn_stop - stop_allowance_db(single.attn_stop);
    if (same_band_verdict(pass_limit - a.pass_loss, pass_limit_single - pass_limit, l, scheme.freq_pass,
                          single.freq_pass, scheme) &&
        same_band_verdict(a.stop_attn - stop_limit, stop_limit_single - stop_limit, l, scheme.freq_stop,
                          single.freq_stop, scheme))
        return met;
    return meets_scheme(l, single, CHECK_POINTS);
}

// The check the single-precision chains have always been held to, on the
// float answers: the scheme, and for the bireciprocal structure the stop
// band it was designed for (its edge and attenuation can be stricter than
// the typed ones; its pass band follows from that stop band). `met` is the
// verdict on the typed scheme with the figures `a`; a design that misses it
// is not sound whatever the float answers say.
bool single_precision_sound(const design_state& s, const achieved& a, bool met, const tolerance& scheme,
                            const tolerance& single, const tolerance& designed_for) {
    const lattice l = printed_lattice(s);
    return single_precision_verdict(l, a, met, scheme, single) &&
           (!is_birec(s) || meets_stop(measure(l, designed_for, CHECK_POINTS), designed_for));
}

// Every design is checked against the typed scheme before it is reported: a
// filter whose coefficients miss it is no design. A design whose float
// chains lost too many digits gets its chains in double, where it has
// always got them (the single-precision check missed): what that design
// reported is kept wherever it meets the typed scheme. `a` becomes what the
// gammas achieve; true when they meet the typed scheme.
bool check_response(design_state& s, const tolerance& scheme, const tolerance& single, const tolerance& designed_for,
                    achieved& a) {
    a = measure(printed_lattice(s), scheme, CHECK_POINTS);
    const bool met = meets(a, scheme);
    if (single_precision_sound(s, a, met, scheme, single, designed_for)) return met;
    float seed[GAMMA_CAPACITY];
    std::memcpy(seed, s.gamma, sizeof seed);
    const achieved seed_figures = a;
    design_selected_wide(s);
    check_coefficients(s);
    if (s.refusal == REFUSE_NONE) {
        a = measure(printed_lattice(s), scheme, CHECK_POINTS);
        if (meets(a, scheme)) return true;
    }
    if (!met) return false;
    // Only the check on the float answers missed, and the chains in double
    // miss the typed scheme: the single-precision design meets it.
    s.refusal = REFUSE_NONE;
    std::memcpy(s.gamma, seed, sizeof seed);
    a = seed_figures;
    return true;
}

// Why the single-precision design was not kept, for the ladder's note:
// `fragile` the shift of a report that meets but cannot carry it.
void seed_failure(const design_state& s, const achieved& seed, bool measured, const achieved* fragile, char* why,
                  int size) {
    const std::size_t n = static_cast<std::size_t>(size);
    if (fragile) {
        char pass[32], stop[32];
        format_db(pass, sizeof pass, fragile->pass_loss);
        format_db(stop, sizeof stop, fragile->stop_attn);
        std::snprintf(why, n, LADDER_WHY_FRAGILE, pass, stop);
    } else if (measured) {
        std::snprintf(why, n, LADDER_WHY_MISSED, seed.pass_loss, seed.stop_attn);
    } else if (s.refusal == REFUSE_COEFFICIENT) {
        std::snprintf(why, n, LADDER_WHY_COEFFICIENT, s.refusal_index);
    } else {
        std::snprintf(why, n, "%s", LADDER_WHY_ORDER);
    }
}

// The narrowest transition band whose report carries the accurate design of
// `order` at `margin`: the typed scheme with its stop band edge moved away
// from the pass band (a half-band filter's pass band edge with it, to the
// mirror), found by bisection; 0 where none up to the band's end does.
double narrowest_carried_transition(const design_state& s, const tolerance& scheme, int order, double margin) {
    const auto widened = [&](double d, tolerance& t, accurate_scheme& a) {
        t = scheme;
        t.freq_stop += scheme.highpass ? -d : d;
        if (is_birec(s)) t.freq_pass = mirror_bounded(t.freq_sampling, t.freq_stop, t.freq_pass, scheme.highpass);
        const auto copy = std::make_unique<design_state>(s);
        copy->typed.freq_pass = t.freq_pass;
        copy->typed.freq_stop = t.freq_stop;
        a = accurate_scheme_of(*copy);
    };
    const auto carries = [&](double d) {
        tolerance t{};
        accurate_scheme a{};
        widened(d, t, a);
        double gamma[GAMMA_CAPACITY] = {};
        lattice l{};
        if (!design_accurate(a, order, margin, gamma)) return false;
        l.order = order;
        for (int i = 0; i < order; ++i) l.gamma[i] = printed_value(gamma[i], l.residual[i]);
        const achieved f = measure(l, t, SCHEME_GRID_POINTS);
        achieved shift{};
        return meets(f, t) && report_holds(l, t, f, shift);
    };
    const double room = (scheme.highpass ? scheme.freq_stop : scheme.freq_sampling / 2 - scheme.freq_stop) * 0.999;
    if (!(room > 0) || !carries(room)) return 0;
    // On a logarithmic scale: the transition may need to grow tenfold or a
    // hundredfold.
    double lo = room * 1e-9, hi = room;
    for (int i = 0; i < 40 && hi / lo > 1.001; ++i) {
        const double mid = std::sqrt(lo * hi);
        (carries(mid) ? hi : lo) = mid;
    }
    return std::fabs(scheme.freq_stop - scheme.freq_pass) + hi;
}

// The design ladder, taken when the single-precision design misses the
// typed scheme (or gives none). The design it finds replaces the gammas,
// and its note in `m` says why, which step, the order and the margin;
// when none meets, the refusal names the best figures reached, or says that
// no report carries the design. `figures` holds the single-precision
// design's (when `measured`), then the found one's; `fragile` the figure
// shift of a single-precision design that met but whose report could not
// carry it.
bool design_ladder(design_state& s, const tolerance& scheme, achieved& figures, bool measured,
                   const achieved* fragile, message_list& m) {
    char why[256];
    seed_failure(s, figures, measured, fragile, why, sizeof why);
    const accurate_scheme a = accurate_scheme_of(s);
    const int minimal = accurate_order(a);
    if (minimal > MAX_ORDER) {
        if (minimal >= ORDER_UNBOUNDED) {
            s.refusal = REFUSE_ORDER_UNBOUNDED;
            report_error(m, "%s", MSG_ORDER_UNBOUNDED);
        } else {
            s.refusal = REFUSE_ORDER_LIMIT;
            report_error(m, MSG_ORDER_LIMIT, static_cast<double>(minimal));
        }
        s.N = 0;
        s.order_int = 0;
        return false;
    }
    const double margin = typed_numbers_of(s).design_mar;
    ladder_design found{};
    const int step = climb_ladder(a, scheme, measured ? static_cast<int>(s.N) : 0, minimal, margin, found);
    // Where no design meets the scheme though the degree equation gives an
    // order that does, and the nearest misses it by less than a unit of its
    // gammas' last decimal can move it, or such a unit moves it beyond the
    // allowance, the decimals are what fails, not the order.
    bool decimals_fail = step == 0 && found.made && meets(found.figures, scheme);
    if (step == 0 && found.made && !decimals_fail) {
        found.shift = figure_shift(lattice_of_values(found.order, found.gamma, found.residual), scheme, PRINTED_UNIT);
        const achieved best{found.figures.pass_loss - found.shift.pass_loss, found.figures.stop_attn + found.shift.stop_attn};
        decimals_fail = meets(best, scheme) || found.shift.pass_loss > pass_allowance_db(scheme.attn_pass) ||
                        found.shift.stop_attn > stop_allowance_db(scheme.attn_stop);
    }
    if (decimals_fail) {
        // Designs meet it, or could within their decimals, but none in a
        // form a report holds.
        char pass[32], stop[32], held[160];
        format_db(pass, sizeof pass, found.shift.pass_loss);
        format_db(stop, sizeof stop, found.shift.stop_attn);
        const double transition = narrowest_carried_transition(s, scheme, found.order, found.margin);
        if (transition > 0) {
            char wide[32], typed[32];
            std::snprintf(wide, sizeof wide, "%.6g", transition);
            std::snprintf(typed, sizeof typed, "%.6g", std::fabs(scheme.freq_stop - scheme.freq_pass));
            std::snprintf(held, sizeof held, REPORT_PRECISION_HELD, wide, typed);
        } else {
            std::snprintf(held, sizeof held, "%s", REPORT_PRECISION_NONE);
        }
        report_error(m, MSG_REPORT_PRECISION, found.order, pass, stop, held);
        s.refusal = REFUSE_REPORT_PRECISION;
        return false;
    }
    if (step == 0) {
        char ripple[32], asked[32];
        format_float(ripple, sizeof ripple, static_cast<float>(scheme.attn_pass));
        format_float(asked, sizeof asked, static_cast<float>(scheme.attn_stop));
        report_error(m, MSG_LADDER_MISSED, found.figures.pass_loss, ripple, found.figures.stop_attn,
                     asked, found.order);
        s.refusal = REFUSE_SCHEME_MISSED;
        return false;
    }

    s.refusal = REFUSE_NONE;
    s.ladder_step = step;
    s.wide = true;
    s.order_int = (found.order - 1) / 2;
    store(s.N, found.order);
    for (int i = 0; i < found.order; ++i) s.gamma_wide[i] = found.gamma[i];
    figures = found.figures;
    char typed_margin[32], used_margin[32], how[96];
    format_double(typed_margin, sizeof typed_margin, margin);
    format_double(used_margin, sizeof used_margin, found.margin);
    if (found.margin != margin)
        std::snprintf(how, sizeof how, LADDER_MARGIN_MOVED, typed_margin, used_margin);
    else
        std::snprintf(how, sizeof how, LADDER_MARGIN_KEPT, used_margin);
    char carried[200];
    const char* what = step == 2 && !measured ? LADDER_STEP_MINIMAL : LADDER_STEPS[step];
    if (step == 4 && found.uncarried > 0) {
        std::snprintf(carried, sizeof carried, LADDER_STEP_CARRIED, found.uncarried);
        what = carried;
    }
    note_answer(m, nullptr, NOTE_LADDER, why, step, what, found.order, how);
    return true;
}

// The exact gammas meet the scheme with the figures `exact` (the design was
// checked); when the words of the typed length miss it, a note says by how
// much and which lengths meet it. Words so near the gammas that their figures
// cannot leave the allowance need no search of their own. Zero or fewer bits
// have a note of their own.
void note_word_length(const design_state& s, const tolerance& scheme, const achieved& exact, message_list& m) {
    if (word_length(s) <= 0) return;
    const lattice words = lattice_of_words(s);
    if (meets_near(printed_lattice(s), exact, words, scheme) || meets_scheme(words, scheme, CHECK_POINTS)) return;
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
    const word_lengths found = lengths_that_meet(design_of(s), scheme, CHECK_POINTS);
    if (found.fewest == 0)
        std::snprintf(lengths, sizeof lengths, "%s", NOTE_WORDS_NONE);
    else
        std::snprintf(lengths, sizeof lengths, NOTE_WORDS_LENGTHS, found.fewest, found.fewest_safe);
    note_answer(m, ANSWER_BITS, NOTE_WORDS_MISS, word_length(s), pass, stop, lengths);
}

}  // namespace

design_outcome design_filter(design_state& s, message_list& m) {
    note_defaulted_words(s, m);
    if (!check_answers(s, m)) {
        s.refusal = REFUSE_ANSWER;
        return DESIGN_REFUSED;
    }
    // In the typed terms, before the exchange.
    s.typed = typed_numbers_of(s);
    s.typed.read = true;
    const tolerance scheme = scheme_of(s), single = single_scheme_of(s), designed_for = design_scheme_of(s);
    derive_tolerance_scheme(s);

    const approximation* selected = approximation_named(s.design_name);
    s.filter_name = selected ? selected->kind : FILTER_NONE;
    if (selected == nullptr) return DESIGN_UNKNOWN_NAME;  // N stays 0

    design_selected(s);
    check_coefficients(s);
    achieved exact{};
    const bool measured = s.refusal == REFUSE_NONE;
    bool met = measured && check_response(s, scheme, single, designed_for, exact);
    // A design that meets the scheme but whose report cannot carry it goes
    // up the ladder like one that misses.
    achieved shift{};
    const bool fragile = met && !report_holds(printed_lattice(s), scheme, exact, shift);
    if (fragile) met = false;
    if (!met) {
        if (!design_ladder(s, scheme, exact, measured && s.refusal == REFUSE_NONE, fragile ? &shift : nullptr, m))
            return DESIGN_REFUSED;  // its message is written
    }

    assign_adaptors(s);
    // An accurate design's alphas as the report prints them: its words are
    // those of the printed alphas, as a reader of the report finds them.
    if (s.wide)
        for (int i = 0; i < static_cast<int>(s.N); ++i) s.alpha_wide[i] = printed_value(s.alpha_wide[i]);
    expand_binary(s);
    recode_csd(s);
    note_word_length(s, scheme, exact, m);
    return DESIGN_DONE;
}

}  // namespace wdf
