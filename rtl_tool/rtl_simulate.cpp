#include "rtl_tool/rtl_simulate.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include "common/messages.h"
#include "common/refusal.h"
#include "fixedpoint/bit_true.h"

namespace wdf {

namespace {

constexpr std::size_t QUOTE_KEEP = 60;

bool refuse_line(std::FILE* err, const char* name, long line, const std::string& text, int data_bits) {
    char answer[300], expected[120], read[4 * QUOTE_KEEP + 16];
    std::snprintf(answer, sizeof answer, ANSWER_SAMPLE_LINE, name, line);
    const long long high = (1LL << (data_bits - 1)) - 1;
    std::snprintf(expected, sizeof expected, EXPECT_SAMPLE, -high - 1, high, data_bits);
    quote_text(read, sizeof read, text.data(), text.size(), QUOTE_KEEP);
    refuse_answer(err, RTL_PROGRAM, answer, expected, read);
    return false;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

bool read_samples(std::istream& in, const char* name, int data_bits, std::vector<std::int64_t>& samples,
                  std::FILE* err) {
    const long long high = (1LL << (data_bits - 1)) - 1, low = -high - 1;
    long number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::size_t first = 0, last = line.size();
        while (first < last && blank(line[first])) ++first;
        while (last > first && blank(line[last - 1])) --last;
        const std::string text = line.substr(first, last - first);
        char* end = nullptr;
        errno = 0;
        const long long v = std::strtoll(text.c_str(), &end, 10);
        if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || v < low || v > high ||
            std::memchr(text.data(), '\0', text.size()) != nullptr)
            return refuse_line(err, name, number, line, data_bits);
        samples.push_back(v);
    }
    return true;
}

void write_outputs(const lattice_words& l, const word_format& f, output_choice outputs,
                   const std::vector<std::int64_t>& samples, std::FILE* out) {
    bit_true_lattice fixed(l, f);
    for (const std::int64_t x : samples) {
        const sample_out y = fixed.step(x);
        if (outputs == OUTPUT_BOTH)
            std::fprintf(out, "%lld %lld\n", static_cast<long long>(y.lp), static_cast<long long>(y.hp));
        else
            std::fprintf(out, "%lld\n", static_cast<long long>(outputs == OUTPUT_HP ? y.hp : y.lp));
    }
}

int simulate_file(const rtl_design& d, const char* path, std::FILE* out, std::FILE* err) {
    std::vector<std::int64_t> samples;
    const bool from_stdin = std::strcmp(path, "-") == 0;
    std::ifstream file;
    if (!from_stdin) {
        file.open(path, std::ios::binary);
        if (!file) {
            report_error(err, RTL_PROGRAM, MSG_CANNOT_READ, path, std::strerror(errno));
            return 2;
        }
    }
    std::istream& in = from_stdin ? std::cin : file;
    if (!read_samples(in, from_stdin ? STANDARD_INPUT : path, d.format.data_bits, samples, err)) return 2;
    write_outputs(d.words, d.format, d.outputs, samples, out);
    return 0;
}

}  // namespace wdf
