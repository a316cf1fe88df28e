// Every file the programs write, replaced atomically: written under a unique
// temporary name beside it, flushed to the disk, and renamed over it only
// when complete, so a failed run leaves an earlier file exactly as it was.
//
// A file reached through symbolic links is replaced where the links lead,
// and an earlier file's permission bits are kept. While the temporary file
// exists, SIGINT, SIGTERM and SIGHUP remove it before they end the run as
// they ask, and SIGXFSZ is held off so that a file size limit is the write
// error it is ("File too large"), like a full disk. Up to MAX_OPEN_OUTPUTS
// files may be open at once.
#pragma once

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace wdf {

// The steps of a write, as a failure names them.
enum output_step : int {
    OUTPUT_FOLLOW,   // the name's symbolic links to the file they lead to
    OUTPUT_CREATE,   // the temporary file (or the device written in place)
    OUTPUT_WRITE,    // its lines, its flush to the disk and its close
    OUTPUT_REPLACE,  // its rename over the file
};

struct output_file;

// Writes the line that tells of a failed step, `error` the system's errno.
using output_refusal = void (*)(const output_file& f, output_step step, int error, std::FILE* err);

// How a program writes its files.
struct output_policy {
    const char* program;
    output_refusal refuse;  // null: "<program>: cannot write <name>: <reason>" for every step
    // A name that leads to something other than a regular file or a
    // directory (a device, a pipe) is written where it is: it cannot be
    // replaced, and must not be.
    bool special_in_place;
};

// The tools' files: "cannot write <name>: <reason>", devices in place.
inline output_policy tool_output(const char* program) { return output_policy{program, nullptr, true}; }

struct output_file {
    const char* name;              // as given
    output_policy policy;
    char target[PATH_MAX];         // the file replaced: `name`, or where its links lead
    char temp_name[PATH_MAX + 8];  // target with ".XXXXXX" made unique (".wdf.XXXXXX" beside a long name)
    bool in_place;                 // written to the target itself
    int slot;                      // which of the open temporary files it is, or -1
    std::FILE* fp;                 // open between open_output_file and commit or discard
};

// Temporary files open at once at most.
constexpr int MAX_OPEN_OUTPUTS = 16;

// Creates the temporary file beside the file `name` leads to (`name` itself
// unless it is a symbolic link), with the earlier file's permission bits or
// else the mode a newly created file gets. False after a refusal on `err`.
bool open_output_file(output_file& f, const char* name, const output_policy& policy, std::FILE* err);

// Flushes, syncs and closes the temporary file, then renames it over the
// target. False after a refusal on `err`; the temporary file is then removed.
bool commit_output_file(output_file& f, std::FILE* err);

// Several files written as one: all finished first, then all renamed over
// their targets with the ending signals held, so a failure before the
// renames (a directory in the way of any of them too) leaves every earlier
// file as it was. Runs that write the same files at once rename them in
// turn (under a lock on the directory of the first), so the files in place
// are one run's. False after a refusal on
// `err`; the temporary files are then removed.
bool commit_output_files(output_file* files, int count, std::FILE* err);

// Closes and removes the temporary file, if it is still open.
void discard_output_file(output_file& f);

// A directory for files written as one, made by the run where it is not
// there yet: until it is kept, an ending signal removes it (after the
// temporary files in it), so a run that ends early leaves no empty
// directory behind. It takes one of the MAX_OPEN_OUTPUTS.
struct output_directory {
    const char* name;
    int slot;  // while a directory made by this run may still go, or -1
};

// Makes the directory `name` unless it is there already. False with errno
// set when it is neither there nor made.
bool open_output_directory(output_directory& d, const char* name);

// The files are in place: the directory stays.
void keep_output_directory(output_directory& d);

// Removes the directory if this run made it and it is empty again.
void discard_output_directory(output_directory& d);


// Each of `count` texts as its file, all written as one: every file is
// finished before any replaces an earlier one, so a failure leaves every
// earlier file as it was. At most MAX_OPEN_OUTPUTS files (fewer where a
// directory made for them holds a slot). False after a refusal on `err`.
bool write_output_files(const std::string* names, const std::string* texts, int count, const output_policy& policy,
                        std::FILE* err);

// What `print(std::FILE*)` writes, as text.
template <class Print>
std::string printed_text(Print print) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&buffer, &size);
    if (f == nullptr) return std::string();
    print(f);
    std::fclose(f);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// A stream that stays open (the standard output): flushed, with the
// system's reason for its first failure. False after an error line on `err`.
bool flush_output_stream(std::FILE* f, const char* name, const char* program, std::FILE* err);

// Whether the names lead to one file (by name, symbolic link or hard link):
// writing `output` would overwrite `input`. Two names of which neither
// exists are one file where their directories resolve alike.
bool same_file(const char* input, const char* output);

// Opens standard input, output and error on the null device where they are
// closed, so that no file the run opens later takes their descriptors and
// receives a prompt or a message. Returns which were closed, bit 1 << fd.
int open_closed_standard_descriptors();

// The standard streams of a program's run: closed descriptors opened as
// above, and SIGPIPE and SIGXFSZ ignored, so that a closed pipe or a file
// size limit on standard output is a write error the run reports with its
// reason, not a silent death by signal. True when standard output was
// closed.
bool prepare_standard_streams();

// "<program>: cannot write standard output: <EBADF's reason>"; false.
bool refuse_closed_output(const char* program, std::FILE* err);

// A run's exit status once every line it printed on `out` has reached it:
// `status`, or 2 after the line that says why. A run that failed (status 2)
// has said why already.
int finish_standard_output(int status, std::FILE* out, const char* program, std::FILE* err);

// A file a run reads or writes: the option that names it (or, for an input,
// what it is: "the report"), and its name; a null name is not given.
struct named_file {
    const char* option;
    const char* path;
    const char* role;  // an input's: "the report", "the answers", "the samples"
};

// Every output differs from every input and from every other output, by
// name, symbolic or hard link, whether or not it exists yet: "<option>:
// expected a file other than the report it reads, read '<output>'", or "...
// other than the one <option> writes"; and, where the run writes its
// standard output, from the file or pipe that holds it. False after the
// first refusal on `err`, before anything is written.
bool files_apart(const char* program, const named_file* outputs, int output_count, const named_file* inputs,
                 int input_count, bool writes_standard_output, std::FILE* err);

}  // namespace wdf
