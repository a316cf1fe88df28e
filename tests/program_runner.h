// Runs a built program in a scratch directory with given standard input and
// collects its exit status, standard output and standard error.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace wdf {

struct program_result {
    int status;
    std::string out;
    std::string err;
};

inline std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// A fresh directory under the test's working directory.
inline std::string scratch_dir() {
    char name[] = "scratch.XXXXXX";
    const char* made = mkdtemp(name);
    return made ? std::string(made) : std::string();
}

// Runs `program` (with `args`) in `dir`; `shell_prefix` runs first in the same
// shell (a ulimit, say).
inline program_result run_in(const std::string& dir, const std::string& program, const std::string& input,
                             const std::string& args = "", const std::string& shell_prefix = "") {
    write_text(dir + "/.stdin", input);
    const std::string command = "cd '" + dir + "' && " + shell_prefix + " '" + program + "' " + args +
                                " < .stdin > .stdout 2> .stderr";
    const int raw = std::system(command.c_str());
    program_result r{};
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read_text(dir + "/.stdout");
    r.err = read_text(dir + "/.stderr");
    return r;
}

inline program_result run_coeff(const std::string& dir, const std::string& input,
                                const std::string& shell_prefix = "") {
    return run_in(dir, WDF_COEFF_BIN, input, "", shell_prefix);
}

inline std::string golden(const std::string& name) { return read_text(std::string(WDF_GOLDEN_DIR) + "/" + name); }

}  // namespace wdf
