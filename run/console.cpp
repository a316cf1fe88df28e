#include "run/console.h"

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

}  // namespace wdf
