// The designer on the ten answers as one text, without a console: what the
// library and the chain designer call, each design on a record of its own.
#pragma once

#include <string>

#include "common/lattice_design.h"
#include "common/refusal.h"
#include "common/scheme_rules.h"

namespace wdf {

struct text_design {
    lattice_design report;  // as the report holds it, read back from its text
    tolerance scheme;       // the scheme the design was held to
    int ladder_step;        // 1 the closed form, else the ladder's step (2 to 4)
    std::string console;    // what the console would show (the Chebyshev order line)
};

// The design of `answers`, its notes in `m`. False after a refusal in `m`
// (an answer, the scheme, the design, an unknown design name).
bool design_from_text(const std::string& answers, text_design& d, message_list& m);

}  // namespace wdf
