#include "common/refusal.h"

#include <cstdarg>
#include <cstdlib>

#include "common/messages.h"

namespace wdf {

void refuse(std::FILE* err, const char* format, ...) {
    std::fprintf(err, "%s: ", PROGRAM_NAME);
    va_list args;
    va_start(args, format);
    std::vfprintf(err, format, args);
    va_end(args);
    std::fputc('\n', err);
}

void format_float(char* buf, int size, float value) {
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(buf, static_cast<std::size_t>(size), "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value) return;
    }
}

}  // namespace wdf
