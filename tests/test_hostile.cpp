// The run against what a hostile or careless setting does to it: endless
// input, a console that cannot be written, signals and limits during the
// write, links and modes of the report, closed standard descriptors.
#include <memory>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/messages.h"
#include "program_runner.h"
#include "run/design_run.h"
#include "report/report_file.h"

namespace wdf {
namespace {

const std::string ALL_PROMPTS = std::string(PROMPT_RESPONSE) + PROMPT_DESIGN + PROMPT_STRUCTURE + PROMPT_FREQ_PASS +
                                PROMPT_FREQ_STOP + PROMPT_FREQ_SAMPLING + PROMPT_ATTN_PASS + PROMPT_ATTN_STOP +
                                PROMPT_MARGIN + PROMPT_BITS;

const char* const OLD_REPORT = "an earlier report\n";
const char* const BUTTER = "LP Butter Normal 1 1.5 8 0.5 40 0.5 12\n";
const char* const CHEBY = "LP Cheby Normal 1 1.5 8 0.5 40 0.5 12\n";

class Hostile : public ScratchTest {};

// The program in `dir` with the shell redirections `redirect` in place of
// the runner's own (the input is in .stdin, errors wanted in .stderr).
int run_redirected(const std::string& dir, const std::string& redirect, const std::string& shell_prefix = "") {
    const std::string command = "cd '" + dir + "' && " + shell_prefix + " '" + WDF_COEFF_BIN + "' " + redirect;
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST_F(Hostile, EndlessTokenIsRefusedWithoutReadingOn) {
    // A megabyte with no white space: the refusal comes after the bound (and
    // the stream's read-ahead), and the rest stays unread for whatever
    // reads the input next.
    write_text(dir + "/.stdin", std::string(1 << 20, '\0'));
    write_text(dir + "/Coeff.dat", OLD_REPORT);
    const std::string command = "cd '" + dir + "' && { '" + WDF_COEFF_BIN +
                                "' > .stdout 2> .stderr; echo $? > .stdstatus; wc -c > .stdrest; } < .stdin";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(read_text(dir + "/.stdstatus"), "1\n");
    EXPECT_EQ(read_text(dir + "/.stderr").rfind("wdf_coeff: response type: expected an answer of at most 1024 "
                                                "characters, read '\\x00",
                                                0),
              0u)
        << read_text(dir + "/.stderr");
    EXPECT_GE(std::stol(read_text(dir + "/.stdrest")), (1 << 20) - 64 * 1024);
    EXPECT_EQ(report(), OLD_REPORT);
}

// A console that takes the prompts and nothing more.
struct console_limit {
    std::size_t room;
};

ssize_t limited_write(void* cookie, const char*, std::size_t size) {
    auto* limit = static_cast<console_limit*>(cookie);
    if (size > limit->room) {
        errno = EPIPE;
        return -1;
    }
    limit->room -= size;
    return static_cast<ssize_t>(size);
}

TEST_F(Hostile, ConsoleLineThatCannotBeWrittenKeepsTheEarlierReport) {
    // The Chebyshev design writes its order line after the prompts; once the
    // reader has gone, the run must end before the report is replaced.
    write_text(dir + "/Coeff.dat", OLD_REPORT);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    console_limit limit{ALL_PROMPTS.size()};
    cookie_io_functions_t io{};
    io.write = limited_write;
    std::FILE* out = fopencookie(&limit, "w", io);
    std::FILE* in = fmemopen(const_cast<char*>(CHEBY), std::strlen(CHEBY), "r");
    char* err_text = nullptr;
    std::size_t err_size = 0;
    std::FILE* err = open_memstream(&err_text, &err_size);
    ASSERT_TRUE(out && in && err);
    const auto record = std::make_unique<design_state>();
    const int status = run_design(*record, in, out, err);
    std::fclose(err);
    std::fclose(in);
    std::fclose(out);
    const std::string message(err_text, err_size);
    std::free(err_text);
    ASSERT_EQ(chdir(".."), 0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(message, std::string("wdf_coeff: cannot write to standard output: ") + std::strerror(EPIPE) + "\n");
    EXPECT_EQ(report(), OLD_REPORT);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Hostile, UnwritableConsoleIsARefusal) {
    struct {
        const char* what;
        int error;
    } const cases[] = {{"full", ENOSPC}, {"pipe", EPIPE}};
    for (const auto& c : cases) {
        write_text(dir + "/Coeff.dat", OLD_REPORT);
        write_text(dir + "/.stdin", CHEBY);
        int status = -1;
        if (std::string(c.what) == "full") {
            status = run_redirected(dir, "< .stdin > /dev/full 2> .stderr");
        } else {
            // A pipe whose reader is gone before the run starts.
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            close(ends[0]);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                dup2(ends[1], STDOUT_FILENO);
                close(ends[1]);
                if (chdir(dir.c_str()) != 0) _exit(99);
                const int input = open(".stdin", O_RDONLY);
                const int errors = open(".stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
                dup2(input, STDIN_FILENO);
                dup2(errors, STDERR_FILENO);
                execl(WDF_COEFF_BIN, WDF_COEFF_BIN, static_cast<char*>(nullptr));
                _exit(98);
            }
            close(ends[1]);
            int raw = 0;
            ASSERT_EQ(waitpid(child, &raw, 0), child);
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
        }
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_EQ(read_text(dir + "/.stderr"),
                  std::string("wdf_coeff: cannot write to standard output: ") + std::strerror(c.error) + "\n")
            << c.what;
        EXPECT_EQ(report(), OLD_REPORT) << c.what;
        EXPECT_TRUE(leftovers().empty()) << c.what;
    }
}

TEST_F(Hostile, FileSizeLimitIsAWriteError) {
    // With SIGXFSZ ignored by the shell or left at its default (which would
    // kill the run), the limit is the same refusal.
    for (const char* prefix : {"ulimit -f 1; trap '' XFSZ;", "ulimit -f 1;"}) {
        write_text(dir + "/Coeff.dat", OLD_REPORT);
        const program_result r = run_coeff(dir, BUTTER, prefix);
        EXPECT_EQ(r.status, 1) << prefix;
        EXPECT_EQ(r.err, "wdf_coeff: cannot write the report: File too large\n") << prefix;
        EXPECT_EQ(report(), OLD_REPORT) << prefix;
        EXPECT_TRUE(leftovers().empty()) << prefix;
    }
}

// Opens the temporary report in `dir` in a child, then sends the child
// `sig`; returns the child's wait status.
int signalled_during_write(const std::string& dir, int sig, bool ignored_before) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(99);
        if (ignored_before) signal(sig, SIG_IGN);
        report_file r{};
        if (!open_report_file(r, REPORT_NAME, stderr)) _exit(98);
        std::fputs("half a report\n", r.fp);
        raise(sig);
        // Only an ignored signal comes back here: the report is then finished.
        _exit(commit_report_file(r, stderr) ? 0 : 97);
    }
    int raw = 0;
    return waitpid(child, &raw, 0) == child ? raw : -1;
}

TEST_F(Hostile, EndingSignalRemovesTheTemporaryReport) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        write_text(dir + "/Coeff.dat", OLD_REPORT);
        const int raw = signalled_during_write(dir, sig, false);
        ASSERT_TRUE(WIFSIGNALED(raw)) << strsignal(sig) << ": status " << raw;
        EXPECT_EQ(WTERMSIG(raw), sig);
        EXPECT_EQ(report(), OLD_REPORT) << strsignal(sig);
        EXPECT_TRUE(leftovers().empty()) << strsignal(sig);
    }
    // A signal the run was started with ignored stays ignored.
    write_text(dir + "/Coeff.dat", OLD_REPORT);
    const int raw = signalled_during_write(dir, SIGHUP, true);
    ASSERT_TRUE(WIFEXITED(raw)) << raw;
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    EXPECT_EQ(report(), "half a report\n");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Hostile, LinkedReportIsReplacedWhereTheLinkLeads) {
    ASSERT_EQ(mkdir((dir + "/kept").c_str(), 0755), 0);
    struct {
        const char* what;
        const char* link;       // what Coeff.dat points to
        const char* second;     // a second link, "" for none: kept/second -> its text
        const char* target;     // the regular file that must hold the report
    } const cases[] = {
        {"relative link", "kept/real.dat", "", "kept/real.dat"},
        {"chain of links", "kept/second", "real.dat", "kept/real.dat"},
        {"dangling link", "kept/new.dat", "", "kept/new.dat"},
    };
    for (const auto& c : cases) {
        unlink((dir + "/Coeff.dat").c_str());
        unlink((dir + "/kept/second").c_str());
        write_text(dir + "/kept/real.dat", OLD_REPORT);
        unlink((dir + "/kept/new.dat").c_str());
        ASSERT_EQ(symlink(c.link, (dir + "/Coeff.dat").c_str()), 0);
        if (*c.second) {
            ASSERT_EQ(symlink(c.second, (dir + "/kept/second").c_str()), 0);
        }
        const program_result r = run_coeff(dir, BUTTER);
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        struct stat st {};
        ASSERT_EQ(lstat((dir + "/Coeff.dat").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.what << ": the link itself stays a link";
        EXPECT_EQ(read_text(dir + "/" + c.target), golden("butter_lp.dat")) << c.what;
        EXPECT_EQ(leftovers(), std::vector<std::string>{"kept"}) << c.what;
        for (const std::string& name : leftovers(dir + "/kept"))
            EXPECT_TRUE(name == "real.dat" || name == "new.dat" || name == "second") << c.what << ": " << name;
    }
}

TEST_F(Hostile, ReplacedReportKeepsItsPermissionBits) {
    for (mode_t mode : {0600, 0444, 0640}) {
        write_text(dir + "/Coeff.dat", OLD_REPORT);
        ASSERT_EQ(chmod((dir + "/Coeff.dat").c_str(), mode), 0);
        ASSERT_EQ(run_coeff(dir, BUTTER).status, 0);
        struct stat st {};
        ASSERT_EQ(stat((dir + "/Coeff.dat").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, mode) << std::oct << mode;
        EXPECT_EQ(report(), golden("butter_lp.dat"));
        chmod((dir + "/Coeff.dat").c_str(), 0644);
    }
}

TEST_F(Hostile, ClosedStandardDescriptorsReceiveNothing) {
    write_text(dir + "/.stdin", CHEBY);
    // Output and error closed: the run completes and the report is the
    // report alone, with neither the prompts nor the order line in it.
    EXPECT_EQ(run_redirected(dir, "< .stdin >&- 2>&-"), 0);
    EXPECT_EQ(report(), golden("cheby_lp.dat"));
    // Error closed and a refusal at the write: the message goes nowhere, and
    // the earlier report stays.
    write_text(dir + "/Coeff.dat", OLD_REPORT);
    EXPECT_EQ(run_redirected(dir, "< .stdin > /dev/null 2>&-", "ulimit -f 1;"), 1);
    EXPECT_EQ(report(), OLD_REPORT);
    EXPECT_TRUE(leftovers().empty());
    // Input closed: the end of the input, refused.
    const std::string command = "cd '" + dir + "' && '" + WDF_COEFF_BIN + "' <&- > /dev/null 2> .stderr";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_EQ(read_text(dir + "/.stderr"),
              "wdf_coeff: response type: expected a word of at most 9 characters, read the end of the input\n");
    EXPECT_EQ(report(), OLD_REPORT);
}

}  // namespace
}  // namespace wdf
