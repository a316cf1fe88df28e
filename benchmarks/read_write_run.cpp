// The floor a design run is measured against: a process that reads the ten
// answers with the designer's own dialogue and writes a report file of a
// given size the designer's way (temporary file, sync, rename), and designs
// nothing. Usage: read_write_run BYTES < answers
#include <cstdio>
#include <cstdlib>

#include "common/design_state.h"
#include "common/messages.h"
#include "run/dialogue.h"
#include "report/report_file.h"

int main(int argc, char** argv) {
    const long bytes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
    static wdf::design_state s;
    s.console = stdout;
    wdf::message_list m;
    const bool read = wdf::read_dialogue(s, stdin, stdout, m);
    wdf::print_messages(stderr, wdf::PROGRAM_NAME, m);
    if (!read) return 1;
    wdf::report_file r{};
    if (!wdf::open_report_file(r, "Coeff.dat", stderr)) return 1;
    for (long k = 0; k < bytes; ++k) std::fputc(k % 64 == 63 ? '\n' : '0', r.fp);
    return wdf::commit_report_file(r, stderr) ? 0 : 1;
}
