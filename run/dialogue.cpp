#include "run/dialogue.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/messages.h"
#include "common/refusal.h"
#include "run/console.h"

namespace wdf {

namespace {

// Longer tokens are still consumed whole up to TOKEN_BOUND (never split into
// two answers); only this much of them is kept, which is plenty for any
// valid answer.
constexpr int TOKEN_KEEP = 63;

struct token {
    char text[TOKEN_KEEP + 1];
    int length;  // full length, which may exceed what is kept, at most TOKEN_BOUND + 1
    bool present;
};

// A token that ran past the bound; its rest is left unread.
bool overlong(const token& t) { return t.length > TOKEN_BOUND; }

// The white space that scanf's conversions skip.
bool is_blank(int ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

token next_token(std::FILE* in) {
    token t{};
    int ch = std::fgetc(in);
    while (ch != EOF && is_blank(ch)) ch = std::fgetc(in);
    while (ch != EOF && !is_blank(ch)) {
        if (t.length < TOKEN_KEEP) t.text[t.length] = static_cast<char>(ch);
        if (++t.length > TOKEN_BOUND) break;
        ch = std::fgetc(in);
    }
    t.present = t.length > 0;
    t.text[t.length < TOKEN_KEEP ? t.length : TOKEN_KEEP] = '\0';
    return t;
}

// A token kept whole and free of NUL bytes, which would silently shorten it.
bool readable(const token& t) {
    return t.present && t.length <= TOKEN_KEEP && std::strlen(t.text) == static_cast<std::size_t>(t.length);
}

// The token as the refusal quotes it: unprintable bytes escaped, a cut
// token marked, so the message is one readable line.
void refuse_token(std::FILE* err, const char* answer, const char* expected, const token& t) {
    char read[4 * TOKEN_KEEP + 16];
    if (t.present)
        quote_text(read, sizeof read, t.text, static_cast<std::size_t>(t.length), TOKEN_KEEP);
    else
        std::snprintf(read, sizeof read, "%s", READ_END_OF_INPUT);
    char bounded[64];
    if (overlong(t)) {
        std::snprintf(bounded, sizeof bounded, EXPECT_TOKEN_LENGTH, TOKEN_BOUND);
        expected = bounded;
    }
    refuse_answer(err, PROGRAM_NAME, answer, expected, read);
}

bool read_word(char* field, std::FILE* in, std::FILE* err, const char* answer) {
    const token t = next_token(in);
    if (!readable(t) || t.length > WORD_CAPACITY) {
        refuse_token(err, answer, EXPECT_WORD, t);
        return false;
    }
    std::memcpy(field, t.text, static_cast<std::size_t>(t.length));
    field[t.length] = '\0';
    return true;
}

bool read_real(float& field, std::FILE* in, std::FILE* err, const char* answer) {
    const token t = next_token(in);
    if (readable(t)) {
        // Read straight to float, as the "%f" conversion does: reading a
        // double first and narrowing it would round twice.
        char* end = nullptr;
        errno = 0;
        const float v = std::strtof(t.text, &end);
        if (end == t.text + t.length && errno != ERANGE && std::isfinite(v)) {
            field = v;
            return true;
        }
    }
    refuse_token(err, answer, EXPECT_REAL, t);
    return false;
}

bool read_whole(int& field, std::FILE* in, std::FILE* err, const char* answer) {
    const token t = next_token(in);
    if (readable(t)) {
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(t.text, &end, 10);
        if (end == t.text + t.length && errno != ERANGE && v >= INT_MIN && v <= INT_MAX) {
            field = static_cast<int>(v);
            return true;
        }
    }
    refuse_token(err, answer, EXPECT_WHOLE, t);
    return false;
}

bool prompt(std::FILE* out, std::FILE* err, const char* text) {
    std::fputs(text, out);
    return flush_console(out, err);
}

}  // namespace

bool read_dialogue(design_state& s, std::FILE* in, std::FILE* out, std::FILE* err) {
    // One row per answer, in the order they are asked; exactly one of the
    // three field pointers is set, by the kind the answer is read as.
    struct question {
        const char* prompt;
        const char* answer;
        char* word;
        float* real;
        int* whole;
    };
    const question questions[] = {
        {PROMPT_RESPONSE, ANSWER_RESPONSE, s.response_type, nullptr, nullptr},
        {PROMPT_DESIGN, ANSWER_DESIGN, s.design_name, nullptr, nullptr},
        {PROMPT_STRUCTURE, ANSWER_STRUCTURE, s.structure_name, nullptr, nullptr},
        {PROMPT_FREQ_PASS, ANSWER_FREQ_PASS, nullptr, &s.freq_pass, nullptr},
        {PROMPT_FREQ_STOP, ANSWER_FREQ_STOP, nullptr, &s.freq_stop, nullptr},
        {PROMPT_FREQ_SAMPLING, ANSWER_FREQ_SAMPLING, nullptr, &s.freq_sampling, nullptr},
        {PROMPT_ATTN_PASS, ANSWER_ATTN_PASS, nullptr, &s.attn_pass, nullptr},
        {PROMPT_ATTN_STOP, ANSWER_ATTN_STOP, nullptr, &s.attn_stop, nullptr},
        {PROMPT_MARGIN, ANSWER_MARGIN, nullptr, &s.design_mar, nullptr},
        {PROMPT_BITS, ANSWER_BITS, nullptr, nullptr, &s.frac_bit_len},
    };
    for (const question& q : questions) {
        if (!prompt(out, err, q.prompt)) return false;
        const bool read = q.word   ? read_word(q.word, in, err, q.answer)
                          : q.real ? read_real(*q.real, in, err, q.answer)
                                   : read_whole(*q.whole, in, err, q.answer);
        if (!read) return false;
    }
    return true;
}

}  // namespace wdf
