/*
 * Builds, as Verilog text, the AXI4-Stream shell around a filter core: ports and wires, input
 * handshake, sideband registers and output assignments. stream_ports_text belongs first in a
 * module, because the other pieces use the wires and registers it declares. The core then builds
 * its conditions from stream_valid and stream_free and inserts the sideband lines into its clocked
 * block. The layout of the sideband vector ties the functions together: offered_side packs it and
 * stream_data_text takes it apart, so the two must change together.
 */
#include "rtl/verilog_stream.h"

#include <vector>

#include "rtl/verilog_flow.h"

namespace wdf {

namespace {

int id_bits(const verilog_design& v) { return v.channels > 1 ? channel_bits(v.channels) : 0; }

// What a sample carries: {s_axis_tuser, its channel, s_axis_tlast}.
std::string offered_side(const verilog_design& v) {
    // Verilog puts the first part of a concatenation in the highest bits, so this order leaves
    // TLAST in bit 0, the channel above it and TUSER on top. Callers ask only when side_bits is
    // above 0; without parts the braces would be empty.
    std::vector<std::string> parts;
    if (v.user_bits > 0) parts.push_back("s_axis_tuser");
    if (id_bits(v) > 0) parts.push_back("x_channel");
    if (v.last) parts.push_back("s_axis_tlast");
    if (parts.size() == 1) return parts[0];
    std::string t = "{";
    for (std::size_t k = 0; k < parts.size(); ++k) t += (k == 0 ? "" : ", ") + parts[k];
    return t + "}";
}

const char* offered_valid(const verilog_design& v) { return v.aclken ? "s_valid" : "s_axis_tvalid"; }
const char* accepted(const verilog_design& v) { return v.aclken ? "m_ready" : "m_axis_tready"; }

// out_side's bits from `low`, `bits` of them.
std::string side_field(const verilog_design& v, int low, int bits) {
    if (side_bits(v) == 1) return "out_side";
    if (bits == 1) return "out_side[" + std::to_string(low) + "]";
    return "out_side[" + std::to_string(low + bits - 1) + ":" + std::to_string(low) + "]";
}

}  // namespace

int side_bits(const verilog_design& v) { return (v.last ? 1 : 0) + id_bits(v) + v.user_bits; }

std::string stream_ports_text(const verilog_design& v) {
    // An 18-bit sample gets a 24-bit lane, and with both outputs m_axis_tdata is two lanes,
    // [47:0].
    const int data = v.format.data_bits, lane = tdata_lane_bits(data), side = side_bits(v);
    const int tdata = v.outputs == OUTPUT_BOTH ? 2 * lane : lane;
    std::string t;
    put(t, "module %s (\n    input wire aclk,\n    input wire aresetn,\n", v.module.c_str());
    if (v.aclken) t += "    input wire aclken,\n";
    // The input lane's bits above the sample are its sign extension: not read.
    if (lane > data) t += "    // verilator lint_off UNUSEDSIGNAL\n";
    put(t, "    input wire signed [%d:0] s_axis_tdata,\n", lane - 1);
    if (lane > data) t += "    // verilator lint_on UNUSEDSIGNAL\n";
    t += "    input wire s_axis_tvalid,\n";
    if (v.last) t += "    input wire s_axis_tlast,\n";
    if (v.user_bits > 0) put(t, "    input wire [%d:0] s_axis_tuser,\n", v.user_bits - 1);
    put(t, "    output wire s_axis_tready,\n    output wire %s[%d:0] m_axis_tdata,\n    output wire m_axis_tvalid,\n",
        v.outputs == OUTPUT_BOTH ? "" : "signed ", tdata - 1);
    if (id_bits(v) > 0) put(t, "    output wire %sm_axis_tid,\n", range_of(id_bits(v)).c_str());
    if (v.last) t += "    output wire m_axis_tlast,\n";
    if (v.user_bits > 0) put(t, "    output wire [%d:0] m_axis_tuser,\n", v.user_bits - 1);
    t += "    input wire m_axis_tready\n);\n\n";
    put(t, "    wire clk = aclk;\n    wire rst = !aresetn;\n");
    // A transfer happens at an edge with ACLKEN high only; the core itself
    // runs at every edge.
    if (v.aclken) t += "    wire s_valid = s_axis_tvalid && aclken;\n    wire m_ready = m_axis_tready && aclken;\n";
    // The channels are taken in turn; x_channel is the next sample's.
    if (id_bits(v) > 0) put(t, "    reg %sx_channel;\n", range_of(id_bits(v)).c_str());
    if (v.skid) {
        // The skid buffer: a sample let in while the module cannot take it
        // waits in skid_data, and s_axis_tready is low while it does.
        if (lane > data) t += "    // verilator lint_off UNUSEDSIGNAL\n";
        // The held sample goes ahead of the port's, which keeps the samples in order. The buffer
        // stores the whole lane; x takes the sample's bits out of it further down.
        put(t,
            "    reg skid_valid;\n    reg signed [%d:0] skid_data;\n    wire in_valid = skid_valid || %s;\n"
            "    wire signed [%d:0] in_data = skid_valid ? skid_data : s_axis_tdata;\n",
            lane - 1, offered_valid(v), lane - 1);
        if (lane > data) t += "    // verilator lint_on UNUSEDSIGNAL\n";
        if (side > 0)
            put(t, "    reg %sskid_side;\n    wire %sin_side = skid_valid ? skid_side : %s;\n", range_of(side).c_str(),
                range_of(side).c_str(), offered_side(v).c_str());
    } else if (side > 0) {
        put(t, "    wire %sin_side = %s;\n", range_of(side).c_str(), offered_side(v).c_str());
    }
    put(t, "    wire signed [%d:0] x = %s[%d:0];\n", data - 1, v.skid ? "in_data" : "s_axis_tdata", data - 1);
    for (const std::string& o : output_registers(v.outputs, v.rate))
        put(t, "    reg signed [%d:0] %s;\n", data - 1, o.c_str());
    t += v.rate == RATE_INTERPOLATE ? "    reg out_valid, out_second;\n" : "    reg out_valid;\n";
    if (side > 0) put(t, "    reg %sout_side;\n", range_of(side).c_str());
    if (side > 0 && v.rate == RATE_DECIMATE && v.channels == 1) put(t, "    reg %sside_first;\n", range_of(side).c_str());
    // One register for each channel: with three channels side_back_1 to side_back_3. With a single
    // channel the bound is 0 and the loop adds nothing, since side_first does the job.
    for (int k = 1; side > 0 && v.rate == RATE_DECIMATE && k <= (v.channels > 1 ? v.channels : 0); ++k)
        put(t, "    reg %sside_back_%d;\n", range_of(side).c_str(), k);
    return t;
}

const char* stream_valid(const verilog_design& v) { return v.skid ? "in_valid" : offered_valid(v); }

// The text has a bare || at its top level, so a caller that joins it to another condition with &&
// has to put it in parentheses.
std::string stream_free(const verilog_design& v) {
    return std::string("!out_valid || ") +
           (v.rate == RATE_INTERPOLATE ? std::string("(") + accepted(v) + " && out_second)" : accepted(v));
}

std::string stream_second_text(const verilog_design& v, const char* free, const char* indent) {
    if (v.rate != RATE_INTERPOLATE) return "";
    // The order of the branches matters: when the second output is handed over, `free` and the
    // acceptance are both true, and out_second must go back to 0. When the first is handed over
    // `free` is false, so the second branch sets it.
    std::string t;
    put(t, "%sif (%s) out_second <= 1'b0;\n%selse if (%s) out_second <= 1'b1;\n", indent, free, indent, accepted(v));
    return t;
}

std::string taken_side(const verilog_design& v) {
    // Channels come in turn, so with three of them the first sample of this pair was taken three
    // samples ago and its side is in side_back_3. Both samples of a pair belong to one channel, so
    // the OR leaves the channel's bits as they are.
    if (v.rate != RATE_DECIMATE) return "in_side";
    return v.channels > 1 ? "side_back_" + std::to_string(v.channels) + " | in_side" : "side_first | in_side";
}

std::string first_side_line(const verilog_design& v, const char* indent) {
    if (side_bits(v) == 0 || v.rate != RATE_DECIMATE || v.channels > 1) return "";
    return std::string(indent) + "side_first <= in_side;\n";
}

std::string sample_side_lines(const verilog_design& v, const char* indent) {
    std::string t;
    if (side_bits(v) == 0 || v.rate != RATE_DECIMATE || v.channels == 1) return t;
    // A shift register: with two channels, side_back_2 takes side_back_1 and side_back_1 takes
    // in_side. The assignments are nonblocking, so each reads the value from before the edge
    // whatever the order of the lines.
    for (int k = v.channels; k >= 1; --k)
        put(t, "%sside_back_%d <= %s;\n", indent, k, k == 1 ? "in_side" : ("side_back_" + std::to_string(k - 1)).c_str());
    return t;
}

std::string stream_ready_text(const verilog_design& v, const char* takes) {
    if (!v.skid) return std::string("    assign s_axis_tready = ") + takes + ";\n";
    std::string t;
    // `takes` is tested first: it empties the buffer if the sample came from there, and changes
    // nothing if it came straight from the port. A sample offered while the buffer is empty has
    // already seen s_axis_tready high, so if the core does not take it, it must be stored or it
    // would be lost.
    put(t,
        "    // The skid buffer empties where the module takes what is offered, and\n"
        "    // fills where it lets a sample in that the module does not take.\n"
        "    always @(posedge clk) begin\n        if (rst) begin\n            skid_valid <= 1'b0;\n"
        "        end else if (%s) begin\n            skid_valid <= 1'b0;\n"
        "        end else if (%s && !skid_valid) begin\n            skid_valid <= 1'b1;\n"
        "            skid_data <= s_axis_tdata;\n%s        end\n    end\n"
        "    assign s_axis_tready = !skid_valid;\n",
        takes, offered_valid(v), side_bits(v) > 0 ? ("            skid_side <= " + offered_side(v) + ";\n").c_str() : "");
    return t;
}

std::string stream_data_text(const verilog_design& v) {
    const std::vector<std::string> o = output_registers(v.outputs, v.rate);
    const bool both = v.outputs == OUTPUT_BOTH;
    const int data = v.format.data_bits, lane = tdata_lane_bits(data);
    // An output register sign-extended to its lane.
    const auto laned = [&](const std::string& y) {
        return lane == data ? y : "{{" + std::to_string(lane - data) + "{" + y + "[" + std::to_string(data - 1) + "]}}, " + y + "}";
    };
    // With both outputs a word uses two neighbouring registers, the later one in the upper lane.
    // The interpolator's second word therefore starts at register 2, and at register 1 with a
    // single output.
    const auto word = [&](std::size_t k) {
        return both ? "{" + laned(o[k + 1]) + ", " + laned(o[k]) + "}" : laned(o[k]);
    };
    std::string t = "    assign m_axis_tvalid = out_valid;\n";
    if (v.rate == RATE_INTERPOLATE)
        put(t, "    assign m_axis_tdata = out_second ? %s : %s;\n", word(both ? 2 : 1).c_str(), word(0).c_str());
    else
        put(t, "    assign m_axis_tdata = %s;\n", word(0).c_str());
    // The interpolator's sample ends with its second output.
    if (v.last)
        put(t, "    assign m_axis_tlast = %s%s;\n", side_field(v, 0, 1).c_str(), v.rate == RATE_INTERPOLATE ? " && out_second" : "");
    // The offsets follow offered_side's packing: with TLAST and a two-bit channel, the channel is
    // bits 2:1 and TUSER starts at bit 3.
    const int id_at = v.last ? 1 : 0, user_at = id_at + id_bits(v);
    if (id_bits(v) > 0) put(t, "    assign m_axis_tid = %s;\n", side_field(v, id_at, id_bits(v)).c_str());
    if (v.user_bits > 0) put(t, "    assign m_axis_tuser = %s;\n", side_field(v, user_at, v.user_bits).c_str());
    return t;
}

std::string stream_header_text(const verilog_design& v) {
    std::string t;
    if (v.aclken)
        t += "// aclken: a transfer happens only at an edge with aclken high; the filter\n"
             "// runs on at the others.\n";
    if (v.last || v.user_bits > 0) {
        put(t, "// %s with its sample's output", v.last && v.user_bits > 0 ? "m_axis_tlast and m_axis_tuser come"
                                            : v.last                     ? "m_axis_tlast comes"
                                                                         : "m_axis_tuser comes");
        if (v.rate == RATE_DECIMATE) t += ": a pair's output carries the OR of\n// both samples' bits";
        if (v.rate == RATE_INTERPOLATE)
            t += v.last ? ": m_axis_tuser with both outputs,\n// m_axis_tlast with the second only" : " (both outputs)";
        t += ".\n";
    }
    return t;
}

}  // namespace wdf
