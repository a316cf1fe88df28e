// One refusal message on the error stream: the program's name, the answer or
// value concerned, what was expected and what was read.
#pragma once

#include <cstdio>

namespace wdf {

void refuse(std::FILE* err, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// The shortest decimal text that reads back as exactly `value`, so a message
// never shows 1 for a typed 1.0000001.
void format_float(char* buf, int size, float value);

}  // namespace wdf
