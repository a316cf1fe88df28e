/*
 * Reads JSON text into a json_value tree by recursive descent, and writes strings and numbers as
 * JSON. The parser picks a method by a value's first character, and objects and arrays call back
 * into value for their contents. The methods share one position, at_, that only moves forward; the
 * first failure fills the json_error and returns false up through the callers. One UTF-8 check
 * serves both the reader and the writers.
 */
#include "common/json_value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/refusal.h"

namespace wdf {

namespace {

// The length of the well-formed UTF-8 sequence at `p` (before `end`), or 0
// for a malformed, overlong or surrogate one (RFC 3629).
std::size_t utf8_sequence(const unsigned char* p, const unsigned char* end) {
    // The first byte is read unchecked, so the caller must make sure that p is before end.
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    std::size_t n = 0;
    unsigned long code = 0;
    // The lead byte gives the length and the top bits of the code. 0xc0 and 0xc1 could only start
    // overlong forms, bytes from 0xf5 would pass U+10FFFF, and 0x80 to 0xbf are continuation
    // bytes, so these return 0.
    if (c >= 0xc2 && c <= 0xdf) n = 2, code = c & 0x1fu;
    else if (c >= 0xe0 && c <= 0xef) n = 3, code = c & 0x0fu;
    else if (c >= 0xf0 && c <= 0xf4) n = 4, code = c & 0x07u;
    else return 0;
    // Tested before the loop, which would otherwise read past the end on a sequence cut short.
    if (static_cast<std::size_t>(end - p) < n) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((p[k] & 0xc0) != 0x80) return 0;
        // Each continuation byte adds six bits: c3 a9 starts as 3 and becomes (3 << 6) | 0x29 =
        // 0xe9.
        code = (code << 6) | (p[k] & 0x3fu);
    }
    // Indexed by length, the smallest code that needs that many bytes. e0 80 af decodes to 0x2f,
    // below 0x800, and is refused as overlong.
    const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[n] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    return n;
}

// The code is not checked here; it must be at most 0x10ffff and no surrogate, which unicode_escape
// sees to. U+20AC takes the three-byte branch and becomes e2 82 ac.
void append_utf8(std::string& out, unsigned long code) {
    const auto byte = [&](unsigned long b) { out += static_cast<char>(static_cast<unsigned char>(b)); };
    if (code < 0x80) {
        byte(code);
    } else if (code < 0x800) {
        byte(0xc0 | (code >> 6));
        byte(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        byte(0xe0 | (code >> 12));
        byte(0x80 | ((code >> 6) & 0x3f));
        byte(0x80 | (code & 0x3f));
    } else {
        byte(0xf0 | (code >> 18));
        byte(0x80 | ((code >> 12) & 0x3f));
        byte(0x80 | ((code >> 6) & 0x3f));
        byte(0x80 | (code & 0x3f));
    }
}

constexpr const char* EXPECT_VALUE = "a value (an object, an array, a string, a number, true, false or null)";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Keeps references to the text and the error, so both must outlive it. at_ is not reset, so one
// parser reads one document.
class parser {
public:
    parser(const std::string& text, json_error& e) : s_(text), e_(e) {}

    bool document(json_value& v) {
        skip_space();
        if (!value(v, 0)) return false;
        skip_space();
        // Without this test, text such as "1 2" would pass as the number 1.
        return at_ == s_.size() || fail("the end of the input after the value");
    }

private:
    void skip_space() {
        while (at_ < s_.size() && is_space(s_[at_])) ++at_;
    }

    bool more() const { return at_ < s_.size(); }
    // Reads without a bounds check: call it only after more() has returned true at the same
    // position.
    char peek() const { return s_[at_]; }

    // The fault at `at`: its line and column counted from the start, what
    // stands there quoted (`length` bytes of it, else the character there).
    bool fail(const std::string& expected, std::size_t at, std::size_t length = 0) {
        // Lines and columns are counted from the start only when something fails, so parsing
        // itself keeps no such count. Continuation bytes do not advance the column, so a two-byte
        // character counts once.
        e_.line = 1;
        e_.column = 1;
        for (std::size_t i = 0; i < at; ++i) {
            const auto c = static_cast<unsigned char>(s_[i]);
            if (c == '\n') {
                ++e_.line;
                e_.column = 1;
            } else if ((c & 0xc0) != 0x80) {
                ++e_.column;
            }
        }
        e_.expected = expected;
        if (at >= s_.size()) {
            e_.read = "the end of the input";
            return false;
        }
        // Without a given length the whole UTF-8 character is quoted, or a single byte where the
        // sequence is malformed.
        if (length == 0) {
            const auto* p = reinterpret_cast<const unsigned char*>(s_.data()) + at;
            length = utf8_sequence(p, reinterpret_cast<const unsigned char*>(s_.data()) + s_.size());
            if (length == 0) length = 1;
        }
        if (at + length > s_.size()) length = s_.size() - at;
        char quoted[64];
        quote_text(quoted, sizeof quoted, s_.data() + at, length, 12);
        e_.read = quoted;
        return false;
    }
    bool fail(const std::string& expected) { return fail(expected, at_); }

    bool literal(const char* word, json_value& v, json_kind kind, bool truth) {
        const std::size_t n = std::strlen(word);
        // The fault is placed at the first character that differs: "trux" is reported at the x.
        // What follows the word is not looked at here, so the x of "truex" is refused by the
        // caller.
        for (std::size_t i = 0; i < n; ++i)
            if (at_ + i >= s_.size() || s_[at_ + i] != word[i]) return fail(std::string("'") + word + "'", at_ + i);
        at_ += n;
        v.kind = kind;
        v.boolean = truth;
        return true;
    }

    // `depth` counts the arrays and objects already open around this value. Only the container
    // branches add one, so scalars do not use up the bound.
    bool value(json_value& v, int depth) {
        if (!more()) return fail(EXPECT_VALUE);
        switch (peek()) {
            case '{': return object(v, depth + 1);
            case '[': return array(v, depth + 1);
            case '"': v.kind = JSON_STRING; return string(v.text);
            case 't': return literal("true", v, JSON_BOOLEAN, true);
            case 'f': return literal("false", v, JSON_BOOLEAN, false);
            case 'n': return literal("null", v, JSON_NULL, false);
            default: break;
        }
        if (peek() == '-' || is_digit(peek())) return number(v);
        return fail(EXPECT_VALUE);
    }

    bool nested(int depth) {
        // Bounds the recursion, and with it the stack that hostile or broken input can use. object
        // and array call this before stepping over their bracket, so the error points at the
        // bracket that goes too deep.
        if (depth <= JSON_DEPTH_BOUND) return true;
        char expected[80];
        std::snprintf(expected, sizeof expected, "at most %d nested arrays and objects", JSON_DEPTH_BOUND);
        return fail(expected);
    }

    bool object(json_value& v, int depth) {
        if (!nested(depth)) return false;
        v.kind = JSON_OBJECT;
        ++at_;
        skip_space();
        if (more() && peek() == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            // This runs for the first member and again after each comma, so {"a":1,} fails here.
            // '}' is offered in the message only while there are no members, the one case where it
            // could have stood.
            if (!more() || peek() != '"')
                return fail(v.members.empty() ? "a member name (a string) or '}'" : "a member name (a string)");
            json_member m;
            if (!string(m.name)) return false;
            skip_space();
            if (!more() || peek() != ':') return fail("':' after the member name");
            ++at_;
            skip_space();
            if (!value(m.value, depth)) return false;
            // A repeated name is not an error: each occurrence is kept in text order, and member()
            // settles which one counts.
            v.members.push_back(std::move(m));
            skip_space();
            if (more() && peek() == ',') {
                ++at_;
                skip_space();
                continue;
            }
            if (more() && peek() == '}') {
                ++at_;
                return true;
            }
            return fail("',' or '}' after a member");
        }
    }

    bool array(json_value& v, int depth) {
        if (!nested(depth)) return false;
        v.kind = JSON_ARRAY;
        ++at_;
        skip_space();
        if (more() && peek() == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            json_value item;
            // A value is required after each comma, so [1,] fails at the closing bracket.
            if (!value(item, depth)) return false;
            v.items.push_back(std::move(item));
            skip_space();
            if (more() && peek() == ',') {
                ++at_;
                skip_space();
                continue;
            }
            if (more() && peek() == ']') {
                ++at_;
                return true;
            }
            return fail("',' or ']' after an element");
        }
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    bool number(json_value& v) {
        const std::size_t start = at_;
        const auto digits = [&](const char* what) {
            if (!more() || !is_digit(peek())) return fail(what);
            while (more() && is_digit(peek())) ++at_;
            return true;
        };
        if (peek() == '-') ++at_;
        // A leading zero stands alone: for "01" the number ends after the 0, and the caller then
        // refuses the 1.
        if (more() && peek() == '0')
            ++at_;
        else if (!digits("a digit of the number"))
            return false;
        if (more() && peek() == '.') {
            ++at_;
            if (!digits("a digit after the decimal point")) return false;
        }
        if (more() && (peek() == 'e' || peek() == 'E')) {
            ++at_;
            if (more() && (peek() == '+' || peek() == '-')) ++at_;
            if (!digits("a digit of the exponent")) return false;
        }
        v.kind = JSON_NUMBER;
        // The text is kept beside the double, so digits that a double cannot hold remain
        // available.
        v.text = s_.substr(start, at_ - start);
        // The grammar has already been checked, so strtod's end pointer is not needed. A number
        // beyond the range of a double, such as 1e999, is still accepted and becomes infinity.
        v.number = std::strtod(v.text.c_str(), nullptr);
        return true;
    }

    // Four hexadecimal digits after "\u".
    bool hex4(std::size_t escape, unsigned long& code) {
        code = 0;
        for (int k = 0; k < 4; ++k) {
            if (!more()) return fail("four hexadecimal digits after \\u");
            const char c = peek();
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0) return fail("four hexadecimal digits after \\u", escape, at_ - escape + 1);
            code = code * 16 + static_cast<unsigned long>(d);
            ++at_;
        }
        return true;
    }

    // The \u escape at `escape` (its backslash), a surrogate pair taken
    // whole: a lone surrogate is no character.
    bool unicode_escape(std::size_t escape, std::string& out) {
        unsigned long code = 0;
        if (!hex4(escape, code)) return false;
        // The low half is tested first, because a pair must begin with a high surrogate.
        if (code >= 0xdc00 && code <= 0xdfff)
            return fail("a character, not a lone low surrogate", escape, 6);
        if (code >= 0xd800 && code <= 0xdbff) {
            // at_ is past the first four digits here, so this marks the second escape's backslash
            // for the messages below.
            const std::size_t low = at_;
            if (at_ + 1 >= s_.size() || s_[at_] != '\\' || s_[at_ + 1] != 'u')
                return fail("a low surrogate \\uDC00 to \\uDFFF after the high surrogate", escape, 6);
            at_ += 2;
            unsigned long second = 0;
            if (!hex4(low, second)) return false;
            if (second < 0xdc00 || second > 0xdfff)
                return fail("a low surrogate \\uDC00 to \\uDFFF after the high surrogate", low, 6);
            code = 0x10000 + ((code - 0xd800) << 10) + (second - 0xdc00);
        }
        append_utf8(out, code);
        return true;
    }

    // Call with at_ on the opening quote and `out` empty, since the text is appended. Success
    // leaves at_ just after the closing quote.
    bool string(std::string& out) {
        ++at_;  // the opening quote
        const auto* base = reinterpret_cast<const unsigned char*>(s_.data());
        const unsigned char* end = base + s_.size();
        for (;;) {
            if (!more()) return fail("a closing '\"'");
            const auto c = static_cast<unsigned char>(peek());
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c < 0x20) return fail("a character of a string (a control byte escaped as \\u00XX)");
            if (c == '\\') {
                // The backslash's position is saved because at_ has moved on by the time a bad
                // escape is reported.
                const std::size_t escape = at_++;
                if (!more()) return fail("an escape \\\" \\\\ \\/ \\b \\f \\n \\r \\t or \\uXXXX");
                const char e = peek();
                ++at_;
                switch (e) {
                    case '"': out += '"'; break;
                    case '\\': out += '\\'; break;
                    case '/': out += '/'; break;
                    case 'b': out += '\b'; break;
                    case 'f': out += '\f'; break;
                    case 'n': out += '\n'; break;
                    case 'r': out += '\r'; break;
                    case 't': out += '\t'; break;
                    case 'u':
                        if (!unicode_escape(escape, out)) return false;
                        break;
                    default:
                        return fail("an escape \\\" \\\\ \\/ \\b \\f \\n \\r \\t or \\uXXXX", escape, 2);
                }
                continue;
            }
            // Quotes, backslashes and control bytes are dealt with above, so what arrives here is
            // copied unchanged, a whole character at a time.
            const std::size_t n = utf8_sequence(base + at_, end);
            if (n == 0) return fail("UTF-8 text", at_, 1);
            out.append(s_, at_, n);
            at_ += n;
        }
    }

    const std::string& s_;
    json_error& e_;
    std::size_t at_ = 0;
};

}  // namespace

// Null means either that this is no object or that the name is absent. Otherwise the pointer leads
// into this value's own members and lasts only while they are unchanged.
const json_value* json_value::member(const char* name) const {
    if (kind != JSON_OBJECT) return nullptr;
    // Searching from the back makes the last duplicate win: {"a":1,"a":2} gives 2.
    for (auto m = members.rbegin(); m != members.rend(); ++m)
        if (m->name == name) return &m->value;
    return nullptr;
}

bool parse_json(const std::string& text, json_value& v, json_error& e) {
    // Both results are cleared first, so a reused value carries nothing over. After a failure v
    // may hold part of the tree and should not be used.
    v = json_value{};
    e = json_error{};
    parser p(text, e);
    return p.document(v);
}

std::string json_error_text(const json_error& e) {
    return "line " + std::to_string(e.line) + ", column " + std::to_string(e.column) + ": expected " + e.expected +
           ", read " + e.read;
}

const char* json_kind_name(json_kind kind) {
    switch (kind) {
        case JSON_NULL: return "null";
        case JSON_BOOLEAN: return "a boolean";
        case JSON_NUMBER: return "a number";
        case JSON_STRING: return "a string";
        case JSON_ARRAY: return "an array";
        case JSON_OBJECT: return "an object";
    }
    return "a value";
}

std::string json_string(const std::string& text) {
    std::string s = "\"";
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end) {
        const unsigned char ch = *p;
        if (ch == '"' || ch == '\\') {
            s += '\\';
            s += static_cast<char>(ch);
            ++p;
        } else if (ch < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", ch);
            s += esc;
            ++p;
        } else {
            // A byte that is no part of UTF-8 cannot be a JSON string's:
            // U+FFFD stands for it, so the text stays JSON.
            const std::size_t n = utf8_sequence(p, end);
            if (n == 0) {
                s += "\xef\xbf\xbd";
                ++p;
            } else {
                s.append(reinterpret_cast<const char*>(p), n);
                p += n;
            }
        }
    }
    return s + "\"";
}

std::string valid_utf8(const std::string& text, char stand_in) {
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end) {
        const std::size_t n = utf8_sequence(p, end);
        if (n == 0) {
            out += stand_in;
            ++p;
        } else {
            out.append(reinterpret_cast<const char*>(p), n);
            p += n;
        }
    }
    return out;
}

std::string json_number(double v) {
    // JSON has no infinity or NaN. The null written instead reads back as JSON_NULL, so a reader
    // must check the kind before using the number.
    if (!std::isfinite(v)) return "null";
    char text[40];
    format_double(text, sizeof text, v);
    return text;
}

}  // namespace wdf
