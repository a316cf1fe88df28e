// Errors and notes, each one line: kept as values in a message list by the
// code that finds them, and printed on the error stream by the program
// alone, each after the program's name. Every refusal of a value reads the
// same way: which answer or option, what was expected, what was read.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace wdf {

// A run's errors and notes in the order they arose, each without the
// program's name and escaped so that it stays one line.
struct message_list {
    std::vector<std::string> lines;
};

// "<program>: <line>\n" for each line; with a `prefix`,
// "<program>: <prefix>: <line>\n" (another program's answers relayed).
void print_messages(std::FILE* err, const char* program, const message_list& m, const char* prefix = nullptr);

// The same as the stream functions below, into a list.
void report_error(message_list& m, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
void refuse_answer(message_list& m, const char* answer, const char* expected, const char* read,
                   const char* hint = nullptr);
void note_answer(message_list& m, const char* answer, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
void refuse_value(message_list& m, const char* answer, const char* expected, double read, bool single,
                  double limit1 = 0, double limit2 = 0, const char* hint = nullptr);

// "<program>: <formatted text>\n"
void report_error(std::FILE* err, const char* program, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// "<program>: <answer>: expected <expected>, read <read>\n", or with a hint
// "... read <read> (<hint>)\n".
void refuse_answer(std::FILE* err, const char* program, const char* answer, const char* expected, const char* read,
                   const char* hint = nullptr);

// An option's value refused: quoted (up to 200 characters, unprintable
// bytes escaped) or, where none was given, READ_NOTHING. Returns false.
bool refuse_option(std::FILE* err, const char* program, const char* option, const char* expected, const char* text);

// Every note: on an answer that is taken, but perhaps not as meant, or (with
// a null `answer`) on the input as a whole; the run goes on.
// "<program>: <answer>: <formatted note>\n" or "<program>: <formatted note>\n"
void note_answer(std::FILE* err, const char* program, const char* answer, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;

// The same for a number: `expected` may hold up to two "%s", filled with the
// limits; numbers are written as the shortest text that reads back as them
// (as a float when `single`, else as a double).
void refuse_value(std::FILE* err, const char* program, const char* answer, const char* expected, double read,
                  bool single, double limit1 = 0, double limit2 = 0, const char* hint = nullptr);

// The shortest decimal text that reads back as exactly `value`, so a message
// never shows 1 for a typed 1.0000001.
void format_float(char* buf, int size, float value);
void format_double(char* buf, int size, double value);

// A figure in dB with the digits it needs: four decimals, or for a
// magnitude below 0.001 (a half-band's pass band loss, say) two significant
// digits, "1.0e-9"; 0 as "0.0000".
void format_db(char* buf, int size, double value);

// `text` (of `length` bytes, NUL bytes included) in single quotes with every
// unprintable byte escaped as \xNN, at most `keep` bytes of it and "..."
// after a cut, so a message stays one readable line.
void quote_text(char* buf, int size, const char* text, std::size_t length, std::size_t keep);

// A name from outside (a path, a module name) as any output may show it: a
// control byte, a byte that is not part of valid UTF-8 and a UTF-8 C1
// control each as \xNN, so that no name can break a line of a file or
// reach a terminal as an escape sequence. Every other character as it is.
std::string printable(const char* text);

}  // namespace wdf
