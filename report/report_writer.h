// The report "Coeff.dat" written from a design value, in the layout of
// report/report_layout.h: by the designer once its design is done, and by
// the tools for the words they choose.
#pragma once

#include <cstdio>

#include "common/design_state.h"
#include "common/lattice_design.h"

namespace wdf {

// The design value of a finished design record: its order, gammas and
// alphas (the double ones of an accurate design, else the floats), adaptor
// types and digit rows.
lattice_design design_of(const design_state& s);

// Every section in order. A design of no known approximation gets the
// error line and the headings of the rest.
void write_report(std::FILE* fp, const lattice_design& d);

}  // namespace wdf
