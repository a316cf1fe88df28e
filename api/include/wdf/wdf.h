// The lattice wave digital filter designer as a library: the design from the
// ten answers of wdf_coeff, its report, its response, its transfer function,
// its verdict against a tolerance scheme, shorter or cheaper words, and the
// bit-true fixed-point lattice with its figures and its Verilog, all as
// wdf_coeff, wdf_response and wdf_rtl compute them.
//
// Every failure throws wdf::error with the programs' own message (without
// the program's name). Nothing is global: objects on different threads are
// independent, and a filter or a fixed_point is safe to read from several.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace wdf {

// The package's version, the one every program's --version prints.
const char* version();

class error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The ten answers of the designer's dialogue, in its order.
struct answers {
    std::string response = "LP";          // LP or HP
    std::string approximation = "Ellip";  // Butter, Cheby or Ellip
    std::string structure = "Normal";     // Normal or Birec (bireciprocal)
    double pass_edge = 0, stop_edge = 0, fs = 0;
    double ripple_db = 0, attenuation_db = 0;
    double margin = 0.5;  // 0 puts the design at the pass band edge, 1 at the stop band's
    int bits = 16;        // fraction bits of the coefficient words
    // The answers as the dialogue reads them: ten tokens, each number as
    // the shortest text that reads back as it.
    std::string text() const;
};

// A tolerance scheme: the figures are judged in dB, the edges in the unit
// of fs. A high-pass has its stop band below its pass band.
struct scheme {
    double fs = 0, pass_edge = 0, stop_edge = 0, ripple_db = 0, attenuation_db = 0;
    bool highpass = false;
};

// What one coefficient set reaches against a scheme.
struct figures {
    double pass_loss_db, stop_attenuation_db;
    bool meets;
};
struct verdict {
    figures exact, words;  // the exact gammas, the coefficient words
};

// The transfer function (see the README): H(z) = b(z^-1) / a(z^-1), or
// gain * prod (z - zeros) / prod (z - poles), or the product of scipy-style
// second-order sections, each row b0 b1 b2 a0 a1 a2.
struct transfer {
    std::vector<double> b, a;
    std::vector<std::complex<double>> zeros, poles;  // one zero fewer for each at infinity
    double gain;
    std::vector<std::array<double, 6>> sos;
    // Where the zeros could not be placed to reproduce the lattice, why:
    // then only b and a (and the poles) are given.
    std::string unplaced;
};

// The shortest truncated words that meet a scheme (0: none up to 29 bits).
struct length_search {
    int fewest;       // the fewest fraction bits that meet it
    int fewest_safe;  // the fewest from which every longer length meets it
    std::vector<int> meeting;
};

// A designed lattice: what its report holds, and where it came from.
class filter {
public:
    bool highpass() const;
    std::string approximation() const;  // "Butterworth", "Chebyshev" or "elliptic"
    int order() const;
    int bits() const;
    std::vector<double> gammas() const;
    std::vector<int> adaptor_types() const;
    std::vector<double> alphas() const;
    // Each word as its report row: one digit a position (CSD: 1, 0, -1).
    std::vector<std::vector<int>> binary_words() const;
    std::vector<std::vector<int>> csd_words() const;

    // The designer's notes, each one line, and the step of its ladder that
    // gave the design: 1 the closed form in single precision, 2 the same
    // order in double, 3 the margin moved, 4 a higher order; 0 for a read
    // report.
    std::vector<std::string> notes() const;
    int ladder_step() const;

    // The scheme the design was held to, where it is known (a design, or a
    // report read with its answers).
    bool has_scheme() const;
    wdf::scheme held_scheme() const;
    std::string answers_text() const;  // empty where not known

    // The report "Coeff.dat" as wdf_coeff writes it, and the file written
    // whole (a temporary renamed over it), or left as it was.
    std::string report() const;
    void write(const std::string& path) const;

    // H at each frequency (the unit of fs) and the attenuation in dB, of
    // the exact gammas or of the coefficient words.
    std::vector<std::complex<double>> response(const std::vector<double>& freqs, double fs, bool words = false) const;
    std::vector<double> attenuation_db(const std::vector<double>& freqs, double fs, bool words = false) const;
    wdf::transfer transfer_function(bool words = false) const;

    // Against a scheme, or the held one.
    wdf::verdict judge(const wdf::scheme& s) const;
    wdf::verdict judge() const;
    length_search word_lengths(const wdf::scheme& s) const;
    // Words chosen for the fewest adders (graph) or CSD digits that still
    // meet the scheme, as a report of their own.
    filter fewest_adders(const wdf::scheme& s, bool graph = true) const;

    struct data;
    explicit filter(std::shared_ptr<const data> d);
    const data& internals() const { return *d_; }

private:
    std::shared_ptr<const data> d_;
};

// The design of the ten answers (or their text, as wdf_coeff --answers takes it).
filter design(const answers& a);
filter design(const std::string& answers_text);
// A report's text, or a report file (or a design file of wdf_coeff --json);
// `answers`, where given, the text of the answers it was made from.
filter parse_report(const std::string& text, const std::string& answers = "");
filter read(const std::string& path);

// A rate change by 2, 4, ... 64 as a chain of half-band lattices, as
// wdf_chain designs it.
struct chain_answers {
    double rate = 0;           // the input rate: a decimator's high one, an interpolator's low one
    int factor = 2;            // 2, 4, 8, 16, 32 or 64
    bool interpolate = false;  // the rate multiplied, not divided
    double pass_edge = 0;      // below half the low rate
    double ripple_db = 0, alias_db = 0;
    std::string approximation = "Ellip";  // Ellip or Butter
    double margin = 0.5;
    int bits = 0;  // coefficient fraction bits; 0: each stage's fewest that meet
};

class chain {
public:
    int factor() const;
    bool interpolate() const;
    double high_rate() const;
    double low_rate() const;
    // The stages in signal order, and each one's high rate (where it is designed).
    std::vector<filter> stages() const;
    std::vector<double> stage_rates() const;
    // The cascade's attenuation at frequencies of the high rate, and both
    // coefficient sets' pass band loss and worst alias attenuation against
    // the chain's scheme, as wdf_response judges a chain file.
    std::vector<double> attenuation_db(const std::vector<double>& freqs, bool words = false) const;
    wdf::verdict judge() const;
    // The chain file and its stages' reports beside it, as wdf_chain writes them.
    void write(const std::string& chain_path) const;

    struct data;
    explicit chain(std::shared_ptr<const data> d);
    const data& internals() const { return *d_; }

private:
    std::shared_ptr<const data> d_;
};

chain design_chain(const chain_answers& a);
chain read_chain(const std::string& path);

// The fixed-point options, named as wdf_rtl's.
struct fixed_point_options {
    int data_bits = 16;
    int guard_bits = -1;                 // -1: the fewest the headroom needs
    std::string quantize = "magnitude";  // magnitude, truncate or round
    std::string overflow = "saturate";   // saturate or wrap
    std::string output = "";             // lp, hp or both; empty: the report's response
    std::string architecture = "direct"; // direct, pipelined or serial
    std::string rate = "full";           // full, decimate or interpolate
    std::string multipliers = "graph";   // graph, csd or dsp
    std::string interface = "plain";     // plain or axis
    int channels = 1;
};

// The figures of wdf_rtl's summary.
struct fixed_point_summary {
    int data_bits, guard_bits, guard_needed;
    bool settled;
    int adders, adaptor_adders, output_adders, delays, delay_bits, multipliers;
    int latency;
    std::string text;  // the summary as wdf_rtl prints it
};

// The bit-true lattice: each sample through it as the module's output
// registers show it, state kept from one call to the next.
class fixed_point {
public:
    explicit fixed_point(const filter& f, const fixed_point_options& o = {});
    ~fixed_point();
    fixed_point(fixed_point&&) noexcept;
    fixed_point& operator=(fixed_point&&) noexcept;

    // Outputs of the samples x (signed integers of the data word), as they
    // come: one for each input at the full rate, one for two when
    // decimating, two for each when interpolating; with both outputs the
    // low-pass and high-pass values of each, in turn.
    std::vector<std::int64_t> process(const std::vector<std::int64_t>& x);
    // The same into y, which has room for outputs_for(n) values; returns
    // how many were written.
    std::size_t process(const std::int64_t* x, std::size_t n, std::int64_t* y);
    std::size_t outputs_for(std::size_t n) const;
    void reset();

    int outputs_per_sample() const;  // 2 with both outputs, else 1
    int latency() const;             // the pipeline's steps (0 direct)
    int data_bits() const;
    int guard_bits() const;

    fixed_point_summary summary() const;
    std::string verilog(const std::string& module = "wdf_lattice") const;

    struct state;

private:
    std::unique_ptr<state> s_;
};

// The chain in fixed point: each stage the half-band lattice wdf_rtl builds
// at its rate change, with the options given, as wdf_rtl chain --simulate
// runs it.
class fixed_point_chain {
public:
    explicit fixed_point_chain(const chain& c, const fixed_point_options& o = {});
    ~fixed_point_chain();
    fixed_point_chain(fixed_point_chain&&) noexcept;
    fixed_point_chain& operator=(fixed_point_chain&&) noexcept;

    // The chain's outputs of the samples x, as they come.
    std::vector<std::int64_t> process(const std::vector<std::int64_t>& x);
    void reset();
    int data_bits() const;
    // wdf_rtl chain.json's summary, and its --verilog file with the top
    // module `module`.
    std::string summary() const;
    std::string verilog(const std::string& module = "wdf_chain") const;

    struct state;

private:
    std::unique_ptr<state> s_;
};

}  // namespace wdf
