// Builds a design record from the ten answers and runs the stages on it, the
// way the design run does, without the console or the report.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "approximation/designs.h"
#include "approximation/tolerance_scheme.h"
#include "common/design_state.h"
#include "realization/realization.h"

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

// Runs the tolerance scheme, the named design and the realization stages.
// The Chebyshev console line goes to `console` (a scratch file if null).
inline design_state designed(const answers& a, std::FILE* console = nullptr) {
    design_state s = typed_state(a);
    std::FILE* scratch = console ? nullptr : std::tmpfile();
    s.console = console ? console : scratch;
    derive_tolerance_scheme(s);
    const std::string name = a.design;
    if (name == "Butter") design_butterworth(s);
    else if (name == "Cheby") design_chebyshev(s);
    else if (name == "Ellip") design_elliptic(s);
    assign_adaptors(s);
    expand_binary(s);
    recode_csd(s);
    if (scratch) std::fclose(scratch);
    s.console = nullptr;
    return s;
}

}  // namespace wdf
