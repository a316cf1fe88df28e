/*
 * Turns one option_rule into its help lines and the wording of its refusals, and checks an
 * argument's text against it. For each argument, parse_options calls split, then names for each
 * entry until one matches, then read_value, and stores the resulting option_value in the field the
 * entry points to. Refusals of a value take their wording from option_expectation, so the range or
 * choices tested and those reported come from the same rule. Nothing is kept between calls.
 */
#include "common/option_table.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/messages.h"
#include "common/refusal.h"

namespace wdf {

std::string option_expectation(const option_rule& s) {
    if (s.expected != nullptr) return s.expected;
    switch (s.kind) {
        case OPTION_FLAG: return EXPECT_NO_VALUE;
        case OPTION_NUMBER: return EXPECT_NUMBER;
        case OPTION_WHOLE: {
            char text[80];
            std::snprintf(text, sizeof text, EXPECT_WHOLE_RANGE, s.low, s.high);
            return s.word != nullptr ? std::string(text) + " or " + s.word : std::string(text);
        }
        case OPTION_CHOICE: {
            // "a, b or c"
            std::string text;
            for (int i = 0; i < s.choice_count; ++i)
                text += std::string(i == 0 ? "" : i + 1 < s.choice_count ? ", " : " or ") + s.choices[i];
            return text;
        }
        case OPTION_FILE: return EXPECT_FILE_NAME;
        case OPTION_DIRECTORY: return EXPECT_DIRECTORY;
        case OPTION_TEXT: break;
    }
    return "";
}

std::string option_help(const option_rule& s, int column) {
    if (s.help == nullptr) return "";
    std::string label = s.name;
    if (s.value_name != nullptr) label += std::string(" ") + s.value_name;
    if (s.alias != nullptr) label += std::string(", ") + s.alias;
    // The label padded to the column, or two spaces after one that reaches it.
    std::string text = "  " + label;
    const std::size_t col = static_cast<std::size_t>(column);
    // The column counts the two leading spaces: at column 20, "  --fs F" is 8 characters and gets
    // 12 more.
    text += text.size() < col ? std::string(col - text.size(), ' ') : std::string(2, ' ');
    for (const char* line = s.help; *line != '\0';) {
        const char* end = std::strchr(line, '\n');
        // A last line without a line feed ends at the terminator; it still gets one below, and the
        // loop then stops there.
        if (end == nullptr) end = line + std::strlen(line);
        if (line != s.help) text += std::string(col, ' ');
        text.append(line, end);
        text += '\n';
        line = *end == '\n' ? end + 1 : end;
    }
    return text;
}

namespace option_parsing {

split_argument split(const char* arg) {
    const char* equals = std::strchr(arg, '=');
    if (std::strncmp(arg, "--", 2) != 0 || equals == nullptr) return {arg, nullptr};
    // Only the first "=" splits, so "--a=b=c" gives "b=c". "--a=" gives an empty value, not null,
    // so the next argument is not taken for it.
    return {std::string(arg, equals), equals + 1};
}

bool names(const option_rule& s, const std::string& name) {
    return name == s.name || (s.alias != nullptr && name == s.alias);
}

namespace {

bool refuse(const option_rule& s, const char* program, const char* option, const char* text, std::FILE* err) {
    return refuse_option(err, program, option, option_expectation(s).c_str(), text);
}

// The number `text` reads as, the whole of it, in decimal; a whole number
// is a number of no fraction, so "1e3" is 1000 as it is for any other
// number. strtod would read hexadecimal too ("0x10"), which no option means.
bool read_number(const char* text, double& value) {
    if (std::strpbrk(text, "xX") != nullptr) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text, &end);
    // These tests refuse, in order, text with no number, trailing characters ("5k"), a result out
    // of double's range, and "inf" or "nan", which strtod accepts.
    return end != text && *end == '\0' && errno != ERANGE && std::isfinite(value);
}

}  // namespace

bool read_value(const option_rule& s, const char* program, const char* option, bool inline_value, const char* text,
                option_value& v, std::FILE* err) {
    switch (s.kind) {
        case OPTION_FLAG:
            // Even "--flag=" is refused, since inline_value is true for an empty value too.
            return !inline_value || refuse(s, program, option, text, err);
        case OPTION_NUMBER:
            if (text == nullptr || !read_number(text, v.number)) return refuse(s, program, option, text, err);
            return true;
        case OPTION_WHOLE: {
            double n = 0;
            if (text != nullptr && s.word != nullptr && std::strcmp(text, s.word) == 0) {
                // One below the range, so no accepted number can collide with it: with low 2 the
                // word is stored as 1.
                v.whole = s.low - 1;
                return true;
            }
            // The range is tested on the double, before the cast, so the cast to int cannot
            // overflow. "2.5" fails the floor test.
            if (text == nullptr || !read_number(text, n) || !(n >= s.low && n <= s.high) || n != std::floor(n))
                return refuse(s, program, option, text, err);
            v.whole = static_cast<int>(n);
            return true;
        }
        case OPTION_CHOICE:
            for (int i = 0; text != nullptr && i < s.choice_count; ++i) {
                if (std::strcmp(text, s.choices[i]) == 0) {
                    v.whole = i;
                    return true;
                }
            }
            return refuse(s, program, option, text, err);
        case OPTION_FILE:
        case OPTION_DIRECTORY:
        case OPTION_TEXT:
            if (text == nullptr || *text == '\0' || (s.accept != nullptr && !s.accept(text)))
                return refuse(s, program, option, text, err);
            // The pointer is stored, not a copy, so the argument's characters must outlive the
            // options.
            v.text = text;
            return true;
    }
    return false;
}

bool refuse_unknown(const char* program, const char* arg, std::FILE* err) {
    return refuse_option(err, program, ANSWER_OPTION, EXPECT_OPTION, arg);
}

bool refuse_second_operand(const char* program, const char* arg, std::FILE* err) {
    return refuse_option(err, program, ANSWER_REPORT_FILE, EXPECT_ONE_REPORT, arg);
}

}  // namespace option_parsing

}  // namespace wdf
