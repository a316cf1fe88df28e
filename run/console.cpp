#include "run/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/messages.h"
#include "common/refusal.h"

namespace wdf {

bool flush_console(std::FILE* out, std::FILE* err) {
    errno = 0;
    if (std::fflush(out) == 0 && !std::ferror(out)) return true;
    // An error flag left by an earlier write may come without errno.
    const int e = errno ? errno : EIO;
    report_error(err, PROGRAM_NAME, MSG_CONSOLE_WRITE, std::strerror(e));
    return false;
}

void open_closed_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open() takes the lowest free descriptor, which is this one.
        const int opened = open("/dev/null", O_RDWR);
        if (opened != fd && opened >= 0) close(opened);
    }
}

}  // namespace wdf
