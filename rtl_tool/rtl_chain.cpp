#include "rtl_tool/rtl_chain.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chain/chain_file.h"
#include "common/messages.h"
#include "common/refusal.h"
#include "fixedpoint/netlist.h"
#include "rtl_tool/rtl_design.h"
#include "rtl_tool/rtl_figures.h"
#include "rtl_tool/rtl_simulate.h"

namespace wdf {

namespace {

std::string rate_text(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

}  // namespace

bool settle_chain(const rtl_options& o, const chain_scheme& c, const std::vector<chain_stage>& stages, bool judged,
                  const std::vector<std::string>& names, std::vector<std::unique_ptr<rtl_design>>& designs,
                  std::FILE* err) {
    designs.clear();
    for (std::size_t i = 0; i < stages.size(); ++i) {
        rtl_options so = o;
        so.rate = c.direction == CHAIN_DECIMATE ? RATE_DECIMATE : RATE_INTERPOLATE;
        so.output = OUTPUT_LP;
        auto d = std::make_unique<rtl_design>();
        d->report = stages[i].report;
        d->report_path = names[i].c_str();
        d->judged = judged;
        d->scheme = stages[i].scheme;
        if (!settle_design(so, *d, err)) return false;
        designs.push_back(std::move(d));
    }
    return true;
}

std::vector<clocked_lattice> chain_models(const std::vector<std::unique_ptr<rtl_design>>& designs) {
    std::vector<clocked_lattice> models;
    for (const auto& d : designs) {
        const architecture view = d->ports == INTERFACE_AXIS ? ARCHITECTURE_DIRECT : d->clocking;
        models.emplace_back(d->words, d->format, view, d->rate, 1, view == ARCHITECTURE_DIRECT ? 0 : latency_of(*d));
    }
    return models;
}

int run_rtl_chain(const rtl_options& o, std::FILE* out, std::FILE* err) {
    chain_scheme c{};
    std::vector<chain_stage> stages;
    std::string why;
    if (!read_chain(o.report, c, stages, why)) {
        report_error(err, RTL_PROGRAM, "%s", why.c_str());
        return 2;
    }
    // What a chain does not take (yet): its modules, a rate of its own, other outputs.
    const std::pair<const char*, bool> refused[] = {
        {"--verilog", o.verilog != nullptr},     {"--testbench", o.testbench != nullptr},
        {"--constraints", o.constraints != nullptr}, {"--pcf", o.pcf != nullptr},
        {"--rate", o.rate != RATE_FULL},         {"--output", o.output >= 0},
        {"--channels", o.channels != 1},         {"--answers", o.answers != nullptr},
        {"--data-bits", o.data_bits == DATA_BITS_AUTO}};
    for (const auto& [option, given] : refused)
        if (given) {
            report_error(err, RTL_PROGRAM, MSG_CHAIN_OPTION, option, o.report);
            return 2;
        }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < stages.size(); ++i) names.push_back(std::string(o.report) + " stage " + std::to_string(i + 1));
    // The summary holds each stage's data word to the stage's scheme; the
    // stream only runs.
    std::vector<std::unique_ptr<rtl_design>> designs;
    if (!settle_chain(o, c, stages, !o.simulate, names, designs, err)) return 2;
    if (o.simulate) {
        clocked_chain models(chain_models(designs));
        const bool from_stdin = std::strcmp(o.simulate, "-") == 0;
        std::FILE* in = from_stdin ? stdin : std::fopen(o.simulate, "rb");
        if (!in) {
            report_error(err, RTL_PROGRAM, MSG_CANNOT_READ, o.simulate, std::strerror(errno));
            return 2;
        }
        const int status = simulate_chain(models, designs[0]->format.data_bits, in,
                                          from_stdin ? STANDARD_INPUT : o.simulate, out, err);
        if (!from_stdin) std::fclose(in);
        return status;
    }
    // The summary: each stage's, then the chain's adders for each sample at
    // its low rate (stage i runs 2^(k-i) times for each output of a
    // decimator, as often for each input of an interpolator).
    const int k = static_cast<int>(stages.size());
    long long per_sample = 0, registers = 0;
    for (int i = 0; i < k; ++i) {
        const chain_stage_plan& p = stages[static_cast<std::size_t>(i)].plan;
        const bool down = c.direction == CHAIN_DECIMATE;
        std::fprintf(out, CHAIN_RTL_STAGE, i + 1, k, rate_text(down ? p.rate : p.rate / 2).c_str(),
                     rate_text(down ? p.rate / 2 : p.rate).c_str());
        print_figures(out, *designs[static_cast<std::size_t>(i)]);
        const hardware_count n = count_of(*designs[static_cast<std::size_t>(i)]);
        // A half-band stage's adders work once for each of its low-rate samples.
        const int runs = down ? 1 << (k - 1 - i) : 1 << i;
        per_sample += static_cast<long long>(n.total) * runs;
        registers += n.delay_bits + n.output_bits;
    }
    std::fprintf(out, CHAIN_RTL_TOTAL, k, per_sample, c.direction == CHAIN_DECIMATE ? "output" : "input", registers);
    return 0;
}

}  // namespace wdf
