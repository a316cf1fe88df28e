// JSON (RFC 8259) as the programs read and write it: a reader into a value,
// refusing what is not JSON with the line and column where it stops being
// JSON and what was expected there, and the writers of a string and a
// number. Built without exceptions, as every layer is: a fault is a value.
#pragma once

#include <string>
#include <vector>

namespace wdf {

enum json_kind : int { JSON_NULL, JSON_BOOLEAN, JSON_NUMBER, JSON_STRING, JSON_ARRAY, JSON_OBJECT };

struct json_member;

struct json_value {
    json_kind kind = JSON_NULL;
    bool boolean = false;
    double number = 0;     // as strtod reads its text (beyond double's range, an infinity)
    std::string text;      // a string's UTF-8 bytes (\u0000 included), or a number as written
    std::vector<json_value> items;     // an array's
    std::vector<json_member> members;  // an object's, in the order written

    // An object's member of that name: the last of them, as JavaScript and
    // Python take a repeated name; null where there is none or this is no
    // object.
    const json_value* member(const char* name) const;
};

struct json_member {
    std::string name;
    json_value value;
};

// Arrays and objects nest at most this deep: a reader that recurses must
// not let a file of brackets exhaust its stack.
constexpr int JSON_DEPTH_BOUND = 64;

// Where a text stops being JSON: line and column (both from 1, the column
// in characters), what was expected there and what was read (quoted, or
// "the end of the input").
struct json_error {
    int line, column;
    std::string expected, read;
};

// Reads the whole of `text` as one JSON value, white space around it
// allowed. False with `e` set on the first fault.
bool parse_json(const std::string& text, json_value& v, json_error& e);

// "line L, column C: expected X, read Y"
std::string json_error_text(const json_error& e);

// What a value is, as a refusal names it: "a string", "an object", ...
const char* json_kind_name(json_kind kind);

// `text` as a JSON string, quotes included: the quote and the backslash
// escaped, every control byte as \u00XX, the rest as it is (the caller
// hands in UTF-8).
std::string json_string(const std::string& text);

// `text` with each byte that is no part of well-formed UTF-8 replaced by
// `stand_in`.
std::string valid_utf8(const std::string& text, char stand_in);

// A double as the shortest text that reads back as it; null for a value
// JSON cannot hold (an infinity, NaN).
std::string json_number(double v);

}  // namespace wdf
