#!/usr/bin/python3
"""Hostile battery of the three programs: random option sets through the
emitted Verilog, and hand-edited reports through both report readers.

Part 1, test benches (--benches N): each case draws a tolerance scheme the
designer accepts (low- or high-pass, Butterworth, Chebyshev or elliptic,
normal or bireciprocal, random edges, sampling frequency, ripple,
attenuation, margin and coefficient bits; schemes the designer refuses, or
whose order is above --max-order, are drawn again), sometimes takes the
words `wdf_response --fewest-adders` chooses, and builds the report with
random `wdf_rtl` options (data and guard bits, quantization, overflow,
output, architecture, rate for a half-band report, interface, multipliers,
module name; now and then `--data-bits auto` with the answers).
`wdf_rtl --verilog lattice.v --testbench tb` writes the module and its
self-checking bench; Icarus Verilog runs it
(`cd tb && iverilog -g2005 -Wall -o sim *.v && vvp -n sim`) and must print
"PASS:"; with --verilator, `verilator --lint-only -Wall` must pass the
module too. A case fails when the bench prints FAIL or no PASS, a program
ends on a signal or prints a sanitizer report, a run takes longer than
--timeout, or a program refuses an option set it takes by its help. Two
refusals are the programs' own and end a case without failing it:
`--data-bits auto` where no data word reaches the stop band, and the
default guard bits of a lattice that never comes to rest (a word of zero in
an adaptor of type 1 or 4), for which the battery always gives
--guard-bits.

Part 2, hand-edited reports (--reports M): each case designs a report (or
chooses words for one) and edits it as a hand might: a digit of a gamma,
alpha, binary or CSD line changed, a line deleted, duplicated or swapped,
an adaptor type or the order line changed, the file cut short, junk,
control bytes or a very long line put in, CR LF line ends, an alpha set
against its gamma, a binary word and its CSD word replaced together, the
response or approximation line changed, a value rewritten in another
notation, or a coefficient replaced by another one written out
consistently (up to two edits a case). The edited report goes to
`wdf_response REPORT --answers d.txt`, the same with `--min-bits`, and to
`wdf_rtl REPORT` (the summary). Each run must either refuse it (exit
status 2, a message on standard error that names the program, no signal,
no sanitizer report) or accept it; and a report that is accepted must be
consistent by the judge below, which reads it on its own, from the layout
the README describes:

* the order odd, from 1 to 99, and as many gamma, adaptor, alpha, binary
  and CSD lines as the order, each section under its heading;
* the adaptor type of each index the one its gamma's range gives
  (0.5 < g < 1: 1, alpha = 1 - g; 0 < g <= 0.5: 2, alpha = g;
  -0.5 < g < 0: 3, alpha = -g; -1 < g < -0.5: 4, alpha = 1 + g;
  g = 0: 0, alpha = 0; g = -0.5: 3 or 4, alpha = 0.5);
* the alpha that value to within the report's rounding (single-precision
  values printed with 15 decimals: 1e-7 relative and 1e-15 absolute);
* the binary word the alpha truncated to the row's digits, and the CSD
  word of the same value with no two neighbouring non-zero digits.

The judge also reads every unedited report the case starts from, which
must be consistent whatever the edit.

Every case has its own temporary directory and its own random generator,
seeded from --seed and its number, so a case is the same whatever --jobs
and whichever cases run beside it (--case K runs case K alone). A failure
prints its reproducer: the answers, the commands and options, and for an
edited report the lines changed; --keep-failures DIR keeps the case's
directory. Each part ends with a line "N passed, M failed"; with both
parts a last such line gives the totals. Exit status 1 on any failure.

    /usr/bin/python3 scripts/hostile_battery.py --binaries build --jobs 12

The battery is not part of the tests' default run: about a minute on 14
cores for the default 1000 benches and 300 reports (a few minutes on
fewer, or with a sanitizer build or --verilator).
"""

import argparse
import collections
import concurrent.futures
import glob
import math
import os
import random
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
from decimal import Decimal, localcontext
from fractions import Fraction

# --------------------------------------------------------------------------
# Running the programs
# --------------------------------------------------------------------------

SANITIZER_MARKS = (
    "AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer",
    "ThreadSanitizer", "MemorySanitizer", "runtime error:", "==ERROR:",
    "SUMMARY: AddressSanitizer", "SUMMARY: UndefinedBehaviorSanitizer",
)


class Run:
    """One finished (or timed-out) run of a command."""

    def __init__(self, argv, rc, out, err, seconds, timed_out):
        self.argv = argv
        self.rc = rc
        self.out = out
        self.err = err
        self.seconds = seconds
        self.timed_out = timed_out

    def text(self):
        return self.out.decode("utf-8", "replace") + self.err.decode("utf-8", "replace")

    def stderr(self):
        return self.err.decode("utf-8", "replace")


def run(argv, cwd, timeout, stdin=None):
    start = time.time()
    try:
        p = subprocess.run(argv, cwd=cwd, input=stdin, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=timeout)
        return Run(argv, p.returncode, p.stdout, p.stderr, time.time() - start, False)
    except subprocess.TimeoutExpired as e:
        return Run(argv, None, e.stdout or b"", e.stderr or b"", time.time() - start, True)


def trouble(r):
    """What went wrong with a run whatever its exit status should be: a
    time-out, a signal, a sanitizer report; None if nothing did."""
    if r.timed_out:
        return "timed out after %.0f s" % r.seconds
    if r.rc is not None and r.rc < 0:
        try:
            import signal
            name = signal.Signals(-r.rc).name
        except (ValueError, AttributeError):
            name = "signal %d" % -r.rc
        return "ended on %s" % name
    err = r.stderr()
    for mark in SANITIZER_MARKS:
        if mark in err:
            line = next((l for l in err.splitlines() if mark in l), mark)
            return "sanitizer report: %s" % line.strip()[:160]
    return None


def shell_line(argv):
    return " ".join(shlex.quote(a) for a in argv)


def tail(text, lines=6, width=200):
    rows = [l[:width] for l in text.strip().splitlines()]
    return rows[-lines:]


# --------------------------------------------------------------------------
# Random tolerance schemes
# --------------------------------------------------------------------------

FS_CHOICES = ["1", "2", "8", "1000", "8000", "44100", "48000", "96000"]


def log_uniform(rng, lo, hi):
    return math.exp(rng.uniform(math.log(lo), math.log(hi)))


def short(x, sig=6):
    """A positional decimal of at most 9 characters (the dialogue's longest
    word) with up to `sig` significant digits."""
    for digits in range(sig, 0, -1):
        s = format(Decimal("%.*g" % (digits, x)), "f")
        if "." in s:
            s = s.rstrip("0").rstrip(".")
        if len(s) <= 9:
            return s
    return s


def draw_scheme(rng):
    """Ten answers: a scheme the designer may accept (it judges)."""
    resp = rng.choice(["LP", "HP"])
    approx = rng.choice(["Butter", "Cheby", "Ellip"])
    birec = rng.random() < 0.35
    fs_s = rng.choice(FS_CHOICES) if rng.random() < 0.85 else short(log_uniform(rng, 0.5, 2e6), 4)
    fs = float(fs_s)
    if not birec:
        widest = {"Butter": 3.0, "Cheby": 3.0, "Ellip": 2.5}[approx]
        narrowest = {"Butter": 1.12, "Cheby": 1.04, "Ellip": 1.008}[approx]
        for _ in range(100):
            lo = log_uniform(rng, 0.005, 0.4) * fs
            hi = lo * log_uniform(rng, narrowest, widest)
            if hi < 0.495 * fs:
                break
        lo_s, hi_s = short(lo), short(hi)
        fp_s, fst_s = (lo_s, hi_s) if resp == "LP" else (hi_s, lo_s)
        rip = log_uniform(rng, 0.001, 3.0)
        att = rng.uniform(15.0, 95.0)
    else:
        below = fs * (0.25 - log_uniform(rng, 0.004, 0.2))
        above = fs * (0.25 + log_uniform(rng, 0.004, 0.2))
        if rng.random() < 0.4:
            below = fs / 2 - above  # the exact mirror
        lo_s, hi_s = short(below), short(above)
        fp_s, fst_s = (lo_s, hi_s) if resp == "LP" else (hi_s, lo_s)
        rip = log_uniform(rng, 1e-6, 1.0)
        att = rng.uniform(8.0, 100.0)
    u = rng.random()
    margin = "0" if u < 0.2 else "1" if u < 0.4 else short(rng.random(), rng.choice([1, 2, 3]))
    bits = str(rng.randint(2, 29))
    return [resp, approx, "Birec" if birec else "Normal", fp_s, fst_s, fs_s,
            short(rip, 4), short(att, 4), margin, bits]


def report_order(data):
    lines = data.split(b"\n")
    try:
        return int(float(lines[3]))
    except (IndexError, ValueError):
        return None


def design(rng, ctx, work, max_order, failures):
    """Draws schemes until the designer writes a report of at most
    max_order; returns the answers. A designer run that crashes is a
    failure of the case (appended to failures) and ends the drawing."""
    for _ in range(400):
        answers = draw_scheme(rng)
        text = " ".join(answers) + "\n"
        with open(os.path.join(work, "d.txt"), "w") as f:
            f.write(text)
        r = run([ctx.bin("wdf_coeff")], work, ctx.timeout, stdin=text.encode())
        bad = trouble(r)
        if bad:
            failures.append(("wdf_coeff: " + bad, r))
            return answers
        if r.rc != 0:
            continue
        with open(os.path.join(work, "Coeff.dat"), "rb") as f:
            order = report_order(f.read())
        if order is not None and order <= max_order:
            return answers
    raise RuntimeError("no scheme drawn in 400 tries")


def answers_line(answers):
    return "printf '%s\\n' > d.txt && wdf_coeff < d.txt" % " ".join(answers)


def choose_words(ctx, work, failures):
    """wdf_response --fewest-adders: returns the report to use (chosen.dat,
    or Coeff.dat where no length is safe) and the command."""
    argv = [ctx.bin("wdf_response"), "Coeff.dat", "--answers", "d.txt",
            "--fewest-adders", "chosen.dat"]
    r = run(argv, work, ctx.timeout)
    shown = "wdf_response Coeff.dat --answers d.txt --fewest-adders chosen.dat"
    bad = trouble(r)
    if bad:
        failures.append(("wdf_response --fewest-adders: " + bad, r))
    elif r.rc not in (0, 1):
        failures.append(("wdf_response --fewest-adders: exit status %s" % r.rc, r))
    elif os.path.exists(os.path.join(work, "chosen.dat")):
        return "chosen.dat", shown
    return "Coeff.dat", shown + "  (no safe length: Coeff.dat used)"


# --------------------------------------------------------------------------
# The judge of a report
# --------------------------------------------------------------------------

RESPONSE_LINES = ("The details of the LPF are", "The details of the HPF are")
APPROXIMATION_HEADINGS = {
    "The Filter is Butterworth": "The coefficients of the Filter are",
    "The Filter is Chebyshev": "The coefficients of the Filter are",
    "The Filter is Elliptical": "The gamma coefficients of the Filter are",
}
ORDER_HEADING = "The order of the Filter is"
ADAPTOR_HEADING = "The structure type of each adaptor are"
ALPHA_HEADING = "The alpha coefficients are "
BINARY_HEADING = "The alpha coefficients in binary are "
CSD_HEADING = "The alpha coefficients in CSD are "

# strtod's text of a number: white space, then a decimal or hexadecimal
# number, and here nothing after it.
DECIMAL_NUMBER = re.compile(r"[ \t\n\v\f\r]*([+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?)")
HEX_NUMBER = re.compile(r"[ \t\n\v\f\r]*([+-]?0[xX](?:[0-9a-fA-F]+\.?[0-9a-fA-F]*|\.[0-9a-fA-F]+)(?:[pP][+-]?\d+)?)")


def exact_number(text):
    """The value of a number's whole text as a Fraction, or None."""
    m = DECIMAL_NUMBER.fullmatch(text)
    if m:
        d = Decimal(m.group(1))
        if d.is_zero():
            return Fraction(0)
        # A number of a million digits or a huge exponent is no coefficient:
        # beyond 10^20 it stands for "too large", below 10^-400 for "tiny,
        # not zero", and 80 significant digits are more than any check needs.
        sign = -1 if d.is_signed() else 1
        if d.adjusted() > 20:
            return Fraction(sign * 10 ** 21)
        if d.adjusted() < -400:
            return Fraction(sign, 10 ** 401)
        with localcontext() as c:
            c.prec = 80
            return Fraction(+d)
    m = HEX_NUMBER.fullmatch(text)
    if m:
        s = m.group(1)
        if "p" not in s.lower():
            s += "p0"
        return Fraction(float.fromhex(s))
    return None


def value_line(line, prefix, index):
    head = "%s%d=\t" % (prefix, index)
    if not line.startswith(head):
        return None
    return exact_number(line[len(head):])


def types_of(g):
    """The adaptor types and the alpha a gamma's range gives."""
    if g == 0:
        return (0,), Fraction(0)
    if Fraction(1, 2) < g < 1:
        return (1,), 1 - g
    if 0 < g <= Fraction(1, 2):
        return (2,), g
    if g == Fraction(-1, 2):
        return (3, 4), Fraction(1, 2)
    if Fraction(-1, 2) < g < 0:
        return (3,), -g
    if -1 < g < Fraction(-1, 2):
        return (4,), 1 + g
    return (), None


ALPHA_RELATIVE = Fraction(1, 10 ** 7)
ALPHA_ABSOLUTE = Fraction(1, 10 ** 15)


def split_sections(lines):
    """The lines under each heading, or the reason they cannot be found."""
    if len(lines) < 5:
        return None, "layout: only %d lines" % len(lines)
    if lines[0] not in RESPONSE_LINES:
        return None, "layout: line 1 is no response line: %r" % lines[0][:60]
    if lines[1] not in APPROXIMATION_HEADINGS:
        return None, "layout: line 2 is no approximation line: %r" % lines[1][:60]
    if lines[2] != ORDER_HEADING:
        return None, "layout: line 3 is not the order heading: %r" % lines[2][:60]
    order_value = exact_number(lines[3])
    if order_value is None or order_value.denominator != 1:
        return None, "order: the line %r is no whole number" % lines[3][:60]
    order = int(order_value)
    if order < 1 or order > 99 or order % 2 == 0:
        return None, "order: %d is not odd from 1 to 99" % order
    headings = [APPROXIMATION_HEADINGS[lines[1]], ADAPTOR_HEADING, ALPHA_HEADING,
                BINARY_HEADING, CSD_HEADING]
    names = ["gamma", "adaptor", "alpha", "binary", "CSD"]
    if lines[4] != headings[0]:
        return None, "layout: line 5 is not the heading %r of %s: %r" % (headings[0], lines[1], lines[4][:60])
    sections = {}
    at = 5
    for k, name in enumerate(names):
        if k + 1 < len(headings):
            try:
                end = lines.index(headings[k + 1], at)
            except ValueError:
                return None, "layout: no heading %r after the %s lines" % (headings[k + 1], name)
        else:
            end = len(lines)
        sections[name] = (at, lines[at:end])
        if end - at != order:
            return None, "layout: %d %s lines for order %d" % (end - at, name, order)
        at = end + 1
    return (order, sections), None


def digits_of(line, signed):
    if not line.startswith("0."):
        return None
    body = line[2:]
    pattern = r"(?:-1|0|1)*" if signed else r"[01]*"
    if not re.fullmatch(pattern, body):
        return None
    return [int(t) for t in re.findall(r"-1|0|1", body)]


def judge_report(data):
    """None when the report is consistent, else the first reason it is not."""
    lines = data.decode("latin-1").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    found, reason = split_sections(lines)
    if reason:
        return reason
    order, sections = found
    for i in range(order):
        at_g, gammas = sections["gamma"]
        g = value_line(gammas[i], "gamma", i)
        if g is None:
            return "malformed line: line %d is no gamma%d line: %r" % (at_g + i + 1, i, gammas[i][:60])
        types, formula = types_of(g)
        if not types:
            return "gamma out of range: gamma%d = %s is not within (-1, 1)" % (i, float(g))
        at_t, adaptors = sections["adaptor"]
        m = re.fullmatch(r"Adaptor (\d+)\t Type (\d+)", adaptors[i])
        if not m or int(m.group(1)) != i:
            return "malformed line: line %d is no adaptor %d line: %r" % (at_t + i + 1, i, adaptors[i][:60])
        t = int(m.group(2))
        if t not in types:
            return "type against gamma: adaptor %d has type %d, its gamma %s gives %s" % (
                i, t, float(g), " or ".join(str(x) for x in types))
        at_a, alphas = sections["alpha"]
        a = value_line(alphas[i], "alpha", i)
        if a is None:
            return "malformed line: line %d is no alpha%d line: %r" % (at_a + i + 1, i, alphas[i][:60])
        if abs(a - formula) > ALPHA_RELATIVE * max(abs(a), abs(formula)) + ALPHA_ABSOLUTE:
            return "alpha against gamma: alpha%d = %.15f, its gamma%d %.15f and type %d give %.15f" % (
                i, float(a), i, float(g), t, float(formula))
        at_b, binaries = sections["binary"]
        b = digits_of(binaries[i], False)
        if b is None:
            return "malformed line: line %d is no binary word: %r" % (at_b + i + 1, binaries[i][:60])
        bits = len(b)
        units = int("".join(map(str, b)), 2) if b else 0
        scale = 2 ** bits
        lo = math.floor((a - ALPHA_ABSOLUTE) * scale)
        hi = math.floor((a + ALPHA_ABSOLUTE) * scale)
        if not lo <= units <= hi:
            return "binary word against alpha: binary word %d is %d / 2^%d, alpha%d = %.15f truncates to %d" % (
                i, units, bits, i, float(a), math.floor(a * scale))
        at_c, csds = sections["CSD"]
        c = digits_of(csds[i], True)
        if c is None:
            return "malformed line: line %d is no CSD word: %r" % (at_c + i + 1, csds[i][:60])
        for j in range(len(c) - 1):
            if c[j] != 0 and c[j + 1] != 0:
                return "CSD word: CSD word %d has neighbouring non-zero digits %d and %d" % (i, j + 1, j + 2)
        plus = int("".join("1" if d > 0 else "0" for d in c), 2) if c else 0
        minus = int("".join("1" if d < 0 else "0" for d in c), 2) if c else 0
        value = Fraction(plus - minus, 2 ** len(c))
        if value != Fraction(units, scale):
            return "CSD word: CSD word %d is %s, binary word %d is %s" % (i, value, i, Fraction(units, scale))
    return None


def naf(units, bits):
    """The canonical signed digits of units / 2^bits, most significant first."""
    digits = []
    n = units
    while n:
        if n & 1:
            d = 2 - (n & 3)
            n -= d
        else:
            d = 0
        digits.append(d)
        n >>= 1
    digits += [0] * (bits - len(digits))
    return digits[::-1][-bits:] if bits else []


def word_lines(units, bits):
    b = format(units, "0%db" % bits) if bits else ""
    c = "".join("-1" if d < 0 else str(d) for d in naf(units, bits))
    return "0." + b, "0." + c


# --------------------------------------------------------------------------
# Part 1: random option sets through the test bench
# --------------------------------------------------------------------------

class Context:
    def __init__(self, args):
        self.binaries = os.path.abspath(args.binaries)
        self.seed = args.seed
        self.timeout = args.timeout
        self.bench_timeout = args.bench_timeout
        self.verilator = args.verilator
        self.plant = args.plant
        self.keep = os.path.abspath(args.keep_failures) if args.keep_failures else None
        self.tmp = args.tmp
        self.max_order = args.max_order
        self.report_max_order = args.report_max_order

    def bin(self, name):
        return os.path.join(self.binaries, name)


def half_band(data):
    """Whether a report's adaptor 0 and inner adaptors are all crossings
    (gamma 0 at every even index): the reports --rate takes."""
    lines = data.decode("latin-1").split("\n")
    gammas = [l for l in lines if l.startswith("gamma")]
    try:
        values = [float(l.split("\t", 1)[1]) for l in gammas]
    except (IndexError, ValueError):
        return False
    return bool(values) and all(v == 0 for v in values[0::2])


def scheme_traits(answers, data, report):
    """What a case's design is, for telling failures apart."""
    return {"response": answers[0], "approximation": answers[1], "structure": answers[2],
            "order": str(report_order(data)), "words": "chosen" if report == "chosen.dat" else "truncated"}


def report_bits(data):
    for line in data.decode("latin-1").split("\n"):
        if line.startswith("0.") and "-" not in line:
            return len(line) - 2
    return 0


def never_at_rest(data):
    """Whether a word of zero in an adaptor of type 1 or 4 makes a gamma of
    1 or -1: the lattice never comes to rest, and wdf_rtl asks for
    --guard-bits rather than choose them."""
    lines = data.decode("latin-1").split("\n")
    types = [int(l.rsplit(" ", 1)[1]) for l in lines if l.startswith("Adaptor ")]
    try:
        start = lines.index(BINARY_HEADING) + 1
    except ValueError:
        return False
    words = lines[start:start + len(types)]
    return any(t in (1, 4) and set(w[2:]) <= {"0"} for t, w in zip(types, words))


def draw_rtl_options(rng, bits, halfband, needs_guard_bits):
    """Random wdf_rtl options as (option, value) pairs and the chosen values."""
    chosen = {}
    u = rng.random()
    if u < 0.1:
        w = rng.randint(2, 3)
    elif u < 0.6:
        w = rng.randint(4, 8)
    elif u < 0.7:
        w = rng.randint(9, 11)
    else:
        w = rng.randint(12, 24)
    # The internal word, W + G + the coefficient bits, is at most 61 bits.
    w = max(2, min(w, 61 - bits - 12))
    opts = []
    u = rng.random()
    if u < 0.05:
        # The fewest data bits that reach the scheme's stop band.
        opts += [("--data-bits", "auto"), ("--answers", "d.txt")]
        w = "auto"
    elif u < 0.93:
        opts.append(("--data-bits", str(w)))
    else:
        w = 16
    chosen["data-bits"] = w
    u = rng.random() * (0.6 if needs_guard_bits else 1)
    if u < 0.3:
        opts.append(("--guard-bits", "0"))
        chosen["guard-bits"] = "0"
    elif u < 0.6:
        g = str(rng.randint(1, 4))
        opts.append(("--guard-bits", g))
        chosen["guard-bits"] = g
    else:
        chosen["guard-bits"] = "default"
    for option, values in (("quantize", ["truncate", "round", "magnitude"]),
                           ("overflow", ["saturate", "wrap"]),
                           ("output", ["lp", "hp", "both"]),
                           ("architecture", ["direct", "pipelined", "serial"]),
                           ("interface", ["plain", "axis"]),
                           ("multipliers", ["csd", "graph"])):
        if rng.random() < 0.15:
            chosen[option] = "default"
            continue
        v = rng.choice(values)
        opts.append(("--" + option, v))
        chosen[option] = v
    if halfband and rng.random() < 0.65:
        v = rng.choice(["full", "decimate", "interpolate"])
        opts.append(("--rate", v))
        chosen["rate"] = v
    else:
        chosen["rate"] = "default"
    module = "wdf_lattice"
    if rng.random() < 0.2:
        module = rng.choice(["lattice", "m", "half_band", "wdf_x9", "Filter_A"])
        opts.append(("--module", module))
    chosen["module"] = module
    rng.shuffle(opts)
    argv = []
    for o, v in opts:
        if rng.random() < 0.25:
            argv.append("%s=%s" % (o, v))
        else:
            argv += [o, v]
    return argv, chosen


def plant_fault(rng, plant, tb, module, chosen):
    """Breaks the bench or the module on purpose (--plant); returns what
    was changed, or None where the change cannot be made."""
    if plant == "vector":
        expected = sorted(glob.glob(os.path.join(glob.escape(tb), glob.escape(module) + ".y*.mem")))
        if not expected:
            return None
        path = rng.choice(expected)
        with open(path) as f:
            rows = f.read().split("\n")
        filled = [i for i, r in enumerate(rows) if re.fullmatch(r"[0-9a-fA-F]+", r)]
        if not filled:
            return None
        i = rng.choice(filled)
        width = len(rows[i])
        rows[i] = format(int(rows[i], 16) ^ 1, "0%dx" % width)
        with open(path, "w") as f:
            f.write("\n".join(rows))
        return "expected output %d of %s changed by one LSB" % (i + 1, os.path.basename(path))
    path = os.path.join(tb, module + ".v")
    with open(path) as f:
        text = f.read()
    if chosen["architecture"] == "serial":
        new, n = re.subn(r"\(b_in \^ \{(\d+)\{subtract\}\}\)", r"(b_in ^ {\1{1'b0}})", text)
        what = "the serial adder's subtraction made an addition"
    else:
        new, n = re.subn(r"^(\s*d_\w+ = .*?) - (.*;)$", r"\1 + \2", text, flags=re.M)
        what = "every adaptor's difference a2 - a1 made a sum (%d)" % n
    if n == 0:
        return None
    with open(path, "w") as f:
        f.write(new)
    return what


def bench_case(ctx, index):
    rng = random.Random("%d/bench/%d" % (ctx.seed, index))
    work = tempfile.mkdtemp(prefix="wdf-bench-%d-" % index, dir=ctx.tmp)
    failures = []
    steps = []
    chosen = {}
    answers = None
    try:
        answers = design(rng, ctx, work, ctx.max_order, failures)
        steps.append(answers_line(answers))
        report = "Coeff.dat"
        if not failures and rng.random() < 0.25:
            report, shown = choose_words(ctx, work, failures)
            steps.append(shown)
        if not failures:
            with open(os.path.join(work, report), "rb") as f:
                data = f.read()
            argv, chosen = draw_rtl_options(rng, report_bits(data), half_band(data), never_at_rest(data))
            chosen.update(scheme_traits(answers, data, report))
            module = chosen["module"]
            rtl = [ctx.bin("wdf_rtl"), report] + argv + ["--verilog", "lattice.v", "--testbench", "tb"]
            steps.append(shell_line(["wdf_rtl"] + rtl[1:]))
            r = run(rtl, work, ctx.timeout)
            bad = trouble(r)
            if bad:
                failures.append(("wdf_rtl: " + bad, r))
            elif r.rc == 2 and chosen["data-bits"] == "auto" and "wdf_rtl: --data-bits" in r.stderr():
                # No data word reaches the stop band (or none within the
                # 64-bit bound): auto is refused, as its help says.
                return result("bench", index, [], answers, steps, chosen, work, ctx,
                              note="--data-bits auto refused: %s" % r.stderr().strip()[-120:])
            elif r.rc != 0:
                failures.append(("wdf_rtl: exit status %d for options it takes" % r.rc, r))
        if not failures:
            tb = os.path.join(work, "tb")
            if ctx.plant:
                planted = plant_fault(rng, ctx.plant, tb, module, chosen)
                steps.append("planted: %s" % (planted or "nothing (no place for it)"))
                if planted is None:
                    return result("bench", index, [], answers, steps, chosen, work, ctx,
                                  note="plant not applicable")
            sources = sorted(os.path.basename(p) for p in glob.glob(os.path.join(tb, "*.v")))
            steps.append("cd tb && iverilog -g2005 -Wall -o sim *.v && vvp -n sim")
            r = run(["iverilog", "-g2005", "-Wall", "-o", "sim"] + sources, tb, ctx.timeout)
            bad = trouble(r)
            warnings = "warning" in r.stderr().lower()
            if bad or r.rc != 0:
                failures.append(("iverilog: " + (bad or "exit status %d" % r.rc), r))
            else:
                r = run(["vvp", "-n", "sim"], tb, ctx.bench_timeout)
                bad = trouble(r)
                out = r.text()
                if bad:
                    failures.append(("vvp: " + bad, r))
                elif "FAIL" in out:
                    failures.append(("test bench: FAIL", r))
                elif "PASS:" not in out:
                    failures.append(("test bench: no PASS (exit status %s)" % r.rc, r))
            if ctx.verilator and not failures:
                steps.append("cd tb && verilator --lint-only -Wall %s.v" % module)
                r = run(["verilator", "--lint-only", "-Wall", module + ".v"], tb, ctx.timeout)
                bad = trouble(r)
                if bad or r.rc != 0:
                    failures.append(("verilator lint: " + (bad or "exit status %d" % r.rc), r))
            if warnings:
                chosen["iverilog-warnings"] = "yes"
        return result("bench", index, failures, answers, steps, chosen, work, ctx)
    except Exception as e:  # a fault of the battery itself is a failure too
        failures.append(("battery: %s: %s" % (type(e).__name__, e), None))
        return result("bench", index, failures, answers, steps, chosen, work, ctx)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def result(part, index, failures, answers, steps, chosen, work, ctx, note=None, extra=None):
    kept = None
    if failures and ctx.keep:
        kept = os.path.join(ctx.keep, "%s-%05d" % (part, index))
        shutil.rmtree(kept, ignore_errors=True)
        shutil.copytree(work, kept, symlinks=True)
    details = []
    for cause, r in failures:
        shown = []
        if r is not None:
            shown = tail(r.text())
        details.append((cause, shown))
    return {
        "part": part, "index": index, "ok": not failures, "failures": details,
        "answers": " ".join(answers) if answers else None, "steps": steps,
        "chosen": chosen, "kept": kept, "note": note, "extra": extra or {},
    }


# --------------------------------------------------------------------------
# Part 2: hand-edited reports
# --------------------------------------------------------------------------

def parse_layout(lines):
    """Line numbers of each section of a report the designer wrote."""
    found, reason = split_sections(lines)
    if reason:
        raise RuntimeError("the unedited report is out of layout: " + reason)
    order, sections = found
    where = {name: list(range(at, at + order)) for name, (at, _) in sections.items()}
    where["order"] = [3]
    return order, where


def change_digit(rng, line, start):
    positions = [i for i in range(start, len(line)) if line[i].isdigit()]
    if not positions:
        return line
    i = rng.choice(positions)
    d = rng.choice([c for c in "0123456789" if c != line[i]])
    return line[:i] + d + line[i + 1:]


def value_of_line(line):
    return exact_number(line.split("\t", 1)[1])


EDITS = ["gamma digit", "alpha digit", "binary digit", "CSD digit", "delete line",
         "duplicate line", "adaptor type", "order line", "truncate", "junk line",
         "junk in a line", "control bytes", "long line", "swap lines",
         "alpha against gamma", "value notation", "coefficient rewritten",
         "line ends", "response line", "approximation line", "word rewritten"]


def edit_report(rng, data, kind):
    """One hand edit of a report; returns the edited bytes and what changed."""
    text = data.decode("latin-1")
    lines = text.split("\n")
    final = lines[-1] == ""
    if final:
        lines.pop()
    order, where = parse_layout(lines)
    types = []
    for i in where["adaptor"]:
        m = re.fullmatch(r"Adaptor \d+\t Type (\d)", lines[i])
        types.append(int(m.group(1)) if m else -1)
    nonzero = [k for k in range(order) if types[k] != 0] or list(range(order))
    what = kind

    def pick(section, k=None):
        return where[section][rng.choice(range(order)) if k is None else k]

    if kind == "gamma digit":
        i = pick("gamma")
        lines[i] = change_digit(rng, lines[i], lines[i].index("\t"))
    elif kind == "alpha digit":
        i = pick("alpha", rng.choice(nonzero))
        lines[i] = change_digit(rng, lines[i], lines[i].index("\t"))
    elif kind == "binary digit":
        i = pick("binary")
        if len(lines[i]) > 2:
            j = rng.randrange(2, len(lines[i]))
            lines[i] = lines[i][:j] + ("1" if lines[i][j] == "0" else "0") + lines[i][j + 1:]
    elif kind == "CSD digit":
        i = pick("CSD")
        tokens = re.findall(r"-1|0|1", lines[i][2:])
        if tokens:
            j = rng.randrange(len(tokens))
            tokens[j] = rng.choice([t for t in ("0", "1", "-1") if t != tokens[j]])
            lines[i] = "0." + "".join(tokens)
    elif kind == "delete line":
        del lines[rng.randrange(len(lines))]
    elif kind == "duplicate line":
        i = rng.randrange(len(lines))
        lines.insert(i, lines[i])
    elif kind == "adaptor type":
        k = rng.randrange(order)
        i = where["adaptor"][k]
        t = rng.choice([x for x in range(5) if x != types[k]] + [5, 9])
        lines[i] = "Adaptor %d\t Type %d" % (k, t)
    elif kind == "order line":
        i = where["order"][0]
        lines[i] = rng.choice(["%f" % (order + 2), "%f" % (order - 2), "%f" % (order + 1),
                               "%f" % 0, "%f" % 101, "%f" % -order, "%d" % order,
                               "%.1f" % order, "%f " % order, " %f" % order,
                               "%f" % (order + 1e-6), "%e" % order, "99.000000"])
    elif kind == "truncate":
        cut = rng.randrange(len(text)) if rng.random() < 0.7 else \
            rng.choice([m.end() for m in re.finditer("\n", text)])
        return data[:cut], "cut to %d of %d bytes" % (cut, len(data))
    elif kind == "junk line":
        junk = rng.choice(["", " ", "\t", "#", "junk", "0.", "gamma0=\t0.5", "alpha=",
                           "Adaptor 0\t Type 1", "0.1010", "1e999", "nan", "-0"])
        lines.insert(rng.randrange(len(lines) + 1), junk)
        what = "junk line %r" % junk
    elif kind == "junk in a line":
        i = rng.randrange(len(lines))
        junk = rng.choice(["\x00", "\x00junk", "\x00 1", " ", "\t", "x", "0", "e5", "\r", ";"])
        if rng.random() < 0.7:
            lines[i] = lines[i] + junk
        else:
            j = rng.randrange(len(lines[i]) + 1)
            lines[i] = lines[i][:j] + junk + lines[i][j:]
        what = "junk %r in line %d" % (junk, i + 1)
    elif kind == "control bytes":
        i = rng.randrange(len(lines))
        junk = "".join(chr(rng.choice(list(range(0, 32)) + [127] + list(range(128, 256))))
                       for _ in range(rng.randint(1, 8)))
        j = rng.randrange(len(lines[i]) + 1)
        lines[i] = lines[i][:j] + junk + lines[i][j:]
        what = "control bytes %r in line %d" % (junk, i + 1)
    elif kind == "long line":
        n = rng.choice([257, 1000, 4096, 65536, 1 << 20, 3 << 20])
        body = rng.choice(["0", "1", "x", "0.", "-1", "\x00"]) * n
        if rng.random() < 0.5:
            lines.insert(rng.randrange(len(lines) + 1), body)
            what = "a line of %d characters" % len(body)
        else:
            i = rng.randrange(len(lines))
            lines[i] = lines[i] + body
            what = "%d characters after line %d" % (len(body), i + 1)
    elif kind == "swap lines":
        i = rng.randrange(len(lines))
        j = i + 1 if rng.random() < 0.5 and i + 1 < len(lines) else rng.randrange(len(lines))
        lines[i], lines[j] = lines[j], lines[i]
    elif kind == "alpha against gamma":
        k = rng.choice(nonzero)
        i = where["alpha"][k]
        g = value_of_line(lines[where["gamma"][k]])
        formula = types_of(g)[1]
        if rng.random() < 0.5:
            new = Fraction(1, 4) if abs(formula - Fraction(1, 4)) > Fraction(1, 10 ** 4) else Fraction(1, 8)
        else:
            new = Fraction(rng.randint(1, 500000), 1000000)
            if abs(new - formula) < Fraction(1, 10 ** 5):
                new = Fraction(1, 4) if abs(formula - Fraction(1, 4)) > Fraction(1, 10 ** 4) else Fraction(1, 8)
        lines[i] = "alpha%d=\t%17.15f" % (k, float(new))
    elif kind == "value notation":
        section = rng.choice(["gamma", "alpha"])
        k = rng.randrange(order)
        i = where[section][k]
        v = float(value_of_line(lines[i]))
        lines[i] = "%s%d=\t%s" % (section, k, rng.choice([
            "%.20f" % v, "%.17g" % v, "%e" % v, "%+.15f" % v, "  %.15f" % v,
            "%.15fe0" % v, float(v).hex(), "%.6f" % v]))
    elif kind == "coefficient rewritten":
        k = rng.randrange(order)
        bits = len(lines[where["binary"][0]]) - 2
        u = rng.random()
        if u < 0.1:
            g = Fraction(0)
        elif u < 0.2:
            g = rng.choice([Fraction(1, 2), Fraction(-1, 2)])
        else:
            g = Fraction(rng.uniform(-0.999, 0.999))
        g = Fraction("%.15f" % float(g))
        types_k, alpha = types_of(g)
        t = rng.choice(types_k)
        alpha = Fraction("%.15f" % float(alpha))
        units = math.floor(alpha * 2 ** bits)
        b, c = word_lines(units, bits)
        lines[where["gamma"][k]] = "gamma%d=\t%17.15f" % (k, float(g))
        lines[where["adaptor"][k]] = "Adaptor %d\t Type %d" % (k, t)
        lines[where["alpha"][k]] = "alpha%d=\t%17.15f" % (k, float(alpha))
        lines[where["binary"][k]] = b
        lines[where["CSD"][k]] = c
        what = "coefficient %d rewritten consistently: gamma %.15f, type %d" % (k, float(g), t)
    elif kind == "word rewritten":
        # Another word, its binary and CSD rows agreeing with each other
        # and not with the alpha.
        k = rng.randrange(order)
        bits = len(lines[where["binary"][0]]) - 2
        if bits > 0:
            units = int(lines[where["binary"][k]][2:], 2)
            new = rng.choice([u for u in range(0, min(2 ** (bits - 1), 4096) + 1) if u != units] or [units])
            if rng.random() < 0.5 and 0 < units < 2 ** (bits - 1):
                new = units + rng.choice([-1, 1])
            b, c = word_lines(new, bits)
            lines[where["binary"][k]] = b
            lines[where["CSD"][k]] = c
            what = "word %d rewritten: %d / 2^%d for %d / 2^%d" % (k, new, bits, units, bits)
    elif kind == "line ends":
        if rng.random() < 0.5:
            i = rng.randrange(len(lines))
            lines[i] += "\r"
            what = "a carriage return ending line %d" % (i + 1)
        else:
            lines = [l + "\r" for l in lines]
            what = "CR LF line ends"
    elif kind == "response line":
        lines[0] = RESPONSE_LINES[1] if lines[0] == RESPONSE_LINES[0] else RESPONSE_LINES[0]
    elif kind == "approximation line":
        lines[1] = rng.choice([l for l in APPROXIMATION_HEADINGS if l != lines[1]])
    else:
        raise ValueError(kind)
    out = "\n".join(lines) + ("\n" if final else "")
    return out.encode("latin-1"), what


def binary_plant(rng, data):
    """A binary word changed and its CSD word recoded to match: the words
    agree with each other and no longer with their alpha."""
    lines = data.decode("latin-1").split("\n")
    final = lines[-1] == ""
    if final:
        lines.pop()
    order, where = parse_layout(lines)
    bits = len(lines[where["binary"][0]]) - 2
    if bits == 0:
        return None, None
    k = rng.randrange(order)
    units = int(lines[where["binary"][k]][2:], 2)
    new = units + 1 if units + 1 < 2 ** (bits - 1) else units - 1
    b, c = word_lines(new, bits)
    lines[where["binary"][k]] = b
    lines[where["CSD"][k]] = c
    out = "\n".join(lines) + ("\n" if final else "")
    return out.encode("latin-1"), "binary word %d changed by one unit, its CSD word recoded" % k


def changed_lines(old, new, limit=4):
    """The lines an edit changed, for the reproducer."""
    a = old.decode("latin-1").split("\n")
    b = new.decode("latin-1").split("\n")
    first = 0
    while first < min(len(a), len(b)) and a[first] == b[first]:
        first += 1
    last_a, last_b = len(a), len(b)
    while last_a > first and last_b > first and a[last_a - 1] == b[last_b - 1]:
        last_a -= 1
        last_b -= 1
    shown = []
    for l in a[first:last_a][:limit]:
        shown.append("-%d: %r" % (first + 1, l[:80] + ("..." if len(l) > 80 else "")))
    for l in b[first:last_b][:limit]:
        shown.append("+%d: %r" % (first + 1, l[:80] + ("..." if len(l) > 80 else "")))
    if not shown:
        shown.append("(no line changed)")
    return shown


def judge_run(prog, r, verdict, accepted):
    """The oracle of one run on an edited report: a failure's cause or None."""
    bad = trouble(r)
    if bad:
        return "%s: %s" % (prog, bad)
    if r.rc == 2:
        err = r.stderr()
        if not err.strip():
            return "%s: refused with an empty message" % prog
        if not any(l.startswith(prog + ":") for l in err.splitlines()):
            return "%s: refusal that does not name the program: %r" % (prog, err.strip()[:100])
        return None
    if r.rc in accepted:
        if verdict is not None:
            category, detail = verdict.split(": ", 1)
            return "%s: accepted an inconsistent report, %s (%s)" % (prog, category, detail)
        return None
    return "%s: exit status %s" % (prog, r.rc)


def report_case(ctx, index):
    rng = random.Random("%d/report/%d" % (ctx.seed, index))
    work = tempfile.mkdtemp(prefix="wdf-report-%d-" % index, dir=ctx.tmp)
    failures = []
    steps = []
    chosen = {}
    answers = None
    extra = {}
    try:
        answers = design(rng, ctx, work, ctx.report_max_order, failures)
        steps.append(answers_line(answers))
        base = "Coeff.dat"
        if not failures and rng.random() < 0.2:
            base, shown = choose_words(ctx, work, failures)
            steps.append(shown)
        if failures:
            return result("report", index, failures, answers, steps, chosen, work, ctx)
        with open(os.path.join(work, base), "rb") as f:
            data = f.read()
        chosen.update(scheme_traits(answers, data, base))
        verdict = judge_report(data)
        if verdict is not None:
            category, detail = verdict.split(": ", 1)
            failures.append(("%s as written is inconsistent, %s (%s)" % (base, category, detail), None))
        if ctx.plant == "binary":
            kind = "binary plant"
            edited, what = binary_plant(rng, data)
            if edited is None:
                return result("report", index, [], answers, steps, chosen, work, ctx,
                              note="plant not applicable")
        else:
            kind = {"alpha": "alpha against gamma", "accepted": "alpha against gamma",
                    "quiet": "delete line"}.get(ctx.plant) or rng.choice(EDITS)
            edited, what = edit_report(rng, data, kind)
            if rng.random() < 0.15 and not ctx.plant:
                second = rng.choice([e for e in EDITS if e != "truncate"])
                try:
                    edited, more = edit_report(rng, edited, second)
                    kind += " + " + second
                    what += "; " + more
                except (RuntimeError, ValueError, TypeError, IndexError, AttributeError):
                    pass  # the first edit left no layout the second can work on
        chosen["edit"] = kind
        verdict = judge_report(edited)
        if ctx.plant == "accepted":
            # The programs read the report as written, which they accept,
            # and the judge the edited one: each case must fail.
            edited, what = data, what + " (shown to the judge alone)"
        with open(os.path.join(work, "edited.dat"), "wb") as f:
            f.write(edited)
        chosen["judge"] = "consistent" if verdict is None else verdict.split(": ", 1)[0]
        steps.append("edit of %s: %s" % (base, what))
        steps += ["  " + l for l in changed_lines(data, edited)]
        outcomes = {}
        for prog, argv, accepted in (
                ("wdf_response", ["edited.dat", "--answers", "d.txt"], (0, 1)),
                ("wdf_response", ["edited.dat", "--answers", "d.txt", "--min-bits"], (0, 1)),
                ("wdf_rtl", ["edited.dat"], (0,))):
            steps.append(shell_line([prog] + argv))
            r = run([ctx.bin(prog)] + argv, work, ctx.timeout)
            if ctx.plant == "quiet":
                r.err = b""  # every refusal without its message: each must be caught
            cause = judge_run(prog, r, verdict, accepted)
            message = r.stderr().strip().splitlines()[-1][:220] if r.stderr().strip() else ""
            outcomes[shell_line([prog] + argv)] = ("refused" if r.rc == 2 else "accepted", message)
            if cause:
                failures.append((cause, r))
        extra["outcomes"] = outcomes
        extra["consistent"] = verdict is None
        return result("report", index, failures, answers, steps, chosen, work, ctx, extra=extra)
    except Exception as e:
        failures.append(("battery: %s: %s" % (type(e).__name__, e), None))
        return result("report", index, failures, answers, steps, chosen, work, ctx)
    finally:
        shutil.rmtree(work, ignore_errors=True)


# --------------------------------------------------------------------------
# Running a part and telling what it found
# --------------------------------------------------------------------------

def cause_group(cause):
    """A failure's cause with the figures of the one case taken out, so
    failures of one kind fall into one group."""
    c = re.sub(r"\(.*\)$", "", cause).strip()
    c = re.sub(r"'?/\S+'?", "PATH", c)
    c = re.sub(r"\d+(\.\d+)?", "#", c)
    return c


def run_part(ctx, part, count, jobs, only):
    worker = bench_case if part == "bench" else report_case
    indices = [only] if only is not None else list(range(count))
    results = []
    start = time.time()
    last = start
    with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
        futures = [pool.submit(worker, ctx, i) for i in indices]
        for done, fut in enumerate(concurrent.futures.as_completed(futures), 1):
            results.append(fut.result())
            now = time.time()
            if now - last > 10 or done == len(futures):
                bad = sum(1 for r in results if not r["ok"])
                sys.stderr.write("%s: %d/%d cases, %d failed, %.0f s\n"
                                 % (part, done, len(futures), bad, now - start))
                last = now
    results.sort(key=lambda r: r["index"])
    return results, time.time() - start


def print_failure(r, seed, part_option):
    print("-- %s case %d (rerun: --seed %d %s 1 --case %d)" % (r["part"], r["index"], seed,
                                                              part_option, r["index"]))
    for cause, shown in r["failures"]:
        print("   cause: %s" % cause)
        for l in shown:
            print("      | %s" % l)
    if r["answers"]:
        print("   answers: %s" % r["answers"])
    for s in r["steps"]:
        print("   $ %s" % s if not s.startswith(("  ", "edit", "planted")) else "     %s" % s)
    if r["kept"]:
        print("   kept in %s" % r["kept"])


def one_line(r):
    """A failure's cause and reproducer on one line."""
    cause = r["failures"][0][0]
    if r["part"] == "bench":
        how = [x for x in r["steps"] if x.startswith(("wdf_rtl ", "wdf_response "))]
    else:
        how = [x for x in r["steps"] if x.startswith("edit of ")]
        how += [x.strip() for x in r["steps"] if x.startswith("  +")][:1]
    return "%s | answers %s | %s" % (cause[:160], r["answers"], " | ".join(how))


def tally(results, title):
    """Which option values every failure of a group shares."""
    groups = collections.OrderedDict()
    for r in results:
        for cause, _ in r["failures"]:
            groups.setdefault(cause_group(cause), []).append(r)
    if not groups:
        return
    print("failures by cause (%s):" % title)
    for group, rs in groups.items():
        seen = set()
        rs = [r for r in rs if not (r["index"] in seen or seen.add(r["index"]))]
        print("  %4d  %s   (first: case %d)" % (len(rs), group, rs[0]["index"]))
        keys = sorted({k for r in rs for k in r["chosen"]})
        shared = []
        for k in keys:
            values = collections.Counter(str(r["chosen"].get(k, "-")) for r in rs)
            if len(values) == 1 and len(rs) > 1:
                shared.append("%s %s" % (k, next(iter(values))))
            elif len(rs) > 2:
                shared.append("%s %s" % (k, "/".join("%s:%d" % kv for kv in values.most_common(4))))
        if shared:
            print("        " + "; ".join(shared))


def report_part(results, seconds, ctx, part, title, part_option, show):
    print("== %s: %d cases, seed %d, %.0f s ==" % (title, len(results), ctx.seed, seconds))
    failed = [r for r in results if not r["ok"]]
    notes = collections.OrderedDict()
    for r in results:
        if r["note"]:
            notes.setdefault(cause_group(r["note"].split(":")[0]), []).append(r)
    for note, rs in notes.items():
        print("note: %d cases: %s (first: case %d: %s)" % (len(rs), note, rs[0]["index"], rs[0]["note"]))
    if part == "bench":
        warned = sum(1 for r in results if r["chosen"].get("iverilog-warnings"))
        if warned:
            print("note: %d cases with warnings from iverilog -Wall" % warned)
        dist = collections.Counter(r["chosen"].get("architecture") for r in results)
        print("architectures: " + ", ".join("%s %d" % kv for kv in sorted(dist.items(), key=str)))
        rates = collections.Counter(r["chosen"].get("rate") for r in results)
        print("rates: " + ", ".join("%s %d" % kv for kv in sorted(rates.items(), key=str)))
    else:
        edits = collections.Counter(r["chosen"].get("edit", "-").split(" + ")[0] for r in results)
        judged = collections.Counter(r["chosen"].get("judge", "-") for r in results)
        print("judge: " + ", ".join("%s %d" % kv for kv in sorted(judged.items())))
        refused_consistent = collections.Counter()
        examples = collections.OrderedDict()
        for r in results:
            if r["extra"].get("consistent"):
                for cmd, (o, message) in r["extra"]["outcomes"].items():
                    if o == "refused":
                        edit = r["chosen"]["edit"]
                        refused_consistent[edit] += 1
                        examples.setdefault(edit, []).append((r["index"], cmd, message))
        print("edits: " + ", ".join("%s %d" % kv for kv in sorted(edits.items())))
        if refused_consistent:
            # Not failures: a report may be consistent and still out of the
            # layout (a heading, a number's notation), or not of the answers.
            print("note: runs that refused a report the judge finds consistent, by edit: " +
                  ", ".join("%s %d" % kv for kv in sorted(refused_consistent.items())))
            for edit, rows in examples.items():
                for index, cmd, message in rows[:show]:
                    print("   %s, case %d: %s: %s" % (edit, index, cmd.split()[0], message))
    tally(results, title)
    shown_groups = collections.Counter()
    rest = []
    for r in failed:
        group = cause_group(r["failures"][0][0])
        if shown_groups[group] >= show:
            rest.append(r)
            continue
        shown_groups[group] += 1
        print_failure(r, ctx.seed, part_option)
    if rest:
        print("the other failures, one line each (--show N prints N of each cause in full):")
        for r in rest:
            print("  %s case %d: %s" % (r["part"], r["index"], one_line(r)))
    if ctx.plant:
        for r in results:
            if r["ok"] and not r["note"]:
                print("-- planted fault not caught, %s case %d" % (r["part"], r["index"]))
                for s in r["steps"]:
                    print("   $ %s" % s)
    print("%d passed, %d failed" % (len(results) - len(failed), len(failed)))
    return len(results) - len(failed), len(failed)


def main():
    ap = argparse.ArgumentParser(description=" ".join(__doc__.split("\n\n")[0].split()),
                                 epilog="The script's opening text says what each part checks.")
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap.add_argument("--binaries", metavar="DIR", default=os.path.join(here, "build"),
                    help="directory of wdf_coeff, wdf_response and wdf_rtl (default build/)")
    ap.add_argument("--benches", metavar="N", type=int, default=1000, help="cases of part 1 (0: none)")
    ap.add_argument("--reports", metavar="M", type=int, default=300, help="cases of part 2 (0: none)")
    ap.add_argument("--seed", metavar="S", type=int, default=1, help="the seed of every case (default 1)")
    ap.add_argument("--jobs", metavar="J", type=int, default=os.cpu_count() or 1,
                    help="cases run at once (default: the processors)")
    ap.add_argument("--case", metavar="K", type=int, help="run case K alone in each part asked for")
    ap.add_argument("--keep-failures", metavar="DIR", help="keep each failed case's directory in DIR")
    ap.add_argument("--verilator", action="store_true", help="also lint every module with Verilator")
    ap.add_argument("--max-order", metavar="N", type=int, default=23, help="highest order of part 1's designs")
    ap.add_argument("--report-max-order", metavar="N", type=int, default=31, help="highest order of part 2's designs")
    ap.add_argument("--timeout", metavar="SECS", type=float, default=300, help="seconds a program may take")
    ap.add_argument("--bench-timeout", metavar="SECS", type=float, default=600, help="seconds a simulation may take")
    ap.add_argument("--show", metavar="N", type=int, default=3, help="failures shown of each cause")
    ap.add_argument("--tmp", metavar="DIR", help="where the cases' directories go (default the system's)")
    # Faults planted to show that each check fails: a wrong expected vector
    # or a sign flipped in the module (part 1); an alpha against its gamma, a
    # binary word off its alpha, an inconsistent report shown to the judge
    # beside the consistent one the programs read, or refusals stripped of
    # their messages (part 2).
    ap.add_argument("--plant", choices=["vector", "sign", "alpha", "binary", "accepted", "quiet"],
                    help=argparse.SUPPRESS)
    args = ap.parse_args()
    for name in ("wdf_coeff", "wdf_response", "wdf_rtl"):
        path = os.path.join(args.binaries, name)
        if not os.access(path, os.X_OK):
            ap.error("not an executable: %s" % path)
    needs = ["iverilog", "vvp"] + (["verilator"] if args.verilator else [])
    if args.benches:
        for tool in needs:
            if shutil.which(tool) is None:
                ap.error("%s is not installed (scripts/setup.sh installs it)" % tool)
    if args.plant in ("vector", "sign"):
        args.reports = 0
    elif args.plant in ("alpha", "binary", "accepted", "quiet"):
        args.benches = 0
    if args.keep_failures:
        os.makedirs(args.keep_failures, exist_ok=True)
    os.environ.setdefault("ASAN_OPTIONS", "detect_leaks=1")
    os.environ.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
    ctx = Context(args)
    totals = []
    if args.benches:
        results, secs = run_part(ctx, "bench", args.benches, args.jobs, args.case)
        totals.append(report_part(results, secs, ctx, "bench", "part 1, random options with test benches",
                                  "--reports 0 --benches", args.show))
    if args.reports:
        results, secs = run_part(ctx, "report", args.reports, args.jobs, args.case)
        totals.append(report_part(results, secs, ctx, "report", "part 2, hand-edited reports",
                                  "--benches 0 --reports", args.show))
    if len(totals) > 1:
        print("both parts:")
        print("%d passed, %d failed" % (sum(t[0] for t in totals), sum(t[1] for t in totals)))
    return 1 if any(t[1] for t in totals) else 0


if __name__ == "__main__":
    sys.exit(main())
