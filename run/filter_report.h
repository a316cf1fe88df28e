// The report "Coeff.dat": one operation per section, each writing to s.fp
// from the fields the stages filled, in the layout of run/report_layout.h.
#pragma once

#include <cstdio>

#include "common/design_state.h"
#include "report/report_reader.h"

namespace wdf {

void report_response(const design_state& s);
// The design section for s.filter_name, or the error line when no
// approximation was selected.
void report_design(const design_state& s);
void report_adaptors(const design_state& s);
void report_alphas(const design_state& s);
void report_binary(const design_state& s);
void report_csd(const design_state& s);

// Every section in order.
void write_report(const design_state& s);

// A report read back, or made by a tool, written to `fp` in the same layout
// (its values in double: a tool's words need not be floats).
void write_report(std::FILE* fp, const coefficient_report& r);

}  // namespace wdf
