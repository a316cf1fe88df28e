#include "run/filter_report.h"

#include "realization/realization.h"
#include "run/report_layout.h"

namespace wdf {

namespace {

int order_of(const design_state& s) { return static_cast<int>(s.N); }

void report_values(const design_state& s, const char* prefix, const float* values) {
    for (int i = 0; i < order_of(s); ++i) {
        std::fprintf(s.fp, VALUE_HEAD_FORMAT, prefix, i);
        std::fprintf(s.fp, VALUE_FORMAT, static_cast<double>(values[i]));
    }
}

void report_digits(const design_state& s, const char* heading, const int (*rows)[ROW_DIGITS]) {
    std::fputs(heading, s.fp);
    const int len = word_length(s);
    for (int i = 0; i < order_of(s); ++i) {
        char word[2 * ROW_DIGITS + 8];
        format_word(word, sizeof word, rows[i], len);
        std::fputs(word, s.fp);
        std::fputs("\n", s.fp);
    }
}

}  // namespace

void report_response(const design_state& s) { std::fputs(is_highpass(s) ? REPORT_HPF : REPORT_LPF, s.fp); }

void report_design(const design_state& s) {
    const approximation* a = approximation_of(s.filter_name);
    if (a == nullptr) {
        std::fputs(REPORT_ERROR, s.fp);
        return;
    }
    std::fputs(a->report_line, s.fp);
    std::fputs(REPORT_ORDER, s.fp);
    std::fprintf(s.fp, ORDER_FORMAT, static_cast<double>(s.N));
    std::fputs(a->coefficients_heading, s.fp);
    report_values(s, GAMMA_PREFIX, s.gamma);
}

void report_adaptors(const design_state& s) {
    std::fputs(REPORT_ADAPTORS, s.fp);
    for (int i = 0; i < order_of(s); ++i) std::fprintf(s.fp, ADAPTOR_FORMAT, i, s.adaptor_type[i]);
}

void report_alphas(const design_state& s) {
    std::fputs(REPORT_ALPHAS, s.fp);
    report_values(s, ALPHA_PREFIX, s.alpha);
}

void report_binary(const design_state& s) { report_digits(s, REPORT_BINARY, s.bin_array); }

void report_csd(const design_state& s) { report_digits(s, REPORT_CSD, s.csd_array); }

void write_report(const design_state& s) {
    report_response(s);
    report_design(s);
    report_adaptors(s);
    report_alphas(s);
    report_binary(s);
    report_csd(s);
}

}  // namespace wdf
