// The lattice a benchmark runs: a design from its ten answers, built from
// the report's CSD words as wdf_rtl builds it.
#pragma once

#include <cstdio>

#include "common/design_state.h"
#include "fixedpoint/lattice_words.h"
#include "realization/realization.h"
#include "run/design_pipeline.h"

namespace bench {

struct answers {
    const char *response, *name, *structure;
    float pass, stop, sampling, attn_pass, attn_stop, margin;
    int bits;
};

inline wdf::lattice_words words_of(const answers& a) {
    static wdf::design_state s;
    s = wdf::design_state{};
    std::snprintf(s.response_type, sizeof s.response_type, "%s", a.response);
    std::snprintf(s.design_name, sizeof s.design_name, "%s", a.name);
    std::snprintf(s.structure_name, sizeof s.structure_name, "%s", a.structure);
    s.freq_pass = a.pass;
    s.freq_stop = a.stop;
    s.freq_sampling = a.sampling;
    s.attn_pass = a.attn_pass;
    s.attn_stop = a.attn_stop;
    s.design_mar = a.margin;
    s.frac_bit_len = a.bits;
    std::FILE* quiet = std::fopen("/dev/null", "w");
    s.console = quiet;
    wdf::design_filter(s, quiet);
    std::fclose(quiet);
    wdf::lattice_words w{};
    int index = 0;
    wdf::words_of_rows(static_cast<int>(s.N), s.adaptor_type, s.csd_array, s.bin_array, wdf::word_length(s), w, index);
    return w;
}

}  // namespace bench
