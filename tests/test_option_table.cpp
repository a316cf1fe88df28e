// The option table's parser, expectations and help lines on a small table of
// their own, and the rules of a tolerance scheme both tools share.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "common/messages.h"
#include "common/option_table.h"
#include "common/scheme_rules.h"

namespace wdf {
namespace {

// Runs the option parser on a small table and compares the filled record, the error text and the
// help text exactly. The table's entries point at members of a demo record, and a helper turns one
// string into an argument vector, parses it and returns the status, the record and the captured
// error stream. The last test uses neither table nor helper: it gives tolerance schemes straight
// to the rule checker and looks at which fault comes back first.
struct demo_options {
    const char* operand;
    bool on;
    double number;
    int whole, choice;
    const char* file;
};

// A choice is stored as its index in this array, so "second" gives 1.
const char* const DEMO_NAMES[] = {"first", "second", "third"};
const char* const TWO_NAMES[] = {"yes", "no"};

// Each entry ties an option to the member its value is written to. The order counts: the help text
// follows it, and a test below takes the choice entry as index 3. The null help of --whole keeps
// it out of the help text while it still parses.
constexpr option_entry<demo_options> DEMO_ENTRIES[] = {
    flag_option("--on", "-o", &demo_options::on, "a flag\n"),
    number_option("--number", &demo_options::number, "X", "a number, its help\nover two lines\n"),
    whole_option("--whole", &demo_options::whole, 3, 12, "N", nullptr),
    choice_option("--choice-of-three", &demo_options::choice, DEMO_NAMES, "NAME", "one of three\n"),
    file_option("--file", &demo_options::file, "FILE", "a file\n"),
};

// The 15 is the column where help text starts. "  --file FILE" fills 13 places and is padded by
// two; "  --choice-of-three NAME" fills 24, runs past the column and gets two spaces instead.
constexpr option_table<demo_options> DEMO_TABLE{
    "demo", DEMO_ENTRIES, static_cast<int>(std::size(DEMO_ENTRIES)), &demo_options::operand,
    "usage: demo [--on]\n", "A demonstration.\n", 15, "The end.\n"};

// The parser on `args` (split at spaces): its status, the record (whose
// texts are not to be read after the return) and the error text.
struct parse_result {
    bool ok;
    demo_options o;
    std::string err;
};

parse_result parse(const std::string& args) {
    // Stands in the place of the program name, argv[0]; the split words follow it.
    std::vector<std::string> words{"demo"};
    // At the last word find gives npos: substr then takes the rest, and at jumps to the end to
    // stop the loop. Empty args add no word, and two spaces in a row would add an empty one.
    for (std::size_t at = 0; at < args.size();) {
        const std::size_t space = args.find(' ', at);
        words.push_back(args.substr(at, space == std::string::npos ? space : space - at));
        at = space == std::string::npos ? args.size() : space + 1;
    }
    // The pointers are taken only once words is complete, since a later push_back could move the
    // strings and leave them dangling.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    // Start values that no row passes as an option, so a field the parser did not touch can be
    // told from one it set.
    parse_result r{false, demo_options{"default", false, -1, -1, -1, nullptr}, ""};
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* err = open_memstream(&text, &size);
    r.ok = parse_options(DEMO_TABLE, static_cast<int>(argv.size()), argv.data(), r.o, err);
    // The text and size of a memory stream are final only after the close. The buffer then belongs
    // to the caller, who copies it before freeing it.
    std::fclose(err);
    r.err.assign(text, size);
    std::free(text);
    return r;
}

TEST(OptionTable, BothFormsFillTheSameFields) {
    // The rows take in both ends of the range 3 to 12, which are allowed, and "3.0", which counts
    // as whole because its value is; 4.5 is refused in the next test.
    struct {
        std::string spaced, equals;
    } const rows[] = {
        {"--number 2.5", "--number=2.5"},
        {"--whole 12", "--whole=12"},
        {"--whole 3", "--whole=3.0"},
        {"--choice-of-three third", "--choice-of-three=third"},
        {"--on --whole 7", "-o --whole=7"},
    };
    for (const auto& row : rows) {
        const parse_result a = parse(row.spaced), b = parse(row.equals);
        ASSERT_TRUE(a.ok) << row.spaced << ": " << a.err;
        ASSERT_TRUE(b.ok) << row.equals << ": " << b.err;
        // The operand and file fields are not compared: they may point into argument strings that
        // ended with parse.
        EXPECT_EQ(a.o.on, b.o.on) << row.equals;
        EXPECT_EQ(a.o.number, b.o.number) << row.equals;
        EXPECT_EQ(a.o.whole, b.o.whole) << row.equals;
        EXPECT_EQ(a.o.choice, b.o.choice) << row.equals;
    }
    // Several options in one call, in another order than the table's, with a negative value after
    // the equals sign.
    const parse_result r = parse("--number=-0.5 --choice-of-three second --whole 4 --on");
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.o.number, -0.5);
    EXPECT_EQ(r.o.choice, 1);
    EXPECT_EQ(r.o.whole, 4);
    EXPECT_TRUE(r.o.on);
    // Readable after the return because no operand was given: the pointer is still the literal
    // that parse started with.
    EXPECT_STREQ(r.o.operand, "default");
}

TEST(OptionTable, RefusalsNameTheOptionAndTheRangeOfItsEntry) {
    // Pairs that differ on purpose: "--on=1" is a known flag given a value it does not take, while
    // "-o=1" matches no option at all, since the short form has no equals form. "a b" fails at the
    // second operand, the first being accepted.
    struct {
        std::string args, err;
    } const rows[] = {
        {"--whole 13", "demo: --whole: expected a whole number from 3 to 12, read '13'\n"},
        {"--whole=2", "demo: --whole: expected a whole number from 3 to 12, read '2'\n"},
        {"--whole 4.5", "demo: --whole: expected a whole number from 3 to 12, read '4.5'\n"},
        {"--whole", "demo: --whole: expected a whole number from 3 to 12, read nothing\n"},
        {"--on=1", "demo: --on: expected no value, read '1'\n"},
        {"--number=", "demo: --number: expected a finite number, read ''\n"},
        {"--number inf", "demo: --number: expected a finite number, read 'inf'\n"},
        {"--choice-of-three fourth", "demo: --choice-of-three: expected first, second or third, read 'fourth'\n"},
        {"--file=", "demo: --file: expected a file name, read ''\n"},
        {"--nope=1", "demo: option: expected one listed by --help, read '--nope=1'\n"},
        {"-o=1", "demo: option: expected one listed by --help, read '-o=1'\n"},
        {"a b", "demo: report file: expected one file only, read 'b'\n"},
    };
    for (const auto& row : rows) {
        const parse_result r = parse(row.args);
        EXPECT_FALSE(r.ok) << row.args;
        // The whole error text is compared, newline included, so a second message after the first
        // would fail.
        EXPECT_EQ(r.err, row.err) << row.args;
    }
}

TEST(OptionTable, ExpectationsListTheNamesOfAChoice) {
    // The rule is copied out of a temporary entry, and its names are in a static array, so it
    // stays valid. Two names show the wording without a comma.
    const option_rule two = choice_option("--answer", &demo_options::choice, TWO_NAMES, "A", nullptr).rule;
    EXPECT_EQ(option_expectation(two), "yes or no");
    EXPECT_EQ(option_expectation(DEMO_ENTRIES[3].rule), "first, second or third");
}

TEST(OptionTable, UsageAlignsEveryEntrysLinesAtTheColumn) {
    // A label short of the column is padded to it, one that reaches it gets
    // two spaces; an entry without lines is left out.
    EXPECT_EQ(usage_text(DEMO_TABLE),
              "usage: demo [--on]\n"
              "\n"
              "A demonstration.\n"
              "\n"
              "  --on, -o     a flag\n"
              "  --number X   a number, its help\n"
              "               over two lines\n"
              "  --choice-of-three NAME  one of three\n"
              "  --file FILE  a file\n"
              "\n"
              "The end.\n");
}

// The rules on schemes whose faults are known: the quantity, the expected
// text and the first limit.
TEST(SchemeRules, FirstBrokenRuleOfThePartsAsked) {
    // No comparison with a NaN holds, so an edge check must ask whether the value lies inside its
    // range; asking whether it lies outside would let NaN pass. Where the edges are not asked for,
    // the same NaN must go unnoticed.
    const double nan = std::nan("");
    struct {
        const char* what;
        tolerance n;  // pass, stop, sampling, ripple, attenuation, high-pass
        // A mask of the parts to check. Faults in parts left out do not count.
        unsigned parts;
        bool holds;
        scheme_quantity quantity;
        const char* expected;
        // The bound that was broken: 4 is half the sampling of 8 and is itself excluded, 1 is the
        // pass edge, and 0.5 the ripple that an attenuation of 0.4 fails to exceed.
        double limit1;
    } const rows[] = {
        {"a low-pass", {1, 1.5, 8, 0.5, 40, false}, SCHEME_ALL_PARTS, true, SCHEME_SAMPLING, nullptr, 0},
        {"a high-pass", {1.5, 1, 8, 0.5, 40, true}, SCHEME_ALL_PARTS, true, SCHEME_SAMPLING, nullptr, 0},
        {"no sampling", {1, 1.5, 0, 0.5, 40, false}, SCHEME_ALL_PARTS, false, SCHEME_SAMPLING, EXPECT_POSITIVE, 0},
        {"pass at half", {4, 1.5, 8, 0.5, 40, false}, SCHEME_ALL_PARTS, false, SCHEME_PASS_EDGE, EXPECT_BELOW_NYQUIST, 4},
        {"stop at 0", {1, 0, 8, 0.5, 40, true}, SCHEME_ALL_PARTS, false, SCHEME_STOP_EDGE, EXPECT_BELOW_NYQUIST, 4},
        {"low-pass stop below", {1, 0.5, 8, 0.5, 40, false}, SCHEME_ALL_PARTS, false, SCHEME_STOP_EDGE,
         EXPECT_ABOVE_PASS_EDGE, 1},
        {"high-pass stop above", {1, 1.5, 8, 0.5, 40, true}, SCHEME_ALL_PARTS, false, SCHEME_STOP_EDGE,
         EXPECT_BELOW_PASS_EDGE, 1},
        {"no ripple", {1, 1.5, 8, 0, 40, false}, SCHEME_ALL_PARTS, false, SCHEME_RIPPLE, EXPECT_POSITIVE, 0},
        {"attenuation below ripple", {1, 1.5, 8, 0.5, 0.4, false}, SCHEME_ALL_PARTS, false, SCHEME_ATTENUATION,
         EXPECT_ABOVE_RIPPLE, 0.5},
        {"edges not asked", {nan, nan, 8, 0.5, 40, false}, SCHEME_SAMPLING_PART | SCHEME_FIGURES_PART, true,
         SCHEME_SAMPLING, nullptr, 0},
        {"an edge not a number", {nan, 1.5, 8, 0.5, 40, false}, SCHEME_EDGES_PART, false, SCHEME_PASS_EDGE,
         EXPECT_BELOW_NYQUIST, 4},
        {"edges before figures", {1, 0.5, 8, 0, 0, false}, SCHEME_ALL_PARTS, false, SCHEME_STOP_EDGE,
         EXPECT_ABOVE_PASS_EDGE, 1},
    };
    for (const auto& row : rows) {
        scheme_fault f{};
        EXPECT_EQ(check_scheme_rules(row.n, row.parts, f), row.holds) << row.what;
        // A scheme that holds reports no fault, so the last three columns of such rows are only
        // fillers.
        if (row.holds) continue;
        EXPECT_EQ(f.quantity, row.quantity) << row.what;
        // Compared as text, so the checker need not return the same pointer as the row's constant.
        EXPECT_STREQ(f.expected, row.expected) << row.what;
        EXPECT_EQ(f.limit1, row.limit1) << row.what;
    }
}

}  // namespace
}  // namespace wdf
