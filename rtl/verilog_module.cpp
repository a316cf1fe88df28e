#include "rtl/verilog_module.h"

#include "fixedpoint/signal_flow.h"
#include "realization/lattice_sections.h"
#include "rtl/verilog_flow.h"

namespace wdf {

namespace {

std::string indexed(const char* stem, int i) { return std::string(stem) + "_" + std::to_string(i); }

class emitter {
public:
    emitter(const verilog_design& v) : v_(v), flow_(*v.words, v.format, out_), w_(flow_.widths()) {}

    std::string text() {
        header();
        ports();
        declare_delays();
        // The signal flow is written as one wire per adder, then turned into
        // one combinational block that evaluates it in that order.
        const std::string head = out_;
        out_.clear();
        put(out_, "    wire signed [%d:0] x_in = %s;\n\n", w_.internal - 1, extended("x", w_.data, w_.internal).c_str());
        const std::string a1 = branch(1).name, a2 = branch(2).name;
        if (v_.outputs != OUTPUT_HP) output("lp", a1, a2, '+');
        if (v_.outputs != OUTPUT_LP) output("hp", a1, a2, '-');
        out_ = head + procedural(out_, v_.words->order);
        registers();
        out_ += "endmodule\n\n`default_nettype wire\n";
        return out_;
    }

private:
    void header() {
        for (const std::string& line : v_.header) put(out_, "// %s\n", line.c_str());
        out_ += "\n`default_nettype none\n\n";
    }

    void ports() {
        put(out_, "module %s (\n    input wire clk,\n    input wire rst,\n    input wire en,\n", v_.module.c_str());
        put(out_, "    input wire signed [%d:0] x,\n", w_.data - 1);
        if (v_.outputs == OUTPUT_BOTH)
            put(out_, "    output reg signed [%d:0] y_lp,\n    output reg signed [%d:0] y_hp\n", w_.data - 1,
                w_.data - 1);
        else
            put(out_, "    output reg signed [%d:0] y\n", w_.data - 1);
        out_ += ");\n\n";
    }

    void declare_delays() {
        put(out_, "    // The delays, one per adaptor, of %d bits (%d of them guard bits).\n", w_.internal,
            v_.format.guard_bits);
        for (int i = 0; i < v_.words->order; ++i) put(out_, "    reg signed [%d:0] s_%d;\n", w_.internal - 1, i);
        out_ += "\n";
    }

    // One branch's sections, each under a comment that names it, its wires
    // from the signal flow in Verilog and its delays' next values. Returns
    // the branch output.
    verilog_arith::value branch(int which) {
        const lattice_words& l = *v_.words;
        std::vector<verilog_arith::value> delay;
        for (int i = 0; i < l.order; ++i) delay.push_back(flow_.signal(indexed("s", i)));
        put(out_, "    // branch %d\n", which);
        verilog_arith::value signal = flow_.signal("x_in");
        if (which == 1) {
            put(out_, "    // first-order section: adaptor 0 with delay s_0 at port 2\n");
            signal = first_order_step(l, flow_, delay.data(), signal);
            next_.push_back("s_0 <= " + delay[0].name + ";");
        }
        for_each_section(l.order, which, [&](int i) {
            const int outer = outer_adaptor(i), inner = inner_adaptor(i);
            put(out_, "    // second-order section %d: adaptors %d and %d, delays s_%d and s_%d\n", i, outer, inner,
                outer, inner);
            signal = section_step(l, i, flow_, delay.data(), signal);
            next_.push_back(indexed("s", outer) + " <= " + delay[static_cast<std::size_t>(outer)].name + ";");
            next_.push_back(indexed("s", inner) + " <= " + delay[static_cast<std::size_t>(inner)].name + ";");
        });
        return signal;
    }

    // (A1 + A2) / 2 or (A1 - A2) / 2: the sum, its halving by dropping one
    // bit as the products drop theirs, and saturation to the data word.
    void output(const char* which, const std::string& a1, const std::string& a2, char op) {
        const int wide = w_.internal + 1;
        const std::string sum = std::string("sum_") + which, half = std::string("half_") + which;
        put(out_, "    // %s output: (A1 %c A2) / 2\n", which, op);
        put(out_, "    wire signed [%d:0] %s = %s %c %s;\n", wide - 1, sum.c_str(),
            extended(a1, w_.internal, wide).c_str(), op, extended(a2, w_.internal, wide).c_str());
        std::string full = sum;
        if (v_.format.quantize != QUANTIZE_TRUNCATE) {
            full = std::string("rounded_") + which;
            if (v_.format.quantize == QUANTIZE_ROUND)
                put(out_, "    wire signed [%d:0] %s = %s + %s;\n", wide - 1, full.c_str(), sum.c_str(),
                    constant(wide, 1).c_str());
            else
                put(out_, "    wire signed [%d:0] %s = %s + (%s[%d] ? %s : %s);\n", wide - 1, full.c_str(),
                    sum.c_str(), sum.c_str(), wide - 1, constant(wide, 1).c_str(), constant(wide, 0).c_str());
        }
        put(out_, "    wire signed [%d:0] %s = %s[%d:1];\n", w_.internal - 1, half.c_str(), full.c_str(), wide - 1);
        const std::string y = std::string("y_") + which + "_next";
        const int top = w_.internal - 1, keep = w_.data - 1;
        if (top == keep) {
            put(out_, "    wire signed [%d:0] %s = %s;\n\n", keep, y.c_str(), half.c_str());
        } else {
            put(out_,
                "    wire signed [%d:0] %s = (%s[%d:%d] != {%d{1'b0}} && %s[%d:%d] != {%d{1'b1}})\n"
                "        ? (%s[%d] ? {1'b1, {%d{1'b0}}} : {1'b0, {%d{1'b1}}}) : %s[%d:0];\n\n",
                keep, y.c_str(), half.c_str(), top, keep, top - keep + 1, half.c_str(), top, keep, top - keep + 1,
                half.c_str(), top, keep, keep, half.c_str(), keep);
        }
        const std::string port = v_.outputs == OUTPUT_BOTH ? std::string("y_") + which : std::string("y");
        outputs_.push_back(port + " <= " + y + ";");
        resets_.push_back(port + " <= {" + std::to_string(w_.data) + "{1'b0}};");
    }

    // The wires of the signal flow, in the order they were written (each
    // after what it reads), as variables of one combinational block: a
    // simulator then evaluates the flow once per change of its inputs, where
    // a chain of continuous assignments is re-evaluated along every path
    // through it. A synthesizer builds the same adders from either. The
    // block reads only the input and the delays, which its event list names
    // (spelled out: the file holds no asterisk at all).
    static std::string procedural(const std::string& flow, int delays) {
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
        std::string events = "x";
        for (int i = 0; i < delays; ++i) events += (i % 8 == 7 ? " or\n        s_" : " or s_") + std::to_string(i);
        return declarations + "\n    always @(" + events + ") begin\n" + block + "    end\n\n";
    }

    // State and output register update together, on a rising edge with en.
    void registers() {
        out_ += "    always @(posedge clk) begin\n        if (rst) begin\n";
        for (int i = 0; i < v_.words->order; ++i) put(out_, "            s_%d <= {%d{1'b0}};\n", i, w_.internal);
        for (const std::string& r : resets_) put(out_, "            %s\n", r.c_str());
        out_ += "        end else if (en) begin\n";
        for (const std::string& n : next_) put(out_, "            %s\n", n.c_str());
        for (const std::string& n : outputs_) put(out_, "            %s\n", n.c_str());
        out_ += "        end\n    end\n\n";
    }

    const verilog_design& v_;
    std::string out_;
    verilog_arith flow_;
    const verilog_widths& w_;
    std::vector<std::string> next_, outputs_, resets_;
};

}  // namespace

std::string verilog_module(const verilog_design& v) { return emitter(v).text(); }

}  // namespace wdf
