#include "rtl_tool/rtl_simulate.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "common/messages.h"
#include "common/refusal.h"
#include "fixedpoint/pipeline.h"
#include "rtl_tool/rtl_figures.h"

namespace wdf {

namespace {

constexpr std::size_t QUOTE_KEEP = 60;
constexpr std::size_t BUFFER = 1 << 16;

bool refuse_line(std::FILE* err, const char* name, long line, const char* text, std::size_t length,
                 int data_bits) {
    char answer[300], expected[120], read[4 * QUOTE_KEEP + 16];
    std::snprintf(answer, sizeof answer, ANSWER_SAMPLE_LINE, name, line);
    const long long high = (1LL << (data_bits - 1)) - 1;
    std::snprintf(expected, sizeof expected, EXPECT_SAMPLE, -high - 1, high, data_bits);
    quote_text(read, sizeof read, text, length, QUOTE_KEEP);
    refuse_answer(err, RTL_PROGRAM, answer, expected, read);
    return false;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The input a line at a time through one buffer. A line longer than
// SAMPLE_LINE_BOUND is cut there: the refusal quotes its start without
// reading the rest, however long it is.
class line_reader {
public:
    explicit line_reader(std::FILE* in) : in_(in) {}

    // False at the end of the input or on a read error (then `error()` is
    // the system's reason).
    bool next(char* line, std::size_t& length, bool& too_long) {
        length = 0;
        too_long = false;
        for (;;) {
            // A line cut short by a read error is no line: the error is.
            if (at_ == end_ && !fill()) return error_ == 0 && (length > 0 || too_long);
            const char* from = buffer_ + at_;
            const void* nl = std::memchr(from, '\n', end_ - at_);
            const std::size_t take = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - from) : end_ - at_;
            const std::size_t room = SAMPLE_LINE_BOUND - length;
            if (take > room) {
                std::memcpy(line + length, from, room);
                length += room;
                at_ += room;
                too_long = true;
                return true;
            }
            std::memcpy(line + length, from, take);
            length += take;
            at_ += take;
            if (nl) {
                ++at_;
                return true;
            }
        }
    }

    int error() const { return error_; }

private:
    bool fill() {
        at_ = 0;
        end_ = std::fread(buffer_, 1, BUFFER, in_);
        if (end_ == 0 && std::ferror(in_)) error_ = errno ? errno : EIO;
        return end_ > 0;
    }

    std::FILE* in_;
    char buffer_[BUFFER];
    std::size_t at_ = 0, end_ = 0;
    int error_ = 0;
};

// The output lines, formatted by hand into one buffer and written a buffer
// at a time; the first failed write is kept with its reason.
class sample_writer {
public:
    explicit sample_writer(std::FILE* out) : out_(out) {}

    void put(std::int64_t v) {
        char digits[24];
        int n = 0;
        // Through the unsigned magnitude: the most negative value has no
        // positive counterpart.
        std::uint64_t m = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
        do {
            digits[n++] = static_cast<char>('0' + m % 10);
            m /= 10;
        } while (m != 0);
        if (v < 0) digits[n++] = '-';
        while (n > 0) buffer_[used_++] = digits[--n];
    }
    void separate(char c) {
        buffer_[used_++] = c;
        if (c == '\n' && used_ > BUFFER - 64) flush();
    }

    bool failed() const { return error_ != 0; }

    // False with the reason in `error` once a write has failed.
    bool finish(int& error) {
        flush();
        if (error_ == 0 && std::fflush(out_) != 0) error_ = errno ? errno : EIO;
        error = error_;
        return error_ == 0;
    }

private:
    void flush() {
        if (used_ > 0 && error_ == 0 && std::fwrite(buffer_, 1, used_, out_) != used_) error_ = errno ? errno : EIO;
        used_ = 0;
    }

    std::FILE* out_;
    char buffer_[BUFFER];
    std::size_t used_ = 0;
    int error_ = 0;
};

// A sample line: a signed integer of the data word, blanks around it
// allowed; nothing else (no other white space, no base prefix).
bool parse_sample(const char* line, std::size_t length, long long low, long long high, std::int64_t& value) {
    std::size_t first = 0, last = length;
    while (first < last && blank(line[first])) ++first;
    while (last > first && blank(line[last - 1])) --last;
    if (first == last) return false;
    const bool negative = line[first] == '-';
    if (negative || line[first] == '+') ++first;
    if (first == last) return false;
    // The magnitude in unsigned arithmetic, given up as soon as it passes
    // the data word's: no digit string overflows it.
    const std::uint64_t bound = negative ? 0 - static_cast<std::uint64_t>(low) : static_cast<std::uint64_t>(high);
    std::uint64_t m = 0;
    for (std::size_t k = first; k < last; ++k) {
        const unsigned digit = static_cast<unsigned char>(line[k]) - static_cast<unsigned>('0');
        if (digit > 9) return false;
        m = m * 10 + digit;
        if (m > bound) return false;
    }
    value = negative ? static_cast<std::int64_t>(0 - m) : static_cast<std::int64_t>(m);
    return true;
}

}  // namespace

namespace {

// The stream through any model: `step(x, put)` hands each output the sample
// x completes to put(sample_out).
template <class Step>
int run_stream(int data_bits, output_choice outputs, std::FILE* in, const char* name, std::FILE* out, std::FILE* err,
               Step step) {
    const long long high = (1LL << (data_bits - 1)) - 1, low = -high - 1;
    // Both are large: on the heap, once.
    const auto reader = std::make_unique<line_reader>(in);
    const auto writer = std::make_unique<sample_writer>(out);
    char line[SAMPLE_LINE_BOUND];
    std::size_t length = 0;
    bool too_long = false;
    long number = 0;
    int status = 0;
    const auto put = [&](const sample_out& y) {
        if (outputs == OUTPUT_BOTH) {
            writer->put(y.lp);
            writer->separate(' ');
            writer->put(y.hp);
        } else {
            writer->put(outputs == OUTPUT_HP ? y.hp : y.lp);
        }
        writer->separate('\n');
    };
    while (reader->next(line, length, too_long)) {
        ++number;
        std::int64_t x = 0;
        if (too_long || !parse_sample(line, length, low, high, x)) {
            refuse_line(err, name, number, line, length, data_bits);
            status = 2;
            break;
        }
        step(x, put);
        if (writer->failed()) break;
    }
    if (status == 0 && reader->error() != 0) {
        report_error(err, RTL_PROGRAM, MSG_CANNOT_READ, name, std::strerror(reader->error()));
        status = 2;
    }
    int error = 0;
    if (!writer->finish(error)) {
        report_error(err, RTL_PROGRAM, MSG_CANNOT_WRITE, STANDARD_OUTPUT, std::strerror(error));
        status = 2;
    }
    return status;
}

}  // namespace

int simulate_stream(const lattice_words& l, const word_format& f, output_choice outputs, std::FILE* in,
                    const char* name, std::FILE* out, std::FILE* err, architecture clocking, sample_rate rate,
                    int channels, int latency) {
    clocked_lattice model(l, f, clocking, rate, channels, latency);
    return run_stream(f.data_bits, outputs, in, name, out, err, [&](std::int64_t x, const auto& put) {
        sample_out y[2];
        const int count = model.step(x, y);
        for (int k = 0; k < count; ++k) put(y[k]);
    });
}

int simulate_chain(clocked_chain& chain, int data_bits, std::FILE* in, const char* name, std::FILE* out,
                   std::FILE* err) {
    std::vector<std::int64_t> y;
    return run_stream(data_bits, OUTPUT_LP, in, name, out, err, [&](std::int64_t x, const auto& put) {
        y.clear();
        chain.step(x, y);
        for (std::int64_t v : y) put(sample_out{v, 0});
    });
}

architecture simulated_view(const rtl_design& d) { return d.ports == INTERFACE_AXIS ? ARCHITECTURE_DIRECT : d.clocking; }
int simulated_latency(const rtl_design& d) { return simulated_view(d) == ARCHITECTURE_DIRECT ? 0 : latency_of(d); }

int simulate_file(const rtl_design& d, const char* path, std::FILE* out, std::FILE* err) {
    const bool from_stdin = std::strcmp(path, "-") == 0;
    std::FILE* in = from_stdin ? stdin : std::fopen(path, "rb");
    if (!in) {
        report_error(err, RTL_PROGRAM, MSG_CANNOT_READ, path, std::strerror(errno));
        return 2;
    }
    const int status = simulate_stream(d.words, d.format, d.outputs, in, from_stdin ? STANDARD_INPUT : path, out, err,
                                       simulated_view(d), d.rate, d.channels, simulated_latency(d));
    if (!from_stdin) std::fclose(in);
    return status;
}

}  // namespace wdf
