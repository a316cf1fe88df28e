#include "rtl_tool/rtl_run.h"

#include <memory>
#include <string>

#include "common/messages.h"
#include "common/output_file.h"
#include "rtl_tool/rtl_design.h"
#include "rtl_tool/rtl_figures.h"
#include "rtl_tool/rtl_options.h"
#include "rtl_tool/rtl_simulate.h"
#include "rtl_tool/rtl_verilog.h"

namespace wdf {

namespace {

// Every file --verilog and --testbench would write must differ from the
// report; false after a refusal, before anything is written.
bool outputs_differ_from_report(const rtl_options& o, std::FILE* err) {
    if (o.verilog && !output_differs_from_input(RTL_PROGRAM, "--verilog", o.verilog, o.report, err)) return false;
    if (!o.testbench) return true;
    for (const std::string& name : testbench_files(o.module, o.output == OUTPUT_BOTH)) {
        const std::string path = std::string(o.testbench) + "/" + name;
        if (!output_differs_from_input(RTL_PROGRAM, "--testbench", path.c_str(), o.report, err)) return false;
    }
    return true;
}

}  // namespace

int rtl_main(int argc, char** argv, std::FILE* out, std::FILE* err) {
    rtl_options o{};
    if (!parse_rtl_options(argc, argv, o, err)) return 2;
    if (o.help) {
        std::fputs(rtl_usage().c_str(), out);
        return 0;
    }
    if (!outputs_differ_from_report(o, err)) return 2;
    const auto design = std::make_unique<rtl_design>();
    rtl_design& d = *design;
    if (!prepare_design(o, d, err)) return 2;
    if (o.simulate) return simulate_file(d, o.simulate, out, err);
    if (o.verilog && !write_verilog(d, o.module, o.verilog, err)) return 2;
    if (o.testbench && !write_testbench(d, o.module, o.testbench, err)) return 2;
    if (!o.verilog && !o.testbench) print_figures(out, d);
    return 0;
}

}  // namespace wdf
