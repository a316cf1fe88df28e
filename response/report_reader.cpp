/*
 * Parses the text of a coefficient report into a coefficient_report, section by section in a fixed
 * order, and gives up at the first line that does not fit. read_report drives the parse, and its
 * helpers take their lines from one shared line_reader, which also numbers the lines for the error
 * messages. The order read near the top sets how many gamma, adaptor, alpha and word lines are
 * expected; the first binary word sets the number of digits for the words after it.
 */
#include "response/report_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "common/messages.h"

namespace wdf {

namespace {

// at_ is the index of the next line and also the 1-based number of the line given last. `fail`
// counts on the second meaning, so it belongs after a successful `next`.
class line_reader {
public:
    explicit line_reader(const std::string& text) {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines_.push_back(line);
    }

    // The next line, or false with the error set when the report ends.
    bool next(std::string& line, const std::string& expected, std::string& error) {
        if (at_ >= lines_.size()) {
            error = "line " + std::to_string(at_ + 1) + ": expected " + expected + ", read the end of the report";
            return false;
        }
        line = lines_[at_++];
        return true;
    }

    bool fail(const std::string& expected, const std::string& line, std::string& error) const {
        error = "line " + std::to_string(at_) + ": expected " + expected + ", read '" + line + "'";
        return false;
    }

    bool heading(const char* text, std::string& error) {
        std::string want(text);
        // `text` must not be empty, and its last character must be the newline, since it is
        // removed without a look. Lines from std::getline have none.
        want.pop_back();  // the newline
        std::string line;
        if (!next(line, "'" + want + "'", error)) return false;
        return line == want ? true : fail("'" + want + "'", line, error);
    }

private:
    std::vector<std::string> lines_;
    std::size_t at_ = 0;
};

// "<prefix><index>=\t<number>" with a finite number and nothing after it.
bool parse_value_line(const std::string& line, const char* prefix, int index, double& value) {
    // The index is part of the head, so with alpha 2 expected a line for alpha 3 is refused.
    const std::string head = std::string(prefix) + std::to_string(index) + "=\t";
    if (line.compare(0, head.size(), head) != 0) return false;
    const char* start = line.c_str() + head.size();
    char* end = nullptr;
    // strtod does not reset errno on success; clearing it makes the test below see a range error
    // of this call alone.
    errno = 0;
    value = std::strtod(start, &end);
    // A number followed by other text leaves `end` short of the terminator, and a missing number
    // leaves it at `start`.
    return end != start && *end == '\0' && errno == 0 && std::isfinite(value);
}

// Digits go to row[1] onwards, row[j] having the weight 2^-j. In a signed word a minus sign and
// its 1 are one digit: "0.10-1" gives 1, 0, -1, which is 1/2 - 1/8 = 3/8.
bool parse_digits(const std::string& line, bool signed_digits, int* row, int& count) {
    if (line.compare(0, 2, "0.") != 0) return false;
    count = 0;
    for (std::size_t i = 2; i < line.size(); ++i) {
        int sign = 1;
        if (signed_digits && line[i] == '-') {
            sign = -1;
            // Steps from the sign to its digit; a sign at the end of the line or before a 0 is
            // refused.
            if (++i >= line.size() || line[i] != '1') return false;
        }
        if (line[i] != '0' && line[i] != '1') return false;
        // Tested before the store, which keeps the index within MAX_FRAC_BITS.
        if (count >= MAX_FRAC_BITS) return false;
        row[++count] = sign * (line[i] - '0');
    }
    row[0] = 0;
    return true;
}

// Fills values[0] to values[order - 1], for which the caller's array must have room. With an order
// of 0 it takes no line and succeeds.
bool read_values(line_reader& in, const char* prefix, int order, double* values, std::string& error) {
    for (int i = 0; i < order; ++i) {
        std::string line;
        const std::string expected = "'" + std::string(prefix) + std::to_string(i) + "=<tab><number>'";
        if (!in.next(line, expected, error)) return false;
        if (!parse_value_line(line, prefix, i, values[i])) return in.fail(expected, line, error);
    }
    return true;
}

// The binary words must be read before the CSD words, because r.bits comes from the first of them
// and is what the other words are measured by.
bool read_words(line_reader& in, bool csd, coefficient_report& r, std::string& error) {
    for (int i = 0; i < r.order; ++i) {
        std::string line;
        const std::string expected =
            std::string(csd ? "a CSD word '0.' of digits 0, 1, -1" : "a binary word '0.' of digits 0, 1") + " with " +
            std::to_string(r.bits) + " digits";
        if (!in.next(line, expected, error)) return false;
        int count = 0;
        int* row = csd ? r.csd[i] : r.bin[i];
        if (!parse_digits(line, csd, row, count)) return in.fail(expected, line, error);
        if (i == 0 && !csd) r.bits = count;
        if (count != r.bits) return in.fail(expected, line, error);
    }
    return true;
}

}  // namespace

bool read_report(const std::string& text, coefficient_report& r, std::string& error) {
    r = coefficient_report{};
    line_reader in(text);
    std::string line;
    const std::string response = "'The details of the LPF are' or 'The details of the HPF are'";
    if (!in.next(line, response, error)) return false;
    if (line + "\n" == REPORT_HPF)
        r.highpass = true;
    else if (line + "\n" != REPORT_LPF)
        return in.fail(response, line, error);

    const std::string design = "'The Filter is Butterworth', 'Chebyshev', 'Elliptical' or the error line";
    if (!in.next(line, design, error)) return false;
    const std::string named = line + "\n";
    if (named == REPORT_BUTTER) r.filter_name = FILTER_BUTTER;
    else if (named == REPORT_CHEBY) r.filter_name = FILTER_CHEBY;
    else if (named == REPORT_ELLIP) r.filter_name = FILTER_ELLIP;
    else if (named == REPORT_ERROR) r.filter_name = FILTER_NONE;
    else return in.fail(design, line, error);

    // After the error line these parts are not expected. r.order keeps the 0 from the reset above,
    // so the loops further down take no lines and the headings follow one another.
    if (r.filter_name != FILTER_NONE) {
        if (!in.heading(REPORT_ORDER, error)) return false;
        const std::string order = "an odd order from 1 to 99 written with six decimals";
        if (!in.next(line, order, error)) return false;
        char* end = nullptr;
        const double n = std::strtod(line.c_str(), &end);
        // The range is tested before the casts to int, and the negated form also refuses NaN.
        // floor turns away 5.5, the remainder turns away 6.
        if (end == line.c_str() || *end != '\0' || !(n >= 1 && n <= MAX_ORDER) || n != std::floor(n) ||
            static_cast<int>(n) % 2 == 0)
            return in.fail(order, line, error);
        r.order = static_cast<int>(n);
        if (!in.heading(r.filter_name == FILTER_ELLIP ? REPORT_GAMMA_COEFFICIENTS : REPORT_COEFFICIENTS, error))
            return false;
        if (!read_values(in, "gamma", r.order, r.gamma, error)) return false;
    }

    if (!in.heading(REPORT_ADAPTORS, error)) return false;
    for (int i = 0; i < r.order; ++i) {
        const std::string expected = "'Adaptor " + std::to_string(i) + "<tab> Type <0 to 4>'";
        if (!in.next(line, expected, error)) return false;
        const std::string head = "Adaptor " + std::to_string(i) + "\t Type ";
        // The size test comes first: with exactly one character after the head, line.back() is the
        // type digit, so a second digit or a trailing blank is refused.
        if (line.size() != head.size() + 1 || line.compare(0, head.size(), head) != 0 || line.back() < '0' ||
            line.back() > '4')
            return in.fail(expected, line, error);
        r.adaptor_type[i] = line.back() - '0';
    }

    if (!in.heading(REPORT_ALPHAS, error)) return false;
    if (!read_values(in, "alpha", r.order, r.alpha, error)) return false;
    if (!in.heading(REPORT_BINARY, error)) return false;
    if (!read_words(in, false, r, error)) return false;
    if (!in.heading(REPORT_CSD, error)) return false;
    if (!read_words(in, true, r, error)) return false;
    std::string extra;
    std::string ignored;
    // Here getting a line is the failure and reaching the end the success. `ignored` takes the
    // end-of-report message, so a good parse leaves `error` untouched.
    if (in.next(extra, "", ignored)) return in.fail("the end of the report", extra, error);
    return true;
}

}  // namespace wdf
