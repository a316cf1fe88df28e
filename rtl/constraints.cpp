/*
 * Writes a module's timing constraints (SDC) and a pin template (PCF) as text. Both work from the
 * same design description: the PCF walks the port list, while the SDC names registers found by
 * building the netlist again from that description. Nothing is kept between calls, so the names
 * fit the module only while these lists follow what its writer declares.
 */
#include "rtl/constraints.h"

#include "fixedpoint/netlist.h"
#include "rtl/verilog_flow.h"
#include "rtl/verilog_stream.h"

namespace wdf {

std::vector<module_port> module_ports(const verilog_design& v) {
    const int data = v.format.data_bits;
    const std::vector<std::string> outs = output_registers(v.outputs, v.rate);
    std::vector<module_port> p;
    if (v.ports == INTERFACE_AXIS) {
        const int lane = tdata_lane_bits(data);
        p = {{"aclk", 1, true}, {"aresetn", 1, true}};
        // aclken, TLAST and TUSER appear only when the design asks for them; user_bits of 0 gives
        // no port instead of one with no width.
        if (v.aclken) p.push_back({"aclken", 1, true});
        p.push_back({"s_axis_tdata", lane, true});
        p.push_back({"s_axis_tvalid", 1, true});
        if (v.last) p.push_back({"s_axis_tlast", 1, true});
        if (v.user_bits > 0) p.push_back({"s_axis_tuser", v.user_bits, true});
        p.push_back({"s_axis_tready", 1, false});
        p.push_back({"m_axis_tdata", v.outputs == OUTPUT_BOTH ? 2 * lane : lane, false});
        p.push_back({"m_axis_tvalid", 1, false});
        if (v.last) p.push_back({"m_axis_tlast", 1, false});
        if (v.user_bits > 0) p.push_back({"m_axis_tuser", v.user_bits, false});
        p.push_back({"m_axis_tready", 1, true});
        return p;
    }
    p = {{"clk", 1, true}, {"rst", 1, true}, {"en", 1, true}, {"x", data, true}};
    // A serial module shows ready and gets no y_valid, even when it decimates.
    if (v.clocking == ARCHITECTURE_SERIAL) p.push_back({"ready", 1, false});
    for (const std::string& o : outs) p.push_back({o, data, false});
    if (v.clocking != ARCHITECTURE_SERIAL && v.rate == RATE_DECIMATE) p.push_back({"y_valid", 1, false});
    if (v.channels > 1) {
        p.push_back({"x_channel", channel_bits(v.channels), false});
        p.push_back({"y_channel", channel_bits(v.channels), false});
    }
    return p;
}

// The netlist must be built with the module's own format, outputs, clocking, rate and channels,
// since each of them can change which registers exist. v.words is dereferenced here and has to be
// set.
std::vector<std::string> enabled_registers(const verilog_design& v) {
    const hardware_netlist n = build_netlist(*v.words, v.format, v.outputs, v.clocking, v.rate, v.channels);
    std::vector<std::string> names;
    for (const net_register& r : n.registers) names.push_back(n.nodes[static_cast<std::size_t>(r.node)].name);
    // The decimator's pair (with channels, the samples taken before, which
    // x_first and x_second read) and its phase; the channel counters.
    if (v.rate == RATE_DECIMATE && v.channels > 1)
        for (int k = 1; k <= 2 * v.channels; ++k) names.push_back("x_back_" + std::to_string(k));
    // A single channel has these two named registers; three channels have x_back_1 to x_back_6
    // instead.
    if (v.rate == RATE_DECIMATE && v.channels == 1)
        for (const char* pair : {"x_first", "x_second"}) names.push_back(pair);
    if (v.rate == RATE_DECIMATE) names.push_back("phase");
    if (v.channels > 1)
        for (const char* counter : {"x_channel", "y_channel"}) names.push_back(counter);
    return names;
}

const char* clock_port(const verilog_design& v) { return v.ports == INTERFACE_AXIS ? "aclk" : "clk"; }

// The period is in nanoseconds: 48 MHz gives 20.833. clock_mhz must be above zero.
std::string sdc_text(const verilog_design& v, double clock_mhz, int enable_every) {
    std::string t;
    put(t, "# Timing constraints of the module %s (SDC).\n", v.module.c_str());
    put(t, "create_clock -name %s -period %.3f [get_ports %s]\n", clock_port(v), 1000.0 / clock_mhz, clock_port(v));
    if (enable_every <= 1) return t;
    // A register en loads changes only at an edge with en high and is read
    // only at the next such edge, N clocks on: a path between two of them
    // has N clocks, its hold check stays at the launching edge.
    put(t,
        "\n# en is high on one edge in %d, and these registers load only there: a\n"
        "# path between two of them has %d clocks. The names are the module's; the\n"
        "# * takes the bit index and a suffix a tool adds (such as _reg). Inside\n"
        "# a design, prefix each with the instance's path.\n"
        "set wdf_enabled [get_cells {",
        enable_every, enable_every);
    const std::vector<std::string> names = enabled_registers(v);
    // Eight names go on a line, and the backslash carries the Tcl list on to the next.
    for (std::size_t k = 0; k < names.size(); ++k) t += (k == 0 ? "" : k % 8 == 0 ? " \\\n    " : " ") + names[k] + "*";
    // For N = 4 this writes setup 4 and hold 3. The setup figure alone would move the hold check
    // three edges later, and the 3 moves it back.
    put(t,
        "}]\nset_multicycle_path -setup %d -from $wdf_enabled -to $wdf_enabled\n"
        "set_multicycle_path -hold %d -from $wdf_enabled -to $wdf_enabled\n",
        enable_every, enable_every - 1);
    return t;
}

std::string pcf_text(const verilog_design& v, double clock_mhz) {
    std::string t;
    put(t,
        "# Pins of the module %s for nextpnr-ice40 (PCF). The clock's frequency\n"
        "# is nextpnr's target; give each set_io its package pin and remove the\n"
        "# #, or leave them for --pcf-allow-unconstrained.\n",
        v.module.c_str());
    put(t, "set_frequency %s %g\n", clock_port(v), clock_mhz);
    for (const module_port& p : module_ports(v)) {
        // A scalar is named without an index; a 16-bit x gives x[0] to x[15], one line each.
        if (p.bits == 1) {
            put(t, "# set_io %s PIN\n", p.name.c_str());
            continue;
        }
        for (int b = 0; b < p.bits; ++b) put(t, "# set_io %s[%d] PIN\n", p.name.c_str(), b);
    }
    return t;
}

}  // namespace wdf
