// The lattice a benchmark runs: a design from its ten answers (the tests'
// fixture designs it), built from the report's CSD words as wdf_rtl builds it.
#pragma once

#include "fixedpoint/lattice_words.h"
#include "realization/realization.h"
#include "tests/design_fixture.h"

namespace bench {

inline wdf::lattice_words words_of(const wdf::answers& a) {
    const wdf::design_state s = wdf::designed(a);
    wdf::lattice_words w{};
    int index = 0;
    wdf::words_of_rows(static_cast<int>(s.N), s.adaptor_type, s.csd_array, s.bin_array, wdf::word_length(s), w, index);
    return w;
}

}  // namespace bench
