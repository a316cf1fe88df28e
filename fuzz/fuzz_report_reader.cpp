// Feeds arbitrary text to the report reader and checks what every read must
// end in: a rejection that names its line in one short message, or a
// realization whose every row is one the designer could have written.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/design_state.h"
#include "common/messages.h"
#include "report/report_reader.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "invariant broken: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// "line N: ..." with N from 1, on one line no longer than a few excerpts.
void check_rejection(const std::string& error) {
    const std::string head = "line ";
    if (error.compare(0, head.size(), head) != 0) fail("rejection names no line", error);
    char* end = nullptr;
    const long line = std::strtol(error.c_str() + head.size(), &end, 10);
    if (line < 1 || *end != ':') fail("rejection names no line number", error);
    if (error.find('\n') != std::string::npos) fail("rejection is more than one line", error);
    if (error.size() > 1024) fail("rejection is longer than a short excerpt allows", error);
}

void check_digits(const int* row, int bits, bool csd, const std::string& what) {
    if (row[0] != 0) fail("a word with an integer digit", what);
    for (int j = 1; j <= bits; ++j)
        if (!(row[j] == 0 || row[j] == 1 || (csd && row[j] == -1))) fail("a digit outside its word's set", what);
}

void check_realization(const wdf::lattice_design& r, const std::string& text) {
    if (r.filter_name == wdf::FILTER_NONE) {
        if (r.order != 0) fail("a report without a design has coefficients", text);
        return;
    }
    if (r.filter_name != wdf::FILTER_BUTTER && r.filter_name != wdf::FILTER_CHEBY && r.filter_name != wdf::FILTER_ELLIP)
        fail("no known approximation", text);
    if (r.order < 1 || r.order > wdf::MAX_ORDER || r.order % 2 == 0) fail("order not odd from 1 to 99", text);
    if (r.bits < 0 || r.bits > wdf::MAX_FRAC_BITS) fail("word length outside 0 to 29", text);
    for (int i = 0; i < r.order; ++i) {
        const std::string what = "row " + std::to_string(i) + " of\n" + text;
        if (!(std::fabs(r.gamma[i]) < 1)) fail("gamma not finite or of magnitude 1 or more", what);
        const int type = r.adaptor_type[i];
        if (type < 0 || type > 4) fail("adaptor type outside 0 to 4", what);
        if (type == 0 ? r.alpha[i] != 0 : !(r.alpha[i] > 0 && r.alpha[i] <= 0.5))
            fail("alpha outside its adaptor type's range", what);
        check_digits(r.bin[i], r.bits, false, what);
        check_digits(r.csd[i], r.bits, true, what);
        // The type the designer gives the gamma (held as a float, as in the
        // designer's record): the ranges of the four symmetric adaptors.
        const double g = static_cast<float>(r.gamma[i]);
        const int expected = g > 0.5 && g < 1      ? 1
                             : g > 0 && g <= 0.5    ? 2
                             : g >= -0.5 && g < 0   ? 3
                             : g > -1 && g < -0.5   ? 4
                                                    : 0;
        if (type != expected) fail("adaptor type not the one of its gamma's range", what);
        // The CSD word has the binary word's value, with no two neighbouring
        // non-zero digits.
        long long bin = 0, csd = 0;
        for (int j = 0; j <= r.bits; ++j) {
            bin = 2 * bin + r.bin[i][j];
            csd = 2 * csd + r.csd[i][j];
            if (j > 0 && r.csd[i][j] != 0 && r.csd[i][j - 1] != 0) fail("neighbouring non-zero CSD digits", what);
        }
        if (bin != csd) fail("CSD word of another value than its binary word", what);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    static wdf::lattice_design r;
    std::string error;
    if (wdf::read_report(text, r, error))
        check_realization(r, text);
    else
        check_rejection(error);
    return 0;
}
