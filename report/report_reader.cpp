#include "report/report_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "common/messages.h"
#include "common/refusal.h"
#include "realization/realization.h"
#include "report/design_context.h"
#include "report/report_layout.h"

namespace wdf {

namespace {

// The layout's texts carry their newline and the lines from std::getline do not, so it is taken
// off before comparing or quoting. A text without one comes back unchanged.
std::string without_newline(const char* text) {
    std::string s(text);
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

std::string quoted(const char* text) { return "'" + without_newline(text) + "'"; }

// Declared apart from its definition because GCC does not take an attribute after the declarator
// of a function definition. The attribute has calls checked against their format.
std::string formatted(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Formats twice: the first pass, without a buffer, gives the length, the second fills a string of
// that length. A va_list cannot be used again once vsnprintf has walked it, hence the copy made
// before the first pass.
std::string formatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    std::vsnprintf(&text[0], text.size() + 1, format, again);
    va_end(again);
    return text;
}

// A line as an error message quotes it: a short excerpt with unprintable
// bytes escaped, so a message stays one short readable line whatever the
// file holds.
std::string excerpt(const std::string& line) {
    // Four characters for each byte kept is the length of an escape such as \x0d; 16 more are left
    // beyond that.
    char text[4 * REPORT_LINE_KEEP + 16];
    quote_text(text, sizeof text, line.data(), line.size(), REPORT_LINE_KEEP);
    return text;
}

// Holds the report cut into lines and the place reached. at_ is the index of the next line and, at
// the same time, the 1-based number of the line given last; the error messages rely on the second
// reading.
class line_reader {
public:
    explicit line_reader(const std::string& text) {
        std::istringstream in(text);
        // std::getline drops the line feed and gives no empty line after a final one, so a report
        // has the same number of lines with or without it.
        for (std::string line; std::getline(in, line);) lines_.push_back(line);
    }

    // The next line, or false with the error set when the report ends or the
    // line is longer than any the writer writes.
    bool next(std::string& line, const std::string& expected, std::string& error) {
        if (at_ >= lines_.size()) {
            error = "line " + std::to_string(at_ + 1) + ": expected " + expected + ", read the end of the report";
            return false;
        }
        // at_ moves on before the length test, so that `fail` names the line just taken. `line` is
        // filled even when it is then refused for its length, which read_report relies on for a
        // surplus line.
        line = lines_[at_++];
        if (line.size() > REPORT_LINE_BOUND) {
            char bounded[64];
            std::snprintf(bounded, sizeof bounded, EXPECT_REPORT_LINE_LENGTH, REPORT_LINE_BOUND);
            return fail(bounded, line, error);
        }
        return true;
    }

    bool more() const { return at_ < lines_.size(); }

    // The line `next` gave last.
    const std::string& last() const { return lines_[at_ - 1]; }

    // A line read with a carriage return before its line feed looks like
    // the line expected: the return is named.
    bool fail(const std::string& expected, const std::string& line, std::string& error) const {
        std::string read = excerpt(line);
        // A line over the bound is refused for its length, so a carriage return at its end is not
        // blamed.
        if (!line.empty() && line.back() == '\r' && line.size() <= REPORT_LINE_BOUND)
            read = formatted(READ_CARRIAGE_RETURN, excerpt(line.substr(0, line.size() - 1)).c_str());
        error = "line " + std::to_string(at_) + ": expected " + expected + ", read " + read;
        return false;
    }

    bool heading(const char* text, std::string& error) {
        const std::string want = without_newline(text);
        std::string line;
        if (!next(line, quoted(text), error)) return false;
        return line == want ? true : fail(quoted(text), line, error);
    }

private:
    std::vector<std::string> lines_;
    std::size_t at_ = 0;
};

// The value line of `prefix` and `index`: its head, then a finite number
// and nothing after it.
bool parse_value_line(const std::string& line, const char* prefix, int index, double& value) {
    const std::string head = formatted(VALUE_HEAD_FORMAT, prefix, index);
    if (line.compare(0, head.size(), head) != 0) return false;
    const char* start = line.c_str() + head.size();
    char* end = nullptr;
    errno = 0;
    value = std::strtod(start, &end);
    // The whole rest of the line: a NUL byte cannot end the number early.
    return end != start && end == line.c_str() + line.size() && errno == 0 && std::isfinite(value);
}

// Stores the digits in row[1] to row[count], row[j] having the weight 2^-j, and sets the integer
// digit row[0] to 0. In a signed word a minus sign and its 1 make one digit: 10-1 after the head
// gives 1, 0, -1 and a count of 3. After a failure the row may be partly written.
bool parse_digits(const std::string& line, bool signed_digits, int* row, int& count) {
    const std::string head = WORD_HEAD;
    if (line.compare(0, head.size(), head) != 0) return false;
    count = 0;
    for (std::size_t i = head.size(); i < line.size(); ++i) {
        int sign = 1;
        if (signed_digits && line[i] == '-') {
            sign = -1;
            // i moves on to the digit the sign belongs to, which must be 1: a lone minus sign or
            // "-0" is refused.
            if (++i >= line.size() || line[i] != '1') return false;
        }
        if (line[i] != '0' && line[i] != '1') return false;
        // Tested before the store, so the highest index written is MAX_FRAC_BITS.
        if (count >= MAX_FRAC_BITS) return false;
        row[++count] = sign * (line[i] - '0');
    }
    row[0] = 0;
    return true;
}

bool read_value(line_reader& in, const char* prefix, int i, double& value, std::string& error,
                double* residual = nullptr) {
    std::string line;
    const std::string expected = "'" + std::string(prefix) + std::to_string(i) + "=<tab><number>'";
    if (!in.next(line, expected, error)) return false;
    if (!parse_value_line(line, prefix, i, value)) return in.fail(expected, line, error);
    if (residual) *residual = decimal_residual(line.c_str() + line.find('\t') + 1, value);
    return true;
}

// Every gamma of a stable lattice has magnitude below 1.
bool read_gammas(line_reader& in, lattice_design& r, std::string& error) {
    for (int i = 0; i < r.order; ++i) {
        if (!read_value(in, GAMMA_PREFIX, i, r.gamma[i], error, &r.gamma_residual[i])) return false;
        if (!(std::fabs(r.gamma[i]) < 1)) return in.fail(formatted(EXPECT_GAMMA_LINE, i), in.last(), error);
    }
    return true;
}

// How far a printed alpha may lie from the one its printed gamma gives:
// both are rounded to 15 decimals. (A single-precision alpha is exactly
// 1 - gamma, gamma, -gamma or 1 + gamma of its single-precision gamma.)
constexpr double ALPHA_ALLOWANCE = 2e-15;

// Adaptor types 1 to 4 multiply by an alpha in (0, 0.5], the one that
// follows from the gamma (1 - gamma, gamma, -gamma or 1 + gamma); type 0
// (a zero gamma) by nothing.
bool read_alphas(line_reader& in, lattice_design& r, std::string& error) {
    static const char* const FORMULA[] = {"gamma", "1 - gamma", "gamma", "-gamma", "1 + gamma"};
    for (int i = 0; i < r.order; ++i) {
        if (!read_value(in, ALPHA_PREFIX, i, r.alpha[i], error)) return false;
        const double alpha = r.alpha[i];
        const int type = r.adaptor_type[i];
        if (type == 0 ? alpha != 0 : !(alpha > 0 && alpha <= ALPHA_MAX))
            return in.fail(formatted(type == 0 ? EXPECT_ALPHA_TYPE_0 : EXPECT_ALPHA_LINE, i, type), in.last(), error);
        double follows = 0;
        adaptor_of(r.gamma[i], follows);
        if (!(std::fabs(alpha - follows) <= ALPHA_ALLOWANCE))
            return in.fail(formatted(EXPECT_ALPHA_OF_GAMMA, i, i, r.gamma[i], type, FORMULA[type], i, follows), in.last(),
                           error);
    }
    return true;
}

// A binary word is its alpha truncated: at most the alpha, by less than one
// unit of its last digit below it.
bool check_binary(line_reader& in, const lattice_design& r, int i, const std::string& line, std::string& error) {
    const double word = std::ldexp(static_cast<double>(word_units(r.bin[i], r.bits)), -r.bits);
    const double alpha = r.alpha[i];
    if (word <= alpha + ALPHA_ALLOWANCE && alpha - word < std::ldexp(1.0, -r.bits) + ALPHA_ALLOWANCE) return true;
    return in.fail(formatted(EXPECT_BINARY_OF_ALPHA, i, i, alpha, r.bits), line, error);
}

// Each type is the one the designer assigns to its gamma as printed.
bool read_adaptors(line_reader& in, lattice_design& r, std::string& error) {
    for (int i = 0; i < r.order; ++i) {
        const std::string expected = "'Adaptor " + std::to_string(i) + "<tab> Type <0 to 4>'";
        std::string line;
        if (!in.next(line, expected, error)) return false;
        r.adaptor_type[i] = -1;
        for (int type = 0; type < ADAPTOR_TYPES; ++type)
            if (line + "\n" == formatted(ADAPTOR_FORMAT, i, type)) r.adaptor_type[i] = type;
        if (r.adaptor_type[i] < 0) return in.fail(expected, line, error);
        double alpha = 0;
        const int type = adaptor_of(r.gamma[i], alpha);
        if (r.adaptor_type[i] != type) {
            char range[48];
            format_adaptor_range(range, sizeof range, type);
            return in.fail(formatted(EXPECT_ADAPTOR_OF_GAMMA, i, type, i, range), line, error);
        }
    }
    return true;
}

// A CSD word never has two neighbouring non-zero digits, and has the value
// of the binary word it recodes.
bool check_csd(line_reader& in, const lattice_design& r, int i, const std::string& line, std::string& error) {
    for (int j = 1; j < r.bits; ++j)
        if (r.csd[i][j] != 0 && r.csd[i][j + 1] != 0) return in.fail(EXPECT_CSD_NEIGHBOURS, line, error);
    if (word_units(r.csd[i], r.bits) != word_units(r.bin[i], r.bits)) {
        char binary[3 + 2 * ROW_DIGITS];
        format_word(binary, sizeof binary, r.bin[i], r.bits);
        return in.fail(formatted(EXPECT_CSD_VALUE, i, binary), line, error);
    }
    return true;
}

bool read_words(line_reader& in, bool csd, lattice_design& r, std::string& error) {
    for (int i = 0; i < r.order; ++i) {
        std::string line;
        // The first binary word sets the number of digits of all.
        const std::string expected =
            i == 0 && !csd ? std::string(EXPECT_FIRST_BINARY_WORD)
                           : std::string(csd ? "a CSD word '0.' of digits 0, 1, -1" : "a binary word '0.' of digits 0, 1") +
                                 " with " + std::to_string(r.bits) + " digits";
        if (!in.next(line, expected, error)) return false;
        int count = 0;
        int* row = csd ? r.csd[i] : r.bin[i];
        if (!parse_digits(line, csd, row, count)) return in.fail(expected, line, error);
        if (i == 0 && !csd) r.bits = count;
        if (count != r.bits) return in.fail(expected, line, error);
        if (csd ? !check_csd(in, r, i, line, error) : !check_binary(in, r, i, line, error)) return false;
    }
    return true;
}

// The order line: an odd whole number from 1 to 99, written as the writer
// writes it.
bool read_order(line_reader& in, lattice_design& r, std::string& error) {
    const std::string expected = "an odd order from 1 to 99 written with six decimals";
    std::string line;
    if (!in.next(line, expected, error)) return false;
    char* end = nullptr;
    const double n = std::strtod(line.c_str(), &end);
    if (end == line.c_str() || *end != '\0' || !(n >= 1 && n <= MAX_ORDER) || n != std::floor(n) ||
        static_cast<int>(n) % 2 == 0 || line + "\n" != formatted(ORDER_FORMAT, n))
        return in.fail(expected, line, error);
    r.order = static_cast<int>(n);
    return true;
}

bool read_design(line_reader& in, lattice_design& r, std::string& error) {
    const std::string expected = "'The Filter is Butterworth', 'Chebyshev', 'Elliptical' or the error line";
    std::string line;
    if (!in.next(line, expected, error)) return false;
    if (line + "\n" == REPORT_ERROR) {
        r.filter_name = FILTER_NONE;
        return true;
    }
    const approximation* a = approximation_of_line((line + "\n").c_str());
    if (a == nullptr) return in.fail(expected, line, error);
    r.filter_name = a->kind;
    return in.heading(REPORT_ORDER, error) && read_order(in, r, error) && in.heading(a->coefficients_heading, error) &&
           read_gammas(in, r, error);
}

}  // namespace

bool read_report(const std::string& text, lattice_design& r, std::string& error) {
    r = lattice_design{};
    line_reader in(text);
    std::string line;
    const std::string response = quoted(REPORT_LPF) + " or " + quoted(REPORT_HPF);
    if (!in.next(line, response, error)) return false;
    if (line + "\n" == REPORT_HPF)
        r.highpass = true;
    else if (line + "\n" != REPORT_LPF)
        return in.fail(response, line, error);

    if (!read_design(in, r, error)) return false;
    if (!in.heading(REPORT_ADAPTORS, error) || !read_adaptors(in, r, error)) return false;
    if (!in.heading(REPORT_ALPHAS, error) || !read_alphas(in, r, error)) return false;
    if (!in.heading(REPORT_BINARY, error) || !read_words(in, false, r, error)) return false;
    if (!in.heading(REPORT_CSD, error) || !read_words(in, true, r, error)) return false;
    if (in.more()) {
        std::string extra, ignored;
        in.next(extra, "", ignored);
        return in.fail("the end of the report", extra, error);
    }
    return true;
}

namespace {

// A context's report, its faults named by the context's path: its JSON's by
// line and column, its report's by the line of the report's text.
bool read_context_report(const char* path, const std::string& text, lattice_design& r, std::string& error,
                         std::string* answers) {
    std::string report, typed, fault;
    if (!read_context(text, report, typed, fault)) {
        error = formatted(MSG_REPORT_LINE, path, fault.c_str());
        return false;
    }
    const std::string member = formatted(CONTEXT_REPORT_MEMBER, path);
    if (report.size() > REPORT_SIZE_BOUND) {
        error = formatted(MSG_REPORT_TOO_LARGE, member.c_str(), REPORT_SIZE_BOUND);
        return false;
    }
    if (!read_report(report, r, fault)) {
        error = formatted(MSG_REPORT_LINE, member.c_str(), fault.c_str());
        return false;
    }
    if (answers) *answers = typed;
    return true;
}

}  // namespace

bool load_report(const char* path, lattice_design& r, std::string& error, std::string* answers) {
    if (answers) answers->clear();
    // Read with the system's calls, so a directory, a device or a file that
    // cannot be read gives the system's reason, and no more than a report
    // (or a context) can hold is read, so a device that never ends does not
    // keep it reading.
    const int fd = open(path, O_RDONLY);
    if (fd < 0) {
        error = formatted(MSG_CANNOT_READ, path, std::strerror(errno));
        return false;
    }
    std::string text;
    bool decided = false, context = false;
    char block[8192];
    for (;;) {
        const ssize_t n = read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = formatted(MSG_CANNOT_READ, path, std::strerror(errno));
            close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(block, static_cast<std::size_t>(n));
        // Which it is shows at its first character that is not a blank.
        const std::size_t block_start = text.size() - static_cast<std::size_t>(n);
        if (!decided && text.find_first_not_of(" \t\n\r", block_start) != std::string::npos) {
            decided = true;
            context = is_context_text(text);
        }
        if (text.size() > static_cast<std::size_t>(context ? CONTEXT_SIZE_BOUND : REPORT_SIZE_BOUND)) {
            error = context ? formatted(MSG_CONTEXT_TOO_LARGE, path, CONTEXT_SIZE_BOUND)
                            : formatted(MSG_REPORT_TOO_LARGE, path, REPORT_SIZE_BOUND);
            close(fd);
            return false;
        }
    }
    close(fd);
    if (context) return read_context_report(path, text, r, error, answers);
    std::string line_error;
    if (!read_report(text, r, line_error)) {
        error = formatted(MSG_REPORT_LINE, path, line_error.c_str());
        return false;
    }
    return true;
}

namespace {

// Whether a value line could have been written from a float.
bool printed_from_float(double value) {
    char as_read[64], as_float[64];
    // Prints the value as read and again after a trip through float, and compares the texts.
    // 0.100000001490116 stays the same, being 0.1 held as a float; 0.100000000000000 changes into
    // it, so no float printed it. A value that format_value_line declines counts as not from a
    // float.
    return format_value_line(as_read, sizeof as_read, "v", 0, value) >= 0 &&
           format_value_line(as_float, sizeof as_float, "v", 0, static_cast<float>(value)) >= 0 &&
           std::strcmp(as_read, as_float) == 0;
}

}  // namespace

lattice_design designed_values(const lattice_design& r) {
    lattice_design d = r;
    for (int i = 0; i < r.order; ++i)
        if (!printed_from_float(r.gamma[i]) || !printed_from_float(r.alpha[i])) return d;
    for (int i = 0; i < r.order; ++i) {
        d.gamma[i] = static_cast<float>(r.gamma[i]);
        d.alpha[i] = static_cast<float>(r.alpha[i]);
        d.gamma_residual[i] = 0;
    }
    return d;
}

void print_report_design(std::FILE* out, const char* path, const lattice_design& r) {
    std::fprintf(out, "%s: %s %s, order %d, %d-bit coefficient words\n", printable(path).c_str(), approximation_of(r.filter_name)->title,
                 r.highpass ? "high-pass" : "low-pass", r.order, r.bits);
}

}  // namespace wdf
