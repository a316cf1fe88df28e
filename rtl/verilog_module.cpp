#include "rtl/verilog_module.h"

#include "fixedpoint/signal_flow.h"
#include "realization/lattice_sections.h"
#include "rtl/verilog_flow.h"

namespace wdf {

namespace {

std::string indexed(const char* stem, int i) { return std::string(stem) + "_" + std::to_string(i); }

class emitter {
public:
    emitter(const verilog_design& v)
        : v_(v), plan_(plan_of(v.words->order, v.clocking)), flow_(*v.words, v.format, out_), w_(flow_.widths()) {}

    std::string text() {
        header();
        ports();
        declare_delays();
        if (pipelined()) declare_pipeline();
        // The signal flow is written as one wire per adder, then turned into
        // one combinational block that evaluates it in that order.
        const std::string head = out_;
        out_.clear();
        std::string a1, a2;
        if (pipelined()) {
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
        if (v_.outputs != OUTPUT_HP) output("lp", a1, a2, '+');
        if (v_.outputs != OUTPUT_LP) output("hp", a1, a2, '-');
        out_ = head + procedural(out_, block_reads());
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

    bool pipelined() const { return plan_.latency > 0; }

    // The pipeline's registers: the input, the balancing ones at a shorter
    // branch's input (x_bal<branch>_<k>, in the order the sample passes
    // them) and every section's output (sec_<section>).
    void declare_pipeline() {
        put(out_,
            "    // The pipeline (latency %d samples): the input register%s, of %d bits,\n"
            "    // and every section's output register, of %d bits.\n",
            plan_.latency, plan_.balance[1] + plan_.balance[2] > 0 ? " and the shorter branch's balancing ones" : "",
            w_.data, w_.internal);
        put(out_, "    reg signed [%d:0] x_reg;\n", w_.data - 1);
        pipeline_.push_back("x_reg <= x;");
        resets_.push_back("x_reg <= {" + std::to_string(w_.data) + "{1'b0}};");
        for (int b = 1; b <= 2; ++b)
            for (int k = 1; k <= plan_.balance[b]; ++k) {
                const std::string name = balancing(b, k);
                put(out_, "    reg signed [%d:0] %s;\n", w_.data - 1, name.c_str());
                pipeline_.push_back(name + " <= " + (k == 1 ? std::string("x_reg") : balancing(b, k - 1)) + ";");
                resets_.push_back(name + " <= {" + std::to_string(w_.data) + "{1'b0}};");
            }
        for (int i = 0; i <= section_count(v_.words->order); ++i)
            put(out_, "    reg signed [%d:0] sec_%d;\n", w_.internal - 1, i);
        out_ += "\n";
    }

    static std::string balancing(int b, int k) { return "x_bal" + std::to_string(b) + "_" + std::to_string(k); }

    std::string branch_input(int b) const { return plan_.balance[b] > 0 ? balancing(b, plan_.balance[b]) : "x_reg"; }

    // The registers the combinational block reads: the input and the delays,
    // and in the pipeline every register but the output's.
    std::vector<std::string> block_reads() const {
        std::vector<std::string> reads{pipelined() ? "x_reg" : "x"};
        if (pipelined())
            for (int b = 1; b <= 2; ++b)
                for (int k = 1; k <= plan_.balance[b]; ++k) reads.push_back(balancing(b, k));
        reads.insert(reads.end(), staged_.begin(), staged_.end());
        for (int i = 0; i < v_.words->order; ++i) reads.push_back(indexed("s", i));
        return reads;
    }

    // A section's output: in the pipeline registered (sec_<section>), the
    // next section reading the register.
    verilog_arith::value staged(int section, const verilog_arith::value& out) {
        if (!pipelined()) return out;
        const std::string name = indexed("sec", section);
        pipeline_.push_back(name + " <= " + out.name + ";");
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
        if (which == 1) {
            put(out_, "    // first-order section: adaptor 0 with delay s_0 at port 2\n");
            signal = staged(0, first_order_step(l, flow_, delay.data(), signal));
            next_.push_back("s_0 <= " + delay[0].name + ";");
        }
        for_each_section(l.order, which, [&](int i) {
            const int outer = outer_adaptor(i), inner = inner_adaptor(i);
            put(out_, "    // second-order section %d: adaptors %d and %d, delays s_%d and s_%d\n", i, outer, inner,
                outer, inner);
            signal = staged(i, section_step(l, i, flow_, delay.data(), signal));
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

    // State, pipeline and output registers update together, on a rising
    // edge with en.
    void registers() {
        out_ += "    always @(posedge clk) begin\n        if (rst) begin\n";
        for (int i = 0; i < v_.words->order; ++i) put(out_, "            s_%d <= {%d{1'b0}};\n", i, w_.internal);
        for (const std::string& r : resets_) put(out_, "            %s\n", r.c_str());
        out_ += "        end else if (en) begin\n";
        for (const std::string& n : next_) put(out_, "            %s\n", n.c_str());
        for (const std::string& n : pipeline_) put(out_, "            %s\n", n.c_str());
        for (const std::string& n : outputs_) put(out_, "            %s\n", n.c_str());
        out_ += "        end\n    end\n\n";
    }

    const verilog_design& v_;
    pipeline_plan plan_;
    std::string out_;
    verilog_arith flow_;
    const verilog_widths& w_;
    std::vector<std::string> next_, outputs_, resets_;
    std::vector<std::string> pipeline_, staged_;  // the pipeline's next values; the sections' registers
};

}  // namespace

std::string verilog_module(const verilog_design& v) { return emitter(v).text(); }

}  // namespace wdf
