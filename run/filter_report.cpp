/*
 * Writes the coefficient report as text, either from a design_state to its own s.fp or from a
 * coefficient_report to a given stream. Both forms share the helpers below and keep one section
 * order: response, design with its gammas, adaptor types, alphas, binary words, CSD words. Results
 * of the write calls go unread here; a failed write stays in the stream's error flag, which
 * commit_report_file tests before its rename.
 */
#include "run/filter_report.h"

#include "realization/realization.h"
#include "report/report_layout.h"

namespace wdf {

namespace {

int order_of(const design_state& s) { return static_cast<int>(s.N); }

template <class T>
void report_values(std::FILE* fp, int order, const char* prefix, const T* values) {
    for (int i = 0; i < order; ++i) {
        char line[64];
        // On a negative result the same prefix, index and value go straight to the stream, where
        // no buffer limits their length.
        if (format_value_line(line, sizeof line, prefix, i, static_cast<double>(values[i])) >= 0) {
            std::fputs(line, fp);
        } else {
            std::fprintf(fp, VALUE_HEAD_FORMAT, prefix, i);
            std::fprintf(fp, VALUE_FORMAT, static_cast<double>(values[i]));
        }
    }
}

// s.wide selects the double values over the float ones; both then pass through the template above.
void report_values(const design_state& s, const char* prefix, const float* values, const double* wide) {
    if (s.wide)
        report_values(s.fp, order_of(s), prefix, wide);
    else
        report_values(s.fp, order_of(s), prefix, values);
}

void report_digits(std::FILE* fp, int order, const char* heading, const int (*rows)[ROW_DIGITS], int len) {
    std::fputs(heading, fp);
    for (int i = 0; i < order; ++i) {
        // A digit takes at most two characters, '-' and '1'; the other 8 bytes are for the word's
        // head and the terminator. Since format_word reads digits 1 to len, len must stay below
        // ROW_DIGITS.
        char word[2 * ROW_DIGITS + 8];
        format_word(word, sizeof word, rows[i], len);
        std::fputs(word, fp);
        std::fputs("\n", fp);
    }
}

void report_digits(const design_state& s, const char* heading, const int (*rows)[ROW_DIGITS]) {
    report_digits(s.fp, order_of(s), heading, rows, word_length(s));
}

void report_adaptor_lines(std::FILE* fp, int order, const int* types) {
    std::fputs(REPORT_ADAPTORS, fp);
    for (int i = 0; i < order; ++i) std::fprintf(fp, ADAPTOR_FORMAT, i, types[i]);
}

}  // namespace

void report_response(const design_state& s) { std::fputs(is_highpass(s) ? REPORT_HPF : REPORT_LPF, s.fp); }

void report_design(const design_state& s) {
    const approximation* a = approximation_of(s.filter_name);
    if (a == nullptr) {
        // Only this section ends here: write_report(s) still goes on to the adaptors, alphas and
        // words.
        std::fputs(REPORT_ERROR, s.fp);
        return;
    }
    std::fputs(a->report_line, s.fp);
    std::fputs(REPORT_ORDER, s.fp);
    std::fprintf(s.fp, ORDER_FORMAT, static_cast<double>(s.N));
    std::fputs(a->coefficients_heading, s.fp);
    report_values(s, GAMMA_PREFIX, s.gamma, s.gamma_wide);
}

void report_adaptors(const design_state& s) { report_adaptor_lines(s.fp, order_of(s), s.adaptor_type); }

void report_alphas(const design_state& s) {
    std::fputs(REPORT_ALPHAS, s.fp);
    report_values(s, ALPHA_PREFIX, s.alpha, s.alpha_wide);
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

void write_report(std::FILE* fp, const coefficient_report& r) {
    std::fputs(r.highpass ? REPORT_HPF : REPORT_LPF, fp);
    const approximation* a = approximation_of(r.filter_name);
    if (a == nullptr) {
        // Unlike the design_state form, this ends the whole report after the response and error
        // lines.
        std::fputs(REPORT_ERROR, fp);
        return;
    }
    std::fputs(a->report_line, fp);
    std::fputs(REPORT_ORDER, fp);
    // The cast is needed because a variadic call would pass the int order unconverted to a format
    // that takes a double.
    std::fprintf(fp, ORDER_FORMAT, static_cast<double>(r.order));
    std::fputs(a->coefficients_heading, fp);
    report_values(fp, r.order, GAMMA_PREFIX, r.gamma);
    report_adaptor_lines(fp, r.order, r.adaptor_type);
    std::fputs(REPORT_ALPHAS, fp);
    report_values(fp, r.order, ALPHA_PREFIX, r.alpha);
    report_digits(fp, r.order, REPORT_BINARY, r.bin, r.bits);
    report_digits(fp, r.order, REPORT_CSD, r.csd, r.bits);
}

}  // namespace wdf
