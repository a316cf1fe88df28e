/*
 * Judges a coefficient report, or a chain file, against a tolerance scheme and writes the plot,
 * CSV, JSON and transfer function asked for. Control runs from the options through the path check,
 * the reading of the input, the scheme and the measuring to the writing. A chain file leaves this
 * path early for chain_response, which takes the same steps for a cascade. Output files are
 * collected as texts in a run_files and handed over in one call, and JSON or CSV meant for
 * standard output is printed only after that call succeeds. The printing functions also return
 * verdicts, so they run even when their text is thrown away.
 */
#include "response_tool/response_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/lattice_response.h"
#include "common/messages.h"
#include "common/output_file.h"
#include "common/refusal.h"
#include "common/version.h"
#include "report/report_layout.h"
#include "report/report_reader.h"
#include "report/report_writer.h"
#include "response_tool/adder_search.h"
#include "response_tool/bit_search.h"
#include "response_tool/judgement.h"
#include "analysis/transfer_function.h"
#include "chain/chain_file.h"
#include "response_tool/chain_judgement.h"
#include "response_tool/response_json.h"
#include "response_tool/response_options.h"
#include "response_tool/response_plot.h"
#include "run/answer_scheme.h"

namespace wdf {

namespace {

// Every output file given must differ from the report, from an answers file,
// from each other and from the standard output the run prints on (`out`);
// false after a refusal, before anything is written.
bool outputs_apart(const response_options& o, std::FILE* out, std::FILE* err) {
    // The answers are compared as a file only when stat finds them; "-" stands for the input
    // stream and has no path to compare.
    struct stat st {};
    const bool answers_file = o.answers && std::strcmp(o.answers, "-") != 0 && stat(o.answers, &st) == 0;
    const named_file inputs[] = {{nullptr, o.report, ROLE_REPORT},
                                 {nullptr, answers_file ? o.answers : nullptr, ROLE_ANSWERS},
                                 {nullptr, o.against, ROLE_AGAINST}};
    // A "-" for the JSON or the export means standard output, so null takes its place here.
    const named_file outputs[] = {{"--svg", o.svg, nullptr},
                                  {"--csv", o.csv, nullptr},
                                  {"--json", o.json && std::strcmp(o.json, "-") ? o.json : nullptr, nullptr},
                                  {"--fewest-adders", o.fewest_adders, nullptr},
                                  {"--export", o.export_file && std::strcmp(o.export_file, "-") ? o.export_file : nullptr, nullptr}};
    // The counts 5 and 3 are the rows of the two tables above and must change with them.
    return files_apart(RESPONSE_PROGRAM, outputs, 5, inputs, 3, fileno(out) == STDOUT_FILENO, err);
}

// The words chosen for the fewest adders, printed, and the report of them
// in `report`: 0 when found, 1 when no length is safe to start from.
int fewest_adders(std::FILE* text, const lattice_design& r, const tolerance& t, bool graph, std::string& report,
                  std::FILE* err) {
    chosen_words w{};
    const auto chosen_record = std::make_unique<lattice_design>();
    lattice_design& chosen = *chosen_record;
    // On failure `report` is left as it came, so the caller may use it only after a return of 0.
    if (!search_fewest_adders(r, t, graph, w, err)) {
        std::fprintf(text, SEARCH_NO_START, MAX_FRAC_BITS);
        return 1;
    }
    chosen_report(r, w, chosen);
    print_chosen_words(text, chosen, w, t);
    // The report is only formed in memory here; the caller adds it to the run's other files, so a
    // later failure cannot leave it written alone.
    report = printed_text([&](std::FILE* f) { write_report(f, chosen); });
    return 0;
}

// The files a run writes, gathered so that they are written as one.
struct run_files {
    std::vector<std::string> names, texts;
    // The two vectors share one index: text k belongs to name k. Both are passed on as plain
    // arrays with a single count, so they must grow together.
    void add(const char* name, std::string text) {
        names.push_back(name);
        texts.push_back(std::move(text));
    }
};

// wdf_response on a chain file: the judgement, and the plot, its CSV and
// the JSON as for one lattice, of the cascade.
int chain_response(const response_options& o, const chain_scheme& c, const std::vector<chain_stage>& stages,
                   std::FILE* out, std::FILE* err) {
    // The first option given, in the order of this table, is the one named in the refusal, before
    // anything is measured.
    const std::pair<const char*, bool> refused[] = {{"--min-bits", o.min_bits},
                                                    {"--fewest-adders", o.fewest_adders != nullptr},
                                                    {"--against", o.against != nullptr},
                                                    {"--export", o.export_file != nullptr},
                                                    {"--answers", o.answers != nullptr}};
    for (const auto& [option, given] : refused)
        if (given) {
            report_error(err, RESPONSE_PROGRAM, MSG_CHAIN_RESPONSE_OPTION, option, o.report);
            return 2;
        }
    const bool json_out = o.json && std::strcmp(o.json, "-") == 0;
    plot_chain chain{};
    // Each stage adds one entry to all three vectors, so index k means the same stage in exact,
    // words and rates.
    for (const chain_stage& s : stages) {
        chain.exact.push_back(lattice_of_values(s.report.order, s.report.gamma, s.report.gamma_residual));
        chain.words.push_back(lattice_of_digit_rows(s.report.order, s.report.adaptor_type, s.report.bin, s.report.bits));
        chain.rates.push_back(s.plan.rate);
    }
    chain.folding = alias_bands(c);
    const achieved exact = measure_chain(c, chain.exact, o.points), words = measure_chain(c, chain.words, o.points);
    const std::string text = printed_text([&](std::FILE* f) { judge_chain(f, o.report, c, stages, o.points); });
    // The status comes from these two measures and not from the printed text; one miss, by the
    // exact values or by the words, gives 1.
    const int status = meets(exact, chain_tolerance(c)) && meets(words, chain_tolerance(c)) ? 0 : 1;
    const tolerance t = chain_tolerance(c);
    // The plot holds pointers into `chain`, so `chain` must stay alive and unchanged until the CSV
    // and SVG are formed. The edges and figures count as given because the chain brings its own
    // scheme.
    const plot_data plot{&chain.exact.front(), &chain.words.front(), t, true, true, stages.front().report.bits,
                         o.log_freq, o.group_delay, nullptr, 0, nullptr, &chain};
    run_files files;
    if (o.csv) files.add(o.csv, printed_text([&](std::FILE* f) { print_csv(f, plot); }));
    if (o.svg) files.add(o.svg, printed_text([&](std::FILE* f) { print_svg(f, plot); }));
    const std::string json = chain_json_text(o.report, c, stages, exact, words, status);
    if (o.json && !json_out) files.add(o.json, json);
    // The files go first: if they cannot be written, the run ends with 2 and neither the text nor
    // the JSON has been printed.
    if (!write_output_files(files.names.data(), files.texts.data(), static_cast<int>(files.names.size()),
                            tool_output(RESPONSE_PROGRAM), err))
        return 2;
    std::fputs(json_out ? json.c_str() : text.c_str(), out);
    return status;
}


int run_response(int argc, char** argv, std::FILE* in, std::FILE* out, std::FILE* err) {
    response_options o{};
    if (!parse_response_options(argc, argv, o, err)) return 2;
    if (o.help) {
        std::fputs(response_usage().c_str(), out);
        std::fprintf(out, HELP_ALLOWANCE, ALLOWANCE_RULE);
        return 0;
    }
    if (o.version) {
        std::fprintf(out, VERSION_LINE, RESPONSE_PROGRAM, wdf_version());
        return 0;
    }
    // Path conflicts are refused before any input is read, so a clash costs no work.
    if (!outputs_apart(o, out, err)) return 2;
    // A chain file: the chain judged as a whole against its own scheme.
    if (is_chain_file(o.report)) {
        chain_scheme c{};
        std::vector<chain_stage> stages;
        std::string why;
        if (!read_chain(o.report, c, stages, why)) {
            report_error(err, RESPONSE_PROGRAM, "%s", why.c_str());
            return 2;
        }
        return chain_response(o, c, stages, out, err);
    }
    // A report is large: it lives on the heap.
    const auto report = std::make_unique<lattice_design>();
    lattice_design& r = *report;
    std::string error;
    // A design context's answers, read as --answers is (empty for a report).
    std::string context_answers;
    if (!load_report(o.report, r, error, &context_answers)) {
        report_error(err, RESPONSE_PROGRAM, "%s", error.c_str());
        return 2;
    }
    // A report can load and still hold no design; the lattices below are built from its gammas and
    // digit rows, so it is refused here.
    if (r.filter_name == FILTER_NONE) {
        report_error(err, RESPONSE_PROGRAM, MSG_REPORT_NO_DESIGN, o.report);
        return 2;
    }
    // The second report the plot draws, of the same response.
    const auto against_report = std::make_unique<lattice_design>();
    // This record exists without --against too, because the plot's row of values reads a.bits in
    // either case.
    lattice_design& a = *against_report;
    if (o.against) {
        if (!o.svg) {
            refuse_option(err, RESPONSE_PROGRAM, OPTION_AGAINST, EXPECT_AGAINST_SVG, o.against);
            return 2;
        }
        if (!load_report(o.against, a, error)) {
            report_error(err, RESPONSE_PROGRAM, "%s", error.c_str());
            return 2;
        }
        if (a.filter_name == FILTER_NONE) {
            report_error(err, RESPONSE_PROGRAM, MSG_REPORT_NO_DESIGN, o.against);
            return 2;
        }
        // Both curves share one plot and one scheme, so a low-pass report cannot be drawn against
        // a high-pass one.
        if (a.highpass != r.highpass) {
            char expected[96];
            std::snprintf(expected, sizeof expected, EXPECT_AGAINST_RESPONSE, r.highpass ? WRITTEN_HIGHPASS : WRITTEN_LOWPASS);
            refuse_option(err, RESPONSE_PROGRAM, OPTION_AGAINST, expected, o.against);
            return 2;
        }
    }
    // --answers typed beside a design context wins, as every option typed does.
    const bool from_answers = o.answers || !context_answers.empty();
    // What the answers say reaches the scheme only through `o`, so this block has to run before
    // scheme_from_options.
    if (from_answers) {
        tolerance held{};
        if (o.answers ? !scheme_from_answers(RESPONSE_PROGRAM, o.answers, in, r, held, err)
                      : !scheme_from_answer_text(RESPONSE_PROGRAM, context_answers, r, held, err))
            return 2;
        fill_from_answers(o, held);
    }
    tolerance t{};
    bool edges = false, judged = false;
    if (!scheme_from_options(o, r.highpass, t, edges, judged, err)) return 2;

    // The transfer function before anything is printed: one that cannot be
    // given is refused alone.
    const lattice exact = lattice_of_values(r.order, r.gamma, r.gamma_residual);
    transfer_function tf{};
    if (o.export_file) {
        std::string why;
        // A false return ends the run only for forms other than FORM_BA; with that form the run
        // goes on with what transfer_of left in `tf`.
        if (!transfer_of(exact, r.highpass, tf, why) && o.export_form != FORM_BA) {
            report_error(err, RESPONSE_PROGRAM, MSG_EXPORT_FAILED, o.report, why.c_str());
            return 2;
        }
    }

    // With the JSON or the CSV on standard output, the text goes nowhere.
    const bool json_out = o.json && std::strcmp(o.json, "-") == 0;
    const bool export_out = o.export_file && std::strcmp(o.export_file, "-") == 0;
    // The two would be mixed on one stream, so only one of them may take standard output.
    if (json_out && export_out) {
        refuse_option(err, RESPONSE_PROGRAM, OPTION_EXPORT, EXPECT_OTHER_THAN_STANDARD_OUTPUT, "-");
        return 2;
    }
    std::FILE* text = out;
    char* sink = nullptr;
    std::size_t sink_size = 0;
    // The text goes to a memory buffer instead of being skipped, because print_judgement and
    // print_word_lengths also return the verdicts that set the status.
    if (json_out || export_out) {
        text = open_memstream(&sink, &sink_size);
        if (!text) {
            report_error(err, RESPONSE_PROGRAM, MSG_CANNOT_WRITE, STANDARD_OUTPUT, std::strerror(errno));
            return 2;
        }
    }
    // fclose has to come before free, since closing the memory stream brings `sink` up to date.
    // Setting `text` back to `out` makes a second call harmless. A return added between the
    // opening and this call would leak the buffer.
    const auto close_sink = [&] {
        if (text == out) return;
        std::fclose(text);
        std::free(sink);
        text = out;
    };

    const lattice words = lattice_of_digit_rows(r.order, r.adaptor_type, r.bin, r.bits);
    print_report_design(text, o.report, r);

    response_results res{o.report, &r, t, edges, judged, from_answers, {}, {}, 0, 0, nullptr, 0, nullptr, FORM_SOS};
    res.crossover_exact = crossover(exact, t.freq_sampling, r.highpass);
    res.crossover_words = crossover(words, t.freq_sampling, r.highpass);
    int status = 0;
    // Without band edges there is nothing to measure against, so only the crossovers are printed
    // and the status stays 0 at this point.
    if (edges) {
        res.exact = measure(exact, t, o.points);
        res.words = measure(words, t, o.points);
        if (!print_judgement(text, res.exact, res.words, t, judged)) status = 1;
    } else {
        print_crossovers(text, exact, words, t.freq_sampling, r.highpass);
    }
    // Declared outside the if because `res` keeps a pointer to it until json_text has run at the
    // end.
    word_length_report lengths{};
    if (o.min_bits) {
        lengths = search_word_lengths(r, t, o.points);
        res.lengths = &lengths;
        if (!print_word_lengths(text, r, lengths) && status == 0) status = 1;
    }
    run_files files;
    // When no starting length is found, no file is added and the status becomes 1, but the other
    // outputs are still written.
    if (o.fewest_adders) {
        std::string chosen;
        if (fewest_adders(text, r, t, o.multipliers == 1, chosen, err) == 0)
            files.add(o.fewest_adders, std::move(chosen));
        else if (status == 0)
            status = 1;
    }
    close_sink();
    // Set once every check has had its say and before json_text reads `res`.
    res.status = status;
    const lattice against = o.against ? lattice_of_digit_rows(a.order, a.adaptor_type, a.bin, a.bits) : lattice{};
    const plot_data plot{&exact,       &words,       t,       edges, judged, r.bits, o.log_freq, o.group_delay,
                         o.against ? &against : nullptr, a.bits, o.against, nullptr};
    if (o.csv) files.add(o.csv, printed_text([&](std::FILE* f) { print_csv(f, plot); }));
    if (o.svg) files.add(o.svg, printed_text([&](std::FILE* f) { print_svg(f, plot); }));
    // The transfer function is put into `res` before the JSON is formed, so that json_text can see
    // it.
    if (o.export_file) {
        res.transfer = &tf;
        res.form = static_cast<transfer_form>(o.export_form);
        if (!export_out) files.add(o.export_file, transfer_csv(tf, res.form));
    }
    if (o.json && !json_out) files.add(o.json, json_text(res));
    // Every file whole, or every earlier one as it was.
    if (!write_output_files(files.names.data(), files.texts.data(), static_cast<int>(files.names.size()),
                            tool_output(RESPONSE_PROGRAM), err))
        return 2;
    // At most one of these two prints, since both on standard output were refused above.
    if (json_out) std::fputs(json_text(res).c_str(), out);
    if (export_out) std::fputs(transfer_csv(tf, res.form).c_str(), out);
    return status;
}

}  // namespace

int response_main(int argc, char** argv, std::FILE* in, std::FILE* out, std::FILE* err, bool out_closed) {
    // Every mode prints there.
    if (out_closed && !refuse_closed_output(RESPONSE_PROGRAM, err)) return 2;
    // The run is an argument of this call, so it has ended, with its status known, before the
    // output stream is finished.
    return finish_standard_output(run_response(argc, argv, in, out, err), out, RESPONSE_PROGRAM, err);
}

int response_program(int argc, char** argv) {
    // Taken before anything else opens a file, since a file opened while descriptor 1 is closed
    // could be given that number.
    const bool out_closed = prepare_standard_streams();
    return response_main(argc, argv, stdin, stdout, stderr, out_closed);
}

}  // namespace wdf
