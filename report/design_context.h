// A design with its context, as one JSON object (wdf_coeff --json): the
// answers as typed, the scheme the design was held to, every value of the
// report and the report's whole text. The tools read it in place of a
// report and --answers: the report from its "report" member, the answers
// from "answers"."text". The README lists the members.
#pragma once

#include <string>

#include "common/lattice_design.h"
#include "common/scheme_rules.h"

namespace wdf {

struct design_context {
    const std::string* answers;  // ANSWER_COUNT tokens, as the dialogue read them
    tolerance scheme;            // as the checks held the design to it
    double margin;               // as typed
    bool birec;                  // designed in the bireciprocal structure
    const lattice_design* design;
};

// The object's text, ending in a newline.
std::string context_json(const design_context& c);

// Whether a file's text is a context rather than a report: its first
// character other than JSON's white space is '{' (a report begins with
// its response line).
bool is_context_text(const std::string& text);

// The text of a context's report and of its answers. False with `error`
// saying what is wrong (a JSON fault by its line and column, a member
// missing or of the wrong kind).
bool read_context(const std::string& text, std::string& report, std::string& answers, std::string& error);

}  // namespace wdf
