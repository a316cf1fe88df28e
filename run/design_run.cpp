#include "run/design_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "analysis/scheme_measure.h"
#include "common/design_state.h"
#include "common/messages.h"
#include "common/output_file.h"
#include "common/refusal.h"
#include "common/version.h"
#include "report/design_context.h"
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

// The design with its context, as --json writes it.
design_context context_of(const design_state& s, const answer_tokens& typed, const lattice_design& d) {
    return design_context{typed.token, scheme_of(s), typed_numbers_of(s).design_mar,
                          is_birec(s) && s.filter_name != FILTER_CHEBY, &d};
}

// The report and its context, each finished before either replaces its
// earlier file: a failure leaves both as they were.
bool write_with_context(design_state& s, const answer_tokens& typed, const char* json, std::FILE* err) {
    output_file files[2]{};
    if (!open_report_file(files[0], REPORT_NAME, err)) return false;
    if (!open_output_file(files[1], json, tool_output(PROGRAM_NAME), err)) {
        discard_output_file(files[0]);
        return false;
    }
    const auto design = std::make_unique<lattice_design>(design_of(s));
    s.fp = files[0].fp;
    write_report(s.fp, *design);
    s.fp = nullptr;
    std::fputs(context_json(context_of(s, typed, *design)).c_str(), files[1].fp);
    const bool committed = commit_output_files(files, 2, err);
    for (output_file& f : files) discard_output_file(f);
    return committed;
}

// The report of what was computed, replacing the earlier one only whole
// (with `json`, together with its context). Every console line is out
// before it: a console that cannot be written ends the run with the
// earlier report in place.
bool write_report_file(design_state& s, const answer_tokens* typed, const char* json, std::FILE* out,
                       std::FILE* err) {
    message_list console;
    const bool written = flush_console(out, console);
    print_messages(err, PROGRAM_NAME, console);
    if (!written) return false;
    if (json) return write_with_context(s, *typed, json, err);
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
    if (!write_report_file(s, nullptr, nullptr, out, err)) return 1;
    char read[4 * WORD_CAPACITY + 8];
    quote_text(read, sizeof read, s.design_name, std::strlen(s.design_name), WORD_CAPACITY);
    refuse_answer(err, PROGRAM_NAME, ANSWER_DESIGN, EXPECT_DESIGN_NAME, read);
    return 1;
}

// The run, with `json` (or null) the file of --json.
int run_design_to(design_state& s, std::FILE* in, std::FILE* out, std::FILE* err, const char* json) {
    s.console = out;
    // The dialogue's and the design's refusals and notes, printed here
    // alone, after this program's name, before the report is written.
    message_list m;
    int status = 1;
    const auto typed = std::make_unique<answer_tokens>();
    const bool read = read_dialogue(s, in, out, m, typed.get());
    const design_outcome outcome = read ? design_filter(s, m) : DESIGN_REFUSED;
    if (outcome == DESIGN_DONE) question_answers(s, m);
    print_messages(err, PROGRAM_NAME, m);
    switch (read ? outcome : DESIGN_REFUSED) {
        case DESIGN_DONE:
            status = write_report_file(s, typed.get(), json, out, err) ? 0 : 1;
            if (status == 0) note_written(s, err);
            break;
        case DESIGN_UNKNOWN_NAME: status = report_unknown_name(s, out, err); break;
        case DESIGN_REFUSED: break;
    }
    std::fflush(out);
    return status;
}

// The value of --answers or --json, spaced or after "=": null where the
// argument is neither, `value` null where none follows.
const char* option_named(const char* option, int argc, char** argv, int& i, const char*& value) {
    const std::size_t n = std::strlen(option);
    value = nullptr;
    if (std::strcmp(argv[i], option) == 0) {
        if (i + 1 < argc) value = argv[++i];
        return option;
    }
    if (std::strncmp(argv[i], option, n) == 0 && argv[i][n] == '=') {
        value = argv[i] + n + 1;
        return option;
    }
    return nullptr;
}

bool mentions_json(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        if (option_named(OPTION_JSON, argc, argv, i, value)) return true;
    }
    return false;
}

// A command line with --json: --answers A and --json FILE in either order,
// each spaced or after "=" (a repeated one: the last, as the tools take
// theirs). False after a refusal.
bool read_json_arguments(int argc, char** argv, const char*& source, const char*& json, std::FILE* err) {
    for (int i = 1; i < argc; ++i) {
        const char* value = nullptr;
        const char* option = option_named(ANSWER_ANSWERS, argc, argv, i, value);
        if (!option) option = option_named(OPTION_JSON, argc, argv, i, value);
        if (!option) {
            char read[160];
            quote_text(read, sizeof read, argv[i], std::strlen(argv[i]), 32);
            refuse_answer(err, PROGRAM_NAME, ANSWER_ARGUMENT, EXPECT_ARGUMENT_BESIDE_JSON, read);
            std::fputs(COEFF_USAGE, err);
            return false;
        }
        const bool answers = std::strcmp(option, ANSWER_ANSWERS) == 0;
        if (value == nullptr || *value == '\0')
            return refuse_option(err, PROGRAM_NAME, option, answers ? EXPECT_ANSWERS : EXPECT_FILE_NAME, value);
        (answers ? source : json) = value;
    }
    return true;
}

// The file --json writes is neither the report nor the answers read, nor
// the standard output the prompts go to ("-" too, which names it for the
// tools). False after a refusal.
bool json_apart(const char* json, const char* source, std::FILE* out, std::FILE* err) {
    if (std::strcmp(json, "-") == 0) return refuse_option(err, PROGRAM_NAME, OPTION_JSON, EXPECT_JSON_FILE, json);
    if (same_file(REPORT_NAME, json)) return refuse_option(err, PROGRAM_NAME, OPTION_JSON, EXPECT_JSON_NOT_REPORT, json);
    struct stat st {};
    const bool answers_file = source && std::strcmp(source, "-") != 0 && stat(source, &st) == 0;
    const named_file outputs[] = {{OPTION_JSON, json, nullptr}};
    const named_file inputs[] = {{nullptr, answers_file ? source : nullptr, ROLE_ANSWERS}};
    return files_apart(PROGRAM_NAME, outputs, 1, inputs, 1, fileno(out) == STDOUT_FILENO, err);
}

// The design on the answers of `source` (or standard input where null).
int run_with_answers(design_state& s, const char* source, const char* json, std::FILE* in, std::FILE* out,
                     std::FILE* err) {
    if (!source) return run_design_to(s, in, out, err, json);
    bool owned = false;
    std::FILE* answers = open_answers(PROGRAM_NAME, source, in, owned, err);
    if (!answers) return 2;
    const int status = run_design_to(s, answers, out, err, json);
    if (owned) std::fclose(answers);
    return status;
}

}  // namespace

int run_design(design_state& s, std::FILE* in, std::FILE* out, std::FILE* err) {
    return run_design_to(s, in, out, err, nullptr);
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
    if (mentions_json(argc, argv)) {
        const char* source = nullptr;
        const char* json = nullptr;
        if (!read_json_arguments(argc, argv, source, json, err)) return 2;
        if (json && !json_apart(json, source, out, err)) return 2;
        return run_with_answers(s, source, json, in, out, err);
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
    if (source) return run_with_answers(s, source, nullptr, in, out, err);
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
