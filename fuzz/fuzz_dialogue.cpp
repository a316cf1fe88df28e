// Feeds arbitrary bytes to the dialogue as its standard input and checks what
// every run must end in: a refusal that leaves the earlier report as it was,
// or a report whose every coefficient can be built.
#include <memory>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "common/messages.h"
#include "report/report_layout.h"
#include "analysis/scheme_measure.h"
#include "report/report_reader.h"
#include "run/design_run.h"
#include "scratch_dir.h"

namespace {

// Compared with the file byte for byte after a refused run, so a changed, truncated or removed
// report shows as a difference.
const char* const SENTINEL = "an earlier report\n";

std::string slurp(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "invariant broken: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// Takes order and word length from what read_report returned, so the reading has to succeed before
// a row is looked at. A failure passes the whole report text on for the crash output.
void check_report(const std::string& text) {
    wdf::lattice_design r{};
    std::string error;
    if (!wdf::read_report(text, r, error)) fail("report does not read back", error + "\n" + text);
    for (int i = 0; i < r.order; ++i) {
        // Written as a negated comparison so that a NaN, for which every comparison is false,
        // fails as well.
        if (!(std::fabs(r.gamma[i]) < 1)) fail("gamma not finite or of magnitude 1 or more", text);
        const int type = r.adaptor_type[i];
        if (type >= 1 && !(r.alpha[i] > 0 && r.alpha[i] <= 0.5)) fail("alpha of a typed adaptor outside (0, 0.5]", text);
        if (type == 0 && r.gamma[i] != 0) fail("type 0 for a non-zero coefficient", text);
        // The digits may differ while the values agree: binary 0.0111 is 7/16, and so is CSD
        // 0.100-1, as 8/16 - 1/16.
        if (wdf::word_value(r.bin[i], r.bits) != wdf::word_value(r.csd[i], r.bits)) fail("CSD value differs", text);
        for (int j = 1; j < r.bits; ++j)
            if (r.csd[i][j] != 0 && r.csd[i][j + 1] != 0) fail("neighbouring non-zero CSD digits", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wdf_fuzz::enter_scratch_dir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        // The inner block closes the stream, so the sentinel is on disk before the run starts.
        std::ofstream old(wdf::REPORT_NAME, std::ios::binary | std::ios::trunc);
        old << SENTINEL;
    }
    // An empty input gets /dev/null, because fmemopen may refuse a buffer of size zero; either way
    // the dialogue meets end of file at once.
    std::FILE* in = size ? fmemopen(const_cast<std::uint8_t*>(data), size, "r") : std::fopen("/dev/null", "r");
    std::FILE* out = std::fopen("/dev/null", "w");
    char* err_text = nullptr;
    std::size_t err_size = 0;
    std::FILE* err = open_memstream(&err_text, &err_size);
    if (!in || !out || !err) std::abort();

    const auto record = std::make_unique<wdf::design_state>();
    const int status = wdf::run_design(*record, in, out, err);
    std::fclose(in);
    std::fclose(out);
    // Closing the memory stream brings err_text and err_size up to date; before that they may be
    // stale. The buffer then belongs to this function, which frees it.
    std::fclose(err);
    const std::string message(err_text, err_size);
    std::free(err_text);
    const std::string report = slurp(wdf::REPORT_NAME);

    // Every line on the error stream names the program: notes, then on a
    // refusal the refusal as the last line.
    const std::string head = std::string(wdf::PROGRAM_NAME) + ": ";
    std::size_t lines = 0;
    // Each pass takes one line and moves past its newline, so lines ends as the count of complete
    // lines.
    for (std::size_t at = 0; at < message.size(); ++lines) {
        const std::size_t end = message.find('\n', at);
        if (end == std::string::npos || message.compare(at, head.size(), head) != 0)
            fail("error stream line does not name the program or ends unfinished", message);
        at = end + 1;
    }
    if (status == 0) {
        if (message.find(": expected ") != std::string::npos) fail("a refusal on success", message);
        check_report(report);
    } else {
        if (lines == 0) fail("refusal without a message", message);
        // An unknown design name is the one refusal that may replace the earlier report: the new
        // one holds REPORT_ERROR and must still read back.
        const bool unknown_name = message.find(wdf::EXPECT_DESIGN_NAME) != std::string::npos &&
                                  report.find(wdf::REPORT_ERROR) != std::string::npos;
        if (unknown_name)
            check_report(report);
        else if (report != SENTINEL)
            fail("refusal touched the earlier report", message);
    }
    return 0;
}
