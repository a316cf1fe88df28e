#include "report/report_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/messages.h"
#include "common/refusal.h"

namespace wdf {

namespace {

// As many links as the system itself follows in one path.
constexpr int MAX_LINKS = 40;

// The signals that end a run from outside; the temporary file goes first.
constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int SIGNAL_COUNT = sizeof ENDING_SIGNALS / sizeof ENDING_SIGNALS[0];

// What the signal handler may touch: a copy of the temporary name, whether
// the file still exists, and the dispositions found before the write.
char armed_name[sizeof report_file::temp_name];
volatile sig_atomic_t armed = 0;
struct sigaction found[SIGNAL_COUNT];
bool installed[SIGNAL_COUNT];
struct sigaction found_xfsz;

// Only async-signal-safe calls: unlink, sigaction, raise. The signal is
// blocked while this runs, so raising it again delivers it, with the
// disposition found before the write, as soon as the handler returns.
void remove_and_end(int sig) {
    if (armed) unlink(armed_name);
    armed = 0;
    for (int i = 0; i < SIGNAL_COUNT; ++i)
        if (ENDING_SIGNALS[i] == sig) sigaction(sig, &found[i], nullptr);
    raise(sig);
}

sigset_t ending_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : ENDING_SIGNALS) sigaddset(&set, sig);
    return set;
}

// Holds the ending signals off while the temporary file and what the handler
// knows of it change together; a signal that came meanwhile is delivered
// when they are released.
struct signals_held {
    sigset_t before;
    signals_held() {
        const sigset_t set = ending_set();
        sigprocmask(SIG_BLOCK, &set, &before);
    }
    ~signals_held() { sigprocmask(SIG_SETMASK, &before, nullptr); }
    signals_held(const signals_held&) = delete;
    signals_held& operator=(const signals_held&) = delete;
};

// With the ending signals held: handlers for those not ignored (an ignored
// signal stays ignored), and SIGXFSZ ignored so the write fails instead.
void arm(const char* temp_name) {
    std::snprintf(armed_name, sizeof armed_name, "%s", temp_name);
    armed = 1;
    struct sigaction remove {};
    remove.sa_handler = remove_and_end;
    sigemptyset(&remove.sa_mask);
    for (int i = 0; i < SIGNAL_COUNT; ++i) {
        sigaction(ENDING_SIGNALS[i], nullptr, &found[i]);
        installed[i] = !(found[i].sa_handler == SIG_IGN && !(found[i].sa_flags & SA_SIGINFO));
        if (installed[i]) sigaction(ENDING_SIGNALS[i], &remove, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &found_xfsz);
}

// With the ending signals held: the dispositions found before the write.
void disarm() {
    armed = 0;
    for (int i = 0; i < SIGNAL_COUNT; ++i)
        if (installed[i]) sigaction(ENDING_SIGNALS[i], &found[i], nullptr);
    sigaction(SIGXFSZ, &found_xfsz, nullptr);
}

// Follows `name` through its symbolic links to the file a write to it would
// reach, which need not exist yet. False with errno set.
bool follow_links(const char* name, char* target, std::size_t size) {
    std::snprintf(target, size, "%s", name);
    for (int hop = 0; hop <= MAX_LINKS; ++hop) {
        struct stat st {};
        if (lstat(target, &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        if (hop == MAX_LINKS) break;
        char link[PATH_MAX];
        const ssize_t n = readlink(target, link, sizeof link - 1);
        if (n < 0) return false;
        link[n] = '\0';
        // A relative link is relative to the directory of the link itself.
        const char* slash = std::strrchr(target, '/');
        const int dir_length = link[0] == '/' || slash == nullptr ? 0 : static_cast<int>(slash - target + 1);
        char next[PATH_MAX];
        if (std::snprintf(next, sizeof next, "%.*s%s", dir_length, target, link) >= static_cast<int>(sizeof next)) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::snprintf(target, size, "%s", next);
    }
    errno = ELOOP;
    return false;
}

// The earlier report's permission bits, or the mode a new file gets.
mode_t report_mode(const char* target) {
    struct stat st {};
    if (stat(target, &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 0777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

void refuse_create(const report_file& r, const char* name, int error, std::FILE* err) {
    if (std::strcmp(r.target, name) == 0)
        report_error(err, PROGRAM_NAME, MSG_REPORT_CREATE, std::strerror(error));
    else
        report_error(err, PROGRAM_NAME, MSG_REPORT_CREATE_AT, r.target, std::strerror(error));
}

// Removes the temporary file and forgets it.
void remove_temp(report_file& r) {
    signals_held held;
    unlink(r.temp_name);
    disarm();
}

}  // namespace

bool open_report_file(report_file& r, const char* name, std::FILE* err) {
    r.fp = nullptr;
    if (!follow_links(name, r.target, sizeof r.target)) {
        report_error(err, PROGRAM_NAME, MSG_REPORT_LINK, std::strerror(errno));
        return false;
    }
    // The same directory, so the final rename cannot cross file systems.
    std::snprintf(r.temp_name, sizeof r.temp_name, "%s.XXXXXX", r.target);
    const mode_t mode = report_mode(r.target);
    int fd = -1;
    {
        signals_held held;
        fd = mkstemp(r.temp_name);
        if (fd >= 0) arm(r.temp_name);
    }
    if (fd < 0) {
        refuse_create(r, name, errno, err);
        return false;
    }
    // mkstemp makes the file private; a report gets the mode chosen above.
    fchmod(fd, mode);
    r.fp = fdopen(fd, "w");
    if (r.fp == nullptr) {
        const int e = errno;
        close(fd);
        remove_temp(r);
        refuse_create(r, name, e, err);
        return false;
    }
    return true;
}

void discard_report_file(report_file& r) {
    if (r.fp == nullptr) return;
    std::fclose(r.fp);
    r.fp = nullptr;
    remove_temp(r);
}

bool commit_report_file(report_file& r, std::FILE* err) {
    // Every buffered line must reach the disk before the new report replaces
    // the old one.
    int error = 0;
    errno = 0;
    if (std::fflush(r.fp) != 0 || std::ferror(r.fp)) error = errno ? errno : EIO;
    if (error == 0 && fsync(fileno(r.fp)) != 0) error = errno;
    if (std::fclose(r.fp) != 0 && error == 0) error = errno;
    r.fp = nullptr;
    if (error != 0) {
        remove_temp(r);
        report_error(err, PROGRAM_NAME, MSG_REPORT_WRITE, std::strerror(error));
        return false;
    }
    int renamed = 0, e = 0;
    {
        signals_held held;
        renamed = std::rename(r.temp_name, r.target);
        e = errno;
        if (renamed != 0) unlink(r.temp_name);
        disarm();
    }
    if (renamed != 0) {
        report_error(err, PROGRAM_NAME, MSG_REPORT_REPLACE, std::strerror(e));
        return false;
    }
    return true;
}

}  // namespace wdf
