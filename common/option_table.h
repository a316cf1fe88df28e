// A tool's command line as one table: each option's name, kind, range or
// choices, the field of the tool's options it fills and its lines of --help.
// One parser reads every tool's arguments from its table ("--opt value" and
// "--opt=value" alike), and the usage text and the refusals' expectations
// come from the same entries, so a range is written once.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

namespace wdf {

enum option_kind : int {
    OPTION_FLAG,       // no value
    OPTION_NUMBER,     // a finite number
    OPTION_WHOLE,      // a whole number within the entry's range
    OPTION_CHOICE,     // one of the entry's names, stored as its index
    OPTION_FILE,       // a file name (not empty)
    OPTION_DIRECTORY,  // a directory name (not empty)
    OPTION_TEXT,       // any text but the empty one that the entry's check accepts
};

// An entry apart from the field it fills.
struct option_rule {
    const char* name;        // "--fs"
    const char* alias;       // a second spelling ("-h"), or null
    option_kind kind;
    const char* value_name;  // what --help calls the value ("F"), or null
    int low, high;           // OPTION_WHOLE: the range
    const char* word;        // OPTION_WHOLE: a word taken for low - 1 ("auto"), or null
    const char* const* choices;  // OPTION_CHOICE: the names, in the order of their indices
    int choice_count;
    const char* expected;         // null: the kind's own expectation
    bool (*accept)(const char*);  // OPTION_TEXT: the further check, or null
    // The lines of --help beside the name, each ending in a line feed, as
    // printed but for their indentation; null where another entry's lines
    // tell of this one.
    const char* help;
};

// A value read for an entry.
struct option_value {
    double number;
    int whole;  // OPTION_WHOLE, OPTION_CHOICE
    const char* text;
};

template <class Options>
struct option_entry {
    option_rule rule;
    bool Options::*flag;
    double Options::*number;
    int Options::*whole;         // OPTION_WHOLE, OPTION_CHOICE
    const char* Options::*text;  // OPTION_FILE, OPTION_DIRECTORY, OPTION_TEXT
};

template <class Options>
struct option_table {
    const char* program;
    const option_entry<Options>* entries;
    int count;
    const char* Options::*operand;  // the one argument that is not an option (the report)
    const char* synopsis;           // the usage lines
    const char* about;              // the paragraph under them
    int help_column;                // where the options' lines of --help start
    const char* after;              // what follows the options' lines
};

// The entries, one constructor a kind.
template <class O>
constexpr option_entry<O> flag_option(const char* name, const char* alias, bool O::*field, const char* help) {
    return {{name, alias, OPTION_FLAG, nullptr, 0, 0, nullptr, nullptr, 0, nullptr, nullptr, help}, field, nullptr, nullptr,
            nullptr};
}
template <class O>
constexpr option_entry<O> number_option(const char* name, double O::*field, const char* value_name, const char* help) {
    return {{name, nullptr, OPTION_NUMBER, value_name, 0, 0, nullptr, nullptr, 0, nullptr, nullptr, help}, nullptr, field,
            nullptr, nullptr};
}
template <class O>
constexpr option_entry<O> whole_option(const char* name, int O::*field, int low, int high, const char* value_name,
                                       const char* help) {
    return {{name, nullptr, OPTION_WHOLE, value_name, low, high, nullptr, nullptr, 0, nullptr, nullptr, help}, nullptr, nullptr,
            field, nullptr};
}
// A whole number or `word`, which is stored as low - 1.
template <class O>
constexpr option_entry<O> whole_or_word_option(const char* name, int O::*field, int low, int high, const char* word,
                                               const char* value_name, const char* help) {
    return {{name, nullptr, OPTION_WHOLE, value_name, low, high, word, nullptr, 0, nullptr, nullptr, help}, nullptr,
            nullptr, field, nullptr};
}
template <class O, int N>
constexpr option_entry<O> choice_option(const char* name, int O::*field, const char* const (&names)[N],
                                        const char* value_name, const char* help) {
    return {{name, nullptr, OPTION_CHOICE, value_name, 0, 0, nullptr, names, N, nullptr, nullptr, help}, nullptr, nullptr, field,
            nullptr};
}
// A choice and then a file: "--export sos FILE". The file is the next
// argument, also after "--export=sos".
template <class O, int N>
constexpr option_entry<O> choice_file_option(const char* name, int O::*field, const char* const (&names)[N],
                                             const char* O::*file, const char* value_name, const char* help) {
    return {{name, nullptr, OPTION_CHOICE, value_name, 0, 0, nullptr, names, N, nullptr, nullptr, help}, nullptr, nullptr,
            field, file};
}
template <class O>
constexpr option_entry<O> file_option(const char* name, const char* O::*field, const char* value_name, const char* help,
                                      const char* expected = nullptr) {
    return {{name, nullptr, OPTION_FILE, value_name, 0, 0, nullptr, nullptr, 0, expected, nullptr, help}, nullptr, nullptr,
            nullptr, field};
}
template <class O>
constexpr option_entry<O> directory_option(const char* name, const char* O::*field, const char* value_name,
                                           const char* help) {
    return {{name, nullptr, OPTION_DIRECTORY, value_name, 0, 0, nullptr, nullptr, 0, nullptr, nullptr, help}, nullptr, nullptr,
            nullptr, field};
}
template <class O>
constexpr option_entry<O> text_option(const char* name, const char* O::*field, const char* value_name,
                                      const char* expected, bool (*accept)(const char*), const char* help) {
    return {{name, nullptr, OPTION_TEXT, value_name, 0, 0, nullptr, nullptr, 0, expected, accept, help}, nullptr, nullptr,
            nullptr, field};
}

// What the value of `s` is expected to be, as its refusal says it:
// "a whole number from 2 to 60", "saturate or wrap", ...
std::string option_expectation(const option_rule& s);

// The entry's lines of --help: the name (and value name, and alias) at two
// spaces, the lines from `column` on. Empty for an entry without lines.
std::string option_help(const option_rule& s, int column);

// The parser's steps that do not depend on the tool's options record.
namespace option_parsing {

// `arg` as an option's name and the value written into it after "=" (for
// "--" options only), or null.
struct split_argument {
    std::string name;
    const char* inline_value;
};
split_argument split(const char* arg);

bool names(const option_rule& s, const std::string& name);

// Reads the value `text` (null where none was given) of `s`, given as
// `option`. False after a refusal on `err`.
bool read_value(const option_rule& s, const char* program, const char* option, bool inline_value, const char* text,
                option_value& v, std::FILE* err);

// An argument that starts with '-' and names no entry; a second operand.
bool refuse_unknown(const char* program, const char* arg, std::FILE* err);
bool refuse_second_operand(const char* program, const char* arg, std::FILE* err);

}  // namespace option_parsing

// Fills `o` from the arguments; entries not given keep the values `o` had.
// False after a refusal on `err`.
template <class Options>
bool parse_options(const option_table<Options>& t, int argc, char** argv, Options& o, std::FILE* err) {
    namespace p = option_parsing;
    bool have_operand = false;
    for (int i = 1; i < argc; ++i) {
        const p::split_argument a = p::split(argv[i]);
        const option_entry<Options>* e = nullptr;
        for (int k = 0; k < t.count && e == nullptr; ++k)
            if (p::names(t.entries[k].rule, a.name)) e = &t.entries[k];
        if (e == nullptr) {
            if (argv[i][0] == '-') return p::refuse_unknown(t.program, argv[i], err);
            if (have_operand) return p::refuse_second_operand(t.program, argv[i], err);
            o.*t.operand = argv[i];
            have_operand = true;
            continue;
        }
        // A value not written into the option is the next argument; a flag
        // takes none. A name or a text given apart from its option never
        // starts with "--": such an argument is the next option, and this
        // one has no value ("--opt=--name" gives it one).
        const char* text = a.inline_value;
        const bool names = e->rule.kind == OPTION_FILE || e->rule.kind == OPTION_DIRECTORY || e->rule.kind == OPTION_TEXT;
        if (text == nullptr && e->rule.kind != OPTION_FLAG && i + 1 < argc &&
            !(names && std::strncmp(argv[i + 1], "--", 2) == 0))
            text = argv[++i];
        option_value v{};
        if (!p::read_value(e->rule, t.program, a.name.c_str(), a.inline_value != nullptr, text, v, err)) return false;
        if (e->rule.kind == OPTION_CHOICE && e->text != nullptr) {
            // Its file, the argument after the choice.
            const char* file = i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0 ? argv[++i] : nullptr;
            option_rule f = e->rule;
            f.kind = OPTION_FILE;
            option_value fv{};
            if (!p::read_value(f, t.program, a.name.c_str(), false, file, fv, err)) return false;
            o.*e->text = fv.text;
        }
        switch (e->rule.kind) {
            case OPTION_FLAG: o.*e->flag = true; break;
            case OPTION_NUMBER: o.*e->number = v.number; break;
            case OPTION_WHOLE:
            case OPTION_CHOICE: o.*e->whole = v.whole; break;
            case OPTION_FILE:
            case OPTION_DIRECTORY:
            case OPTION_TEXT: o.*e->text = v.text; break;
        }
    }
    return true;
}

// The usage text: the synopsis, the paragraph, every entry's lines, and
// what follows them, each part after a blank line.
template <class Options>
std::string usage_text(const option_table<Options>& t) {
    std::string text = std::string(t.synopsis) + "\n" + t.about + "\n";
    for (int k = 0; k < t.count; ++k) text += option_help(t.entries[k].rule, t.help_column);
    return text + "\n" + t.after;
}

}  // namespace wdf
