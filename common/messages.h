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
// The responses, as this note and every line of both tools name them.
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

// Every program's --version: its name and the project's version.
constexpr const char* VERSION_LINE = "%s %s\n";

// wdf_coeff's command line: none, --help or --version alone, or
// --answers A and --json FILE in either order. A command line without
// --json is refused as it was before there was one.
constexpr const char* ANSWER_ARGUMENT = "argument";
constexpr const char* EXPECT_ARGUMENT = "--help, --version, --answers A or none";
constexpr const char* EXPECT_ARGUMENT_BESIDE_JSON = "--answers A beside --json FILE";
constexpr const char* OPTION_JSON = "--json";
constexpr const char* EXPECT_JSON_NOT_REPORT = "a file other than the report Coeff.dat";
constexpr const char* EXPECT_JSON_FILE = "a file name (standard output holds the prompts)";
constexpr const char* COEFF_USAGE = "usage: wdf_coeff [--help] [--version] [--answers A] [--json FILE] [< answers]\n";
constexpr const char* COEFF_HELP =
    "usage: wdf_coeff [--help] [--version] [--answers A] [--json FILE] [< answers]\n"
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
    "--answers A takes the answers from A instead: a file of them, - for\n"
    "standard input, or the ten answers as one argument, as wdf_response and\n"
    "wdf_rtl take them (--answers=A too); the prompts are written as ever.\n"
    "\n"
    "--json FILE also writes, once the report is written, the design with its\n"
    "context as one JSON object (--json=FILE too): the answers as typed, the\n"
    "scheme, every value of the report and its whole text. wdf_response FILE\n"
    "and wdf_rtl FILE read it as the report with --answers; FILE and Coeff.dat\n"
    "are replaced together or not at all.\n"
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
    "2 a command-line argument refused, or answers that cannot be read.\n";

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
// A design context (wdf_coeff --json) read in place of a report: bounded
// as a report is, with room for its escapes and its values.
constexpr int CONTEXT_SIZE_BOUND = 4 * REPORT_SIZE_BOUND;
constexpr const char* MSG_CONTEXT_TOO_LARGE = "%s: larger than any design context (more than %d bytes)";
constexpr const char* CONTEXT_REPORT_MEMBER = "%s: \"report\"";
constexpr const char* EXPECT_CONTEXT_REPORT = "a member \"report\" holding the report's text (a string)";
constexpr const char* EXPECT_CONTEXT_ANSWERS =
    "a member \"answers\" holding \"text\", the ten answers the design was made from (a string)";
constexpr const char* READ_NO_MEMBER = "none";
constexpr const char* READ_EMPTY_STRING = "an empty string";
constexpr const char* MSG_REPORT_NO_DESIGN = "%s: the report holds no design (Error in Filter specifications)";
constexpr const char* MSG_EXPORT_FAILED = "%s: --export: %s";
constexpr const char* OPTION_EXPORT = "--export";
constexpr const char* MSG_SEARCH_PROGRESS = "searching for fewer adders: %d lattices tried, %d %s";

// wdf_rtl: options, reports and sample files. The options are refused in
// the frame above; the report's own faults name the report and the adaptor.
constexpr const char* RTL_PROGRAM = "wdf_rtl";

// wdf_chain.
constexpr const char* CHAIN_PROGRAM = "wdf_chain";
constexpr const char* OPTION_CHAIN_FACTOR = "--factor";
constexpr const char* EXPECT_CHAIN_FACTOR = "a power of two from 2 to 64";
constexpr const char* OPTION_CHAIN_RATE = "--rate";
constexpr const char* EXPECT_CHAIN_RATE = "a positive sampling frequency";
constexpr const char* OPTION_CHAIN_PASS = "--pass";
constexpr const char* EXPECT_CHAIN_PASS = "a pass band edge above 0 and below half the low rate, %s";
constexpr const char* OPTION_CHAIN_RIPPLE = "--ripple";
constexpr const char* OPTION_CHAIN_MARGIN = "--margin";
constexpr const char* OPTION_CHAIN_BITS = "--bits";
constexpr const char* EXPECT_CHAIN_BITS = "a whole number from 1 to 29, or auto";
constexpr const char* EXPECT_CHAIN_RANGE = "a number within the range of the answers (single precision)";
constexpr const char* OPTION_CHAIN_ALIAS = "--alias";
constexpr const char* EXPECT_POSITIVE_DB = "a positive number of dB";
constexpr const char* MSG_CHAIN_NO_BITS = "stage %d: no coefficient words of up to %d fraction bits meet its scheme";
constexpr const char* MSG_CHAIN_REQUIRED = "%s: expected a value (the chain needs --rate, --factor, --pass, --ripple and --alias)";
constexpr const char* MSG_CHAIN_DIRECTION = "--decimate and --interpolate: expected one of them, read both";
constexpr const char* CHAIN_STAGE_LINE =
    "stage %d: %s -> %s, pass band 0 to %s, stop band %s to %s, %s dB ripple, %s dB attenuation: order %d, %d-bit words, %s\n";
constexpr const char* CHAIN_WRITTEN = "%s written: %d %s, %s from %s to %s\n";
constexpr const char* MSG_CHAIN_FILE = "%s: %s";
constexpr const char* MSG_CHAIN_OPTION = "%s: not taken with a chain file (%s): each stage is a half-band lattice at its own rate";
constexpr const char* MSG_CHAIN_RESPONSE_OPTION = "%s: not taken with a chain file (%s): it judges the chain against its own scheme";
constexpr const char* MSG_CHAIN_NOT_YET =
    "%s: not built for a chain file (%s) yet: its modules have plain or AXI4-Stream ports without sidebands";
constexpr const char* CHAIN_VERILOG_HEAD =
    "// %s: a chain of %d half-band lattices, %s by %d, written by wdf_rtl:\n"
    "// each stage's AXI4-Stream module above, each master port the next slave.\n";
constexpr const char* CHAIN_SERIAL_HEAD =
    "%s: a chain of %d half-band lattices, %s by %d, on one serial datapath, written by wdf_rtl";
constexpr const char* CHAIN_SERIAL_STAGE = "stage %d: %s -> %s, order %d, %d-bit coefficient words";
constexpr const char* CHAIN_PLAIN_HEAD =
    "// %s: the chain above with plain ports. At a rising edge of clk with en and\n"
    "// ready high, x is taken; y_valid is high for each clock that y holds a new\n"
    "// output, which the chain hands over then (it does not wait). rst\n"
    "// (synchronous) clears the chain; ready is low while it cannot take a sample.\n";
constexpr const char* CHAIN_RTL_SERIAL =
    "serial: one adder/subtractor of %d bits runs all %d stages; operations a segment: %s; ROM %d words of %d bits, "
    "RAM %d words of %d bits; latency %d clocks\ncycles per output sample: %s\n";
constexpr const char* MSG_CHAIN_AUTO_BITS =
    "--data-bits auto: no data word of up to %d bits makes the chain reach %g dB bit-true (there: aliases %.2f dB, "
    "white-noise error %.2f dB)";
constexpr const char* MSG_CHAIN_AUTO_WORDS =
    "--data-bits auto: the chain's coefficient words themselves reach only %.2f dB of alias attenuation, the scheme "
    "asks %g dB: no data word makes up for them";
constexpr const char* CHAIN_RTL_AUTO =
    "data words: %d bits, the fewest with which the chain's bit-true aliases and its error on white noise reach "
    "%g dB (its stages alone need %d)\n";
constexpr const char* CHAIN_RTL_STAGE = "\nstage %d of %d: %s -> %s\n";
constexpr const char* CHAIN_RTL_ALIASES =
    "bit-true %s attenuation: %.2f dB, the worst of %d sines that fold onto the pass band (at %s), each beside a pass "
    "band tone; the scheme asks %g dB\n";
constexpr const char* CHAIN_RTL_NOISE =
    "white noise in (uniform over a quarter of the range): the bit-true output's error against the chain in double, "
    "%.2f dB below a full-scale sine\n";
constexpr const char* CHAIN_RTL_TOTAL =
    "\nchain of %d stages: %lld adders and subtractors at work for each %s sample at the low rate; registers %lld bits\n";
constexpr const char* CHAIN_SYNOPSIS =
    "usage: wdf_chain --rate F --factor N [--decimate|--interpolate] --pass F\n"
    "                 --ripple DB --alias DB [--approximation Ellip|Butter]\n"
    "                 [--margin M] [--bits N|auto] [--chain FILE] [--help] [--version]\n";
constexpr const char* CHAIN_ABOUT =
    "Designs a rate change by N = 2, 4, ... 64 as a chain of half-band (bireciprocal)\n"
    "lattices, one a halving or doubling of the rate, each with the designer's own\n"
    "code, and writes each stage's report and the chain file that lists them.\n"
    "Every option also takes the form --opt=value.\n";
constexpr const char* CHAIN_AFTER =
    "Stage i's pass band edge is the chain's, its stop band edge half its high rate\n"
    "less that edge; the ripple is split evenly over the stages, and each is held\n"
    "to the alias attenuation plus 10 log10 of the number of stages. The reports are\n"
    "FILE's name without its extension, then _stageI.dat, beside it.\n"
    "\n"
    "Exit status: 0 every stage designed and written, 1 a stage refused or a file\n"
    "not written, 2 an option refused.\n";
constexpr const char* EXPECT_INPUT_FILE = "a file name, or - for the standard input";
constexpr const char* ANSWER_WORD_BITS = "--data-bits and --guard-bits";
constexpr const char* EXPECT_WORD_BITS_TOTAL =
    "data bits + guard bits + the report's %d coefficient bits at most %d, for exact 64-bit arithmetic";
constexpr const char* READ_WORD_BITS_TOTAL = "%d + %d + %d = %d";
constexpr const char* OPTION_RATE = "--rate";
constexpr const char* OPTION_AXIS_SKID = "--axis-skid";
constexpr const char* EXPECT_AXIS = "--interface axis with it";
constexpr const char* OPTION_AXIS_LAST = "--axis-last";
constexpr const char* OPTION_AXIS_USER = "--axis-user";
constexpr const char* OPTION_ACLKEN = "--aclken";
constexpr const char* OPTION_CLOCK_MHZ = "--clock-mhz";
constexpr const char* EXPECT_CLOCK_MHZ = "a clock above 0 MHz, below 100000";
constexpr const char* EXPECT_CONSTRAINTS = "--constraints or --pcf with it";
constexpr const char* OPTION_ENABLE_EVERY = "--enable-every";
constexpr const char* EXPECT_ENABLE_EVERY = "1 for a module that loads its registers at any edge";
constexpr const char* READ_ENABLE_EVERY = "%d with %s";
constexpr const char* EXPECT_ENABLE_EVERY_FILE = "--constraints with it";
constexpr const char* OPTION_MULTIPLIERS = "--multipliers";
constexpr const char* EXPECT_MULTIPLIERS_SERIAL = "csd or graph with --architecture serial (its one adder forms every product)";
constexpr const char* OPTION_DSP_PRODUCTS = "--dsp-products";
constexpr const char* EXPECT_DSP_PRODUCTS = "--multipliers dsp with it";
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

// wdf_rtl's --help: the usage lines, the paragraph under them and the last
// line; the options' own lines are in the option table.
constexpr const char* RTL_SYNOPSIS =
    "usage: wdf_rtl [REPORT] [--data-bits W|auto] [--guard-bits G] [--quantize MODE]\n"
    "               [--overflow MODE] [--output lp|hp|both] [--simulate FILE|-]\n"
    "               [--verilog FILE] [--module NAME] [--testbench DIR]\n"
    "               [--architecture direct|pipelined|serial]\n"
    "               [--rate full|decimate|interpolate] [--channels M]\n"
    "               [--interface plain|axis] [--axis-skid] [--axis-last]\n"
    "               [--axis-user N] [--aclken] [--constraints FILE] [--pcf FILE]\n"
    "               [--vhdl FILE] [--c FILE] [--c-multiply shifts|multiply]\n"
    "               [--clock-mhz F] [--enable-every N] [--multipliers csd|graph|dsp]\n"
    "               [--dsp-products N] [--answers A] [--version]\n";
constexpr const char* RTL_ABOUT =
    "Builds the lattice of a coefficient report (default Coeff.dat) as fixed-point\n"
    "hardware from its adaptor types and CSD words, and prints what it costs and\n"
    "how it behaves: adders and subtractors, registers, the gain from the input to\n"
    "every adaptor output and the guard bits that keep it from overflow, the output\n"
    "noise of the quantization (measured on the bit-true model against the same\n"
    "structure in double, and predicted), and limit-cycle tests at zero and constant\n"
    "input. Every option also takes the form --opt=value.\n";
constexpr const char* RTL_AFTER = "Exit status: 0 done, 2 any error.\n";

// The inputs a file written must differ from, as the refusal names them.
constexpr const char* ROLE_REPORT = "the report";
constexpr const char* ROLE_ANSWERS = "the answers";
constexpr const char* ROLE_AGAINST = "the report of --against";
constexpr const char* ROLE_SAMPLES = "the samples";

// wdf_rtl's summary. The lines the Verilog header repeats begin with the
// caller's prefix (the leading "%s").
constexpr const char* FORMAT_LINE =
    "%sdata words %d bits (%d fraction bits, Q1.%d), internal signals %d bits (%d guard bits, Q%d.%d); products %s, "
    "adaptor outputs %s\n";
// The modes as the format line names them.
constexpr const char* QUANTIZE_TITLE_TRUNCATE = "truncated (toward minus infinity)";
constexpr const char* QUANTIZE_TITLE_ROUND = "rounded (to nearest, halves up)";
constexpr const char* QUANTIZE_TITLE_MAGNITUDE = "exact, each wave magnitude-truncated (toward zero)";
constexpr const char* OVERFLOW_TITLE_WRAP = "wrapped";
constexpr const char* OVERFLOW_TITLE_SATURATE = "saturated";
constexpr const char* OUTPUT_TITLE_BOTH = "low-pass and high-pass";
// The table of the adaptors, its head and one row an adaptor.
constexpr const char* TABLE_HEAD = "adaptor  type  CSD digits  adders   gain to b1  guard   gain to b2  guard\n";
constexpr const char* TABLE_ROW = "%7d  %4d  %10d  %6d  %11.4f  %5d  %11.4f  %5d\n";
constexpr const char* ADDERS_LINE =
    "%sadders and subtractors: %d (adaptors %d, of them %d for the %s quantization; outputs %d)\n";
constexpr const char* QUANTIZED_WAVES = "waves'";
constexpr const char* QUANTIZED_PRODUCTS = "products'";
constexpr const char* MULTIPLIERS_LINE =
    "%smultiplier adders: %d as minimum adder graphs, %d as CSD digits; built as %s\n";
constexpr const char* BUILT_AS_GRAPHS = "adder graphs";
constexpr const char* BUILT_AS_CSD = "CSD digits";
constexpr const char* BUILT_AS_HARD = "hard multipliers: %d of a %d-bit wave by a word of up to %d bits";
constexpr const char* BUILT_AS_MIXED =
    "hard multipliers: %d of a %d-bit wave by a word of up to %d bits, the others adder graphs";
constexpr const char* REGISTERS_LINE = "%sregisters: %d delays of %d bits (%d bits), output %d bits\n";
constexpr const char* SERIAL_LINE =
    "%sserial: one adder/subtractor of %d bits, %d operations a sample from a ROM of %d words of %d bits, "
    "signals in a RAM of %d words of %d bits\n";
constexpr const char* CYCLES_LINE =
    "%scycles per sample: %d (ready again %d clocks after a sample is taken, %d after rst)\n";
constexpr const char* PIPELINE_LINE = "%spipeline registers: %d (%d bits): input %d bits, section outputs %d of %d bits%s\n";
constexpr const char* PAIR_PIPELINE_LINE = "%spipeline registers: %d (%d bits): section outputs %d of %d bits%s\n";
constexpr const char* BALANCING_PART = ", balancing %d of %d bits";
constexpr const char* LATENCY_LINE =
    "%sarchitecture: %s, latency %d samples (the input register and the longer branch's %d section%s)\n";
constexpr const char* DECIMATED_LATENCY_LINE =
    "%sarchitecture: %s, latency %d output%s (the longer branch's %d section%s at the low rate)\n";
constexpr const char* DECIMATE_LINE =
    "%srate: decimate by 2, the branches at half the input rate: output m is the full-rate output 2m%s\n";
constexpr const char* PAIR_PART = "; the pair in 2 registers of %d bits";
constexpr const char* INTERPOLATE_LINE =
    "%srate: interpolate by 2, the branches at the input rate: two outputs a sample, the full-rate outputs on the "
    "zero-stuffed input unhalved\n";
constexpr const char* DECIMATED_CYCLES_LINE =
    "%scycles per sample: %d for the second of each pair (ready again %d clocks after it is taken), 1 for the "
    "first; %d after rst\n";
// The channels' line: its head, then how the datapath holds them.
constexpr const char* CHANNELS_HEAD = "%schannels: %d streams interleaved, sample n of channel n mod %d: ";
constexpr const char* CHANNELS_CHAIN = "every delay a chain of %d registers\n";
constexpr const char* CHANNELS_RAM = "every channel's delays in the RAM, rst clearing them a channel after another\n";
constexpr const char* CHANNELS_STAGES = "every section in %d stages, %d stage registers (%d bits)\n";
constexpr const char* STAGE_LINE = "%slongest stage: %d adders in series between two registers: the bound on the clock period\n";
constexpr const char* CHANNEL_LATENCY_PART = ", each in %d stages";
constexpr const char* LOOP_LINE = "%slongest loop: %d adders in series, %s: the bound on the clock period\n";
constexpr const char* NO_LOOP_LINE = "%slongest loop: none (no delay drives the output)\n";
// Where the longest loop lies.
constexpr const char* LOOP_FIRST_ORDER = "first-order section 0 (adaptor 0)";
constexpr const char* LOOP_SECOND_ORDER = "second-order section %d (adaptors %d and %d)";
constexpr const char* GUARD_LINE = "guard bits: %d needed (adaptor %d b%d, gain %.4f), %d used\n";
constexpr const char* GUARD_UNSETTLED_LINE =
    "guard bits: no number suffices (the lattice never comes to rest), %d used\n";
// The output noise of one response, measured and predicted.
constexpr const char* NOISE_HEAD = "output noise, %s, %d pseudo-random full-scale samples:\n";
constexpr const char* NOISE_LINE = "  %-10s SNR %6.2f dB, noise %.3f LSB r.m.s.\n";
constexpr const char* NOISE_MEASURED = "measured";
constexpr const char* NOISE_PREDICTED = "predicted";
// Where the output signal is too small for the prediction to hold.
constexpr const char* PREDICTION_NOTE =
    "  the prediction holds within 1 dB where the output signal exceeds %.0f LSB r.m.s.; here it is %.1f LSB, "
    "where it has missed by up to 23 dB\n";
// Where the prediction misses the measurement by more than PREDICTION_MISS_DB.
constexpr const char* PREDICTION_MISS =
    "  the prediction misses the measurement by %.1f dB: here the quantization errors follow the signal, not "
    "independent of it as the prediction takes them; the measured noise is the figure\n";
// The limit cycles at zero input.
constexpr const char* CYCLES_HEAD =
    "limit cycles, zero input (%d random initial states, each run until at rest or repeating, at first at most %d "
    "samples, longer while a state still decays): ";
constexpr const char* CYCLES_NONE = "none; every state at rest within %d samples\n";
constexpr const char* CYCLES_FOUND = "%d of them not at rest; largest: %s, %lld LSB at the output, %lld LSB in the delays";
constexpr const char* CYCLES_DECAYING_ONLY = "none found; %d still decaying after %d samples, the others at rest within %d samples\n";
constexpr const char* STILL_DECAYING = "; %d more still decaying after %d samples";
// A cycle's period, or for one that did not repeat within its run, the run.
constexpr const char* PERIOD_TEXT = "period %d";
constexpr const char* PERIOD_ABOVE = "a period above %d samples";
// The limit cycles at constant input: every level, or a sample of them.
constexpr const char* CONSTANT_HEAD_EVERY =
    "limit cycles, constant input (%d runs: every one of the %lld levels from reset, %d from random states; each "
    "until still or repeating, at first at most %d samples): ";
constexpr const char* CONSTANT_HEAD_SAMPLE =
    "limit cycles, constant input (%d runs: %d from reset at a stratified sample of the %lld levels, %d from "
    "random states; each until still or repeating, at first at most %d samples): ";
constexpr const char* CONSTANT_NONE = "none; every run still within %d samples\n";
constexpr const char* CONSTANT_DECAYING_ONLY = "none found; %d still decaying after %d samples, the others still within %d samples\n";
constexpr const char* CONSTANT_FOUND =
    "%d of them end on a cycle; largest from %s at input %lld: %s, the %s output between %lld and %lld; the "
    "longest: %s";
constexpr const char* CONSTANT_FROM_RESET = "reset";
constexpr const char* CONSTANT_FROM_RANDOM = "a random state";
constexpr const char* CONSTANT_LONG = "; %d of them with a period above %d samples";
// What else the constant-input cycles meet: the other quantizations and
// more guard bits, each named as its option.
constexpr const char* REMEDY_QUANTIZE = "--quantize %s";
constexpr const char* REMEDY_GUARD_BITS = "--guard-bits %d";
constexpr const char* REMEDY_CLEAN = "  the constant-input cycles go with %s, which leaves no zero-input cycle either\n";
constexpr const char* REMEDY_TRADE = "  the constant-input cycles go only with %s, which leaves zero-input cycles\n";
constexpr const char* REMEDY_NONE = "  none of these removes the constant-input cycles\n";
constexpr const char* REMEDY_LINE = "  with %s: %d of %d constant-input runs on a cycle, %d of %d zero-input states not at rest\n";
constexpr const char* REMEDY_JOIN = " or ";

// wdf_rtl's summary against the scheme of --answers.
constexpr const char* SCHEME_HEAD = "against the scheme's stop band attenuation, at least %g dB (--answers):\n";
constexpr const char* FLOOR_LINE = "  noise floor         %.2f dB below a full-scale sine\n";
constexpr const char* STOP_LINE =
    "  bit-true stop band  %.2f dB (full-scale sines at the stop band's edges and peaks; the worst at %.4f of the "
    "sampling frequency)\n";
constexpr const char* REACHES_LINE = "  %d-bit data words reach it; %d bits are the fewest that do\n";
constexpr const char* SHORT_LINE = "  %d-bit data words fall short; %s\n";

// wdf_rtl's Verilog header, each line a comment of the module: the module,
// the report's line, its adaptors, the options that build it again (those
// left at their defaults left out), the summary's lines and the guard bits.
constexpr const char* MSG_VHDL_NOT_YET = "--vhdl: not written with %s yet: the direct and pipelined modules with plain ports";
constexpr const char* MSG_VHDL_NAME = "--module: expected a VHDL name for --vhdl (a letter first, no __ or trailing _, no VHDL keyword), read '%s'";
constexpr const char* MSG_C_CHANNELS =
    "--c: not written with --channels: the header's state is one stream's; keep one state a channel";
constexpr const char* MSG_C_NAME = "--module: expected a C name for --c (letters, digits and _), read '%s'";
constexpr const char* HEADER_MODULE = "%s: lattice wave digital filter, written by wdf_rtl";
constexpr const char* HEADER_ADAPTOR = "  adaptor %d: type %d, alpha %s";
constexpr const char* HEADER_OPTIONS = "options: --data-bits %d --guard-bits %d --quantize %s --overflow %s --output %s";
constexpr const char* HEADER_GUARD = "guard bits: %d used, %d needed for no overflow";
constexpr const char* HEADER_GUARD_UNSETTLED = "guard bits: %d used, no number suffices (the lattice never comes to rest)";

// wdf_response's --help: the usage lines, the paragraph under them and what
// follows the options' lines.
constexpr const char* RESPONSE_SYNOPSIS =
    "usage: wdf_response [REPORT] [--answers TEXT|FILE|-] [--fs F] [--pass F --stop F]\n"
    "                    [--ripple DB] [--atten DB] [--min-bits] [--svg FILE]\n"
    "                    [--against REPORT] [--log-freq] [--group-delay]\n"
    "                    [--csv FILE] [--json FILE|-] [--export sos|zpk|ba FILE|-]\n"
    "                    [--fewest-adders FILE] [--multipliers csd|graph]\n"
    "                    [--points N] [--help] [--version]\n";
constexpr const char* RESPONSE_ABOUT =
    "Reads a coefficient report (default Coeff.dat) and measures the filter its exact\n"
    "gammas and its coefficient words describe, on the output the report names\n"
    "(low-pass or high-pass). Every option also takes the form --opt=value.\n";
constexpr const char* RESPONSE_AFTER =
    "The output files must differ from the report read.\n"
    "\n"
    "Exit status: 0 both coefficient sets meet the scheme (or nothing to judge),\n"
    "1 either misses it, 2 any error.\n";

// wdf_response's judgement: the table of both coefficient sets against the
// scheme, then a verdict on each; without figures to judge, the 3 dB
// frequencies.
constexpr const char* COLUMN_PASS_LOSS = "pass band loss";
constexpr const char* COLUMN_STOP_ATTN = "stop band attenuation";
constexpr const char* SET_EXACT = "exact gammas";
constexpr const char* SET_WORDS = "coefficient words";
constexpr const char* ROW_SCHEME = "scheme";
constexpr const char* VERDICT_MEET = "%s: meet the scheme\n";
constexpr const char* VERDICT_MISS = "%s: miss the scheme";
constexpr const char* VERDICT_PASS_MISS = " (pass band loss %s dB above %g dB)";
constexpr const char* VERDICT_STOP_MISS = " (stop band attenuation %s dB below %g dB)";
constexpr const char* VERDICT_NAMED_MISS = " (%s %s dB below %g dB)";
constexpr const char* COLUMN_ALIAS_ATTN = "alias attenuation";
constexpr const char* CHAIN_DESIGN_LINE = "%s: %s, %s by %d from %s to %s, %d stages (orders %s)\n";
constexpr const char* CROSSOVER_LINE = "3 dB frequency: exact gammas %s, coefficient words %s\n";
constexpr const char* CROSSOVER_NONE = "never reach 3 dB";

// wdf_response's search of word lengths (--min-bits).
constexpr const char* LENGTHS_NONE = "no word length up to %d fraction bits meets the scheme\n";
constexpr const char* LENGTHS_FEWEST = "fewest fraction bits that meet the scheme: %d\n";
// The fewest safe length: the same as the fewest, none, or another, with
// the lengths between that miss ("6 to 10 and 12") and "misses" or "miss".
constexpr const char* LENGTHS_SAFE = "fewest fraction bits from which every longer length up to";
constexpr const char* LENGTHS_SAFE_SAME = "%s %d meets the scheme: %d, the same\n";
constexpr const char* LENGTHS_SAFE_NONE = "%s %d meets the scheme: none, %d misses it\n";
constexpr const char* LENGTHS_SAFE_OTHER = "%s %d meets the scheme: %d, not %d (";
constexpr const char* LENGTHS_MISSING_RUN = "%d to %d";
constexpr const char* LENGTHS_MISSING_JOIN = ", ";
constexpr const char* LENGTHS_MISSING_LAST = " and ";
constexpr const char* LENGTHS_MISSING_END = " %s it)\n";
constexpr const char* LENGTHS_MISSES_ONE = "misses";
constexpr const char* LENGTHS_MISSES_MORE = "miss";
// The CSD digits of the words at a length; "%s" is empty at the fewest.
constexpr const char* DIGITS_PER_COEFFICIENT = "non-zero CSD digits per coefficient%s:";
constexpr const char* DIGITS_TOTAL = "\ntotal non-zero CSD digits%s: %d\n";
constexpr const char* DIGITS_AT = " at %d bits";

// wdf_response's search for fewer adders (--fewest-adders): what it counts,
// the table of the truncated and the chosen words, and the chosen words'
// figures.
constexpr const char* SEARCH_NO_START = "no word length up to %d fraction bits is safe: nothing to search from\n";
constexpr const char* COUNTED_CSD = "non-zero CSD digits";
constexpr const char* COUNTED_GRAPH = "multiplier adders as minimum adder graphs";
constexpr const char* COUNTED_GRAPH_PROGRESS = "graph adders and non-zero words";
constexpr const char* CHOSEN_HEAD = "coefficient   truncated   chosen   bits\n";
constexpr const char* CHOSEN_ROW = "alpha%-7d %10d %8d %6d\n";
constexpr const char* CHOSEN_TOTAL = "total        %10d %8d %6d\n";
constexpr const char* CHOSEN_COUNT = "%s: %d truncated at the safe length of %d bits, %d chosen (%d fewer, %.1f %%)\n";
constexpr const char* CHOSEN_TRIED = "lattices tried: %d (at most %d)\n";
constexpr const char* CHOSEN_FIGURES = "chosen words: pass band loss %s dB, stop band attenuation %s dB\n";

// wdf_response's plot: the panels' axes, the scheme's masks (titled with
// their figure) and the legend's line on the scheme.
constexpr const char* AXIS_ATTENUATION = "Attenuation (dB)";
constexpr const char* AXIS_PASS_LOSS = "Pass band loss (dB)";
constexpr const char* AXIS_GROUP_DELAY = "Group delay (samples)";
constexpr const char* MASK_PASS = "pass band: loss above";
constexpr const char* MASK_STOP = "stop band: attenuation below";
constexpr const char* MASK_ALIAS = "folds onto the pass band: attenuation below";
constexpr const char* LEGEND_CHAIN =
    "scheme: pass band %g to %g, loss at most %g dB; bands folding onto it, m x %g -+ %g: attenuation at least %g dB";
constexpr const char* TITLE_CHAIN = "Attenuation of the chain's cascade, at its high rate";
constexpr const char* LEGEND_SCHEME =
    "scheme: pass band %g to %g, loss at most %g dB; stop band %g to %g, attenuation at least %g dB";
constexpr const char* LEGEND_EDGES = "band edges: pass band %g to %g, stop band %g to %g";
constexpr const char* LEGEND_NO_EDGES = "no band edges given";

}  // namespace wdf
