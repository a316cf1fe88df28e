// wdf_rtl --verilog and --testbench: the module and its test bench as files.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "rtl/c_header.h"
#include "rtl/testbench.h"
#include "rtl_tool/rtl_design.h"

namespace wdf {

// The files of the test bench, in `dir`, in the order they are written: the
// module <module>.v, the bench <module>.tb.v, its input and control vectors,
// and its expected outputs (bench_vector_stems: y.mem, or y_lp.mem and
// y_hp.mem for both, ...; a stream's sideband side.mem), each vector file
// named after the module (bench_file).
std::vector<std::string> testbench_files(const char* module, output_choice outputs, sample_rate rate,
                                         port_interface ports, bool side = false, bool channels = false);

// The header's line for each adaptor: its type and its CSD word.
std::vector<std::string> adaptor_lines(const rtl_design& d);

// The C99 header of the design, its names prefixed with `name`.
std::string c_header_text(const rtl_design& d, const char* name, c_multiply m);

// The module's text, its header naming the design and its options.
std::string module_text(const rtl_design& d, const char* module);

// The bench and its vectors on the stimulus `s`, in the order of
// testbench_files after the module (the files write_rtl_files writes from
// the standard stimulus).
std::vector<std::string> bench_texts(const rtl_design& d, const char* module, const stimulus& s);

// Writes the module to the file `verilog`, the test bench into `testbench`
// (made if missing): the module as <module>.v, the bench <module>.tb.v and
// its vector files (testbench_files), and the constraints. All are written
// as one: each whole, or every earlier file as it was. False after a message
// on `err`.
// The files a run writes, each null where not asked for.
struct rtl_files {
    const char* verilog;
    const char* testbench;    // a directory
    const char* constraints;  // the SDC
    const char* pcf;
    const char* c_header;     // the C99 header
    const char* vhdl = nullptr;  // the VHDL entity (and with testbench its bench)
    int c_multiply = 0;       // its products' form, a c_multiply
};
bool write_rtl_files(const rtl_design& d, const char* module, const rtl_files& files, std::FILE* err);

}  // namespace wdf
