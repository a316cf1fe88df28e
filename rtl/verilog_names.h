// Which names a generated module may have: a Verilog identifier that no
// tool reads as a keyword.
#pragma once

#include <string>

namespace wdf {

// A letter or _, then letters, digits or _, at most 64 characters in all,
// and none of the reserved words of Verilog-2005 (IEEE 1364) or
// SystemVerilog (IEEE 1800-2017), which simulators such as Verilator read
// even in a Verilog file.
bool is_verilog_name(const std::string& name);

// Whether `name` is one of those reserved words.
bool is_verilog_keyword(const std::string& name);

}  // namespace wdf
