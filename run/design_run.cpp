#include "run/design_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "approximation/designs.h"
#include "approximation/scheme_check.h"
#include "approximation/tolerance_scheme.h"
#include "common/design_state.h"
#include "common/messages.h"
#include "common/refusal.h"
#include "realization/realization.h"
#include "response/lattice_response.h"
#include "run/dialogue.h"
#include "run/filter_report.h"

namespace wdf {

namespace {

// The report is written under a unique name in the same directory, so the
// final rename cannot cross file systems.
struct report_file {
    char temp_name[32];
    bool open;
};

bool open_report(design_state& s, report_file& r, std::FILE* err) {
    std::snprintf(r.temp_name, sizeof r.temp_name, "%s.XXXXXX", REPORT_NAME);
    const int fd = mkstemp(r.temp_name);
    if (fd < 0) {
        refuse(err, MSG_REPORT_CREATE, std::strerror(errno));
        return false;
    }
    // mkstemp makes the file private; a report gets the usual mode.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    s.fp = fdopen(fd, "w");
    if (s.fp == nullptr) {
        refuse(err, MSG_REPORT_CREATE, std::strerror(errno));
        close(fd);
        unlink(r.temp_name);
        return false;
    }
    r.open = true;
    return true;
}

void discard_report(design_state& s, report_file& r) {
    if (!r.open) return;
    std::fclose(s.fp);
    s.fp = nullptr;
    unlink(r.temp_name);
    r.open = false;
}

// Closing decides the exit status: every buffered line must reach the disk
// before the new report replaces the old one.
int close_report(design_state& s, report_file& r, std::FILE* err) {
    int error = 0;
    if (std::fflush(s.fp) != 0 || std::ferror(s.fp)) error = errno ? errno : EIO;
    if (error == 0 && fsync(fileno(s.fp)) != 0) error = errno;
    if (std::fclose(s.fp) != 0 && error == 0) error = errno;
    s.fp = nullptr;
    r.open = false;
    if (error != 0) {
        unlink(r.temp_name);
        refuse(err, MSG_REPORT_WRITE, std::strerror(error));
        return 1;
    }
    if (std::rename(r.temp_name, REPORT_NAME) != 0) {
        const int e = errno;
        unlink(r.temp_name);
        refuse(err, MSG_REPORT_REPLACE, std::strerror(e));
        return 1;
    }
    return 0;
}

int select_filter(const design_state& s) {
    if (std::strcmp(s.design_name, "Butter") == 0) return FILTER_BUTTER;
    if (std::strcmp(s.design_name, "Cheby") == 0) return FILTER_CHEBY;
    if (std::strcmp(s.design_name, "Ellip") == 0) return FILTER_ELLIP;
    return FILTER_NONE;
}

void refuse_design(const design_state& s, std::FILE* err) {
    char value[32];
    switch (s.refusal) {
        case REFUSE_ORDER_LIMIT: refuse(err, MSG_ORDER_LIMIT, s.refusal_value); break;
        case REFUSE_ORDER_UNBOUNDED: refuse(err, "%s", MSG_ORDER_UNBOUNDED); break;
        default:
            format_float(value, sizeof value, static_cast<float>(s.refusal_value));
            refuse(err, MSG_COEFFICIENT, s.refusal_index, value);
            break;
    }
}

// Grid of each band on which a design is checked against its scheme.
constexpr int CHECK_POINTS = 2048;

void refuse_missed_scheme(const achieved& a, const tolerance& scheme, std::FILE* err) {
    char ripple[32], asked[32];
    format_float(ripple, sizeof ripple, static_cast<float>(scheme.attn_pass));
    format_float(asked, sizeof asked, static_cast<float>(scheme.attn_stop));
    refuse(err, MSG_SCHEME_MISSED, a.pass_loss, ripple, a.stop_attn, asked);
}

// Every design is checked against its scheme before it is reported: a
// filter whose coefficients miss it is no design. An elliptic design whose
// float chains lost too many digits gets its chains in double; the digits of
// a design that meets its scheme are never touched.
bool design_meets_scheme(design_state& s, const tolerance& scheme, std::FILE* err) {
    achieved a = measure(lattice_of_gammas(s), scheme, CHECK_POINTS);
    if (!meets(a, scheme) && s.filter_name == FILTER_ELLIP) {
        design_elliptic_wide(s);
        if (s.refusal != REFUSE_NONE) return false;
        a = measure(lattice_of_gammas(s), scheme, CHECK_POINTS);
    }
    if (meets(a, scheme)) return true;
    refuse_missed_scheme(a, scheme, err);
    return false;
}

int run_stages(design_state& s, report_file& r, std::FILE* err) {
    const tolerance scheme = scheme_of(s);  // in the typed terms, before the exchange
    report_response(s);
    derive_tolerance_scheme(s);

    s.filter_name = select_filter(s);
    switch (s.filter_name) {
        case FILTER_BUTTER: design_butterworth(s); break;
        case FILTER_CHEBY: design_chebyshev(s); break;
        case FILTER_ELLIP: design_elliptic(s); break;
        default: break;  // N stays 0: the report holds the headings alone
    }
    const bool designed = s.refusal == REFUSE_NONE &&
                          (s.filter_name == FILTER_NONE || design_meets_scheme(s, scheme, err));
    if (s.refusal != REFUSE_NONE) refuse_design(s, err);
    if (!designed) {
        discard_report(s, r);
        return 1;
    }
    report_design(s);

    assign_adaptors(s);
    report_adaptors(s);
    report_alphas(s);
    expand_binary(s);
    report_binary(s);
    recode_csd(s);
    report_csd(s);

    if (close_report(s, r, err) != 0) return 1;
    if (s.filter_name == FILTER_NONE) {
        // The report says so too, but a caller must not take it for a design.
        refuse(err, "%s: expected %s, read '%s'", ANSWER_DESIGN, EXPECT_DESIGN_NAME, s.design_name);
        return 1;
    }
    return 0;
}

}  // namespace

int run_design(std::FILE* in, std::FILE* out, std::FILE* err) {
    design_state s{};
    s.console = out;
    if (!read_dialogue(s, in, out, err)) return 1;
    if (!check_tolerance_scheme(s, err)) return 1;
    report_file r{};
    if (!open_report(s, r, err)) return 1;
    const int status = run_stages(s, r, err);
    discard_report(s, r);
    std::fflush(out);
    return status;
}

int run_design() { return run_design(stdin, stdout, stderr); }

}  // namespace wdf
