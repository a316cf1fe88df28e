// The design wdf_rtl works on: the report, its words as hardware builds
// them, the data word format the options choose and the lattice's gains.
#pragma once

#include <cstdio>
#include <string>

#include "fixedpoint/gains.h"
#include "report/report_reader.h"
#include "rtl_tool/rtl_options.h"
#include "rtl_tool/rtl_scheme.h"

namespace wdf {

struct rtl_design {
    const char* report_path;  // the name messages give the report
    lattice_design report;
    std::string context_answers;  // a design context's answers (empty for a report)
    lattice_words words;
    word_format format;
    output_choice outputs;
    architecture clocking;
    sample_rate rate;
    port_interface ports;
    bool skid;  // AXI4-Stream: s_axis_tready registered, a skid buffer of one sample
    int dsp_products;  // --dsp-products, or -1
    bool last;         // AXI4-Stream TLAST
    int user_bits;     // AXI4-Stream TUSER bits, or 0
    bool aclken;       // AXI4-Stream ACLKEN
    double clock_mhz;  // the constraints' clock
    int enable_every;  // en high on one edge in this many
    int channels;      // streams interleaved through the datapath
    bool analysed;       // gains and guard_needed hold (every mode but a stream with given guard bits)
    lattice_gains gains;
    int guard_needed;  // the fewest guard bits the headroom guarantees
    int worst_adaptor, worst_port;
    bool judged;  // --answers: the scheme and the data word's verdict hold
    tolerance scheme;
    data_word_verdict verdict;
};

// Loads the report (of a design context, its report and its answers),
// then settles the design. False after a refusal on `err`.
bool prepare_design(const rtl_options& o, rtl_design& d, std::FILE* err);

// Checks a report already in hand (d.report, d.report_path) and settles
// the words, the options and the format. The scheme comes from --answers
// where given (typed options win), else from d.context_answers, else it
// is the one the caller left in d.scheme with d.judged set (or none).
// False after a refusal on `err`.
bool settle_design(const rtl_options& o, rtl_design& d, std::FILE* err);

}  // namespace wdf
