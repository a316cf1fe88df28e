/*
 * Turns typed answers into the tolerance scheme that a report's design is measured against. Each
 * entry point makes a stdio stream of its source and hands it to scheme_from_stream, which runs
 * the dialogue, then the answer checks, and last compares response and approximation with the
 * report's lattice. `t` is written only once all three pass.
 */
#include "run/answer_scheme.h"

#include <memory>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/messages.h"
#include "common/refusal.h"
#include "run/answer_check.h"
#include "run/dialogue.h"
#include "report/report_layout.h"

namespace wdf {

namespace {

bool has_blank(const char* text) {
    // The loop ends before the terminating null, which strchr would count as found; an empty text
    // therefore has no blank.
    for (const char* p = text; *p; ++p)
        if (std::strchr(" \t\n\r\v\f", *p)) return true;
    return false;
}

// The design the answers describe is the report's: the same response and
// approximation.
bool same_design(const char* program, const design_state& s, const lattice_design& r, std::FILE* err) {
    const approximation* typed = approximation_named(s.design_name);
    const bool highpass = is_highpass(s);
    // A design name that approximation_named does not know leaves `typed` null and is refused like
    // a mismatch, quoted as it was typed.
    if (typed && typed->kind == r.filter_name && highpass == r.highpass) return true;
    const char* const responses[] = {"low-pass", "high-pass"};
    char expected[128], read[128];
    std::snprintf(expected, sizeof expected, EXPECT_ANSWERS_OF_REPORT, approximation_of(r.filter_name)->title,
                  responses[r.highpass]);
    std::snprintf(read, sizeof read, READ_ANSWERS_OF, typed ? typed->title : s.design_name, responses[highpass]);
    refuse_answer(err, program, ANSWER_ANSWERS, expected, read);
    return false;
}

}  // namespace

std::FILE* open_answers(const char* program, const char* source, std::FILE* in, bool& owned, std::FILE* err) {
    owned = false;
    if (std::strcmp(source, "-") == 0) return in;
    struct stat st {};
    // Looked up before the blanks are, so an existing file named "my answers" is opened as a file
    // and not read as answers.
    const bool is_file = stat(source, &st) == 0;
    if (!is_file && has_blank(source)) {
        owned = true;
        // The stream reads `source` in place, so that text must outlive it; mode "r" never writes
        // through the cast.
        std::FILE* f = fmemopen(const_cast<char*>(source), std::strlen(source), "r");
        if (!f) report_error(err, program, MSG_CANNOT_READ, source, std::strerror(errno));
        return f;
    }
    // On Linux fopen opens a directory for reading and only the reads fail, so it is refused here
    // with a clear reason.
    if (is_file && S_ISDIR(st.st_mode)) {
        report_error(err, program, MSG_CANNOT_READ, source, std::strerror(EISDIR));
        return nullptr;
    }
    std::FILE* f = std::fopen(source, "r");
    if (!f) report_error(err, program, MSG_CANNOT_READ, source, std::strerror(errno));
    owned = f != nullptr;
    return f;
}

namespace {

// The answers on `answers`, closed here where `owned`.
bool scheme_from_stream(const char* program, std::FILE* answers, bool owned, const lattice_design& r, tolerance& t,
                        std::FILE* err) {
    const auto record = std::make_unique<design_state>();
    design_state& s = *record;
    // The dialogue's prompts go nowhere; its refusals and notes, and the
    // answer checks', are this program's, after the option.
    message_list messages;
    const bool read = read_dialogue(s, answers, nullptr, messages) && check_answers(s, messages);
    if (owned) std::fclose(answers);
    // Printed before the verdict is looked at, so notes on accepted answers reach `err` too.
    print_messages(err, program, messages, ANSWER_ANSWERS);
    if (!read || !same_design(program, s, r, err)) return false;
    t = scheme_of(s);
    return true;
}

}  // namespace

bool scheme_from_answers(const char* program, const char* source, std::FILE* in, const lattice_design& r,
                         tolerance& t, std::FILE* err) {
    bool owned = false;
    std::FILE* answers = open_answers(program, source, in, owned, err);
    if (!answers) return false;
    return scheme_from_stream(program, answers, owned, r, t, err);
}

bool scheme_from_answer_text(const char* program, const std::string& text, const lattice_design& r, tolerance& t,
                             std::FILE* err) {
    // An empty buffer is no stream: a blank reads as no answer just as well.
    std::string kept = text.empty() ? std::string(" ") : text;
    // `kept` backs the stream, which scheme_from_stream closes before this function returns.
    std::FILE* answers = fmemopen(&kept[0], kept.size(), "r");
    if (!answers) {
        report_error(err, program, MSG_CANNOT_READ, ROLE_ANSWERS, std::strerror(errno));
        return false;
    }
    return scheme_from_stream(program, answers, true, r, t, err);
}

}  // namespace wdf
