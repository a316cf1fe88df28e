/*
 * Carries one run from the arguments to the exit status. run_rtl parses the options, makes sure no
 * output would overwrite an input or another output, and hands a chain file to its own runner;
 * otherwise it prepares one design, from which the files are written and then the samples
 * simulated, or the figures printed when neither was asked for. Refusals return 2, and the checks
 * stand before the writing.
 */
#include "rtl_tool/rtl_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/messages.h"
#include "common/output_file.h"
#include "common/refusal.h"
#include "common/version.h"
#include "chain/chain_file.h"
#include "rtl_tool/rtl_chain.h"
#include "rtl_tool/rtl_design.h"
#include "rtl_tool/rtl_figures.h"
#include "rtl_tool/rtl_options.h"
#include "rtl_tool/rtl_simulate.h"
#include "rtl_tool/rtl_verilog.h"

namespace wdf {

namespace {

// Every file --verilog and --testbench would write must differ from the
// report, from the samples --simulate reads, from each other and, when the
// run `prints`, from its standard output; false
// after a refusal, before anything is written.
bool outputs_apart(const rtl_options& o, bool prints, std::FILE* err) {
    // "-" is the standard input and names no file, so it is left out of the comparison.
    const bool samples_file = o.simulate && std::strcmp(o.simulate, "-") != 0;
    const named_file inputs[] = {{nullptr, o.report, ROLE_REPORT},
                                 {nullptr, samples_file ? o.simulate : nullptr, ROLE_SAMPLES}};
    std::vector<std::string> bench;
    if (o.testbench)
        for (const std::string& name :
             testbench_files(o.module, o.output == OUTPUT_BOTH ? OUTPUT_BOTH : OUTPUT_LP,
                             static_cast<sample_rate>(o.rate), static_cast<port_interface>(o.ports),
                             o.axis_last || o.axis_user > 0, o.channels > 1))
            bench.push_back(std::string(o.testbench) + "/" + name);
    std::vector<named_file> outputs{
        {"--verilog", o.verilog, nullptr}, {"--constraints", o.constraints, nullptr}, {"--pcf", o.pcf, nullptr},
        {"--c", o.c_header, nullptr}, {"--vhdl", o.vhdl, nullptr}};
    std::vector<std::string> vhdl_bench;
    // With --testbench out and the default module, this adds out/wdf_lattice.vhd and the VHDL
    // bench beside it.
    if (o.testbench && o.vhdl)
        for (const std::string& name : {std::string(o.module) + ".vhd", bench_file(o.module, "tb.vhd")})
            vhdl_bench.push_back(std::string(o.testbench) + "/" + name);
    // The pointers are taken only now that both vectors are full: a push_back that reallocates
    // would leave earlier c_str() pointers dangling. The loops need references for the same
    // reason, as a copy would die with its iteration.
    for (const std::string& path : vhdl_bench) outputs.push_back({"--testbench", path.c_str(), nullptr});
    for (const std::string& path : bench) outputs.push_back({"--testbench", path.c_str(), nullptr});
    return files_apart(RTL_PROGRAM, outputs.data(), static_cast<int>(outputs.size()), inputs, 2, prints, err);
}

int run_rtl(int argc, char** argv, std::FILE* out, std::FILE* err, bool out_closed) {
    rtl_options o{};
    if (!parse_rtl_options(argc, argv, o, err)) return 2;
    // The help, the summary and the stream print; the files alone do not.
    const bool prints = o.help || o.simulate || !(o.verilog || o.testbench || o.constraints || o.pcf || o.c_header || o.vhdl);
    if (out_closed && prints && !refuse_closed_output(RTL_PROGRAM, err)) return 2;
    if (o.help) {
        std::fputs(rtl_usage().c_str(), out);
        return 0;
    }
    if (o.version) {
        std::fprintf(out, VERSION_LINE, RTL_PROGRAM, wdf_version());
        return 0;
    }
    // Printed text can land on one of the files only if `out` is the process's standard output, so
    // another stream does not count.
    if (!outputs_apart(o, prints && fileno(out) == STDOUT_FILENO, err)) return 2;
    if (is_chain_file(o.report)) return run_rtl_chain(o, out, err);
    const auto design = std::make_unique<rtl_design>();
    rtl_design& d = *design;
    if (!prepare_design(o, d, err)) return 2;
    // --simulate beside --verilog or --testbench does both: the files
    // first, then the stream.
    const bool files = o.verilog || o.testbench || o.constraints || o.pcf || o.c_header || o.vhdl;
    // Both --c refusals come before write_rtl_files, so a refused run leaves no Verilog or bench
    // behind.
    if (o.c_header && o.channels > 1) {
        report_error(err, RTL_PROGRAM, MSG_C_CHANNELS);
        return 2;
    }
    if (o.c_header && !is_c_name(o.module)) {
        report_error(err, RTL_PROGRAM, MSG_C_NAME, printable(o.module).c_str());
        return 2;
    }
    if (files && !write_rtl_files(d, o.module,
                                  rtl_files{o.verilog, o.testbench, o.constraints, o.pcf, o.c_header, o.vhdl, o.c_multiply},
                                  err))
        return 2;
    // Its status becomes the run's, and the figures are skipped so that they do not mix with the
    // samples.
    if (o.simulate) return simulate_file(d, o.simulate, out, err);
    if (!files) print_figures(out, d);
    return 0;
}

}  // namespace

// run_rtl has returned before finish_standard_output starts, so the stream is finished after the
// last print and can still affect the status.
int rtl_main(int argc, char** argv, std::FILE* out, std::FILE* err, bool out_closed) {
    return finish_standard_output(run_rtl(argc, argv, out, err, out_closed), out, RTL_PROGRAM, err);
}

int rtl_program(int argc, char** argv) {
    const bool out_closed = prepare_standard_streams();
    return rtl_main(argc, argv, stdout, stderr, out_closed);
}

}  // namespace wdf
