#include "run/console.h"

#include <cerrno>
#include <cstring>

#include "common/messages.h"
#include "common/refusal.h"

namespace wdf {

bool flush_console(std::FILE* out, message_list& m) {
    errno = 0;
    if (std::fflush(out) == 0 && !std::ferror(out)) return true;
    // An error flag left by an earlier write may come without errno.
    const int e = errno ? errno : EIO;
    report_error(m, MSG_CONSOLE_WRITE, std::strerror(e));
    return false;
}

}  // namespace wdf
