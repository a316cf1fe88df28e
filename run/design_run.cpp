#include "run/design_run.h"

#include <cstring>

#include "common/design_state.h"
#include "common/messages.h"
#include "common/output_file.h"
#include "common/refusal.h"
#include "common/version.h"
#include "report/report_file.h"
#include "report/report_layout.h"
#include "report/report_writer.h"
#include "run/answer_check.h"
#include "run/answer_scheme.h"
#include "run/console.h"
#include "run/design_pipeline.h"
#include "run/dialogue.h"

namespace wdf {

namespace {

// The report of what was computed, replacing the earlier one only whole.
// Every console line is out before it: a console that cannot be written
// ends the run with the earlier report in place.
bool write_report_file(design_state& s, std::FILE* out, std::FILE* err) {
    message_list console;
    const bool written = flush_console(out, console);
    print_messages(err, PROGRAM_NAME, console);
    if (!written) return false;
    report_file r{};
    if (!open_report_file(r, REPORT_NAME, err)) return false;
    s.fp = r.fp;
    write_report(s.fp, design_of(s));
    s.fp = nullptr;
    return commit_report_file(r, err);
}

// What the report holds, in one line on the error stream: the prompts and
// the Chebyshev order line keep standard output as it always was.
void note_written(const design_state& s, std::FILE* err) {
    const char* structure = !is_birec(s)                        ? WRITTEN_NORMAL
                            : s.filter_name == FILTER_CHEBY ? WRITTEN_CHEBY_BIREC
                                                                : WRITTEN_BIREC;
    note_answer(err, PROGRAM_NAME, nullptr, NOTE_WRITTEN, REPORT_NAME, approximation_of(s.filter_name)->title,
                is_highpass(s) ? WRITTEN_HIGHPASS : WRITTEN_LOWPASS, structure, static_cast<int>(s.N),
                s.frac_bit_len);
}

// A design name that selects no approximation still gets its report (the
// error line and the headings), but a caller must not take it for a design.
int report_unknown_name(design_state& s, std::FILE* out, std::FILE* err) {
    if (!write_report_file(s, out, err)) return 1;
    char read[4 * WORD_CAPACITY + 8];
    quote_text(read, sizeof read, s.design_name, std::strlen(s.design_name), WORD_CAPACITY);
    refuse_answer(err, PROGRAM_NAME, ANSWER_DESIGN, EXPECT_DESIGN_NAME, read);
    return 1;
}

}  // namespace

int run_design(design_state& s, std::FILE* in, std::FILE* out, std::FILE* err) {
    s.console = out;
    // The dialogue's and the design's refusals and notes, printed here
    // alone, after this program's name, before the report is written.
    message_list m;
    int status = 1;
    const bool read = read_dialogue(s, in, out, m);
    const design_outcome outcome = read ? design_filter(s, m) : DESIGN_REFUSED;
    if (outcome == DESIGN_DONE) question_answers(s, m);
    print_messages(err, PROGRAM_NAME, m);
    switch (read ? outcome : DESIGN_REFUSED) {
        case DESIGN_DONE:
            status = write_report_file(s, out, err) ? 0 : 1;
            if (status == 0) note_written(s, err);
            break;
        case DESIGN_UNKNOWN_NAME: status = report_unknown_name(s, out, err); break;
        case DESIGN_REFUSED: break;
    }
    std::fflush(out);
    return status;
}

int coeff_main(int argc, char** argv, design_state& s, std::FILE* in, std::FILE* out, std::FILE* err) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(COEFF_HELP, out);
        std::fprintf(out, HELP_ALLOWANCE, ALLOWANCE_RULE);
        // A help that does not reach standard output says why.
        message_list m;
        const bool written = flush_console(out, m);
        print_messages(err, PROGRAM_NAME, m);
        return written ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fprintf(out, VERSION_LINE, PROGRAM_NAME, wdf_version());
        message_list m;
        const bool written = flush_console(out, m);
        print_messages(err, PROGRAM_NAME, m);
        return written ? 0 : 1;
    }
    // --answers A, or --answers=A.
    const char* source = nullptr;
    if (argc == 3 && std::strcmp(argv[1], "--answers") == 0) source = argv[2];
    if (argc == 2 && std::strncmp(argv[1], "--answers=", 10) == 0) source = argv[1] + 10;
    if (source && *source == '\0') {
        char read[160];
        quote_text(read, sizeof read, source, 0, 32);
        refuse_answer(err, PROGRAM_NAME, "--answers", EXPECT_ANSWERS, read);
        return 2;
    }
    if (source) {
        bool owned = false;
        std::FILE* answers = open_answers(PROGRAM_NAME, source, in, owned, err);
        if (!answers) return 2;
        const int status = run_design(s, answers, out, err);
        if (owned) std::fclose(answers);
        return status;
    }
    if (argc > 1) {
        // The first argument that is not a lone --help, or --answers and its value.
        const bool answers = std::strcmp(argv[1], "--answers") == 0 && argc > 3;
        const char* wrong = answers ? argv[3] : argc > 2 && std::strcmp(argv[1], "--help") == 0 ? argv[2] : argv[1];
        char read[160];
        quote_text(read, sizeof read, wrong, std::strlen(wrong), 32);
        refuse_answer(err, PROGRAM_NAME, ANSWER_ARGUMENT, EXPECT_ARGUMENT, read);
        std::fputs(COEFF_USAGE, err);
        return 2;
    }
    return run_design(s, in, out, err);
}

int coeff_main(int argc, char** argv, design_state& s) {
    // The dialogue's prompts on a closed standard output go nowhere, as
    // they always have: the report is what the run is for.
    prepare_standard_streams();
    return coeff_main(argc, argv, s, stdin, stdout, stderr);
}

}  // namespace wdf
