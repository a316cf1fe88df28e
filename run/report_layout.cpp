#include "run/report_layout.h"

#include <cstring>

namespace wdf {

namespace {

// In the order the design name is compared with the words.
const approximation APPROXIMATIONS[] = {
    {FILTER_BUTTER, "Butter", "The Filter is Butterworth\n", REPORT_COEFFICIENTS, "Butterworth"},
    {FILTER_CHEBY, "Cheby", "The Filter is Chebyshev\n", REPORT_COEFFICIENTS, "Chebyshev"},
    {FILTER_ELLIP, "Ellip", "The Filter is Elliptical\n", REPORT_GAMMA_COEFFICIENTS, "elliptic"},
};

}  // namespace

const approximation* approximation_named(const char* word) {
    for (const approximation& a : APPROXIMATIONS)
        if (std::strcmp(word, a.word) == 0) return &a;
    return nullptr;
}

const approximation* approximation_of(int kind) {
    for (const approximation& a : APPROXIMATIONS)
        if (a.kind == kind) return &a;
    return nullptr;
}

const approximation* approximation_of_line(const char* report_line) {
    for (const approximation& a : APPROXIMATIONS)
        if (std::strcmp(report_line, a.report_line) == 0) return &a;
    return nullptr;
}

}  // namespace wdf
