#include "run/report_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/messages.h"
#include "common/refusal.h"

namespace wdf {

bool open_report_file(report_file& r, const char* name, std::FILE* err) {
    r.fp = nullptr;
    // The same directory, so the final rename cannot cross file systems.
    std::snprintf(r.temp_name, sizeof r.temp_name, "%s.XXXXXX", name);
    const int fd = mkstemp(r.temp_name);
    if (fd < 0) {
        report_error(err, PROGRAM_NAME, MSG_REPORT_CREATE, std::strerror(errno));
        return false;
    }
    // mkstemp makes the file private; a report gets the usual mode.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    r.fp = fdopen(fd, "w");
    if (r.fp == nullptr) {
        report_error(err, PROGRAM_NAME, MSG_REPORT_CREATE, std::strerror(errno));
        close(fd);
        unlink(r.temp_name);
        return false;
    }
    return true;
}

void discard_report_file(report_file& r) {
    if (r.fp == nullptr) return;
    std::fclose(r.fp);
    r.fp = nullptr;
    unlink(r.temp_name);
}

bool commit_report_file(report_file& r, const char* name, std::FILE* err) {
    // Every buffered line must reach the disk before the new report replaces
    // the old one.
    int error = 0;
    if (std::fflush(r.fp) != 0 || std::ferror(r.fp)) error = errno ? errno : EIO;
    if (error == 0 && fsync(fileno(r.fp)) != 0) error = errno;
    if (std::fclose(r.fp) != 0 && error == 0) error = errno;
    r.fp = nullptr;
    if (error != 0) {
        unlink(r.temp_name);
        report_error(err, PROGRAM_NAME, MSG_REPORT_WRITE, std::strerror(error));
        return false;
    }
    if (std::rename(r.temp_name, name) != 0) {
        const int e = errno;
        unlink(r.temp_name);
        report_error(err, PROGRAM_NAME, MSG_REPORT_REPLACE, std::strerror(e));
        return false;
    }
    return true;
}

}  // namespace wdf
