/*
 * Runs the response program from command line to exit status: options, report, scheme,
 * measurements on `out`, then the optional files. Status 2 means a refused option, an unusable
 * report or an output that could not be written; 1 means the run finished but a judgement or the
 * word-length search failed; 0 is the rest. Problems are reported on `err` where they are found,
 * so most steps here just return.
 */
#include "tools/response_run.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "analysis/lattice_response.h"
#include "common/messages.h"
#include "common/refusal.h"
#include "run/report_layout.h"
#include "run/report_reader.h"
#include "tools/bit_search.h"
#include "tools/judgement.h"
#include "tools/response_options.h"
#include "tools/response_plot.h"

namespace wdf {

namespace {

// Whether `path` names the file `report` names (through any link): writing
// it would overwrite the report just read.
bool same_file(const char* report, const char* path) {
    // Device and inode together identify a file. A path that cannot be examined, such as an output
    // not yet created, counts as different.
    struct stat a {}, b {};
    return stat(report, &a) == 0 && stat(path, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Every output file given must differ from the report; false after a refusal.
bool outputs_differ_from_report(const response_options& o, std::FILE* err) {
    const struct {
        const char* option;
        const char* path;
    } outputs[] = {{"--svg", o.svg}, {"--csv", o.csv}};
    for (const auto& out : outputs) {
        if (out.path == nullptr || !same_file(o.report, out.path)) continue;
        char read[4 * 200 + 16];
        quote_text(read, sizeof read, out.path, std::strlen(out.path), 200);
        refuse_answer(err, RESPONSE_PROGRAM, out.option, EXPECT_OTHER_THAN_REPORT, read);
        return false;
    }
    return true;
}

}  // namespace

int response_main(int argc, char** argv, std::FILE* out, std::FILE* err) {
    response_options o{};
    if (!parse_response_options(argc, argv, o, err)) return 2;
    if (o.help) {
        std::fputs(RESPONSE_USAGE, out);
        std::fprintf(out, HELP_ALLOWANCE, ALLOWANCE_RULE);
        return 0;
    }
    // Must come before any output is opened, because opening for writing would already empty the
    // report.
    if (!outputs_differ_from_report(o, err)) return 2;
    static coefficient_report r;
    std::string error;
    if (!load_report(o.report, r, error)) {
        report_error(err, RESPONSE_PROGRAM, "%s", error.c_str());
        return 2;
    }
    if (r.filter_name == FILTER_NONE) {
        report_error(err, RESPONSE_PROGRAM, MSG_REPORT_NO_DESIGN, o.report);
        return 2;
    }
    tolerance t{};
    bool edges = false, judged = false;
    if (!scheme_from_options(o, r.highpass, t, edges, judged, err)) return 2;

    // One lattice comes from the report's gammas, the other from its binary digits; the plot keeps
    // pointers to both.
    static lattice exact, words;
    exact = lattice_of_values(r.order, r.gamma);
    words = lattice_of_digit_rows(r.order, r.adaptor_type, r.bin, r.bits);
    print_report_design(out, o.report, r);

    int status = 0;
    if (edges) {
        if (!print_judgement(out, exact, words, t, judged, o.points)) status = 1;
    } else {
        print_crossovers(out, exact, words, o.fs, r.highpass);
    }
    // The search is printed even when the judgement has already set status 1.
    if (o.min_bits && !print_fewest_bits(out, r, t, o.points) && status == 0) status = 1;
    const plot_data plot{&exact, &words, t, edges, judged, r.bits};
    // A failed write returns 2 whatever the status so far, and a failed CSV leaves the SVG
    // unwritten.
    if (o.csv && !write_csv(o.csv, plot, err)) return 2;
    if (o.svg && !write_svg(o.svg, plot, err)) return 2;
    return status;
}

}  // namespace wdf
