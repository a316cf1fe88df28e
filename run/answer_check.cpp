#include "run/answer_check.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/messages.h"
#include "common/refusal.h"
#include "common/scheme_rules.h"

namespace wdf {

namespace {

// The first answer that makes the design meaningless: which, what was
// expected (up to two "%s" filled with the limits) and what was read.
struct answer_refusal {
    const char* answer;
    const char* expected;
    double read, limit1, limit2;
};

bool refuse(answer_refusal& r, const char* answer, const char* expected, double read, double limit1 = 0,
            double limit2 = 0) {
    r = answer_refusal{answer, expected, read, limit1, limit2};
    return false;
}

// A half-band filter has its two edges on either side of a quarter of the
// sampling frequency. The design uses the low-pass stop band edge (the typed
// pass band edge of a high-pass) and the attenuation; the other edge and the
// ripple are honoured through their mirrors, so they must have one.
// The answers are judged as typed.
using typed_answers = design_state::typed_numbers;

bool check_birec(const design_state& s, const typed_answers& a, answer_refusal& r) {
    const bool hp = is_highpass(s);
    const double edge = hp ? a.freq_pass : a.freq_stop;
    const double partner = hp ? a.freq_stop : a.freq_pass;
    const double fs = a.freq_sampling, quarter = fs / 4, half = fs / 2;
    if (!(4 * edge > fs && 2 * edge < fs))
        return refuse(r, hp ? ANSWER_FREQ_PASS : ANSWER_FREQ_STOP, EXPECT_BIREC_EDGE, edge, quarter, half);
    if (!(partner > 0 && 4 * partner < fs))
        return refuse(r, hp ? ANSWER_FREQ_STOP : ANSWER_FREQ_PASS, EXPECT_BIREC_PARTNER_EDGE, partner, quarter);
    if (!(a.attn_pass > 0)) return refuse(r, ANSWER_ATTN_PASS, EXPECT_POSITIVE, a.attn_pass);
    // 10 log10 2: the attenuation at which the stop band ripple factor is 1,
    // where the mirrored pass band would need a ripple factor above 1.
    if (!(a.attn_stop > 10 * std::log10(2.0))) return refuse(r, ANSWER_ATTN_STOP, EXPECT_BIREC_ATTENUATION, a.attn_stop);
    return true;
}

// The answers each quantity of the scheme's rules is typed as.
const char* const RULE_ANSWERS[] = {ANSWER_FREQ_SAMPLING, ANSWER_FREQ_PASS, ANSWER_FREQ_STOP, ANSWER_ATTN_PASS,
                                    ANSWER_ATTN_STOP};

bool check_rules(const design_state& s, const typed_answers& a, unsigned parts, answer_refusal& r) {
    const tolerance n{a.freq_pass, a.freq_stop, a.freq_sampling, a.attn_pass, a.attn_stop, is_highpass(s)};
    scheme_fault f{};
    if (check_scheme_rules(n, parts, f)) return true;
    return refuse(r, RULE_ANSWERS[f.quantity], f.expected, f.read, f.limit1, f.limit2);
}

// Every check but the number of bits, which is refused with the typed text.
bool check_scheme(const design_state& s, answer_refusal& r) {
    const typed_answers a = typed_numbers_of(s);
    if (!check_rules(s, a, SCHEME_SAMPLING_PART, r)) return false;
    if (is_birec(s) ? !check_birec(s, a, r) : !check_rules(s, a, SCHEME_EDGES_PART | SCHEME_FIGURES_PART, r))
        return false;
    if (!(a.design_mar >= 0 && a.design_mar <= 1)) return refuse(r, ANSWER_MARGIN, EXPECT_MARGIN, a.design_mar);
    return true;
}

bool is_band_edge(const char* answer) { return answer == ANSWER_FREQ_PASS || answer == ANSWER_FREQ_STOP; }

// A word other than the two exact ones is taken as the first; the note says
// so and how to ask for the other.
struct word_rule {
    const char* answer;
    const char* taken;
    const char* other;
    const char* hint;
};
const word_rule RESPONSE_RULE{ANSWER_RESPONSE, "LP", "HP", HINT_HIGHPASS};
const word_rule STRUCTURE_RULE{ANSWER_STRUCTURE, "Normal", "Birec", HINT_BIREC};

bool taken_as_default(const char* word, const word_rule& rule) {
    return std::strcmp(word, rule.taken) != 0 && std::strcmp(word, rule.other) != 0;
}

// "'hp' taken as LP; type HP for a high-pass"
void default_note(char* buf, int size, const char* word, const word_rule& rule) {
    char quoted[4 * WORD_CAPACITY + 8];
    quote_text(quoted, sizeof quoted, word, std::strlen(word), WORD_CAPACITY);
    std::snprintf(buf, static_cast<std::size_t>(size), NOTE_TAKEN_AS, quoted, rule.taken, rule.hint);
}

// A band edge refused for a response word taken as LP is explained by that
// word when the same edges make a high-pass the checks accept.
bool explained_by_response_word(const design_state& s, const answer_refusal& r) {
    if (!is_band_edge(r.answer) || !taken_as_default(s.response_type, RESPONSE_RULE)) return false;
    design_state as_highpass = s;
    std::snprintf(as_highpass.response_type, sizeof as_highpass.response_type, "%s", RESPONSE_RULE.other);
    answer_refusal other{};
    return check_scheme(as_highpass, other) || !is_band_edge(other.answer);
}

}  // namespace

void note_defaulted_words(const design_state& s, message_list& m) {
    char note[160];
    if (taken_as_default(s.response_type, RESPONSE_RULE)) {
        default_note(note, sizeof note, s.response_type, RESPONSE_RULE);
        note_answer(m, RESPONSE_RULE.answer, "%s", note);
    }
    if (taken_as_default(s.structure_name, STRUCTURE_RULE)) {
        default_note(note, sizeof note, s.structure_name, STRUCTURE_RULE);
        note_answer(m, STRUCTURE_RULE.answer, "%s", note);
    }
}

bool check_answers(const design_state& s, message_list& m) {
    answer_refusal r{};
    if (!check_scheme(s, r)) {
        char note[160], hint[200];
        const bool explained = explained_by_response_word(s, r);
        if (explained) {
            // The hint names the answer it comes from, as the note does.
            default_note(note, sizeof note, s.response_type, RESPONSE_RULE);
            std::snprintf(hint, sizeof hint, "%s: %s", RESPONSE_RULE.answer, note);
        }
        refuse_value(m, r.answer, r.expected, r.read, false, r.limit1, r.limit2,
                     explained ? hint : nullptr);
        return false;
    }
    if (s.frac_bit_len > MAX_FRAC_BITS) {
        char read[16];
        std::snprintf(read, sizeof read, "%d", s.frac_bit_len);
        refuse_answer(m, ANSWER_BITS, EXPECT_BITS, read);
        return false;
    }
    return true;
}

void question_answers(const design_state& s, message_list& m) {
    // Zero or fewer bits are words with no digits, as the words are defined;
    // they are written, but rarely what was meant.
    if (s.frac_bit_len <= 0) note_answer(m, ANSWER_BITS, NOTE_NO_FRACTION_BITS, s.frac_bit_len);
}

}  // namespace wdf
