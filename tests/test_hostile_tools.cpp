// The tools' output files against what may end or starve a run while it
// writes them: SIGINT, SIGTERM and SIGHUP at seeded moments spread over the
// whole run, file size limits and a full device. After every trial the
// output is exactly the earlier one or exactly a complete run's (a test
// bench is one of the two whole, never a mix), nothing temporary is left,
// and the report read is as it was.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/output_file.h"
#include "program_runner.h"

namespace wdf {
namespace {

const char* const DESIGN = "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12";
// Fixed, so that a failing trial comes back with the same draws.
constexpr std::uint32_t SEED = 20250101;
constexpr int ENDING[] = {SIGINT, SIGTERM, SIGHUP};

// What the output of a row is, between runs: the files of its directory
// `out` by name (a temporary file among them too), or no directory at all.
struct output_state {
    bool exists = false;
    std::map<std::string, std::string> files;
    bool operator==(const output_state& o) const { return exists == o.exists && files == o.files; }
};

std::ostream& operator<<(std::ostream& os, const output_state& s) {
    if (!s.exists) return os << "(no directory)";
    os << "{";
    for (const auto& [name, bytes] : s.files) os << " " << name << ":" << bytes.size() << "B";
    return os << " }";
}

// The names in the directory `path`, sorted; none where it is not one.
std::vector<std::string> entries(const std::string& path) {
    std::vector<std::string> names;
    DIR* d = opendir(path.c_str());
    if (d == nullptr) return names;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

output_state snapshot(const std::string& out) {
    output_state s;
    struct stat st {};
    if (stat(out.c_str(), &st) != 0) return s;
    s.exists = true;
    for (const std::string& name : entries(out)) s.files[name] = read_text(out + "/" + name);
    return s;
}

void remove_tree(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode))
        for (const std::string& name : entries(path)) remove_tree(path + "/" + name);
    if (remove(path.c_str()) != 0) ADD_FAILURE() << "cannot remove " << path << ": " << std::strerror(errno);
}

// Puts `s` in place as the directory `out`.
void restore(const std::string& out, const output_state& s) {
    remove_tree(out);
    if (!s.exists) return;
    ASSERT_EQ(mkdir(out.c_str(), 0755), 0) << out;
    for (const auto& [name, bytes] : s.files) write_text(out + "/" + name, bytes);
}

std::vector<std::string> split(const std::string& args) {
    std::vector<std::string> words;
    std::istringstream in(args);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// How a run is started: its file size limit and whether SIGXFSZ is ignored.
struct run_limits {
    rlim_t file_size = RLIM_INFINITY;
    bool ignore_xfsz = false;
};

struct started {
    pid_t pid;
    int err_pipe;  // the run's standard error, read when it has ended
};

// The program in `dir` with `args`, its input and output the null device and
// its errors in a pipe (a file there would be held to the size limit too),
// with the ending signals at their defaults and unblocked.
started start(const std::string& dir, const char* program, const std::string& args, const run_limits& limits) {
    std::vector<std::string> words = split(args);
    words.insert(words.begin(), program);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int ends[2];
    if (pipe(ends) != 0) return {-1, -1};
    const pid_t pid = fork();
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : ENDING) signal(sig, SIG_DFL);
        signal(SIGXFSZ, limits.ignore_xfsz ? SIG_IGN : SIG_DFL);
        const struct rlimit limit {limits.file_size, limits.file_size};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(97);
        if (chdir(dir.c_str()) != 0) _exit(98);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(ends[1], STDERR_FILENO);
        close(ends[0]);
        execv(program, argv.data());
        _exit(99);
    }
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return {-1, -1};
    }
    return {pid, ends[0]};
}

struct ended {
    int raw;          // the wait status
    std::string err;  // what the run wrote to standard error
};

ended finish(const started& s) {
    ended e{-1, ""};
    char buf[4096];
    for (ssize_t n; (n = read(s.err_pipe, buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        e.err.append(buf, static_cast<std::size_t>(n));
    }
    close(s.err_pipe);
    while (waitpid(s.pid, &e.raw, 0) < 0 && errno == EINTR) {
    }
    return e;
}

std::string status_text(int raw) {
    if (WIFEXITED(raw)) return "exit " + std::to_string(WEXITSTATUS(raw));
    if (WIFSIGNALED(raw)) return std::string("killed by ") + strsignal(WTERMSIG(raw));
    return "status " + std::to_string(raw);
}

// One output written under trial: `earlier` makes the output in place
// before each trial (null: no output there, not even its directory), `args`
// is the run tried; both write into `out`.
struct output_row {
    const char* what;
    const char* program;
    const char* earlier;
    std::string args;
    bool bench;  // `out` is a test bench directory, not the directory of a file
};

std::vector<output_row> output_rows() {
    return {
        {"--verilog", WDF_RTL_BIN, "--data-bits 12 --verilog out/lattice.v", "--data-bits 16 --verilog out/lattice.v",
         false},
        {"--testbench", WDF_RTL_BIN, "--data-bits 12 --testbench out", "--data-bits 16 --testbench out", true},
        {"--testbench, both outputs", WDF_RTL_BIN, "--output both --module lat --data-bits 10 --testbench out",
         "--output both --module lat --quantize round --testbench out", true},
        {"--testbench, new directory", WDF_RTL_BIN, nullptr, "--testbench out", true},
        {"--fewest-adders", WDF_RESPONSE_BIN, "--answers answers.txt --fewest-adders out/chosen.dat",
         "--answers answers.txt --ripple 0.4 --fewest-adders out/chosen.dat", false},
        {"--svg", WDF_RESPONSE_BIN, "--answers answers.txt --svg out/plot.svg",
         "--answers answers.txt --log-freq --group-delay --svg out/plot.svg", false},
        {"--csv", WDF_RESPONSE_BIN, "--fs 8 --csv out/table.csv", "--answers answers.txt --log-freq --csv out/table.csv",
         false},
        {"--json", WDF_RESPONSE_BIN, "--fs 8 --json out/results.json",
         "--answers answers.txt --min-bits --json out/results.json", false},
    };
}

// A row's facts, from complete runs: the earlier output, the new one, the
// status a complete run ends with and how long the longest of a few takes.
struct row_facts {
    output_state earlier, fresh;
    int status = -1;
    std::chrono::microseconds duration{0};
};

class HostileTools : public ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        ASSERT_EQ(run_coeff(dir, DESIGN).status, 0);
        write_text(dir + "/answers.txt", std::string(DESIGN) + "\n");
        the_report = report();
    }

    // Runs `args` to its end in `where`, where `out` is the output.
    ended complete(const std::string& where, const char* program, const std::string& args,
                   const run_limits& limits = {}) {
        return finish(start(where, program, args, limits));
    }

    // The facts of `row`, with the runs made in `where`.
    row_facts facts(const output_row& row, const std::string& where) {
        row_facts f;
        const std::string out = where + "/out";
        remove_tree(out);
        if (row.earlier != nullptr) {
            if (!row.bench) {
                EXPECT_EQ(mkdir(out.c_str(), 0755), 0);
            }
            const ended e = complete(where, row.program, row.earlier);
            EXPECT_TRUE(WIFEXITED(e.raw) && WEXITSTATUS(e.raw) != 2) << row.earlier << ": " << e.err;
        } else if (!row.bench) {
            EXPECT_EQ(mkdir(out.c_str(), 0755), 0);
        }
        f.earlier = snapshot(out);
        for (int k = 0; k < 3; ++k) {
            restore(out, f.earlier);
            const auto from = std::chrono::steady_clock::now();
            const ended e = complete(where, row.program, row.args);
            const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - from);
            f.duration = std::max(f.duration, took);
            EXPECT_TRUE(WIFEXITED(e.raw)) << row.args << ": " << status_text(e.raw);
            f.status = WIFEXITED(e.raw) ? WEXITSTATUS(e.raw) : -1;
            EXPECT_NE(f.status, 2) << row.args << ": " << e.err;
            const output_state s = snapshot(out);
            if (k > 0) {
                EXPECT_EQ(s, f.fresh) << row.args << ": a complete run differs from the one before";
            }
            f.fresh = s;
        }
        EXPECT_FALSE(f.earlier == f.fresh) << row.what << ": the two runs must write different bytes";
        EXPECT_TRUE(f.fresh.exists && !f.fresh.files.empty()) << row.what;
        return f;
    }

    // What every trial must leave: the output one of the two whole, the
    // report and the answers as they were, nothing else beside them.
    void expect_intact(const std::string& where, const output_state& got, const row_facts& f,
                       const std::string& trial) {
        EXPECT_TRUE(got == f.earlier || got == f.fresh)
            << trial << ": the output is " << got << ", neither the earlier " << f.earlier << " nor the new "
            << f.fresh;
        EXPECT_EQ(read_text(where + "/Coeff.dat"), the_report) << trial << ": the report read changed";
        EXPECT_EQ(read_text(where + "/answers.txt"), std::string(DESIGN) + "\n") << trial;
        for (const std::string& name : entries(where))
            EXPECT_TRUE(name == "Coeff.dat" || name == "answers.txt" || name == "out" || name == "filler" ||
                        name.compare(0, 4, ".std") == 0 || name == "lost+found")
                << trial << ": left " << name;
    }

    std::string the_report;
};

TEST_F(HostileTools, EndingSignalLeavesTheEarlierOutputOrTheNewOne) {
    constexpr int TRIALS = 36;
    std::mt19937 draw(SEED);
    for (const output_row& row : output_rows()) {
        const row_facts f = facts(row, dir);
        if (HasFailure()) return;
        // Spread over the whole run and a quarter beyond its end, so that
        // signals fall before, during and after the write alike.
        const auto span = static_cast<std::uint32_t>(f.duration.count() * 5 / 4 + 1);
        int before = 0, after = 0, completed = 0;
        for (int t = 0; t < TRIALS; ++t) {
            const int sig = ENDING[draw() % 3];
            const std::chrono::microseconds delay(draw() % span);
            const std::string trial = std::string(row.what) + ", trial " + std::to_string(t) + ": " +
                                      strsignal(sig) + " after " + std::to_string(delay.count()) + " us of " +
                                      std::to_string(f.duration.count());
            restore(dir + "/out", f.earlier);
            const started s = start(dir, row.program, row.args, {});
            ASSERT_GT(s.pid, 0) << trial;
            std::this_thread::sleep_for(delay);
            kill(s.pid, sig);
            const ended e = finish(s);
            const output_state got = snapshot(dir + "/out");
            if (WIFSIGNALED(e.raw)) {
                EXPECT_EQ(WTERMSIG(e.raw), sig) << trial;
                ++(got == f.earlier ? before : after);
            } else {
                // Ended before the signal came: the run was complete.
                ++completed;
                EXPECT_TRUE(WIFEXITED(e.raw) && WEXITSTATUS(e.raw) == f.status)
                    << trial << ": " << status_text(e.raw) << ": " << e.err;
                EXPECT_EQ(got, f.fresh) << trial << ": a complete run left another output";
            }
            expect_intact(dir, got, f, trial);
        }
        // Some signals fall before the output is replaced (most of a run
        // comes first), or the trials miss the run altogether.
        EXPECT_GT(before, 0) << row.what << ": no signal ended the run before its output was replaced";
        std::printf("%-28s run %6lld us: %2d ended before the output was replaced, %2d after, %2d complete\n",
                    row.what, static_cast<long long>(f.duration.count()), before, after, completed);
    }
}

TEST_F(HostileTools, FileSizeLimitLeavesTheEarlierOutputOrTheNewOne) {
    constexpr int TRIALS = 14;
    std::mt19937 draw(SEED + 1);
    for (const output_row& row : output_rows()) {
        const row_facts f = facts(row, dir);
        if (HasFailure()) return;
        std::size_t largest = 0;
        for (const auto& [name, bytes] : f.fresh.files) largest = std::max(largest, bytes.size());
        for (int t = 0; t < TRIALS; ++t) {
            // Limits below, at and above the largest file the run writes.
            const rlim_t limit = t == 0 ? 0 : t == 1 ? largest : t == 2 ? largest - 1 : draw() % (largest + 1024);
            const bool ignored = draw() % 2 == 0;
            const std::string trial = std::string(row.what) + ", trial " + std::to_string(t) + ": ulimit of " +
                                      std::to_string(limit) + " bytes (largest file " + std::to_string(largest) +
                                      "), SIGXFSZ " + (ignored ? "ignored" : "at its default");
            restore(dir + "/out", f.earlier);
            const ended e = complete(dir, row.program, row.args, {limit, ignored});
            const output_state got = snapshot(dir + "/out");
            if (limit >= largest) {
                EXPECT_TRUE(WIFEXITED(e.raw) && WEXITSTATUS(e.raw) == f.status)
                    << trial << ": " << status_text(e.raw) << ": " << e.err;
                EXPECT_EQ(got, f.fresh) << trial;
            } else {
                // The limit is a write error either way, never a kill.
                EXPECT_TRUE(WIFEXITED(e.raw) && WEXITSTATUS(e.raw) == 2) << trial << ": " << status_text(e.raw);
                const std::string reason = std::string(": ") + std::strerror(EFBIG) + "\n";
                EXPECT_TRUE(e.err.size() > reason.size() &&
                            e.err.compare(e.err.size() - reason.size(), reason.size(), reason) == 0 &&
                            e.err.find("cannot write out") != std::string::npos)
                    << trial << ": " << e.err;
                EXPECT_EQ(got, f.earlier) << trial;
            }
            expect_intact(dir, got, f, trial);
        }
    }
}

TEST_F(HostileTools, DirectoryInTheWayOfABenchFileLeavesEveryEarlierFile) {
    // Each file of the bench in turn is a directory: its rename would fail
    // after the ones before it had replaced theirs, so none may.
    const output_row row{"--testbench", WDF_RTL_BIN, "--output both --data-bits 12 --testbench out",
                         "--output both --testbench out", true};
    const row_facts f = facts(row, dir);
    ASSERT_FALSE(HasFailure());
    for (const auto& [name, bytes] : f.fresh.files) {
        restore(dir + "/out", f.earlier);
        const std::string in_the_way = dir + "/out/" + name;
        ASSERT_EQ(unlink(in_the_way.c_str()), 0) << name;
        ASSERT_EQ(mkdir(in_the_way.c_str(), 0755), 0) << name;
        write_text(in_the_way + "/kept", "kept\n");
        const ended e = complete(dir, row.program, row.args);
        EXPECT_TRUE(WIFEXITED(e.raw) && WEXITSTATUS(e.raw) == 2) << name << ": " << status_text(e.raw);
        EXPECT_EQ(e.err, "wdf_rtl: cannot write out/" + name + ": " + std::strerror(EISDIR) + "\n") << name;
        const std::vector<std::string> left = entries(dir + "/out");
        std::vector<std::string> expected;
        for (const auto& [earlier_name, text] : f.earlier.files) expected.push_back(earlier_name);
        EXPECT_EQ(left, expected) << name << ": only the bench's files, nothing temporary";
        for (const auto& [earlier_name, text] : f.earlier.files)
            if (earlier_name != name) {
                EXPECT_EQ(read_text(dir + "/out/" + earlier_name), text) << name << ": " << earlier_name;
            }
        EXPECT_EQ(read_text(in_the_way + "/kept"), "kept\n") << name;
        EXPECT_EQ(report(), the_report) << name;
    }
}

TEST_F(HostileTools, ConcurrentBenchesIntoOneDirectoryLeaveOneWhole) {
    // Runs of different options writing one bench at once: whichever
    // renames last, the directory holds its files alone.
    const char* const OPTIONS[] = {"--data-bits 12", "--data-bits 14", "--data-bits 16 --quantize round",
                                   "--data-bits 20 --overflow wrap"};
    std::vector<output_state> complete_benches;
    for (const char* options : OPTIONS) {
        const output_row row{options, WDF_RTL_BIN, nullptr, std::string(options) + " --testbench out", true};
        complete_benches.push_back(facts(row, dir).fresh);
    }
    ASSERT_FALSE(HasFailure());
    constexpr int ROUNDS = 50, AT_ONCE = 4;
    std::mt19937 draw(SEED + 3);
    for (int round = 0; round < ROUNDS; ++round) {
        remove_tree(dir + "/out");
        std::vector<started> runs;
        std::string order;
        for (int k = 0; k < AT_ONCE; ++k) {
            const char* options = OPTIONS[draw() % 4];
            order += std::string(" [") + options + "]";
            runs.push_back(start(dir, WDF_RTL_BIN, std::string(options) + " --testbench out", {}));
        }
        for (const started& s : runs) {
            const ended e = finish(s);
            EXPECT_TRUE(WIFEXITED(e.raw) && WEXITSTATUS(e.raw) == 0)
                << "round " << round << order << ": " << status_text(e.raw) << ": " << e.err;
        }
        const output_state got = snapshot(dir + "/out");
        EXPECT_NE(std::find(complete_benches.begin(), complete_benches.end(), got), complete_benches.end())
            << "round " << round << order << ": the bench is " << got << ", no one run's";
    }
}

// In a child: the directory `bench` for a bench's files as the tool makes
// it, a file opened in it unless `signal_first`, then `sig`. The wait status.
int signalled_in_bench(const std::string& dir, int sig, bool signal_first) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(99);
        output_directory d{};
        if (!open_output_directory(d, "bench")) _exit(98);
        if (!signal_first) {
            output_file f{};
            if (!open_output_file(f, "bench/lattice.v", tool_output("wdf_rtl"), stderr)) _exit(97);
            std::fputs("half a module\n", f.fp);
            std::fflush(f.fp);
        }
        raise(sig);
        _exit(96);
    }
    int raw = 0;
    return waitpid(child, &raw, 0) == child ? raw : -1;
}

TEST_F(HostileTools, EndingSignalRemovesTheDirectoryMadeForABench) {
    struct {
        const char* what;
        bool there_before;  // with a file of its own in it
        bool signal_first;  // before any file is opened in it
    } const rows[] = {
        {"made, signal before any file", false, true},
        {"made, signal with a file open", false, false},
        {"there before, signal before any file", true, true},
        {"there before, signal with a file open", true, false},
    };
    const std::string bench = dir + "/bench";
    for (const auto& row : rows) {
        for (int sig : ENDING) {
            const std::string what = std::string(row.what) + ", " + strsignal(sig);
            remove_tree(bench);
            if (row.there_before) {
                ASSERT_EQ(mkdir(bench.c_str(), 0755), 0);
                write_text(bench + "/kept", "kept\n");
            }
            const int raw = signalled_in_bench(dir, sig, row.signal_first);
            EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == sig) << what << ": " << status_text(raw);
            const output_state got = snapshot(bench);
            output_state expected;
            if (row.there_before) {
                expected.exists = true;
                expected.files["kept"] = "kept\n";
            }
            EXPECT_EQ(got, expected) << what;
        }
    }
}

// Writes `text` to the file `path`; false where it cannot.
bool write_proc(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

// Mount rights without being root: this test's process (CTest runs each
// test in one of its own) enters a user namespace of its own, where it is
// root over a mount namespace of its own. False where the kernel allows no
// such namespace.
bool enter_own_namespace() {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    return write_proc("/proc/self/setgroups", "deny") &&
           write_proc("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           write_proc("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

// A small file system of its own, mounted over a directory for the test's
// length: directly with the right to mount, else in a namespace of the
// test's own. `mounted` is false only where the machine allows neither.
struct small_device {
    std::string path;
    bool mounted = false;
    small_device(const std::string& where, std::size_t bytes) : path(where) {
        if (mkdir(path.c_str(), 0755) != 0) return;
        const std::string options = "size=" + std::to_string(bytes);
        mounted = mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        if (!mounted && errno == EPERM && enter_own_namespace())
            mounted = mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~small_device() {
        if (mounted) umount2(path.c_str(), MNT_DETACH);
    }
    small_device(const small_device&) = delete;
    small_device& operator=(const small_device&) = delete;
    std::uint64_t room() const {
        struct statvfs v {};
        return statvfs(path.c_str(), &v) == 0 ? static_cast<std::uint64_t>(v.f_bavail) * v.f_frsize : 0;
    }
};

TEST_F(HostileTools, FullDeviceLeavesTheEarlierOutputOrTheNewOne) {
    constexpr int TRIALS = 10;
    constexpr std::size_t PAGE = 4096;
    small_device device(dir + "/device", 1 << 20);
    // A limit of the machine itself: no right to mount and no user namespace.
    if (!device.mounted) GTEST_SKIP() << "this machine allows no file system to be mounted, not even in a user namespace";
    const std::string where = device.path;
    write_text(where + "/Coeff.dat", the_report);
    write_text(where + "/answers.txt", std::string(DESIGN) + "\n");
    std::mt19937 draw(SEED + 2);
    for (const output_row& row : output_rows()) {
        const row_facts f = facts(row, where);
        if (HasFailure()) return;
        // What the new files take, each in whole pages, and what their
        // bytes alone are.
        std::uint64_t pages = 0, bytes = 0;
        for (const auto& [name, text] : f.fresh.files) {
            pages += (text.size() + PAGE - 1) / PAGE * PAGE;
            bytes += text.size();
        }
        for (int t = 0; t < TRIALS; ++t) {
            restore(where + "/out", f.earlier);
            unlink((where + "/filler").c_str());
            // The room left: from none to a few pages more than the run needs.
            const std::uint64_t wanted = t == 0 ? 0 : draw() % (pages + 4 * PAGE);
            const std::uint64_t room = device.room();
            if (room > wanted) write_text(where + "/filler", std::string(room - wanted, 'f'));
            const std::uint64_t left = device.room();
            const std::string trial = std::string(row.what) + ", trial " + std::to_string(t) + ": " +
                                      std::to_string(left) + " bytes free for " + std::to_string(bytes) +
                                      " bytes in " + std::to_string(pages) + " bytes of pages";
            const ended e = complete(where, row.program, row.args);
            const output_state got = snapshot(where + "/out");
            if (left < bytes) {
                EXPECT_TRUE(WIFEXITED(e.raw) && WEXITSTATUS(e.raw) == 2) << trial << ": " << status_text(e.raw);
                EXPECT_NE(e.err.find(std::strerror(ENOSPC)), std::string::npos) << trial << ": " << e.err;
                EXPECT_EQ(got, f.earlier) << trial;
            } else if (left >= pages + PAGE) {
                EXPECT_TRUE(WIFEXITED(e.raw) && WEXITSTATUS(e.raw) == f.status)
                    << trial << ": " << status_text(e.raw) << ": " << e.err;
                EXPECT_EQ(got, f.fresh) << trial;
            } else {
                // Between the two, the pages decide: a failure must be one.
                EXPECT_TRUE(WIFEXITED(e.raw)) << trial << ": " << status_text(e.raw);
                EXPECT_EQ(got, WIFEXITED(e.raw) && WEXITSTATUS(e.raw) == 2 ? f.earlier : f.fresh)
                    << trial << ": " << e.err;
            }
            expect_intact(where, got, f, trial);
        }
        unlink((where + "/filler").c_str());
    }
}

}  // namespace
}  // namespace wdf
