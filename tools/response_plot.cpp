/*
 * Draws the attenuation of the exact and the word-length lattice over 0 to half the sampling
 * frequency, as an SVG picture or as CSV rows. Both writers open the file, sample the curves on
 * one shared frequency grid, print, and hand the stream to one closing function that decides
 * success. Single prints go unchecked because a stream remembers its write errors until it is
 * closed. The curve buffers are static, so two plots must not be written at the same time.
 */
#include "tools/response_plot.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "common/messages.h"
#include "common/refusal.h"

namespace wdf {

namespace {

// Intervals, not samples: both ends are included, so a curve has 1025 values.
constexpr int PLOT_POINTS = 1024;

// Opening for writing empties an existing file at once. On failure the reason is reported here and
// the caller just returns.
std::FILE* open_output(const char* path, std::FILE* err) {
    std::FILE* f = std::fopen(path, "w");
    if (!f) report_error(err, RESPONSE_PROGRAM, MSG_CANNOT_WRITE, path, std::strerror(errno));
    return f;
}

// The system's reason for the first failure: of a write, of the last flush
// (a full device fails only there), or of the close.
bool close_output(std::FILE* f, const char* path, std::FILE* err) {
    // Cleared so that an old error is not reported as this file's. EIO stands in when a failure
    // leaves no reason behind.
    errno = 0;
    int error = 0;
    if (std::fflush(f) != 0 || std::ferror(f)) error = errno ? errno : EIO;
    // The stream is closed even after a failed flush, so it is never leaked, but a close error
    // does not replace the earlier one.
    if (std::fclose(f) != 0 && error == 0) error = errno ? errno : EIO;
    if (error != 0) {
        report_error(err, RESPONSE_PROGRAM, MSG_CANNOT_WRITE, path, std::strerror(error));
        return false;
    }
    return true;
}

// With a sampling frequency of 8000, k = 256 gives 4000 * 256 / 1024 = 1000, and k = PLOT_POINTS
// gives exactly 4000.
double plot_frequency(const plot_data& p, int k) { return p.scheme.freq_sampling / 2 * k / PLOT_POINTS; }

// The attenuation at every plot frequency, k = 0 .. PLOT_POINTS.
struct curve {
    double db[PLOT_POINTS + 1];
};

// The angles come from plot_frequency, so db[k] belongs to the frequency that the writers print or
// draw for the same k.
void attenuation_curve(const lattice& l, const plot_data& p, curve& c) {
    double theta[PLOT_POINTS + 1];
    for (int k = 0; k <= PLOT_POINTS; ++k) theta[k] = angle_of(plot_frequency(p, k), p.scheme.freq_sampling);
    attenuation_grid(l, p.scheme.highpass, theta, PLOT_POINTS + 1, c.db);
}

// The plot area and its scales: frequency to x, dB to y (0 dB at the top).
struct frame {
    double W = 800, H = 480, left = 70, right = 20, top = 40, bottom = 60;
    double pw = W - left - right, ph = H - top - bottom;
    // These two have no default and must be set before x() or y() is called, since both divide by
    // them.
    double nyq, top_db;
    double x(double freq) const { return left + pw * freq / nyq; }
    // Values are clamped to 0 .. top_db, so an infinite attenuation at a zero of the response
    // lands on the bottom edge. With top_db = 100, 50 dB gives 40 + 380 * 50 / 100 = 230.
    double y(double db) const { return top + ph * std::fmin(std::fmax(db, 0.0), top_db) / top_db; }
};

void svg_mask(std::FILE* f, const frame& fr, const plot_data& p) {
    const tolerance& t = p.scheme;
    if (p.judged) {
        // The forbidden regions: loss above the ripple in the pass band,
        // attenuation below the figure asked in the stop band.
        const band pass = pass_band(t), stop = stop_band(t);
        // SVG's y grows downward and so does attenuation here: the pass-band region runs from its
        // limit down to the bottom edge, the stop-band region from the top edge down to its limit.
        std::fprintf(f, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"#f4b6b6\" "
                        "fill-opacity=\"0.6\"><title>pass band: loss above %g dB</title></rect>\n",
                     fr.x(pass.lo), fr.y(t.attn_pass), fr.x(pass.hi) - fr.x(pass.lo), fr.y(fr.top_db) - fr.y(t.attn_pass),
                     t.attn_pass);
        std::fprintf(f, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"#f4b6b6\" "
                        "fill-opacity=\"0.6\"><title>stop band: attenuation below %g dB</title></rect>\n",
                     fr.x(stop.lo), fr.y(0), fr.x(stop.hi) - fr.x(stop.lo), fr.y(t.attn_stop) - fr.y(0), t.attn_stop);
    } else if (p.edges) {
        // Without figures there is no region to shade, so the two edges are marked as dashed lines
        // over the full height.
        for (double e : {t.freq_pass, t.freq_stop})
            std::fprintf(f, "<line x1=\"%.2f\" y1=\"%g\" x2=\"%.2f\" y2=\"%g\" stroke=\"#c44\" "
                            "stroke-dasharray=\"4 3\"/>\n", fr.x(e), fr.top, fr.x(e), fr.top + fr.ph);
    }
}

void svg_axes(std::FILE* f, const frame& fr, double fs) {
    for (int k = 0; k <= 10; ++k) {
        const double freq = fr.nyq * k / 10;
        std::fprintf(f, "<line x1=\"%.2f\" y1=\"%g\" x2=\"%.2f\" y2=\"%g\" stroke=\"#ddd\"/>\n", fr.x(freq), fr.top,
                     fr.x(freq), fr.top + fr.ph);
        std::fprintf(f, "<text x=\"%.2f\" y=\"%g\" text-anchor=\"middle\">%g</text>\n", fr.x(freq), fr.top + fr.ph + 18,
                     freq);
    }
    // Counted, not stepped until past the top: the attenuation asked is
    // bounded, so the lines are too (at most 52).
    const double db_step = fr.top_db > 150 ? 20 : 10;
    const int db_lines = static_cast<int>(fr.top_db / db_step);
    for (int line = 0; line <= db_lines; ++line) {
        const double db = line * db_step;
        std::fprintf(f, "<line x1=\"%g\" y1=\"%.2f\" x2=\"%g\" y2=\"%.2f\" stroke=\"#ddd\"/>\n", fr.left, fr.y(db),
                     fr.left + fr.pw, fr.y(db));
        std::fprintf(f, "<text x=\"%g\" y=\"%.2f\" text-anchor=\"end\">%g</text>\n", fr.left - 6, fr.y(db) + 4, db);
    }
    std::fprintf(f, "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" fill=\"none\" stroke=\"black\"/>\n", fr.left,
                 fr.top, fr.pw, fr.ph);
    std::fprintf(f, "<text x=\"%g\" y=\"%g\" text-anchor=\"middle\">Frequency (sampling frequency %g)</text>\n",
                 fr.left + fr.pw / 2, fr.H - 18, fs);
    std::fprintf(f, "<text transform=\"translate(18 %g) rotate(-90)\" text-anchor=\"middle\">Attenuation (dB)"
                    "</text>\n", fr.top + fr.ph / 2);
}

void svg_curves(std::FILE* f, const frame& fr, const plot_data& p) {
    const lattice* sets[] = {p.exact, p.words};
    const char* colours[] = {"#1f5fbf", "#e08a00"};
    // One buffer serves both curves, because each is printed before the next is computed.
    static curve attn;
    for (int c = 0; c < 2; ++c) {
        attenuation_curve(*sets[c], p, attn);
        std::fprintf(f, "<polyline fill=\"none\" stroke=\"%s\" stroke-width=\"1.5\" points=\"", colours[c]);
        for (int k = 0; k <= PLOT_POINTS; ++k)
            std::fprintf(f, "%.2f,%.2f ", fr.x(plot_frequency(p, k)), fr.y(attn.db[k]));
        std::fprintf(f, "\"/>\n");
    }
    // The legend's left end is measured back from the right edge of the plot area: 70 + 710 - 190
    // = 590. Its entries use the same colour indices as the curves.
    const double lx = fr.left + fr.pw - 190;
    std::fprintf(f, "<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"%s\" stroke-width=\"2\"/>"
                    "<text x=\"%g\" y=\"%g\">exact gammas</text>\n",
                 lx, fr.top + 16, lx + 25, fr.top + 16, colours[0], lx + 30, fr.top + 20);
    std::fprintf(f, "<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"%s\" stroke-width=\"2\"/>"
                    "<text x=\"%g\" y=\"%g\">%d-bit coefficient words</text>\n",
                 lx, fr.top + 34, lx + 25, fr.top + 34, colours[1], lx + 30, fr.top + 38, p.bits);
}

}  // namespace

bool write_csv(const char* path, const plot_data& p, std::FILE* err) {
    std::FILE* f = open_output(path, err);
    if (!f) return false;
    // Two buffers here, since each row needs both curves at once. The values are written
    // unclamped, unlike those in the picture.
    static curve exact, words;
    attenuation_curve(*p.exact, p, exact);
    attenuation_curve(*p.words, p, words);
    std::fprintf(f, "frequency,exact_db,words_db\n");
    for (int k = 0; k <= PLOT_POINTS; ++k)
        std::fprintf(f, "%.9g,%.6f,%.6f\n", plot_frequency(p, k), exact.db[k], words.db[k]);
    return close_output(f, path, err);
}

bool write_svg(const char* path, const plot_data& p, std::FILE* err) {
    std::FILE* f = open_output(path, err);
    if (!f) return false;
    frame fr;
    fr.nyq = p.scheme.freq_sampling / 2;
    // Rounded up to a multiple of 10 with at least 30 dB of room beyond the attenuation asked: 45
    // dB gives 10 * ceil(7.5) = 80. Without figures the scale is fixed at 120 dB.
    fr.top_db = p.judged ? 10 * std::ceil((p.scheme.attn_stop + 30) / 10) : 120;
    std::fprintf(f, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%g\" height=\"%g\" font-family=\"sans-serif\" "
                    "font-size=\"12\">\n", fr.W, fr.H);
    std::fprintf(f, "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n");
    std::fprintf(f, "<text x=\"%g\" y=\"22\" font-size=\"15\">Attenuation of the %s output</text>\n", fr.left,
                 p.scheme.highpass ? "high-pass" : "low-pass");
    // SVG paints in document order, so the shaded regions come first and the grid and curves stay
    // visible over them.
    svg_mask(f, fr, p);
    svg_axes(f, fr, p.scheme.freq_sampling);
    svg_curves(f, fr, p);
    std::fprintf(f, "</svg>\n");
    return close_output(f, path, err);
}

}  // namespace wdf
