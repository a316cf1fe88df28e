/*
 * Read-only queries on the design record that settle which of its alternative words, figures or
 * precisions applies.
 */
#include "common/design_state.h"

#include <cstring>

namespace wdf {

bool is_birec(const design_state& s) {
    // Case matters: "birec" or "BIREC" gives false.
    return std::strcmp(s.structure_name, "Birec") == 0;
}

bool is_highpass(const design_state& s) {
    return std::strcmp(s.response_type, "HP") == 0;
}

design_state::typed_numbers typed_numbers_of(const design_state& s) {
    if (s.typed.read) return s.typed;
    // Widening keeps the float's rounding, so a stored 0.1f comes back as about 0.1000000015.
    return design_state::typed_numbers{s.freq_pass, s.freq_stop, s.freq_sampling, s.attn_pass,
                                       s.attn_stop, s.design_mar, false};
}

double gamma_of(const design_state& s, int i) { return s.wide ? s.gamma_wide[i] : static_cast<double>(s.gamma[i]); }

}  // namespace wdf
