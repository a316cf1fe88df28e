#include "common/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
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

// What the signal handler may touch: copies of the temporary names of the
// files being written and of the directories made for them, whether each
// still exists (ARMED_FILE, ARMED_DIRECTORY, or 0), and the dispositions
// found before the first of them.
constexpr sig_atomic_t ARMED_FILE = 1, ARMED_DIRECTORY = 2;
char armed_names[MAX_OPEN_OUTPUTS][sizeof output_file::temp_name];
volatile sig_atomic_t armed[MAX_OPEN_OUTPUTS];
int armed_count = 0;
struct sigaction found[SIGNAL_COUNT];
bool installed[SIGNAL_COUNT];
struct sigaction found_xfsz;

// Only async-signal-safe calls: unlink, rmdir, sigaction, raise. The files
// go first, so that a directory made for them is empty when its turn comes
// (one that is not stays). The signal is blocked while this runs, so
// raising it again delivers it, with the disposition found before the
// write, as soon as the handler returns.
void remove_and_end(int sig) {
    for (int k = 0; k < MAX_OPEN_OUTPUTS; ++k) {
        if (armed[k] != ARMED_FILE) continue;
        unlink(armed_names[k]);
        armed[k] = 0;
    }
    for (int k = 0; k < MAX_OPEN_OUTPUTS; ++k) {
        if (armed[k] == ARMED_DIRECTORY) rmdir(armed_names[k]);
        armed[k] = 0;
    }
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

// With the ending signals held: the temporary name (or the directory made,
// as `kind` says) in a free slot (-1 when all are taken) and, for the first,
// handlers for the signals not ignored (an ignored signal stays ignored),
// and SIGXFSZ ignored so the write fails instead.
int arm(const char* temp_name, sig_atomic_t kind = ARMED_FILE) {
    int slot = 0;
    while (slot < MAX_OPEN_OUTPUTS && armed[slot]) ++slot;
    if (slot == MAX_OPEN_OUTPUTS) return -1;
    std::snprintf(armed_names[slot], sizeof armed_names[slot], "%s", temp_name);
    armed[slot] = kind;
    if (armed_count++ > 0) return slot;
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
    return slot;
}

// With the ending signals held: the slot freed and, after the last file,
// the dispositions found before the first.
void disarm(int slot) {
    if (slot < 0 || !armed[slot]) return;
    armed[slot] = 0;
    if (--armed_count > 0) return;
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

// The earlier file's permission bits, or the mode a new file gets.
mode_t file_mode(const char* target) {
    struct stat st {};
    if (stat(target, &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 0777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

void refuse(const output_file& f, output_step step, int error, std::FILE* err) {
    if (f.policy.refuse != nullptr)
        f.policy.refuse(f, step, error, err);
    else
        report_error(err, f.policy.program, MSG_CANNOT_WRITE, f.name, std::strerror(error));
}

// Removes the temporary file and forgets it.
void remove_temp(output_file& f) {
    signals_held held;
    unlink(f.temp_name);
    disarm(f.slot);
    f.slot = -1;
}

// Whether `target` is something that is neither a regular file nor a
// directory, which only writing in place reaches.
bool is_special(const char* target) {
    struct stat st {};
    return stat(target, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

// A name of an open descriptor (/dev/stdout, /dev/fd/3): its link leads
// to whatever the descriptor holds (a pipe's "pipe:[...]" is no path at
// all), which only an open of the name itself reaches.
bool names_descriptor(const char* name) {
    static const char* const PREFIXES[] = {"/dev/fd/", "/dev/stdin", "/dev/stdout", "/dev/stderr",
                                           "/proc/self/fd/", "/proc/thread-self/fd/"};
    for (const char* p : PREFIXES)
        if (std::strncmp(name, p, std::strlen(p)) == 0) return true;
    return false;
}

bool open_in_place(output_file& f, std::FILE* err) {
    f.in_place = true;
    f.fp = std::fopen(f.target, "w");
    if (f.fp == nullptr) {
        refuse(f, OUTPUT_CREATE, errno, err);
        return false;
    }
    return true;
}

// The first failure of the stream's writes, of its flush and, unless it
// stays open, of its close: the system's reason, or 0.
int stream_error(std::FILE* fp, bool close_it) {
    int error = 0;
    errno = 0;
    if (std::fflush(fp) != 0 || std::ferror(fp)) error = errno ? errno : EIO;
    if (close_it && std::fclose(fp) != 0 && error == 0) error = errno ? errno : EIO;
    return error;
}

}  // namespace

bool open_output_file(output_file& f, const char* name, const output_policy& policy, std::FILE* err) {
    f.name = name;
    f.policy = policy;
    f.in_place = false;
    f.fp = nullptr;
    f.temp_name[0] = '\0';
    f.slot = -1;
    // A descriptor's name, a pipe, a device: written where it is, as a
    // stream (the kernel follows the links).
    if (policy.special_in_place && (names_descriptor(name) || is_special(name))) {
        std::snprintf(f.target, sizeof f.target, "%s", name);
        return open_in_place(f, err);
    }
    if (!follow_links(name, f.target, sizeof f.target)) {
        refuse(f, OUTPUT_FOLLOW, errno, err);
        return false;
    }
    if (policy.special_in_place && is_special(f.target)) return open_in_place(f, err);
    // The same directory, so the final rename cannot cross file systems.
    // "<name>.XXXXXX", or for a name too long to take the suffix within the
    // system's bound on a file name, ".wdf.XXXXXX" in its directory.
    const char* slash = std::strrchr(f.target, '/');
    const std::size_t base = std::strlen(slash ? slash + 1 : f.target);
    if (base + 7 <= NAME_MAX)
        std::snprintf(f.temp_name, sizeof f.temp_name, "%s.XXXXXX", f.target);
    else
        std::snprintf(f.temp_name, sizeof f.temp_name, "%.*s.wdf.XXXXXX",
                      slash ? static_cast<int>(slash - f.target + 1) : 0, f.target);
    const mode_t mode = file_mode(f.target);
    int fd = -1, e = 0;
    {
        signals_held held;
        fd = mkstemp(f.temp_name);
        e = errno;
        if (fd >= 0) f.slot = arm(f.temp_name);
        if (fd >= 0 && f.slot < 0) {
            close(fd);
            unlink(f.temp_name);
            fd = -1;
            e = EMFILE;
        }
    }
    if (fd < 0) {
        refuse(f, OUTPUT_CREATE, e, err);
        return false;
    }
    // mkstemp makes the file private; the file gets the mode chosen above.
    fchmod(fd, mode);
    f.fp = fdopen(fd, "w");
    if (f.fp == nullptr) {
        const int opened = errno;
        close(fd);
        remove_temp(f);
        refuse(f, OUTPUT_CREATE, opened, err);
        return false;
    }
    return true;
}

void discard_output_file(output_file& f) {
    if (f.fp == nullptr) return;
    std::fclose(f.fp);
    f.fp = nullptr;
    if (!f.in_place) remove_temp(f);
}

namespace {

// Every buffered line on the disk and the temporary file closed; on a
// failure it is removed, after the refusal on `err`.
bool finish_temp(output_file& f, std::FILE* err) {
    int error = stream_error(f.fp, false);
    if (error == 0 && fsync(fileno(f.fp)) != 0) error = errno;
    if (std::fclose(f.fp) != 0 && error == 0) error = errno;
    f.fp = nullptr;
    if (error != 0) {
        remove_temp(f);
        refuse(f, OUTPUT_WRITE, error, err);
        return false;
    }
    return true;
}

// With the ending signals held: the finished temporary file renamed over
// its target, or removed; the system's reason, or 0.
int rename_temp(output_file& f) {
    const int renamed = std::rename(f.temp_name, f.target);
    const int e = errno;
    if (renamed != 0) unlink(f.temp_name);
    disarm(f.slot);
    f.slot = -1;
    return renamed == 0 ? 0 : e;
}

}  // namespace

bool commit_output_file(output_file& f, std::FILE* err) {
    if (f.in_place) {
        const int error = stream_error(f.fp, true);
        f.fp = nullptr;
        if (error != 0) refuse(f, OUTPUT_WRITE, error, err);
        return error == 0;
    }
    // Every buffered line must reach the disk before the new file replaces
    // the old one.
    if (!finish_temp(f, err)) return false;
    int e = 0;
    {
        signals_held held;
        e = rename_temp(f);
    }
    if (e != 0) {
        refuse(f, OUTPUT_REPLACE, e, err);
        return false;
    }
    return true;
}

namespace {

bool is_directory(const char* target) {
    struct stat st {};
    return stat(target, &st) == 0 && S_ISDIR(st.st_mode);
}

// An exclusive lock on the directory of `target`, waited for; the open
// directory (closing it releases the lock), or -1 where it cannot be had.
int lock_directory_of(const char* target) {
    const char* slash = std::strrchr(target, '/');
    char dir[PATH_MAX];
    if (slash == nullptr)
        std::snprintf(dir, sizeof dir, ".");
    else
        std::snprintf(dir, sizeof dir, "%.*s", slash == target ? 1 : static_cast<int>(slash - target), target);
    const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    while (flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool commit_output_files(output_file* files, int count, std::FILE* err) {
    bool ok = true;
    for (int k = 0; k < count && ok; ++k)
        if (files[k].in_place ? !commit_output_file(files[k], err) : !finish_temp(files[k], err)) ok = false;
    if (!ok) {
        for (int k = 0; k < count; ++k) discard_output_file(files[k]);
        // Those already finished are closed: their temporary files go too.
        for (int k = 0; k < count; ++k)
            if (!files[k].in_place && files[k].slot >= 0) remove_temp(files[k]);
        return false;
    }
    // Runs that write the same files at once take turns at the renames, so
    // that the files in place are all one run's: each holds a lock on the
    // directory of the first file meanwhile (taken before the signals are
    // held, so that a wait for it can still be ended).
    int lock = -1;
    for (int k = 0; k < count && lock < 0; ++k)
        if (!files[k].in_place) lock = lock_directory_of(files[k].target);
    // The renames with the ending signals held: a signal meanwhile ends the
    // run after all of them. A directory where a file goes would fail its
    // rename after the ones before it had replaced theirs: then none is
    // renamed.
    int failed = -1, e = 0;
    {
        signals_held held;
        for (int k = 0; k < count && failed < 0; ++k)
            if (!files[k].in_place && is_directory(files[k].target)) failed = k, e = EISDIR;
        for (int k = 0; k < count; ++k) {
            if (files[k].in_place) continue;
            if (failed >= 0 && files[k].slot >= 0) {
                remove_temp(files[k]);
                continue;
            }
            const int r = rename_temp(files[k]);
            if (r != 0 && failed < 0) failed = k, e = r;
        }
    }
    if (lock >= 0) close(lock);
    if (failed >= 0) {
        refuse(files[failed], OUTPUT_REPLACE, e, err);
        return false;
    }
    return true;
}

bool open_output_directory(output_directory& d, const char* name) {
    d.name = name;
    d.slot = -1;
    int e = 0;
    {
        // The handler knows the directory from the moment it exists.
        signals_held held;
        if (mkdir(name, 0777) == 0) {
            d.slot = arm(name, ARMED_DIRECTORY);
            if (d.slot < 0) {
                rmdir(name);
                e = EMFILE;
            }
        } else if (errno != EEXIST) {
            e = errno;
        }
    }
    errno = e;
    return e == 0;
}

void keep_output_directory(output_directory& d) {
    signals_held held;
    disarm(d.slot);
    d.slot = -1;
}

void discard_output_directory(output_directory& d) {
    if (d.slot < 0) return;
    signals_held held;
    rmdir(d.name);
    disarm(d.slot);
    d.slot = -1;
}

bool write_output_files(const std::string* names, const std::string* texts, int count, const output_policy& policy,
                        std::FILE* err) {
    if (count > MAX_OPEN_OUTPUTS) {
        report_error(err, policy.program, MSG_CANNOT_WRITE, names[0].c_str(), std::strerror(EMFILE));
        return false;
    }
    output_file files[MAX_OPEN_OUTPUTS] = {};
    bool ok = true;
    for (int k = 0; k < count && ok; ++k) {
        ok = open_output_file(files[k], names[k].c_str(), policy, err);
        errno = 0;
        if (ok && std::fwrite(texts[k].data(), 1, texts[k].size(), files[k].fp) != texts[k].size()) {
            const int error = errno ? errno : EIO;
            refuse(files[k], OUTPUT_WRITE, error, err);
            ok = false;
        }
    }
    if (ok) ok = commit_output_files(files, count, err);
    for (int k = 0; k < count; ++k) discard_output_file(files[k]);
    return ok;
}

bool flush_output_stream(std::FILE* f, const char* name, const char* program, std::FILE* err) {
    const int error = stream_error(f, false);
    if (error != 0) report_error(err, program, MSG_CANNOT_WRITE, name, std::strerror(error));
    return error == 0;
}

namespace {

// `name` with its directory made absolute and free of links: two names of a
// file that does not exist yet are one file when these agree.
std::string resolved_name(const char* given) {
    // Where the name's links lead, as a write would reach it: a dangling
    // link names the file it would create.
    char name[PATH_MAX];
    if (!follow_links(given, name, sizeof name)) return std::string(given);
    const char* slash = std::strrchr(name, '/');
    const std::string dir = slash ? std::string(name, static_cast<std::size_t>(slash - name + 1)) : std::string("./");
    char real[PATH_MAX];
    if (!realpath(dir.c_str(), real)) return std::string(name);
    return std::string(real) + "/" + (slash ? slash + 1 : name);
}

}  // namespace

bool same_file(const char* input, const char* output) {
    struct stat a {}, b {};
    const bool have_a = stat(input, &a) == 0, have_b = stat(output, &b) == 0;
    if (have_a && have_b) return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    return have_a == have_b && resolved_name(input) == resolved_name(output);
}

int open_closed_standard_descriptors() {
    int closed = 0;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        closed |= 1 << fd;
        // open() takes the lowest free descriptor, which is this one.
        const int opened = open("/dev/null", O_RDWR);
        if (opened != fd && opened >= 0) close(opened);
    }
    return closed;
}

bool prepare_standard_streams() {
    const int closed = open_closed_standard_descriptors();
    std::signal(SIGPIPE, SIG_IGN);
    // A file size limit is a write error with its reason ("File too
    // large"), on standard output as on every file, not a death by signal.
    std::signal(SIGXFSZ, SIG_IGN);
    // Standard output off a terminal holds 64 kB before it writes: a help or
    // a summary then reaches it in the final flush, whose failure keeps the
    // system's reason (a write that fails midway leaves the stream in error
    // and the reason lost by the time the run ends).
    static char buffer[1 << 16];
    if (!isatty(STDOUT_FILENO)) std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    return (closed & 1 << STDOUT_FILENO) != 0;
}

bool refuse_closed_output(const char* program, std::FILE* err) {
    report_error(err, program, MSG_CANNOT_WRITE, STANDARD_OUTPUT, std::strerror(EBADF));
    return false;
}

int finish_standard_output(int status, std::FILE* out, const char* program, std::FILE* err) {
    if (status == 2) return 2;
    return flush_output_stream(out, STANDARD_OUTPUT, program, err) ? status : 2;
}

namespace {

// Whether `path` is the file or pipe standard output writes to: a
// character device (the null device, a terminal) takes both streams
// without loss, and does not count.
bool is_standard_output(const char* path) {
    struct stat out {}, st {};
    if (fstat(STDOUT_FILENO, &out) != 0 || stat(path, &st) != 0) return false;
    return out.st_dev == st.st_dev && out.st_ino == st.st_ino && !S_ISCHR(st.st_mode);
}

}  // namespace

bool files_apart(const char* program, const named_file* outputs, int output_count, const named_file* inputs,
                 int input_count, bool writes_standard_output, std::FILE* err) {
    char expected[160];
    for (int i = 0; i < output_count; ++i) {
        const named_file& out = outputs[i];
        if (!out.path) continue;
        if (writes_standard_output && is_standard_output(out.path))
            return refuse_option(err, program, out.option, EXPECT_OTHER_THAN_STANDARD_OUTPUT, out.path);
        for (int k = 0; k < input_count; ++k) {
            if (!inputs[k].path || !same_file(inputs[k].path, out.path)) continue;
            std::snprintf(expected, sizeof expected, EXPECT_OTHER_THAN_INPUT, inputs[k].role);
            return refuse_option(err, program, out.option, expected, out.path);
        }
        for (int k = 0; k < i; ++k) {
            if (!outputs[k].path || !same_file(outputs[k].path, out.path)) continue;
            std::snprintf(expected, sizeof expected, EXPECT_OTHER_THAN_OUTPUT, outputs[k].option);
            return refuse_option(err, program, out.option, expected, out.path);
        }
    }
    return true;
}

}  // namespace wdf
