// Runs a built program in a scratch directory with given standard input and
// collects its exit status, standard output and standard error.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// One golden file and what makes it (tests/golden/sources.txt): the answers
// given to wdf_coeff in an empty directory, and either the console text
// after the prompts (a report, *.dat) or the wdf_response arguments then
// run on that report (its standard output, *.txt).
struct golden_source {
    std::string file, answers, extra;
};

inline std::vector<golden_source> golden_sources() {
    std::vector<golden_source> rows;
    std::istringstream in(golden("sources.txt"));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t a = line.find(" | "), b = line.find(" | ", a + 3);
        golden_source g{line.substr(0, a), line.substr(a + 3, b == std::string::npos ? b : b - a - 3), ""};
        if (b != std::string::npos) g.extra = line.substr(b + 3);
        rows.push_back(g);
    }
    return rows;
}

// The designer's standard error without its last line, which says what the
// report holds ("wdf_coeff: Coeff.dat written: ..."); without that line the
// text is returned marked, so that no comparison passes.
inline std::string notes_before_written(const std::string& err) {
    const std::string mark = "wdf_coeff: Coeff.dat written: ";
    const std::size_t last = err.empty() ? std::string::npos : err.rfind('\n', err.size() - 2);
    const std::size_t start = last == std::string::npos ? 0 : last + 1;
    if (err.empty() || err.back() != '\n' || err.compare(start, mark.size(), mark) != 0)
        return err + "[no line saying the report was written]";
    return err.substr(0, start);
}

// A test that runs the programs in a fresh directory of its own, removed
// again afterwards.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = scratch_dir();
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        const std::string remove = "chmod -R u+w '" + dir + "' && rm -rf '" + dir + "'";
        if (std::system(remove.c_str()) != 0) ADD_FAILURE() << "cannot remove " << dir;
    }
    std::string report() const { return read_text(dir + "/Coeff.dat"); }
    // The entries of `in` (the scratch directory by default) other than
    // Coeff.dat and the runner's own files: what a run left behind.
    std::vector<std::string> leftovers(const std::string& in = "") const {
        const std::string where = in.empty() ? dir : in;
        std::vector<std::string> names;
        const std::string listing = "ls -A '" + where + "' | grep -v '^\\.std' > '" + dir + "/.stdls'";
        if (std::system(listing.c_str()) != 0) return names;
        std::istringstream in_names(read_text(dir + "/.stdls"));
        for (std::string line; std::getline(in_names, line);)
            if (line != ".stdls" && line != "Coeff.dat") names.push_back(line);
        return names;
    }
    std::string dir;
};

}  // namespace wdf
