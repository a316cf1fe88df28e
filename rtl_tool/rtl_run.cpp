#include "rtl_tool/rtl_run.h"

#include <memory>

#include "rtl_tool/rtl_design.h"
#include "rtl_tool/rtl_figures.h"
#include "rtl_tool/rtl_options.h"
#include "rtl_tool/rtl_simulate.h"
#include "rtl_tool/rtl_verilog.h"

namespace wdf {

int rtl_main(int argc, char** argv, std::FILE* out, std::FILE* err) {
    rtl_options o{};
    if (!parse_rtl_options(argc, argv, o, err)) return 2;
    if (o.help) {
        std::fputs(RTL_USAGE, out);
        return 0;
    }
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
