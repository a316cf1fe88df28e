/*
 * Runs a design wholly in memory: the answers are read through a stream over a string, pass
 * through the dialogue and the pipeline, and the report is written to a buffer and parsed back
 * into the result. Once the streams are opened, every exit goes through one cleanup lambda.
 */
#include "run/design_text.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "analysis/scheme_measure.h"
#include "common/design_state.h"
#include "common/messages.h"
#include "report/report_reader.h"
#include "report/report_writer.h"
#include "run/answer_check.h"
#include "run/design_pipeline.h"
#include "run/dialogue.h"

namespace wdf {

bool design_from_text(const std::string& answers, text_design& d, message_list& m) {
    // The record is large and every stage expects it zero from the start.
    const auto record = std::make_unique<design_state>();
    design_state& s = *record;
    char* console = nullptr;
    std::size_t console_size = 0;
    s.console = open_memstream(&console, &console_size);
    // A zero-length buffer can make fmemopen fail; a single blank instead lets the dialogue refuse
    // the first answer as end of input.
    std::string kept = answers.empty() ? std::string(" ") : answers;
    std::FILE* in = fmemopen(&kept[0], kept.size(), "r");
    const auto done = [&](bool ok) {
        if (in) std::fclose(in);
        if (s.console) {
            // The buffer and size of open_memstream are settled only by a flush or close, so the
            // copy comes after fclose and before free.
            std::fclose(s.console);
            if (ok) d.console.assign(console, console_size);
        }
        std::free(console);
        return ok;
    };
    if (!in || !s.console) {
        report_error(m, MSG_CANNOT_READ, ROLE_ANSWERS, std::strerror(errno));
        return done(false);
    }
    // The null output skips the prompts, which keeps them out of the captured console text.
    if (!read_dialogue(s, in, nullptr, m)) return done(false);
    const design_outcome outcome = design_filter(s, m);
    if (outcome == DESIGN_REFUSED) return done(false);
    if (outcome == DESIGN_UNKNOWN_NAME) {
        char typed[4 * WORD_CAPACITY + 8];
        quote_text(typed, sizeof typed, s.design_name, std::strlen(s.design_name), WORD_CAPACITY);
        refuse_answer(m, ANSWER_DESIGN, EXPECT_DESIGN_NAME, typed);
        return done(false);
    }
    question_answers(s, m);
    // The value the report holds, as every tool reads it back from the file.
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* report = open_memstream(&text, &size);
    if (!report) {
        report_error(m, MSG_CANNOT_WRITE, REPORT_NAME, std::strerror(errno));
        return done(false);
    }
    write_report(report, design_of(s));
    std::fclose(report);
    std::string why;
    const bool read = read_report(std::string(text, size), d.report, why);
    std::free(text);
    if (!read) {
        report_error(m, "%s", why.c_str());
        return done(false);
    }
    d.scheme = scheme_of(s);
    // Without wide, the step is reported as 1 whatever ladder_step holds.
    d.ladder_step = s.wide ? s.ladder_step : 1;
    return done(true);
}

}  // namespace wdf
