// wdf_response's results for a script: one JSON object (its fields are
// listed in the README).
#pragma once

#include <cstdio>

#include "analysis/scheme_measure.h"
#include "analysis/transfer_function.h"
#include "report/report_reader.h"
#include "response_tool/bit_search.h"

namespace wdf {

struct response_results {
    const char* report;
    const lattice_design* r;
    tolerance scheme;
    bool edges, judged, from_answers;
    achieved exact, words;                   // with edges
    double crossover_exact, crossover_words;  // NaN where never reached
    const word_length_report* lengths;             // null without --min-bits
    int status;
    const transfer_function* transfer;  // with --export: the exported form in the JSON too
    transfer_form form;
};

// The object's text.
std::string json_text(const response_results& res);

}  // namespace wdf
