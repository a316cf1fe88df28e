// The three programs for the page: each run is the program's own entry on
// a command line, in the in-memory file system's working directory, with
// its standard streams held in memory. The page reads the files a run
// writes (Coeff.dat, the SVG, the Verilog) from that file system.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/design_state.h"
#include "response_tool/response_run.h"
#include "rtl_tool/rtl_run.h"
#include "run/design_run.h"

namespace {

// What the last run wrote on its standard output and standard error.
std::string last_out, last_err;

// A stream the run writes into, read back as text once it is closed.
struct memory_stream {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&buffer, &size);
    std::string text() {
        std::fclose(f);
        std::string t(buffer, size);
        std::free(buffer);
        return t;
    }
};

// The arguments after the program's name, one a line.
std::vector<std::string> split_lines(const char* args) {
    std::vector<std::string> words;
    const char* p = args;
    while (*p != '\0') {
        const char* end = std::strchr(p, '\n');
        if (end == nullptr) end = p + std::strlen(p);
        words.emplace_back(p, end);
        p = *end == '\0' ? end : end + 1;
    }
    return words;
}

int run_program(const char* program, std::vector<std::string>& words, std::FILE* in, std::FILE* out,
                std::FILE* err) {
    std::vector<char*> argv{const_cast<char*>(program)};
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size()) - 1;
    if (std::strcmp(program, "wdf_coeff") == 0) {
        // A fresh record for every design, as every process of the
        // designer starts with one.
        const auto record = std::make_unique<wdf::design_state>();
        return wdf::coeff_main(argc, argv.data(), *record, in, out, err);
    }
    if (std::strcmp(program, "wdf_response") == 0) return wdf::response_main(argc, argv.data(), in, out, err);
    if (std::strcmp(program, "wdf_rtl") == 0) return wdf::rtl_main(argc, argv.data(), out, err);
    std::fprintf(err, "%s: no such program\n", program);
    return 2;
}

}  // namespace

extern "C" {

// Runs `program` (wdf_coeff, wdf_response or wdf_rtl) with the arguments
// `args` (one a line) and `input` as its standard input; returns its exit
// status. The designer's input is the ten answers.
int wdf_run(const char* program, const char* args, const char* input) {
    // Emscripten's file system starts with every permission masked off: the
    // files written would be unreadable to the page.
    umask(022);
    std::string input_text(input);
    // fmemopen refuses an empty buffer: no input is the null device.
    std::FILE* in = input_text.empty() ? std::fopen("/dev/null", "r")
                                       : fmemopen(&input_text[0], input_text.size(), "r");
    memory_stream out, err;
    std::vector<std::string> words = split_lines(args);
    const int status = in != nullptr && out.f != nullptr && err.f != nullptr
                           ? run_program(program, words, in, out.f, err.f)
                           : 2;
    if (in != nullptr) std::fclose(in);
    last_out = out.text();
    last_err = err.text();
    return status;
}

// The standard output and standard error of the last run.
const char* wdf_stdout() { return last_out.c_str(); }
const char* wdf_stderr() { return last_err.c_str(); }

}  // extern "C"
