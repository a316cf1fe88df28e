// A private working directory for a fuzz target's files, removed with
// everything in it when the fuzzer ends, so runs leave nothing behind.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace wdf_fuzz {

inline char* scratch_path() {
    static char dir[] = "/tmp/wdf_fuzz.XXXXXX";
    return dir;
}

inline void remove_scratch_dir() {
    const char* dir = scratch_path();
    if (DIR* d = opendir(dir)) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") unlink((std::string(dir) + "/" + name).c_str());
        }
        closedir(d);
    }
    if (chdir("/") == 0) rmdir(dir);
}

// Creates the directory and makes it the working directory.
inline void enter_scratch_dir() {
    if (mkdtemp(scratch_path()) == nullptr || chdir(scratch_path()) != 0) std::abort();
    std::atexit(remove_scratch_dir);
}

}  // namespace wdf_fuzz
