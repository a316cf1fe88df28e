// Feeds arbitrary sample streams to --simulate's stream, in every format the
// first two bytes choose, and checks what every run must end in: each line
// either an output of the bit-true model stepped on it, or one refusal that
// names the first line that is no sample, after the outputs of the lines
// before it. The lines are split and parsed here independently.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fixedpoint/bit_true.h"
#include "report/report_reader.h"
#include "rtl_tool/rtl_simulate.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "invariant broken: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// The elliptic example's report: order 5, 12-bit words of all four types 1 and 4.
const char* const REPORT =
    "The details of the LPF are\nThe Filter is Elliptical\nThe order of the Filter is\n5.000000\n"
    "The gamma coefficients of the Filter are\ngamma0=\t0.630925238132477\ngamma1=\t-0.567307233810425\n"
    "gamma2=\t0.793997108936310\ngamma3=\t-0.858389377593994\ngamma4=\t0.681190669536591\n"
    "The structure type of each adaptor are\nAdaptor 0\t Type 1\nAdaptor 1\t Type 4\nAdaptor 2\t Type 1\n"
    "Adaptor 3\t Type 4\nAdaptor 4\t Type 1\nThe alpha coefficients are \nalpha0=\t0.369074761867523\n"
    "alpha1=\t0.432692766189575\nalpha2=\t0.206002891063690\nalpha3=\t0.141610622406006\n"
    "alpha4=\t0.318809330463409\nThe alpha coefficients in binary are \n0.010111100111\n0.011011101100\n"
    "0.001101001011\n0.001001000100\n0.010100011001\nThe alpha coefficients in CSD are \n0.10-1000-10100-1\n"
    "0.100-1000-10-100\n0.010-101010-10-1\n0.001001000100\n0.01010010-1001\n";

const wdf::lattice_words& example() {
    static wdf::lattice_words words;
    static bool made = false;
    if (!made) {
        static wdf::lattice_design r;
        std::string error;
        int index = 0;
        if (!wdf::read_report(REPORT, r, error) ||
            wdf::words_of_rows(r.order, r.adaptor_type, r.csd, r.bin, r.bits, words, index) != wdf::WORDS_OK)
            fail("the example report", error);
        made = true;
    }
    return words;
}

// A sample as the stream must take it: blanks ' ', '\t', '\r' around a
// decimal integer of the data word, at most SAMPLE_LINE_BOUND characters.
bool sample_of(const std::string& line, int data_bits, std::int64_t& v) {
    if (line.size() > wdf::SAMPLE_LINE_BOUND || line.find('\0') != std::string::npos) return false;
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return false;
    const std::string text = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
    const char lead = text[0];
    if (!(lead == '+' || lead == '-' || (lead >= '0' && lead <= '9'))) return false;
    char* end = nullptr;
    errno = 0;
    const long long x = std::strtoll(text.c_str(), &end, 10);
    const long long high = (1LL << (data_bits - 1)) - 1;
    if (end != text.c_str() + text.size() || errno == ERANGE || x < -high - 1 || x > high) return false;
    v = x;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const wdf::word_format f{4 + data[1] % 21, data[0] % 4, static_cast<wdf::quantize_mode>(data[0] / 4 % 3),
                             static_cast<wdf::overflow_mode>(data[0] / 12 % 2)};
    const auto outputs = static_cast<wdf::output_choice>(data[0] / 24 % 3);
    const std::string input(reinterpret_cast<const char*>(data) + 2, size - 2);

    std::FILE* in = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    if (input.empty()) in = std::fopen("/dev/null", "r");
    char *out_text = nullptr, *err_text = nullptr;
    std::size_t out_size = 0, err_size = 0;
    std::FILE* out = open_memstream(&out_text, &out_size);
    std::FILE* err = open_memstream(&err_text, &err_size);
    if (!in || !out || !err) std::abort();
    const int status = wdf::simulate_stream(example(), f, outputs, in, "in", out, err);
    std::fclose(in);
    std::fclose(out);
    std::fclose(err);
    const std::string got(out_text, out_size), message(err_text, err_size);
    std::free(out_text);
    std::free(err_text);

    // The same lines, split and judged here, through a model of their own.
    wdf::bit_true_lattice model(example(), f);
    std::string want;
    long bad = 0, number = 0;
    for (std::size_t at = 0; at < input.size() && bad == 0;) {
        std::size_t nl = input.find('\n', at);
        if (nl == std::string::npos) nl = input.size();
        ++number;
        std::int64_t x = 0;
        if (!sample_of(input.substr(at, nl - at), f.data_bits, x)) {
            bad = number;
            break;
        }
        const wdf::sample_out y = model.step(x);
        if (outputs == wdf::OUTPUT_BOTH)
            want += std::to_string(y.lp) + " " + std::to_string(y.hp) + "\n";
        else
            want += std::to_string(outputs == wdf::OUTPUT_HP ? y.hp : y.lp) + "\n";
        at = nl + 1;
    }
    if (got != want) fail("outputs other than the model's on the lines before any refusal", input);
    if (bad == 0) {
        if (status != 0 || !message.empty()) fail("a stream of samples refused", message);
    } else {
        const std::string head = "wdf_rtl: in line " + std::to_string(bad) + ": expected a whole number";
        if (status != 2) fail("a bad line not refused", input);
        if (message.compare(0, head.size(), head) != 0) fail("the refusal names another line", message);
        if (message.find('\n') != message.size() - 1) fail("the refusal is more than one line", message);
    }
    return 0;
}
