/*
 * Builds the one-line error messages of a run from printf-style formats and either collects them
 * in a message_list or prints them at once. Text is formatted to whatever length it needs, then
 * escaped so that a quoted newline cannot split the line, and only then stored. The stream forms
 * fill a short-lived list and hand it to print_messages, which writes lines as they stand, so
 * escaping must happen before that point. The formatting helpers at the end turn numbers and raw
 * text into the short strings the messages quote.
 */
#include "common/refusal.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "common/messages.h"

namespace wdf {

namespace {

// The formatted text, however long.
std::string formatted(const char* format, va_list args)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 0)))
#endif
    ;

std::string formatted(const char* format, va_list args) {
    va_list again;
    // The measuring pass uses up `args`, so the writing pass needs a copy taken before it.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    std::string text;
    if (length > 0) {
        // One byte more than the text, for the terminator vsnprintf writes; the second resize
        // drops it again. An empty result or a formatting error leaves the string empty.
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(&text[0], text.size(), format, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    return text;
}

// The length of the UTF-8 sequence at `p` (up to `end`) that encodes a
// printable character, or 0: a malformed, overlong or surrogate sequence, or
// a C1 control.
std::size_t printable_sequence(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = p[0];
    std::size_t n = 0;
    unsigned long code = 0;
    // 0x80 to 0xc1 cannot start a valid sequence and anything above 0xf4 would pass 0x10ffff. For
    // the bytes c3 a9, n is 2 and code starts as 3; the loop makes it (3 << 6) | 0x29 = 0xe9.
    if (c >= 0xc2 && c <= 0xdf) n = 2, code = c & 0x1f;
    else if (c >= 0xe0 && c <= 0xef) n = 3, code = c & 0x0f;
    else if (c >= 0xf0 && c <= 0xf4) n = 4, code = c & 0x07;
    else return 0;
    // Checked before the loop reads on, so a sequence cut off by the end of the text counts as
    // malformed.
    if (static_cast<std::size_t>(end - p) < n) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((p[k] & 0xc0) != 0x80) return 0;
        code = (code << 6) | (p[k] & 0x3f);
    }
    // Indexed by n, the smallest code that needs that many bytes: e0 80 80 decodes to 0, below
    // 0x800, and is refused as overlong.
    const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[n] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff) || code <= 0x9f) return 0;
    return n;
}

}  // namespace

std::string printable(const char* text) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + std::strlen(text);
    while (p < end) {
        if (*p >= 0x20 && *p < 0x7f) {
            out += static_cast<char>(*p++);
            continue;
        }
        // When this gives 0, one byte is escaped and the scan resumes at the next, so a valid
        // character after a broken one survives. A backslash in the text passes unchanged, so the
        // result cannot be decoded back without doubt.
        const std::size_t n = *p >= 0x80 ? printable_sequence(p, end) : 0;
        if (n > 0) {
            out.append(reinterpret_cast<const char*>(p), n);
            p += n;
            continue;
        }
        char esc[8];
        std::snprintf(esc, sizeof esc, "\\x%02x", *p++);
        out += esc;
    }
    return out;
}

void print_messages(std::FILE* err, const char* program, const message_list& m, const char* prefix) {
    for (const std::string& line : m.lines) {
        if (prefix)
            std::fprintf(err, "%s: %s: %s\n", program, prefix, line.c_str());
        else
            std::fprintf(err, "%s: %s\n", program, line.c_str());
    }
}

// Every line a program writes to its error stream passes here: whatever a
// message quotes from outside, it stays one line.
void report_error(message_list& m, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = formatted(format, args);
    va_end(args);
    m.lines.push_back(printable(text.c_str()));
}

void refuse_answer(message_list& m, const char* answer, const char* expected, const char* read, const char* hint) {
    if (hint)
        report_error(m, MSG_EXPECTED_READ_HINT, answer, expected, read, hint);
    else
        report_error(m, MSG_EXPECTED_READ, answer, expected, read);
}

void note_answer(message_list& m, const char* answer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = printable(formatted(format, args).c_str());
    va_end(args);
    m.lines.push_back(answer ? std::string(answer) + ": " + text : text);
}

// `expected` is itself a format, taking at most two %s: the limits, already turned into text. One
// that uses fewer is fine, since snprintf ignores surplus arguments.
void refuse_value(message_list& m, const char* answer, const char* expected, double read, bool single, double limit1,
                  double limit2, const char* hint) {
    constexpr int NUM = 32;
    char l1[NUM], l2[NUM], r[NUM], what[320];
    // A float widened to double would show digits nobody typed: 0.1f prints as 0.1 here but as
    // 0.10000000149011612 through format_double.
    const auto text = [single](char* buf, double v) {
        if (single)
            format_float(buf, NUM, static_cast<float>(v));
        else
            format_double(buf, NUM, v);
    };
    text(l1, limit1);
    text(l2, limit2);
    text(r, read);
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    std::snprintf(what, sizeof what, expected, l1, l2);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    refuse_answer(m, answer, what, r, hint);
}

// The stream forms: the one line formatted as above, printed at once.
void report_error(std::FILE* err, const char* program, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const message_list m{{printable(formatted(format, args).c_str())}};
    va_end(args);
    print_messages(err, program, m);
}

void refuse_answer(std::FILE* err, const char* program, const char* answer, const char* expected, const char* read,
                   const char* hint) {
    message_list m;
    refuse_answer(m, answer, expected, read, hint);
    print_messages(err, program, m);
}

bool refuse_option(std::FILE* err, const char* program, const char* option, const char* expected, const char* text) {
    constexpr std::size_t KEEP = 200;
    // Each kept byte may grow to four characters (\xNN); the 16 more hold the quotes, the dots and
    // the terminator.
    char read[4 * KEEP + 16];
    if (text)
        quote_text(read, sizeof read, text, std::strlen(text), KEEP);
    else
        std::snprintf(read, sizeof read, "%s", READ_NOTHING);
    refuse_answer(err, program, option, expected, read);
    // Constant, so that a caller can refuse and fail in one return statement, as files_apart does.
    return false;
}

void note_answer(std::FILE* err, const char* program, const char* answer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = printable(formatted(format, args).c_str());
    va_end(args);
    print_messages(err, program, message_list{{answer ? std::string(answer) + ": " + text : text}});
}

void refuse_value(std::FILE* err, const char* program, const char* answer, const char* expected, double read,
                  bool single, double limit1, double limit2, const char* hint) {
    message_list m;
    refuse_value(m, answer, expected, read, single, limit1, limit2, hint);
    print_messages(err, program, m);
}

void format_float(char* buf, int size, float value) {
    // The shortest text that reads back as the same value: 16777216 fails at 6 and 7 digits and
    // succeeds at 8. Nine digits are enough for every finite float; a NaN equals nothing, so it
    // runs through the loop and keeps the last text.
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(buf, static_cast<std::size_t>(size), "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value) return;
    }
}

void format_double(char* buf, int size, double value) {
    // As for a float, but a double may need 17 digits.
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(buf, static_cast<std::size_t>(size), "%.*g", digits, value);
        if (std::strtod(buf, nullptr) == value) return;
    }
}

void quote_text(char* buf, int size, const char* text, std::size_t length, std::size_t keep) {
    int n = std::snprintf(buf, static_cast<std::size_t>(size), "'");
    const std::size_t kept = length < keep ? length : keep;
    // Leaves room for the worst case: from n = size - 9 an escape reaches size - 5, and the
    // closing dots, quote and terminator take exactly the last five bytes.
    for (std::size_t i = 0; i < kept && n < size - 8; ++i) {
        // isprint is undefined for negative values, which a plain char may hold.
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (std::isprint(ch))
            n += std::snprintf(buf + n, static_cast<std::size_t>(size - n), "%c", ch);
        else
            n += std::snprintf(buf + n, static_cast<std::size_t>(size - n), "\\x%02x", ch);
    }
    std::snprintf(buf + n, static_cast<std::size_t>(size - n), length > kept ? "...'" : "'");
}

void format_db(char* buf, int size, double value) {
    const auto n = static_cast<std::size_t>(size);
    // Four decimals would flatten a smaller value, 0.00002 to 0.0000, so those take the exponent
    // form; zero, infinities and NaN stay here.
    if (value == 0 || !std::isfinite(value) || std::fabs(value) >= 0.001) {
        std::snprintf(buf, n, "%.4f", value);
        return;
    }
    // "1.0e-09" as "1.0e-9": the exponent without its leading zero.
    char text[32];
    std::snprintf(text, sizeof text, "%.1e", value);
    char* e = std::strchr(text, 'e');
    // Only a two-digit exponent below 10 starts with 0, so e-12 stays whole. The ranges overlap,
    // hence memmove, and the + 1 moves the terminator along.
    if (e && (e[1] == '-' || e[1] == '+') && e[2] == '0' && e[3] != '\0') std::memmove(e + 2, e + 3, std::strlen(e + 3) + 1);
    std::snprintf(buf, n, "%s", text);
}

}  // namespace wdf
