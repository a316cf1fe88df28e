#include "run/filter_report.h"

#include "common/messages.h"
#include "realization/realization.h"

namespace wdf {

namespace {

int order_of(const design_state& s) { return static_cast<int>(s.N); }

void report_digits(const design_state& s, const char* heading, const int (*rows)[ROW_DIGITS]) {
    std::fputs(heading, s.fp);
    const int len = word_length(s);
    for (int i = 0; i < order_of(s); ++i) {
        std::fputs("0.", s.fp);
        for (int j = 1; j <= len; ++j) std::fprintf(s.fp, "%d", rows[i][j]);
        std::fputs("\n", s.fp);
    }
}

}  // namespace

void report_response(const design_state& s) { std::fputs(is_highpass(s) ? REPORT_HPF : REPORT_LPF, s.fp); }

void report_design(const design_state& s) {
    const char* name = nullptr;
    const char* coefficients = REPORT_COEFFICIENTS;
    switch (s.filter_name) {
        case FILTER_BUTTER: name = REPORT_BUTTER; break;
        case FILTER_CHEBY: name = REPORT_CHEBY; break;
        case FILTER_ELLIP:
            name = REPORT_ELLIP;
            coefficients = REPORT_GAMMA_COEFFICIENTS;
            break;
        default: std::fputs(REPORT_ERROR, s.fp); return;
    }
    std::fputs(name, s.fp);
    std::fputs(REPORT_ORDER, s.fp);
    std::fprintf(s.fp, "%f\n", static_cast<double>(s.N));
    std::fputs(coefficients, s.fp);
    for (int i = 0; i < order_of(s); ++i) std::fprintf(s.fp, "gamma%d=\t%17.15f\n", i, static_cast<double>(s.gamma[i]));
}

void report_adaptors(const design_state& s) {
    std::fputs(REPORT_ADAPTORS, s.fp);
    for (int i = 0; i < order_of(s); ++i) std::fprintf(s.fp, "Adaptor %d\t Type %d\n", i, s.adaptor_type[i]);
}

void report_alphas(const design_state& s) {
    std::fputs(REPORT_ALPHAS, s.fp);
    for (int i = 0; i < order_of(s); ++i) std::fprintf(s.fp, "alpha%d=\t%17.15f\n", i, static_cast<double>(s.alpha[i]));
}

void report_binary(const design_state& s) { report_digits(s, REPORT_BINARY, s.bin_array); }

void report_csd(const design_state& s) { report_digits(s, REPORT_CSD, s.csd_array); }

}  // namespace wdf
