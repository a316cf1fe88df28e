/*
 * Opens and closes output files, turning a failure into one error line that carries the system's
 * reason.
 */
#include "response_tool/output_file.h"

#include <cerrno>
#include <cstring>

#include "common/messages.h"
#include "common/refusal.h"

namespace wdf {

std::FILE* open_output(const char* path, std::FILE* err) {
    std::FILE* f = std::fopen(path, "w");
    if (!f) report_error(err, RESPONSE_PROGRAM, MSG_CANNOT_WRITE, path, std::strerror(errno));
    return f;
}

bool close_output(std::FILE* f, const char* path, std::FILE* err, bool keep_open) {
    // Cleared so that an errno left by earlier calls is not reported here.
    errno = 0;
    int error = 0;
    if (std::fflush(f) != 0 || std::ferror(f)) error = errno ? errno : EIO;
    // Closes even after a failed flush, but keeps the earlier error.
    if (!keep_open && std::fclose(f) != 0 && error == 0) error = errno ? errno : EIO;
    if (error != 0) {
        report_error(err, RESPONSE_PROGRAM, MSG_CANNOT_WRITE, path, std::strerror(error));
        return false;
    }
    return true;
}

}  // namespace wdf
