// The Python module wdf: the library's header as Python sees it, with
// numpy arrays for the vectors and ValueError for wdf::error.
#include <pybind11/complex.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>

#include "wdf/wdf.h"

namespace py = pybind11;

namespace {

// Allocates a numpy array of the vector's length and copies the elements in, so the result stays
// valid after the vector is gone and writing to it in Python leaves the C++ object alone. An empty
// vector gives an array of length 0.
template <class T>
py::array_t<T> array_of(const std::vector<T>& v) {
    py::array_t<T> a(static_cast<py::ssize_t>(v.size()));
    std::copy(v.begin(), v.end(), a.mutable_data());
    return a;
}

// The first row sets the number of columns, so every other row must be at least as long; a longer
// one would lose its tail. No rows at all give a 0 x 0 array.
py::array_t<int> word_rows(const std::vector<std::vector<int>>& rows) {
    const py::ssize_t n = static_cast<py::ssize_t>(rows.size()), m = rows.empty() ? 0 : static_cast<py::ssize_t>(rows[0].size());
    py::array_t<int> a({n, m});
    auto v = a.mutable_unchecked<2>();
    for (py::ssize_t i = 0; i < n; ++i)
        for (py::ssize_t j = 0; j < m; ++j) v(i, j) = rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    return a;
}

// The frequencies of freqz's worN: a count of points over [0, fs/2), or
// the frequencies themselves.
std::vector<double> frequencies(const py::object& worN, double fs) {
    // An int, or any integer scalar numpy gives (PyIndex_Check), is a count.
    if (!py::isinstance<py::bool_>(worN) && PyIndex_Check(worN.ptr()) && !py::isinstance<py::array>(worN)) {
        // Going through py::int_ turns numpy's integer scalars into a Python int first, so one
        // cast serves both kinds.
        const long n = py::int_(worN).cast<long>();
        if (n <= 0) throw wdf::error("worN: expected a positive number of points or the frequencies, read " + std::to_string(n));
        std::vector<double> f(static_cast<std::size_t>(n));
        // The grid starts at 0 and stops one step short of fs/2: with fs = 8 and n = 4 it is 0, 1,
        // 2, 3. This is freqz's own default spacing, without the end point.
        for (long k = 0; k < n; ++k) f[static_cast<std::size_t>(k)] = fs / 2 * static_cast<double>(k) / static_cast<double>(n);
        return f;
    }
    // A bool also ends up here, so True is not taken for a count of one point, and so does every
    // numpy array, whatever its element type.
    return worN.cast<std::vector<double>>();
}

// A path as os.fspath gives it.
std::string path_text(const py::object& path) {
    // os.fspath returns str and bytes as they are, asks other objects for their __fspath__, and
    // raises TypeError where there is none. Bytes therefore get this far and are turned away by
    // the check that follows.
    const py::object text = py::module_::import("os").attr("fspath")(path);
    if (!py::isinstance<py::str>(text)) throw wdf::error("path: expected a str or os.PathLike naming a file");
    return text.cast<std::string>();
}

// The samples as int64: integers as they are, floats only where whole.
py::array_t<std::int64_t, py::array::c_style> samples_of(const py::array& x) {
    // The dtype's kind letter decides which check runs before the common conversion at the end.
    // That conversion uses forcecast, which would drop fractions and wrap large unsigned values
    // without a word, so such values have to be caught first.
    const char kind = x.dtype().kind();
    if (kind == 'f') {
        // The contiguous double copy lets one flat index walk the samples even where x is a
        // strided view or holds narrower floats.
        const auto f = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(x);
        const double* v = f.data();
        // isfinite is needed beside the floor test because an infinity equals its own floor. The
        // message counts from 1, so [1.0, 2.5] is refused at sample 2.
        for (py::ssize_t i = 0; i < f.size(); ++i)
            if (!(std::isfinite(v[i]) && v[i] == std::floor(v[i])))
                throw wdf::error("sample " + std::to_string(i + 1) + ": expected a whole number, read " + py::str(py::float_(v[i])).cast<std::string>());
    } else if (kind == 'u' && x.itemsize() == 8) {
        // Of the unsigned types the 8-byte one alone can exceed int64: 2^63 would turn into the
        // most negative value. Narrower unsigned types fit and skip this loop.
        const auto u = py::array_t<std::uint64_t, py::array::c_style | py::array::forcecast>::ensure(x);
        for (py::ssize_t i = 0; i < u.size(); ++i)
            if (u.data()[i] > static_cast<std::uint64_t>(INT64_MAX))
                throw wdf::error("sample " + std::to_string(i + 1) + ": expected a whole number of the data word, read " + std::to_string(u.data()[i]));
    } else if (kind != 'i' && kind != 'u' && kind != 'b') {
        // Complex, string and object arrays end here, among others. An object array is refused
        // even if each element is a Python int, since its kind is 'O'.
        throw wdf::error("x: expected integer samples, read an array of dtype " + py::str(x.dtype()).cast<std::string>());
    }
    // An array that is already contiguous int64 comes back without a copy, so the result may share
    // memory with the caller's array. Code that reads it with the interpreter's lock released has
    // to allow for that.
    return py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>::ensure(x);
}

// The keyword arguments of FixedPoint and FixedPointChain as the options.
wdf::fixed_point_options options_of(int data_bits, int guard_bits, const std::string& quantize, const std::string& overflow,
                                    const std::string& architecture, const std::string& rate, const std::string& output,
                                    const std::string& multipliers, const std::string& interface, int channels) {
    // Copies the values without judging them; names such as quantize or overflow are passed on as
    // text. Six neighbouring parameters are strings, so two swapped at a call site would still
    // compile: keep the order the same in both constructors.
    wdf::fixed_point_options o;
    o.data_bits = data_bits;
    o.guard_bits = guard_bits;
    o.quantize = quantize;
    o.overflow = overflow;
    o.architecture = architecture;
    o.rate = rate;
    o.output = output;
    o.multipliers = multipliers;
    o.interface = interface;
    o.channels = channels;
    return o;
}

// The keys other than highpass are the keyword names that judge, min_bits and fewest_adders
// accept, so a value read here can be handed back under its own key. Renaming one means renaming
// those arguments too.
py::dict scheme_dict(const wdf::scheme& s) {
    py::dict d;
    d["fs"] = s.fs;
    d["wp"] = s.pass_edge;
    d["ws"] = s.stop_edge;
    d["rp"] = s.ripple_db;
    d["rs"] = s.attenuation_db;
    d["highpass"] = s.highpass;
    return d;
}

// The scheme of the keyword arguments, each missing one the filter's own.
wdf::scheme scheme_from(const wdf::filter& f, py::object wp, py::object ws, py::object rp, py::object rs, py::object fs) {
    // Starts from the held scheme if there is one, then lets each given argument replace its own
    // field. With a held scheme, passing rs=60 alone changes the attenuation and keeps both edges,
    // the ripple and fs.
    wdf::scheme s;
    if (f.has_scheme()) s = f.held_scheme();
    // The response type comes from the filter itself and has no keyword, so a low-pass cannot be
    // judged as a high-pass.
    s.highpass = f.highpass();
    // None means not given. The field then keeps the held value, or the call fails naming the
    // first missing argument in the order wp, ws, rp, rs, fs.
    const auto take = [](py::object o, double& field, const char* name, bool known) {
        if (!o.is_none()) field = o.cast<double>();
        else if (!known) throw wdf::error(std::string(name) + ": expected a value (the filter holds no scheme)");
    };
    take(wp, s.pass_edge, "wp", f.has_scheme());
    take(ws, s.stop_edge, "ws", f.has_scheme());
    take(rp, s.ripple_db, "rp", f.has_scheme());
    take(rs, s.attenuation_db, "rs", f.has_scheme());
    take(fs, s.fs, "fs", f.has_scheme());
    return s;
}

// The transfer function with its zeros, or the reason they are missing.
wdf::transfer placed(const wdf::filter& f, bool words) {
    // A non-empty unplaced is the reason the zeros could not be found, and it becomes the
    // exception's text. The sos and zpk methods go through here because they need the zeros; ba
    // does not and calls transfer_function directly.
    wdf::transfer t = f.transfer_function(words);
    if (!t.unplaced.empty()) throw wdf::error(t.unplaced);
    return t;
}

// Shared by the judge methods of Filter and Chain, which call it once for the exact coefficients
// and once for the words, so both return dicts of the same shape.
py::dict figures_dict(const wdf::figures& f) {
    py::dict d;
    d["pass_loss_db"] = f.pass_loss_db;
    d["stop_attenuation_db"] = f.stop_attenuation_db;
    d["meets"] = f.meets;
    return d;
}

}  // namespace

PYBIND11_MODULE(wdf, m) {
    m.doc() = "Lattice wave digital filters: design from a tolerance scheme, the transfer function in scipy's "
              "forms, the bit-true fixed-point lattice and its Verilog.";
    m.attr("__version__") = wdf::version();
    // The Python class derives from ValueError, so a caller may catch either one. The translation
    // covers errors thrown by the lambdas here as well as those that come out of the library.
    py::register_exception<wdf::error>(m, "Error", PyExc_ValueError);

    // Has no constructor: Python gets a Filter from the design and read functions, from
    // fewest_adders or from a Chain's stages. The array properties build a new array at each
    // access, so a loop should read them once and keep the result.
    py::class_<wdf::filter>(m, "Filter", "A designed lattice wave digital filter: what its report holds.")
        .def_property_readonly("order", &wdf::filter::order, "The odd order N.")
        .def_property_readonly("bits", &wdf::filter::bits, "Fraction bits of the coefficient words.")
        .def_property_readonly("highpass", &wdf::filter::highpass)
        .def_property_readonly("approximation", &wdf::filter::approximation)
        .def_property_readonly("gammas", [](const wdf::filter& f) { return array_of(f.gammas()); },
                               "The N gammas: gamma0 the first-order section's, then each second-order section's "
                               "outer and inner ones.")
        .def_property_readonly("adaptor_types", [](const wdf::filter& f) { return array_of(f.adaptor_types()); })
        .def_property_readonly("alphas", [](const wdf::filter& f) { return array_of(f.alphas()); })
        .def_property_readonly("binary_words", [](const wdf::filter& f) { return word_rows(f.binary_words()); },
                               "N x (bits+1) digits: the integer digit, then the fraction bits.")
        .def_property_readonly("csd_words", [](const wdf::filter& f) { return word_rows(f.csd_words()); },
                               "N x (bits+1) canonical signed digits (1, 0, -1).")
        .def_property_readonly("notes", &wdf::filter::notes, "The designer's notes, one line each.")
        .def_property_readonly("ladder_step", &wdf::filter::ladder_step,
                               "1 the closed form, 2 the same order in double, 3 the margin moved, 4 a higher "
                               "order; 0 for a report read.")
        .def_property_readonly("answers", &wdf::filter::answers_text, "The ten answers' text, where known.")
        .def_property_readonly("scheme",
                               [](const wdf::filter& f) -> py::object {
                                   // Uses the same test as scheme_from, so None here tells the
                                   // caller that judge, min_bits and fewest_adders will need all
                                   // five values as arguments.
                                   if (!f.has_scheme()) return py::none();
                                   return scheme_dict(f.held_scheme());
                               },
                               "The scheme the design was held to (fs, wp, ws, rp, rs, highpass), or None.")
        .def("report", &wdf::filter::report, "The report Coeff.dat as wdf_coeff writes it.")
        .def("write", [](const wdf::filter& f, const py::object& path) { f.write(path_text(path)); }, py::arg("path"),
             "Writes the report to `path` (str or os.PathLike), whole or not at all.")
        .def(
            "sos",
            [](const wdf::filter& f, bool words) {
                const wdf::transfer t = placed(f, words);
                // One row for each section, with the six columns b0, b1, b2, a0, a1, a2 that
                // sosfilt expects.
                py::array_t<double> a({static_cast<py::ssize_t>(t.sos.size()), py::ssize_t{6}});
                auto v = a.mutable_unchecked<2>();
                for (std::size_t i = 0; i < t.sos.size(); ++i)
                    for (std::size_t j = 0; j < 6; ++j) v(static_cast<py::ssize_t>(i), static_cast<py::ssize_t>(j)) = t.sos[i][j];
                return a;
            },
            py::arg("words") = false,
            "Second-order sections as scipy.signal.sosfilt takes them, of the exact gammas or the words.")
        .def(
            "zpk",
            [](const wdf::filter& f, bool words) {
                // With words false the result comes from the exact gammas, with words true from
                // the quantized coefficient words; the flag has this meaning in the other methods
                // of this class too.
                const wdf::transfer t = placed(f, words);
                return py::make_tuple(array_of(t.zeros), array_of(t.poles), t.gain);
            },
            py::arg("words") = false, "(z, p, k) in scipy's convention: H(z) = k prod(z - z_i) / prod(z - p_i).")
        .def(
            "ba",
            [](const wdf::filter& f, bool words) {
                // The polynomials need no separate zeros, so this still answers for a filter whose
                // sos and zpk raise an error.
                const wdf::transfer t = f.transfer_function(words);
                return py::make_tuple(array_of(t.b), array_of(t.a));
            },
            py::arg("words") = false, "(b, a): numerator and denominator in powers of z^-1.")
        .def(
            "response",
            [](const wdf::filter& f, py::object worN, py::object fs, bool words) {
                // Without fs the rate is 2 pi, which makes half the rate pi and the unit radians a
                // sample: worN = 4 then gives 0, pi/4, pi/2 and 3 pi/4.
                const double rate = fs.is_none() ? 2 * M_PI : fs.cast<double>();
                const std::vector<double> w = frequencies(worN, rate);
                // The frequencies and the response must use the same rate. The frequencies are
                // returned as well, since the caller may have given just a count.
                return py::make_tuple(array_of(w), array_of(f.response(w, rate, words)));
            },
            py::arg("worN") = 512, py::arg("fs") = py::none(), py::arg("words") = false,
            "(w, h) as scipy.signal.freqz gives them: w in the unit of fs (radians a sample without it).")
        .def(
            "attenuation",
            [](const wdf::filter& f, std::vector<double> freqs, double fs, bool words) {
                // There is no default for fs here, unlike in response: freqs and fs have to be in
                // the same unit, whichever it is.
                return array_of(f.attenuation_db(freqs, fs, words));
            },
            py::arg("freqs"), py::arg("fs"), py::arg("words") = false,
            "The attenuation in dB at each frequency, as wdf_response computes it.")
        .def(
            "judge",
            [](const wdf::filter& f, py::object wp, py::object ws, py::object rp, py::object rs, py::object fs) {
                // One scheme is resolved and both coefficient sets are held to it, so the two
                // entries of the dict can be compared directly.
                const wdf::verdict v = f.judge(scheme_from(f, wp, ws, rp, rs, fs));
                py::dict d;
                d["exact"] = figures_dict(v.exact);
                d["words"] = figures_dict(v.words);
                return d;
            },
            py::arg("wp") = py::none(), py::arg("ws") = py::none(), py::arg("rp") = py::none(),
            py::arg("rs") = py::none(), py::arg("fs") = py::none(),
            "Both coefficient sets' figures against the scheme (the held one where not given).")
        .def(
            "min_bits",
            [](const wdf::filter& f, py::object wp, py::object ws, py::object rp, py::object rs, py::object fs) {
                const wdf::length_search l = f.word_lengths(scheme_from(f, wp, ws, rp, rs, fs));
                py::dict d;
                d["fewest"] = l.fewest;
                d["fewest_safe"] = l.fewest_safe;
                d["meeting"] = l.meeting;
                return d;
            },
            py::arg("wp") = py::none(), py::arg("ws") = py::none(), py::arg("rp") = py::none(),
            py::arg("rs") = py::none(), py::arg("fs") = py::none(),
            "The fewest fraction bits whose truncated words meet the scheme, as wdf_response --min-bits.")
        .def(
            "fewest_adders",
            [](const wdf::filter& f, bool graph, py::object wp, py::object ws, py::object rp, py::object rs,
               py::object fs) {
                // Reads Python objects, so it has to run before the lock is released. An argument
                // that is missing or not a number is reported from here, before the search begins.
                const wdf::scheme s = scheme_from(f, wp, ws, rp, rs, fs);
                // From here to the end of the scope no Python object may be touched. The guard is
                // destroyed before pybind11 wraps the returned filter or translates an exception,
                // so both happen with the lock held again.
                py::gil_scoped_release unlocked;
                return f.fewest_adders(s, graph);
            },
            py::arg("graph") = true, py::arg("wp") = py::none(), py::arg("ws") = py::none(),
            py::arg("rp") = py::none(), py::arg("rs") = py::none(), py::arg("fs") = py::none(),
            "Words chosen for the fewest adders that still meet the scheme, as a Filter.")
        .def("__repr__", [](const wdf::filter& f) {
            // The bits shown are the fraction bits, without the integer digit: a filter of order 5
            // whose words have 13 digits ends in "order 5, 12-bit words>".
            return "<wdf.Filter " + f.approximation() + (f.highpass() ? " high-pass" : " low-pass") + ", order " +
                   std::to_string(f.order()) + ", " + std::to_string(f.bits()) + "-bit words>";
        });

    m.def(
        "design",
        [](double wp, double ws, double rp, double rs, double fs, const std::string& btype, const std::string& ftype,
           bool bireciprocal, double margin, int bits) {
            wdf::answers a;
            // Two exact spellings are accepted for each response, and case matters: 'Lowpass' is
            // refused. An unknown text raises an error and does not fall back to the default.
            if (btype == "lowpass" || btype == "LP") a.response = "LP";
            else if (btype == "highpass" || btype == "HP") a.response = "HP";
            else throw wdf::error("btype: expected 'lowpass' or 'highpass', read '" + btype + "'");
            // Maps scipy's short names and the designer's own names onto the latter, so the
            // library sees one spelling whichever was given.
            if (ftype == "butter" || ftype == "Butter") a.approximation = "Butter";
            else if (ftype == "cheby" || ftype == "Cheby") a.approximation = "Cheby";
            else if (ftype == "ellip" || ftype == "Ellip") a.approximation = "Ellip";
            else throw wdf::error("ftype: expected 'butter', 'cheby' or 'ellip', read '" + ftype + "'");
            a.structure = bireciprocal ? "Birec" : "Normal";
            // The numbers go on unchecked; no range or order of the edges is tested in this
            // function.
            a.pass_edge = wp;
            a.stop_edge = ws;
            a.fs = fs;
            a.ripple_db = rp;
            a.attenuation_db = rs;
            a.margin = margin;
            a.bits = bits;
            // The arguments are plain C++ values by now, strings included, so the design can run
            // while other Python threads go on.
            py::gil_scoped_release unlocked;
            return wdf::design(a);
        },
        py::kw_only(), py::arg("wp"), py::arg("ws"), py::arg("rp"), py::arg("rs"), py::arg("fs"),
        py::arg("btype") = "lowpass", py::arg("ftype") = "ellip", py::arg("bireciprocal") = false,
        py::arg("margin") = 0.5, py::arg("bits") = 16,
        "Designs the lattice for the scheme: pass band edge wp, stop band edge ws (a high-pass has ws below wp), "
        "pass band ripple rp and stop band attenuation rs in dB, sampling frequency fs, as scipy names them; "
        "btype 'lowpass' or 'highpass', ftype 'butter', 'cheby' or 'ellip', bireciprocal for the half-band "
        "structure, the design margin and the fraction bits of the words. Raises ValueError with the designer's "
        "message where no design is made.");
    m.def(
        "design_answers",
        [](const std::string& text) {
            // The text was converted to a std::string before the call, so it stays valid and
            // unchanged while the lock is released.
            py::gil_scoped_release unlocked;
            return wdf::design(text);
        },
        py::arg("answers"), "Designs from the ten answers' text, as wdf_coeff --answers takes it.");
    // Keeps the interpreter's lock while it reads, unlike the two design functions, so other
    // Python threads wait for the file.
    m.def("read", [](const py::object& path) { return wdf::read(path_text(path)); }, py::arg("path"),
          "Reads a report (Coeff.dat) or a design file of wdf_coeff --json; `path` a str or os.PathLike.");
    m.def("parse_report", &wdf::parse_report, py::arg("text"), py::arg("answers") = "",
          "Reads a report's text; with its answers' text, the scheme it was held to too.");

    // Registered after Filter so that the signature pybind11 writes for stages names the Python
    // class and not the C++ type. It has no constructor either: instances come from design_chain
    // and read_chain.
    py::class_<wdf::chain>(m, "Chain", "A rate change by 2 to 64 as a chain of half-band lattices, as wdf_chain designs it.")
        .def_property_readonly("factor", &wdf::chain::factor)
        .def_property_readonly("interpolate", &wdf::chain::interpolate)
        .def_property_readonly("high_rate", &wdf::chain::high_rate)
        .def_property_readonly("low_rate", &wdf::chain::low_rate)
        .def_property_readonly("stages", &wdf::chain::stages, "The stages' filters, in signal order.")
        .def_property_readonly("stage_rates", [](const wdf::chain& c) { return array_of(c.stage_rates()); },
                               "Each stage's high rate, where it is designed.")
        .def(
            "attenuation",
            [](const wdf::chain& c, std::vector<double> freqs, bool words) { return array_of(c.attenuation_db(freqs, words)); },
            py::arg("freqs"), py::arg("words") = false,
            "The cascade's attenuation in dB at frequencies of the high rate.")
        .def(
            "judge",
            [](const wdf::chain& c) {
                // Takes no scheme, unlike Filter's judge: the chain is measured against what it
                // holds itself. The dict has the same two keys.
                const wdf::verdict v = c.judge();
                py::dict d;
                d["exact"] = figures_dict(v.exact);
                d["words"] = figures_dict(v.words);
                return d;
            },
            "Pass band loss and worst alias attenuation of both coefficient sets, as wdf_response judges a chain.")
        .def("write", [](const wdf::chain& c, const py::object& path) { c.write(path_text(path)); }, py::arg("path"),
             "The chain file and its stages' reports beside it, as wdf_chain writes them.")
        .def("__repr__", [](const wdf::chain& c) {
            // A decimator by 8 in three stages reads "<wdf.Chain decimating by 8, 3 stages>".
            return std::string("<wdf.Chain ") + (c.interpolate() ? "interpolating" : "decimating") + " by " +
                   std::to_string(c.factor()) + ", " + std::to_string(c.stages().size()) + " stages>";
        });

    m.def(
        "design_chain",
        [](double rate, int factor, double wp, double rp, double rs, bool interpolate, const std::string& ftype,
           double margin, const py::object& bits) {
            wdf::chain_answers a;
            a.rate = rate;
            a.factor = factor;
            a.pass_edge = wp;
            a.ripple_db = rp;
            a.alias_db = rs;
            a.interpolate = interpolate;
            // Two approximations are offered for a chain, so 'cheby', which design accepts, is
            // refused here.
            if (ftype == "ellip" || ftype == "Ellip") a.approximation = "Ellip";
            else if (ftype == "butter" || ftype == "Butter") a.approximation = "Butter";
            else throw wdf::error("ftype: expected 'ellip' or 'butter', read '" + ftype + "'");
            a.margin = margin;
            // The text 'auto' is passed on as 0, which the range check keeps a number from
            // meaning. Python's bool is a subclass of int, so it is excluded by name; otherwise
            // True would pass as 1 bit. The type tests stand before the casts so that a float or
            // None gets this message and not a cast error.
            if (py::isinstance<py::str>(bits) && bits.cast<std::string>() == "auto") a.bits = 0;
            else if (py::isinstance<py::int_>(bits) && !py::isinstance<py::bool_>(bits) && bits.cast<long>() >= 1 &&
                     bits.cast<long>() <= 29)
                a.bits = bits.cast<int>();
            else throw wdf::error("bits: expected a whole number from 1 to 29 or 'auto'");
            // Stands after the last use of bits, which is still a Python object and may not be
            // read without the lock.
            py::gil_scoped_release unlocked;
            return wdf::design_chain(a);
        },
        py::kw_only(), py::arg("rate"), py::arg("factor"), py::arg("wp"), py::arg("rp"), py::arg("rs"),
        py::arg("interpolate") = false, py::arg("ftype") = "ellip", py::arg("margin") = 0.5, py::arg("bits") = "auto",
        "Designs a rate change by `factor` (2 to 64) from `rate` (a decimator's high rate, an interpolator's low "
        "one): pass band edge wp below half the low rate, ripple rp and alias attenuation rs in dB.");
    m.def("read_chain", [](const py::object& path) { return wdf::read_chain(path_text(path)); }, py::arg("path"),
          "Reads a chain file of wdf_chain and its stages' reports.");

    // Keeps its delays from one process call to the next, so a long signal can be fed in pieces;
    // reset starts it from rest again.
    py::class_<wdf::fixed_point_chain>(m, "FixedPointChain",
                                       "The chain bit-true, as wdf_rtl chain.json --simulate runs it; one per thread.")
        .def(py::init([](const wdf::chain& c, int data_bits, int guard_bits, const std::string& quantize,
                         const std::string& overflow, const std::string& architecture, const std::string& multipliers,
                         const std::string& interface) {
                 // The rate, the output choice and the channel count are fixed here and are not
                 // offered as arguments: a chain runs at the full rate with a single channel.
                 const wdf::fixed_point_options o =
                     options_of(data_bits, guard_bits, quantize, overflow, architecture, "full", "", multipliers, interface, 1);
                 py::gil_scoped_release unlocked;
                 return wdf::fixed_point_chain(c, o);
             }),
             py::arg("chain"), py::kw_only(), py::arg("data_bits") = 16, py::arg("guard_bits") = -1,
             py::arg("quantize") = "magnitude", py::arg("overflow") = "saturate", py::arg("architecture") = "direct",
             py::arg("multipliers") = "graph", py::arg("interface") = "plain")
        .def(
            "process",
            [](wdf::fixed_point_chain& fp, const py::object& samples) {
                const auto x = samples_of(py::array::ensure(samples));
                // Both failures share one message. The dimension has to be tested before the copy
                // below, which would flatten a matrix into one stream.
                if (!x || x.ndim() != 1) throw wdf::error("x: expected a one-dimensional array of integer samples");
                // The samples are copied while the lock is held, so another thread that writes to
                // the numpy array during the run cannot change what is processed.
                const std::vector<std::int64_t> in(x.data(), x.data() + x.size());
                std::vector<std::int64_t> y;
                {
                    // The outputs go into a C++ vector because creating a numpy array needs the
                    // lock; the block ends first, and array_of builds the array afterwards.
                    py::gil_scoped_release unlocked;
                    y = fp.process(in);
                }
                return array_of(y);
            },
            py::arg("x"), "The chain's outputs of the integer samples x, as they come.")
        .def("reset", &wdf::fixed_point_chain::reset)
        .def("summary", &wdf::fixed_point_chain::summary, py::call_guard<py::gil_scoped_release>(),
             "wdf_rtl chain.json's summary text.")
        .def("verilog", &wdf::fixed_point_chain::verilog, py::arg("module") = "wdf_chain",
             py::call_guard<py::gil_scoped_release>(), "The chain's Verilog file, its top module `module`.");

    // Unlike FixedPointChain it offers a rate, an output choice and several channels, so one input
    // sample need not give exactly one output value. The process method sizes and shapes its
    // result accordingly.
    py::class_<wdf::fixed_point>(m, "FixedPoint",
                                 "The bit-true lattice wdf_rtl builds, state kept between calls. Its calls release "
                                 "the interpreter's lock: give each thread a FixedPoint of its own.")
        .def(py::init([](const wdf::filter& f, int data_bits, int guard_bits, const std::string& quantize,
                         const std::string& overflow, const std::string& architecture, const std::string& rate,
                         const std::string& output, const std::string& multipliers, const std::string& interface,
                         int channels) {
                 // The options are complete before the lock is released, so the constructor of the
                 // lattice works on C++ values alone.
                 const wdf::fixed_point_options o = options_of(data_bits, guard_bits, quantize, overflow, architecture, rate,
                                                               output, multipliers, interface, channels);
                 py::gil_scoped_release unlocked;
                 return wdf::fixed_point(f, o);
             }),
             py::arg("filter"), py::kw_only(), py::arg("data_bits") = 16, py::arg("guard_bits") = -1,
             py::arg("quantize") = "magnitude", py::arg("overflow") = "saturate", py::arg("architecture") = "direct",
             py::arg("rate") = "full", py::arg("output") = "", py::arg("multipliers") = "graph",
             py::arg("interface") = "plain", py::arg("channels") = 1,
             "The options as wdf_rtl names them; guard_bits -1 for the fewest the headroom needs.")
        .def(
            "process",
            [](wdf::fixed_point& fp, const py::object& samples) {
                const auto x = samples_of(py::array::ensure(samples));
                if (!x) throw wdf::error("x: expected an array of integer samples");
                // Holds for several channels and for two outputs as well: the input is one flat
                // stream, and a matrix is refused rather than read row by row.
                if (x.ndim() != 1) throw wdf::error("x: expected a one-dimensional array of samples");
                // The array made from this count is filled through a bare pointer with no length,
                // so outputs_for(n) must be at least what process writes for n samples. It may be
                // more; the surplus is cut off below.
                const std::size_t n = static_cast<std::size_t>(x.size());
                // The outputs go straight into the array returned: no copy.
                py::array_t<std::int64_t> out(static_cast<py::ssize_t>(fp.outputs_for(n)));
                std::size_t count = 0;
                {
                    py::gil_scoped_release unlocked;
                    // x and out are held by this function, so their buffers outlive the unlocked
                    // run, and no other thread has seen out yet. x may still be the caller's own
                    // memory, which must not be written to meanwhile.
                    count = fp.process(x.data(), n, out.mutable_data());
                }
                // The new array starts uninitialised, so elements past count hold arbitrary values
                // and must not reach the caller. The slice is a view, so the cut copies nothing.
                if (count < static_cast<std::size_t>(out.size()))
                    out = out[py::slice(0, static_cast<py::ssize_t>(count), 1)].cast<py::array_t<std::int64_t>>();
                // count is the number of values, not of samples: six values become three rows of
                // low-pass and high-pass. The cut has to come first, since reshape needs exactly
                // count elements.
                if (fp.outputs_per_sample() == 2) out = out.reshape({static_cast<py::ssize_t>(count / 2), py::ssize_t{2}});
                return out;
            },
            py::arg("x"),
            "The outputs of the integer samples x as wdf_rtl --simulate prints them (both outputs: an n x 2 "
            "array of low-pass, high-pass).")
        .def("reset", &wdf::fixed_point::reset, "Clears the state.")
        .def_property_readonly("latency", &wdf::fixed_point::latency)
        .def_property_readonly("data_bits", &wdf::fixed_point::data_bits)
        .def_property_readonly("guard_bits", &wdf::fixed_point::guard_bits)
        .def(
            "summary",
            [](const wdf::fixed_point& fp) {
                // Declared outside the block so that it outlives the unlocked part: the library
                // fills it without the lock, and the dict is built once the lock is back.
                wdf::fixed_point_summary s;
                {
                    py::gil_scoped_release unlocked;
                    s = fp.summary();
                }
                py::dict d;
                d["data_bits"] = s.data_bits;
                d["guard_bits"] = s.guard_bits;
                d["guard_needed"] = s.guard_needed;
                d["settled"] = s.settled;
                d["adders"] = s.adders;
                d["adaptor_adders"] = s.adaptor_adders;
                d["output_adders"] = s.output_adders;
                d["delays"] = s.delays;
                d["delay_bits"] = s.delay_bits;
                d["multipliers"] = s.multipliers;
                d["latency"] = s.latency;
                d["text"] = s.text;
                return d;
            },
            "wdf_rtl's summary as a dict, its text under 'text'.")
        .def("verilog", &wdf::fixed_point::verilog, py::arg("module") = "wdf_lattice", "The Verilog module's text.");
}
