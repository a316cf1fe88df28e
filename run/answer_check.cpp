#include "run/answer_check.h"

#include <cmath>
#include <cstdio>

#include "common/messages.h"
#include "common/refusal.h"

namespace wdf {

namespace {

// "answer: expected <what>, read <value>", the expectation filled with up to
// two limits.
bool refuse(std::FILE* err, const char* answer, const char* expected, float read, float limit1 = 0, float limit2 = 0) {
    refuse_value(err, PROGRAM_NAME, answer, expected, read, true, limit1, limit2);
    return false;
}

bool check_bits(const design_state& s, std::FILE* err) {
    if (s.frac_bit_len > MAX_FRAC_BITS) {
        char read[16];
        std::snprintf(read, sizeof read, "%d", s.frac_bit_len);
        refuse_answer(err, PROGRAM_NAME, ANSWER_BITS, EXPECT_BITS, read);
        return false;
    }
    return true;
}

bool check_margin(const design_state& s, std::FILE* err) {
    if (!(s.design_mar >= 0 && s.design_mar <= 1)) return refuse(err, ANSWER_MARGIN, EXPECT_MARGIN, s.design_mar);
    return true;
}

bool below_nyquist(float freq, float sampling) {
    return freq > 0 && 2 * static_cast<double>(freq) < static_cast<double>(sampling);
}

// The bireciprocal design uses only the stop band edge (after the high-pass
// exchange: the typed pass band edge of a high-pass) and the attenuation.
bool check_birec(const design_state& s, std::FILE* err) {
    const bool hp = is_highpass(s);
    const float edge = hp ? s.freq_pass : s.freq_stop;
    const char* answer = hp ? ANSWER_FREQ_PASS : ANSWER_FREQ_STOP;
    const double fs = s.freq_sampling;
    if (!(4 * static_cast<double>(edge) > fs && 2 * static_cast<double>(edge) < fs))
        return refuse(err, answer, EXPECT_BIREC_EDGE, edge, s.freq_sampling / 4, s.freq_sampling / 2);
    // 10 log10 2: the attenuation at which the stop band ripple factor is 1,
    // where the mirrored pass band would need a ripple factor above 1.
    if (!(static_cast<double>(s.attn_stop) > 10 * std::log10(2.0)))
        return refuse(err, ANSWER_ATTN_STOP, EXPECT_BIREC_ATTENUATION, s.attn_stop);
    return true;
}

bool check_normal(const design_state& s, std::FILE* err) {
    const float half = s.freq_sampling / 2;
    if (!below_nyquist(s.freq_pass, s.freq_sampling))
        return refuse(err, ANSWER_FREQ_PASS, EXPECT_BELOW_NYQUIST, s.freq_pass, half);
    if (!below_nyquist(s.freq_stop, s.freq_sampling))
        return refuse(err, ANSWER_FREQ_STOP, EXPECT_BELOW_NYQUIST, s.freq_stop, half);
    if (is_highpass(s)) {
        if (!(s.freq_stop < s.freq_pass))
            return refuse(err, ANSWER_FREQ_STOP, EXPECT_BELOW_PASS_EDGE, s.freq_stop, s.freq_pass);
    } else if (!(s.freq_stop > s.freq_pass)) {
        return refuse(err, ANSWER_FREQ_STOP, EXPECT_ABOVE_PASS_EDGE, s.freq_stop, s.freq_pass);
    }
    if (!(s.attn_pass > 0)) return refuse(err, ANSWER_ATTN_PASS, EXPECT_POSITIVE, s.attn_pass);
    if (!(s.attn_stop > s.attn_pass))
        return refuse(err, ANSWER_ATTN_STOP, EXPECT_ABOVE_RIPPLE, s.attn_stop, s.attn_pass);
    return true;
}

}  // namespace

bool check_answers(const design_state& s, std::FILE* err) {
    if (!(s.freq_sampling > 0)) return refuse(err, ANSWER_FREQ_SAMPLING, EXPECT_POSITIVE, s.freq_sampling);
    if (!(is_birec(s) ? check_birec(s, err) : check_normal(s, err))) return false;
    return check_margin(s, err) && check_bits(s, err);
}

void question_answers(const design_state& s, std::FILE* err) {
    // Zero or fewer bits are words with no digits, as the words are defined;
    // they are written, but rarely what was meant.
    if (s.frac_bit_len <= 0) note_answer(err, PROGRAM_NAME, ANSWER_BITS, NOTE_NO_FRACTION_BITS, s.frac_bit_len);
}

}  // namespace wdf
