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
// The same with a hint on what was probably meant.
constexpr const char* MSG_EXPECTED_READ_HINT = "%s: expected %s, read %s (%s)";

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
constexpr const char* EXPECT_BIREC_PARTNER_EDGE =
    "a value above 0 and below a quarter (%s) of the sampling frequency for the bireciprocal structure";
constexpr const char* EXPECT_ABOVE_RIPPLE = "a value above the pass band ripple (%s dB)";
constexpr const char* EXPECT_BIREC_ATTENUATION =
    "a value above 3.0103 dB (10 log10 2) for the bireciprocal structure";
constexpr const char* EXPECT_MARGIN = "a value from 0 to 1";
constexpr const char* EXPECT_BITS = "at most 29";

// An answer longer than this is refused as soon as the bound is passed,
// without reading the rest of it: no number or word a person types comes
// near it, and input that never ends (a device, a stream of one byte) must
// not keep the dialogue reading.
constexpr int TOKEN_BOUND = 1024;
constexpr const char* EXPECT_TOKEN_LENGTH = "an answer of at most %d characters";

constexpr const char* READ_END_OF_INPUT = "the end of the input";
constexpr const char* READ_NOTHING = "nothing";

// The allowance every check of both programs grants (analysis/scheme_measure.h).
constexpr const char* ALLOWANCE_RULE =
    "pass band 1 % of the ripple, stop band the larger of 0.01 dB and 0.1 % of the attenuation";
// The last line of both programs' --help.
constexpr const char* HELP_ALLOWANCE = "\nAllowance of every check against a scheme:\n  %s.\n";

// Notes on standard error: guidance that changes neither the report nor the
// exit status, one line each.
// A response or structure word other than its two exact words.
constexpr const char* NOTE_TAKEN_AS = "%s taken as %s; %s";
constexpr const char* HINT_HIGHPASS = "type HP for a high-pass";
constexpr const char* HINT_BIREC = "type Birec for the bireciprocal structure";
// A number refused for a decimal comma or a unit.
constexpr const char* HINT_NUMBER = "use a dot for decimals and leave out the unit";
// Input after the tenth answer, quoting the first word of it.
constexpr const char* NOTE_LEFTOVER = "answers after the tenth were ignored (from %s)";
// Coefficient words of the typed length that miss a scheme the exact gammas
// meet: the length, by how much each band misses, then the lengths that meet.
constexpr const char* NOTE_WORDS_MISS = "%d-bit coefficient words miss the scheme%s%s; %s";
constexpr const char* NOTE_WORDS_PASS_MISS = ", pass band loss %.4f dB above %s dB";
constexpr const char* NOTE_WORDS_STOP_MISS = ", stop band attenuation %.4f dB below %s dB";
constexpr const char* NOTE_WORDS_LENGTHS =
    "%d bits are the fewest that meet it, and every length from %d to 29 meets it";
constexpr const char* NOTE_WORDS_NONE = "no length up to 29 bits meets it";

// The last line of a design run, once the report is in place: the file, the
// approximation, response and structure, the order and the word length.
constexpr const char* NOTE_WRITTEN = "%s written: %s %s, %s, order %d, coefficient words of %d fraction bits";
constexpr const char* WRITTEN_LOWPASS = "low-pass";
constexpr const char* WRITTEN_HIGHPASS = "high-pass";
constexpr const char* WRITTEN_NORMAL = "normal structure";
constexpr const char* WRITTEN_BIREC = "bireciprocal structure";
// Chebyshev has no half-band form: Birec designs the mirrored scheme normally.
constexpr const char* WRITTEN_CHEBY_BIREC = "normal structure (Chebyshev has no bireciprocal form)";

// Refusals of the design stages.
constexpr const char* MSG_ORDER_LIMIT = "the tolerance scheme needs order %.0f, above the limit of 99";
constexpr const char* MSG_ORDER_UNBOUNDED =
    "the tolerance scheme gives no finite order: its band edges are too close to tell apart";
// The design ladder: when the single-precision closed-form design misses the
// typed scheme (or gives none), the accurate design of the same order, then
// with its margin moved, then of the next odd orders. One note says why,
// which step designed it, the order and the margin.
constexpr const char* NOTE_LADDER = "%s; step %d, %s: order %d, %s";
constexpr const char* LADDER_WHY_MISSED =
    "the single-precision design misses the typed scheme (%.4f dB of pass band loss, %.4f dB of stop band "
    "attenuation)";
constexpr const char* LADDER_WHY_COEFFICIENT =
    "the single-precision design gives a gamma%d that no stable adaptor realizes";
constexpr const char* LADDER_WHY_ORDER = "the single-precision order estimate gives no order up to 99";
constexpr const char* LADDER_WHY_FRAGILE =
    "the single-precision design's report cannot carry it (one unit of the last decimal of each gamma can move "
    "the pass band loss by %s dB and the stop band attenuation by %s dB)";
constexpr const char* LADDER_STEPS[] = {"", "", "the accurate design of the same order",
                                        "the accurate design with its margin moved",
                                        "the accurate design of the next odd order that meets it"};
constexpr const char* LADDER_STEP_MINIMAL = "the accurate design of the order the degree equation gives";
constexpr const char* LADDER_STEP_CARRIED =
    "the accurate design of the next odd order that meets it in a form a report carries (order %d's meets it, "
    "but a unit of the last decimal of its gammas can undo that)";
constexpr const char* LADDER_MARGIN_KEPT = "margin %s";
constexpr const char* LADDER_MARGIN_MOVED = "margin %s moved to %s";
constexpr const char* MSG_LADDER_MISSED =
    "the design misses its tolerance scheme at every order up to 99: the best reaches %.3f dB of pass band loss "
    "(at most %s dB allowed) and %.3f dB of stop band attenuation (at least %s dB asked), at order %d";
// Where every design that meets the scheme has poles so near z = 1 or z = -1
// that the 15 decimals of a report cannot hold them.
constexpr const char* MSG_REPORT_PRECISION =
    "a report's 15 decimals cannot carry this design: at order %d one unit of the last decimal of each gamma can "
    "move the pass band loss by %s dB and the stop band attenuation by %s dB, beyond what the scheme leaves; %s";
constexpr const char* REPORT_PRECISION_HELD =
    "at that order a report carries a transition band of %s or more (the typed one is %s)";
constexpr const char* REPORT_PRECISION_NONE = "at that order no transition band a report carries was found";

// wdf_coeff's command line: none, or --help alone.
constexpr const char* ANSWER_ARGUMENT = "argument";
constexpr const char* EXPECT_ARGUMENT = "--help or none";
constexpr const char* COEFF_USAGE = "usage: wdf_coeff [--help] < answers\n";
constexpr const char* COEFF_HELP =
    "usage: wdf_coeff [--help] < answers\n"
    "\n"
    "Designs an odd-order lattice wave digital filter and writes its coefficients\n"
    "to Coeff.dat in the current directory. Ten answers are read from standard\n"
    "input, one whitespace-separated token each, after ten prompts:\n"
    "\n"
    "   1  response type             LP or HP (any other word is taken as LP)\n"
    "   2  filter design name        Butter, Cheby or Ellip\n"
    "   3  filter structure          Normal or Birec (any other word is taken as\n"
    "                                Normal)\n"
    "   4  pass band edge frequency  any unit, the same for 4 to 6; a high-pass\n"
    "   5  stop band edge frequency  has its stop band below its pass band\n"
    "   6  sampling frequency\n"
    "   7  pass band ripple          dB\n"
    "   8  stop band attenuation     dB\n"
    "   9  design margin             0 to 1: where the spare selectivity of the\n"
    "                                rounded-up order goes\n"
    "  10  number of bits            fraction bits of each coefficient word, at\n"
    "                                most 29\n"
    "\n"
    "Birec designs a half-band filter: its edges lie on either side of a quarter\n"
    "of the sampling frequency and mirror each other, and so do its ripple and\n"
    "attenuation; each is taken as the stricter of the typed figure and the\n"
    "mirror of its partner.\n"
    "\n"
    "The report holds the response, the approximation, the order, the gamma\n"
    "coefficients, the adaptor type and alpha of each, and every alpha as a\n"
    "truncated binary word and in canonical signed digit form. Every design is\n"
    "checked against the typed scheme first, with the allowance below.\n"
    "Notes on standard error point out what was probably mistyped and the\n"
    "number of bits whose words meet the scheme; they change nothing else.\n"
    "\n"
    "Exit status: 0 the report is written; 1 an answer, the scheme or the report\n"
    "file was refused with one line on standard error and an earlier Coeff.dat\n"
    "left as it was (an unknown design name still writes its error report);\n"
    "2 a command-line argument other than --help.\n";

// Report file failures; the second "%s" is the system's reason.
constexpr const char* MSG_REPORT_CREATE = "cannot create a report file in the current directory: %s";
constexpr const char* MSG_REPORT_WRITE = "cannot write the report: %s";
constexpr const char* MSG_REPORT_REPLACE = "cannot replace Coeff.dat with the new report: %s";
constexpr const char* MSG_REPORT_LINK = "cannot follow the link Coeff.dat to its report: %s";
constexpr const char* MSG_REPORT_CREATE_AT = "cannot create a report file beside %s, where Coeff.dat leads: %s";

// The console: a prompt or the order line that cannot be written ends the
// run before the report is replaced.
constexpr const char* MSG_CONSOLE_WRITE = "cannot write to standard output: %s";

// Notes on answers that are taken, but perhaps not as meant: "<program>:
// <answer>: <note>".
constexpr const char* NOTE_NO_FRACTION_BITS =
    "%d gives coefficient words with no fraction digits (\"0.\"); type 1 to 29 for digits";

// wdf_response: options. The scheme's figures are refused with the
// designer's own expectations above, the option named as the answer; a
// missing option or argument is "read nothing".
constexpr const char* ANSWER_OPTION = "option";
constexpr const char* ANSWER_REPORT_FILE = "report file";
constexpr const char* EXPECT_NUMBER = "a finite number";
constexpr const char* EXPECT_FILE_NAME = "a file name";
// Grid points per band: more than this changed no printed figure of the
// designs measured (orders up to 99, narrow elliptic transitions), and each
// point costs an evaluation of every section (29 times over with --min-bits).
constexpr int MAX_POINTS = 262144;
// The fewest grid points per band --points takes.
constexpr int MIN_POINTS = 16;
// The plot's dB axis runs 30 dB past the attenuation asked; no design in
// double precision comes near this, and the axis must stay drawable.
constexpr double MAX_PLOT_ATTEN = 1000;
// Every whole-number option of both tools, its range from the option's entry.
constexpr const char* EXPECT_WHOLE_RANGE = "a whole number from %d to %d";
constexpr const char* EXPECT_PLOT_ATTEN = "at most %s dB for a plot";
constexpr const char* EXPECT_OTHER_THAN_REPORT = "a file other than the report it reads";
constexpr const char* EXPECT_OTHER_THAN_INPUT = "a file other than %s it reads";
constexpr const char* EXPECT_OTHER_THAN_OUTPUT = "a file other than the one %s writes";
constexpr const char* EXPECT_OTHER_THAN_STANDARD_OUTPUT = "a file other than the standard output the run writes";
constexpr const char* EXPECT_SAMPLING_REQUIRED = "the sampling frequency (required)";
constexpr const char* EXPECT_PARTNER = "to be given together with %s";
constexpr const char* EXPECT_EDGES_FOR_FIGURES = "beside --ripple and --atten, with --stop";
constexpr const char* EXPECT_WHOLE_SCHEME = "the whole scheme (--pass, --stop, --ripple and --atten) beside it";
constexpr const char* EXPECT_OPTION = "one listed by --help";
constexpr const char* EXPECT_ONE_REPORT = "one file only";
constexpr const char* EXPECT_NO_VALUE = "no value";
constexpr const char* EXPECT_EDGES_BESIDE = "the band edges (--pass and --stop) beside it";
constexpr const char* EXPECT_ANSWERS = "the ten answers, a file of them or - for standard input";
// The answers a design was made from: refused as the designer refuses them,
// each line of the designer's refusal or note then framed by this option.
constexpr const char* ANSWER_ANSWERS = "--answers";
constexpr const char* EXPECT_ANSWERS_OF_REPORT = "the answers of the report's design (%s %s)";
constexpr const char* READ_ANSWERS_OF = "%s %s answers";

// wdf_response --against: a second report's words in the plot.
constexpr const char* OPTION_AGAINST = "--against";
constexpr const char* EXPECT_AGAINST_SVG = "to be given together with --svg, which it draws in";
constexpr const char* EXPECT_AGAINST_RESPONSE = "a report of the same response (%s)";

// wdf_response: files and reports.
constexpr const char* MSG_CANNOT_READ = "cannot read %s: %s";
constexpr const char* MSG_CANNOT_WRITE = "cannot write %s: %s";
constexpr const char* MSG_REPORT_LINE = "%s: %s";
// The report reader's bounds, well above what the designer writes (a line
// of at most 60 characters, a report of at most 17 kB), and what it expects
// of the values it reads.
constexpr int REPORT_LINE_BOUND = 256;
constexpr int REPORT_SIZE_BOUND = 1 << 20;
constexpr int REPORT_LINE_KEEP = 60;  // characters of a line an error quotes
constexpr const char* EXPECT_REPORT_LINE_LENGTH = "a line of at most %d characters";
constexpr const char* EXPECT_GAMMA_LINE = "'gamma%d=<tab><number>' of magnitude below 1 (a stable adaptor)";
constexpr const char* EXPECT_ALPHA_LINE = "'alpha%d=<tab><number>' above 0 and at most 0.5 (adaptor type %d)";
constexpr const char* EXPECT_ALPHA_TYPE_0 = "'alpha%d=<tab><number>' of 0 (adaptor type %d)";
constexpr const char* EXPECT_ADAPTOR_OF_GAMMA = "'Adaptor %d<tab> Type %d', the type of gamma%d (%s)";
constexpr const char* EXPECT_ALPHA_OF_GAMMA = "'alpha%d=<tab><number>' that follows from gamma%d (%.15f) and adaptor type %d: %s%d = %.15f";
constexpr const char* EXPECT_BINARY_OF_ALPHA = "binary word %d: alpha%d (%.15f) truncated to %d fraction bits";
constexpr const char* EXPECT_FIRST_BINARY_WORD = "the first binary word, of alpha0: '0.' and its digits 0, 1";
constexpr const char* EXPECT_CSD_NEIGHBOURS = "a CSD word with no two neighbouring non-zero digits";
constexpr const char* EXPECT_CSD_VALUE = "a CSD word of the value of binary word %d (%s)";
// A line that ends in a carriage return (a file with CR LF line ends).
constexpr const char* READ_CARRIAGE_RETURN = "%s ending in a carriage return (report lines end in a line feed alone)";
constexpr const char* MSG_REPORT_TOO_LARGE = "%s: larger than any report (more than %d bytes)";
constexpr const char* MSG_REPORT_NO_DESIGN = "%s: the report holds no design (Error in Filter specifications)";
constexpr const char* MSG_SEARCH_PROGRESS = "searching for fewer adders: %d lattices tried, %d %s";

// wdf_rtl: options, reports and sample files. The options are refused in
// the frame above; the report's own faults name the report and the adaptor.
constexpr const char* RTL_PROGRAM = "wdf_rtl";
constexpr const char* EXPECT_INPUT_FILE = "a file name, or - for the standard input";
constexpr const char* ANSWER_WORD_BITS = "--data-bits and --guard-bits";
constexpr const char* EXPECT_WORD_BITS_TOTAL =
    "data bits + guard bits + the report's %d coefficient bits at most %d, for exact 64-bit arithmetic";
constexpr const char* READ_WORD_BITS_TOTAL = "%d + %d + %d = %d";
constexpr const char* OPTION_RATE = "--rate";
constexpr const char* EXPECT_RATE_HALF_BAND =
    "full for a report that is not half-band (its inner adaptors are not all plain crossings)";
constexpr const char* MSG_CSD_VALUE = "%s: adaptor %d: its CSD word differs in value from its binary word";
constexpr const char* MSG_TYPE0_WORD = "%s: adaptor %d: type 0 (a plain crossing, gamma 0) with a non-zero word";
constexpr const char* MSG_UNSETTLED =
    "%s: the words' lattice never comes to rest (a word of zero makes a gamma of 1 or -1), so no number of guard "
    "bits keeps it from overflow: give --guard-bits";
// The data word against the scheme of --answers: the note when its
// bit-true stop band falls short, then the fewest data bits that reach it.
constexpr const char* OPTION_DATA_BITS = "--data-bits";
constexpr const char* NOTE_DATA_SHORT =
    "%d-bit data words cannot reach the stop band attenuation of %g dB: the bit-true stop band reaches %.2f dB, "
    "the noise floor lies %.2f dB below a full-scale sine; %s";
constexpr const char* NOTE_DATA_FEWEST = "%d data bits are the fewest that do (--data-bits auto)";
constexpr const char* NOTE_DATA_WORDS_MISS =
    "no data word does, as the coefficient words themselves reach only %.2f dB";
constexpr const char* NOTE_DATA_NONE = "no data word of up to %d bits does";
constexpr const char* EXPECT_DATA_BITS_AUTO = "a whole number from %d to %d, or auto beside --answers";
constexpr const char* MSG_DATA_BITS_AUTO = "--data-bits auto: %s";
constexpr const char* DEFAULT_MODULE = "wdf_lattice";
constexpr const char* EXPECT_MODULE_NAME =
    "a Verilog name: a letter or _, then letters, digits or _ (at most 64), not a Verilog or SystemVerilog keyword";
constexpr const char* EXPECT_DIRECTORY = "a directory name";
constexpr const char* MSG_CANNOT_CREATE_DIRECTORY = "cannot create the directory %s: %s";
constexpr const char* ANSWER_SAMPLE_LINE = "%s line %ld";
constexpr const char* STANDARD_INPUT = "the standard input";
constexpr const char* STANDARD_OUTPUT = "standard output";
constexpr const char* EXPECT_SAMPLE = "a whole number from %lld to %lld (a %d-bit data word)";

}  // namespace wdf
