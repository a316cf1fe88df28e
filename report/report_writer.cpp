/*
 * Turns a finished design record into a plain design value, then prints such a value as report
 * text. The two steps meet only in that value, so a caller can also print one it built itself. The
 * printing order is fixed: response, approximation, order and gammas, adaptor types, alphas, then
 * binary and CSD words.
 */
#include "report/report_writer.h"

#include "realization/realization.h"
#include "report/report_layout.h"

namespace wdf {

namespace {

void report_values(std::FILE* fp, int order, const char* prefix, const double* values) {
    for (int i = 0; i < order; ++i) {
        char line[64];
        // A negative result means no usable line, so the prefix and value are then printed
        // straight to the file.
        if (format_value_line(line, sizeof line, prefix, i, values[i]) >= 0) {
            std::fputs(line, fp);
        } else {
            std::fprintf(fp, VALUE_HEAD_FORMAT, prefix, i);
            std::fprintf(fp, VALUE_FORMAT, values[i]);
        }
    }
}

void report_digits(std::FILE* fp, int order, const char* heading, const int (*rows)[ROW_DIGITS], int len) {
    std::fputs(heading, fp);
    for (int i = 0; i < order; ++i) {
        char word[2 * ROW_DIGITS + 8];
        format_word(word, sizeof word, rows[i], len);
        std::fputs(word, fp);
        std::fputs("\n", fp);
    }
}

}  // namespace

lattice_design design_of(const design_state& s) {
    lattice_design d{};
    d.highpass = is_highpass(s);
    d.filter_name = s.filter_name;
    // An unknown approximation gives order 0, which leaves the zeroed arrays untouched and makes
    // every per-coefficient loop in write_report print nothing.
    d.order = approximation_of(s.filter_name) == nullptr ? 0 : static_cast<int>(s.N);
    d.bits = word_length(s);
    for (int i = 0; i < d.order; ++i) {
        // Widening a float is exact: a float 0.1 arrives as about 0.100000001490, not as the
        // double 0.1.
        d.gamma[i] = s.wide ? s.gamma_wide[i] : static_cast<double>(s.gamma[i]);
        d.alpha[i] = s.wide ? s.alpha_wide[i] : static_cast<double>(s.alpha[i]);
        d.adaptor_type[i] = s.adaptor_type[i];
        for (int j = 0; j < ROW_DIGITS; ++j) {
            d.bin[i][j] = s.bin_array[i][j];
            d.csd[i][j] = s.csd_array[i][j];
        }
    }
    return d;
}

void write_report(std::FILE* fp, const lattice_design& d) {
    std::fputs(d.highpass ? REPORT_HPF : REPORT_LPF, fp);
    const approximation* a = approximation_of(d.filter_name);
    if (a == nullptr) {
        std::fputs(REPORT_ERROR, fp);
    } else {
        std::fputs(a->report_line, fp);
        std::fputs(REPORT_ORDER, fp);
        // Variadic arguments are not converted to match the format, so the int order is cast to
        // the double it expects.
        std::fprintf(fp, ORDER_FORMAT, static_cast<double>(d.order));
        std::fputs(a->coefficients_heading, fp);
        report_values(fp, d.order, GAMMA_PREFIX, d.gamma);
    }
    std::fputs(REPORT_ADAPTORS, fp);
    for (int i = 0; i < d.order; ++i) std::fprintf(fp, ADAPTOR_FORMAT, i, d.adaptor_type[i]);
    std::fputs(REPORT_ALPHAS, fp);
    report_values(fp, d.order, ALPHA_PREFIX, d.alpha);
    report_digits(fp, d.order, REPORT_BINARY, d.bin, d.bits);
    report_digits(fp, d.order, REPORT_CSD, d.csd, d.bits);
}

}  // namespace wdf
