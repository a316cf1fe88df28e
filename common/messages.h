// Every text the programs write to the console or the error stream, in one
// place so that each is written once and tests can refer to it. The lines of
// the report itself are in run/report_layout.h.
#pragma once

namespace wdf {

constexpr const char* PROGRAM_NAME = "wdf_coeff";
constexpr const char* RESPONSE_PROGRAM = "wdf_response";
constexpr const char* REPORT_NAME = "Coeff.dat";

// The frame of every refusal of a value: answer (or option), what was
// expected, what was read.
constexpr const char* MSG_EXPECTED_READ = "%s: expected %s, read %s";

// The ten prompts, in the order the answers are read.
constexpr const char* PROMPT_RESPONSE = "Enter response type LP or HP \n";
constexpr const char* PROMPT_DESIGN = "Enter filter design name Cheby, Butter or Ellip, \n";
constexpr const char* PROMPT_STRUCTURE = "Enter filter structure Normal or Birec, \n";
constexpr const char* PROMPT_FREQ_PASS = "Enter pass band edge frequency\n";
constexpr const char* PROMPT_FREQ_STOP = "Enter stop band edge frequency\n";
constexpr const char* PROMPT_FREQ_SAMPLING = "Enter sampling frequency\n";
constexpr const char* PROMPT_ATTN_PASS = "Enter pass band ripple in dB\n";
constexpr const char* PROMPT_ATTN_STOP = "Enter stop band attenuation in dB \n";
constexpr const char* PROMPT_MARGIN = "Enter design margin \n";
constexpr const char* PROMPT_BITS = "Enter number of bits for binary \n";

// The answers as refusals name them.
constexpr const char* ANSWER_RESPONSE = "response type";
constexpr const char* ANSWER_DESIGN = "filter design name";
constexpr const char* ANSWER_STRUCTURE = "filter structure";
constexpr const char* ANSWER_FREQ_PASS = "pass band edge frequency";
constexpr const char* ANSWER_FREQ_STOP = "stop band edge frequency";
constexpr const char* ANSWER_FREQ_SAMPLING = "sampling frequency";
constexpr const char* ANSWER_ATTN_PASS = "pass band ripple";
constexpr const char* ANSWER_ATTN_STOP = "stop band attenuation";
constexpr const char* ANSWER_MARGIN = "design margin";
constexpr const char* ANSWER_BITS = "number of bits";

// What an answer was expected to be; "%s" parts are filled with limits.
constexpr const char* EXPECT_WORD = "a word of at most 9 characters";
constexpr const char* EXPECT_REAL = "a finite number within single precision range";
constexpr const char* EXPECT_WHOLE = "a whole number";
constexpr const char* EXPECT_DESIGN_NAME = "Butter, Cheby or Ellip";
constexpr const char* EXPECT_POSITIVE = "a value above 0";
constexpr const char* EXPECT_BELOW_NYQUIST = "a value above 0 and below half the sampling frequency (%s)";
constexpr const char* EXPECT_ABOVE_PASS_EDGE = "a value above the pass band edge (%s)";
constexpr const char* EXPECT_BELOW_PASS_EDGE = "a value below the pass band edge (%s) for a high-pass";
constexpr const char* EXPECT_BIREC_EDGE =
    "a value above a quarter (%s) and below half (%s) of the sampling frequency for the bireciprocal structure";
constexpr const char* EXPECT_ABOVE_RIPPLE = "a value above the pass band ripple (%s dB)";
constexpr const char* EXPECT_BIREC_ATTENUATION =
    "a value above 3.0103 dB (10 log10 2) for the bireciprocal structure";
constexpr const char* EXPECT_MARGIN = "a value from 0 to 1";
constexpr const char* EXPECT_BITS = "at most 29";

constexpr const char* READ_END_OF_INPUT = "the end of the input";
constexpr const char* READ_NOTHING = "nothing";

// Refusals of the design stages.
constexpr const char* MSG_ORDER_LIMIT = "the tolerance scheme needs order %.0f, above the limit of 99";
constexpr const char* MSG_ORDER_UNBOUNDED =
    "the tolerance scheme gives no finite order: its band edges are too close to tell apart in single precision";
constexpr const char* MSG_COEFFICIENT =
    "gamma%d of this design is %s in single precision, where a stable adaptor needs a finite value of magnitude "
    "below 1: the scheme is too extreme for single-precision coefficients";

constexpr const char* MSG_SCHEME_MISSED =
    "the design misses its tolerance scheme: it reaches %.3f dB of pass band loss (at most %s dB allowed) and "
    "%.3f dB of stop band attenuation (at least %s dB asked); the scheme lies beyond what this closed-form design "
    "reaches with single-precision coefficients (a very narrow band or transition, or a very high attenuation)";

// Report file failures; the second "%s" is the system's reason.
constexpr const char* MSG_REPORT_CREATE = "cannot create a report file in the current directory: %s";
constexpr const char* MSG_REPORT_WRITE = "cannot write the report: %s";
constexpr const char* MSG_REPORT_REPLACE = "cannot replace Coeff.dat with the new report: %s";

// wdf_response: options. The scheme's figures are refused with the
// designer's own expectations above, the option named as the answer; a
// missing option or argument is "read nothing".
constexpr const char* ANSWER_OPTION = "option";
constexpr const char* ANSWER_REPORT_FILE = "report file";
constexpr const char* EXPECT_NUMBER = "a finite number";
constexpr const char* EXPECT_FILE_NAME = "a file name";
constexpr const char* EXPECT_POINTS = "a whole number from 16 to 1000000";
constexpr const char* EXPECT_SAMPLING_REQUIRED = "the sampling frequency (required)";
constexpr const char* EXPECT_PARTNER = "to be given together with %s";
constexpr const char* EXPECT_EDGES_FOR_FIGURES = "beside --ripple and --atten, with --stop";
constexpr const char* EXPECT_WHOLE_SCHEME = "the whole scheme (--pass, --stop, --ripple and --atten) beside it";
constexpr const char* EXPECT_OPTION = "one listed by --help";
constexpr const char* EXPECT_ONE_REPORT = "one file only";

// wdf_response: files and reports.
constexpr const char* MSG_CANNOT_READ = "cannot read %s: %s";
constexpr const char* MSG_CANNOT_WRITE = "cannot write %s: %s";
constexpr const char* MSG_REPORT_LINE = "%s: %s";
constexpr const char* MSG_REPORT_NO_DESIGN = "%s: the report holds no design (Error in Filter specifications)";

// wdf_rtl: options, reports and sample files. The options are refused in
// the frame above; the report's own faults name the report and the adaptor.
constexpr const char* RTL_PROGRAM = "wdf_rtl";
constexpr const char* EXPECT_DATA_BITS = "a whole number from 2 to 60";
constexpr const char* EXPECT_GUARD_BITS = "a whole number from 0 to 59";
constexpr const char* EXPECT_QUANTIZE = "truncate, round or magnitude";
constexpr const char* EXPECT_OVERFLOW = "saturate or wrap";
constexpr const char* EXPECT_OUTPUT = "lp, hp or both";
constexpr const char* EXPECT_INPUT_FILE = "a file name, or - for the standard input";
constexpr const char* ANSWER_WORD_BITS = "--data-bits and --guard-bits";
constexpr const char* EXPECT_WORD_BITS_TOTAL =
    "data bits + guard bits + the report's %d coefficient bits at most %d, for exact 64-bit arithmetic";
constexpr const char* READ_WORD_BITS_TOTAL = "%d + %d + %d = %d";
constexpr const char* MSG_CSD_VALUE = "%s: adaptor %d: its CSD word differs in value from its binary word";
constexpr const char* MSG_TYPE0_WORD = "%s: adaptor %d: type 0 (a plain crossing, gamma 0) with a non-zero word";
constexpr const char* MSG_UNSETTLED =
    "%s: the words' lattice never comes to rest (a word of zero makes a gamma of 1 or -1), so no number of guard "
    "bits keeps it from overflow: give --guard-bits";
constexpr const char* DEFAULT_MODULE = "wdf_lattice";
constexpr const char* EXPECT_MODULE_NAME = "a Verilog name: a letter or _, then letters, digits or _ (at most 64)";
constexpr const char* EXPECT_DIRECTORY = "a directory name";
constexpr const char* MSG_CANNOT_CREATE_DIRECTORY = "cannot create the directory %s: %s";
constexpr const char* ANSWER_SAMPLE_LINE = "%s line %ld";
constexpr const char* STANDARD_INPUT = "the standard input";
constexpr const char* EXPECT_SAMPLE = "a whole number from %lld to %lld (a %d-bit data word)";

}  // namespace wdf
