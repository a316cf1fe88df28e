/*
 * Opens and commits the report through the shared output-file routines, adding only a policy of
 * its own. The policy is handed over at opening and not again at commit, so a report_file must be
 * opened first. A refused step reaches refuse_report, which writes one message to err.
 */
#include "report/report_file.h"

#include <cstring>

#include "common/messages.h"
#include "common/refusal.h"

namespace wdf {

namespace {

void refuse_report(const output_file& f, output_step step, int error, std::FILE* err) {
    const char* reason = std::strerror(error);
    switch (step) {
        case OUTPUT_FOLLOW: report_error(err, PROGRAM_NAME, MSG_REPORT_LINK, reason); break;
        case OUTPUT_CREATE:
            // The path being created can differ from the name asked for; only then does the
            // message show the target too.
            if (std::strcmp(f.target, f.name) == 0)
                report_error(err, PROGRAM_NAME, MSG_REPORT_CREATE, reason);
            else
                report_error(err, PROGRAM_NAME, MSG_REPORT_CREATE_AT, f.target, reason);
            break;
        case OUTPUT_WRITE: report_error(err, PROGRAM_NAME, MSG_REPORT_WRITE, reason); break;
        case OUTPUT_REPLACE: report_error(err, PROGRAM_NAME, MSG_REPORT_REPLACE, reason); break;
    }
}

// Coeff.dat is replaced whatever its name leads to.
const output_policy REPORT_POLICY{PROGRAM_NAME, refuse_report, false};

}  // namespace

bool open_report_file(report_file& r, const char* name, std::FILE* err) {
    return open_output_file(r, name, REPORT_POLICY, err);
}

bool commit_report_file(report_file& r, std::FILE* err) { return commit_output_file(r, err); }


}  // namespace wdf
