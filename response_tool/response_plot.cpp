#include "response_tool/response_plot.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "analysis/group_delay.h"
#include "common/messages.h"
#include "common/output_file.h"
#include "common/refusal.h"

namespace wdf {

namespace {

constexpr int PLOT_POINTS = 1024;

// The frequencies a panel spans and where its curves are evaluated: evenly
// spaced, or evenly on a logarithmic scale.
struct axis {
    double lo, hi;
    bool log;

    double at(int k) const {
        if (k >= PLOT_POINTS) return hi;
        const double u = static_cast<double>(k) / PLOT_POINTS;
        return log ? lo * std::pow(hi / lo, u) : lo + (hi - lo) * u;
    }

    double fraction(double f) const {
        const double u = log ? std::log(f / lo) / std::log(hi / lo) : (f - lo) / (hi - lo);
        return std::fmin(std::fmax(u, 0.0), 1.0);
    }
};

// A logarithmic axis starts at the power of ten a decade below the lowest
// band edge (below a hundredth of half the sampling frequency without
// edges), so the lowest band shows whole.
double log_axis_start(const plot_data& p) {
    const double nyquist = p.scheme.freq_sampling / 2;
    const double lowest = p.edges ? std::fmin(p.scheme.freq_pass, p.scheme.freq_stop) : nyquist / 100;
    return std::pow(10.0, std::floor(std::log10(lowest)) - 1);
}

axis full_axis(const plot_data& p) {
    const double nyquist = p.scheme.freq_sampling / 2;
    return p.log_freq ? axis{log_axis_start(p), nyquist, true} : axis{0, nyquist, false};
}

axis pass_axis(const plot_data& p) {
    const band b = pass_band(p.scheme);
    const double lo = p.log_freq && b.lo <= 0 ? log_axis_start(p) : b.lo;
    return axis{lo, b.hi, p.log_freq};
}

// One set's values at every point of an axis.
struct curve {
    double v[PLOT_POINTS + 1];
};

// Set 0 the exact gammas, 1 the words, 2 the second report's words: one
// lattice's, or a chain's cascade.
void attenuation_curve(const plot_data& p, int set, const axis& x, curve& c) {
    double freq[PLOT_POINTS + 1], theta[PLOT_POINTS + 1];
    for (int k = 0; k <= PLOT_POINTS; ++k) freq[k] = x.at(k);
    if (p.chain && set < 2) {
        cascade_attenuation(set == 0 ? p.chain->exact : p.chain->words, p.chain->rates, freq, PLOT_POINTS + 1, c.v);
        return;
    }
    const lattice& l = *(set == 0 ? p.exact : set == 1 ? p.words : p.against);
    for (int k = 0; k <= PLOT_POINTS; ++k) theta[k] = angle_of(freq[k], p.scheme.freq_sampling);
    attenuation_grid(l, p.scheme.highpass, theta, PLOT_POINTS + 1, c.v);
}

// In samples of the plot's rate: a chain's stages' delays, each in its own
// samples, scaled to the high rate's.
void delay_curve(const plot_data& p, int set, const axis& x, curve& c) {
    for (int k = 0; k <= PLOT_POINTS; ++k) {
        if (!p.chain) {
            c.v[k] = group_delay(*(set == 0 ? p.exact : p.words), angle_of(x.at(k), p.scheme.freq_sampling));
            continue;
        }
        c.v[k] = 0;
        const std::vector<lattice>& stages = set == 0 ? p.chain->exact : p.chain->words;
        for (std::size_t i = 0; i < stages.size(); ++i)
            c.v[k] += group_delay(stages[i], angle_of(x.at(k), p.chain->rates[i])) * p.scheme.freq_sampling /
                      p.chain->rates[i];
    }
}

// A panel: frequency to x, a value to y between the values at its top and
// bottom edges (0 dB at the top of an attenuation panel), clamped to it.
struct panel {
    const char* id;
    double left, top, width, height;
    axis x;
    double v_top, v_bottom;

    double px(double f) const { return left + width * x.fraction(f); }
    double py(double v) const {
        const double u = (v - v_top) / (v_bottom - v_top);
        return top + height * std::fmin(std::fmax(u, 0.0), 1.0);
    }
    double bottom() const { return top + height; }
};

// The value axis's labels, in pixels of the 12-pixel font: a tick label
// ends TICK_GAP left of the panel, each character at most DIGIT_WIDTH wide;
// the turned axis label keeps LABEL_GAP from the widest of them.
constexpr double TICK_GAP = 6;
constexpr double DIGIT_WIDTH = 7;
constexpr double LABEL_GAP = 6;
constexpr double LABEL_DESCENT = 3;
constexpr double LABEL_LEFTMOST = 12;

constexpr const char* EXACT_COLOUR = "#1f5fbf";
constexpr const char* WORDS_COLOUR = "#e08a00";
// Drawn over the exact curve and dashed, so both show where they coincide.
constexpr const char* WORDS_DASH = "6 4";
// The words of a second report (--against), dotted over both.
constexpr const char* AGAINST_COLOUR = "#2a9d3a";
constexpr const char* AGAINST_DASH = "2 3";

void svg_frequency_ticks(std::FILE* f, const panel& pn) {
    const auto tick = [&](double freq) {
        std::fprintf(f, "<line x1=\"%.2f\" y1=\"%g\" x2=\"%.2f\" y2=\"%g\" stroke=\"#ddd\"/>\n", pn.px(freq), pn.top,
                     pn.px(freq), pn.bottom());
        std::fprintf(f, "<text x=\"%.2f\" y=\"%g\" text-anchor=\"middle\">%g</text>\n", pn.px(freq), pn.bottom() + 18,
                     freq);
    };
    const double slack = 1e-9 * (pn.x.hi - pn.x.lo);
    if (pn.x.log) {
        // 1, 2 and 5 of every decade the axis spans.
        const int first = static_cast<int>(std::floor(std::log10(pn.x.lo)));
        const int last = static_cast<int>(std::ceil(std::log10(pn.x.hi)));
        for (int e = first; e <= last; ++e)
            for (double m : {1.0, 2.0, 5.0}) {
                const double freq = m * std::pow(10.0, e);
                if (freq >= pn.x.lo * (1 - 1e-9) && freq <= pn.x.hi + slack) tick(freq);
            }
        return;
    }
    const double step = tick_step(pn.x.lo, pn.x.hi, 10);
    for (double k = std::ceil(pn.x.lo / step - 1e-9); k * step <= pn.x.hi + slack; ++k) tick(k == 0 ? 0 : k * step);
}

// A tick's value as %g writes it, the exponent without its leading zero
// ("5e-9", not "5e-09").
std::string tick_text(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    std::string t = text;
    const std::size_t e = t.find("e-0") != std::string::npos ? t.find("e-0") : t.find("e+0");
    if (e != std::string::npos && e + 3 < t.size()) t.erase(e + 2, 1);
    return t;
}

// The value ticks and their labels; the characters of the widest label.
int svg_value_ticks(std::FILE* f, const panel& pn) {
    const double lo = std::fmin(pn.v_top, pn.v_bottom), hi = std::fmax(pn.v_top, pn.v_bottom);
    const double step = tick_step(lo, hi, 8);
    std::size_t widest = 0;
    // Counted from the range and the step: at most nine lines.
    for (double k = std::ceil(lo / step - 1e-9); k * step <= hi + 1e-9 * (hi - lo); ++k) {
        const double v = k == 0 ? 0 : k * step;  // never "-0"
        const std::string text = tick_text(v);
        widest = std::max(widest, text.size());
        std::fprintf(f, "<line x1=\"%g\" y1=\"%.2f\" x2=\"%g\" y2=\"%.2f\" stroke=\"#ddd\"/>\n", pn.left, pn.py(v),
                     pn.left + pn.width, pn.py(v));
        std::fprintf(f, "<text x=\"%g\" y=\"%.2f\" text-anchor=\"end\">%s</text>\n", pn.left - TICK_GAP,
                     pn.py(v) + 4, text.c_str());
    }
    return static_cast<int>(widest);
}

void svg_frame(std::FILE* f, const panel& pn, const char* value_label, double fs) {
    svg_frequency_ticks(f, pn);
    const int widest = svg_value_ticks(f, pn);
    // The axis label, turned, clear of the widest tick label: its glyphs
    // reach LABEL_DESCENT to the right of its baseline.
    const double label_x = std::fmax(LABEL_LEFTMOST, pn.left - TICK_GAP - DIGIT_WIDTH * widest - LABEL_GAP - LABEL_DESCENT);
    std::fprintf(f, "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" fill=\"none\" stroke=\"black\"/>\n", pn.left,
                 pn.top, pn.width, pn.height);
    std::fprintf(f, "<text x=\"%g\" y=\"%g\" text-anchor=\"middle\">Frequency (sampling frequency %g)</text>\n",
                 pn.left + pn.width / 2, pn.bottom() + 36, fs);
    std::fprintf(f, "<text transform=\"translate(%g %g) rotate(-90)\" text-anchor=\"middle\">%s</text>\n", label_x,
                 pn.top + pn.height / 2, value_label);
}

// Where a curve leaves the panel (beyond its top or bottom value) and where
// it comes back: a small triangle on the edge, pointing out, titled with
// the edge's value. The curve itself stops at the edge, never runs along it.
std::string leaves_mark(const panel& pn, double x, bool beyond_bottom, const char* colour, double edge) {
    const double y = beyond_bottom ? pn.bottom() : pn.top, d = beyond_bottom ? 7 : -7;
    char mark[256];
    std::snprintf(mark, sizeof mark,
                  "<polygon class=\"off-panel\" points=\"%.2f,%.2f %.2f,%.2f %.2f,%.2f\" fill=\"%s\">"
                  "<title>beyond %g</title></polygon>\n",
                  x - 4, y - d, x + 4, y - d, x, y, colour, edge);
    return mark;
}

const char* curve_colour(int set) { return set == 0 ? EXACT_COLOUR : set == 1 ? WORDS_COLOUR : AGAINST_COLOUR; }

// `set`: 0 the exact gammas, 1 the words, 2 the words of --against.
void svg_curve(std::FILE* f, const panel& pn, const curve& c, int set) {
    const double lo = std::fmin(pn.v_top, pn.v_bottom), hi = std::fmax(pn.v_top, pn.v_bottom);
    const double bottom_value = pn.v_bottom, top_value = pn.v_top;
    const char* colour = curve_colour(set);
    std::string marks;
    bool open = false;
    const auto start = [&] {
        std::fprintf(f, "<polyline fill=\"none\" stroke=\"%s\" stroke-width=\"%s\"%s%s%s points=\"", colour,
                     set == 0 ? "2.5" : "1.5", set > 0 ? " stroke-dasharray=\"" : "",
                     set == 1 ? WORDS_DASH : set == 2 ? AGAINST_DASH : "", set > 0 ? "\"" : "");
        open = true;
    };
    const auto finish = [&] {
        if (open) std::fprintf(f, "\"/>\n");
        open = false;
    };
    // The value's side of the panel: -1 beyond the top value, 1 beyond the
    // bottom one, 0 within. A value off an edge by rounding alone (a lossless
    // lattice's loss of -1e-16 dB at a pass band peak) is on the edge: the
    // last bits of the arithmetic must not decide where a curve is drawn.
    const double slack = 1e-9 * (hi - lo);
    const auto side = [&](double v) {
        return v < lo - slack ? (lo == pn.v_top ? -1 : 1) : v > hi + slack ? (hi == pn.v_top ? -1 : 1) : 0;
    };
    double last_v = 0, last_f = 0;
    bool have_last = false;
    for (int k = 0; k <= PLOT_POINTS; ++k) {
        const double v = c.v[k], freq = pn.x.at(k);
        if (!std::isfinite(v)) continue;
        const int now = side(v);
        if (have_last) {
            const int before = side(last_v);
            if (before != now) {
                // The crossing of the edge between the two points, on the
                // frequency axis as drawn.
                const double edge = (before != 0 ? before : now) > 0 ? bottom_value : top_value;
                const double u = (edge - last_v) / (v - last_v);
                const double x = pn.px(last_f) + u * (pn.px(freq) - pn.px(last_f));
                if (before == 0) {
                    std::fprintf(f, "%.2f,%.2f ", x, pn.py(edge));
                    finish();
                } else {
                    start();
                    std::fprintf(f, "%.2f,%.2f ", x, pn.py(edge));
                }
                marks += leaves_mark(pn, x, (before != 0 ? before : now) > 0, colour, edge);
            }
        } else if (now == 0) {
            start();
        }
        if (now == 0) std::fprintf(f, "%.2f,%.2f ", pn.px(freq), pn.py(std::fmin(hi, std::fmax(lo, v))));
        last_v = v;
        last_f = freq;
        have_last = true;
    }
    finish();
    std::fputs(marks.c_str(), f);
}

// A shaded region of the panel between two frequencies and two values.
void svg_forbidden(std::FILE* f, const panel& pn, double f0, double f1, double v0, double v1, const char* title,
                   double figure) {
    const double y0 = std::fmin(pn.py(v0), pn.py(v1)), y1 = std::fmax(pn.py(v0), pn.py(v1));
    std::fprintf(f, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"#f4b6b6\" "
                    "fill-opacity=\"0.6\"><title>%s %g dB</title></rect>\n",
                 pn.px(f0), y0, pn.px(f1) - pn.px(f0), y1 - y0, title, figure);
}

// The smallest attenuation of a curve over the stop band.
double stop_band_least(const curve& c, const panel& pn, const plot_data& p) {
    std::vector<band> bands;
    if (p.chain)
        for (const frequency_band& b : p.chain->folding) bands.push_back(band{b.low, b.high});
    else
        bands.push_back(stop_band(p.scheme));
    double least = HUGE_VAL;
    for (int k = 0; k <= PLOT_POINTS; ++k) {
        const double freq = pn.x.at(k);
        for (const band& stop : bands)
            if (freq >= stop.lo && freq <= stop.hi && std::isfinite(c.v[k])) least = std::fmin(least, c.v[k]);
    }
    return least;
}

void svg_attenuation_panel(std::FILE* f, panel pn, const plot_data& p) {
    const tolerance& t = p.scheme;
    curve sets[3]{};
    const int count = p.against ? 3 : 2;
    for (int k = 0; k < count; ++k) attenuation_curve(p, k, pn.x, sets[k]);
    // The axis reaches past the stop band's least attenuation of every
    // curve, so its peaks show however far beyond the figure asked they lie;
    // the zeros between them leave the panel, marked where they do.
    if (p.edges)
        for (int k = 0; k < count; ++k) {
            const double least = stop_band_least(sets[k], pn, p);
            if (std::isfinite(least)) pn.v_bottom = std::fmax(pn.v_bottom, 10 * std::ceil((least + 20) / 10));
        }
    pn.v_bottom = std::fmin(pn.v_bottom, MAX_PLOT_ATTEN + 30);
    std::fprintf(f, "<g id=\"%s\">\n", pn.id);
    if (p.judged) {
        // The forbidden regions: loss above the ripple in the pass band,
        // attenuation below the figure asked in the stop band.
        const band pass = pass_band(t), stop = stop_band(t);
        svg_forbidden(f, pn, pass.lo, pass.hi, t.attn_pass, pn.v_bottom, MASK_PASS, t.attn_pass);
        if (p.chain)
            for (const frequency_band& b : p.chain->folding)
                svg_forbidden(f, pn, b.low, b.high, 0, t.attn_stop, MASK_ALIAS, t.attn_stop);
        else
            svg_forbidden(f, pn, stop.lo, stop.hi, 0, t.attn_stop, MASK_STOP, t.attn_stop);
    } else if (p.edges) {
        for (double e : {t.freq_pass, t.freq_stop})
            std::fprintf(f, "<line x1=\"%.2f\" y1=\"%g\" x2=\"%.2f\" y2=\"%g\" stroke=\"#c44\" "
                            "stroke-dasharray=\"4 3\"/>\n", pn.px(e), pn.top, pn.px(e), pn.bottom());
    }
    svg_frame(f, pn, AXIS_ATTENUATION, t.freq_sampling);
    for (int k = 0; k < count; ++k) svg_curve(f, pn, sets[k], k);
    std::fprintf(f, "</g>\n");
}

// The pass band's loss on a scale fitted to the ripple (to the exact
// gammas' largest loss where no ripple was given), with the ripple's mask.
// A loss far inside the mask (below a tenth of the ripple) would be a flat
// line on that scale: the scale is fitted to the loss then, and a note in
// the panel names the ripple allowed below it.
void svg_pass_panel(std::FILE* f, panel pn, const plot_data& p) {
    curve sets[3]{};
    const int count = p.against ? 3 : 2;
    for (int k = 0; k < count; ++k) attenuation_curve(p, k, pn.x, sets[k]);
    double largest = 0;
    for (int k = 0; k < count; ++k)
        for (int i = 0; i <= PLOT_POINTS; ++i)
            if (std::isfinite(sets[k].v[i])) largest = std::fmax(largest, sets[k].v[i]);
    double exact_largest = 0;
    for (int i = 0; i <= PLOT_POINTS; ++i) exact_largest = std::fmax(exact_largest, sets[0].v[i]);
    const bool far_inside = p.judged && largest < p.scheme.attn_pass / 10;
    double fitted = !p.judged ? exact_largest : far_inside ? largest : p.scheme.attn_pass;
    fitted = std::fmax(1.5 * fitted, 1e-12);
    const double step = tick_step(0, fitted, 6);
    pn.v_top = 0;
    pn.v_bottom = std::ceil(fitted / step - 1e-9) * step;
    std::fprintf(f, "<g id=\"%s\">\n", pn.id);
    if (p.judged && !far_inside)
        svg_forbidden(f, pn, pn.x.lo, pn.x.hi, p.scheme.attn_pass, pn.v_bottom, MASK_PASS, p.scheme.attn_pass);
    svg_frame(f, pn, AXIS_PASS_LOSS, p.scheme.freq_sampling);
    for (int k = 0; k < count; ++k) svg_curve(f, pn, sets[k], k);
    if (far_inside)
        std::fprintf(f, "<text class=\"mask-below\" x=\"%g\" y=\"%g\" text-anchor=\"end\" fill=\"#b33\">"
                        "loss allowed up to %g dB, below this scale</text>\n",
                     pn.left + pn.width - 8, pn.bottom() - 8, p.scheme.attn_pass);
    std::fprintf(f, "</g>\n");
}

void svg_delay_panel(std::FILE* f, panel pn, const plot_data& p) {
    curve exact{}, words{};
    delay_curve(p, 0, pn.x, exact);
    delay_curve(p, 1, pn.x, words);
    double lo = exact.v[0], hi = exact.v[0];
    for (const curve* c : {&exact, &words})
        for (int k = 0; k <= PLOT_POINTS; ++k) lo = std::fmin(lo, c->v[k]), hi = std::fmax(hi, c->v[k]);
    const double pad = hi - lo > 1e-6 * std::fmax(1.0, hi) ? 0.05 * (hi - lo) : 0.5;
    const double step = tick_step(lo - pad, hi + pad, 6);
    pn.v_top = std::ceil((hi + pad) / step - 1e-9) * step;
    pn.v_bottom = std::floor((lo - pad) / step + 1e-9) * step;
    if (lo >= 0) pn.v_bottom = std::fmax(pn.v_bottom, 0.0);  // a delay axis below 0 only for a negative delay
    std::fprintf(f, "<g id=\"%s\">\n", pn.id);
    svg_frame(f, pn, AXIS_GROUP_DELAY, p.scheme.freq_sampling);
    svg_curve(f, pn, exact, 0);
    svg_curve(f, pn, words, 1);
    std::fprintf(f, "</g>\n");
}

// What the scheme asks, in the user's terms, for the legend.
void scheme_text(char* out, int size, const plot_data& p) {
    const tolerance& t = p.scheme;
    const band pass = pass_band(t), stop = stop_band(t);
    if (p.chain && p.judged)
        std::snprintf(out, static_cast<std::size_t>(size), LEGEND_CHAIN, pass.lo, pass.hi, t.attn_pass,
                      t.freq_stop + t.freq_pass, t.freq_pass, t.attn_stop);
    else if (p.judged)
        std::snprintf(out, static_cast<std::size_t>(size), LEGEND_SCHEME, pass.lo, pass.hi, t.attn_pass, stop.lo,
                      stop.hi, t.attn_stop);
    else if (p.edges)
        std::snprintf(out, static_cast<std::size_t>(size), LEGEND_EDGES, pass.lo, pass.hi, stop.lo, stop.hi);
    else
        std::snprintf(out, static_cast<std::size_t>(size), "%s", LEGEND_NO_EDGES);
}

// Text as XML character data, fit for an element or an attribute.
std::string xml_text(const std::string& text) {
    std::string out;
    for (const char ch : text) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += ch;
        }
    }
    return out;
}

void svg_legend(std::FILE* f, const plot_data& p, double left) {
    const double y = 44;
    std::fprintf(f, "<g id=\"legend\">\n");
    std::fprintf(f, "<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"%s\" stroke-width=\"2.5\"/>"
                    "<text x=\"%g\" y=\"%g\">exact gammas</text>\n",
                 left, y, left + 30, y, EXACT_COLOUR, left + 36, y + 4);
    // A chain's stages each have their own length: their words alone.
    const std::string words = p.chain ? std::string("coefficient words") : std::to_string(p.bits) + "-bit coefficient words";
    std::fprintf(f, "<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"%s\" stroke-width=\"1.5\" "
                    "stroke-dasharray=\"%s\"/><text x=\"%g\" y=\"%g\">%s</text>\n",
                 left + 150, y, left + 180, y, WORDS_COLOUR, WORDS_DASH, left + 186, y + 4, words.c_str());
    double next = left + 360;
    if (p.against) {
        std::fprintf(f, "<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"%s\" stroke-width=\"1.5\" "
                        "stroke-dasharray=\"%s\"/><text x=\"%g\" y=\"%g\">%d-bit words of %s</text>\n",
                     next, y, next + 30, y, AGAINST_COLOUR, AGAINST_DASH, next + 36, y + 4, p.against_bits,
                     xml_text(printable(p.against_name)).c_str());
        next += 210;
    }
    if (p.judged)
        std::fprintf(f, "<rect x=\"%g\" y=\"%g\" width=\"30\" height=\"10\" fill=\"#f4b6b6\" fill-opacity=\"0.6\"/>"
                        "<text x=\"%g\" y=\"%g\">outside the scheme</text>\n",
                     next, y - 5, next + 36, y + 4);
    char text[256];
    scheme_text(text, sizeof text, p);
    std::fprintf(f, "<text x=\"%g\" y=\"%g\">%s</text>\n", left, y + 22, text);
    std::fprintf(f, "</g>\n");
}

}  // namespace

double tick_step(double lo, double hi, int most) {
    const double span = hi - lo;
    if (!(span > 0)) return 1;
    double step = std::pow(10.0, std::floor(std::log10(span / most)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (span / (m * step) <= most * (1 + 1e-9)) return m * step;
    }
    return 10 * step;
}

void format_fixed(char* out, int size, double value, int decimals) {
    // A value that is not a number (the group delay where the output is
    // zero, or of a gamma of magnitude 1) is an empty cell.
    if (!std::isfinite(value)) {
        if (size > 0) out[0] = '\0';
        return;
    }
    std::snprintf(out, static_cast<std::size_t>(size), "%.*f", decimals, value);
    // A value that rounds to zero is written without a sign.
    if (out[0] == '-' && std::strspn(out + 1, "0.") == std::strlen(out + 1))
        std::memmove(out, out + 1, std::strlen(out));
}

void print_csv(std::FILE* f, const plot_data& p) {
    const axis x = full_axis(p);
    curve exact{}, words{}, exact_delay{}, words_delay{};
    attenuation_curve(p, 0, x, exact);
    attenuation_curve(p, 1, x, words);
    delay_curve(p, 0, x, exact_delay);
    delay_curve(p, 1, x, words_delay);
    std::fprintf(f, "frequency (unit of the sampling frequency),exact attenuation (dB),words attenuation (dB),"
                    "exact group delay (samples),words group delay (samples)\n");
    for (int k = 0; k <= PLOT_POINTS; ++k) {
        char cells[4][48];
        format_fixed(cells[0], sizeof cells[0], exact.v[k], 6);
        format_fixed(cells[1], sizeof cells[1], words.v[k], 6);
        format_fixed(cells[2], sizeof cells[2], exact_delay.v[k], 6);
        format_fixed(cells[3], sizeof cells[3], words_delay.v[k], 6);
        std::fprintf(f, "%.9g,%s,%s,%s,%s\n", x.at(k), cells[0], cells[1], cells[2], cells[3]);
    }
}

void print_svg(std::FILE* f, const plot_data& p) {
    const double left = 70, width = 710, gap = 64;
    panel main{"attenuation", left, 90, width, 300, full_axis(p), 0, 0};
    main.v_bottom = p.judged ? 10 * std::ceil((p.scheme.attn_stop + 30) / 10) : 120;
    double next_top = main.bottom() + gap;
    const bool pass_panel = p.edges, delay_panel = p.edges && p.group_delay;
    const panel pass{"pass-band", left, next_top, width, 180, pass_axis(p), 0, 1};
    if (pass_panel) next_top = pass.bottom() + gap;
    const panel delay{"group-delay", left, next_top, width, 180, pass_axis(p), 1, 0};
    if (delay_panel) next_top = delay.bottom() + gap;
    std::fprintf(f, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"%g\" font-family=\"sans-serif\" "
                    "font-size=\"12\">\n", next_top - gap + 50);
    std::fprintf(f, "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n");
    if (p.chain)
        std::fprintf(f, "<text x=\"%g\" y=\"22\" font-size=\"15\">%s</text>\n", left, TITLE_CHAIN);
    else
        std::fprintf(f, "<text x=\"%g\" y=\"22\" font-size=\"15\">Attenuation of the %s output</text>\n", left,
                     p.scheme.highpass ? WRITTEN_HIGHPASS : WRITTEN_LOWPASS);
    svg_legend(f, p, left);
    svg_attenuation_panel(f, main, p);
    if (pass_panel) svg_pass_panel(f, pass, p);
    if (delay_panel) svg_delay_panel(f, delay, p);
    std::fprintf(f, "</svg>\n");
}

}  // namespace wdf
