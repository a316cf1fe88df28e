// The design with its context as one JSON object (wdf_coeff --json): the
// JSON reader against tables of valid and malformed texts and against
// Python's json module on every code point; the designer's file judged by
// Python against the report beside it; the tools reading it as that report
// with its answers; its refusals and its all-or-nothing write.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "common/json_value.h"
#include "program_runner.h"

namespace wdf {
namespace {

// A shell word holding `text` exactly.
std::string shell_word(const std::string& text) {
    std::string q = "'";
    for (const char ch : text) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

// A value as a compact text of its own, to compare with a table: strings
// with every byte outside printable ASCII as \xNN, numbers as strtod read
// them (%.17g), objects' members in order.
std::string shape(const json_value& v) {
    switch (v.kind) {
        case JSON_NULL: return "null";
        case JSON_BOOLEAN: return v.boolean ? "true" : "false";
        case JSON_NUMBER: {
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", v.number);
            return text;
        }
        case JSON_STRING: {
            std::string s = "\"";
            for (const char c : v.text) {
                const auto b = static_cast<unsigned char>(c);
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\x%02x", b);
                s += b >= 0x20 && b < 0x7f ? std::string(1, c) : std::string(esc);
            }
            return s + "\"";
        }
        case JSON_ARRAY: {
            std::string s = "[";
            for (std::size_t i = 0; i < v.items.size(); ++i) s += (i ? "," : "") + shape(v.items[i]);
            return s + "]";
        }
        case JSON_OBJECT: {
            std::string s = "{";
            for (std::size_t i = 0; i < v.members.size(); ++i)
                s += (i ? "," : "") + v.members[i].name + ":" + shape(v.members[i].value);
            return s + "}";
        }
    }
    return "?";
}

TEST(JsonReader, ReadsEveryKindOfValue) {
    // The UTF-8 of U+00E9, U+20AC and U+1F600 (RFC 3629's own examples'
    // neighbours): C3 A9, E2 82 AC, F0 9F 98 80.
    const struct {
        std::string text, shape;
    } rows[] = {
        {"null", "null"},
        {" \t\r\n true \n", "true"},
        {"false", "false"},
        {"0", "0"},
        {"-0", "-0"},
        {"-12.5e+2", "-1250"},
        {"1E-2", "0.01"},
        {"0.1", "0.10000000000000001"},
        {"1e400", "inf"},
        {"\"\"", "\"\""},
        {R"("\" \\ \/ \b \f \n \r \t")", "\"\" \\ / \\x08 \\x0c \\x0a \\x0d \\x09\""},
        {R"("\u0041\u00e9\u20AC\ud83d\ude00")", "\"A\\xc3\\xa9\\xe2\\x82\\xac\\xf0\\x9f\\x98\\x80\""},
        {"\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\"", "\"\\xc3\\xa9\\xe2\\x82\\xac\\xf0\\x9f\\x98\\x80\""},
        {R"("\u0000x")", "\"\\x00x\""},
        {"[]", "[]"},
        {"{}", "{}"},
        {"[1, [2, [3]], {\"a\": null}]", "[1,[2,[3]],{a:null}]"},
        {"{\"a\": 1, \"b\": [true, false], \"\": \"e\"}", "{a:1,b:[true,false],:\"e\"}"},
        {"{\"a\": 1, \"a\": 2}", "{a:1,a:2}"},
        {std::string(JSON_DEPTH_BOUND, '[') + std::string(JSON_DEPTH_BOUND, ']'),
         std::string(JSON_DEPTH_BOUND, '[') + std::string(JSON_DEPTH_BOUND, ']')},
    };
    for (const auto& row : rows) {
        json_value v;
        json_error e;
        ASSERT_TRUE(parse_json(row.text, v, e)) << row.text << ": " << json_error_text(e);
        EXPECT_EQ(shape(v), row.shape) << row.text;
    }
    // A repeated name: the last, as JavaScript and Python take it.
    json_value v;
    json_error e;
    ASSERT_TRUE(parse_json("{\"a\": 1, \"a\": 2}", v, e));
    ASSERT_NE(v.member("a"), nullptr);
    EXPECT_EQ(v.member("a")->number, 2);
    EXPECT_EQ(v.member("b"), nullptr);
}

TEST(JsonReader, RefusesWhatIsNotJsonByLineAndColumn) {
    const struct {
        std::string text;
        int line, column;
        std::string expected, read;
    } rows[] = {
        {"", 1, 1, "a value (an object, an array, a string, a number, true, false or null)", "the end of the input"},
        {"{\"a\": [1, 2", 1, 12, "',' or ']' after an element", "the end of the input"},
        {"{\"a\": 1", 1, 8, "',' or '}' after a member", "the end of the input"},
        {"\"abc", 1, 5, "a closing '\"'", "the end of the input"},
        {"{} x", 1, 4, "the end of the input after the value", "'x'"},
        {"[1]\n]", 2, 1, "the end of the input after the value", "']'"},
        {"01", 1, 2, "the end of the input after the value", "'1'"},
        {"[1,]", 1, 4, "a value (an object, an array, a string, a number, true, false or null)", "']'"},
        {"{\"a\":1,}", 1, 8, "a member name (a string)", "'}'"},
        {"{\"a\" 1}", 1, 6, "':' after the member name", "'1'"},
        {"{a: 1}", 1, 2, "a member name (a string) or '}'", "'a'"},
        {"'a'", 1, 1, "a value (an object, an array, a string, a number, true, false or null)", "'''"},
        {"tru", 1, 4, "'true'", "the end of the input"},
        {"nul1", 1, 4, "'null'", "'1'"},
        {"-", 1, 2, "a digit of the number", "the end of the input"},
        {"1.", 1, 3, "a digit after the decimal point", "the end of the input"},
        {"1e+", 1, 4, "a digit of the exponent", "the end of the input"},
        {".5", 1, 1, "a value (an object, an array, a string, a number, true, false or null)", "'.'"},
        {"+1", 1, 1, "a value (an object, an array, a string, a number, true, false or null)", "'+'"},
        {R"("a\q")", 1, 3, "an escape \\\" \\\\ \\/ \\b \\f \\n \\r \\t or \\uXXXX", "'\\q'"},
        {R"("\u12g4")", 1, 2, "four hexadecimal digits after \\u", "'\\u12g'"},
        {R"(["\ud800"])", 1, 3, "a low surrogate \\uDC00 to \\uDFFF after the high surrogate", "'\\ud800'"},
        {R"("\ud800\u0041")", 1, 8, "a low surrogate \\uDC00 to \\uDFFF after the high surrogate", "'\\u0041'"},
        {R"("\udc00")", 1, 2, "a character, not a lone low surrogate", "'\\udc00'"},
        {"\"a\tb\"", 1, 3, "a character of a string (a control byte escaped as \\u00XX)", "'\\x09'"},
        {"\"\xff\"", 1, 2, "UTF-8 text", "'\\xff'"},
        {"\"\xc0\xaf\"", 1, 2, "UTF-8 text", "'\\xc0'"},
        {"\"\xed\xa0\x80\"", 1, 2, "UTF-8 text", "'\\xed'"},
        // Columns count characters, not bytes; lines count line feeds.
        {"{\n  \"\xc3\xa9\": [\n    x", 3, 5, "a value (an object, an array, a string, a number, true, false or null)",
         "'x'"},
        {"{\"\xc3\xa9\xc3\xa9\": ?}", 1, 8, "a value (an object, an array, a string, a number, true, false or null)",
         "'?'"},
        {std::string(JSON_DEPTH_BOUND + 1, '['), 1, JSON_DEPTH_BOUND + 1, "at most 64 nested arrays and objects", "'['"},
        {std::string(JSON_DEPTH_BOUND, '[') + "{\"a\": 1}" + std::string(JSON_DEPTH_BOUND, ']'), 1,
         JSON_DEPTH_BOUND + 1, "at most 64 nested arrays and objects", "'{'"},
    };
    for (const auto& row : rows) {
        json_value v;
        json_error e;
        EXPECT_FALSE(parse_json(row.text, v, e)) << row.text;
        EXPECT_EQ(e.line, row.line) << row.text;
        EXPECT_EQ(e.column, row.column) << row.text;
        EXPECT_EQ(e.expected, row.expected) << row.text;
        EXPECT_EQ(e.read, row.read) << row.text;
        EXPECT_EQ(json_error_text(e), "line " + std::to_string(row.line) + ", column " + std::to_string(row.column) +
                                          ": expected " + row.expected + ", read " + row.read)
            << row.text;
    }
}

TEST(JsonWriter, NumbersReadBackExactly) {
    const double rows[] = {0.0, -0.0, 0.1, 1.0 / 3, 0.630925238132477, -0.858389377593994, 8, 48000, 22871.4, 1e-300,
                           5e-324, std::numeric_limits<double>::max(), 0x1.921fb4p+1};
    for (const double v : rows) {
        const std::string text = json_number(v);
        json_value read;
        json_error e;
        ASSERT_TRUE(parse_json(text, read, e)) << text << ": " << json_error_text(e);
        EXPECT_EQ(read.kind, JSON_NUMBER) << text;
        EXPECT_EQ(std::signbit(read.number), std::signbit(v)) << text;
        EXPECT_EQ(read.number, v) << text;
    }
    EXPECT_EQ(json_number(0.1), "0.1");
    EXPECT_EQ(json_number(std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(json_number(std::nan("")), "null");
}

class JsonCodePoints : public ScratchTest {};

// Every code point but the surrogates, escaped by Python as \uXXXX (the
// ones above U+FFFF as surrogate pairs) and raw: the reader gives the very
// UTF-8 bytes Python encodes, and what json_string writes of them Python
// reads back as the same characters.
TEST_F(JsonCodePoints, EveryCodePointAgreesWithPython) {
    const program_result made = run_in(
        dir, "/usr/bin/python3", "",
        "-c " + shell_word("import json\n"
                           "cs = [chr(c) for c in range(0x110000) if not 0xd800 <= c <= 0xdfff]\n"
                           "open('escaped.json', 'w').write(json.dumps(cs, ensure_ascii=True))\n"
                           "open('raw.json', 'wb').write(json.dumps(cs, ensure_ascii=False).encode('utf-8', 'strict'))\n"
                           "open('utf8.bin', 'wb').write(''.join(cs).encode('utf-8'))\n"));
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string utf8 = read_text(dir + "/utf8.bin");
    std::vector<std::string> chars;
    for (const char* file : {"escaped.json", "raw.json"}) {
        json_value v;
        json_error e;
        ASSERT_TRUE(parse_json(read_text(dir + "/" + file), v, e)) << file << ": " << json_error_text(e);
        ASSERT_EQ(v.kind, JSON_ARRAY) << file;
        ASSERT_EQ(v.items.size(), 0x110000u - 0x800u) << file;
        std::string joined;
        for (const json_value& c : v.items) joined += c.text;
        EXPECT_TRUE(joined == utf8) << file;
        if (chars.empty())
            for (const json_value& c : v.items) chars.push_back(c.text);
    }
    std::string written = "[";
    for (std::size_t i = 0; i < chars.size(); ++i) written += (i ? "," : "") + json_string(chars[i]);
    write_text(dir + "/written.json", written + "]");
    const program_result judged = run_in(
        dir, "/usr/bin/python3", "",
        "-c " + shell_word("import json\n"
                           "cs = [chr(c) for c in range(0x110000) if not 0xd800 <= c <= 0xdfff]\n"
                           "assert json.loads(open('written.json', 'rb').read().decode('utf-8', 'strict')) == cs\n"));
    EXPECT_EQ(judged.status, 0) << judged.err;
    // A byte that is no part of UTF-8 is written as U+FFFD, never raw.
    EXPECT_EQ(json_string("a\xff" "b\x01\"\\"), "\"a\xef\xbf\xbd" "b\\u0001\\\"\\\\\"");
}

const char* const RUNNING = "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12";

// The designs the files are made of: every approximation, both responses
// and structures, a word taken as LP and Normal with its note, numbers
// written unlike their shortest form, and one the design ladder made (its
// gammas doubles).
const char* const DESIGNS[] = {
    RUNNING,
    "HP Cheby Normal 1.5 1 8 0.5 40 0.5 10",
    "LP Ellip Birec 1.5 2.5 8 0.01 40 0.5 12",
    "HP Butter Normal 2 0.7 8 3 10 0.5 20",
    "lp Cheby normal 0.1 0.4 1 2 30 1 16",
    "LP Butter Normal 1.0 1.50 8e0 .5 40 0.50 12",
    "LP Ellip Normal 22871.4 23074 48000 0.1 60 1 29",
};

// Python's reading of the file against the report beside it, parsed here
// on its own: every member the same value, each number equal as a double.
const char* const JUDGE = R"(import json, sys
context, report, answers, version = sys.argv[1:5]
c = json.load(open(context, 'rb'))
text = open(report, 'rb').read().decode('ascii')
lines = text.split('\n')
tokens = answers.split()
assert c['program'] == 'wdf_coeff' and c['version'] == version, (c['program'], c['version'])
assert c['answers'] == {'tokens': tokens, 'text': ' '.join(tokens)}, c['answers']
assert c['report'] == text
numbers = [float(t) for t in tokens[3:9]]
assert c['fs'] == numbers[2]
assert c['scheme'] == {'pass_band_edge': numbers[0], 'stop_band_edge': numbers[1], 'sampling_frequency': numbers[2],
                       'pass_band_ripple_db': numbers[3], 'stop_band_attenuation_db': numbers[4],
                       'margin': numbers[5], 'highpass': tokens[0] == 'HP'}, c['scheme']
assert c['response'] == {'The details of the LPF are': 'low-pass', 'The details of the HPF are': 'high-pass'}[lines[0]]
assert c['approximation'] == {'Butterworth': 'Butterworth', 'Chebyshev': 'Chebyshev',
                              'Elliptical': 'elliptic'}[lines[1].split()[-1]]
birec = tokens[2] == 'Birec' and tokens[1] != 'Cheby'
assert c['structure'] == ('bireciprocal' if birec else 'normal')
order = int(float(lines[3]))
assert c['order'] == order
values = lambda prefix: [float(l.split('\t')[1]) for l in lines if l.startswith(prefix) and '=\t' in l]
assert c['gammas'] == values('gamma') and len(c['gammas']) == order
assert c['alphas'] == values('alpha') and len(c['alphas']) == order
assert c['adaptor_types'] == [int(l.split()[-1]) for l in lines if l.startswith('Adaptor ')]
words = [l for l in lines if l.startswith('0.')]
def digits(word):
    out, i = [], 2
    while i < len(word):
        if word[i] == '-':
            out.append(-1); i += 2
        else:
            out.append(int(word[i])); i += 1
    return out
assert c['binary_words'] == [digits(w) for w in words[:order]]
assert c['csd_words'] == [digits(w) for w in words[order:]]
assert c['bits'] == len(c['binary_words'][0])
print('judged')
)";

class ContextJson : public ScratchTest {
protected:
    // The designer with --json x.json beside its answers, piped in.
    program_result design(const std::string& answers, const std::string& args = "--json x.json") {
        return run_in(dir, WDF_COEFF_BIN, answers + "\n", args);
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    // The answers' text as the file holds it, read by this program's reader.
    std::string answers_text(const std::string& file = "x.json") const {
        json_value v;
        json_error e;
        if (!parse_json(read_text(path(file)), v, e) || !v.member("answers") || !v.member("answers")->member("text"))
            return "[no answers text]";
        return v.member("answers")->member("text")->text;
    }
};

// Beside the very report and console of the run without it, the file is
// what Python reads as the report's values, the typed answers and the
// scheme; its answers' text designs the same report again.
TEST_F(ContextJson, FileHoldsTheReportItsValuesAndItsAnswers) {
    for (const char* answers : DESIGNS) {
        SCOPED_TRACE(answers);
        const program_result plain = design(answers, "");
        ASSERT_EQ(plain.status, 0) << plain.err;
        const std::string report_plain = report();
        ASSERT_EQ(unlink(path("Coeff.dat").c_str()), 0);
        const program_result with = design(answers);
        EXPECT_EQ(with.status, 0) << with.err;
        EXPECT_EQ(with.out, plain.out);
        EXPECT_EQ(with.err, plain.err);
        EXPECT_EQ(report(), report_plain);
        const program_result judged =
            run_in(dir, "/usr/bin/python3", "",
                   "-c " + shell_word(JUDGE) + " x.json Coeff.dat " + shell_word(answers) + " " WDF_PROJECT_VERSION);
        EXPECT_EQ(judged.out, "judged\n") << judged.err;

        const std::string text = answers_text();
        EXPECT_EQ(text, answers);
        ASSERT_EQ(unlink(path("Coeff.dat").c_str()), 0);
        const program_result again = run_in(dir, WDF_COEFF_BIN, "", "--answers " + shell_word(text));
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(report(), report_plain);
    }
}

// The layout itself, on the running design (the README's example): the
// members in their order, as a script reads them. Only the version varies.
TEST_F(ContextJson, LayoutMatchesItsGoldenFile) {
    ASSERT_EQ(design(RUNNING).status, 0);
    const auto without_version = [](const std::string& text) {
        const std::size_t at = text.find("\n  \"version\": ");
        return at == std::string::npos ? text : text.substr(0, at) + text.substr(text.find('\n', at + 1));
    };
    const std::string written = read_text(path("x.json"));
    EXPECT_NE(written.find("\n  \"version\": \"" WDF_PROJECT_VERSION "\",\n"), std::string::npos);
    EXPECT_EQ(without_version(written), without_version(golden("context_ellip_lp.json")));
}

// Only what JSON strings carry: a response or structure word with a byte
// that is not UTF-8 (taken as LP or Normal either way) keeps its length
// with '?' for the byte, so the text designs the same report; a control
// byte is escaped and kept.
TEST_F(ContextJson, AnswersJsonCannotCarryAreKeptAsTheSameDesign) {
    const std::string answers = "L\xff Ellip N\x01rmal 1 1.5 8 0.5 40 0.5 12";
    ASSERT_EQ(design(answers).status, 0);
    const std::string written = read_text(path("x.json"));
    EXPECT_NE(written.find("\"tokens\": [\"L?\", \"Ellip\", \"N\\u0001rmal\","), std::string::npos) << written;
    const std::string report_typed = report();
    const std::string text = answers_text();
    EXPECT_EQ(text, "L? Ellip N\x01rmal 1 1.5 8 0.5 40 0.5 12");
    ASSERT_EQ(unlink(path("Coeff.dat").c_str()), 0);
    EXPECT_EQ(run_in(dir, WDF_COEFF_BIN, text + "\n").status, 0);
    EXPECT_EQ(report(), report_typed);
}

// Each tool on the file prints what it prints on the report with
// --answers '<the same answers>', but for the report's name; options typed
// beside it win, --answers too.
TEST_F(ContextJson, ToolsReadItAsTheReportWithItsAnswers) {
    const struct {
        const char* answers;
        const char* program;
        std::string args;  // beside the file, and beside Coeff.dat --answers
    } rows[] = {
        {RUNNING, WDF_RESPONSE_BIN, ""},
        {RUNNING, WDF_RESPONSE_BIN, "--min-bits --json -"},
        {RUNNING, WDF_RESPONSE_BIN, "--ripple 0.1 --atten 45"},
        {"HP Cheby Normal 1.5 1 8 0.5 40 0.5 10", WDF_RESPONSE_BIN, "--min-bits"},
        {"lp Cheby normal 0.1 0.4 1 2 30 1 16", WDF_RESPONSE_BIN, "--min-bits"},
        {"LP Ellip Birec 1.5 2.5 8 0.01 40 0.5 12", WDF_RESPONSE_BIN, "--min-bits --json -"},
        {RUNNING, WDF_RTL_BIN, ""},
        {"LP Ellip Birec 1.5 2.5 8 0.01 40 0.5 12", WDF_RTL_BIN, "--data-bits auto --quantize round"},
        {"HP Butter Normal 2 0.7 8 3 10 0.5 20", WDF_RTL_BIN, "--data-bits 12 --output both"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.answers) + " | " + row.program + " " + row.args);
        ASSERT_EQ(design(row.answers).status, 0);
        const program_result on_file = run_in(dir, row.program, "", "x.json " + row.args);
        const program_result on_report =
            run_in(dir, row.program, "", "Coeff.dat --answers " + shell_word(row.answers) + " " + row.args);
        EXPECT_EQ(on_file.status, on_report.status);
        ASSERT_FALSE(on_report.out.empty());
        // The report's name, as the first line and the JSON's member give it.
        std::string expected = on_report.out;
        for (const auto& [from, to] : {std::make_pair("Coeff.dat: ", "x.json: "),
                                       std::make_pair("\"report\": \"Coeff.dat\"", "\"report\": \"x.json\"")}) {
            const std::size_t at = expected.find(from);
            if (at != std::string::npos) expected.replace(at, std::strlen(from), to);
        }
        EXPECT_EQ(on_file.out, expected);
        EXPECT_EQ(on_file.err, on_report.err);
    }
    // Answers typed beside the file are the ones judged: those of a stricter
    // scheme for the same design.
    ASSERT_EQ(design(RUNNING).status, 0);
    const std::string stricter = "LP Ellip Normal 1 1.5 8 0.5 60 0.5 12";
    const program_result typed = run_in(dir, WDF_RESPONSE_BIN, "", "x.json --answers " + shell_word(stricter));
    const program_result on_report = run_in(dir, WDF_RESPONSE_BIN, "", "--answers " + shell_word(stricter));
    EXPECT_EQ(typed.status, 1);
    EXPECT_EQ(typed.status, on_report.status);
    EXPECT_EQ(typed.out.substr(typed.out.find('\n')), on_report.out.substr(on_report.out.find('\n')));
    // --against takes a file too.
    EXPECT_EQ(run_in(dir, WDF_RESPONSE_BIN, "", "x.json --svg p.svg --against x.json").status, 0);
}

// A file that is no context, or holds no report or answers a tool can
// read, is refused in one line naming it: the JSON's fault by line and
// column, a missing member by name, the report's fault by its line.
TEST_F(ContextJson, BrokenFilesAreRefusedInOneLineNamingThem) {
    ASSERT_EQ(design(RUNNING).status, 0);
    const std::string good = read_text(path("x.json"));
    const std::string report_text = report();
    const auto with_report = [&](const std::string& text) {
        const std::size_t at = good.find("  \"report\": ");
        return good.substr(0, at) + "  \"report\": " + json_string(text) + "\n}\n";
    };
    const std::string edited = report_text.substr(0, report_text.find("gamma2=")) + "gamma7=" +
                               report_text.substr(report_text.find("gamma2=") + 7);
    const struct {
        std::string text, message;
    } rows[] = {
        {good.substr(0, good.find("0.630925238132477") + 17),
         "x.json: line 12, column 31: expected ',' or ']' after an element, read the end of the input"},
        {good + "\n x", "x.json: line 32, column 2: expected the end of the input after the value, read 'x'"},
        {"{\"report\": 5, \"answers\": {\"text\": \"a\"}}",
         "x.json: expected a member \"report\" holding the report's text (a string), read a number"},
        {"{\"answers\": {\"text\": \"a\"}}",
         "x.json: expected a member \"report\" holding the report's text (a string), read none"},
        {"{\"report\": " + json_string(report_text) + "}",
         "x.json: expected a member \"answers\" holding \"text\", the ten answers the design was made from (a "
         "string), read none"},
        {"{\"report\": " + json_string(report_text) + ", \"answers\": \"" + RUNNING + "\"}",
         "x.json: expected a member \"answers\" holding \"text\", the ten answers the design was made from (a "
         "string), read a string"},
        {"{\"report\": " + json_string(report_text) + ", \"answers\": {\"text\": \"\"}}",
         "x.json: expected a member \"answers\" holding \"text\", the ten answers the design was made from (a "
         "string), read an empty string"},
        {with_report(edited), "x.json: \"report\": line 8: expected 'gamma2=<tab><number>', read "
                              "'gamma7=\\x090.793997108936310'"},
        {with_report(""), "x.json: \"report\": line 1: expected 'The details of the LPF are' or 'The details of the "
                          "HPF are', read the end of the report"},
        {with_report("The details of the LPF are\nError in Filter specifications\nThe structure type of each adaptor "
                     "are\nThe alpha coefficients are \nThe alpha coefficients in binary are \nThe alpha "
                     "coefficients in CSD are \n"),
         "x.json: the report holds no design (Error in Filter specifications)"},
    };
    for (const auto& row : rows) {
        write_text(path("x.json"), row.text);
        for (const char* program : {WDF_RESPONSE_BIN, WDF_RTL_BIN}) {
            const std::string name = program == std::string(WDF_RESPONSE_BIN) ? "wdf_response" : "wdf_rtl";
            const program_result r = run_in(dir, program, "", "x.json");
            EXPECT_EQ(r.status, 2) << row.message;
            EXPECT_EQ(r.out, "") << row.message;
            EXPECT_EQ(r.err, name + ": " + row.message + "\n");
        }
    }
    // Answers the designer would refuse are refused as --answers refuses them.
    write_text(path("x.json"), "{\"report\": " + json_string(report_text) +
                                   ", \"answers\": {\"text\": \"LP Butter Normal 1 1.5 8 0.5 40 0.5 12\"}}");
    const program_result other = run_in(dir, WDF_RTL_BIN, "", "x.json");
    EXPECT_EQ(other.status, 2);
    EXPECT_EQ(other.err, "wdf_rtl: --answers: expected the answers of the report's design (elliptic low-pass), read "
                         "Butterworth low-pass answers\n");
}

// --json and --answers in either order and either form; a file that would
// be the report, or the answers read, is refused before the dialogue.
TEST_F(ContextJson, CommandLine) {
    ASSERT_EQ(design(RUNNING).status, 0);
    const std::string written = read_text(path("x.json"));
    write_text(path("answers.txt"), std::string(RUNNING) + "\n");
    for (const std::string args : {"--answers answers.txt --json y.json", "--json=y.json --answers=answers.txt",
                                   "--json y.json --answers answers.txt"}) {
        ASSERT_EQ(run_in(dir, WDF_COEFF_BIN, "", args).status, 0) << args;
        EXPECT_EQ(read_text(path("y.json")), written) << args;
        ASSERT_EQ(unlink(path("y.json").c_str()), 0);
    }
    ASSERT_EQ(symlink("Coeff.dat", path("link.json").c_str()), 0);
    ASSERT_EQ(link(path("Coeff.dat").c_str(), path("hard.json").c_str()), 0);
    const std::string earlier = report();
    const std::string usage = "usage: wdf_coeff [--help] [--version] [--answers A] [--json FILE] [< answers]\n";
    const struct {
        std::string args, err;
    } rows[] = {
        {"--json Coeff.dat", "wdf_coeff: --json: expected a file other than the report Coeff.dat, read 'Coeff.dat'\n"},
        {"--json=./Coeff.dat",
         "wdf_coeff: --json: expected a file other than the report Coeff.dat, read './Coeff.dat'\n"},
        {"--json link.json", "wdf_coeff: --json: expected a file other than the report Coeff.dat, read 'link.json'\n"},
        {"--json hard.json", "wdf_coeff: --json: expected a file other than the report Coeff.dat, read 'hard.json'\n"},
        {"--answers answers.txt --json answers.txt",
         "wdf_coeff: --json: expected a file other than the answers it reads, read 'answers.txt'\n"},
        {"--json", "wdf_coeff: --json: expected a file name, read nothing\n"},
        {"--json=", "wdf_coeff: --json: expected a file name, read ''\n"},
        {"--json -", "wdf_coeff: --json: expected a file name (standard output holds the prompts), read '-'\n"},
        {"--json y.json --answers=", "wdf_coeff: --answers: expected the ten answers, a file of them or - for "
                                     "standard input, read ''\n"},
        {"--json y.json extra", "wdf_coeff: argument: expected --answers A beside --json FILE, read 'extra'\n" + usage},
        {"--help --json y.json", "wdf_coeff: argument: expected --answers A beside --json FILE, read '--help'\n" + usage},
        // Without --json, as ever but for the usage line.
        {"--jsonx y.json", "wdf_coeff: argument: expected --help, --version, --answers A or none, read '--jsonx'\n" + usage},
    };
    for (const auto& row : rows) {
        const program_result r = run_in(dir, WDF_COEFF_BIN, std::string(RUNNING) + "\n", row.args);
        EXPECT_EQ(r.status, 2) << row.args;
        EXPECT_EQ(r.out, "") << row.args;
        EXPECT_EQ(r.err, row.err) << row.args;
        EXPECT_EQ(report(), earlier) << row.args;
        EXPECT_FALSE(exists(path("y.json"))) << row.args;
    }
    const program_result help = run_in(dir, WDF_COEFF_BIN, "", "--help");
    EXPECT_EQ(help.out.rfind(usage, 0), 0u);
    EXPECT_NE(help.out.find("--json FILE also writes"), std::string::npos);
}

// The file and the report are replaced together or not at all: a write of
// either that fails leaves both earlier files as they were, with the
// system's reason; a design that is refused, or names no approximation,
// writes no file.
TEST_F(ContextJson, FailedWriteLeavesTheEarlierFiles) {
    ASSERT_EQ(design("HP Cheby Normal 1.5 1 8 0.5 40 0.5 10").status, 0);
    const std::string earlier_report = report(), earlier_json = read_text(path("x.json"));
    ASSERT_EQ(mkdir(path("dir.json").c_str(), 0755), 0);
    const struct {
        std::string args, prefix, err;
    } rows[] = {
        // The report (about 1 kB) fits a limit of 2 kB, its context does not.
        {"--json x.json", "ulimit -f 4;", "wdf_coeff: cannot write x.json: File too large\n"},
        {"--json missing/x.json", "", "wdf_coeff: cannot write missing/x.json: No such file or directory\n"},
        {"--json dir.json", "", "wdf_coeff: cannot write dir.json: Is a directory\n"},
        {"--json /dev/full", "", "wdf_coeff: cannot write /dev/full: No space left on device\n"},
    };
    for (const auto& row : rows) {
        const program_result r = run_in(dir, WDF_COEFF_BIN, std::string(RUNNING) + "\n", row.args, row.prefix);
        EXPECT_EQ(r.status, 1) << row.args;
        EXPECT_EQ(r.err, row.err) << row.args;
        EXPECT_EQ(report(), earlier_report) << row.args;
        EXPECT_EQ(read_text(path("x.json")), earlier_json) << row.args;
        EXPECT_EQ(leftovers(), (std::vector<std::string>{"dir.json", "x.json"})) << row.args;
    }
    for (const char* answers : {"LP Ellip Normal 1 1.5 8 0.5 0.2 0.5 12", "LP butter Normal 1 1.5 8 0.5 40 0.5 12"}) {
        const program_result r = design(answers, "--json y.json");
        EXPECT_EQ(r.status, 1) << answers;
        EXPECT_FALSE(exists(path("y.json"))) << answers;
    }
}

}  // namespace
}  // namespace wdf
