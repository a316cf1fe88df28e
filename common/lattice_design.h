// A designed lattice as every tool reads it: the value the designer hands on
// and the report holds. The designer makes one from its record once the
// design is done (design_of), the report reader one from a report's text;
// the report writer, wdf_response and wdf_rtl read nothing else of a design.
#pragma once

#include "common/design_state.h"

namespace wdf {

struct lattice_design {
    bool highpass;
    int filter_name;  // FILTER_BUTTER, FILTER_CHEBY, FILTER_ELLIP or FILTER_NONE
    int order;        // 0 for a design of an unknown name
    int bits;         // fraction digits of each word
    double gamma[GAMMA_CAPACITY];
    double gamma_residual[GAMMA_CAPACITY];  // what each double misses of its printed decimal
    int adaptor_type[GAMMA_CAPACITY];
    double alpha[GAMMA_CAPACITY];
    int bin[GAMMA_CAPACITY][ROW_DIGITS];
    int csd[GAMMA_CAPACITY][ROW_DIGITS];
};

}  // namespace wdf
