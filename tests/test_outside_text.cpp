// Names from outside (a report's path, an --against path) reach no output
// raw: a newline in a name cannot put code into the Verilog, an escape
// sequence cannot reach the terminal, and the SVG and the JSON stay well
// formed whatever bytes a name holds. Python's own UTF-8, XML and JSON
// readers judge the files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_runner.h"

namespace wdf {
namespace {

struct hostile_name {
    const char* what;
    std::string name;
};

const std::vector<hostile_name>& hostile_names() {
    static const std::vector<hostile_name> names = {
        {"Verilog after a newline", "r\nmodule evil; initial $display(\"INJECTED\"); endmodule\n`define JUNK"},
        {"terminal escapes", "r\x1b]0;title\x07\x1b[31mred\r.dat"},
        {"XML and JSON specials", "R&D <x> \"q\" 'a' \\ .dat"},
        {"markup", "c<img src=x onerror=alert(1)>.dat"},
        {"bytes that are not UTF-8", "r\xff\xfe\xc3.dat"},
        {"a C1 control in UTF-8", "r\xc2\x9b" "31m.dat"},
        {"a tab", "a\tb.dat"},
    };
    return names;
}

// A shell word holding `text` exactly.
std::string quoted(const std::string& text) {
    std::string q = "'";
    for (const char ch : text) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

// The independent judge: every file of `kind` (text: UTF-8 whose only
// control is the line feed; xml and json: that, and parsed) passes.
void expect_clean(const std::string& dir, const std::string& kind, const std::string& file, const std::string& what) {
    const program_result r = run_in(
        dir, "/usr/bin/python3", "",
        "-c " +
            quoted("import sys, json, xml.dom.minidom\n"
                   "kind, name = sys.argv[1], sys.argv[2]\n"
                   "text = open(name, 'rb').read().decode('utf-8')\n"
                   "bad = [c for c in text if (ord(c) < 32 and c != '\\n') or 127 <= ord(c) < 160]\n"
                   "assert not bad, repr(bad)\n"
                   "if kind == 'xml': xml.dom.minidom.parseString(text.encode('utf-8'))\n"
                   "if kind == 'json': json.loads(text)\n") +
            " " + kind + " " + quoted(file));
    EXPECT_EQ(r.status, 0) << what << ": " << file << "\n" << r.err;
}

class OutsideText : public ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        ASSERT_EQ(run_coeff(dir, "LP Ellip Birec 1.5 2.5 8 0.01 40 0.5 12\n").status, 0);
        write_text(dir + "/d.txt", "LP Ellip Birec 1.5 2.5 8 0.01 40 0.5 12\n");
    }
    // Runs `program` with `args`; its streams go to files the judge reads.
    program_result run(const char* program, const std::string& args) {
        const program_result r = run_in(dir, program, "", args);
        write_text(dir + "/out.txt", r.out);
        write_text(dir + "/err.txt", r.err);
        return r;
    }
};

// Every Verilog writer: the name's text only ever inside a comment.
TEST_F(OutsideText, ANameReachesTheVerilogOnlyAsOneCommentLine) {
    for (const hostile_name& h : hostile_names()) {
        write_text(dir + "/" + h.name, report());
        for (const char* options : {"", "--architecture pipelined", "--architecture serial", "--interface axis",
                                    "--rate decimate", "--rate interpolate --architecture serial"}) {
            SCOPED_TRACE(std::string(h.what) + " " + options);
            const program_result r = run(WDF_RTL_BIN, quoted(h.name) + " " + options + " --verilog m.v --testbench tb");
            ASSERT_EQ(r.status, 0) << r.err;
            expect_clean(dir, "text", "m.v", h.what);
            expect_clean(dir, "text", "tb/wdf_lattice.v", h.what);
            const std::string module = read_text(dir + "/m.v");
            std::size_t from = 0;
            while (from < module.size()) {
                std::size_t end = module.find('\n', from);
                if (end == std::string::npos) end = module.size();
                const std::string line = module.substr(from, end - from);
                if (line.find("evil") != std::string::npos || line.find("JUNK") != std::string::npos) {
                    EXPECT_EQ(line.compare(0, 3, "// "), 0) << line;
                }
                from = end + 1;
            }
            if (*options != '\0') continue;
            // The bench of the direct module in Icarus: no code of the name runs.
            const std::string log =
                run_in(dir, "/bin/sh", "", "-c " + quoted("cd tb && iverilog -g2005 -o sim *.v && vvp -n sim")).out;
            EXPECT_NE(log.find("PASS: "), std::string::npos) << log;
            EXPECT_EQ(log.find("INJECTED"), std::string::npos) << log;
        }
    }
}

// The summaries and the messages of both tools, the SVG and the JSON.
TEST_F(OutsideText, ANameReachesTheTerminalTheSvgAndTheJsonEscaped) {
    for (const hostile_name& h : hostile_names()) {
        SCOPED_TRACE(h.what);
        write_text(dir + "/" + h.name, report());
        program_result r = run(WDF_RTL_BIN, quoted(h.name) + " --data-bits 8");
        EXPECT_EQ(r.status, 0) << r.err;
        expect_clean(dir, "text", "out.txt", h.what);
        r = run(WDF_RESPONSE_BIN, quoted(h.name) + " --answers d.txt --against " + quoted(h.name) +
                                      " --svg p.svg --json p.json");
        EXPECT_EQ(r.status, 0) << r.err;
        expect_clean(dir, "text", "out.txt", h.what);
        expect_clean(dir, "xml", "p.svg", h.what);
        expect_clean(dir, "json", "p.json", h.what);
        r = run(WDF_RESPONSE_BIN, quoted(h.name) + " --answers d.txt --json -");
        expect_clean(dir, "json", "out.txt", h.what);
        // A name that is not there, in every tool's messages.
        for (const char* program : {WDF_RTL_BIN, WDF_RESPONSE_BIN}) {
            r = run(program, quoted(h.name + ".missing"));
            EXPECT_EQ(r.status, 2);
            EXPECT_NE(r.err, "");
            expect_clean(dir, "text", "err.txt", h.what);
        }
        r = run(WDF_RTL_BIN, quoted(h.name) + " --verilog " + quoted("no such dir/" + h.name));
        EXPECT_EQ(r.status, 2);
        expect_clean(dir, "text", "err.txt", h.what);
    }
}

// A name that is printable UTF-8 is shown as it is.
TEST_F(OutsideText, APrintableUtf8NameIsShownAsItIs) {
    const std::string name = "Filtre \xc3\xa9t\xc3\xa9 \xe2\x82\xac.dat";
    write_text(dir + "/" + name, report());
    const program_result r = run(WDF_RTL_BIN, quoted(name) + " --data-bits 8");
    EXPECT_EQ(r.out.compare(0, name.size() + 2, name + ": "), 0) << r.out;
    const std::string json = run(WDF_RESPONSE_BIN, quoted(name) + " --answers d.txt --json -").out;
    EXPECT_NE(json.find("\"report\": \"" + name + "\""), std::string::npos) << json;
}

}  // namespace
}  // namespace wdf
