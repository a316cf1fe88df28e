// The program as a user runs it: the dialogue, the report on disk, the exit
// status and the refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "common/messages.h"
#include "run/report_layout.h"
#include "program_runner.h"

namespace wdf {
namespace {

const std::string ALL_PROMPTS = std::string(PROMPT_RESPONSE) + PROMPT_DESIGN + PROMPT_STRUCTURE + PROMPT_FREQ_PASS +
                                PROMPT_FREQ_STOP + PROMPT_FREQ_SAMPLING + PROMPT_ATTN_PASS + PROMPT_ATTN_STOP +
                                PROMPT_MARGIN + PROMPT_BITS;

const char* const OLD_REPORT = "an earlier report\n";

class Run : public ScratchTest {};

TEST_F(Run, ReportsMatchTheirGoldenFiles) {
    for (const golden_source& g : golden_sources()) {
        if (g.file.size() < 4 || g.file.compare(g.file.size() - 4, 4, ".dat") != 0) continue;
        const program_result r = run_coeff(dir, g.answers + "\n");
        const bool unknown = g.file == "unknown_name.dat";
        EXPECT_EQ(r.status, unknown ? 1 : 0) << g.file << ": " << r.err;
        EXPECT_EQ(r.out, ALL_PROMPTS + (g.extra.empty() ? "" : g.extra + "\n")) << g.file;
        if (!unknown) {
            EXPECT_EQ(r.err, "") << g.file;
        }
        EXPECT_EQ(report(), golden(g.file)) << g.file;
    }
}

TEST_F(Run, ButterworthExampleLayout) {
    ASSERT_EQ(run_coeff(dir, "LP Butter Normal 1 1.5 8 0.5 40 0.5 12").status, 0);
    std::istringstream in(report());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u + 4 + 13 + 4 * 14);
    EXPECT_EQ(lines[0], "The details of the LPF are");
    EXPECT_EQ(lines[3], "13.000000");
    for (int i = 0; i < 13; ++i) {
        const std::string& binary = lines[static_cast<std::size_t>(5 + 13 + 1 + 13 + 1 + 13 + 1 + i)];
        EXPECT_EQ(binary.size(), 14u) << binary;
        EXPECT_EQ(binary.substr(0, 2), "0.");
    }
}

TEST_F(Run, AnswersOnTenLinesEqualAnswersOnOne) {
    ASSERT_EQ(run_coeff(dir, "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12").status, 0);
    const std::string one_line = report();
    ASSERT_EQ(run_coeff(dir, "LP\nEllip\nNormal\n1\n1.5\n8\n\n0.5\n40\n\t0.5 \n12\n").status, 0);
    EXPECT_EQ(report(), one_line);
    ASSERT_EQ(run_coeff(dir, "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12 and anything after the tenth").status, 0);
    EXPECT_EQ(report(), one_line);
}

TEST_F(Run, SecondRunReplacesTheReport) {
    write_text(dir + "/Coeff.dat", std::string(100000, 'x'));
    ASSERT_EQ(run_coeff(dir, "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12").status, 0);
    ASSERT_EQ(run_coeff(dir, "LP Butter Normal 1 1.5 8 0.5 40 0.5 12").status, 0);
    EXPECT_EQ(report(), golden("butter_lp.dat"));
    EXPECT_TRUE(leftovers().empty());
    // The report gets the mode a newly created file gets, not a private one.
    struct stat st {};
    ASSERT_EQ(stat((dir + "/Coeff.dat").c_str(), &st), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(Run, ZeroOrFewerBitsGiveBareWordsAndANote) {
    for (const char* bits : {"0", "-2"}) {
        const program_result run = run_coeff(dir, std::string("LP Ellip Normal 1 1.5 8 0.5 40 0.5 ") + bits);
        ASSERT_EQ(run.status, 0) << bits;
        const std::string r = report();
        const std::string tail = r.substr(r.find(REPORT_BINARY));
        EXPECT_EQ(tail, std::string(REPORT_BINARY) + "0.\n0.\n0.\n0.\n0.\n" + REPORT_CSD + "0.\n0.\n0.\n0.\n0.\n");
        EXPECT_EQ(run.err, std::string("wdf_coeff: number of bits: ") + bits +
                               " gives coefficient words with no fraction digits (\"0.\"); type 1 to 29 for digits\n");
    }
}

TEST_F(Run, UnknownDesignNameWritesTheErrorReportAndFails) {
    for (const char* name : {"butter", "ELLIP", "Chebyshev"}) {
        const program_result r = run_coeff(dir, std::string("LP ") + name + " Normal 1 1.5 8 0.5 40 0.5 12");
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(report(), golden("unknown_name.dat")) << name;
        EXPECT_EQ(r.out, ALL_PROMPTS);
        EXPECT_EQ(r.err, std::string("wdf_coeff: filter design name: expected Butter, Cheby or Ellip, read '") + name +
                             "'\n");
    }
}

struct refusal_case {
    std::string input;
    std::string message;  // after "wdf_coeff: "
};

const refusal_case REFUSALS[] = {
    // Answers that cannot be read as their kind.
    {"", "response type: expected a word of at most 9 characters, read the end of the input"},
    {"LP Butter Normal 1 1.5 8 0.5 40 0.5", "number of bits: expected a whole number, read the end of the input"},
    {"LowPassFilter Butter Normal 1 1.5 8 0.5 40 0.5 12",
     "response type: expected a word of at most 9 characters, read 'LowPassFilter'"},
    {"LP Butterworth Normal 1 1.5 8 0.5 40 0.5 12",
     "filter design name: expected a word of at most 9 characters, read 'Butterworth'"},
    {"LP Butter Normal one 1.5 8 0.5 40 0.5 12",
     "pass band edge frequency: expected a finite number within single precision range, read 'one'"},
    {"LP Butter Normal 1 1.5x 8 0.5 40 0.5 12",
     "stop band edge frequency: expected a finite number within single precision range, read '1.5x'"},
    {"LP Butter Normal 1 1.5 nan 0.5 40 0.5 12",
     "sampling frequency: expected a finite number within single precision range, read 'nan'"},
    {"LP Butter Normal 1 1.5 8 inf 40 0.5 12",
     "pass band ripple: expected a finite number within single precision range, read 'inf'"},
    {"LP Butter Normal 1 1.5 8 0.5 1e39 0.5 12",
     "stop band attenuation: expected a finite number within single precision range, read '1e39'"},
    {"LP Butter Normal 1 1.5 8 0.5 40 0.5 12.5", "number of bits: expected a whole number, read '12.5'"},
    {"LP Butter Normal 1 1.5 8 0.5 40 0.5 99999999999", "number of bits: expected a whole number, read '99999999999'"},
    // Unprintable bytes are escaped and an over-long token is cut, so the
    // refusal stays one readable line.
    {std::string("LP\0 Butter Normal 1 1.5 8 0.5 40 0.5 12", 39),
     "response type: expected a word of at most 9 characters, read 'LP\\x00'"},
    {"LP Butter Normal 1\x01 1.5 8 0.5 40 0.5 12",
     "pass band edge frequency: expected a finite number within single precision range, read '1\\x01'"},
    {"LP Butter Normal 1 " + std::string(70, '5') + " 8 0.5 40 0.5 12",
     "stop band edge frequency: expected a finite number within single precision range, read '" +
         std::string(63, '5') + "...'"},
    // Answers are bounded: one of exactly the bound is read whole, one past
    // it is refused at once, and so is input that never ends in white space.
    {"LP Butter Normal 1 " + std::string(TOKEN_BOUND, '5') + " 8 0.5 40 0.5 12",
     "stop band edge frequency: expected a finite number within single precision range, read '" +
         std::string(63, '5') + "...'"},
    {"LP Butter Normal 1 " + std::string(TOKEN_BOUND + 1, '5') + " 8 0.5 40 0.5 12",
     "stop band edge frequency: expected an answer of at most 1024 characters, read '" + std::string(63, '5') +
         "...'"},
    {std::string(3 * TOKEN_BOUND, '\0'), "response type: expected an answer of at most 1024 characters, read '" +
                                             [] {
                                                 std::string zeros;
                                                 for (int i = 0; i < 63; ++i) zeros += "\\x00";
                                                 return zeros;
                                             }() +
                                             "...'"},
    // The tolerance scheme, in the user's terms.
    {"LP Butter Normal 1 1.5 0 0.5 40 0.5 12", "sampling frequency: expected a value above 0, read 0"},
    {"LP Butter Normal 0 1.5 8 0.5 40 0.5 12",
     "pass band edge frequency: expected a value above 0 and below half the sampling frequency (4), read 0"},
    {"LP Butter Normal 1 4 8 0.5 40 0.5 12",
     "stop band edge frequency: expected a value above 0 and below half the sampling frequency (4), read 4"},
    {"LP Butter Normal 1.5 1 8 0.5 40 0.5 12",
     "stop band edge frequency: expected a value above the pass band edge (1.5), read 1"},
    {"HP Butter Normal 1 1.5 8 0.5 40 0.5 12",
     "stop band edge frequency: expected a value below the pass band edge (1) for a high-pass, read 1.5"},
    {"LP Butter Normal 1 1 8 0.5 40 0.5 12",
     "stop band edge frequency: expected a value above the pass band edge (1), read 1"},
    {"LP Butter Normal 1 1.5 8 0 40 0.5 12", "pass band ripple: expected a value above 0, read 0"},
    {"LP Butter Normal 1 1.5 8 0.5 0.5 0.5 12",
     "stop band attenuation: expected a value above the pass band ripple (0.5 dB), read 0.5"},
    {"LP Butter Normal 1 1.5 8 0.5 40 1.1 12", "design margin: expected a value from 0 to 1, read 1.1"},
    {"LP Butter Normal 1 1.5 8 0.5 40 -0.1 12", "design margin: expected a value from 0 to 1, read -0.1"},
    {"LP Butter Normal 1 1.5 8 0.5 40 0.5 30", "number of bits: expected at most 29, read 30"},
    {"LP Ellip Birec 1.5 2 8 0.01 40 0.5 12",
     "stop band edge frequency: expected a value above a quarter (2) and below half (4) of the sampling frequency "
     "for the bireciprocal structure, read 2"},
    {"HP Ellip Birec 1.5 2.5 8 0.01 40 0.5 12",
     "pass band edge frequency: expected a value above a quarter (2) and below half (4) of the sampling frequency "
     "for the bireciprocal structure, read 1.5"},
    {"LP Butter Birec 1.5 2.5 8 0.01 3.01 0.5 12",
     "stop band attenuation: expected a value above 3.0103 dB (10 log10 2) for the bireciprocal structure, read 3.01"},
    // Schemes no design can serve.
    {"LP Butter Normal 0.2898 0.3126 8 0.1 80 0.5 12", "the tolerance scheme needs order 147, above the limit of 99"},
    {"LP Butter Normal 1 1.0000001 8 0.5 40 0.5 12", "the tolerance scheme needs order 23726811, above the limit of 99"},
    {"LP Butter Normal 0.000001 0.000002 8 0.5 40 0.5 12",
     "gamma0 of this design is 1 in single precision, where a stable adaptor needs a finite value of magnitude below "
     "1: the scheme is too extreme for single-precision coefficients"},
    {"LP Butter Normal 0.000001 0.0000010000001 8 0.5 40 0.5 12",
     "the tolerance scheme gives no finite order: its band edges are too close to tell apart in single precision"},
};

TEST_F(Run, RefusalsLeaveTheEarlierReport) {
    for (const refusal_case& c : REFUSALS) {
        write_text(dir + "/Coeff.dat", OLD_REPORT);
        const program_result r = run_coeff(dir, c.input);
        EXPECT_EQ(r.status, 1) << c.input;
        EXPECT_EQ(r.err, std::string("wdf_coeff: ") + c.message + "\n") << c.input;
        EXPECT_EQ(report(), OLD_REPORT) << c.input;
        EXPECT_TRUE(leftovers().empty()) << c.input;
    }
}

TEST_F(Run, BireciprocalIgnoresTheTypedPassBand) {
    // Neither edge nor ripple of the pass band is checked: they play no part.
    ASSERT_EQ(run_coeff(dir, "LP Ellip Birec 7 2.5 8 -3 40 0.5 12").status, 0);
    EXPECT_EQ(report(), golden("ellip_birec.dat"));
}

TEST_F(Run, DesignThatMissesItsSchemeInSinglePrecisionIsRefused) {
    write_text(dir + "/Coeff.dat", OLD_REPORT);
    const program_result r = run_coeff(dir, "LP Ellip Normal 0.00907892641 0.0220645424 8 0.0106948074 99.9243622 0 12");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("wdf_coeff: the design misses its tolerance scheme: it reaches ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("(at most 0.010694807 dB allowed)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(at least 99.92436 dB asked)"), std::string::npos) << r.err;
    EXPECT_EQ(report(), OLD_REPORT);
}

TEST_F(Run, VeryNarrowEllipticTransitionIsDesignedInDouble) {
    // Its float chains miss the scheme; the report holds the double-chain
    // design, which meets it.
    const program_result r =
        run_coeff(dir, "LP Ellip Normal 1.18677855 1.18727601 8 0.0147896651 29.4603329 0.351326853 12");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(report(), golden("ellip_narrow_transition.dat"));
}

TEST_F(Run, ReportThatCannotBeWrittenIsAFailure) {
    // Files may not grow past 512 bytes: the report fails with the system's reason.
    write_text(dir + "/Coeff.dat", OLD_REPORT);
    const program_result r = run_coeff(dir, "LP Butter Normal 1 1.5 8 0.5 40 0.5 12", "ulimit -f 1; trap '' XFSZ;");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "wdf_coeff: cannot write the report: File too large\n");
    EXPECT_EQ(report(), OLD_REPORT);
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Run, DirectoryNamedLikeTheReportIsAFailure) {
    ASSERT_EQ(mkdir((dir + "/Coeff.dat").c_str(), 0755), 0);
    const program_result r = run_coeff(dir, "LP Butter Normal 1 1.5 8 0.5 40 0.5 12");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "wdf_coeff: cannot replace Coeff.dat with the new report: Is a directory\n");
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Run, UnwritableDirectoryIsAFailure) {
    // Permissions do not bind root, so as root the run is made as nobody,
    // from a copy of the program in a folder that anybody may enter.
    std::string program = WDF_COEFF_BIN, as_user, bin;
    if (geteuid() == 0) {
        char name[] = "/tmp/wdf_coeff_bin.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        bin = name;
        program = bin + "/wdf_coeff";
        const std::string copy = "chmod 755 '" + bin + "' && cp '" + WDF_COEFF_BIN + "' '" + program + "'";
        ASSERT_EQ(std::system(copy.c_str()), 0);
        as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    }
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    const program_result r = run_in(dir, program, "LP Butter Normal 1 1.5 8 0.5 40 0.5 12", "", as_user);
    chmod(dir.c_str(), 0755);
    if (!bin.empty()) std::system(("rm -rf '" + bin + "'").c_str());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "wdf_coeff: cannot create a report file in the current directory: Permission denied\n");
    EXPECT_FALSE(exists(dir + "/Coeff.dat"));
}

}  // namespace
}  // namespace wdf
