// What a wdf::filter holds: the design value every tool reads, with the
// scheme and the notes of the run that made it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "common/lattice_design.h"
#include "common/scheme_rules.h"
#include "wdf/wdf.h"

namespace wdf {

struct filter::data {
    lattice_design report;
    std::vector<std::string> notes;
    int ladder_step;
    bool has_scheme;
    tolerance scheme;
    std::string answers;
};

// A stream into memory that the library's writers print on, and its text.
class memory_stream {
public:
    memory_stream();
    ~memory_stream();
    memory_stream(const memory_stream&) = delete;
    memory_stream& operator=(const memory_stream&) = delete;
    std::FILE* file() const { return f_; }
    std::string text();

private:
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* f_;
};

// Throws wdf::error with the lines printed on `m`, each without its
// program's name ("<program>: "), joined by line feeds.
[[noreturn]] void throw_printed(memory_stream& m, const char* program);

tolerance tolerance_of(const scheme& s);

// wdf_rtl's options from its own words (the program's name first), refused
// in its words.
struct rtl_options;
void parse_rtl_words(std::vector<std::string> args, rtl_options& options);

// Refuses a text that a C string would cut short.
void no_nul(const std::string& text, const char* what);

}  // namespace wdf
