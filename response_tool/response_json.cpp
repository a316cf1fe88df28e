/*
 * Turns the collected results into the text of one JSON object by joining strings, without
 * measuring or judging beyond comparing the figures with the scheme. Small helpers each return a
 * complete JSON value, and the top-level function places them in a fixed order. Quantities that
 * were not asked for or do not exist become null instead of vanishing, so a script finds the same
 * keys each time; the export is the one optional member. The design and the optional parts are
 * reached through pointers that must stay valid during the call.
 */
#include "response_tool/response_json.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/json_value.h"
#include "common/messages.h"
#include "common/output_file.h"
#include "common/refusal.h"
#include "report/report_layout.h"

namespace wdf {

namespace {

// A number that is a float (the typed answers are held as floats) as the
// shortest text that reads back as it, so 0.1 stays 0.1; a computed figure
// to JSON_DIGITS significant digits, so that the platforms' maths libraries,
// which differ in the last bits, print the same text. JSON has no NaN or
// infinity, so those are null.
constexpr int JSON_DIGITS = 10;

std::string number(double v) {
    if (!std::isfinite(v)) return "null";
    char text[40];
    // The magnitude test comes first because converting a double beyond the range of float is
    // undefined; 3e38 lies just below the largest float. The float nearest 0.1, widened to
    // 0.10000000149..., converts back unchanged and takes the short form, whereas a computed
    // 3.0102999566398 does not and is printed as 3.010299957.
    if (std::fabs(v) < 3e38 && static_cast<double>(static_cast<float>(v)) == v)
        format_float(text, sizeof text, static_cast<float>(v));
    else
        std::snprintf(text, sizeof text, "%.*g", JSON_DIGITS, v);
    return text;
}

// Tells a value that was never set from one that is known: the number is not looked at when the
// flag is false.
std::string maybe(bool present, double v) { return present ? number(v) : "null"; }

std::string boolean(bool v) { return v ? "true" : "false"; }

// A name as JSON shows it: as printable() shows it (so always valid UTF-8,
// no control byte), quoted and escaped.
std::string string_value(const char* name) { return json_string(printable(name)); }

// The band figures need the edges and the verdict needs the whole scheme, but the crossover needs
// neither, so it is null only when it is not finite. The comparison is made even when nothing is
// judged; its result is then dropped.
std::string coefficient_set(const response_results& res, const achieved& a, double crossover) {
    const bool meets_it = meets(a, res.scheme);
    return "{\"pass_band_loss_db\": " + maybe(res.edges, a.pass_loss) +
           ", \"stop_band_attenuation_db\": " + maybe(res.edges, a.stop_attn) +
           ", \"meets_scheme\": " + (res.judged ? boolean(meets_it) : "null") +
           ", \"crossover_3db\": " + number(crossover) + "}";
}

std::string digits(const lattice_design& r, int bits, const digit_count& d) {
    // Zero bits means that no such length was found, so the counts would be meaningless zeros.
    if (bits == 0) return "null";
    std::string s = "{\"per_coefficient\": [";
    for (int i = 0; i < r.order; ++i) s += (i ? ", " : "") + std::to_string(d.per_coefficient[i]);
    return s + "], \"total\": " + std::to_string(d.total) + "}";
}

// A null pointer, the search not having been asked for, gives a plain null. A search that found
// nothing gives an object with null lengths and an empty list, so a script can tell the two apart.
std::string lengths(const lattice_design& r, const word_length_report* w) {
    if (!w) return "null";
    const auto bits = [](int b) { return b ? std::to_string(b) : std::string("null"); };
    std::string meeting = "[";
    // The text starts as a lone bracket, so a size above 1 means that a length is already listed
    // and a comma is due. Meeting lengths 5, 11 and 13 give [5, 11, 13].
    for (int b = 1; b <= MAX_FRAC_BITS; ++b)
        if (w->meets[b]) meeting += (meeting.size() > 1 ? ", " : "") + std::to_string(b);
    meeting += "]";
    return "{\n    \"fewest\": " + bits(w->fewest) + ",\n    \"fewest_digits\": " + digits(r, w->fewest, w->fewest_digits) +
           ",\n    \"fewest_safe\": " + bits(w->fewest_safe) +
           ",\n    \"safe_digits\": " + digits(r, w->fewest_safe, w->safe_digits) +
           ",\n    \"meeting_lengths\": " + meeting + "\n  }";
}

// The exported form, every number with 17 digits as in its CSV.
std::string transfer_member(const transfer_function& t, transfer_form form) {
    // Seventeen significant digits identify a double exactly, so the coefficients read back
    // unchanged, unlike the ten digits used for computed figures.
    const auto full = [](double v) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", v);
        return std::string(text);
    };
    const auto row = [&](const double* v, std::size_t n) {
        std::string s = "[";
        for (std::size_t k = 0; k < n; ++k) s += (k ? ", " : "") + full(v[k]);
        return s + "]";
    };
    const auto roots = [&](const std::vector<std::complex<double>>& z) {
        std::string s = "[";
        // JSON has no complex numbers, so each root becomes a pair of real and imaginary part: 0.5
        // - 0.25i is written as [0.5, -0.25].
        for (std::size_t k = 0; k < z.size(); ++k) s += (k ? ", [" : "[") + full(z[k].real()) + ", " + full(z[k].imag()) + "]";
        return s + "]";
    };
    std::string s = std::string("{\"form\": \"") + TRANSFER_FORM_NAMES[form] + "\", ";
    switch (form) {
        case FORM_SOS: {
            s += "\"sos\": [";
            // Each section is a row of six numbers, so the result is an array of arrays.
            for (std::size_t k = 0; k < t.sos.size(); ++k) s += (k ? ", " : "") + row(t.sos[k].data(), 6);
            s += "]";
            break;
        }
        case FORM_ZPK:
            s += "\"zeros\": " + roots(t.zeros) + ", \"poles\": " + roots(t.poles) + ", \"gain\": " + full(t.gain);
            break;
        case FORM_BA: s += "\"b\": " + row(t.b.data(), t.b.size()) + ", \"a\": " + row(t.a.data(), t.a.size()); break;
    }
    return s + "}";
}

}  // namespace

std::string json_text(const response_results& res) {
    const lattice_design& r = *res.r;
    const tolerance& t = res.scheme;
    std::string json = "{\n";
    json += "  \"report\": " + string_value(res.report) + ",\n";
    json += "  \"approximation\": " + string_value(approximation_of(r.filter_name)->title) + ",\n";
    json += std::string("  \"response\": \"") + (r.highpass ? "high-pass" : "low-pass") + "\",\n";
    json += "  \"order\": " + std::to_string(r.order) + ",\n";
    json += "  \"bits\": " + std::to_string(r.bits) + ",\n";
    json += std::string("  \"scheme\": {\"from\": \"") + (res.from_answers ? "answers" : "options") +
            "\", \"sampling_frequency\": " + number(t.freq_sampling) +
            ", \"pass_band_edge\": " + maybe(res.edges, t.freq_pass) +
            ", \"stop_band_edge\": " + maybe(res.edges, t.freq_stop) +
            ", \"pass_band_ripple_db\": " + maybe(res.judged, t.attn_pass) +
            ", \"stop_band_attenuation_db\": " + maybe(res.judged, t.attn_stop) + "},\n";
    json += "  \"exact_gammas\": " + coefficient_set(res, res.exact, res.crossover_exact) + ",\n";
    json += "  \"coefficient_words\": " + coefficient_set(res, res.words, res.crossover_words) + ",\n";
    json += "  \"min_bits\": " + lengths(r, res.lengths) + ",\n";
    // Carries its own trailing comma and must stay ahead of the status, which is always present
    // and closes the object without one.
    if (res.transfer) json += "  \"export\": " + transfer_member(*res.transfer, res.form) + ",\n";
    json += "  \"status\": " + std::to_string(res.status) + "\n}\n";
    return json;
}

}  // namespace wdf
