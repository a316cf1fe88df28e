// wdf_rtl --verilog and --testbench: the module and its test bench as files.
#pragma once

#include <cstdio>

#include "rtl_tool/rtl_design.h"

namespace wdf {

// Writes the module to `path`. False after a message on `err`.
bool write_verilog(const rtl_design& d, const char* module, const char* path, std::FILE* err);

// Writes into `dir` (made if missing) the module as <module>.v, the test
// bench tb_<module>.v and its vector files. False after a message on `err`.
bool write_testbench(const rtl_design& d, const char* module, const char* dir, std::FILE* err);

}  // namespace wdf
