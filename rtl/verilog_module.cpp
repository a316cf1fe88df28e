#include "rtl/verilog_module.h"

#include <algorithm>

#include "common/refusal.h"
#include "realization/lattice_sections.h"
#include "realization/realization.h"
#include "rtl/verilog_flow.h"
#include "rtl/verilog_stream.h"

namespace wdf {

namespace {

// A node's Verilog expression, from its operands' names.
std::string operand_text(const hardware_netlist& n, const node_operand& o, int to) {
    const net_node& x = n.nodes[static_cast<std::size_t>(o.node)];
    if (x.kind == NODE_CONSTANT) return constant(x.bits, x.constant);
    return shifted(x.name, x.bits, o.shift, to);
}

std::string expression(const hardware_netlist& n, const net_node& x) {
    const net_node& a = n.nodes[static_cast<std::size_t>(x.a.node < 0 ? 0 : x.a.node)];
    const std::string top = std::to_string(x.bits - 1);
    switch (x.kind) {
        case NODE_WIRE: return operand_text(n, x.a, x.bits);
        case NODE_ADD:
        case NODE_SUBTRACT:
            return operand_text(n, x.a, x.bits) + (x.kind == NODE_ADD ? " + " : " - ") + operand_text(n, x.b, x.bits);
        case NODE_SHIFT_RIGHT:
            return "$signed({{" + std::to_string(x.shift) + "{" + a.name + "[" + top + "]}}, " + a.name + "[" + top +
                   ":" + std::to_string(x.shift) + "]})";
        case NODE_HIGH_BITS: return a.name + "[" + std::to_string(a.bits - 1) + ":" + std::to_string(x.shift) + "]";
        case NODE_TOWARD_ZERO:
            return a.name + " + (" + a.name + "[" + top + "] ? " + constant(x.bits, x.constant) + " : " +
                   constant(x.bits, 0) + ")";
        case NODE_MULTIPLY: return a.name + " * " + constant(x.bits - a.bits, x.constant);
        case NODE_LIMIT: return x.wrap ? a.name + "[" + top + ":0]" : saturated(a.name, a.bits, x.bits);
        case NODE_SOURCE:
        case NODE_CONSTANT: break;
    }
    return x.name;
}

// The netlist printed as one Verilog module: the registers, the nodes as the
// variables of one combinational block, and the low-rate step's loads.
class emitter {
public:
    emitter(const verilog_design& v)
        : v_(v),
          n_(build_netlist(*v.words, v.format, v.outputs, v.clocking, v.rate, v.channels,
                           v.ports == INTERFACE_AXIS && v.clocking == ARCHITECTURE_PIPELINED)),
          data_(v.format.data_bits),
          internal_(internal_bits(v.format)) {}

    std::string text() {
        header();
        ports();
        declare_delays();
        if (v_.rate == RATE_DECIMATE) declare_pair();
        if (pipelined()) declare_pipeline();
        procedural();
        registers();
        if (axis()) stream_ports();
        out_ += "endmodule\n\n`default_nettype wire\n";
        return out_;
    }

private:
    const std::string& name(int node) const { return n_.nodes[static_cast<std::size_t>(node)].name; }

    void header() {
        for (const std::string& line : v_.header) put(out_, "// %s\n", printable(line.c_str()).c_str());
        if (v_.ports == INTERFACE_PLAIN && v_.rate == RATE_DECIMATE)
            out_ += "//\n// Decimating: x is taken at every rising edge of clk with en high; the\n"
                    "// second sample of each pair after rst writes the output register(s) with\n"
                    "// the output of the pair's first, and y_valid is high for the clock after.\n";
        if (v_.ports == INTERFACE_PLAIN && v_.rate == RATE_INTERPOLATE)
            out_ += "//\n// Interpolating: x is taken at every rising edge of clk with en high and\n"
                    "// gives two outputs at once, y0 then y1 in time.\n";
        if (channels())
            put(out_,
                "//\n// Channels: %d streams interleaved, the samples taken in turn after rst\n"
                "// (channel 0 first); x_channel is the channel of the next sample en takes,\n"
                "// y_channel the one whose output the output registers hold.%s\n",
                v_.channels,
                v_.rate == RATE_DECIMATE ? " A channel's pair\n// is its samples of two turns: a turn of firsts, then one of seconds." : "");
        if (axis())
            out_ += "//\n// AXI4-Stream: a sample is taken at a rising edge of aclk where s_axis_tvalid\n"
                    "// and s_axis_tready are high, an output handed over where m_axis_tvalid and\n"
                    "// m_axis_tready are; aresetn low at an edge clears the filter and drops\n"
                    "// what it holds.\n";
        if (axis() && v_.skid)
            out_ += "// s_axis_tready is a register (--axis-skid): a sample let in while the\n"
                    "// module cannot take it waits in a skid buffer of one sample.\n";
        if (axis()) out_ += stream_header_text(v_);
        out_ += "\n`default_nettype none\n\n";
    }

    bool axis() const { return v_.ports == INTERFACE_AXIS; }
    bool channels() const { return v_.channels > 1; }
    bool half_rate() const { return v_.rate != RATE_FULL; }
    bool pipelined() const { return v_.clocking == ARCHITECTURE_PIPELINED; }

    void ports() {
        const std::vector<std::string> outs = output_registers(v_.outputs, v_.rate);
        if (axis()) {
            out_ += stream_ports_text(v_) + "\n";
            return;
        }
        put(out_, "module %s (\n    input wire clk,\n    input wire rst,\n    input wire en,\n", v_.module.c_str());
        put(out_, "    input wire signed [%d:0] x,\n", data_ - 1);
        for (std::size_t k = 0; k < outs.size(); ++k)
            put(out_, "    output reg signed [%d:0] %s%s\n", data_ - 1, outs[k].c_str(),
                k + 1 < outs.size() || strobed() || channels() ? "," : "");
        if (strobed()) put(out_, "    output reg y_valid%s\n", channels() ? "," : "");
        if (channels()) {
            const std::string range = range_of(channel_bits(v_.channels));
            put(out_, "    output reg %sx_channel,\n    output reg %sy_channel\n", range.c_str(), range.c_str());
        }
        out_ += ");\n\n";
    }

    // The plain decimator's outputs change at every second sample only: it
    // says when, with y_valid high for the clock after an edge that wrote
    // them. Every other plain module writes them at every en.
    bool strobed() const { return !axis() && v_.rate == RATE_DECIMATE; }

    // The decimator's pair: its first sample, and the second of the pair
    // before (branch 1's, which its first-order delay gives at the full
    // rate), with the phase: high when the next sample taken is a second.
    void declare_pair() {
        put(out_, "    // The pair: x_first its first sample, x_second the second of the pair\n"
                  "    // before; phase high when the next sample taken is a second.\n");
        if (!channels()) {
            put(out_, "    reg signed [%d:0] x_first, x_second;\n    reg phase;\n\n", data_ - 1);
            return;
        }
        // A channel's first is the sample a turn back, its second before two
        // turns back: x_back_k is the sample taken k samples ago.
        for (int k = 1; k <= 2 * v_.channels; ++k) put(out_, "    reg signed [%d:0] %s;\n", data_ - 1, back(k).c_str());
        put(out_, "    wire signed [%d:0] x_first = %s;\n    wire signed [%d:0] x_second = %s;\n    reg phase;\n\n",
            data_ - 1, back(v_.channels).c_str(), data_ - 1, back(2 * v_.channels).c_str());
    }
    static std::string back(int k) { return indexed("x_back", k); }

    // The delay registers by adaptor.
    std::vector<const net_register*> delays() const {
        std::vector<const net_register*> d;
        for (const net_register& r : n_.registers)
            if (r.kind == REGISTER_DELAY) d.push_back(&r);
        std::sort(d.begin(), d.end(), [](const net_register* a, const net_register* b) { return a->adaptor < b->adaptor; });
        return d;
    }

    void declare_delays() {
        if (half_rate()) {
            put(out_, "    // The delays at half the rate, one per section (at its outer adaptor), of\n"
                      "    // %d bits (%d of them guard bits).\n", internal_, v_.format.guard_bits);
        } else {
            put(out_, "    // The delays, one per adaptor, of %d bits (%d of them guard bits).\n", internal_,
                v_.format.guard_bits);
        }
        for (const net_register* r : delays()) put(out_, "    reg signed [%d:0] %s;\n", internal_ - 1, name(r->node).c_str());
        out_ += "\n";
    }

    // The pipeline's registers: the input, the balancing ones at a shorter
    // branch's input (x_bal<branch>_<k>, in the order the sample passes
    // them) and every section's output (sec_<section>).
    void declare_pipeline() {
        const pipeline_plan& plan = n_.plan;
        const bool balanced = plan.balance[1] + plan.balance[2] > 0;
        if (plan.input > 0)
            put(out_,
                "    // The pipeline (latency %d samples): the input register%s, of %d bits,\n"
                "    // and every section's output register, of %d bits.\n",
                n_.latency, balanced ? " and the shorter branch's balancing ones" : "", data_, internal_);
        else
            put(out_,
                "    // The pipeline (latency %d outputs): from the pair's registers, %severy\n"
                "    // section's output register, of %d bits.\n",
                n_.latency, balanced ? "the shorter branch's balancing ones and " : "", internal_);
        for (const net_register& r : n_.registers) {
            if (r.kind != REGISTER_PIPELINE) continue;
            if (r.section < 0)
                put(out_, "    reg signed [%d:0] %s;\n", n_.nodes[static_cast<std::size_t>(r.node)].bits - 1, name(r.node).c_str());
        }
        // Every section's register, by section; at the half rates the
        // first-order section is a plain crossing, never staged: no sec_0.
        for (int i = half_rate() ? 1 : 0; i <= section_count(v_.words->order); ++i)
            put(out_, "    reg signed [%d:0] sec_%d;\n", internal_ - 1, i);
        out_ += "\n";
        if (!channels()) return;
        put(out_, "    // Every section in %d stages of at most %d adders: the values a stage\n"
                  "    // hands to the next (<name>_st<stage>).\n",
            v_.channels, n_.stage_adders);
        for (const net_register& r : n_.registers)
            if (r.kind == REGISTER_STAGE)
                put(out_, "    reg signed [%d:0] %s;\n", n_.nodes[static_cast<std::size_t>(r.node)].bits - 1, name(r.node).c_str());
        out_ += "\n";
    }

    // The block's comment, as a line of the combinational block.
    void comment(std::string& block, const netlist_block& b) const {
        const lattice_words& l = *v_.words;
        switch (b.kind) {
            case BLOCK_INPUTS: return;
            case BLOCK_BRANCH: put(block, "        // branch %d\n", b.index); return;
            case BLOCK_FIRST_ORDER: block += "        // first-order section: adaptor 0 with delay s_0 at port 2\n"; return;
            case BLOCK_SECTION: {
                const int outer = outer_adaptor(b.index), inner = inner_adaptor(b.index);
                if (half_rate())
                    put(block, "        // second-order section %d at half the rate: adaptor %d with delay s_%d at port 2\n",
                        b.index, outer, outer);
                else
                    put(block, "        // second-order section %d: adaptors %d and %d, delays s_%d and s_%d\n", b.index,
                        outer, inner, outer, inner);
                return;
            }
            case BLOCK_ADAPTOR: {
                const adaptor_word& a = l.adaptor[b.index];
                put(block, "        // adaptor %d: type %d, gamma = %s, alpha = %lld / 2^%d\n", b.index, a.type,
                    ADAPTOR_RANGE[a.type].gamma_form, static_cast<long long>(a.word), l.bits);
                return;
            }
            case BLOCK_OUTPUT: put(block, "        // %s output: (A1 %c A2) / 2\n", b.index == 0 ? "lp" : "hp", b.index == 0 ? '+' : '-'); return;
            case BLOCK_FIRST_OUT:
                put(block, "        // first output: branch 2's%s\n", v_.outputs == OUTPUT_LP ? "" : ", negated for the high-pass");
                return;
            case BLOCK_SECOND_OUT: block += "        // second output: branch 1's\n"; return;
        }
    }

    // The nodes, in the order they were formed (each after what it reads),
    // as variables of one combinational block: a simulator then evaluates
    // the flow once per change of its inputs, where a chain of continuous
    // assignments is re-evaluated along every path through it. A
    // synthesizer builds the same adders from either. The block reads only
    // registers: the input (pipelined: the input register, the balancing and
    // the sections' registers) and the delays, which its event list names
    // (spelled out: the file holds no asterisk at all).
    void procedural() {
        std::string declarations, block;
        std::vector<std::vector<int>> of_block(n_.blocks.size());
        for (std::size_t k = 0; k < n_.nodes.size(); ++k) {
            const net_node& x = n_.nodes[k];
            if (x.kind != NODE_SOURCE && x.kind != NODE_CONSTANT && x.block >= 0)
                of_block[static_cast<std::size_t>(x.block)].push_back(static_cast<int>(k));
        }
        const auto line = [&](int k) {
            const net_node& x = n_.nodes[static_cast<std::size_t>(k)];
            put(declarations, "    reg signed [%d:0] %s;\n", x.bits - 1, x.name.c_str());
            std::string e = expression(n_, x);
            for (std::size_t at = e.find('\n'); at != std::string::npos; at = e.find('\n', at + 5)) e.insert(at + 1, "    ");
            block += "        " + x.name + " = " + e + ";\n";
        };
        for (std::size_t b = 0; b < n_.blocks.size(); ++b) {
            const netlist_block& nb = n_.blocks[b];
            comment(block, nb);
            const std::vector<int>& nodes = of_block[b];
            if (nb.kind == BLOCK_ADAPTOR) {
                for (const node_group g : {GROUP_FORMED, GROUP_QUANTIZING, GROUP_LIMITING})
                    for (const int k : nodes)
                        if (n_.nodes[static_cast<std::size_t>(k)].group == g) line(k);
                block += "\n";
                continue;
            }
            for (const int k : nodes) {
                line(k);
                if (n_.nodes[static_cast<std::size_t>(k)].kind == NODE_LIMIT) block += "\n";
            }
            if (nb.kind == BLOCK_INPUTS) block += "\n";
        }
        while (block.size() >= 2 && block.compare(block.size() - 2, 2, "\n\n") == 0) block.pop_back();
        // The registers the block reads: the input, the pipeline's and the delays.
        std::vector<std::string> reads;
        if (v_.rate == RATE_DECIMATE)
            reads = {"x_first", "x_second"};
        else if (!pipelined())
            reads = {"x"};
        // The registers the datapath reads (a delay chain's others only load
        // each other).
        std::vector<bool> read(n_.nodes.size(), false);
        for (const net_node& x : n_.nodes)
            for (const node_operand& o : {x.a, x.b})
                if (o.node >= 0) read[static_cast<std::size_t>(o.node)] = true;
        for (const net_register& r : n_.registers)
            if (r.kind == REGISTER_PIPELINE || r.kind == REGISTER_STAGE) reads.push_back(name(r.node));
        for (const net_register* r : delays())
            if (!channels() || read[static_cast<std::size_t>(r->node)]) reads.push_back(name(r->node));
        std::string events = reads[0];
        for (std::size_t k = 1; k < reads.size(); ++k) events += (k % 8 == 0 ? " or\n        " : " or ") + reads[k];
        // Each sum is as wide as its exact value; a quantization keeps its
        // high bits, a wrap or a limit its low ones, so some bits of these
        // variables are never read, on purpose (Verilator -Wall's UNUSED).
        out_ += "    // verilator lint_off UNUSEDSIGNAL\n" + declarations + "    // verilator lint_on UNUSEDSIGNAL\n\n    always @(" +
                events + ") begin\n" + block + "    end\n\n";
    }

    // Every register load of the low-rate step, in the order the flow
    // formed them, at `depth` only (0: all of them).
    void step_lines(int depth, const char* indent) {
        for (const net_register& r : n_.registers)
            if (r.next >= 0 && (depth == 0 || r.depth == depth))
                put(out_, "%s%s <= %s;\n", indent, name(r.node).c_str(), name(r.next).c_str());
    }

    void reset_lines() {
        const auto cleared = [&](const std::string& reg, int bits) {
            put(out_, "            %s <= {%d{1'b0}};\n", reg.c_str(), bits);
        };
        for (const net_register* r : delays()) cleared(name(r->node), internal_);
        if (v_.rate == RATE_DECIMATE) {
            for (int k = 1; k <= (channels() ? 2 * v_.channels : 0); ++k) cleared(back(k), data_);
            if (!channels()) {
                cleared("x_first", data_);
                cleared("x_second", data_);
            }
            out_ += "            phase <= 1'b0;\n";
        }
        if (channels()) cleared("x_channel", channel_bits(v_.channels));
        if (channels() && !axis()) cleared("y_channel", channel_bits(v_.channels));
        for (const net_register& r : n_.registers)
            if (r.kind != REGISTER_DELAY) cleared(name(r.node), n_.nodes[static_cast<std::size_t>(r.node)].bits);
    }

    // Plain ports: state, pipeline and output registers update together, on
    // a rising edge with en (decimating, with en at the second sample of a
    // pair; the first only goes into x_first).
    void registers() {
        if (axis()) {
            stream_registers();
            return;
        }
        out_ += "    always @(posedge clk) begin\n        if (rst) begin\n";
        reset_lines();
        if (v_.rate == RATE_DECIMATE && channels()) {
            // The samples move down x_back at every en; a turn of all the
            // channels' firsts, then one of their seconds, each second a step.
            out_ += "            y_valid <= 1'b0;\n        end else begin\n            y_valid <= en && phase;\n"
                    "            if (en) begin\n";
            out_ += back_lines("                ");
            put(out_, "                if (x_channel == %s) phase <= !phase;\n", channel_constant(v_.channels - 1).c_str());
            out_ += channel_lines("                ");
            out_ += "                if (phase) begin\n";
            step_lines(0, "                    ");
            out_ += output_channel_line("                    ") + "                end\n            end\n";
        } else if (v_.rate == RATE_DECIMATE) {
            out_ += "            y_valid <= 1'b0;\n        end else begin\n            y_valid <= en && phase;\n"
                    "            if (en) begin\n                phase <= !phase;\n                if (phase) begin\n";
            step_lines(0, "                    ");
            out_ += "                    x_second <= x;\n                end else begin\n                    x_first <= x;\n"
                    "                end\n            end\n";
        } else {
            out_ += "        end else if (en) begin\n";
            step_lines(0, "            ");
            if (channels()) out_ += channel_lines("            ") + output_channel_line("            ");
        }
        out_ += "        end\n    end\n\n";
    }

    std::string channel_constant(int c) const { return counted(channel_bits(v_.channels), c); }

    // x_channel counts the samples taken, round the channels.
    std::string channel_lines(const char* indent) const {
        std::string t;
        put(t, "%sx_channel <= %s;\n", indent, round_next("x_channel", v_.channels, channel_bits(v_.channels)).c_str());
        return t;
    }

    // With channels the samples taken move down x_back, the decimator's
    // firsts and seconds read a turn and two turns back.
    std::string back_lines(const char* indent) const {
        std::string t;
        for (int k = 2 * v_.channels; k >= 1; --k) put(t, "%s%s <= %s;\n", indent, back(k).c_str(), k == 1 ? "x" : back(k - 1).c_str());
        return t;
    }

    // y_channel: the output registers show the step `latency` steps back,
    // whose channel is that many behind the one taken.
    std::string output_channel_line(const char* indent) const {
        const int m = v_.channels, back_by = n_.latency % m;
        std::string t;
        if (back_by == 0)
            put(t, "%sy_channel <= x_channel;\n", indent);
        else
            put(t, "%sy_channel <= x_channel >= %s ? x_channel - %s : x_channel + %s;\n", indent,
                channel_constant(back_by).c_str(), channel_constant(back_by).c_str(), channel_constant(m - back_by).c_str());
        return t;
    }

    static std::string valid(int depth) { return depth == 0 ? "taken" : indexed("valid", depth); }

    int output_depth() const { return pipelined() ? n_.latency + 1 : 1; }

    // AXI4-Stream: valid_<d> marks the registers of depth d as holding a
    // sample. Every depth moves at once when the output registers are free
    // or given away (advance), a depth loading only from a valid one, so a
    // state changes only with a sample and the samples inside drain out
    // whether or not more come in.
    void stream_registers() {
        const int top = output_depth();
        const bool two = v_.rate == RATE_INTERPOLATE;
        out_ += "    // The stream: valid_<d> marks the samples inside the pipeline, out_valid the\n"
                "    // output registers'; all move at once when those are free (advance).\n";
        const int side = side_bits(v_);
        for (int d = 1; d < top; ++d) put(out_, "    reg %s;\n", valid(d).c_str());
        for (int d = 1; d < top && side > 0; ++d)
            put(out_, "    reg %s%s;\n", range_of(side).c_str(), indexed("side", d).c_str());
        put(out_, "    wire advance = %s;\n", stream_free(v_).c_str());
        // With channels the pipeline's steps are the channels' in turn,
        // slot the one of the step that enters: a sample goes in only at its
        // channel's, after a gap once the slot comes round (a decimator's
        // first of a pair, which only is kept, at any).
        const bool slotted = channels() && pipelined();
        const char* offered = slotted ? "offered" : stream_valid(v_);
        if (slotted) {
            put(out_, "    reg %sslot;\n", range_of(channel_bits(v_.channels)).c_str());
            put(out_, "    wire in_turn = %sslot == x_channel;\n    wire offered = %s && in_turn;\n",
                v_.rate == RATE_DECIMATE ? "!phase || " : "", stream_valid(v_));
        }
        put(out_, "    wire taken = %s%s;\n\n", offered, v_.rate == RATE_DECIMATE ? " && phase" : "");
        out_ += "    always @(posedge clk) begin\n        if (rst) begin\n";
        reset_lines();
        for (int d = 1; d < top; ++d) put(out_, "            %s <= 1'b0;\n", valid(d).c_str());
        if (slotted) put(out_, "            slot <= {%d{1'b0}};\n", channel_bits(v_.channels));
        out_ += two ? "            out_valid <= 1'b0;\n            out_second <= 1'b0;\n" : "            out_valid <= 1'b0;\n";
        out_ += "        end else begin\n            if (advance) begin\n";
        for (int d = 1; d < top; ++d) put(out_, "                %s <= %s;\n", valid(d).c_str(), valid(d - 1).c_str());
        put(out_, "                out_valid <= %s;\n", valid(top - 1).c_str());
        // The sideband moves with the samples (a bubble's is never read).
        for (int d = 1; d <= top && side > 0; ++d)
            put(out_, "                %s <= %s;\n", d == top ? "out_side" : indexed("side", d).c_str(),
                d == 1 ? taken_side(v_).c_str() : indexed("side", d - 1).c_str());
        if (channels() && pipelined()) {
            // Every register moves with the stream, so that each channel's
            // state goes round its loop; where a bubble reaches a section's
            // end its delays take back their own state instead.
            out_ += "                // every register with the stream; a delay keeps its state for a bubble\n";
            put(out_, "                slot <= %s;\n", round_next("slot", v_.channels, channel_bits(v_.channels)).c_str());
            for (const net_register& r : n_.registers) {
                if (r.next < 0) continue;
                if (r.hold >= 0)
                    put(out_, "                %s <= %s ? %s : %s;\n", name(r.node).c_str(), valid(r.depth - 1).c_str(),
                        name(r.next).c_str(), name(r.hold).c_str());
                else
                    put(out_, "                %s <= %s;\n", name(r.node).c_str(), name(r.next).c_str());
            }
        } else {
            for (int d = 1; d <= top; ++d) {
                put(out_, "                if (%s) begin\n", valid(d - 1).c_str());
                step_lines(d, "                    ");
                out_ += "                end\n";
            }
        }
        if (v_.rate == RATE_DECIMATE && channels()) {
            // A turn of the channels' firsts, then one of their seconds.
            put(out_, "                if (%s) begin\n                    if (x_channel == %s) phase <= !phase;\n",
                offered, channel_constant(v_.channels - 1).c_str());
            out_ += back_lines("                    ");
            out_ += sample_side_lines(v_, "                    ") + channel_lines("                    ") + "                end\n";
        } else if (v_.rate == RATE_DECIMATE && first_side_line(v_, "").empty()) {
            out_ += std::string("                if (") + stream_valid(v_) + ") begin\n                    phase <= !phase;\n"
                    "                    if (phase) x_second <= x;\n                    else x_first <= x;\n"
                    "                end\n";
        } else if (v_.rate == RATE_DECIMATE) {
            out_ += std::string("                if (") + stream_valid(v_) + ") begin\n                    phase <= !phase;\n"
                    "                    if (phase) begin\n                        x_second <= x;\n"
                    "                    end else begin\n                        x_first <= x;\n" +
                    first_side_line(v_, "                        ") + "                    end\n                end\n";
        } else if (channels()) {
            out_ += "                if (taken) begin\n" + channel_lines("                    ") + "                end\n";
        }
        out_ += "            end\n";
        out_ += stream_second_text(v_, "advance", "            ");
        out_ += "        end\n    end\n\n";
    }

    // The stream's ports from the registers.
    void stream_ports() {
        out_ += stream_ready_text(v_, channels() && pipelined() ? "advance && in_turn" : "advance") + stream_data_text(v_) + "\n";
    }

    const verilog_design& v_;
    hardware_netlist n_;
    int data_, internal_;
    std::string out_;
};

}  // namespace

std::string verilog_module(const verilog_design& v) { return emitter(v).text(); }

int channel_bits(int channels) { return bits_for(channels); }

}  // namespace wdf
