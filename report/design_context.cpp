#include "report/design_context.h"

#include "common/json_value.h"
#include "common/messages.h"
#include "common/output_file.h"
#include "common/version.h"
#include "report/report_layout.h"
#include "report/report_writer.h"

namespace wdf {

namespace {

// The members the tools read back; the writer and the reader name them here.
constexpr const char* MEMBER_ANSWERS = "answers";
constexpr const char* MEMBER_ANSWER_TEXT = "text";
constexpr const char* MEMBER_REPORT = "report";

std::string boolean(bool v) { return v ? "true" : "false"; }

// A token as JSON can carry it: JSON strings are Unicode, a typed answer is
// bytes. Only a response or structure word can hold a byte that is no part
// of UTF-8, and such a word is taken as LP or Normal whatever it holds:
// '?' for the byte keeps its length, so the text reads back as the design.
std::string unicode_token(const std::string& token) { return valid_utf8(token, '?'); }

// Each value as the report prints it, read back: a script reading the file
// gets the numbers a reader of the report gets.
std::string number_list(int count, const double* values) {
    std::string s = "[";
    for (int i = 0; i < count; ++i) s += (i ? ", " : "") + json_number(printed_value(values[i]));
    return s + "]";
}

// Each word's fraction digits, most significant first (a CSD digit -1, 0 or 1).
std::string digit_rows(int count, const int (*rows)[ROW_DIGITS], int bits) {
    std::string s = "[";
    for (int i = 0; i < count; ++i) {
        s += i ? ",\n    [" : "\n    [";
        for (int j = 1; j <= bits; ++j) s += (j > 1 ? ", " : "") + std::to_string(rows[i][j]);
        s += "]";
    }
    return s + (count ? "\n  ]" : "]");
}

}  // namespace

std::string context_json(const design_context& c) {
    const lattice_design& d = *c.design;
    const tolerance& t = c.scheme;
    std::string tokens = "[", text;
    for (int i = 0; i < ANSWER_COUNT; ++i) {
        const std::string token = unicode_token(c.answers[i]);
        tokens += (i ? ", " : "") + json_string(token);
        text += (i ? " " : "") + token;
    }
    tokens += "]";
    std::string types = "[";
    for (int i = 0; i < d.order; ++i) types += (i ? ", " : "") + std::to_string(d.adaptor_type[i]);
    types += "]";
    const std::string report = printed_text([&](std::FILE* f) { write_report(f, d); });

    std::string json = "{\n";
    json += "  \"program\": " + json_string(PROGRAM_NAME) + ",\n";
    json += "  \"version\": " + json_string(wdf_version()) + ",\n";
    json += std::string("  \"") + MEMBER_ANSWERS + "\": {\"tokens\": " + tokens + ", \"" + MEMBER_ANSWER_TEXT +
            "\": " + json_string(text) + "},\n";
    json += "  \"fs\": " + json_number(t.freq_sampling) + ",\n";
    json += "  \"scheme\": {\"pass_band_edge\": " + json_number(t.freq_pass) +
            ", \"stop_band_edge\": " + json_number(t.freq_stop) +
            ", \"sampling_frequency\": " + json_number(t.freq_sampling) +
            ", \"pass_band_ripple_db\": " + json_number(t.attn_pass) +
            ", \"stop_band_attenuation_db\": " + json_number(t.attn_stop) + ", \"margin\": " + json_number(c.margin) +
            ", \"highpass\": " + boolean(t.highpass) + "},\n";
    json += std::string("  \"response\": \"") + (d.highpass ? WRITTEN_HIGHPASS : WRITTEN_LOWPASS) + "\",\n";
    json += "  \"approximation\": " + json_string(approximation_of(d.filter_name)->title) + ",\n";
    json += std::string("  \"structure\": \"") + (c.birec ? "bireciprocal" : "normal") + "\",\n";
    json += "  \"order\": " + std::to_string(d.order) + ",\n";
    json += "  \"bits\": " + std::to_string(d.bits) + ",\n";
    json += "  \"gammas\": " + number_list(d.order, d.gamma) + ",\n";
    json += "  \"adaptor_types\": " + types + ",\n";
    json += "  \"alphas\": " + number_list(d.order, d.alpha) + ",\n";
    json += "  \"binary_words\": " + digit_rows(d.order, d.bin, d.bits) + ",\n";
    json += "  \"csd_words\": " + digit_rows(d.order, d.csd, d.bits) + ",\n";
    json += std::string("  \"") + MEMBER_REPORT + "\": " + json_string(report) + "\n}\n";
    return json;
}

bool is_context_text(const std::string& text) {
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        return c == '{';
    }
    return false;
}

bool read_context(const std::string& text, std::string& report, std::string& answers, std::string& error) {
    json_value v;
    json_error e;
    if (!parse_json(text, v, e)) {
        error = json_error_text(e);
        return false;
    }
    const auto kind_of = [](const json_value* m) { return m ? json_kind_name(m->kind) : READ_NO_MEMBER; };
    const json_value* r = v.member(MEMBER_REPORT);
    if (!r || r->kind != JSON_STRING) {
        error = std::string("expected ") + EXPECT_CONTEXT_REPORT + ", read " + kind_of(r);
        return false;
    }
    const json_value* a = v.member(MEMBER_ANSWERS);
    const json_value* t = a ? a->member(MEMBER_ANSWER_TEXT) : nullptr;
    // An empty text would read as a report's absent answers.
    if (!t || t->kind != JSON_STRING || t->text.empty()) {
        const char* read = a && a->kind != JSON_OBJECT    ? json_kind_name(a->kind)
                           : t && t->kind == JSON_STRING ? READ_EMPTY_STRING
                                                         : kind_of(t);
        error = std::string("expected ") + EXPECT_CONTEXT_ANSWERS + ", read " + read;
        return false;
    }
    report = r->text;
    answers = t->text;
    return true;
}

}  // namespace wdf
