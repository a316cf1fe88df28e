// The program as a user runs it: the dialogue, the report on disk, the exit
// status and the refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/scheme_measure.h"
#include "common/messages.h"
#include "report/report_layout.h"
#include "report/report_reader.h"
#include "lattice_reference.h"
#include "program_runner.h"

namespace wdf {
namespace {

const std::string ALL_PROMPTS = std::string(PROMPT_RESPONSE) + PROMPT_DESIGN + PROMPT_STRUCTURE + PROMPT_FREQ_PASS +
                                PROMPT_FREQ_STOP + PROMPT_FREQ_SAMPLING + PROMPT_ATTN_PASS + PROMPT_ATTN_STOP +
                                PROMPT_MARGIN + PROMPT_BITS;

const char* const OLD_REPORT = "an earlier report\n";

// A low-pass report as its high-pass twin reads: only the first line differs.
std::string hp_of(const std::string& lp_report) {
    return REPORT_HPF + lp_report.substr(std::string(REPORT_LPF).size());
}

class Run : public ScratchTest {};

TEST_F(Run, ReportsMatchTheirGoldenFiles) {
    for (const golden_source& g : golden_sources()) {
        if (g.file.size() < 4 || g.file.compare(g.file.size() - 4, 4, ".dat") != 0) continue;
        const program_result r = run_coeff(dir, g.answers + "\n");
        const bool unknown = g.file == "unknown_name.dat";
        EXPECT_EQ(r.status, unknown ? 1 : 0) << g.file << ": " << r.err;
        EXPECT_EQ(r.out, ALL_PROMPTS + (g.extra.empty() ? "" : g.extra + "\n")) << g.file;
        if (!unknown) {
            // Notes on the word length may stand on standard error; nothing else.
            std::istringstream notes(notes_before_written(r.err));
            for (std::string line; std::getline(notes, line);)
                EXPECT_EQ(line.rfind("wdf_coeff: number of bits: ", 0), 0u) << g.file << ": " << line;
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
        EXPECT_EQ(notes_before_written(run.err), std::string("wdf_coeff: number of bits: ") + bits +
                               " gives coefficient words with no fraction digits (\"0.\"); type 1 to 29 for digits\n");
    }
}

// The last line of every run that writes a design: what the report holds,
// read off the report itself (order, word length) for each kind of design.
struct written_case {
    const char* answers;
    const char* line;  // after "wdf_coeff: Coeff.dat written: "
};

const written_case WRITTEN[] = {
    {"LP Ellip Normal 1 1.5 8 0.5 40 0.5 12",
     "elliptic low-pass, normal structure, order 5, coefficient words of 12 fraction bits"},
    {"HP Butter Normal 1.5 1 8 0.5 40 0.5 8",
     "Butterworth high-pass, normal structure, order 13, coefficient words of 8 fraction bits"},
    {"LP Ellip Birec 1.5 2.5 8 0.01 40 0.5 16",
     "elliptic low-pass, bireciprocal structure, order 5, coefficient words of 16 fraction bits"},
    // The estimate on standard output is unrounded (6.3...); the order is 7.
    {"LP Cheby Normal 1 1.5 8 0.5 40 0.5 12",
     "Chebyshev low-pass, normal structure, order 7, coefficient words of 12 fraction bits"},
    {"LP Cheby Birec 1.5 2.5 8 3 10 1 12",
     "Chebyshev low-pass, normal structure (Chebyshev has no bireciprocal form), order 3, coefficient words of 12 "
     "fraction bits"},
};

TEST_F(Run, LastLineSaysWhatTheReportHolds) {
    for (const written_case& c : WRITTEN) {
        const program_result r = run_coeff(dir, c.answers);
        ASSERT_EQ(r.status, 0) << c.answers << ": " << r.err;
        EXPECT_EQ(r.err, std::string("wdf_coeff: Coeff.dat written: ") + c.line + "\n") << c.answers;
        EXPECT_EQ(r.out.rfind(ALL_PROMPTS, 0), 0u) << "standard output keeps its prompts first";
        lattice_design read{};
        std::string error;
        ASSERT_TRUE(read_report(report(), read, error)) << error;
        EXPECT_NE(std::string(c.line).find(", order " + std::to_string(read.order) + ","), std::string::npos)
            << c.answers;
        EXPECT_NE(std::string(c.line).find(" of " + std::to_string(read.bits) + " fraction bits"), std::string::npos)
            << c.answers;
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
    // A half-band filter's pass band edge lies below a quarter of the
    // sampling frequency, its stop band edge above.
    {"LP Ellip Birec 2 2.5 8 0.01 40 0.5 12",
     "pass band edge frequency: expected a value above 0 and below a quarter (2) of the sampling frequency for the "
     "bireciprocal structure, read 2"},
    {"LP Ellip Birec 7 2.5 8 0.01 40 0.5 12",
     "pass band edge frequency: expected a value above 0 and below a quarter (2) of the sampling frequency for the "
     "bireciprocal structure, read 7"},
    {"HP Butter Birec 2.5 2.2 8 0.01 40 0.5 12",
     "stop band edge frequency: expected a value above 0 and below a quarter (2) of the sampling frequency for the "
     "bireciprocal structure, read 2.2"},
    {"LP Cheby Birec 1.5 2.5 8 -3 40 0.5 12", "pass band ripple: expected a value above 0, read -3"},
    // A band edge refused for a response word taken as LP, which HP explains,
    // carries the note as its hint; one HP would refuse as well does not.
    {"hp Butter Normal 1.5 1 8 0.5 40 0.5 12",
     "response type: 'hp' taken as LP; type HP for a high-pass\nwdf_coeff: stop band edge frequency: expected a value "
     "above the pass band edge (1.5), read 1 (response type: 'hp' taken as LP; type HP for a high-pass)"},
    {"Hp Ellip Birec 14 11 48 0.1 60 0.5 16",
     "response type: 'Hp' taken as LP; type HP for a high-pass\nwdf_coeff: stop band edge frequency: expected a value "
     "above a quarter (12) and below half (24) of the sampling frequency for the bireciprocal structure, read 11 "
     "(response type: 'Hp' taken as LP; type HP for a high-pass)"},
    {"hp Butter Normal 0 1.5 8 0.5 40 0.5 12",
     "response type: 'hp' taken as LP; type HP for a high-pass\nwdf_coeff: pass band edge frequency: expected a value "
     "above 0 and below half the sampling frequency (4), read 0"},
    // A number with a decimal comma or a unit.
    {"LP Butter Normal 1,5 2 8 0.5 40 0.5 12",
     "pass band edge frequency: expected a finite number within single precision range, read '1,5' (use a dot for "
     "decimals and leave out the unit)"},
    {"LP Butter Normal 1 1.5kHz 8 0.5 40 0.5 12",
     "stop band edge frequency: expected a finite number within single precision range, read '1.5kHz' (use a dot "
     "for decimals and leave out the unit)"},
    {"LP Butter Normal 1 1.5 8 0.5 40 dB 0.5 12",
     "design margin: expected a finite number within single precision range, read 'dB' (use a dot for decimals and "
     "leave out the unit)"},
    {"LP Butter Normal 1 1.5 8 0.5 40 0.5 12bits",
     "number of bits: expected a whole number, read '12bits' (use a dot for decimals and leave out the unit)"},
    // Schemes no design can serve.
    {"LP Butter Normal 0.2898 0.3126 8 0.1 80 0.5 12", "the tolerance scheme needs order 147, above the limit of 99"},
    // The order from the exact degree equation, with the edges as typed.
    {"LP Butter Normal 1 1.0000001 8 0.5 40 0.5 12", "the tolerance scheme needs order 50930101, above the limit of 99"},
    {"LP Butter Normal 0.000001 0.0000010000001 8 0.5 40 0.5 12",
     "the tolerance scheme needs order 56569121, above the limit of 99"},
    // Edges one float apart are told apart as typed.
    {"LP Butter Normal 1 1.00000001 8 0.5 40 0.5 12", "the tolerance scheme needs order 509300995, above the limit of 99"},
    {"HP Cheby Normal 1 1.0000000001 8 0.5 40 0.5 12",
     "stop band edge frequency: expected a value below the pass band edge (1) for a high-pass, read 1.0000000001"},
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

TEST_F(Run, BireciprocalPassBandNoStricterThanTheMirrorKeepsTheReport) {
    // The mirror of 2.5 about 2 is 1.5, of 40 dB a ripple of 0.00043 dB: a
    // pass band edge at or below 1.5 and a ripple above that change nothing.
    for (const char* answers : {"LP Ellip Birec 1.5 2.5 8 0.01 40 0.5 12", "LP Ellip Birec 0.3 2.5 8 2 40 0.5 12",
                                "LP Ellip Birec 1.5 2.5 8 0.0005 40 0.5 12", "HP Ellip Birec 2.5 1 8 0.1 40 0.5 12"}) {
        const program_result r = run_coeff(dir, answers);
        ASSERT_EQ(r.status, 0) << answers << ": " << r.err;
        EXPECT_EQ(notes_before_written(r.err), "") << answers;
        EXPECT_EQ(report(), answers[0] == 'H' ? hp_of(golden("ellip_birec.dat")) : golden("ellip_birec.dat"))
            << answers;
    }
}

TEST_F(Run, ChebyshevSchemeMissedInFloatIsDesignedInDouble) {
    const program_result r = run_coeff(dir, "LP Cheby Birec 1900 2042.34 8000 0.1 84.9 1 24");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ALL_PROMPTS + "54.886036\n") << "the order line once";
    EXPECT_NE(report().find("The order of the Filter is\n55.000000\n"), std::string::npos);
}

struct note_case {
    std::string input;
    std::string exact;  // the answers as they are taken, typed exactly ("" if the input already is)
    std::string notes;  // the whole standard error, each line after "wdf_coeff: "
};

const char* const ELLIP_EXAMPLE = "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12";

// Guidance on standard error that leaves the report and the exit status
// as they are.
const note_case NOTES[] = {
    {"hp Ellip Normal 1 1.5 8 0.5 40 0.5 12", ELLIP_EXAMPLE,
     "response type: 'hp' taken as LP; type HP for a high-pass\n"},
    {"LP Ellip normal 1 1.5 8 0.5 40 0.5 12", ELLIP_EXAMPLE,
     "filter structure: 'normal' taken as Normal; type Birec for the bireciprocal structure\n"},
    {"Lp Ellip BIREC 1 1.5 8 0.5 40 0.5 12", ELLIP_EXAMPLE,
     "response type: 'Lp' taken as LP; type HP for a high-pass\n"
     "filter structure: 'BIREC' taken as Normal; type Birec for the bireciprocal structure\n"},
    {"LP Ellip Normal 1 1.5 8 0.5 40 0.5 12 and more\nlines", ELLIP_EXAMPLE,
     "answers after the tenth were ignored (from 'and')\n"},
    {"LP Ellip Normal 1 1.5 8 0.5 40 0.5 12\n\n   \n12", ELLIP_EXAMPLE,
     "answers after the tenth were ignored (from '12')\n"},
    // Words that miss where the exact gammas meet: by how much, the fewest
    // bits that meet, and where every longer length meets (not monotone:
    // 21 bits meet, some of 22 to 24 miss).
    {"LP Butter Normal 1 1.5 8 0.01 120 0 16", "",
     "number of bits: 16-bit coefficient words miss the scheme, stop band attenuation 28.7954 dB below 120 dB; 21 "
     "bits are the fewest that meet it, and every length from 25 to 29 meets it\n"},
    {"LP Ellip Normal 1 1.5 8 0.5 40 0.5 2", "",
     "number of bits: 2-bit coefficient words miss the scheme, pass band loss 299.5000 dB above 0.5 dB; 4 bits are "
     "the fewest that meet it, and every length from 4 to 29 meets it\n"},
};

TEST_F(Run, NotesLeaveTheReportAndTheStatus) {
    for (const note_case& c : NOTES) {
        const program_result r = run_coeff(dir, c.input);
        EXPECT_EQ(r.status, 0) << c.input;
        std::string expected, line;
        std::istringstream in(c.notes);
        while (std::getline(in, line)) expected += "wdf_coeff: " + line + "\n";
        EXPECT_EQ(notes_before_written(r.err), expected) << c.input;
        if (c.exact.empty()) continue;
        const std::string noted = report();
        const program_result exact = run_coeff(dir, c.exact);
        ASSERT_EQ(exact.status, 0) << c.exact;
        EXPECT_EQ(notes_before_written(exact.err), "") << c.exact;
        EXPECT_EQ(noted, report()) << c.input;
    }
}

TEST_F(Run, NoteOnTheWordLengthAgreesWithTheWordsOfEachLength) {
    // 21 bits are the fewest whose words meet this scheme and from 25 every
    // length does: the designer's own words at each length say the same,
    // as wdf_response judges them on the designer's grid.
    const std::string scheme = "LP Butter Normal 1 1.5 8 0.01 120 0 ";
    const std::string judge = "--fs 8 --pass 1 --stop 1.5 --ripple 0.01 --atten 120 --points 2048";
    int fewest = 0, steady = 0;
    for (int bits = 1; bits <= 29; ++bits) {
        ASSERT_EQ(run_coeff(dir, scheme + std::to_string(bits)).status, 0);
        const bool met = run_in(dir, WDF_RESPONSE_BIN, "", judge).status == 0;
        if (met && fewest == 0) fewest = bits;
        if (met && steady == 0) steady = bits;
        if (!met) steady = 0;
    }
    EXPECT_EQ(fewest, 21);
    EXPECT_EQ(steady, 25);
}

TEST_F(Run, LongNumberIsRead) {
    // 64 characters and more: read as the number it is, not refused.
    const std::string one = "1." + std::string(70, '0');
    const std::string tiny = "0." + std::string(80, '0') + "1e81";
    ASSERT_EQ(run_coeff(dir, "LP Ellip Normal " + one + " 1.5 8 0.5 40 0.5 12").status, 0);
    EXPECT_EQ(report(), golden("ellip_lp.dat"));
    const program_result r = run_coeff(dir, "LP Ellip Normal " + tiny + " 1.5 8 0.5 40 0.5 12");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(report(), golden("ellip_lp.dat"));
}

TEST_F(Run, HelpAndArguments) {
    const program_result help = run_in(dir, WDF_COEFF_BIN, "", "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* answer : {"response type", "filter design name", "filter structure", "pass band edge frequency",
                               "stop band edge frequency", "sampling frequency", "pass band ripple",
                               "stop band attenuation", "design margin", "number of bits", "Coeff.dat",
                               "Exit status", ALLOWANCE_RULE})
        EXPECT_NE(help.out.find(answer), std::string::npos) << answer;
    EXPECT_FALSE(exists(dir + "/Coeff.dat")) << "--help designs nothing";
    for (const char* args : {"-h", "--help extra", "Coeff.dat"}) {
        const program_result r = run_in(dir, WDF_COEFF_BIN, "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12", args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        const std::string wrong = std::string(args) == "--help extra" ? "extra" : args;
        EXPECT_EQ(r.err, "wdf_coeff: argument: expected --help, --version, --answers A or none, read '" + wrong + "'\n" + COEFF_USAGE)
            << args;
        EXPECT_FALSE(exists(dir + "/Coeff.dat")) << args;
    }
}

// --answers gives the dialogue its answers as the tools take them (the
// text, a file, - for standard input, and the --opt=value form): the same
// prompts, notes and report as the answers piped in; what it cannot read,
// and a further argument, are refused before anything is written.
TEST_F(Run, AnswersOptionIsThePipedDialogue) {
    const std::string answers = "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12";
    std::string lines = answers;
    for (char& c : lines)
        if (c == ' ') c = '\n';
    const program_result piped = run_in(dir, WDF_COEFF_BIN, lines + "\n", "");
    ASSERT_EQ(piped.status, 0) << piped.err;
    const std::string report_piped = read_text(dir + "/Coeff.dat");
    write_text(dir + "/answers.txt", lines + "\n");
    struct row {
        std::string args, input;
    } const rows[] = {
        {"--answers '" + answers + "'", ""},
        {"'--answers=" + answers + "'", ""},
        {"--answers answers.txt", ""},
        {"--answers -", lines + "\n"},
    };
    for (const row& r : rows) {
        std::remove((dir + "/Coeff.dat").c_str());
        const program_result p = run_in(dir, WDF_COEFF_BIN, r.input, r.args);
        EXPECT_EQ(p.status, 0) << r.args << p.err;
        EXPECT_EQ(p.out, piped.out) << r.args;
        EXPECT_EQ(p.err, piped.err) << r.args;
        EXPECT_EQ(read_text(dir + "/Coeff.dat"), report_piped) << r.args;
    }
    const struct {
        const char* args;
        const char* err;
    } refused[] = {
        {"--answers=", "wdf_coeff: --answers: expected the ten answers, a file of them or - for standard input, read ''\n"},
        {"--answers missing.txt", "wdf_coeff: cannot read missing.txt: No such file or directory\n"},
        {"--answers answers.txt extra",
         "wdf_coeff: argument: expected --help, --version, --answers A or none, read 'extra'\n"
         "usage: wdf_coeff [--help] [--version] [--answers A] [--json FILE] [< answers]\n"},
    };
    for (const auto& r : refused) {
        std::remove((dir + "/Coeff.dat").c_str());
        const program_result p = run_in(dir, WDF_COEFF_BIN, lines + "\n", r.args);
        EXPECT_EQ(p.status, 2) << r.args;
        EXPECT_EQ(p.out, "") << r.args;
        EXPECT_EQ(p.err, r.err) << r.args;
        EXPECT_FALSE(exists(dir + "/Coeff.dat")) << r.args;
    }
}

// Every program names itself and the project's version, and does nothing else.
TEST_F(Run, EveryProgramPrintsItsVersion) {
    const struct {
        const char* binary;
        const char* name;
    } programs[] = {{WDF_COEFF_BIN, "wdf_coeff"}, {WDF_RESPONSE_BIN, "wdf_response"}, {WDF_RTL_BIN, "wdf_rtl"},
                   {WDF_CHAIN_BIN, "wdf_chain"}};
    for (const auto& p : programs) {
        const program_result r = run_in(dir, p.binary, "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12", "--version");
        EXPECT_EQ(r.status, 0) << p.name << r.err;
        EXPECT_EQ(r.out, std::string(p.name) + " " + WDF_PROJECT_VERSION + "\n");
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(exists(dir + "/Coeff.dat")) << p.name;
    }
}

// |H| of a report's lattice at the frequency f, from the definition of the
// branches in long double: a judge apart from the batch kernel the designer
// checks with.
long double gain_by_definition(const lattice_design& r, long double f, long double fs) {
    const long double pi = 3.141592653589793238462643383279502884L;
    return std::abs(output_by_definition(lattice_of_values(r.order, r.gamma), 2 * pi * f / fs, r.highpass));
}

// The worst attenuation over [lo, hi] at its edges and on a grid that
// crowds towards them.
long double worst_attenuation(const lattice_design& r, long double lo, long double hi, long double fs,
                              bool largest) {
    const long double pi = 3.141592653589793238462643383279502884L;
    long double worst = largest ? -1e300L : 1e300L;
    constexpr int POINTS = 20000;
    for (int k = 0; k <= POINTS; ++k) {
        const long double f = lo + (hi - lo) * (1 - std::cos(pi * k / POINTS)) / 2;
        const long double attn = -20 * std::log10(std::fmax(gain_by_definition(r, f, fs), 1e-15L));
        worst = largest ? std::fmax(worst, attn) : std::fmin(worst, attn);
    }
    return worst;
}

// Schemes whose single-precision design misses them (or gives none) are
// designed by the ladder: one note names the step, the report's printed
// gammas meet the scheme as typed, standard output is what the
// single-precision design wrote.
struct ladder_case {
    const char* answers;
    const char* step;
};
const ladder_case LADDER[] = {
    {"LP Ellip Normal 22871.4 23074 48000 0.1 60 1 29", "step 2"},
    {"LP Ellip Normal 13322.4 13435.6 96000 0.1 80 1 16", "step 2"},
    {"HP Butter Normal 0.54644 0.307413 8 0.0001 120 0.445 16", "step 2"},
    {"LP Ellip Normal 248.135 253.534 1000 1 120 1 16", "step 2"},
    {"LP Ellip Normal 2.46102 2.69891 8 3 120 1 29", "step 2"},
    // Exit 0 before, missing the scheme as typed: its float edges made another scheme.
    {"HP Cheby Normal 19601.2 19597.2 48000 1 20 1 24", "step 2"},
    {"LP Ellip Normal 250.829 250.864 1000 0.5 80 0 12", "step 2"},
    // A gamma of 1 in single precision; a stop band of 87.6 dB where 99.9 is asked.
    {"LP Butter Normal 0.000001 0.000002 8 0.5 40 0.5 12", "step 2"},
    {"LP Ellip Normal 0.00907892641 0.0220645424 8 0.0106948074 99.9243622 0 12", "step 2"},
    // Its poles crowd against z = 1: at the minimal order 9 the figures
    // jitter from one margin to the next, and a small probe of the margin
    // points nowhere; moved far enough, order 9 meets (it went to 13).
    {"HP Ellip Normal 0.0149747 0.00590122 1000 0.000415799 110.627 1 26", "step 3"},
};

TEST_F(Run, SchemesTheSinglePrecisionDesignMissesAreDesignedAccurately) {
    for (const ladder_case& c : LADDER) {
        const program_result r = run_coeff(dir, c.answers);
        ASSERT_EQ(r.status, 0) << c.answers << "\n" << r.err;
        EXPECT_NE(r.err.find(std::string("; ") + c.step + ", "), std::string::npos) << c.answers << "\n" << r.err;
        EXPECT_EQ(r.out.rfind(ALL_PROMPTS, 0), 0u) << c.answers;
        lattice_design rep{};
        std::string error;
        ASSERT_TRUE(read_report(report(), rep, error)) << c.answers << ": " << error;

        std::istringstream in(c.answers);
        std::string response, design, structure;
        long double fp, fst, fs, ripple, attn;
        in >> response >> design >> structure >> fp >> fst >> fs >> ripple >> attn;
        const bool hp = response == "HP";
        const long double pass = hp ? worst_attenuation(rep, fp, fs / 2, fs, true)
                                    : worst_attenuation(rep, 0, fp, fs, true);
        const long double stop = hp ? worst_attenuation(rep, 0, fst, fs, false)
                                    : worst_attenuation(rep, fst, fs / 2, fs, false);
        EXPECT_LE(pass, ripple + pass_allowance_db(static_cast<double>(ripple))) << c.answers;
        EXPECT_GE(stop, attn - stop_allowance_db(static_cast<double>(attn))) << c.answers;
    }
}

// Where every design that meets the scheme has poles too near z = 1 for the
// 15 decimals of a report (one unit of the last decimal of each gamma moves
// its figures past the scheme), the designer says so and names the
// narrowest transition a report carries at that order; where a higher order
// is carried, it is taken and the note says why.
TEST_F(Run, DesignsAReportCannotCarryAreRefusedOrRaised) {
    write_text(dir + "/Coeff.dat", "earlier\n");
    const program_result refused =
        run_coeff(dir, "LP Ellip Normal 2.310457405e-05 2.313648162e-05 1 0.0001 120 0.415 27");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err.rfind("wdf_coeff: a report's 15 decimals cannot carry this design: at order 39 one unit of "
                                "the last decimal of each gamma can move the pass band loss by ", 0), 0u)
        << refused.err;
    EXPECT_NE(refused.err.find("; at that order a report carries a transition band of "), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find(" or more (the typed one is 3.19076e-08)\n"), std::string::npos) << refused.err;
    EXPECT_EQ(report(), "earlier\n");
    const program_result raised = run_coeff(dir, "LP Butter Normal 0.0154114 0.0503243 48000 0.937659 65.4267 0.0209 10");
    EXPECT_EQ(raised.status, 0) << raised.err;
    EXPECT_NE(raised.err.find("; step 4, the accurate design of the next odd order that meets it in a form a report "
                              "carries (order 7's meets it, but a unit of the last decimal of its gammas can undo "
                              "that): order 9, "),
              std::string::npos)
        << raised.err;
}

// The ladder's note, word for word: why, the step, what it is, the order,
// and the margin as the shortest decimal that meets on the side it moved to.
TEST_F(Run, LadderNotesReadWordForWord) {
    const struct {
        const char* answers;
        const char* note;
    } rows[] = {
        {"LP Ellip Normal 22871.4 23074 48000 0.1 60 1 29",
         "the single-precision design misses the typed scheme (0.0026 dB of pass band loss, 59.9283 dB of stop band "
         "attenuation); step 2, the accurate design of the same order: order 9, margin 1"},
        {"LP Butter Normal 0.000001 0.000002 8 0.5 40 0.5 12",
         "the single-precision design gives a gamma0 that no stable adaptor realizes; step 2, the accurate design of "
         "the order the degree equation gives: order 9, margin 0.5"},
        {"HP Ellip Normal 0.0149747 0.00590122 1000 0.000415799 110.627 1 26",
         "the single-precision design gives a gamma2 that no stable adaptor realizes; step 3, the accurate design with "
         "its margin moved: order 9, margin 1 moved to 0.81"},
        {"LP Butter Normal 0.0154114 0.0503243 48000 0.937659 65.4267 0.0209 10",
         "the single-precision design gives a gamma0 that no stable adaptor realizes; step 4, the accurate design of "
         "the next odd order that meets it in a form a report carries (order 7's meets it, but a unit of the last "
         "decimal of its gammas can undo that): order 9, margin 0.0209 moved to 0.1"},
    };
    for (const auto& row : rows) {
        const program_result r = run_coeff(dir, row.answers);
        EXPECT_EQ(r.status, 0) << row.answers << "\n" << r.err;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), std::string("wdf_coeff: ") + row.note) << row.answers;
    }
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
