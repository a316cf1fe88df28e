// wdf_response's command line and the tolerance scheme it describes.
#pragma once

#include <cstdio>
#include <string>

#include "analysis/scheme_measure.h"

namespace wdf {

struct response_options {
    const char* report;
    const char* answers;                   // TEXT, FILE or "-"; null where not given
    double fs, pass, stop, ripple, atten;  // NaN where not given
    bool min_bits;
    const char* svg;
    const char* csv;
    const char* json;  // FILE or "-"
    int export_form;          // a transfer_form
    const char* export_file;  // its CSV, or null
    const char* fewest_adders;  // the report of the chosen words
    int multipliers;            // what --fewest-adders counts: 0 CSD digits, 1 adder graphs
    const char* against;        // a second report whose words the plot draws too
    int points;
    bool log_freq, group_delay;
    bool help;
    bool version;
};

// --help, but for the allowance line.
const std::string& response_usage();

// False after a refusal on `err`.
bool parse_response_options(int argc, char** argv, response_options& o, std::FILE* err);

// Fills every figure of the scheme that no option gave from `t`, the scheme
// the answers held the design to: options given beside --answers win.
void fill_from_answers(response_options& o, const tolerance& t);

// The scheme the options describe for a report of the given response,
// checked for sense. `edges` tells whether band edges were given, `judged`
// whether the figures were too. False after a refusal on `err`.
bool scheme_from_options(const response_options& o, bool highpass, tolerance& t, bool& edges, bool& judged,
                         std::FILE* err);

}  // namespace wdf
