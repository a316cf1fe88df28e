# The module wdf against facts it does not compute itself: scipy's
# evaluation of its transfer function forms, scipy's order functions, the
# lattice in mpmath, and the three programs on the same input.
import ast
import functools
import itertools
import json
import re
from pathlib import Path

import mpmath
import numpy as np
import pytest
from scipy import signal

# The build's python directory is on PYTHONPATH (CTest sets it).
import wdf  # noqa: E402

EPS = np.finfo(float).eps
U_LONG = 2.0 ** -64          # the unit roundoff of the long double the module's forms are built in
DB = 20 / np.log(10)         # dB per neper
DEEP_DB = 100                # beyond this the forms' cancellation leaves few digits
STUB = Path(__file__).resolve().parents[2] / "python" / "wdf.pyi"


# --------------------------------------------------------------------------
# The lattice from its gammas, as the header of analysis/transfer_function.h
# defines it: sections alternate between the branches, branch one holding
# the first-order section and every even-numbered second-order one.

def word_gammas(f):
    """The gammas the binary words realize, from each adaptor's type."""
    w = f.binary_words.astype(float)
    alpha = w @ (2.0 ** -np.arange(w.shape[1]))
    t = f.adaptor_types
    return np.select([t == 1, t == 2, t == 3, t == 4], [1 - alpha, alpha, -alpha, alpha - 1], 0.0)


def branch_denominators(g):
    """D1 and D2 in powers of z^-1 (D1 with the first-order section)."""
    d = [np.array([1.0, -g[0]]), np.array([1.0])]
    for s in range(1, (len(g) - 1) // 2 + 1):
        g1, g2 = g[2 * s - 1], g[2 * s]
        d[s % 2 == 1] = np.convolve(d[s % 2 == 1], [1.0, g2 * (g1 - 1), -g1])
    return d


def zeros_clustered(f):
    """True where the approximation puts every transmission zero at z = -1
    (z = 1): Butterworth, and the Chebyshev low-pass (its high-pass, of
    either structure, has the low-pass's ripple peaks on the circle)."""
    return f.approximation == "Butterworth" or (f.approximation == "Chebyshev" and not f.highpass)


def rounding_db(att):
    """How far two double evaluations of one H may differ in dB: 1e-10, and
    a few units of eps of |H| in absolute terms, which near the transmission
    zeros is 8.686 eps / |H| dB (1.5e-9 dB at 100 dB)."""
    return 1e-10 + DB * 8 * EPS * 10 ** (np.asarray(att) / 20)


def forms_tolerance_db(f, words, att):
    """The bound the module's sos and zpk are held to. Where the zeros
    cluster at z = -1 (z = 1) the module finds them by iteration in long
    double, spread by the rounding of the gammas, or puts them at z = -1
    (z = 1) itself where that is nearer the lattice: within 1.3 times the
    rounding either way."""
    tol = rounding_db(att)
    if words or not zeros_clustered(f):
        return tol
    return 3 * tol


def ba_bound_db(f, words, freqs, fs, b, a):
    """The forward error of freqz's (b, a): each coefficient's rounding and
    Horner's evaluation (2n+2 units of eps of the sums of |b_k| and |a_k|,
    over |b(z)| and |a(z)|), and the module's sum of the two branch products
    in long double, whose terms can be far larger than b (the branches
    cancel where the zeros cluster)."""
    n = f.order
    d1, d2 = branch_denominators(word_gammas(f) if words else f.gammas)
    terms = (np.convolve(abs(d1[::-1]), abs(d2)) + np.convolve(abs(d2[::-1]), abs(d1))) / 2
    zi = np.exp(-2j * np.pi * np.asarray(freqs) / fs)
    poly = np.polynomial.polynomial
    with np.errstate(divide="ignore", invalid="ignore"):
        bz, az = abs(poly.polyval(zi, b)), abs(poly.polyval(zi, a))
        cond_b, cond_a = np.sum(abs(b)) / bz, np.sum(abs(a)) / az
        cancel = np.sum(terms) / bz
    return DB * ((2 * n + 2) * EPS * (cond_b + cond_a) + 2 * n * U_LONG * (2 * cancel + cond_a))


def response_rounding(f, words):
    """The absolute error of response(), which sums the two branches' values
    in double: a few units of eps of each all-pass section, whose value on
    the circle loses digits as its poles near it, 1 / (1 - |p|)."""
    g = word_gammas(f) if words else f.gammas
    near = 1 / (1 - abs(g[0]))
    for s in range(1, (len(g) - 1) // 2 + 1):
        g1, g2 = g[2 * s - 1], g[2 * s]
        near += np.sum(1 / (1 - abs(np.roots([1, g2 * (g1 - 1), -g1]))))
    return 4 * EPS * near


def attenuation_of(h):
    with np.errstate(divide="ignore"):
        return -DB * np.log(abs(h))


def degenerate_words(f):
    """A word of zero on a type 1 or 4 adaptor: gamma 1 or -1, a pole on the
    unit circle that cancels a zero, and no finite response to compare."""
    return bool(np.any(abs(word_gammas(f)) == 1))


# --------------------------------------------------------------------------
# Random designs of every kind, the same on every run.

KINDS = list(itertools.product(["lowpass", "highpass"], ["butter", "cheby", "ellip"], [False, True]))
RANDOM_COUNT = 50


@functools.lru_cache(maxsize=None)
def random_designs(count=RANDOM_COUNT, seed=2027, normal_only=False, max_order=61):
    rng = np.random.default_rng(seed)
    kinds = [k for k in KINDS if not (normal_only and k[2])]
    out = []
    while len(out) < count:
        btype, ftype, birec = kinds[len(out) % len(kinds)]
        fs = float(rng.choice([1.0, 8.0, 48000.0]))
        rp = float(10 ** rng.uniform(-2, 0))
        rs = float(rng.uniform(20, 150))
        bits = int(rng.integers(8, 25))
        margin = float(rng.uniform(0, 1))
        if birec:
            hi = rng.uniform(0.26, 0.46)
            lo = 0.5 - hi - rng.uniform(0, 0.02)
        else:
            lo = rng.uniform(0.01, 0.42)
            hi = min(lo + 10 ** rng.uniform(-2.3, -0.7), 0.49)
        wp, ws = (lo * fs, hi * fs) if btype == "lowpass" else (hi * fs, lo * fs)
        try:
            f = wdf.design(wp=wp, ws=ws, rp=rp, rs=rs, fs=fs, btype=btype, ftype=ftype, bireciprocal=birec,
                           margin=margin, bits=bits)
        except ValueError:
            continue  # infeasible or beyond what a report carries: draw again
        if f.order <= max_order:
            out.append(f)
    return tuple(out)


# --------------------------------------------------------------------------
# The transfer function's forms against the lattice's attenuation

@pytest.mark.parametrize("index", range(RANDOM_COUNT))
def test_forms_reproduce_the_lattice_attenuation(index):
    f = random_designs()[index]
    fs = f.scheme["fs"]
    freqs = np.linspace(0, fs / 2, 1201)
    for words in (False, True):
        if words and degenerate_words(f):
            continue
        what = "%s (%s, order %d)" % (f.answers, "words" if words else "exact gammas", f.order)
        att = f.attenuation(freqs, fs, words=words)
        inside, deep = att < DEEP_DB, att >= DEEP_DB
        tol = forms_tolerance_db(f, words, att)
        z, p, k = f.zpk(words=words)
        evaluated = {"sos": signal.sosfreqz(f.sos(words=words), worN=freqs, fs=fs)[1],
                     "zpk": signal.freqz_zpk(z, p, k, worN=freqs, fs=fs)[1]}
        for form, h in evaluated.items():
            miss = abs(attenuation_of(h) - att)[inside]
            worst = np.argmax(miss / tol[inside])
            assert np.all(miss <= tol[inside]), "%s: %s misses by %.3g dB at %g (%.2f dB)" % (
                what, form, miss[worst], freqs[inside][worst], att[inside][worst])
            # deeper, both only cancel: they need only agree the band is deep
            assert np.all(attenuation_of(h)[deep] > 90), "%s: %s not deep where the lattice is" % (what, form)
        # (b, a) loses digits to the power of the order wherever the zeros
        # or poles crowd: its check is its own forward error bound
        if f.order <= 25:
            b, a = f.ba(words=words)
            bound = ba_bound_db(f, words, freqs, fs, b, a)
            miss = abs(attenuation_of(signal.freqz(b, a, worN=freqs, fs=fs)[1]) - att)
            allowed = rounding_db(att[inside]) + bound[inside]
            worst = np.argmax(miss[inside] / allowed)
            assert np.all(miss[inside] <= allowed), "%s: ba misses by %.3g dB at %g (bound %.3g)" % (
                what, miss[inside][worst], freqs[inside][worst], allowed[worst])


@pytest.mark.parametrize("index", range(0, RANDOM_COUNT, 2))
def test_forms_are_the_lattice_sections_and_branch_products(index):
    f = random_designs()[index]
    n = f.order
    for words in (False, True):
        if words and degenerate_words(f):
            continue
        g = word_gammas(f) if words else f.gammas
        sos = f.sos(words=words)
        # each row's denominator is its section's own, the first-order one last
        expected = [[1, g[2 * s] * (g[2 * s - 1] - 1), -g[2 * s - 1]] for s in range(1, (n - 1) // 2 + 1)]
        expected.append([1, -g[0], 0])
        np.testing.assert_allclose(sos[:, 3:], expected, rtol=0, atol=4 * EPS)
        assert sos.shape == ((n + 1) // 2, 6) and np.all(sos[-1, [2, 5]] == 0)
        # (b, a) is (R1 D2 +- R2 D1) / 2 over D1 D2, each coefficient to a few
        # units of eps of the sum of its terms' magnitudes
        d1, d2 = branch_denominators(g)
        r12, r21 = np.convolve(d1[::-1], d2), np.convolve(d2[::-1], d1)
        terms = (np.convolve(abs(d1[::-1]), abs(d2)) + np.convolve(abs(d2[::-1]), abs(d1))) / 2
        b, a = f.ba(words=words)
        assert np.all(abs(a - np.convolve(d1, d2)) <= 4 * n * EPS * np.convolve(abs(d1), abs(d2)))
        assert np.all(abs(b - (r12 - r21 if f.highpass else r12 + r21) / 2) <= 4 * n * EPS * terms)
        assert len(b) == len(a) == n + 1 and a[0] == 1


def lattice_mp(gammas, highpass, theta):
    z1 = mpmath.expjpi(-theta / mpmath.pi)
    a = [(-gammas[0] + z1) / (1 - gammas[0] * z1), mpmath.mpf(1)]
    for s in range(1, (len(gammas) - 1) // 2 + 1):
        g1, g2 = gammas[2 * s - 1], gammas[2 * s]
        d1, d2 = g2 * (g1 - 1), -g1
        a[s % 2 == 1] *= (d2 + d1 * z1 + z1 ** 2) / (1 + d1 * z1 + d2 * z1 ** 2)
    return (a[0] - a[1]) / 2 if highpass else (a[0] + a[1]) / 2


@pytest.mark.parametrize("index", range(0, RANDOM_COUNT, 9))
def test_attenuation_and_response_are_the_lattice_in_mpmath(index):
    # the printed gammas are what the module holds: 15 decimals, read whole
    f = random_designs()[index]
    fs = f.scheme["fs"]
    freqs = np.linspace(0, fs / 2, 41)[1:-1]
    mpmath.mp.dps = 30
    printed = [mpmath.mpf(t) for t in re.findall(r"^gamma\d+=\t(\S+)$", f.report(), re.M)]
    words = [mpmath.mpf(float(g)) for g in word_gammas(f)]  # dyadic: exact in a double
    for use_words, gammas in ((False, printed), (True, words)):
        if use_words and degenerate_words(f):
            continue
        h = np.array([complex(lattice_mp(gammas, f.highpass, 2 * mpmath.pi * mpmath.mpf(x) / fs)) for x in freqs])
        att, true = f.attenuation(freqs, fs, words=use_words), attenuation_of(h)
        inside = true < DEEP_DB
        assert np.all(abs(att - true)[inside] <= rounding_db(true)[inside]), (f.answers, use_words)
        w, hr = f.response(freqs, fs, words=use_words)
        allowed = abs(h[inside]) * rounding_db(true[inside]) / DB + response_rounding(f, use_words)
        assert np.all(abs(hr - h)[inside] <= allowed), (f.answers, use_words)


@pytest.mark.parametrize("index", range(0, RANDOM_COUNT, 3))
def test_response_is_sosfreqz_of_the_sections(index):
    f = random_designs()[index]
    fs = f.scheme["fs"]
    for words in (False, True):
        if words and degenerate_words(f):
            continue
        sos = f.sos(words=words)
        for worN, rate in ((1001, fs), (640, None), (np.linspace(0, fs / 2, 333)[::-1].copy(), fs)):
            w, h = f.response(worN, fs=rate, words=words)
            ws, hs = signal.sosfreqz(sos, worN=worN, fs=rate if rate is not None else 2 * np.pi)
            np.testing.assert_allclose(w, ws, rtol=4 * EPS, atol=0)
            assert h.dtype == np.complex128
            att = attenuation_of(h)
            inside = att < DEEP_DB
            # complex, so the phase as well: four times the magnitude's bound
            # for the sections, and what response() itself loses
            own = response_rounding(f, words)
            allowed = 4 * abs(h[inside]) * forms_tolerance_db(f, words, att[inside]) / DB + own
            assert np.all(abs(h - hs)[inside] <= allowed), (f.answers, words, worN if rate else "radians")
            miss = abs(att - f.attenuation(w, rate or 2 * np.pi, words=words))[inside]
            assert np.all(miss <= rounding_db(att[inside]) + DB * own / abs(h[inside])), (f.answers, words)


# Exact gammas of the later ladder steps whose zeros all sit at z = -1
# (z = 1): an iteration for the cluster leaves them where the forms miss
# the lattice by 1e-5 to 2e-3 dB (in the pass band too), where the same
# poles and gain with the zeros at z = -1 (z = 1) reproduce it to 1e-9 dB.
CLUSTER_MISSES = [
    "LP Cheby Normal 2.4882852752145066 2.7963141159630864 8 0.058910169044878155 146.57824006167897 "
    "0.19616991196827194 21",
    "HP Butter Normal 2.6706171231140794 2.3362619481376043 8 0.023423474381604883 121.56335622027326 "
    "0.28200301521549676 10",
    "LP Butter Birec 2233.2590059471727 21331.963867257502 48000 0.29001525610684076 135.45622610690145 "
    "0.5180946217478922 22",
    "LP Butter Normal 1.4538457780648162 1.8914072862987696 8 0.12098550149873802 135.8797516389631 "
    "0.5483041061485733 8",
]


@pytest.mark.parametrize("answers", CLUSTER_MISSES)
def test_clustered_zeros_reproduce_the_lattice_to_its_rounding(answers):
    f = wdf.design_answers(answers)
    if not (zeros_clustered(f) and f.ladder_step >= 2):
        pytest.fail("no longer a later step's design with clustered zeros: step %d" % f.ladder_step)
    fs = f.scheme["fs"]
    freqs = np.linspace(0, fs / 2, 1201)
    att = f.attenuation(freqs, fs)
    miss = abs(attenuation_of(signal.sosfreqz(f.sos(), worN=freqs, fs=fs)[1]) - att)
    assert np.all((miss <= rounding_db(att))[att < DEEP_DB])


# Coarse words that make the numerator's outer coefficients zero (a zero
# at z = 0 and one at infinity) or move zeros off the circle: every form
# is given all the same, (b, a) in any case.
REFUSED_FORMS = [
    ("HP Butter Normal 0.39402833647317853 0.2941594127597642 1 0.6045504309526587 28.691032400774528 "
     "0.12908105089788535 8", True),
    ("LP Butter Birec 8343.600114917848 15389.11129746541 48000 0.4389922333427536 123.61902573776601 "
     "0.4679349528437208 8", True),
]


@pytest.mark.parametrize("answers, words", REFUSED_FORMS)
def test_forms_of_every_stable_lattice(answers, words):
    f = wdf.design_answers(answers)
    if words and degenerate_words(f):
        pytest.fail("the words now put a pole on the unit circle")
    try:
        f.ba(words=words)
        f.sos(words=words)
    except ValueError as refused:
        if "could not be placed" not in str(refused):
            pytest.fail("refused for another reason: %s" % refused)
        raise


# Designs whose zeros an iteration in long double alone placed up to
# 6e-3 dB off the lattice (narrow bands, clusters of some 60 zeros), or
# refused: the forms reproduce the lattice to the double evaluation's
# rounding, the pass band included.
HARD_FORMS = [
    "LP Cheby Normal 0.1 0.102 1 1 100 0.5 16",
    "LP Cheby Normal 0.49 0.499 1 1 150 0.5 16",
    "LP Butter Normal 0.49 0.499 1 1 150 0.5 16",
    "LP Cheby Normal 0.005 0.0052 1 0.5 100 0.5 16",
]


@pytest.mark.parametrize("answers", HARD_FORMS)
def test_forms_of_narrow_and_clustered_designs(answers):
    f = wdf.design_answers(answers)
    freqs = np.linspace(0, 0.5, 4001)
    att = f.attenuation(freqs, 1)
    for h in (signal.sosfreqz(f.sos(), worN=freqs, fs=1)[1], signal.freqz_zpk(*f.zpk(), worN=freqs, fs=1)[1]):
        miss = abs(attenuation_of(h) - att)
        assert np.all((miss <= 3 * rounding_db(att))[att < DEEP_DB]), miss[att < DEEP_DB].max()


def test_words_with_a_zero_outer_coefficient_have_zeros_at_the_origin_and_infinity():
    # Six-bit words round an outer gamma to 0: that section is z^-2, and the
    # numerator's outer coefficients vanish. scipy takes the zero at
    # infinity as a zero fewer than the poles, and a section's b0 = 0.
    f = wdf.design_answers("LP Butter Birec 0.2 0.3 1 0.1 40 0.5 6")
    z, p, k = f.zpk(words=True)
    assert len(z) < len(p) == f.order and np.any(z == 0)
    freqs = np.linspace(0, 0.5, 2001)
    att = f.attenuation(freqs, 1, words=True)
    miss = abs(attenuation_of(signal.sosfreqz(f.sos(words=True), worN=freqs, fs=1)[1]) - att)
    assert np.all((miss <= 3 * rounding_db(att))[att < DEEP_DB])


def test_a_pole_on_the_circle_gives_only_b_and_a():
    f = wdf.design_answers("LP Ellip Normal 1 1.2 8 0.1 60 0.5 4")  # a four-bit word of |gamma| 1
    b, a = f.ba(words=True)
    assert len(b) == len(a) == f.order + 1
    for form in (f.sos, f.zpk):
        with pytest.raises(ValueError, match="pole on the unit circle"):
            form(words=True)


# --------------------------------------------------------------------------
# Orders against scipy's order functions

def odd_up(n):
    return n if n % 2 else n + 1


@pytest.mark.parametrize("index", range(24))
def test_normal_orders_are_scipys_minimal_order_made_odd(index):
    f = random_designs(24, seed=11, normal_only=True, max_order=99)[index]
    s = f.scheme
    lo, hi = sorted((s["wp"], s["ws"]))
    order_function = {"Butterworth": signal.buttord, "Chebyshev": signal.cheb1ord, "elliptic": signal.ellipord}
    # the normal high-pass is the power complement of the low-pass on the
    # same edges, whose degree equation is the same
    n, _ = order_function[f.approximation](2 * lo / s["fs"], 2 * hi / s["fs"], s["rp"], s["rs"])
    if f.ladder_step == 4:
        # a higher order only where the lower ones' reports cannot carry it
        assert f.order > odd_up(n) and any("next odd order" in note for note in f.notes), (f.answers, f.notes)
    else:
        assert f.order == odd_up(n), (f.answers, n)


# --------------------------------------------------------------------------
# The bit-true lattice against wdf_rtl --simulate

SIM_DESIGNS = {
    "ellip5": "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12",
    "cheby7hp": "HP Cheby Normal 1.5 1 8 0.5 40 0.5 10",
    "ellip11birec": "LP Ellip Birec 1.8 2.2 8 0.01 60 0.5 16",
    "butter7birec_hp": "HP Butter Birec 3 1 8 0.1 50 0.5 12",
}
BIRECIPROCAL = ("ellip11birec", "butter7birec_hp")


def sim_cases():
    cases = []
    for (name, quantize, overflow), bits in zip(
            itertools.product(SIM_DESIGNS, ["truncate", "round", "magnitude"], ["saturate", "wrap"]),
            itertools.cycle([8, 12, 16, 10, 14])):
        # no guard bits, so that waves overflow and the modes differ
        for guard in (-1, 0):
            cases.append((name, dict(data_bits=bits, quantize=quantize, overflow=overflow, guard_bits=guard)))
    for name, architecture, output in itertools.product(SIM_DESIGNS, ["pipelined", "serial"], ["", "both"]):
        cases.append((name, dict(data_bits=12, architecture=architecture, output=output)))
    # the stream has no latency; channels interleave; the products are the same
    # whatever builds them
    cases += [("ellip5", dict(data_bits=12, architecture="pipelined", interface="axis")),
              ("ellip11birec", dict(data_bits=12, rate="decimate", architecture="pipelined", interface="axis")),
              ("cheby7hp", dict(data_bits=14, channels=3)),
              ("ellip11birec", dict(data_bits=14, channels=2, rate="interpolate", output="both")),
              ("cheby7hp", dict(data_bits=16, multipliers="dsp", quantize="truncate")),
              ("ellip5", dict(data_bits=16, multipliers="csd", quantize="round"))]
    for name, rate, architecture, output in itertools.product(BIRECIPROCAL, ["decimate", "interpolate"],
                                                              ["direct", "pipelined"], ["", "both", "hp"]):
        cases.append((name, dict(data_bits=16, rate=rate, architecture=architecture, output=output,
                                 quantize="round", overflow="wrap", guard_bits=1)))
    return cases


def samples(bits, count, seed):
    """Random words with runs at both extremes of the data word, a
    full-scale alternation and a tail of zeros; an odd count."""
    lo, hi = -2 ** (bits - 1), 2 ** (bits - 1) - 1
    x = np.random.default_rng(seed).integers(lo, hi + 1, count)
    x[:8] = [hi, hi, hi, lo, lo, lo, hi, lo]
    x[40:60] = np.tile([hi, lo], 10)
    x[-20:] = 0
    return x


def rtl_options(o):
    args = []
    for key, flag in (("data_bits", "--data-bits"), ("quantize", "--quantize"), ("overflow", "--overflow"),
                      ("architecture", "--architecture"), ("rate", "--rate"), ("output", "--output"),
                      ("guard_bits", "--guard-bits"), ("multipliers", "--multipliers"),
                      ("interface", "--interface"), ("channels", "--channels")):
        if o.get(key) not in (None, "", -1):
            args += [flag, o[key]]
    return args


@pytest.mark.parametrize("name, options", sim_cases(),
                         ids=lambda v: v if isinstance(v, str) else "-".join(map(str, v.values())))
def test_process_is_wdf_rtl_simulate_bit_for_bit(run, tmp_path, name, options):
    f = wdf.design_answers(SIM_DESIGNS[name])
    f.write(str(tmp_path / "Coeff.dat"))
    x = samples(options["data_bits"], 301, seed=len(name) * 7 + len(options))
    (tmp_path / "x.txt").write_text("".join("%d\n" % v for v in x))
    status, out, err = run("wdf_rtl", "Coeff.dat", *rtl_options(options), "--simulate", "x.txt", cwd=tmp_path)
    assert status == 0, err
    expected = np.array([[int(v) for v in line.split()] for line in out.splitlines()], dtype=np.int64)
    fp = wdf.FixedPoint(f, **options)
    y = fp.process(x)
    both = options.get("output") == "both"
    assert y.dtype == np.int64 and y.ndim == (2 if both else 1)
    np.testing.assert_array_equal(y, expected if both else expected[:, 0])
    per_input = {"decimate": 0.5, "interpolate": 2}.get(options.get("rate"), 1)
    assert len(y) == int(len(x) * per_input)
    # the state runs on from one call to the next, wherever the split falls
    fp.reset()
    np.testing.assert_array_equal(np.concatenate([fp.process(x[:137]), fp.process(x[137:200]),
                                                  fp.process(x[200:])]), y)
    fp.reset()
    np.testing.assert_array_equal(fp.process(x), y)


def test_process_keeps_the_state_of_a_long_run_across_calls():
    f = wdf.design_answers(SIM_DESIGNS["ellip5"])
    x = samples(16, 4001, seed=5)
    whole = wdf.FixedPoint(f).process(x)
    split = wdf.FixedPoint(f)
    parts = [split.process(part) for part in np.array_split(x, 17)]
    np.testing.assert_array_equal(np.concatenate(parts), whole)
    # a reset state is the fresh one, not a cleared output only
    split.reset()
    np.testing.assert_array_equal(split.process(x[:50]), whole[:50])


def test_pipelined_latency_is_the_leading_zeros():
    f = wdf.design_answers(SIM_DESIGNS["ellip5"])
    x = samples(16, 101, seed=2)
    direct = wdf.FixedPoint(f).process(x)
    fp = wdf.FixedPoint(f, architecture="pipelined")
    assert fp.latency > 0 and fp.latency == fp.summary()["latency"]
    y = fp.process(x)
    np.testing.assert_array_equal(y[:fp.latency], 0)
    np.testing.assert_array_equal(y[fp.latency:], direct[:len(x) - fp.latency])


def test_a_refused_process_call_leaves_the_state_as_it_was():
    f = wdf.design_answers(SIM_DESIGNS["ellip5"])
    fp = wdf.FixedPoint(f)
    with pytest.raises(ValueError, match="^sample 3: "):
        fp.process([1000, 2000, 40000])
    np.testing.assert_array_equal(fp.process([1000, 2000]), wdf.FixedPoint(f).process([1000, 2000]))


def test_process_refuses_samples_that_are_not_whole_numbers():
    fp = wdf.FixedPoint(wdf.design_answers(SIM_DESIGNS["ellip5"]))
    try:
        y = fp.process(np.array([1000.7, 2000.2]))
    except (ValueError, TypeError):
        return
    raise AssertionError("1000.7 and 2000.2 taken as whole numbers: %s" % y)


def test_attenuation_of_nan_is_not_a_figure():
    f = wdf.design_answers(SIM_DESIGNS["ellip5"])
    try:
        att = f.attenuation([float("nan")], 8.0)
    except ValueError:
        return
    assert np.isnan(att[0]), att


def test_response_takes_a_numpy_integer_worN():
    f = wdf.design_answers(SIM_DESIGNS["ellip5"])
    w, h = f.response(np.int64(64), fs=8.0)
    np.testing.assert_array_equal(w, f.response(64, fs=8.0)[0])


# --------------------------------------------------------------------------
# Reports through the files and the programs

REPORT_DESIGNS = [
    dict(wp=1, ws=1.5, rp=0.5, rs=40, fs=8, bits=12),
    dict(wp=1.5, ws=1, rp=0.5, rs=40, fs=8, btype="highpass", ftype="cheby", bits=10),
    dict(wp=1, ws=1.5, rp=0.01, rs=120, fs=8, ftype="butter", margin=0, bits=16),  # a note on the words
    dict(wp=1.8, ws=2.2, rp=0.01, rs=60, fs=8, bireciprocal=True, bits=16),
    dict(wp=22871.4, ws=23074, rp=0.1, rs=60, fs=48000, margin=1, bits=29),  # step 2, with its note
    dict(wp=3, ws=1, rp=0.1, rs=50, fs=8, btype="HP", ftype="Butter", bireciprocal=True, bits=12),
    dict(wp=1900, ws=2042.34, rp=0.1, rs=84.9, fs=8000, ftype="cheby", bireciprocal=True, margin=1, bits=24),
    dict(wp=0.1, ws=0.4, rp=2, rs=30, fs=1, ftype="cheby", margin=1, bits=16),
]
REPORT_IDS = ["ellip5", "cheby7hp", "butter37", "ellip11birec", "ellip9step2", "butter7birec_hp",
              "cheby55birec", "cheby3"]


def heading(f):
    return "%s %s, order %d, %d-bit coefficient words" % (
        f.approximation, "high-pass" if f.highpass else "low-pass", f.order, f.bits)


@pytest.mark.parametrize("keywords", REPORT_DESIGNS, ids=REPORT_IDS)
def test_report_is_wdf_coeffs_byte_for_byte(run, tmp_path, keywords):
    f = wdf.design(**keywords)
    status, out, err = run("wdf_coeff", "--answers", f.answers, cwd=tmp_path)
    assert status == 0, err
    assert (tmp_path / "Coeff.dat").read_bytes() == f.report().encode()
    # the notes are its standard error's (and a Chebyshev run's order estimate,
    # the line its standard output ends with)
    lines = [line.removeprefix("wdf_coeff: ") for line in err.splitlines()]
    assert lines[-1].startswith("Coeff.dat written: ")
    estimate = ["order estimate: " + out.splitlines()[-1]] if f.approximation == "Chebyshev" else []
    assert f.notes == estimate + lines[:-1]
    # the scheme held is the typed one
    assert f.scheme == {"fs": keywords["fs"], "wp": keywords["wp"], "ws": keywords["ws"], "rp": keywords["rp"],
                        "rs": keywords["rs"], "highpass": f.highpass}


@pytest.mark.parametrize("keywords", REPORT_DESIGNS, ids=REPORT_IDS)
def test_read_of_wdf_coeffs_report_is_the_design(run, tmp_path, keywords):
    answers = wdf.design(**keywords).answers
    status, _, err = run("wdf_coeff", "--answers", answers, "--json", "design.json", cwd=tmp_path)
    assert status == 0, err
    f, g = wdf.design_answers(answers), wdf.read(str(tmp_path / "Coeff.dat"))
    for field in ("gammas", "alphas", "adaptor_types", "binary_words", "csd_words"):
        np.testing.assert_array_equal(getattr(g, field), getattr(f, field), err_msg=field)
    assert (g.order, g.bits, g.highpass, g.approximation) == (f.order, f.bits, f.highpass, f.approximation)
    assert (g.ladder_step, g.scheme, g.answers, g.report()) == (0, None, "", f.report())
    # with the answers, the text holds the same scheme, as the design file does
    h = wdf.parse_report(f.report(), answers)
    assert h.scheme == f.scheme and h.answers == answers
    j = wdf.read(str(tmp_path / "design.json"))
    assert (j.report(), j.scheme, j.answers) == (f.report(), f.scheme, answers)
    np.testing.assert_array_equal(j.gammas, f.gammas)


def test_reports_are_written_and_read_at_a_path(tmp_path):
    f = wdf.design_answers(SIM_DESIGNS["ellip5"])
    f.write(tmp_path / "Coeff.dat")
    assert wdf.read(tmp_path / "Coeff.dat").report() == f.report()


@pytest.mark.parametrize("keywords", REPORT_DESIGNS[:6], ids=REPORT_IDS[:6])
def test_written_report_is_read_by_both_programs(run, tmp_path, keywords):
    f = wdf.design(**keywords)
    f.write(str(tmp_path / "written.dat"))
    status, out, err = run("wdf_response", "written.dat", "--fs", keywords["fs"], cwd=tmp_path)
    assert status == 0, err
    assert out.splitlines()[0] == "written.dat: " + heading(f)
    # held to its answers, the verdict and the figures are the module's
    status, out, err = run("wdf_response", "written.dat", "--answers", f.answers, cwd=tmp_path)
    verdict = f.judge()
    assert status == (0 if verdict["exact"]["meets"] and verdict["words"]["meets"] else 1), err
    for row, key in (("exact gammas", "exact"), ("coefficient words", "words")):
        printed = re.search(r"^%s\s+(\S+) dB\s+(\S+) dB$" % row, out, re.M)
        assert printed, out
        assert float(printed.group(1)) == pytest.approx(verdict[key]["pass_loss_db"], rel=0.06, abs=5e-5)
        assert float(printed.group(2)) == pytest.approx(verdict[key]["stop_attenuation_db"], abs=5e-5)
    status, out, err = run("wdf_rtl", "written.dat", "--data-bits", "12", cwd=tmp_path)
    assert status == 0, err
    assert out.splitlines()[0] == "written.dat: " + heading(f)


# --------------------------------------------------------------------------
# Refusals in the programs' words

def program_message(err, program):
    return err.splitlines()[-1].removeprefix(program + ": ")


DESIGN_REFUSALS = [
    (dict(wp=1.5, ws=1, rp=0.5, rs=40, fs=8), "LP Ellip Normal 1.5 1 8 0.5 40 0.5 16"),
    (dict(wp=1, ws=1.5, rp=0, rs=40, fs=8), "LP Ellip Normal 1 1.5 8 0 40 0.5 16"),
    (dict(wp=1, ws=1.5, rp=0.5, rs=40, fs=8, margin=1.5), "LP Ellip Normal 1 1.5 8 0.5 40 1.5 16"),
    (dict(wp=1, ws=1.5, rp=0.5, rs=40, fs=8, bits=30), "LP Ellip Normal 1 1.5 8 0.5 40 0.5 30"),
    (dict(wp=1, ws=5, rp=0.5, rs=40, fs=8, ftype="cheby"), "LP Cheby Normal 1 5 8 0.5 40 0.5 16"),
    (dict(wp=1.5, ws=1, rp=0.5, rs=40, fs=8, btype="highpass", bireciprocal=True),
     "HP Ellip Birec 1.5 1 8 0.5 40 0.5 16"),
    (dict(wp=1, ws=1.0001, rp=0.01, rs=150, fs=8, ftype="butter"), "LP Butter Normal 1 1.0001 8 0.01 150 0.5 16"),
]


@pytest.mark.parametrize("keywords, answers", DESIGN_REFUSALS, ids=lambda v: v if isinstance(v, str) else "")
def test_design_refusal_is_wdf_coeffs(run, tmp_path, keywords, answers):
    status, _, err = run("wdf_coeff", "--answers", answers, cwd=tmp_path)
    assert status == 1 and not (tmp_path / "Coeff.dat").exists()
    with pytest.raises(wdf.Error) as refused:
        wdf.design(**keywords)
    assert isinstance(refused.value, ValueError)
    assert str(refused.value) == program_message(err, "wdf_coeff")
    with pytest.raises(ValueError, match="^%s$" % re.escape(program_message(err, "wdf_coeff"))):
        wdf.design_answers(answers)


def test_unknown_approximation_is_refused(run, tmp_path):
    with pytest.raises(ValueError, match=r"^ftype: expected 'butter', 'cheby' or 'ellip', read 'foo'$"):
        wdf.design(wp=1, ws=1.5, rp=0.5, rs=40, fs=8, ftype="foo")
    with pytest.raises(ValueError, match=r"^btype: expected 'lowpass' or 'highpass', read 'bandpass'$"):
        wdf.design(wp=1, ws=1.5, rp=0.5, rs=40, fs=8, btype="bandpass")
    # the answers' word is wdf_coeff's, which writes its error report and fails
    status, _, err = run("wdf_coeff", "--answers", "LP Foo Normal 1 1.5 8 0.5 40 0.5 12", cwd=tmp_path)
    assert status == 1
    with pytest.raises(ValueError) as refused:
        wdf.design_answers("LP Foo Normal 1 1.5 8 0.5 40 0.5 12")
    assert str(refused.value) == program_message(err, "wdf_coeff")


RTL_REFUSALS = [
    (dict(data_bits=1), ["--data-bits", "1"]),
    (dict(data_bits=61), ["--data-bits", "61"]),
    (dict(quantize="nearest"), ["--quantize", "nearest"]),
    (dict(overflow="clip"), ["--overflow", "clip"]),
    (dict(architecture="systolic"), ["--architecture", "systolic"]),
    (dict(rate="decimate"), ["--rate", "decimate"]),
    (dict(output="bp"), ["--output", "bp"]),
    (dict(multipliers="lut"), ["--multipliers", "lut"]),
    (dict(channels=0), ["--channels", "0"]),
]


@pytest.mark.parametrize("options, args", RTL_REFUSALS, ids=lambda v: v[1] if isinstance(v, list) else "")
def test_fixed_point_refusal_is_wdf_rtls(run, tmp_path, options, args):
    f = wdf.design_answers(SIM_DESIGNS["ellip5"])
    f.write(str(tmp_path / "Coeff.dat"))
    (tmp_path / "x.txt").write_text("0\n")
    status, _, err = run("wdf_rtl", "Coeff.dat", *args, "--simulate", "x.txt", cwd=tmp_path)
    assert status == 2
    with pytest.raises(wdf.Error, match="^%s$" % re.escape(program_message(err, "wdf_rtl"))):
        wdf.FixedPoint(f, **options)


@pytest.mark.parametrize("bits, sample", [(16, 32768), (16, -32769), (8, 128), (12, -2049)])
def test_out_of_range_sample_is_refused_as_wdf_rtl_does(run, tmp_path, bits, sample):
    f = wdf.design_answers(SIM_DESIGNS["ellip5"])
    f.write(str(tmp_path / "Coeff.dat"))
    (tmp_path / "x.txt").write_text("5\n%d\n" % sample)
    status, out, err = run("wdf_rtl", "Coeff.dat", "--data-bits", bits, "--simulate", "x.txt", cwd=tmp_path)
    assert status == 2 and len(out.splitlines()) == 1
    # the program names the line, the module the index; the range is the same
    expected = re.match(r"x\.txt line 2: (expected a whole number from \S+ to \S+) \(a (\d+)-bit data word\), "
                        r"read '(\S+)'$", program_message(err, "wdf_rtl"))
    assert expected, err
    with pytest.raises(wdf.Error) as refused:
        wdf.FixedPoint(f, data_bits=bits).process([5, sample])
    # (the program names the line, the module the sample, both from 1)
    pattern = r"sample 2: %s \(a %s-bit data word\), read %s" % tuple(map(re.escape, expected.groups()))
    assert re.fullmatch(pattern, str(refused.value)), str(refused.value)


def test_missing_and_malformed_reports_are_refused_as_the_programs_do(run, tmp_path):
    missing = str(tmp_path / "missing.dat")
    with pytest.raises(wdf.Error) as refused:
        wdf.read(missing)
    for program in ("wdf_response", "wdf_rtl"):
        status, _, err = run(program, missing, "--fs", 8, cwd=tmp_path) if program == "wdf_response" else \
            run(program, missing, cwd=tmp_path)
        assert status == 2 and str(refused.value) == program_message(err, program)
    text = wdf.design_answers(SIM_DESIGNS["ellip5"]).report()
    bad = tmp_path / "bad.dat"
    bad.write_text(re.sub(r"^gamma1=\t\S+$", "gamma1=\t1.5", text, flags=re.M))
    status, _, err = run("wdf_rtl", str(bad), cwd=tmp_path)
    assert status == 2
    with pytest.raises(wdf.Error) as refused:
        wdf.read(str(bad))
    assert str(refused.value) == program_message(err, "wdf_rtl")
    # the text alone has no file name to give
    with pytest.raises(wdf.Error) as refused:
        wdf.parse_report(bad.read_text())
    assert str(refused.value) == program_message(err, "wdf_rtl").removeprefix(str(bad) + ": ")


def test_module_name_refusal_is_wdf_rtls(run, tmp_path):
    f = wdf.design_answers(SIM_DESIGNS["ellip5"])
    f.write(str(tmp_path / "Coeff.dat"))
    status, _, err = run("wdf_rtl", "Coeff.dat", "--module", "bad.name", "--verilog", "out.v", cwd=tmp_path)
    assert status == 2 and not (tmp_path / "out.v").exists()
    with pytest.raises(wdf.Error, match="^%s$" % re.escape(program_message(err, "wdf_rtl"))):
        wdf.FixedPoint(f).verilog("bad.name")


@pytest.mark.parametrize("call, message", [
    (lambda f: f.response(0, fs=8), "worN: expected a positive number of points or the frequencies, read 0"),
    (lambda f: f.attenuation([1.0], 0), "fs: expected a positive sampling frequency, read 0"),
    (lambda f: f.response([1.0], fs=-8), "fs: expected a positive sampling frequency, read -8"),
    (lambda f: wdf.FixedPoint(f).process(np.zeros((2, 2))), "x: expected a one-dimensional array of samples"),
    (lambda f: wdf.parse_report(f.report()).judge(), "wp: expected a value (the filter holds no scheme)"),
], ids=["worN", "fs", "negative-fs", "2d-samples", "no-scheme"])
def test_bad_arguments_raise_value_error(call, message):
    f = wdf.design_answers(SIM_DESIGNS["ellip5"])
    with pytest.raises(ValueError) as refused:
        call(f)
    assert str(refused.value) == message


def test_version_is_the_programs(run, tmp_path):
    for program in ("wdf_coeff", "wdf_response", "wdf_rtl"):
        status, out, _ = run(program, "--version", cwd=tmp_path)
        assert status == 0 and out == "%s %s\n" % (program, wdf.__version__)


# --------------------------------------------------------------------------
# The fixed-point summary and the Verilog module

RTL_CASES = [
    ("ellip5", {}),
    ("ellip5", dict(data_bits=12, quantize="round", overflow="wrap")),
    ("cheby7hp", dict(data_bits=10, quantize="truncate", guard_bits=2)),
    ("ellip5", dict(architecture="pipelined", multipliers="csd")),
    ("cheby7hp", dict(architecture="serial", data_bits=12)),
    ("ellip5", dict(architecture="pipelined", interface="axis", multipliers="dsp")),
    ("ellip11birec", dict(rate="decimate", output="both", data_bits=12)),
    ("butter7birec_hp", dict(rate="interpolate", architecture="pipelined", data_bits=14)),
]


@pytest.mark.parametrize("name, options", RTL_CASES, ids=lambda v: v if isinstance(v, str) else
                         "-".join(map(str, v.values())) or "default")
def test_summary_and_verilog_are_wdf_rtls(run, tmp_path, name, options):
    # the module names its report "design": so does the program, given that file
    f = wdf.design_answers(SIM_DESIGNS[name])
    f.write(str(tmp_path / "design"))
    fp = wdf.FixedPoint(wdf.read(str(tmp_path / "design")), **options)
    status, out, err = run("wdf_rtl", "design", *rtl_options(options), cwd=tmp_path)
    assert status == 0, err
    s = fp.summary()
    assert s["text"] == out
    guard = re.search(r"^guard bits: (\d+) needed .*, (\d+) used$", out, re.M)
    adders = re.search(r"^adders and subtractors: (\d+) \(adaptors (\d+), .*; outputs (\d+)\)$", out, re.M)
    registers = re.search(r"^registers: (\d+) delays of \d+ bits \((\d+) bits\)", out, re.M)
    assert guard and adders and registers, out
    assert (s["guard_needed"], s["guard_bits"]) == tuple(map(int, guard.groups()))
    assert (s["adders"], s["adaptor_adders"], s["output_adders"]) == tuple(map(int, adders.groups()))
    assert (s["delays"], s["delay_bits"]) == tuple(map(int, registers.groups()))
    assert s["data_bits"] == fp.data_bits == int(re.search(r"^data words (\d+) bits", out, re.M).group(1))
    assert s["guard_bits"] == fp.guard_bits
    latency = re.search(r"^architecture: pipelined, latency (\d+) ", out, re.M)
    assert s["latency"] == (int(latency.group(1)) if latency else 0)
    # the stream hands its words over with no latency's zeros
    assert fp.latency == (0 if options.get("interface") == "axis" else s["latency"])
    for module in ("wdf_lattice", "lattice_%s" % name):
        status, _, err = run("wdf_rtl", "design", *rtl_options(options), "--module", module, "--verilog", "m.v",
                             cwd=tmp_path)
        assert status == 0, err
        assert fp.verilog(module) == (tmp_path / "m.v").read_text()
    assert fp.verilog() == fp.verilog("wdf_lattice")


def test_summary_with_the_scheme_is_wdf_rtl_with_its_answers(run, tmp_path):
    answers = SIM_DESIGNS["ellip5"]
    f = wdf.design_answers(answers)
    f.write(str(tmp_path / "design"))
    status, out, err = run("wdf_rtl", "design", "--answers", answers, cwd=tmp_path)
    assert status == 0, err
    assert "(--answers)" in out and wdf.FixedPoint(f).summary()["text"] == out


# --------------------------------------------------------------------------
# The stub beside the module

def stub_tree():
    return ast.parse(STUB.read_text())


def signature_parameters(doc):
    """(name, default text or None) of the first line of a pybind11 docstring."""
    inside = doc.split("\n", 1)[0]
    inside = inside[inside.index("(") + 1:inside.rindex(")")]
    out = []
    for p in re.split(r",\s*(?![^\[]*\])", inside):
        if p.strip() in ("", "*"):
            continue
        name, _, default = p.partition("=")
        out.append((name.split(":")[0].strip(), default.strip() or None))
    return out


def stub_parameters(node):
    a = node.args
    given = a.posonlyargs + a.args
    defaults = [None] * (len(given) - len(a.defaults)) + a.defaults + a.kw_defaults
    return [(x.arg, None if d is None else repr(ast.literal_eval(d))) for x, d in zip(given + a.kwonlyargs,
                                                                                      defaults)]


def test_stub_names_every_member_its_parameters_and_defaults():
    tree = stub_tree()
    functions = {n.name: n for n in tree.body if isinstance(n, ast.FunctionDef)}
    classes = {n.name: n for n in tree.body if isinstance(n, ast.ClassDef)}
    public = {name for name in dir(wdf) if not name.startswith("_")}
    assert public == set(functions) | {c for c in classes if c in public}
    for name in ("design", "design_answers", "read", "parse_report"):
        assert stub_parameters(functions[name]) == signature_parameters(getattr(wdf, name).__doc__), name
    for cls in (wdf.Filter, wdf.FixedPoint):
        members = {n.name: n for n in classes[cls.__name__].body
                   if isinstance(n, ast.FunctionDef) and not n.name.startswith("_")}
        own = {m for m in vars(cls) if not m.startswith("_")}
        assert own == set(members), cls.__name__
        for m, node in members.items():
            if isinstance(vars(cls)[m], property):
                assert any(isinstance(d, ast.Name) and d.id == "property" for d in node.decorator_list), m
            else:
                assert stub_parameters(node) == signature_parameters(getattr(cls, m).__doc__), m
    init = [n for n in classes["FixedPoint"].body if isinstance(n, ast.FunctionDef) and n.name == "__init__"][0]
    assert stub_parameters(init) == signature_parameters(wdf.FixedPoint.__init__.__doc__)
    assert issubclass(wdf.Error, ValueError) and re.match(r"^\d+\.\d+\.\d+", wdf.__version__)


# --------------------------------------------------------------------------
# wdf_response --export: the same numbers as the module, in CSV and JSON

def test_export_on_the_command_line_is_the_modules_transfer_function(run, tmp_path):
    answers = "HP Ellip Normal 1.2 1 8 0.1 60 0.5 16"
    f = wdf.design_answers(answers)
    f.write(str(tmp_path / "Coeff.dat"))
    z, p, k = f.zpk()
    b, a = f.ba()
    for form in ("sos", "zpk", "ba"):
        status, out, err = run("wdf_response", "Coeff.dat", "--fs", 8, "--export", form, form + ".csv",
                               "--json", form + ".json", cwd=tmp_path)
        assert status == 0, err
        text = (tmp_path / (form + ".csv")).read_text()
        rows = [line.split(",") for line in text.splitlines()[1:]]
        exported = json.loads((tmp_path / (form + ".json")).read_text())["export"]
        assert exported["form"] == form
        if form == "sos":
            np.testing.assert_array_equal(np.array(rows, dtype=float), f.sos())
            np.testing.assert_array_equal(np.array(exported["sos"]), f.sos())
        elif form == "zpk":
            kinds = [r[0] for r in rows]
            values = np.array([complex(float(r[1]), float(r[2])) for r in rows])
            np.testing.assert_array_equal(values[[x == "zero" for x in kinds]], z)
            np.testing.assert_array_equal(values[[x == "pole" for x in kinds]], p)
            assert kinds[-1] == "gain" and values[-1] == k
            np.testing.assert_array_equal(np.array(exported["zeros"]) @ [1, 1j], z)
        else:
            np.testing.assert_array_equal(np.array(rows, dtype=float), np.column_stack([b, a]))
            np.testing.assert_array_equal(exported["b"], b)
        # "-": the CSV alone on standard output
        status, out, err = run("wdf_response", "Coeff.dat", "--fs", 8, "--export", form, "-", cwd=tmp_path)
        assert status == 0 and out == text, err


@pytest.mark.parametrize("args, message", [
    (["--export", "sox", "f.csv"], "--export: expected sos, zpk or ba, read 'sox'"),
    (["--export", "sos"], "--export: expected a file name, read nothing"),
    (["--export", "sos", "-", "--json", "-"], "--export: expected a file other than the standard output"),
    (["--export", "sos", "Coeff.dat"], "Coeff.dat"),
])
def test_export_refusals(run, tmp_path, args, message):
    wdf.design_answers("LP Ellip Normal 1 1.2 8 0.1 60 0.5 16").write(str(tmp_path / "Coeff.dat"))
    before = (tmp_path / "Coeff.dat").read_bytes()
    status, out, err = run("wdf_response", "Coeff.dat", "--fs", 8, *args, cwd=tmp_path)
    assert status == 2 and message in err, err
    assert (tmp_path / "Coeff.dat").read_bytes() == before
    assert sorted(x.name for x in tmp_path.iterdir()) == ["Coeff.dat"]
