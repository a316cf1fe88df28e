#include "rtl/verilog_module.h"

#include "common/refusal.h"
#include "fixedpoint/signal_flow.h"
#include "realization/lattice_sections.h"
#include "rtl/verilog_flow.h"

namespace wdf {

namespace {

class emitter {
public:
    emitter(const verilog_design& v)
        : v_(v), plan_(plan_of(v.words->order, v.clocking, v.rate)), flow_(*v.words, v.format, out_), w_(flow_.widths()) {}

    std::string text() {
        header();
        ports();
        declare_delays();
        if (v_.rate == RATE_DECIMATE) declare_pair();
        if (pipelined()) declare_pipeline();
        // The signal flow is written as one wire per adder, then turned into
        // one combinational block that evaluates it in that order.
        const std::string head = out_;
        out_.clear();
        std::string a1, a2;
        if (pipelined() || v_.rate == RATE_DECIMATE) {
            for (int b = 1; b <= 2; ++b)
                put(out_, "    wire signed [%d:0] %s = %s;\n", w_.internal - 1, indexed("x_in", b).c_str(),
                    extended(branch_input(b), w_.data, w_.internal).c_str());
            out_ += "\n";
            a1 = branch(1, indexed("x_in", 1)).name;
            a2 = branch(2, indexed("x_in", 2)).name;
        } else {
            put(out_, "    wire signed [%d:0] x_in = %s;\n\n", w_.internal - 1, extended("x", w_.data, w_.internal).c_str());
            a1 = branch(1, "x_in").name;
            a2 = branch(2, "x_in").name;
        }
        if (v_.rate == RATE_INTERPOLATE) {
            interpolated(a1, a2);
        } else {
            if (v_.outputs != OUTPUT_HP) output("lp", a1, a2, '+');
            if (v_.outputs != OUTPUT_LP) output("hp", a1, a2, '-');
        }
        out_ = head + procedural(out_, block_reads());
        registers();
        if (axis()) stream_ports();
        out_ += "endmodule\n\n`default_nettype wire\n";
        return out_;
    }

private:
    void header() {
        for (const std::string& line : v_.header) put(out_, "// %s\n", printable(line.c_str()).c_str());
        if (v_.ports == INTERFACE_PLAIN && v_.rate == RATE_DECIMATE)
            out_ += "//\n// Decimating: x is taken at every rising edge of clk with en high; the\n"
                    "// second sample of each pair after rst writes the output register(s) with\n"
                    "// the output of the pair's first.\n";
        if (v_.ports == INTERFACE_PLAIN && v_.rate == RATE_INTERPOLATE)
            out_ += "//\n// Interpolating: x is taken at every rising edge of clk with en high and\n"
                    "// gives two outputs at once, y0 then y1 in time.\n";
        if (axis())
            out_ += "//\n// AXI4-Stream: a sample is taken at a rising edge of aclk where s_axis_tvalid\n"
                    "// and s_axis_tready are high, an output handed over where m_axis_tvalid and\n"
                    "// m_axis_tready are; aresetn low at an edge clears the filter and drops\n"
                    "// what it holds.\n";
        out_ += "\n`default_nettype none\n\n";
    }

    bool axis() const { return v_.ports == INTERFACE_AXIS; }

    void ports() {
        const std::vector<std::string> outs = output_registers(v_.outputs, v_.rate);
        if (axis()) {
            out_ += stream_ports_text(v_) + "\n";
            return;
        }
        put(out_, "module %s (\n    input wire clk,\n    input wire rst,\n    input wire en,\n", v_.module.c_str());
        put(out_, "    input wire signed [%d:0] x,\n", w_.data - 1);
        for (std::size_t k = 0; k < outs.size(); ++k)
            put(out_, "    output reg signed [%d:0] %s%s\n", w_.data - 1, outs[k].c_str(), k + 1 < outs.size() ? "," : "");
        out_ += ");\n\n";
    }

    // The decimator's pair: its first sample, and the second of the pair
    // before (branch 1's, which its first-order delay gives at the full
    // rate), with the phase: high when the next sample taken is a second.
    void declare_pair() {
        put(out_, "    // The pair: x_first its first sample, x_second the second of the pair\n"
                  "    // before; phase high when the next sample taken is a second.\n");
        put(out_, "    reg signed [%d:0] x_first, x_second;\n    reg phase;\n\n", w_.data - 1);
        for (const char* r : {"x_first", "x_second"})
            resets_.push_back(std::string(r) + " <= {" + std::to_string(w_.data) + "{1'b0}};");
        resets_.push_back("phase <= 1'b0;");
    }

    void declare_delays() {
        if (half_rate()) {
            put(out_, "    // The delays at half the rate, one per section (at its outer adaptor), of\n"
                      "    // %d bits (%d of them guard bits).\n", w_.internal, v_.format.guard_bits);
        } else {
            put(out_, "    // The delays, one per adaptor, of %d bits (%d of them guard bits).\n", w_.internal,
                v_.format.guard_bits);
        }
        for (int i = 0; i < v_.words->order; ++i)
            if (has_delay(i)) put(out_, "    reg signed [%d:0] s_%d;\n", w_.internal - 1, i);
        out_ += "\n";
    }

    bool half_rate() const { return v_.rate != RATE_FULL; }
    // At half the rate a section keeps one delay, its outer adaptor's.
    bool has_delay(int i) const { return !half_rate() || (i > 0 && !closes_own_delay(i)); }

    bool pipelined() const { return v_.clocking == ARCHITECTURE_PIPELINED; }

    // The pipeline's registers: the input, the balancing ones at a shorter
    // branch's input (x_bal<branch>_<k>, in the order the sample passes
    // them) and every section's output (sec_<section>).
    void declare_pipeline() {
        if (plan_.input > 0) {
            put(out_,
                "    // The pipeline (latency %d samples): the input register%s, of %d bits,\n"
                "    // and every section's output register, of %d bits.\n",
                plan_.latency, plan_.balance[1] + plan_.balance[2] > 0 ? " and the shorter branch's balancing ones" : "",
                w_.data, w_.internal);
            put(out_, "    reg signed [%d:0] x_reg;\n", w_.data - 1);
            pipeline_.push_back({1, "x_reg <= x;"});
            resets_.push_back("x_reg <= {" + std::to_string(w_.data) + "{1'b0}};");
        } else {
            put(out_,
                "    // The pipeline (latency %d outputs): from the pair's registers, %severy\n"
                "    // section's output register, of %d bits.\n",
                plan_.latency, plan_.balance[1] + plan_.balance[2] > 0 ? "the shorter branch's balancing ones and " : "",
                w_.internal);
        }
        for (int b = 1; b <= 2; ++b)
            for (int k = 1; k <= plan_.balance[b]; ++k) {
                const std::string name = balancing(b, k);
                put(out_, "    reg signed [%d:0] %s;\n", w_.data - 1, name.c_str());
                pipeline_.push_back({plan_.input + k, name + " <= " + (k == 1 ? pipeline_input(b) : balancing(b, k - 1)) + ";"});
                resets_.push_back(name + " <= {" + std::to_string(w_.data) + "{1'b0}};");
            }
        // At the half rates the first-order section is a plain crossing,
        // never staged: no sec_0.
        for (int i = half_rate() ? 1 : 0; i <= section_count(v_.words->order); ++i)
            put(out_, "    reg signed [%d:0] sec_%d;\n", w_.internal - 1, i);
        out_ += "\n";
    }

    static std::string balancing(int b, int k) { return "x_bal" + std::to_string(b) + "_" + std::to_string(k); }

    // What the pipeline, or the decimator's branch, starts from.
    std::string pipeline_input(int b) const {
        if (v_.rate == RATE_DECIMATE) return b == 1 ? "x_second" : "x_first";
        return "x_reg";
    }
    std::string branch_input(int b) const {
        return plan_.balance[b] > 0 ? balancing(b, plan_.balance[b]) : pipeline_input(b);
    }

    // The registers the combinational block reads: the input and the delays,
    // and in the pipeline every register but the output's.
    std::vector<std::string> block_reads() const {
        std::vector<std::string> reads;
        if (v_.rate == RATE_DECIMATE)
            reads = {"x_first", "x_second"};
        else
            reads = {pipelined() ? "x_reg" : "x"};
        if (pipelined())
            for (int b = 1; b <= 2; ++b)
                for (int k = 1; k <= plan_.balance[b]; ++k) reads.push_back(balancing(b, k));
        reads.insert(reads.end(), staged_.begin(), staged_.end());
        for (int i = 0; i < v_.words->order; ++i)
            if (has_delay(i)) reads.push_back(indexed("s", i));
        return reads;
    }

    // A section's output: in the pipeline registered (sec_<section>), the
    // next section reading the register.
    verilog_arith::value staged(int section, int depth, const verilog_arith::value& out) {
        if (!pipelined()) return out;
        const std::string name = indexed("sec", section);
        pipeline_.push_back({depth, name + " <= " + out.name + ";"});
        resets_.push_back(name + " <= {" + std::to_string(w_.internal) + "{1'b0}};");
        staged_.push_back(name);
        return flow_.signal(name);
    }

    // One branch's sections from `input`, each under a comment that names
    // it, its wires from the signal flow in Verilog and its delays' next
    // values. Returns the branch output.
    verilog_arith::value branch(int which, const std::string& input) {
        const lattice_words& l = *v_.words;
        std::vector<verilog_arith::value> delay;
        for (int i = 0; i < l.order; ++i) delay.push_back(flow_.signal(indexed("s", i)));
        put(out_, "    // branch %d\n", which);
        verilog_arith::value signal = flow_.signal(input);
        // A section's depth: the low-rate steps from the sample taken to its output register.
        int depth = plan_.input + plan_.balance[which];
        if (which == 1 && !half_rate()) {
            put(out_, "    // first-order section: adaptor 0 with delay s_0 at port 2\n");
            signal = staged(0, ++depth, first_order_step(l, flow_, delay.data(), signal));
            next_.push_back({pipelined() ? depth : 1, "s_0 <= " + delay[0].name + ";"});
        }
        for_each_section(l.order, which, [&](int i) {
            const int outer = outer_adaptor(i), inner = inner_adaptor(i);
            ++depth;
            const int at = pipelined() ? depth : 1;
            if (half_rate()) {
                put(out_, "    // second-order section %d at half the rate: adaptor %d with delay s_%d at port 2\n", i,
                    outer, outer);
                signal = staged(i, depth, half_rate_section_step(l, i, flow_, delay[static_cast<std::size_t>(outer)], signal));
                next_.push_back({at, indexed("s", outer) + " <= " + delay[static_cast<std::size_t>(outer)].name + ";"});
                return;
            }
            put(out_, "    // second-order section %d: adaptors %d and %d, delays s_%d and s_%d\n", i, outer, inner,
                outer, inner);
            signal = staged(i, depth, section_step(l, i, flow_, delay.data(), signal));
            next_.push_back({at, indexed("s", outer) + " <= " + delay[static_cast<std::size_t>(outer)].name + ";"});
            next_.push_back({at, indexed("s", inner) + " <= " + delay[static_cast<std::size_t>(inner)].name + ";"});
        });
        return signal;
    }

    // The output registers' depth.
    int output_depth() const { return pipelined() ? plan_.latency + 1 : 1; }

    // `from` (`bits` wide) saturated to the data word, as wire `name`.
    void saturate(const std::string& name, const std::string& from, int bits) {
        put(out_, "    wire signed [%d:0] %s = %s;\n\n", w_.data - 1, name.c_str(), saturated(from, bits, w_.data).c_str());
    }

    void output_register(const std::string& port, const std::string& value) {
        outputs_.push_back({output_depth(), port + " <= " + value + ";"});
        resets_.push_back(port + " <= {" + std::to_string(w_.data) + "{1'b0}};");
    }

    // The interpolator's two outputs of a sample, the full-rate outputs on
    // the zero-stuffed input unhalved: first branch 2's (branch 1 gives
    // zero then), negated for the high-pass; then branch 1's (branch 2
    // gives zero), for either.
    void interpolated(const std::string& a1, const std::string& a2) {
        const std::vector<std::string> outs = output_registers(v_.outputs, v_.rate);
        const bool both = v_.outputs == OUTPUT_BOTH;
        put(out_, "    // first output: branch 2's%s\n", v_.outputs == OUTPUT_LP ? "" : ", negated for the high-pass");
        std::size_t k = 0;
        if (v_.outputs != OUTPUT_HP) {
            saturate("y0_lp_next", a2, w_.internal);
            output_register(outs[k++], "y0_lp_next");
        }
        if (v_.outputs != OUTPUT_LP) {
            put(out_, "    wire signed [%d:0] negated_a2 = %s - %s;\n", w_.internal, constant(w_.internal + 1, 0).c_str(),
                extended(a2, w_.internal, w_.internal + 1).c_str());
            saturate("y0_hp_next", "negated_a2", w_.internal + 1);
            output_register(outs[k++], "y0_hp_next");
        }
        put(out_, "    // second output: branch 1's\n");
        saturate("y1_next", a1, w_.internal);
        output_register(outs[k++], "y1_next");
        if (both) output_register(outs[k++], "y1_next");
    }

    // (A1 + A2) / 2 or (A1 - A2) / 2: the sum, its halving by dropping one
    // bit as the products drop theirs, and saturation to the data word.
    // Rounding adds its half before the bit goes: one bit wider than the
    // sum, since the largest sum plus one does not fit the sum's width.
    void output(const char* which, const std::string& a1, const std::string& a2, char op) {
        const int wide = w_.internal + 1;
        const std::string sum = std::string("sum_") + which, half = std::string("half_") + which;
        put(out_, "    // %s output: (A1 %c A2) / 2\n", which, op);
        put(out_, "    wire signed [%d:0] %s = %s %c %s;\n", wide - 1, sum.c_str(),
            extended(a1, w_.internal, wide).c_str(), op, extended(a2, w_.internal, wide).c_str());
        std::string full = sum;
        int full_bits = wide;
        if (v_.format.quantize == QUANTIZE_ROUND) {
            full = std::string("rounded_") + which;
            full_bits = wide + 1;
            put(out_, "    wire signed [%d:0] %s = %s + %s;\n", full_bits - 1, full.c_str(),
                extended(sum, wide, full_bits).c_str(), constant(full_bits, 1).c_str());
        } else if (v_.format.quantize == QUANTIZE_MAGNITUDE) {
            // Only a negative sum gains the one, so the sum's width holds it.
            full = std::string("rounded_") + which;
            put(out_, "    wire signed [%d:0] %s = %s + (%s[%d] ? %s : %s);\n", wide - 1, full.c_str(), sum.c_str(),
                sum.c_str(), wide - 1, constant(wide, 1).c_str(), constant(wide, 0).c_str());
        }
        put(out_, "    wire signed [%d:0] %s = %s[%d:1];\n", full_bits - 2, half.c_str(), full.c_str(), full_bits - 1);
        const std::string y = std::string("y_") + which + "_next";
        saturate(y, half, full_bits - 1);
        output_register(v_.outputs == OUTPUT_BOTH ? std::string("y_") + which : std::string("y"), y);
    }

    // The wires of the signal flow, in the order they were written (each
    // after what it reads), as variables of one combinational block: a
    // simulator then evaluates the flow once per change of its inputs, where
    // a chain of continuous assignments is re-evaluated along every path
    // through it. A synthesizer builds the same adders from either. The
    // block reads only registers: the input (pipelined: the input register,
    // the balancing and the sections' registers) and the delays, which its
    // event list names (spelled out: the file holds no asterisk at all).
    static std::string procedural(const std::string& flow, const std::vector<std::string>& reads) {
        static const std::string WIRE = "    wire signed [";
        std::string declarations, block;
        std::size_t at = 0;
        while (at < flow.size()) {
            std::size_t end = flow.find('\n', at);
            if (end == std::string::npos) end = flow.size();
            const std::string line = flow.substr(at, end - at);
            at = end + 1;
            if (line.compare(0, WIRE.size(), WIRE) == 0) {
                const std::size_t equals = line.find(" = ");
                const std::size_t name = line.rfind(' ', equals - 1) + 1;
                declarations += "    reg signed [" + line.substr(WIRE.size(), name - WIRE.size()) +
                                line.substr(name, equals - name) + ";\n";
                block += "        " + line.substr(name) + "\n";
            } else {
                block += line.empty() ? "\n" : "    " + line + "\n";
            }
        }
        while (block.size() >= 2 && block.compare(block.size() - 2, 2, "\n\n") == 0) block.pop_back();
        std::string events = reads[0];
        for (std::size_t k = 1; k < reads.size(); ++k) events += (k % 8 == 0 ? " or\n        " : " or ") + reads[k];
        // Each sum is as wide as its exact value; a quantization keeps its
        // high bits, a wrap or a limit its low ones, so some bits of these
        // variables are never read, on purpose (Verilator -Wall's UNUSED).
        return "    // verilator lint_off UNUSEDSIGNAL\n" + declarations +
               "    // verilator lint_on UNUSEDSIGNAL\n\n    always @(" + events + ") begin\n" + block +
               "    end\n\n";
    }

    // Every register assignment of the low-rate step, in the order the flow
    // formed them, at `depth` only (0: all of them).
    void step_lines(int depth, const char* indent) {
        for (const auto* list : {&next_, &pipeline_, &outputs_})
            for (const staged_line& n : *list)
                if (depth == 0 || n.depth == depth) put(out_, "%s%s\n", indent, n.text.c_str());
    }

    void reset_lines() {
        for (int i = 0; i < v_.words->order; ++i)
            if (has_delay(i)) put(out_, "            s_%d <= {%d{1'b0}};\n", i, w_.internal);
        for (const std::string& r : resets_) put(out_, "            %s\n", r.c_str());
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
        out_ += "        end else if (en) begin\n";
        if (v_.rate == RATE_DECIMATE) {
            out_ += "            phase <= !phase;\n            if (phase) begin\n";
            step_lines(0, "                ");
            out_ += "                x_second <= x;\n            end else begin\n                x_first <= x;\n"
                    "            end\n";
        } else {
            step_lines(0, "            ");
        }
        out_ += "        end\n    end\n\n";
    }

    static std::string valid(int depth) { return depth == 0 ? "taken" : indexed("valid", depth); }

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
        for (int d = 1; d < top; ++d) put(out_, "    reg %s;\n", valid(d).c_str());
        put(out_, "    wire advance = !out_valid || %s;\n", two ? "(m_axis_tready && out_second)" : "m_axis_tready");
        put(out_, "    wire taken = s_axis_tvalid%s;\n\n", v_.rate == RATE_DECIMATE ? " && phase" : "");
        out_ += "    always @(posedge clk) begin\n        if (rst) begin\n";
        reset_lines();
        for (int d = 1; d < top; ++d) put(out_, "            %s <= 1'b0;\n", valid(d).c_str());
        out_ += two ? "            out_valid <= 1'b0;\n            out_second <= 1'b0;\n" : "            out_valid <= 1'b0;\n";
        out_ += "        end else begin\n            if (advance) begin\n";
        for (int d = 1; d < top; ++d) put(out_, "                %s <= %s;\n", valid(d).c_str(), valid(d - 1).c_str());
        put(out_, "                out_valid <= %s;\n", valid(top - 1).c_str());
        for (int d = 1; d <= top; ++d) {
            put(out_, "                if (%s) begin\n", valid(d - 1).c_str());
            step_lines(d, "                    ");
            out_ += "                end\n";
        }
        if (v_.rate == RATE_DECIMATE)
            out_ += "                if (s_axis_tvalid) begin\n                    phase <= !phase;\n"
                    "                    if (phase) x_second <= x;\n                    else x_first <= x;\n"
                    "                end\n";
        out_ += "            end\n";
        if (two) out_ += "            if (advance) out_second <= 1'b0;\n            else if (m_axis_tready) out_second <= 1'b1;\n";
        out_ += "        end\n    end\n\n";
    }

    // The stream's ports from the registers.
    void stream_ports() {
        out_ += "    assign s_axis_tready = advance;\n" + stream_data_text(v_) + "\n";
    }

    // A register's next value in the low-rate step, and the depth of the
    // register: the low-rate steps from the sample taken to it.
    struct staged_line {
        int depth;
        std::string text;
    };

    const verilog_design& v_;
    pipeline_plan plan_;
    std::string out_;
    verilog_arith flow_;
    const verilog_widths& w_;
    std::vector<staged_line> next_, outputs_;
    std::vector<std::string> resets_;
    std::vector<staged_line> pipeline_;  // the pipeline's next values
    std::vector<std::string> staged_;    // the sections' registers
};

}  // namespace

std::string stream_ports_text(const verilog_design& v) {
    const int data = v.format.data_bits, tdata = v.outputs == OUTPUT_BOTH ? 2 * data : data;
    std::string t;
    put(t,
        "module %s (\n    input wire aclk,\n    input wire aresetn,\n"
        "    input wire signed [%d:0] s_axis_tdata,\n    input wire s_axis_tvalid,\n"
        "    output wire s_axis_tready,\n    output wire %s[%d:0] m_axis_tdata,\n"
        "    output wire m_axis_tvalid,\n    input wire m_axis_tready\n);\n\n",
        v.module.c_str(), data - 1, v.outputs == OUTPUT_BOTH ? "" : "signed ", tdata - 1);
    put(t, "    wire clk = aclk;\n    wire rst = !aresetn;\n    wire signed [%d:0] x = s_axis_tdata;\n", data - 1);
    for (const std::string& o : output_registers(v.outputs, v.rate))
        put(t, "    reg signed [%d:0] %s;\n", data - 1, o.c_str());
    t += v.rate == RATE_INTERPOLATE ? "    reg out_valid, out_second;\n" : "    reg out_valid;\n";
    return t;
}

std::string stream_data_text(const verilog_design& v) {
    const std::vector<std::string> o = output_registers(v.outputs, v.rate);
    const bool both = v.outputs == OUTPUT_BOTH;
    const auto word = [&](std::size_t k) { return both ? "{" + o[k + 1] + ", " + o[k] + "}" : o[k]; };
    std::string t = "    assign m_axis_tvalid = out_valid;\n";
    if (v.rate == RATE_INTERPOLATE)
        put(t, "    assign m_axis_tdata = out_second ? %s : %s;\n", word(both ? 2 : 1).c_str(), word(0).c_str());
    else
        put(t, "    assign m_axis_tdata = %s;\n", word(0).c_str());
    return t;
}

std::vector<std::string> output_registers(output_choice outputs, sample_rate r) {
    std::vector<std::string> names;
    const std::vector<std::string> steps = r == RATE_INTERPOLATE ? std::vector<std::string>{"y0", "y1"}
                                                                 : std::vector<std::string>{"y"};
    for (const std::string& y : steps) {
        if (outputs == OUTPUT_BOTH) {
            names.push_back(y + "_lp");
            names.push_back(y + "_hp");
        } else {
            names.push_back(y);
        }
    }
    return names;
}

std::string verilog_module(const verilog_design& v) { return emitter(v).text(); }

}  // namespace wdf
