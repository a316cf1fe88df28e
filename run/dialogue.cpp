#include "run/dialogue.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "common/messages.h"
#include "common/refusal.h"
#include "run/console.h"

namespace wdf {

namespace {

// Longer tokens are still consumed whole up to TOKEN_BOUND (never split into
// two answers) and refused; what is kept is plenty for any valid answer (a
// number written with a hundred zeros included), and a refusal quotes at
// most TOKEN_QUOTE of it.
constexpr int TOKEN_KEEP = TOKEN_BOUND;
constexpr int TOKEN_QUOTE = 63;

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
    // The blank that ended the token goes back, so that what follows the
    // last answer can be looked at without waiting for another line.
    if (ch != EOF) std::ungetc(ch, in);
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
void refuse_token(message_list& m, const char* answer, const char* expected, const token& t,
                  const char* hint = nullptr) {
    char read[4 * TOKEN_QUOTE + 16];
    if (t.present)
        quote_text(read, sizeof read, t.text, static_cast<std::size_t>(t.length), TOKEN_QUOTE);
    else
        std::snprintf(read, sizeof read, "%s", READ_END_OF_INPUT);
    char bounded[64];
    if (overlong(t)) {
        std::snprintf(bounded, sizeof bounded, EXPECT_TOKEN_LENGTH, TOKEN_BOUND);
        expected = bounded;
        hint = nullptr;
    }
    refuse_answer(m, answer, expected, read, hint);
}

// Units a number is commonly typed with, compared without regard to case.
bool is_unit(const char* text) {
    static const char* const UNITS[] = {"hz", "khz", "mhz", "ghz", "db", "%", "bit", "bits"};
    for (const char* unit : UNITS) {
        std::size_t i = 0;
        while (unit[i] != '\0' && std::tolower(static_cast<unsigned char>(text[i])) == unit[i]) ++i;
        if (unit[i] == '\0' && text[i] == '\0') return true;
    }
    return false;
}

// A number that failed to read for a decimal comma or a unit (attached, or
// typed as an answer of its own) gets a hint on how to type it.
const char* number_hint(const token& t) {
    if (!readable(t)) return nullptr;
    if (std::strchr(t.text, ',') != nullptr) return HINT_NUMBER;
    char* end = nullptr;
    errno = 0;
    static_cast<void>(std::strtod(t.text, &end));
    return is_unit(end) ? HINT_NUMBER : nullptr;
}

bool read_word(char* field, const token& t, message_list& m, const char* answer) {
    if (!readable(t) || t.length > WORD_CAPACITY) {
        refuse_token(m, answer, EXPECT_WORD, t);
        return false;
    }
    std::memcpy(field, t.text, static_cast<std::size_t>(t.length));
    field[t.length] = '\0';
    return true;
}

bool read_real(float& field, double& typed, const token& t, message_list& m, const char* answer) {
    if (readable(t)) {
        // Read straight to float, as the "%f" conversion does: reading a
        // double first and narrowing it would round twice.
        char* end = nullptr;
        errno = 0;
        const float v = std::strtof(t.text, &end);
        if (end == t.text + t.length && errno != ERANGE && std::isfinite(v)) {
            field = v;
            // The checks judge the design against the number as typed.
            typed = std::strtod(t.text, nullptr);
            return true;
        }
    }
    refuse_token(m, answer, EXPECT_REAL, t, number_hint(t));
    return false;
}

bool read_whole(int& field, const token& t, message_list& m, const char* answer) {
    if (readable(t)) {
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(t.text, &end, 10);
        if (end == t.text + t.length && errno != ERANGE && v >= INT_MIN && v <= INT_MAX) {
            field = static_cast<int>(v);
            return true;
        }
    }
    refuse_token(m, answer, EXPECT_WHOLE, t, number_hint(t));
    return false;
}

// Blanks skipped at most while looking for input after the tenth answer, so
// an endless stream of blank lines cannot hold the run.
constexpr int LEFTOVER_SCAN = 1 << 16;

// Input after the tenth answer is ignored, and a note says so: from a
// terminal only what is left of the line (the next line is not typed yet),
// from a pipe or a file anything up to its end.
void note_leftover_answers(std::FILE* in, message_list& m) {
    const bool terminal = isatty(fileno(in)) != 0;
    int ch = std::fgetc(in);
    for (int skipped = 0; ch != EOF && is_blank(ch) && skipped < LEFTOVER_SCAN; ++skipped) {
        if (terminal && ch == '\n') return;
        ch = std::fgetc(in);
    }
    if (ch == EOF || is_blank(ch)) return;
    std::ungetc(ch, in);
    const token t = next_token(in);
    char first[4 * TOKEN_QUOTE + 16];
    quote_text(first, sizeof first, t.text, static_cast<std::size_t>(t.length), TOKEN_QUOTE);
    note_answer(m, nullptr, NOTE_LEFTOVER, first);
}

// No `out`: answers read without a console (another program's --answers).
bool prompt(std::FILE* out, message_list& m, const char* text) {
    if (out == nullptr) return true;
    std::fputs(text, out);
    return flush_console(out, m);
}

}  // namespace

bool read_dialogue(design_state& s, std::FILE* in, std::FILE* out, message_list& m, answer_tokens* typed) {
    // One row per answer, in the order they are asked; exactly one of the
    // three field pointers is set, by the kind the answer is read as.
    struct question {
        const char* prompt;
        const char* answer;
        char* word;
        float* real;
        double* typed;
        int* whole;
    };
    const question questions[] = {
        {PROMPT_RESPONSE, ANSWER_RESPONSE, s.response_type, nullptr, nullptr, nullptr},
        {PROMPT_DESIGN, ANSWER_DESIGN, s.design_name, nullptr, nullptr, nullptr},
        {PROMPT_STRUCTURE, ANSWER_STRUCTURE, s.structure_name, nullptr, nullptr, nullptr},
        {PROMPT_FREQ_PASS, ANSWER_FREQ_PASS, nullptr, &s.freq_pass, &s.typed.freq_pass, nullptr},
        {PROMPT_FREQ_STOP, ANSWER_FREQ_STOP, nullptr, &s.freq_stop, &s.typed.freq_stop, nullptr},
        {PROMPT_FREQ_SAMPLING, ANSWER_FREQ_SAMPLING, nullptr, &s.freq_sampling, &s.typed.freq_sampling, nullptr},
        {PROMPT_ATTN_PASS, ANSWER_ATTN_PASS, nullptr, &s.attn_pass, &s.typed.attn_pass, nullptr},
        {PROMPT_ATTN_STOP, ANSWER_ATTN_STOP, nullptr, &s.attn_stop, &s.typed.attn_stop, nullptr},
        {PROMPT_MARGIN, ANSWER_MARGIN, nullptr, &s.design_mar, &s.typed.design_mar, nullptr},
        {PROMPT_BITS, ANSWER_BITS, nullptr, nullptr, nullptr, &s.frac_bit_len},
    };
    static_assert(sizeof questions / sizeof questions[0] == ANSWER_COUNT, "one question an answer");
    for (int i = 0; i < ANSWER_COUNT; ++i) {
        const question& q = questions[i];
        if (!prompt(out, m, q.prompt)) return false;
        const token t = next_token(in);
        const bool read = q.word   ? read_word(q.word, t, m, q.answer)
                          : q.real ? read_real(*q.real, *q.typed, t, m, q.answer)
                                   : read_whole(*q.whole, t, m, q.answer);
        if (!read) return false;
        if (typed) typed->token[i].assign(t.text, static_cast<std::size_t>(t.length));
    }
    s.typed.read = true;
    note_leftover_answers(in, m);
    return true;
}

}  // namespace wdf
