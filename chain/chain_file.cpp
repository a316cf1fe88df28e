/*
 * Saves a designed chain as a JSON file beside one report per stage, and loads such a set back.
 * Writing names the reports after the chain file, renders all texts in memory and hands them over
 * in a single call. Reading trusts little of the JSON: it checks the scheme, recomputes the plan
 * from it, and accepts a stage only if its answers and its report agree with that plan. The two
 * directions therefore depend on each other, and numbers must survive the trip through the text
 * closely enough for the recomputed answers to match character for character.
 */
#include "chain/chain_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "common/json_value.h"
#include "common/messages.h"
#include "common/version.h"
#include "common/output_file.h"
#include "report/report_reader.h"
#include "report/report_writer.h"
#include "run/answer_scheme.h"

namespace wdf {

// Needs one entry in `reports` for each stage, in the same order, and a direction and
// approximation that are valid indices of their name tables. The scheme keeps "auto" when the bits
// were left open, while each stage records the bits its report really has.
std::string chain_json(const chain_scheme& c, const std::vector<chain_stage>& stages,
                       const std::vector<std::string>& reports) {
    std::string j = "{\n  \"program\": " + json_string(CHAIN_PROGRAM) + ",\n  \"version\": " + json_string(wdf_version()) +
                    ",\n  \"scheme\": {\"rate\": " + json_number(c.rate) + ", \"factor\": " + std::to_string(c.factor) +
                    ", \"direction\": " + json_string(CHAIN_DIRECTION_NAMES[c.direction]) +
                    ", \"pass_band_edge\": " + json_number(c.pass_edge) +
                    ", \"pass_band_ripple_db\": " + json_number(c.ripple_db) +
                    ", \"alias_attenuation_db\": " + json_number(c.alias_db) +
                    ", \"approximation\": " + json_string(CHAIN_APPROXIMATION_NAMES[c.approximation]) +
                    ", \"margin\": " + json_number(c.margin) + ", \"bits\": " +
                    (c.bits == CHAIN_BITS_AUTO ? std::string("\"auto\"") : std::to_string(c.bits)) + "},\n  \"stages\": [";
    for (std::size_t i = 0; i < stages.size(); ++i) {
        const chain_stage& s = stages[i];
        // A stage's planned rate is its high one, so a decimator's stage at 48000 is written as
        // 48000 in and 24000 out, and an interpolator's as 24000 in and 48000 out.
        const bool down = c.direction == CHAIN_DECIMATE;
        j += std::string(i ? ",\n" : "\n") + "    {\"stage\": " + std::to_string(i + 1) +
             ", \"input_rate\": " + json_number(down ? s.plan.rate : s.plan.rate / 2) +
             ", \"output_rate\": " + json_number(down ? s.plan.rate / 2 : s.plan.rate) +
             ", \"order\": " + std::to_string(s.report.order) + ", \"bits\": " + std::to_string(s.report.bits) +
             ", \"report\": " + json_string(reports[i]) + ", \"answers\": " + json_string(s.answers) + "}";
    }
    return j + "\n  ]\n}\n";
}

bool write_chain_files(const char* chain, const chain_scheme& c, const std::vector<chain_stage>& stages,
                       std::vector<std::string>& reports, const char* program, std::FILE* err) {
    const std::string path(chain);
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot counts as the start of an extension only after the last slash: "out/dec.json" gives
    // the stem "out/dec" and the report "out/dec_stage1.dat", while "v1.2/dec" is kept whole.
    const std::string stem =
        dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
    reports.clear();
    std::vector<std::string> names, texts, relative;
    for (std::size_t i = 0; i < stages.size(); ++i) {
        reports.push_back(stem + "_stage" + std::to_string(i + 1) + ".dat");
        // The chain file names its reports relative to itself.
        relative.push_back(slash == std::string::npos ? reports.back() : reports.back().substr(slash + 1));
        names.push_back(reports.back());
        texts.push_back(printed_text([&](std::FILE* f) { write_report(f, stages[i].report); }));
    }
    // The chain file goes last in the list, after the reports it refers to. The caller gets the
    // reports' full paths in `reports`; the JSON gets the relative ones.
    names.push_back(path);
    texts.push_back(chain_json(c, stages, relative));
    return write_output_files(names.data(), texts.data(), static_cast<int>(names.size()), tool_output(program), err);
}

bool is_chain_text(const std::string& text) {
    json_value v;
    json_error e;
    if (!parse_json(text, v, e) || v.kind != JSON_OBJECT) return false;
    const json_value* p = v.member("program");
    return p && p->kind == JSON_STRING && p->text == CHAIN_PROGRAM;
}

// Answers false, with no message, for a file that can't be opened, is empty or holds only white
// space, as `first` is then no brace.
bool is_chain_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Only a JSON object can be one; a report is read no further.
    char first = 0;
    while (in.get(first) && (first == ' ' || first == '\t' || first == '\n' || first == '\r')) {
    }
    if (first != '{') return false;
    // The brace has already been taken from the stream, so it is put back in front of the rest
    // before parsing.
    const std::string text = std::string(1, first) + std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return is_chain_text(text);
}

namespace {

// Returns false so that a caller can set the error and leave in one statement.
bool fail(std::string& error, const char* path, const std::string& what) {
    error = std::string(path) + ": " + what;
    return false;
}

// Leaves `v` untouched when the member is absent or is not a number.
bool number_of(const json_value& o, const char* name, double& v) {
    const json_value* m = o.member(name);
    if (!m || m->kind != JSON_NUMBER) return false;
    v = m->number;
    return true;
}

// Gives -1 for an unknown word, which must be ruled out before the result is used as an index.
int index_of(const char* const* names, int count, const std::string& word) {
    for (int i = 0; i < count; ++i)
        if (word == names[i]) return i;
    return -1;
}

}  // namespace

// On failure `error` holds the path and the reason, but `c` and `stages` may already be partly
// filled, so neither should be used unless the result is true.
bool read_chain(const char* path, chain_scheme& c, std::vector<chain_stage>& stages, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(error, path, std::strerror(errno));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    json_value v;
    json_error e;
    if (!parse_json(text, v, e)) return fail(error, path, json_error_text(e));
    const json_value* s = v.member("scheme");
    const json_value* list = v.member("stages");
    if (!s || s->kind != JSON_OBJECT || !list || list->kind != JSON_ARRAY)
        return fail(error, path, "expected a chain file of wdf_chain, with \"scheme\" and \"stages\"");
    double factor = 0;
    const json_value* direction = s->member("direction");
    const json_value* approximation = s->member("approximation");
    const json_value* bits = s->member("bits");
    if (!number_of(*s, "rate", c.rate) || !number_of(*s, "factor", factor) ||
        !number_of(*s, "pass_band_edge", c.pass_edge) || !number_of(*s, "pass_band_ripple_db", c.ripple_db) ||
        !number_of(*s, "alias_attenuation_db", c.alias_db) || !number_of(*s, "margin", c.margin) || !direction ||
        !approximation || !bits)
        return fail(error, path, "\"scheme\": expected rate, factor, direction, pass_band_edge, pass_band_ripple_db, "
                                 "alias_attenuation_db, approximation, margin and bits");
    // Every number checked before it is cast.
    if (!(factor >= MIN_CHAIN_FACTOR && factor <= MAX_CHAIN_FACTOR) ||
        (bits->kind == JSON_NUMBER && !(bits->number >= 1 && bits->number <= MAX_FRAC_BITS &&
                                        bits->number == std::floor(bits->number))) ||
        (bits->kind != JSON_NUMBER && !(bits->kind == JSON_STRING && bits->text == "auto")))
        return fail(error, path, "\"scheme\": expected a factor from 2 to 64 and bits from 1 to 29 or \"auto\"");
    // The cast drops any fraction, and the comparison of factor with c.factor below catches it:
    // 2.5 becomes 2 and is refused. A whole number such as 12 gets through here and is refused by
    // check_chain as no power of two.
    c.factor = static_cast<int>(factor);
    c.direction = index_of(CHAIN_DIRECTION_NAMES, 2, direction->text);
    c.approximation = index_of(CHAIN_APPROXIMATION_NAMES, 2, approximation->text);
    c.bits = bits->kind == JSON_NUMBER ? static_cast<int>(bits->number) : CHAIN_BITS_AUTO;
    // check_chain is the last operand, so it runs only with valid indices and a whole factor. If
    // `m` is still empty after a failure, check_chain was not reached and has no message to quote.
    message_list m;
    if (c.direction < 0 || c.approximation < 0 || factor != c.factor || !check_chain(c, m))
        return fail(error, path, m.lines.empty() ? std::string("\"scheme\": expected a direction and an approximation of wdf_chain's")
                                                 : "\"scheme\": " + m.lines[0]);
    // The plan comes from the scheme alone. Of each stage's entry only the report name and the
    // answers are read; its rates, order and bits in the JSON have no effect here.
    const std::vector<chain_stage_plan> plan = plan_chain(c);
    if (list->items.size() != plan.size())
        return fail(error, path, "\"stages\": expected " + std::to_string(plan.size()) + " stages for a factor of " +
                                     std::to_string(c.factor));
    // Reports are named relative to the chain file.
    const std::string p(path);
    // Keeps the trailing slash, "out/" for "out/dec.json", so that a relative report name can
    // simply be appended. An absolute name is used as it stands.
    const std::string dir = p.find('/') == std::string::npos ? std::string() : p.substr(0, p.rfind('/') + 1);
    stages.clear();
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const json_value& item = list->items[i];
        const json_value* report = item.member("report");
        const json_value* answers = item.member("answers");
        if (item.kind != JSON_OBJECT || !report || report->kind != JSON_STRING || !answers || answers->kind != JSON_STRING)
            return fail(error, path, "stage " + std::to_string(i + 1) + ": expected its report and its answers");
        chain_stage stage{plan[i], answers->text, lattice_design{}, tolerance{}};
        const std::string name = !report->text.empty() && report->text[0] == '/' ? report->text : dir + report->text;
        std::string why;
        if (!load_report(name.c_str(), stage.report, why)) return fail(error, path, "stage " + std::to_string(i + 1) + ": " + why);
        // The stage the plan asks for, and nothing else: its answers the
        // plan's at the report's bits, and the report a half-band lattice
        // (every inner gamma zero).
        const std::string stage_name = "stage " + std::to_string(i + 1) + ": ";
        // The bits are taken from the report, since with "auto" the scheme doesn't give them; with
        // fixed bits the report must also have exactly that number. The answers are compared as
        // text, so even another spelling of the same number is refused.
        if (stage.answers != stage_answers(c, plan[i], stage.report.bits) || (c.bits != CHAIN_BITS_AUTO && stage.report.bits != c.bits))
            return fail(error, path, stage_name + "expected the answers of the chain's plan, \"" +
                                         stage_answers(c, plan[i], stage.report.bits) + "\", read \"" + answers->text + "\"");
        // The even indices are the first-order section's gamma 0 and the inner adaptor 2s of each
        // section s: 0, 2, 4 and 6 for order 7. The comparison with zero is exact, without a
        // tolerance.
        for (int g = 0; g < stage.report.order; g += 2)
            if (stage.report.gamma[g] != 0)
                return fail(error, path, stage_name + name + " holds no bireciprocal (half-band) lattice");
        // The messages are caught in memory so that they can become part of `error`. The buffer
        // and its size are dependable only once the stream is flushed or closed, hence fclose
        // before the copy, and the buffer is then ours to free. If the stream can't be opened, the
        // stage counts as failed with an empty reason.
        char* buffer = nullptr;
        std::size_t size = 0;
        std::FILE* err = open_memstream(&buffer, &size);
        const bool held = err && scheme_from_answer_text(CHAIN_PROGRAM, answers->text, stage.report, stage.scheme, err);
        if (err) std::fclose(err);
        std::string said(buffer ? std::string(buffer, size) : std::string());
        std::free(buffer);
        if (!held) {
            while (!said.empty() && said.back() == '\n') said.pop_back();
            return fail(error, path, "stage " + std::to_string(i + 1) + ": " + said);
        }
        stages.push_back(stage);
    }
    return true;
}

}  // namespace wdf
