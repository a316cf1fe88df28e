// The four programs for the page: each run is the program's own entry on
// a command line, in the in-memory file system's working directory, with
// its standard streams held in memory. The page reads the files a run
// writes (Coeff.dat, the SVG, the Verilog) from that file system.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chain/chain_run.h"
#include "common/design_state.h"
#include "common/output_file.h"
#include "response_tool/response_run.h"
#include "rtl_tool/rtl_run.h"
#include "run/design_run.h"

namespace {

// What the last run wrote on its standard output and standard error.
std::string last_out, last_err;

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
    if (std::strcmp(program, "wdf_chain") == 0) return wdf::chain_main(argc, argv.data(), out, err);
    std::fprintf(err, "%s: no such program\n", program);
    return 2;
}

}  // namespace

extern "C" {

// Runs `program` (wdf_coeff, wdf_response, wdf_rtl or wdf_chain) with the arguments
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
    std::vector<std::string> words = split_lines(args);
    int status = 2;
    last_out.clear();
    last_err.clear();
    if (in != nullptr) {
        last_err = wdf::printed_text([&](std::FILE* err) {
            last_out = wdf::printed_text([&](std::FILE* out) { status = run_program(program, words, in, out, err); });
        });
        std::fclose(in);
    }
    return status;
}

// The standard output and standard error of the last run.
const char* wdf_stdout() { return last_out.c_str(); }
const char* wdf_stderr() { return last_err.c_str(); }

}  // extern "C"
