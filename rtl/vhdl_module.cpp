/*
 * Prints a filter's hardware netlist as a VHDL entity with one clocked process, and writes a
 * self-checking test bench for it. vhdl_printer builds the netlist when constructed; text() then
 * appends header, entity and architecture to one string. Inside the process the combinational
 * nodes become variables, computed in netlist order from the registers' old values, and the
 * registers are signals or output ports loaded at the end. vhdl_module does not check its design,
 * so vhdl_supports and is_vhdl_name are there to be asked beforehand.
 */
#include "rtl/vhdl_module.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "common/refusal.h"
#include "rtl/verilog_flow.h"

namespace wdf {

namespace {

// VHDL-2008's reserved words.
const char* const RESERVED[] = {
    "abs", "access", "after", "alias", "all", "and", "architecture", "array", "assert", "assume", "assume_guarantee",
    "attribute", "begin", "block", "body", "buffer", "bus", "case", "component", "configuration", "constant", "context",
    "cover", "default", "disconnect", "downto", "else", "elsif", "end", "entity", "exit", "fairness", "file", "for",
    "force", "function", "generate", "generic", "group", "guarded", "if", "impure", "in", "inertial", "inout", "is",
    "label", "library", "linkage", "literal", "loop", "map", "mod", "nand", "new", "next", "nor", "not", "null", "of",
    "on", "open", "or", "others", "out", "package", "parameter", "port", "postponed", "procedure", "process",
    "property", "protected", "pure", "range", "record", "register", "reject", "release", "rem", "report", "restrict",
    "restrict_guarantee", "return", "rol", "ror", "select", "sequence", "severity", "shared", "signal", "sla", "sll",
    "sra", "srl", "strong", "subtype", "then", "to", "transport", "type", "unaffected", "units", "until", "use",
    "variable", "vmode", "vprop", "vunit", "wait", "when", "while", "with", "xnor", "xor"};

std::string range(int bits) { return "(" + std::to_string(bits - 1) + " downto 0)"; }

// A constant of `bits` bits: to_signed where VHDL's integers hold it, else
// its bits.
std::string constant_text(long long value, int bits) {
    // The bound of 2^30 stays well inside VHDL's 32-bit integers. A value outside it is written as
    // its two's complement bits, highest first, for which `bits` may be at most 64, as a longer
    // shift is undefined in C++. The qualification signed' gives the literal a type, which
    // overloaded operators could not otherwise settle.
    if (value > -(1LL << 30) && value < (1LL << 30) && bits >= 1) {
        return "to_signed(" + std::to_string(value) + ", " + std::to_string(bits) + ")";
    }
    std::string digits;
    for (int k = bits - 1; k >= 0; --k) digits += ((static_cast<unsigned long long>(value) >> k) & 1ULL) ? '1' : '0';
    return "signed'(\"" + digits + "\")";
}

// Keeps a reference to the design, which must outlive the printer. text() appends to t_ without
// clearing it, so a printer is good for one call.
class vhdl_printer {
public:
    explicit vhdl_printer(const verilog_design& v)
        : v_(v), n_(build_netlist(*v.words, v.format, v.outputs, v.clocking, v.rate, 1, false)), data_(v.format.data_bits) {}

    std::string text() {
        for (const std::string& line : v_.header) put(t_, "-- %s\n", printable(line.c_str()).c_str());
        if (v_.rate == RATE_DECIMATE)
            t_ += "--\n-- Decimating: x is taken at every rising edge of clk with en high; the\n"
                  "-- second sample of each pair after rst writes the output register(s) with\n"
                  "-- the output of the pair's first, and y_valid is high for the clock after.\n";
        if (v_.rate == RATE_INTERPOLATE)
            t_ += "--\n-- Interpolating: x is taken at every rising edge of clk with en high and\n"
                  "-- gives two outputs at once, y0 then y1 in time.\n";
        t_ += "\nlibrary ieee;\nuse ieee.std_logic_1164.all;\nuse ieee.numeric_std.all;\n\n";
        entity();
        architecture();
        return t_;
    }

private:
    const net_node& node(int k) const { return n_.nodes[static_cast<std::size_t>(k)]; }

    void entity() {
        const std::vector<std::string> outs = output_registers(v_.outputs, v_.rate);
        put(t_, "entity %s is\n    port (\n        clk : in std_logic;\n        rst : in std_logic;\n"
                "        en : in std_logic;\n        x : in signed%s;\n",
            v_.module.c_str(), range(data_).c_str());
        // Semicolons separate VHDL ports rather than end them, so the last port has none; when
        // decimating, y_valid is that last port.
        for (std::size_t k = 0; k < outs.size(); ++k)
            put(t_, "        %s : out signed%s%s\n", outs[k].c_str(), range(data_).c_str(),
                k + 1 < outs.size() || v_.rate == RATE_DECIMATE ? ";" : "");
        if (v_.rate == RATE_DECIMATE) t_ += "        y_valid : out std_logic\n";
        put(t_, "    );\nend entity %s;\n\n", v_.module.c_str());
    }

    // Operand `o` of a node of `bits` bits: the node shifted left, its low
    // bits kept, as the Verilog's sized expressions do.
    std::string operand(const node_operand& o, int bits) const {
        const net_node& x = node(o.node);
        if (x.kind == NODE_CONSTANT) {
            // Constants are shifted, cut to `bits` and sign-extended here, not in the VHDL. A 5
            // shifted by 1 into 4 bits gives 10; with the sign bit 8, (10 ^ 8) - 8 = -6, the value
            // those four bits have. 64 bits are handled apart because a shift by 64 is undefined.
            const unsigned long long shifted = static_cast<unsigned long long>(x.constant) << o.shift;
            const unsigned long long mask = bits >= 64 ? ~0ULL : (1ULL << bits) - 1;
            const unsigned long long low = shifted & mask, sign = bits >= 64 ? 0 : 1ULL << (bits - 1);
            return constant_text(bits >= 64 ? static_cast<long long>(low) : static_cast<long long>((low ^ sign) - sign), bits);
        }
        // Narrowing goes through low_bits because numeric_std's resize keeps the sign bit of a
        // signed value instead of its plain low bits. Taking 0110 to three bits, resize gives 010,
        // while low_bits gives 110, as a sum cut to three bits would.
        if (o.shift == 0) {
            if (x.bits == bits) return x.name;
            return x.bits < bits ? "resize(" + x.name + ", " + std::to_string(bits) + ")"
                                 : "low_bits(" + x.name + ", " + std::to_string(bits) + ")";
        }
        // shift_left keeps the length of its argument and drops what leaves at the top, so the
        // operand is widened first. Six bits shifted by 3 for an 8-bit node are widened to 9,
        // shifted, then cut to 8.
        const int wide = std::max(x.bits + o.shift, bits);
        const std::string shifted =
            "shift_left(resize(" + x.name + ", " + std::to_string(wide) + "), " + std::to_string(o.shift) + ")";
        return wide == bits ? shifted : "low_bits(" + shifted + ", " + std::to_string(bits) + ")";
    }

    // The node's value as a statement of the step (a variable assigned).
    std::string statement(const net_node& x) const {
        const std::string b = std::to_string(x.bits);
        const auto assign = [&](const std::string& e) { return "                " + x.name + " := " + e + ";\n"; };
        switch (x.kind) {
            case NODE_WIRE: return assign(operand(x.a, x.bits));
            case NODE_ADD: return assign(operand(x.a, x.bits) + " + " + operand(x.b, x.bits));
            case NODE_SUBTRACT: return assign(operand(x.a, x.bits) + " - " + operand(x.b, x.bits));
            case NODE_SHIFT_RIGHT:
                return assign("resize(shift_right(" + node(x.a.node).name + ", " + std::to_string(x.shift) + "), " + b + ")");
            case NODE_HIGH_BITS: {
                const net_node& a = node(x.a.node);
                // The slice runs from bit `shift` to the top: 20 bits with a shift of 4 give (19
                // downto 4), 16 bits wide. It still begins with the sign bit, so resize extends it
                // correctly.
                const int width = a.bits - x.shift;
                const std::string slice = a.name + "(" + std::to_string(a.bits - 1) + " downto " + std::to_string(x.shift) + ")";
                if (width == x.bits) return assign(slice);
                return assign(width > x.bits ? "low_bits(" + slice + ", " + b + ")" : "resize(" + slice + ", " + b + ")");
            }
            case NODE_TOWARD_ZERO: {
                // Raised by the constant where negative, before its low bits go.
                const std::string a = operand(x.a, x.bits);
                // Dropping low bits rounds down, so negative values are raised first. With a
                // constant of 15 and four bits dropped later, -17 becomes -2 and then -1, where it
                // would have given -2 without the step. The second assignment sees the first at
                // once because the name is a variable.
                return "                " + x.name + " := " + a + ";\n                if " + x.name + "(" +
                       std::to_string(x.bits - 1) + ") = '1' then\n                    " + x.name + " := " + x.name +
                       " + " + constant_text(x.constant, x.bits) + ";\n                end if;\n";
            }
            case NODE_MULTIPLY: {
                // Finds the fewest bits that hold the constant in two's complement: 5 needs 4
                // bits, -4 needs 3. A numeric_std product is as long as both factors together, so
                // a 20-bit operand times a 4-bit constant gives 24 bits, of which low_bits keeps
                // the node's 20.
                int c = 1;
                while (c < 62 && (x.constant >= (1LL << (c - 1)) || x.constant < -(1LL << (c - 1)))) ++c;
                return assign("low_bits(" + operand(x.a, x.bits) + " * " + constant_text(x.constant, c) + ", " + b + ")");
            }
            case NODE_LIMIT: {
                // A wrapping limit keeps the low bits and lets the value roll over; otherwise it
                // stops at the end of the range. Both helpers need an input at least as wide as
                // the result.
                const net_node& a = node(x.a.node);
                if (x.wrap) return assign(a.bits == x.bits ? a.name : "low_bits(" + a.name + ", " + b + ")");
                return assign("saturated(" + a.name + ", " + b + ")");
            }
            case NODE_CONSTANT: return assign(constant_text(x.constant, x.bits));
            case NODE_SOURCE: break;
        }
        return "";
    }

    // A register's node is a signal or an output port, so architecture() gives it neither a
    // variable nor a statement; its value changes only through the loads at the end of the step.
    bool is_register_node(int k) const {
        return std::any_of(n_.registers.begin(), n_.registers.end(), [&](const net_register& r) { return r.node == k; });
    }

    void architecture() {
        put(t_, "architecture rtl of %s is\n", v_.module.c_str());
        // Both helpers copy v into r first, because a slice such as a(19 downto 4) arrives with
        // its own bounds and r counts from 0 again. In saturated, 9 in eight bits cut to four
        // differs from its sign at bit 3, so the result is 0111, or 7.
        t_ += "    -- The low n bits of v: what a sum of fewer bits keeps.\n"
              "    function low_bits(v : signed; n : natural) return signed is\n"
              "        variable r : signed(v'length - 1 downto 0);\n    begin\n        r := v;\n"
              "        return r(n - 1 downto 0);\n    end function;\n\n"
              "    -- v saturated to n bits: the nearest end of their range where it leaves it.\n"
              "    function saturated(v : signed; n : natural) return signed is\n"
              "        variable r : signed(v'length - 1 downto 0);\n        variable s : signed(n - 1 downto 0);\n"
              "    begin\n        r := v;\n        for k in n - 1 to r'high - 1 loop\n"
              "            if r(k) /= r(r'high) then\n                s := (others => not r(r'high));\n"
              "                s(n - 1) := r(r'high);\n                return s;\n            end if;\n"
              "        end loop;\n        return r(n - 1 downto 0);\n    end function;\n\n";
        // The registers: delays, the pipeline's, the decimator's pair (the
        // outputs are the ports).
        put(t_, "    -- The delays%s, of %d bits (%d of them guard bits) where internal.\n",
            v_.clocking == ARCHITECTURE_PIPELINED ? " and the pipeline's registers" : "", internal_bits(v_.format),
            v_.format.guard_bits);
        for (const net_register& r : n_.registers)
            if (r.kind != REGISTER_OUTPUT)
                put(t_, "    signal %s : signed%s := (others => '0');\n", node(r.node).name.c_str(), range(node(r.node).bits).c_str());
        if (v_.rate == RATE_DECIMATE)
            put(t_, "    -- The pair: x_first its first sample, x_second the second of the pair\n"
                    "    -- before; phase high when the next sample taken is a second.\n"
                    "    signal x_first, x_second : signed%s := (others => '0');\n    signal phase : std_logic := '0';\n",
                range(data_).c_str());
        t_ += "begin\n    process (clk)\n";
        // Every node the step forms, a variable of its width.
        for (std::size_t k = 0; k < n_.nodes.size(); ++k) {
            const net_node& x = n_.nodes[k];
            if (x.kind == NODE_SOURCE || x.kind == NODE_CONSTANT || is_register_node(static_cast<int>(k))) continue;
            put(t_, "        variable %s : signed%s;\n", x.name.c_str(), range(x.bits).c_str());
        }
        // Reset is synchronous and goes ahead of en. The loop below covers the output registers
        // too, so the ports are cleared together with the delays.
        t_ += "    begin\n        if rising_edge(clk) then\n            if rst = '1' then\n";
        for (const net_register& r : n_.registers)
            put(t_, "                %s <= (others => '0');\n", node(r.node).name.c_str());
        // y_valid is assigned outside the test of en, so it falls again after one clock even if en
        // goes low. phase is a signal and is read before it flips: the first sample after rst
        // finds 0 and goes to x_first, the second finds 1 and runs the step.
        if (v_.rate == RATE_DECIMATE)
            t_ += "                x_first <= (others => '0');\n                x_second <= (others => '0');\n"
                  "                phase <= '0';\n                y_valid <= '0';\n            else\n"
                  "                y_valid <= en and phase;\n                if en = '1' then\n"
                  "                    phase <= not phase;\n                    if phase = '1' then\n";
        else
            t_ += "            elsif en = '1' then\n";
        // Variables take their values at once, so a node must come after its operands in the
        // netlist; read earlier, it would still hold the value of the previous step.
        std::string step;
        for (std::size_t k = 0; k < n_.nodes.size(); ++k) {
            const net_node& x = n_.nodes[k];
            if (x.kind == NODE_SOURCE || x.kind == NODE_CONSTANT || is_register_node(static_cast<int>(k))) continue;
            step += statement(x);
        }
        // Signals change only when the process suspends, so the order of these loads does not
        // matter, even where one register feeds another. A register with a negative `next` gets no
        // load here.
        for (const net_register& r : n_.registers)
            if (r.next >= 0) put(step, "                %s <= %s;\n", node(r.node).name.c_str(), node(r.next).name.c_str());
        if (v_.rate == RATE_DECIMATE) {
            // Two levels deeper inside the pair's branches.
            std::string deeper;
            // Relies on every statement ending in a newline: without the last one, find would
            // return npos, end + 1 would wrap to 0 and the loop would start over without end.
            for (std::size_t at = 0; at < step.size();) {
                const std::size_t end = step.find('\n', at);
                deeper += "        " + step.substr(at, end - at + 1);
                at = end + 1;
            }
            t_ += deeper + "                        x_second <= x;\n                    else\n"
                           "                        x_first <= x;\n                    end if;\n                end if;\n";
        } else {
            t_ += step;
        }
        t_ += "            end if;\n        end if;\n    end process;\nend architecture rtl;\n";
    }

    const verilog_design& v_;
    hardware_netlist n_;
    int data_;
    std::string t_;
};

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// `why` gets the first option in this order that stands in the way, and is left untouched when the
// design is supported.
bool vhdl_supports(const verilog_design& v, std::string& why) {
    if (v.clocking == ARCHITECTURE_SERIAL) why = "--architecture serial";
    else if (v.ports != INTERFACE_PLAIN) why = "--interface axis";
    else if (v.channels > 1) why = "--channels";
    else return true;
    return false;
}

// The rules of a VHDL basic identifier: tap_2 passes, while 2tap, tap_ and tap__2 do not. VHDL
// ignores case, so the name is lowered before the comparison and Signal is refused like signal.
bool is_vhdl_name(const std::string& name) {
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0])) || name.back() == '_') return false;
    for (std::size_t k = 0; k < name.size(); ++k) {
        const char c = name[k];
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
        if (c == '_' && k + 1 < name.size() && name[k + 1] == '_') return false;
    }
    const std::string l = lower(name);
    return std::none_of(std::begin(RESERVED), std::end(RESERVED), [&](const char* r) { return l == r; });
}

std::string vhdl_module(const verilog_design& v) { return vhdl_printer(v).text(); }

std::string vhdl_testbench(const bench_design& b, int samples) {
    const std::string& m = b.module;
    const bool strobed = b.rate == RATE_DECIMATE;
    const std::vector<std::string> names = output_registers(b.outputs, b.rate);
    // The word read from a file is whole hexadecimal digits: 18 bits need five digits, so `word`
    // has 20 bits and the bench uses the low 18.
    const int w = b.data_bits, hex = 4 * ((w + 3) / 4);
    std::string t = "-- Self-checking test bench of " + m + ": drives x, rst and en from\n-- " + bench_file(m, "x.mem") +
                    " and " + bench_file(m, "ctrl.mem") +
                    (strobed ? " (bit 2 the edge writes the outputs, bit 1 rst, bit 0 en)" : " (bit 1 rst, bit 0 en)") +
                    ", one clock\n-- edge a line, and checks the output registers" + (strobed ? " and y_valid" : "") +
                    " after every edge\n-- against the bit-true model's.\n\n"
                    "library ieee;\nuse ieee.std_logic_1164.all;\nuse ieee.numeric_std.all;\nuse std.textio.all;\n\n";
    t += "entity tb_" + m + " is\nend entity tb_" + m + ";\n\narchitecture bench of tb_" + m + " is\n"
         "    signal clk, rst, en : std_logic := '0';\n";
    put(t, "    signal x : signed%s := (others => '0');\n", range(w).c_str());
    for (const std::string& n : names) put(t, "    signal %s : signed%s;\n", n.c_str(), range(w).c_str());
    if (strobed) t += "    signal y_valid : std_logic;\n";
    t += "begin\n    dut : entity work." + m + " port map (clk => clk, rst => rst, en => en, x => x";
    for (const std::string& n : names) t += ", " + n + " => " + n;
    if (strobed) t += ", y_valid => y_valid";
    t += ");\n\n    process\n";
    put(t, "        file xs : text open read_mode is \"%s\";\n        file cs : text open read_mode is \"%s\";\n",
        bench_file(m, "x.mem").c_str(), bench_file(m, "ctrl.mem").c_str());
    for (const std::string& n : names)
        put(t, "        file %s_want : text open read_mode is \"%s\";\n", n.c_str(), bench_file(m, (n + ".mem").c_str()).c_str());
    // read_hex goes on until the line has no character left, moving the word up four bits for each
    // digit. Other characters are skipped without a shift, and digits beyond the word's width fall
    // off at the top, so the last ones count.
    put(t, "        variable l : line;\n        variable word : std_logic_vector(%d downto 0);\n"
           "        variable ctrl : std_logic_vector(3 downto 0);\n        variable want : signed%s;\n"
           "        variable errors, i : natural := 0;\n"
           "        -- A line's hexadecimal word, however many digits it has.\n"
           "        procedure read_hex(variable from : inout line; variable v : out std_logic_vector) is\n"
           "            variable c : character;\n            variable ok : boolean;\n"
           "            variable r : unsigned(v'length - 1 downto 0) := (others => '0');\n"
           "            variable d : natural;\n        begin\n            loop\n                read(from, c, ok);\n"
           "                exit when not ok;\n                case c is\n"
           "                    when '0' to '9' => d := character'pos(c) - character'pos('0');\n"
           "                    when 'a' to 'f' => d := character'pos(c) - character'pos('a') + 10;\n"
           "                    when 'A' to 'F' => d := character'pos(c) - character'pos('A') + 10;\n"
           "                    when others => next;\n                end case;\n"
           "                r := shift_left(r, 4) + d;\n            end loop;\n            v := std_logic_vector(r);\n"
           "        end procedure;\n    begin\n",
        hex - 1, range(w).c_str());
    // The inputs change while clk is low and have 5 ns to settle before the rising edge. The
    // outputs are compared 1 ns after it, once the registers have their new values; the 4 ns at
    // the end make the period 10 ns.
    put(t, "        while not endfile(xs) loop\n            readline(xs, l);\n            read_hex(l, word);\n"
           "            x <= signed(word(%d downto 0));\n            readline(cs, l);\n            read_hex(l, ctrl);\n"
           "            rst <= ctrl(1);\n            en <= ctrl(0);\n            wait for 5 ns;\n            clk <= '1';\n"
           "            wait for 1 ns;\n",
        w - 1);
    // An edge with rst high clears y_valid, so bit 1 overrides bit 2 in the expected value.
    if (strobed)
        t += "            if y_valid /= (ctrl(2) and not ctrl(1)) then\n                errors := errors + 1;\n"
             "                report \"edge \" & integer'image(i) & \": y_valid wrong\";\n            end if;\n";
    // One line of each expected file is used for every line of the x file, reset and idle edges
    // included, so the files must keep the same length.
    for (const std::string& n : names)
        put(t,
            "            readline(%s_want, l);\n            read_hex(l, word);\n            want := signed(word(%d downto 0));\n"
            "            if %s /= want then\n                errors := errors + 1;\n"
            "                report \"edge \" & integer'image(i) & \": %s = \" & to_hstring(%s) & \", expected \" & "
            "to_hstring(want);\n            end if;\n",
            n.c_str(), w - 1, n.c_str(), n.c_str(), n.c_str());
    t += "            wait for 4 ns;\n            clk <= '0';\n            i := i + 1;\n        end loop;\n";
    // The count of edges has to match as well: an empty or shortened x file would otherwise end
    // without a difference and report PASS.
    put(t, "        if errors = 0 and i = %d then\n            report \"PASS: \" & integer'image(i) & \" samples\";\n"
           "        else\n            report \"FAIL: \" & integer'image(errors) & \" differences in \" & integer'image(i) & "
           "\" samples\";\n        end if;\n        std.env.finish;\n    end process;\nend architecture bench;\n",
        samples);
    return t;
}

}  // namespace wdf
