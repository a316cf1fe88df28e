// Builds a design record from the ten answers and runs the program's own
// design pipeline on it, without the console dialogue or the report file.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/design_state.h"
#include "common/messages.h"
#include "run/design_pipeline.h"

namespace wdf {

struct answers {
    const char* response;
    const char* design;
    const char* structure;
    float freq_pass, freq_stop, freq_sampling;
    float attn_pass, attn_stop, design_mar;
    int frac_bit_len;
};

inline design_state typed_state(const answers& a) {
    design_state s{};
    std::snprintf(s.response_type, sizeof s.response_type, "%s", a.response);
    std::snprintf(s.design_name, sizeof s.design_name, "%s", a.design);
    std::snprintf(s.structure_name, sizeof s.structure_name, "%s", a.structure);
    s.freq_pass = a.freq_pass;
    s.freq_stop = a.freq_stop;
    s.freq_sampling = a.freq_sampling;
    s.attn_pass = a.attn_pass;
    s.attn_stop = a.attn_stop;
    s.design_mar = a.design_mar;
    s.frac_bit_len = a.frac_bit_len;
    return s;
}

// The pipeline's result: the record, the outcome and whatever it wrote to
// the error stream.
struct design_result {
    design_state s;
    design_outcome outcome;
    std::string err;
};

// The Chebyshev console line goes to `console` (discarded if null).
inline design_result run_pipeline(const answers& a, std::FILE* console = nullptr) {
    design_result r{typed_state(a), DESIGN_REFUSED, ""};
    std::FILE* scratch = console ? nullptr : std::fopen("/dev/null", "w");
    r.s.console = console ? console : scratch;
    message_list m;
    r.outcome = design_filter(r.s, m);
    // As the designer prints them.
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* err = open_memstream(&text, &size);
    print_messages(err, PROGRAM_NAME, m);
    std::fclose(err);
    r.err.assign(text, size);
    std::free(text);
    if (scratch) std::fclose(scratch);
    r.s.console = nullptr;
    return r;
}

inline design_state designed(const answers& a, std::FILE* console = nullptr) { return run_pipeline(a, console).s; }

}  // namespace wdf
