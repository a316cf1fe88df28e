// wdf::filter and the designer's entry points: the same stages the programs
// run, on a record of the call's own, their messages returned instead of
// printed.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "analysis/lattice_response.h"
#include "analysis/scheme_measure.h"
#include "analysis/transfer_function.h"
#include "analysis/word_lengths.h"
#include "api/filter_data.h"
#include "common/design_state.h"
#include "common/messages.h"
#include "common/output_file.h"
#include "common/refusal.h"
#include "common/version.h"
#include "report/report_file.h"
#include "report/report_layout.h"
#include "report/report_reader.h"
#include "report/report_writer.h"
#include "response_tool/adder_search.h"
#include "run/answer_scheme.h"
#include "run/design_text.h"

namespace wdf {

// Puts single filters behind the library's interface. A filter shares a constant record holding
// the report, the notes and, where known, the scheme and answers; design, parse_report, read and
// fewest_adders each fill a fresh record and then wrap it. The queries build a lattice from that
// record, from the exact gammas or from the digit words, and measure it. The inner steps write
// messages to a stream in memory or a list, and on failure these become the text of a thrown
// error; after a successful design the list is kept as notes.
const char* version() { return wdf_version(); }

// The C library sets the buffer and its size through these two addresses, and they are current
// only after a flush or a close.
memory_stream::memory_stream() : f_(open_memstream(&buffer_, &size_)) {
    if (!f_) throw error(std::string("cannot open a stream in memory: ") + std::strerror(errno));
}
memory_stream::~memory_stream() {
    // Closing comes first, because it still flushes into the buffer and may move it; after that
    // the buffer is the caller's to free.
    std::fclose(f_);
    std::free(buffer_);
}
std::string memory_stream::text() {
    // Without the flush, buffer_ and size_ could lag behind what was printed. The stream stays
    // open, so more can be written and read again.
    std::fflush(f_);
    return std::string(buffer_, size_);
}

// Turns printed messages into one error text: \"wdf: a\\nwdf: b\\n\" with program \"wdf\" becomes
// \"a\\nb\". `program` must be the name the messages were printed under, or the prefixes stay.
void throw_printed(memory_stream& m, const char* program) {
    const std::string text = m.text(), prefix = std::string(program) + ": ";
    std::string lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (line.compare(0, prefix.size(), prefix) == 0) line.erase(0, prefix.size());
        lines += (lines.empty() ? "" : "\n") + line;
        // Steps past the newline. When the text ends in one, `at` equals the size and the loop
        // stops without adding an empty line.
        at = end + 1;
    }
    // A step that failed without printing still gives the error a text.
    throw error(lines.empty() ? std::string("failed") : lines);
}

tolerance tolerance_of(const scheme& s) {
    // Filled by position, and the two types order their fields differently: tolerance begins with
    // the pass edge, scheme with fs. scheme_value is the way back, and both have to follow a
    // change to either type.
    return tolerance{s.pass_edge, s.stop_edge, s.fs, s.ripple_db, s.attenuation_db, s.highpass};
}

// A std::string can hold a NUL, but code that takes it through c_str() would stop there and work
// on a shortened path or option.
void no_nul(const std::string& text, const char* what) {
    if (text.find('\0') != std::string::npos) throw error(std::string(what) + ": expected a text without a NUL byte");
}

namespace {

// The name the library's own messages go under before they are taken off.
constexpr const char* LIBRARY = "wdf";

[[noreturn]] void throw_lines(const message_list& m) {
    std::string text;
    for (const std::string& line : m.lines) text += (text.empty() ? "" : "\n") + line;
    throw error(text);
}

std::string shortest(double v) {
    char text[40];
    format_double(text, sizeof text, v);
    return text;
}

scheme scheme_value(const tolerance& t) {
    return scheme{t.freq_sampling, t.freq_pass, t.freq_stop, t.attn_pass, t.attn_stop, t.highpass};
}

figures figures_of(const achieved& a, const tolerance& t) { return figures{a.pass_loss, a.stop_attn, meets(a, t)}; }

lattice exact_lattice(const lattice_design& r) { return lattice_of_values(r.order, r.gamma, r.gamma_residual); }
lattice word_lattice(const lattice_design& r) {
    return lattice_of_digit_rows(r.order, r.adaptor_type, r.bin, r.bits);
}

// A blank record without a scheme; the callers fill the report and set has_scheme only once a
// scheme is there.
std::shared_ptr<filter::data> fresh() {
    auto d = std::make_shared<filter::data>();
    d->report = lattice_design{};
    d->ladder_step = 0;
    d->has_scheme = false;
    d->scheme = tolerance{};
    return d;
}

}  // namespace

// Ten answers in one line, separated by single spaces. design(answers) passes this text on to the
// other overload, so both ways of asking go through the same reading and checks.
std::string answers::text() const {
    return response + " " + approximation + " " + structure + " " + shortest(pass_edge) + " " + shortest(stop_edge) +
           " " + shortest(fs) + " " + shortest(ripple_db) + " " + shortest(attenuation_db) + " " + shortest(margin) +
           " " + std::to_string(bits);
}

namespace {
void finite_frequencies(const std::vector<double>& freqs) {
    for (std::size_t i = 0; i < freqs.size(); ++i)
        if (!std::isfinite(freqs[i]))
            throw error("frequency " + std::to_string(i + 1) + ": expected a finite number, read " + shortest(freqs[i]));
}
}  // namespace

filter::filter(std::shared_ptr<const data> d) : d_(std::move(d)) {}

filter design(const answers& a) { return design(a.text()); }

filter design(const std::string& answers_text) {
    no_nul(answers_text, "answers");
    text_design t{};
    message_list m;
    if (!design_from_text(answers_text, t, m)) throw_lines(m);
    auto d = fresh();
    // The index of the last character that is not a newline, plus one, is the length kept: \"N =
    // 5\\n\" gives 4 + 1 = 5 characters. A text of newlines alone gives npos + 1, which wraps to 0
    // and leaves nothing.
    d->report = t.report;
    // The Chebyshev order line the console would show becomes a note.
    if (!t.console.empty()) d->notes.push_back("order estimate: " + t.console.substr(0, t.console.find_last_not_of('\n') + 1));
    for (const std::string& line : m.lines) d->notes.push_back(line);
    d->ladder_step = t.ladder_step;
    d->has_scheme = true;
    d->scheme = t.scheme;
    d->answers = answers_text;
    return filter(d);
}

namespace {
// The scheme the answers held the report's design to, as the tools read it.
void hold_answers(filter::data& d, const std::string& answers) {
    memory_stream err;
    // The report takes part in reading the scheme, so it must be loaded before this call.
    if (!scheme_from_answer_text(RESPONSE_PROGRAM, answers, d.report, d.scheme, err.file()))
        throw_printed(err, RESPONSE_PROGRAM);
    // Set only after the scheme was read, as the call above throws otherwise.
    d.has_scheme = true;
    d.answers = answers;
}
}  // namespace

// Empty answers are allowed and give a filter without a scheme: judge() without an argument then
// throws, while judging against a given scheme still works.
filter parse_report(const std::string& text, const std::string& answers) {
    no_nul(answers, "answers");
    auto d = fresh();
    std::string why;
    if (!read_report(text, d->report, why)) throw error(why);
    // A report can be read correctly and still hold no design; it is stopped here so that no
    // filter is built on it.
    if (d->report.filter_name == FILTER_NONE) throw error("the report holds no design (Error in Filter specifications)");
    if (!answers.empty()) hold_answers(*d, answers);
    return filter(d);
}

filter read(const std::string& path) {
    no_nul(path, "path");
    auto d = fresh();
    std::string why, answers;
    // Unlike parse_report, the answers come from the loading itself, not from the caller.
    if (!load_report(path.c_str(), d->report, why, &answers)) throw error(why);
    if (d->report.filter_name == FILTER_NONE) {
        char text[512];
        // A long path is cut to the buffer's size, not written past it.
        std::snprintf(text, sizeof text, MSG_REPORT_NO_DESIGN, printable(path.c_str()).c_str());
        throw error(text);
    }
    if (!answers.empty()) hold_answers(*d, answers);
    return filter(d);
}

bool filter::highpass() const { return d_->report.highpass; }
std::string filter::approximation() const { return approximation_of(d_->report.filter_name)->title; }
int filter::order() const { return d_->report.order; }
int filter::bits() const { return d_->report.bits; }

std::vector<double> filter::gammas() const {
    const lattice_design& r = d_->report;
    // The record's arrays are sized for the largest design; only the first `order` entries belong
    // to this one.
    return std::vector<double>(r.gamma, r.gamma + r.order);
}
std::vector<int> filter::adaptor_types() const {
    const lattice_design& r = d_->report;
    return std::vector<int>(r.adaptor_type, r.adaptor_type + r.order);
}
std::vector<double> filter::alphas() const {
    const lattice_design& r = d_->report;
    return std::vector<double>(r.alpha, r.alpha + r.order);
}
namespace {
std::vector<std::vector<int>> rows(const lattice_design& r, const int (*row)[ROW_DIGITS]) {
    std::vector<std::vector<int>> out;
    // Each row yields bits + 1 digits, one more than the fraction bits: 8 fraction bits give 9
    // entries, indices 0 to 8.
    for (int i = 0; i < r.order; ++i) out.emplace_back(row[i], row[i] + r.bits + 1);
    return out;
}
}  // namespace
std::vector<std::vector<int>> filter::binary_words() const { return rows(d_->report, d_->report.bin); }
std::vector<std::vector<int>> filter::csd_words() const { return rows(d_->report, d_->report.csd); }

std::vector<std::string> filter::notes() const { return d_->notes; }
int filter::ladder_step() const { return d_->ladder_step; }
bool filter::has_scheme() const { return d_->has_scheme; }
// The message tells the caller how to get a filter with a scheme; judge() without an argument
// depends on this throw.
scheme filter::held_scheme() const {
    if (!d_->has_scheme) throw error("the filter holds no scheme: design it, or read it with its answers");
    return scheme_value(d_->scheme);
}
std::string filter::answers_text() const { return d_->answers; }

std::string filter::report() const {
    memory_stream m;
    // Written anew from the record each time, so a filter read from a text gives the writer's
    // layout, not a copy of that text.
    write_report(m.file(), d_->report);
    return m.text();
}

void filter::write(const std::string& path) const {
    no_nul(path, "path");
    // As the tools write their files: whole or not at all, a device in
    // place. One write at a time: the handlers that remove a temporary
    // file on an ending signal are the process's.
    static std::mutex one_at_a_time;
    // Static, the mutex is shared by all filters, and it is held until the write is done or has
    // thrown.
    const std::lock_guard<std::mutex> held(one_at_a_time);
    memory_stream err;
    const std::string text = report();
    if (!write_output_files(&path, &text, 1, tool_output(LIBRARY), err.file())) throw_printed(err, LIBRARY);
}

std::vector<std::complex<double>> filter::response(const std::vector<double>& freqs, double fs, bool words) const {
    // Written as !(fs > 0) so that a NaN, for which every comparison is false, is refused as well.
    if (!(fs > 0) || !std::isfinite(fs)) throw error("fs: expected a positive sampling frequency, read " + shortest(fs));
    const lattice l = words ? word_lattice(d_->report) : exact_lattice(d_->report);
    finite_frequencies(freqs);
    std::vector<std::complex<double>> h;
    h.reserve(freqs.size());
    for (double f : freqs) {
        std::complex<double> a1, a2;
        branch_responses(l, angle_of(f, fs), a1, a2);
        // For the low-pass output, branches of 1 and 1 give 1 and branches of 1 and -1 give 0; for
        // the high-pass output the same pairs give 0 and 1.
        h.push_back(highpass() ? (a1 - a2) / 2.0 : (a1 + a2) / 2.0);
    }
    return h;
}

std::vector<double> filter::attenuation_db(const std::vector<double>& freqs, double fs, bool words) const {
    if (!(fs > 0) || !std::isfinite(fs)) throw error("fs: expected a positive sampling frequency, read " + shortest(fs));
    const lattice l = words ? word_lattice(d_->report) : exact_lattice(d_->report);
    finite_frequencies(freqs);
    std::vector<double> theta, attn(freqs.size());
    for (double f : freqs) theta.push_back(angle_of(f, fs));
    // The grid fills attn by pointer, so it already has its full size, one value per frequency in
    // the order given.
    attenuation_grid(l, highpass(), theta.data(), static_cast<int>(theta.size()), attn.data());
    return attn;
}

transfer filter::transfer_function(bool words) const {
    const lattice l = words ? word_lattice(d_->report) : exact_lattice(d_->report);
    // Qualified because inside this method the bare name means the method itself.
    wdf::transfer_function t;
    std::string why;
    // Not thrown: the caller gets b, a and the poles with the reason in the last field, while
    // zeros and sections are empty and the gain is 0. An empty reason marks a complete result.
    if (!transfer_of(l, highpass(), t, why)) return transfer{t.b, t.a, {}, t.poles, 0, {}, why};
    return transfer{t.b, t.a, t.zeros, t.poles, t.gain, t.sos, ""};
}

namespace {
// A scheme checked by the rules the programs hold a scheme to.
tolerance checked(const scheme& s, bool highpass) {
    if (s.highpass != highpass) throw error("scheme: expected the filter's response, read the other one");
    const double v[] = {s.fs, s.pass_edge, s.stop_edge, s.ripple_db, s.attenuation_db};
    for (double x : v)
        if (!std::isfinite(x)) throw error("scheme: expected finite numbers, read " + shortest(x));
    // All bounds are strict. At fs = 48000 a low-pass scheme with edges 8000 and 10000 passes, a
    // high-pass one needs them the other way round, and an edge at 24000 is refused.
    if (!(s.fs > 0 && s.pass_edge > 0 && s.stop_edge > 0 && s.pass_edge < s.fs / 2 && s.stop_edge < s.fs / 2 &&
          (highpass ? s.stop_edge < s.pass_edge : s.pass_edge < s.stop_edge) && s.ripple_db > 0 && s.attenuation_db > 0))
        throw error("scheme: expected both edges between 0 and fs/2 with the pass band on the response's side, "
                    "a positive ripple and attenuation");
    return tolerance_of(s);
}
}  // namespace

verdict filter::judge(const scheme& s) const {
    const tolerance t = checked(s, highpass());
    // Both lattices are measured with the same tolerance and grid, the exact gammas first, so the
    // second figures show what the words cost.
    return verdict{figures_of(measure(exact_lattice(d_->report), t, SCHEME_GRID_POINTS), t),
                   figures_of(measure(word_lattice(d_->report), t, SCHEME_GRID_POINTS), t)};
}
// The held scheme goes through the same checks as one given by the caller.
verdict filter::judge() const { return judge(held_scheme()); }

length_search filter::word_lengths(const scheme& s) const {
    const tolerance t = checked(s, highpass());
    const wdf::word_lengths w = lengths_that_meet(designed_values(d_->report), t, SCHEME_GRID_POINTS);
    length_search out{w.fewest, w.fewest_safe, {}};
    // `meeting` can have gaps: if 12 and 14 to 29 bits meet the scheme but 13 does not, fewest is
    // 12, fewest_safe is 14, and the list runs 12, 14, 15 and on. Index 0 is no length and is
    // skipped.
    for (int b = 1; b <= MAX_FRAC_BITS; ++b)
        if (w.meets[b]) out.meeting.push_back(b);
    return out;
}

filter filter::fewest_adders(const scheme& s, bool graph) const {
    const tolerance t = checked(s, highpass());
    chosen_words w{};
    // The search starts from words that already meet the scheme, so it fails when no length
    // provides any.
    if (!search_fewest_adders(d_->report, t, graph, w, nullptr))
        throw error("no word length up to 29 bits meets the scheme: there are no words to start the search from");
    auto d = fresh();
    // The chosen words go into a new report made from the old one; this filter keeps its own.
    chosen_report(d_->report, w, d->report);
    d->has_scheme = true;
    // The result holds the scheme it was searched for, not the one this filter held, so judge() on
    // it measures against `s`.
    d->scheme = t;
    d->answers = d_->answers;
    return filter(d);
}

}  // namespace wdf
