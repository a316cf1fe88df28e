#!/usr/bin/python3
"""Random battery of lattice wave digital filter designs for wdf_coeff.

Draws random tolerance schemes, feeds each one to wdf_coeff (and optionally to
an older wdf_coeff), and judges every outcome on its own:

* an exit-0 report is checked in high precision (mpmath) against the scheme
  as typed: the printed gammas are parsed as exact decimals, the lattice
  response is evaluated at the typed band edges and at the band extremes
  (found on a dense double-precision grid, then refined in mpmath);
* every scheme is judged feasible or not: the minimal order of an accurate
  design of the same approximation, from the degree equation in mpmath
  (cross-checked with scipy's order estimators), rounded up to an odd order,
  must not exceed 99.

Lattice convention: z^-1 = exp(-j theta), theta = 2 pi f / fsamp;
A0 = (-g0 + z^-1)/(1 - g0 z^-1); second-order section i (g1 = gamma[2i-1],
g2 = gamma[2i]): (-g1 + g2(g1-1) z^-1 + z^-2)/(1 + g2(g1-1) z^-1 - g1 z^-2);
branch a1 = A0 * sections of even i, branch a2 = sections of odd i;
low-pass H = (a1 + a2)/2, high-pass H = (a1 - a2)/2.
"""

import argparse
import collections
import csv
import math
import multiprocessing
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time
import warnings
from decimal import Decimal

import mpmath
import numpy as np
from mpmath import mp, mpc, mpf

mp.dps = 40

MAX_ORDER = 99
FSAMP_CHOICES = ["1", "8", "1000", "48000", "96000"]

OUT_MEETS = "designed & meets"
OUT_MISSES = "designed but misses typed scheme"
OUT_REF_FEAS = "refused though feasible"
OUT_REF_INFEAS = "refused and infeasible"
OUT_DES_INFEAS = "designed though judged infeasible"
# Feasible, but every design that meets it has poles too near z = 1 or -1
# for the 15 decimals of a report: refused with that reason.
OUT_REF_PRECISION = "refused: a report cannot carry it"
OUTCOMES = [OUT_MEETS, OUT_MISSES, OUT_REF_FEAS, OUT_REF_INFEAS, OUT_DES_INFEAS, OUT_REF_PRECISION]
PRECISION_REFUSAL = "a report's 15 decimals cannot carry this design"
CARRIED_NOTE = "in a form a report carries"


# --------------------------------------------------------------------------
# Random schemes
# --------------------------------------------------------------------------

def fmt(x, sig=6):
    """Short positional decimal string with `sig` significant digits."""
    s = np.format_float_positional(float(x), precision=sig, unique=False,
                                   fractional=False, trim="-")
    if s.endswith("."):
        s = s[:-1]
    return s


def dec_str(d):
    """Positional string of a Decimal without exponent or trailing zeros."""
    s = format(d.normalize(), "f")
    if "." in s:
        s = s.rstrip("0").rstrip(".")
    return s


def log_uniform(rng, lo, hi):
    return math.exp(rng.uniform(math.log(lo), math.log(hi)))


def random_fsamp(rng):
    if rng.random() < 5.0 / 6.0:
        return rng.choice(FSAMP_CHOICES)
    return fmt(log_uniform(rng, 0.01, 1e7))


MIN_TRANSITION = 1e-4
EDGES = False  # --edges: the band edges near 0 and fsamp/2
RESPONSE_TOLERANCE_DB = 0.01
RESPONSE = None  # --response: wdf_response, whose exact-gamma figures are held to the judge's


def random_case(rng):
    """One random, valid scheme as ten typed answer strings."""
    while True:
        resp = rng.choice(["LP", "HP"])
        approx = rng.choice(["Butter", "Cheby", "Ellip"])
        struct = "Normal" if rng.random() < 0.7 else "Birec"
        fs_str = random_fsamp(rng)
        fs = float(fs_str)
        t = log_uniform(rng, MIN_TRANSITION, 0.2)  # transition / fsamp
        if EDGES and struct == "Normal":
            # A narrow transition with an edge within 5e-5 fsamp of 0 or
            # of fsamp/2, where the poles crowd against z = 1 or z = -1.
            t = log_uniform(rng, MIN_TRANSITION, 1e-3)
        if struct == "Normal":
            room = 0.5 - t
            u = rng.random()
            if EDGES:
                gap = log_uniform(rng, 1e-7, 5e-5)
                lo = gap if u < 0.5 else room - gap
                u = 2.0  # placed
            if u > 1.0:
                pass
            elif u < 0.5:
                lo = rng.uniform(0.0, room)
            elif u < 0.75:                        # narrow band near 0
                lo = log_uniform(rng, 1e-4, room)
            else:                                 # band edge near fsamp/2
                lo = room - log_uniform(rng, 1e-5, room) + 1e-5
            lo = min(max(lo, 1e-7 if EDGES else 1e-6), room - 1e-7)
            hi = lo + t
            lo_s, hi_s = fmt(lo * fs), fmt(hi * fs)
            if resp == "LP":
                fp_s, fst_s = lo_s, hi_s
            else:
                fp_s, fst_s = hi_s, lo_s
        else:
            # stop edge of the low-pass prototype E in (fs/4, fs/2),
            # partner P below fs/4
            e = 0.25 + t / 2.0
            e_s = fmt(e * fs)
            u = rng.random()
            if u < 0.35:                          # exactly mirrored
                p_dec = Decimal(fs_str) / 2 - Decimal(e_s)
                p_s = dec_str(p_dec)
            elif u < 0.7:                         # close to the mirror
                p = (0.5 - e) * (1.0 + rng.uniform(-0.3, 0.3) * t)
                p_s = fmt(min(p, 0.25 * (1 - 1e-6)) * fs)
            else:                                 # anywhere below fs/4
                p_s = fmt(rng.uniform(1e-4, 0.25) * fs)
            if resp == "LP":
                fp_s, fst_s = p_s, e_s
            else:
                fp_s, fst_s = e_s, p_s
        att = rng.uniform(10.0, 120.0)
        att_s = fmt(att)
        rip = log_uniform(rng, 1e-4, 3.0)
        rip_s = fmt(rip)
        mchoice = rng.random()
        if mchoice < 0.25:
            marg_s = "0"
        elif mchoice < 0.5:
            marg_s = "1"
        elif mchoice < 0.75:
            marg_s = "0.5"
        else:
            marg_s = fmt(rng.random(), 3)
        bits_s = str(rng.randint(8, 29))
        ans = [resp, approx, struct, fp_s, fst_s, fs_str, rip_s, att_s,
               marg_s, bits_s]
        if scheme_valid(ans)[0]:
            return ans


# --------------------------------------------------------------------------
# Feasibility judge
# --------------------------------------------------------------------------

def eps_of(a_db):
    return mpmath.sqrt(mpmath.power(10, a_db / 10) - 1)


def scheme_valid(ans):
    """(valid, reason) of the scheme for its structure."""
    resp, approx, struct = ans[0], ans[1], ans[2]
    if approx not in ("Butter", "Cheby", "Ellip"):
        return False, "unknown approximation"
    try:
        fp, fst, fs, rip, att = (mpf(x) for x in ans[3:8])
    except (ValueError, TypeError):
        return False, "unreadable number"
    if not all(mpmath.isfinite(x) for x in (fp, fst, fs, rip, att)):
        return False, "number not finite"
    if struct == "Birec":
        e, p = (fst, fp) if resp == "LP" else (fp, fst)
        if not (fs / 4 < e < fs / 2):
            return False, "birec edge not between fs/4 and fs/2"
        if not (0 < p < fs / 4):
            return False, "birec partner edge not between 0 and fs/4"
        if not rip > 0:
            return False, "ripple not above 0"
        if not att > 10 * mpmath.log10(2):
            return False, "attenuation not above 10log10(2)"
        return True, ""
    if not (0 < fp < fs / 2 and 0 < fst < fs / 2):
        return False, "edge outside (0, fs/2)"
    if resp == "LP" and not fp < fst:
        return False, "LP stop edge not above pass edge"
    if resp == "HP" and not fst < fp:
        return False, "HP stop edge not below pass edge"
    if not (0 < rip < att):
        return False, "ripple not in (0, attenuation)"
    return True, ""


def degree_mp(approx, lo, hi, fs, eps_p, eps_s):
    """Minimal (real) order from the degree equation, digital edges lo < hi."""
    k = mpmath.tan(mp.pi * lo / fs) / mpmath.tan(mp.pi * hi / fs)
    k1 = eps_p / eps_s
    if approx == "Butter":
        return mpmath.log(eps_s / eps_p) / mpmath.log(1 / k)
    if approx == "Cheby":
        return mpmath.acosh(eps_s / eps_p) / mpmath.acosh(1 / k)
    m, m1 = k * k, k1 * k1
    return (mpmath.ellipk(m) * mpmath.ellipk(1 - m1)
            / (mpmath.ellipk(1 - m) * mpmath.ellipk(m1)))


def degree_scipy(approx, lo, hi, fs, gpass, gstop):
    from scipy import signal
    fn = {"Butter": signal.buttord, "Cheby": signal.cheb1ord,
          "Ellip": signal.ellipord}[approx]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        try:
            n, _ = fn(wp=2 * lo / fs, ws=2 * hi / fs, gpass=gpass,
                      gstop=gstop, analog=False)
            return int(n)
        except Exception:                         # noqa: BLE001
            return None


def ceil_order(nmin):
    """Integer order from a real minimal order (tiny excess over an integer
    from rounding is not counted as needing the next order)."""
    c = int(mpmath.ceil(nmin - mpf("1e-25")))
    return max(c, 1)


def odd_up(n):
    return n if n % 2 else n + 1


def order_problem(ans, rip, att):
    """(approx, lo, hi, fs, eps_p, eps_s) of the scheme the design must meet."""
    resp, approx, struct = ans[0], ans[1], ans[2]
    fp, fst, fs = mpf(ans[3]), mpf(ans[4]), mpf(ans[5])
    if struct == "Normal":
        return approx, min(fp, fst), max(fp, fst), fs, eps_of(rip), eps_of(att)
    e, p = (fst, fp) if resp == "LP" else (fp, fst)
    e = min(e, fs / 2 - p)
    a = max(att, 10 * mpmath.log10(1 + 1 / (mpmath.power(10, rip / 10) - 1)))
    eps_s = eps_of(a)
    return approx, fs / 2 - e, e, fs, 1 / eps_s, eps_s


def judge_feasibility(ans):
    valid, reason = scheme_valid(ans)
    res = {"valid": valid, "invalid_reason": reason, "nmin": "",
           "odd_order": "", "feasible": False, "scipy_n": "",
           "scipy_agree": "", "feasible_relaxed": False}
    if not valid:
        return res
    approx = ans[1]
    rip, att = mpf(ans[6]), mpf(ans[7])
    ap, lo, hi, fs, eps_p, eps_s = order_problem(ans, rip, att)
    nmin = degree_mp(ap, lo, hi, fs, eps_p, eps_s)
    n = ceil_order(nmin)
    odd = odd_up(n)
    res["nmin"] = "%.6f" % float(nmin)
    res["odd_order"] = odd
    res["feasible"] = odd <= MAX_ORDER
    # scipy cross-check of the same order problem
    gpass = float(10 * mpmath.log10(1 + eps_p ** 2))
    gstop = float(10 * mpmath.log10(1 + eps_s ** 2))
    sn = degree_scipy(approx, float(lo), float(hi), float(fs), gpass, gstop)
    res["scipy_n"] = "" if sn is None else sn
    res["scipy_agree"] = (sn == n)
    # the same within the check's allowance (for orders near the limit)
    rip_r = rip * mpf("1.01")
    att_r = att - max(mpf("0.01"), mpf("0.001") * att)
    ap, lo, hi, fs, eps_p, eps_s = order_problem(ans, rip_r, att_r)
    if eps_p < eps_s:
        nr = degree_mp(ap, lo, hi, fs, eps_p, eps_s)
        res["feasible_relaxed"] = odd_up(ceil_order(nr)) <= MAX_ORDER
    else:
        res["feasible_relaxed"] = True
    return res


# --------------------------------------------------------------------------
# Report parsing and high-precision check
# --------------------------------------------------------------------------

GAMMA_RE = re.compile(r"^gamma(\d+)=\t(\S+)\s*$")


def parse_report(text):
    """(response 'LP'/'HP', order, [gamma strings]) or raise ValueError."""
    lines = text.splitlines()
    if not lines:
        raise ValueError("empty report")
    m = re.match(r"The details of the (LPF|HPF) are", lines[0])
    if not m:
        raise ValueError("no response line")
    resp = "LP" if m.group(1) == "LPF" else "HP"
    order = None
    for i, ln in enumerate(lines):
        if ln.startswith("The order of the Filter is") and i + 1 < len(lines):
            order = float(lines[i + 1])
            break
    gam = {}
    for ln in lines:
        g = GAMMA_RE.match(ln)
        if g:
            gam[int(g.group(1))] = g.group(2)
    n = len(gam)
    if n == 0 or sorted(gam) != list(range(n)):
        raise ValueError("gamma lines missing or out of order")
    if n % 2 == 0:
        raise ValueError("even number of gammas")
    if order is None or order != n:
        raise ValueError("order line %r differs from %d gammas" % (order, n))
    return resp, n, [gam[i] for i in range(n)]


def parse_words(text, n):
    """The gammas the report's binary words realize, exactly (mpf), from
    each adaptor's type and word: 1 - a, a, -a, a - 1 or 0."""
    lines = text.splitlines()
    types = {}
    for ln in lines:
        m = re.match(r"Adaptor (\d+)\t Type (\d)$", ln)
        if m:
            types[int(m.group(1))] = int(m.group(2))
    start = lines.index("The alpha coefficients in binary are ") + 1
    gammas = []
    for i in range(n):
        digits = lines[start + i][2:]
        a = mpf(0)
        for j, d in enumerate(digits):
            if d == "1":
                a += mpf(2) ** -(j + 1)
        t = types[i]
        gammas.append({1: 1 - a, 2: a, 3: -a, 4: a - 1}.get(t, mpf(0)))
    return gammas


class Lattice:
    """Lattice of a first-order section and (N-1)/2 second-order sections.

    With D0 = 1 - g0 w and D_i = 1 + b_i w - g1_i w^2 (w = z^-1 on the unit
    circle, b_i = g2_i (g1_i - 1)), every section is an all-pass
    w^n conj(D)/D. With P1 = D0 * prod_even D_i, P2 = prod_odd D_i and
    C = exp(-j theta (n1 - n2)/2) conj(P1) P2, the branch sum and difference
    give |H_LP|^2 = Re(C)^2/|C|^2 and |H_HP|^2 = Im(C)^2/|C|^2, which avoids
    forming the two nearly opposite all-pass values in the stop band.
    """

    def __init__(self, gamma_strings, hp):
        self.hp = hp
        g = [mpf(s) for s in gamma_strings]
        self.g0 = g[0]
        self.secs = []                       # (b, g1, branch) branch 1 or 2
        n1, n2 = 1, 0
        for i in range(1, (len(g) - 1) // 2 + 1):
            g1, g2 = g[2 * i - 1], g[2 * i]
            br = 1 if i % 2 == 0 else 2
            self.secs.append((g2 * (g1 - 1), g1, br))
            if br == 1:
                n1 += 2
            else:
                n2 += 2
        self.half = mpf(n1 - n2) / 2
        # double-precision copies for the grid, which keeps its digits near
        # z = 1 and z = -1: each section's factor
        # E = z D = (1 - g1)(cos - g2) + j (1 + g1) sin, with cos - g2 from
        # the half angle, (1 - g2) - 2 sin^2 or 2 cos^2 - (1 + g2), and the
        # complements 1 -+ g taken from the exact decimals.
        self.f_g0 = float(self.g0)
        self.f_first = (float(1 - self.g0), float(1 + self.g0), self.f_g0)
        self.f_secs = []
        for i in range(1, (len(g) - 1) // 2 + 1):
            g1, g2 = g[2 * i - 1], g[2 * i]
            self.f_secs.append((float(1 - g1), float(1 + g1), g2 >= 0, float(1 - g2) if g2 >= 0 else float(1 + g2),
                                1 if i % 2 == 0 else 2))

    def att_mp(self, theta):
        """Attenuation in dB at angle theta (mpf), in mpmath."""
        c, s = mpmath.cos(theta), mpmath.sin(theta)
        w = mpc(c, -s)
        w2 = w * w
        p1 = 1 - self.g0 * w
        p2 = mpc(1)
        for b, g1, br in self.secs:
            d = 1 + b * w - g1 * w2
            if br == 1:
                p1 *= d
            else:
                p2 *= d
        ph = self.half * theta
        cc = mpc(mpmath.cos(ph), -mpmath.sin(ph)) * p1.conjugate() * p2
        num = cc.imag if self.hp else cc.real
        den = cc.real ** 2 + cc.imag ** 2
        if num == 0:
            return mpf("inf")
        return -10 * mpmath.log10(num * num / den)

    def att_np(self, theta):
        """Attenuation in dB on an array of angles, in double precision, with
        no cancellation near z = 1 or z = -1: with D = z^-1 E for every
        second-order section, C = exp(-j theta/2) conj(D0) conj(Q1) Q2, Q the
        products of each branch's E."""
        sh, ch = np.sin(theta / 2), np.cos(theta / 2)
        vers, cover = 2 * sh * sh, 2 * ch * ch
        c, s = ch * ch - sh * sh, 2 * sh * ch
        minus0, plus0, g0 = self.f_first
        d0 = ((minus0 + g0 * vers) if g0 >= 0 else (plus0 - g0 * cover)) + 1j * g0 * s
        q = [np.ones_like(theta, dtype=complex), np.ones_like(theta, dtype=complex)]
        for minus1, plus1, rising, comp2, br in self.f_secs:
            re = minus1 * ((comp2 - vers) if rising else (cover - comp2))
            e = re + 1j * plus1 * s
            k = br - 1
            q[k] = q[k] * e
            q[k] = q[k] / np.maximum(np.abs(q[k]), 1e-300)
        cc = (ch - 1j * sh) * np.conj(d0) * np.conj(q[0]) * q[1]
        mag = np.abs(cc)
        mag[mag == 0] = 1.0
        cc = cc / mag
        num = cc.imag if self.hp else cc.real
        h2 = np.maximum(num * num, 1e-300)
        return -10 * np.log10(h2)

    def pole_angles(self):
        """(angle in [0, pi], 1 - radius) of every pole."""
        out = [(0.0 if self.f_g0 >= 0 else math.pi, 1 - abs(self.f_g0))]
        for b, g1, _ in self.secs:
            b, g1 = float(b), float(g1)
            for r in np.roots([1.0, b, -g1]):
                out.append((abs(float(np.angle(r))), 1 - abs(r)))
        return out


def band_grid(lat, a, b):
    """Dense grid of angles in [a, b] (floats)."""
    n = 8000
    t = np.linspace(0.0, 1.0, n)
    pts = [a + (b - a) * t, a + (b - a) * (1 - np.cos(np.pi * t)) / 2]
    width = b - a
    # geometric from each edge, fine enough for the lobes of a narrow band's
    # stop band next to its edge
    offs = width * np.logspace(-14, 0, 600)
    pts.append(a + offs)
    pts.append(b - offs)
    near = np.concatenate([-np.logspace(-3, 1.7, 40), [0.0],
                           np.logspace(-3, 1.7, 40)])
    for ang, d in lat.pole_angles():
        d = max(abs(d), 1e-15)
        pts.append(ang + d * near)
        pts.append(ang + width * 1e-4 * np.linspace(-5, 5, 21))
    g = np.concatenate(pts)
    g = g[(g >= a) & (g <= b)]
    return np.unique(np.concatenate([g, [a, b]]))


INVPHI = (mpmath.sqrt(5) - 1) / 2


def golden(f, lo, hi, sign, rel=mpf("1e-8"), maxit=60):
    """Extreme of f on [lo, hi] (sign=+1 maximum, -1 minimum); (value, x)."""
    a, b = lo, hi
    c = b - INVPHI * (b - a)
    d = a + INVPHI * (b - a)
    fc, fd = sign * f(c), sign * f(d)
    best = (fc, c) if fc >= fd else (fd, d)
    tol = (hi - lo) * rel
    it = 0
    while b - a > tol and it < maxit:
        it += 1
        if fc >= fd:
            b, d, fd = d, c, fc
            c = b - INVPHI * (b - a)
            fc = sign * f(c)
            if fc > best[0]:
                best = (fc, c)
        else:
            a, c, fc = c, d, fd
            d = a + INVPHI * (b - a)
            fd = sign * f(d)
            if fd > best[0]:
                best = (fd, d)
    return sign * best[0], best[1]


def band_extreme(lat, a_mp, b_mp, sign, ncand=6):
    """Worst attenuation of a band [a_mp, b_mp] (mpf angles): the maximum
    (sign=+1, pass band) or minimum (sign=-1, stop band); (value, theta)."""
    # exact values at the typed edges
    best = None
    for x in (a_mp, b_mp):
        v = lat.att_mp(x)
        if best is None or sign * v > sign * best[0]:
            best = (v, x)
    a, b = float(a_mp), float(b_mp)
    if not b > a:
        return best
    grid = band_grid(lat, a, b)
    vals = lat.att_np(grid)
    s = sign * vals
    n = len(grid)
    # local extremes of the grid
    left = np.concatenate([[-np.inf], s[:-1]])
    right = np.concatenate([s[1:], [-np.inf]])
    idx = np.nonzero((s >= left) & (s >= right))[0]
    idx = idx[np.argsort(-s[idx])][:ncand]
    for i in idx:
        lo = mpf(grid[max(i - 1, 0)])
        hi = mpf(grid[min(i + 1, n - 1)])
        lo = max(lo, a_mp)
        hi = min(hi, b_mp)
        if not hi > lo:
            continue
        v, x = golden(lat.att_mp, lo, hi, sign)
        if sign * v > sign * best[0]:
            best = (v, x)
    return best


def check_report(text, ans):
    """High-precision verdict of a report against the typed scheme."""
    out = {"verdict": "", "order": "", "pass_loss": "", "stop_att": "",
           "pass_at": "", "stop_at": "", "report_resp": ""}
    try:
        rresp, n, gs = parse_report(text)
    except (ValueError, IndexError) as exc:
        out["verdict"] = "unreadable: %s" % exc
        return out
    out["order"] = n
    out["report_resp"] = rresp
    lat = Lattice(gs, rresp == "HP")
    resp = ans[0]
    fp, fst, fs = mpf(ans[3]), mpf(ans[4]), mpf(ans[5])
    rip, att = mpf(ans[6]), mpf(ans[7])
    k = 2 * mp.pi / fs
    tp, ts = fp * k, fst * k
    if resp == "LP":
        pband, sband = (mpf(0), tp), (ts, mp.pi)
    else:
        pband, sband = (tp, mp.pi), (mpf(0), ts)
    pl, px = band_extreme(lat, pband[0], pband[1], +1)
    sa, sx = band_extreme(lat, sband[0], sband[1], -1)
    pass_allow = rip + rip / 100
    stop_allow = att - max(mpf("0.01"), att / 1000)
    ok = pl <= pass_allow and sa >= stop_allow
    out["verdict"] = "meets" if ok else "misses"
    out["pass_loss"] = mpmath.nstr(pl, 10)
    out["stop_att"] = mpmath.nstr(sa, 10)
    out["pass_at"] = mpmath.nstr(px / k, 10)
    out["stop_at"] = mpmath.nstr(sx / k, 10)
    out["pass_allow"] = mpmath.nstr(pass_allow, 8)
    out["stop_allow"] = mpmath.nstr(stop_allow, 8)
    return out


# --------------------------------------------------------------------------
# Running wdf_coeff
# --------------------------------------------------------------------------

STEP_RE = re.compile(r"step ([234])")


def run_binary(binary, ans):
    d = tempfile.mkdtemp(prefix="wdf_battery_")
    try:
        try:
            p = subprocess.run([binary], input=(" ".join(ans) + "\n").encode(),
                               cwd=d, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=120)
            rc, so, se = p.returncode, p.stdout, p.stderr
        except subprocess.TimeoutExpired as exc:
            rc, so, se = "timeout", exc.stdout or b"", exc.stderr or b""
        path = os.path.join(d, "Coeff.dat")
        rep = None
        if os.path.exists(path):
            with open(path, "rb") as fh:
                rep = fh.read()
    finally:
        shutil.rmtree(d, ignore_errors=True)
    err = se.decode("utf-8", "replace")
    steps = [int(s) for s in STEP_RE.findall(err)]
    step = max(steps) if steps else 1
    lines = [ln for ln in err.splitlines() if ln.strip()]
    refusal = ""
    if rc != 0 and lines:
        refusal = lines[-1]
    notes = [ln for ln in lines if ln != refusal or rc == 0]
    return {"rc": rc, "stdout": so, "report": rep, "step": step,
            "refusal": refusal, "notes": " | ".join(notes)}


def classify(run, chk, feas):
    if run["rc"] == 0:
        if not feas["feasible"]:
            return OUT_DES_INFEAS
        return OUT_MEETS if chk["verdict"] == "meets" else OUT_MISSES
    if feas["feasible"] and PRECISION_REFUSAL in run["refusal"]:
        return OUT_REF_PRECISION
    return OUT_REF_FEAS if feas["feasible"] else OUT_REF_INFEAS


def check_run(run, ans):
    if run["rc"] == 0:
        if run["report"] is None:
            return {"verdict": "unreadable: no Coeff.dat", "order": ""}
        return check_report(run["report"].decode("utf-8", "replace"), ans)
    return {"verdict": "", "order": ""}


EXACT_RE = re.compile(r"^exact gammas\s+(\S+) dB\s+(\S+) dB", re.M)
WORDS_RE = re.compile(r"^coefficient words\s+(\S+) dB\s+(\S+) dB", re.M)


def words_figures(text, ans):
    """The judge's figures (pass band loss, stop band attenuation) of the
    report's binary words; None for words of zero that make a gamma of 1 or
    -1 (a pole on the unit circle: no figure to hold the tool to)."""
    rresp, n, _ = parse_report(text)
    gammas = parse_words(text, n)
    if any(abs(g) == 1 for g in gammas):
        return None
    lat = Lattice(gammas, rresp == "HP")
    fp, fst, fs = mpf(ans[3]), mpf(ans[4]), mpf(ans[5])
    k = 2 * mp.pi / fs
    tp, ts = fp * k, fst * k
    pband, sband = ((mpf(0), tp), (ts, mp.pi)) if ans[0] == "LP" else ((tp, mp.pi), (mpf(0), ts))
    return band_extreme(lat, pband[0], pband[1], +1)[0], band_extreme(lat, sband[0], sband[1], -1)[0]


def response_gap(report, ans, chk):
    """How far wdf_response's figures of the report, of the exact gammas and
    of the words, lie from the judge's 40-digit ones (dB, the largest of the
    four), with its lines."""
    d = tempfile.mkdtemp(prefix="wdf_battery_response_")
    try:
        with open(os.path.join(d, "Coeff.dat"), "wb") as fh:
            fh.write(report)
        p = subprocess.run([RESPONSE, "Coeff.dat", "--answers", " ".join(ans)], cwd=d,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    finally:
        shutil.rmtree(d, ignore_errors=True)
    out = p.stdout.decode("utf-8", "replace")
    m, w = EXACT_RE.search(out), WORDS_RE.search(out)
    if not m or not w:
        return float("inf"), "no figure lines: " + p.stderr.decode("utf-8", "replace").strip()
    gap = max(abs(float(m.group(1)) - float(chk["pass_loss"])), abs(float(m.group(2)) - float(chk["stop_att"])))
    words = words_figures(report.decode("utf-8", "replace"), ans)
    if words is None:
        return gap, m.group(0) + "; words with a gamma of 1 or -1, not judged"
    wp, ws = words
    # Beyond 150 dB (words whose branches all but cancel, a filter that
    # passes nothing) both are the response's rounding, or its floor.
    def apart(tool, judge):
        tool, judge = float(tool), float(judge)
        return 0 if tool > 150 and judge > 150 else abs(tool - judge)
    words_gap = max(apart(w.group(1), wp), apart(w.group(2), ws))
    return max(gap, words_gap), "%s; %s (the judge's words: %s / %s dB)" % (
        m.group(0), w.group(0), mpmath.nstr(wp, 10), mpmath.nstr(ws, 10))


def work(item):
    cid, ans, binary, baseline = item
    t0 = time.time()
    feas = judge_feasibility(ans)
    new = run_binary(binary, ans)
    chk = check_run(new, ans)
    rec = {"id": cid, "answers": " ".join(ans), "feas": feas, "new": new,
           "chk": chk, "outcome": classify(new, chk, feas)}
    if RESPONSE and new["rc"] == 0 and new["report"] is not None and chk.get("stop_att"):
        rec["response_gap"], rec["response_line"] = response_gap(new["report"], ans, chk)
    if baseline:
        base = run_binary(baseline, ans)
        if base["rc"] == 0 and new["rc"] == 0 and base["report"] == new["report"]:
            bchk = chk
        else:
            bchk = check_run(base, ans)
        rec["base"] = base
        rec["bchk"] = bchk
        rec["base_outcome"] = classify(base, bchk, feas)
        good = base["rc"] == 0 and bchk.get("verdict") == "meets"
        rec["base_good"] = good
        if good:
            rec["identical"] = (new["stdout"] == base["stdout"]
                                and new["report"] == base["report"])
    rec["seconds"] = time.time() - t0
    # raw bytes are not needed past this point except for difference listings
    for key in ("new", "base"):
        if key in rec:
            r = rec[key]
            r["stdout_len"] = len(r["stdout"])
            r["report_len"] = -1 if r["report"] is None else len(r["report"])
            if not (baseline and rec.get("base_good")
                    and not rec.get("identical")):
                r["stdout"] = None
                r["report"] = None
    return rec


# --------------------------------------------------------------------------
# Output
# --------------------------------------------------------------------------

TSV_COLS = ["id", "answers", "resp", "approx", "struct", "fpass", "fstop",
            "fsamp", "ripple", "atten", "margin", "bits", "rc", "order",
            "step", "outcome", "verdict", "pass_loss", "pass_allow",
            "pass_at", "stop_att", "stop_allow", "stop_at", "refusal",
            "notes", "valid", "feasible", "feasible_in_allowance", "nmin_mp",
            "odd_order_mp", "scipy_n", "scipy_agree", "base_rc", "base_order",
            "base_step", "base_outcome", "base_verdict", "base_refusal",
            "identical", "seconds"]


def clean(v):
    return str(v).replace("\t", " ").replace("\n", " | ")


def tsv_row(rec):
    ans = rec["answers"].split()
    f, n, c = rec["feas"], rec["new"], rec["chk"]
    row = {"id": rec["id"], "answers": rec["answers"], "resp": ans[0],
           "approx": ans[1], "struct": ans[2], "fpass": ans[3],
           "fstop": ans[4], "fsamp": ans[5], "ripple": ans[6],
           "atten": ans[7], "margin": ans[8], "bits": ans[9], "rc": n["rc"],
           "order": c.get("order", ""), "step": n["step"],
           "outcome": rec["outcome"], "verdict": c.get("verdict", ""),
           "pass_loss": c.get("pass_loss", ""),
           "pass_allow": c.get("pass_allow", ""),
           "pass_at": c.get("pass_at", ""), "stop_att": c.get("stop_att", ""),
           "stop_allow": c.get("stop_allow", ""),
           "stop_at": c.get("stop_at", ""), "refusal": n["refusal"],
           "notes": n["notes"], "valid": f["valid"] or f["invalid_reason"],
           "feasible": f["feasible"],
           "feasible_in_allowance": f["feasible_relaxed"],
           "nmin_mp": f["nmin"], "odd_order_mp": f["odd_order"],
           "scipy_n": f["scipy_n"], "scipy_agree": f["scipy_agree"],
           "seconds": "%.3f" % rec["seconds"]}
    if "base" in rec:
        b, bc = rec["base"], rec["bchk"]
        row.update({"base_rc": b["rc"], "base_order": bc.get("order", ""),
                    "base_step": b["step"], "base_outcome": rec["base_outcome"],
                    "base_verdict": bc.get("verdict", ""),
                    "base_refusal": b["refusal"],
                    "identical": rec.get("identical", "")})
    return [clean(row.get(k, "")) for k in TSV_COLS]


def describe(rec, which="new"):
    run = rec[which]
    chk = rec["chk"] if which == "new" else rec["bchk"]
    f = rec["feas"]
    s = "  #%d  %s\n      rc=%s step=%s" % (rec["id"], rec["answers"],
                                            run["rc"], run["step"])
    if run["rc"] == 0:
        s += " order=%s verdict=%s pass loss %s (<= %s) stop att %s (>= %s)" % (
            chk.get("order"), chk.get("verdict"), chk.get("pass_loss"),
            chk.get("pass_allow"), chk.get("stop_att"), chk.get("stop_allow"))
        s += " worst at f=%s / f=%s" % (chk.get("pass_at"), chk.get("stop_at"))
    else:
        s += " refusal: %s" % run["refusal"]
    s += "\n      judge: N_min=%s odd order=%s scipy n=%s feasible=%s" % (
        f["nmin"], f["odd_order"], f["scipy_n"], f["feasible"])
    if f["feasible"] != f["feasible_relaxed"]:
        s += " (feasible within the allowance: %s)" % f["feasible_relaxed"]
    return s


def first_diff(a, b):
    if a is None or b is None:
        return "one side has no Coeff.dat"
    al, bl = a.decode("utf-8", "replace").splitlines(), \
        b.decode("utf-8", "replace").splitlines()
    for i in range(max(len(al), len(bl))):
        x = al[i] if i < len(al) else "<end>"
        y = bl[i] if i < len(bl) else "<end>"
        if x != y:
            return "line %d: new %r / baseline %r" % (i + 1, x, y)
    return "same lines, different bytes"


def summarize(recs, args):
    out = []
    p = out.append
    n = len(recs)
    p("")
    p("=== design battery: %d cases, seed %s, binary %s%s ===" % (
        n, "(given cases)" if args.case else args.seed, args.binary,
        (", baseline %s" % args.baseline) if args.baseline else ""))

    def outcome_block(title, key, runkey, chkkey):
        cnt = collections.Counter(r[key] for r in recs)
        p(title)
        for o in OUTCOMES:
            extra = ""
            if o == OUT_DES_INFEAS and cnt[o]:
                sub = [r for r in recs if r[key] == o]
                m = sum(1 for r in sub if r[chkkey].get("verdict") == "meets")
                fr = sum(1 for r in sub if r["feas"]["feasible_relaxed"])
                extra = "  (meets %d, misses %d; feasible within the " \
                        "allowance %d)" % (m, len(sub) - m, fr)
            p("  %-36s %6d%s" % (o, cnt[o], extra))
        steps = collections.Counter(r[runkey]["step"] for r in recs)
        p("  ladder steps: " + ", ".join(
            "step %d: %d" % (s, steps[s]) for s in sorted(steps)))
        designed = [r for r in recs if r[runkey]["rc"] == 0]
        st = collections.defaultdict(collections.Counter)
        for r in designed:
            st[r[runkey]["step"]][r[chkkey].get("verdict", "")[:6]] += 1
        for s in sorted(st):
            p("    step %d designs: %s" % (s, ", ".join(
                "%s %d" % (k, v) for k, v in sorted(st[s].items()))))
        # by approximation and structure
        p("  by approximation/structure (meets/misses/ref.feas/ref.infeas/"
          "des.infeas):")
        grp = collections.defaultdict(collections.Counter)
        for r in recs:
            a = r["answers"].split()
            grp["%s %s" % (a[1], a[2])][r[key]] += 1
        for g in sorted(grp):
            p("    %-14s %s" % (g, " ".join(
                "%5d" % grp[g][o] for o in OUTCOMES)))

    outcome_block("new binary outcomes:", "outcome", "new", "chk")
    if args.baseline:
        outcome_block("baseline outcomes:", "base_outcome", "base", "bchk")
        good = [r for r in recs if r.get("base_good")]
        ident = sum(1 for r in good if r["identical"])
        p("identical to baseline (where the baseline designs and meets the "
          "typed scheme): %d of %d identical, %d different" % (
              ident, len(good), len(good) - ident))
        trans = collections.Counter((r["base_outcome"], r["outcome"])
                                    for r in recs
                                    if r["base_outcome"] != r["outcome"])
        if trans:
            p("outcome changes baseline -> new:")
            for (a, b), c in sorted(trans.items()):
                p("  %-36s -> %-36s %d" % (a, b, c))
    dis = [r for r in recs if r["feas"]["valid"]
           and r["feas"]["scipy_agree"] is not True]
    p("mpmath degree equation vs scipy order: %d disagreements "
      "(of %d valid schemes)" % (len(dis), sum(1 for r in recs
                                              if r["feas"]["valid"])))
    for r in dis[:max(args.show, 10)]:
        p("  #%d %s: N_min(mpmath)=%s -> %s, scipy %s" % (
            r["id"], r["answers"], r["feas"]["nmin"],
            ceil_order(mpf(r["feas"]["nmin"])) if r["feas"]["nmin"] else "",
            r["feas"]["scipy_n"] if r["feas"]["scipy_n"] != "" else "error"))
    od = [r for r in recs if r["new"]["rc"] == 0 and r["chk"].get("order")
          and r["feas"]["odd_order"] != "" and
          r["chk"]["order"] != r["feas"]["odd_order"]]
    p("new designs whose order differs from the judged minimal odd order: %d"
      % len(od))
    for r in od[:args.show]:
        p("  #%d %s: order %s, judged %s" % (r["id"], r["answers"],
                                             r["chk"]["order"],
                                             r["feas"]["odd_order"]))
    bl = [r for r in recs if r["feas"]["feasible"] != r["feas"]["feasible_relaxed"]]
    if bl:
        p("schemes whose feasibility flips within the check's allowance: %d"
          % len(bl))
    tot = sum(r["seconds"] for r in recs)
    p("work time %.1f s in all (%.1f ms a case, slowest %.2f s)" % (
        tot, 1000 * tot / max(n, 1), max(r["seconds"] for r in recs)))

    def examples(key, who, which=None):
        for o in (OUT_MISSES, OUT_REF_FEAS, OUT_DES_INFEAS):
            sel = [r for r in recs if r[key] == o][:args.show]
            if sel:
                p("")
                p("examples: %s (%s)" % (o, who))
                for r in sel:
                    p(describe(r, which) if which else describe(r))

    if args.show > 0:
        examples("outcome", "new binary")
        unread = [r for r in recs if r["chk"].get("verdict", "")
                  .startswith("unreadable")][:args.show]
        if unread:
            p("")
            p("examples: unreadable reports")
            for r in unread:
                p(describe(r))
        if args.baseline:
            examples("base_outcome", "baseline", "base")
    if args.baseline:
        diff = [r for r in recs if r.get("base_good") and not r["identical"]]
        if diff:
            p("")
            p("differences from the baseline (where it designs and meets):")
            for r in diff[:max(args.show, 20)]:
                nw, bs = r["new"], r["base"]
                what = []
                if nw["stdout"] != bs["stdout"]:
                    what.append("stdout differs")
                if nw["report"] != bs["report"]:
                    what.append("Coeff.dat differs, " +
                                first_diff(nw["report"], bs["report"]))
                p("  #%d %s: rc new %s / baseline %s; %s" % (
                    r["id"], r["answers"], nw["rc"], bs["rc"],
                    "; ".join(what)))
            if len(diff) > max(args.show, 20):
                p("  ... %d more in the TSV" % (len(diff) - max(args.show, 20)))
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--binary", required=True, help="wdf_coeff to test")
    ap.add_argument("--baseline", help="an older wdf_coeff to compare with")
    ap.add_argument("--count", type=int, default=3000)
    ap.add_argument("--min-transition", type=float, default=MIN_TRANSITION,
                    help="narrowest transition band, as a fraction of the sampling frequency")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--out", help="TSV of every case")
    ap.add_argument("--show", type=int, default=3,
                    help="examples printed of each bad outcome")
    ap.add_argument("--check", action="store_true",
                    help="exit 1 when a design misses its typed scheme, a feasible scheme "
                         "is refused, or (with --baseline) a report that met changed")
    ap.add_argument("--edges", action="store_true",
                    help="normal schemes with a band edge within 5e-5 fsamp of 0 or fsamp/2 "
                         "and transitions of at most 1e-3 fsamp")
    ap.add_argument("--response",
                    help="wdf_response: its exact-gamma figures of every report must agree "
                         "with the 40-digit judge's to 0.01 dB (with --check)")
    ap.add_argument("--case", action="append", default=[],
                    help="ten answers in one string; run these instead of "
                         "random schemes (repeatable)")
    args = ap.parse_args()
    globals()["MIN_TRANSITION"] = args.min_transition
    globals()["EDGES"] = args.edges
    globals()["RESPONSE"] = os.path.abspath(args.response) if args.response else None
    for b in (args.binary, args.baseline):
        if b and not os.access(b, os.X_OK):
            ap.error("not an executable: %s" % b)
    binary = os.path.abspath(args.binary)
    baseline = os.path.abspath(args.baseline) if args.baseline else None

    rng = random.Random(args.seed)
    if args.case:
        cases = [c.split() for c in args.case]
        for c in cases:
            if len(c) != 10:
                ap.error("--case needs ten answers: %r" % " ".join(c))
    else:
        cases = [random_case(rng) for _ in range(args.count)]
    items = [(i, c, binary, baseline) for i, c in enumerate(cases)]
    recs = []
    t0 = time.time()
    with multiprocessing.Pool(max(1, args.jobs)) as pool:
        for k, rec in enumerate(pool.imap_unordered(work, items, chunksize=2)):
            recs.append(rec)
            if sys.stderr.isatty() and (k + 1) % 100 == 0:
                sys.stderr.write("\r%d/%d cases" % (k + 1, args.count))
    if sys.stderr.isatty():
        sys.stderr.write("\n")
    recs.sort(key=lambda r: r["id"])
    if args.out:
        with open(args.out, "w", newline="") as fh:
            w = csv.writer(fh, delimiter="\t", lineterminator="\n",
                           quoting=csv.QUOTE_MINIMAL)
            w.writerow(TSV_COLS)
            for r in recs:
                w.writerow(tsv_row(r))
    print(summarize(recs, args))
    print("wall time %.1f s with %d jobs" % (time.time() - t0, args.jobs))
    gaps = [r for r in recs if r.get("response_gap", 0) > RESPONSE_TOLERANCE_DB]
    if RESPONSE:
        print("wdf_response's figures (exact gammas and words) off the judge's by more than %.2f dB: %d of %d reports"
              % (RESPONSE_TOLERANCE_DB, len(gaps), sum(1 for r in recs if "response_gap" in r)))
    if args.check:
        bad = [r for r in recs if r["outcome"] in (OUT_MISSES, OUT_REF_FEAS)]
        changed = [r for r in recs if r.get("identical") is False]
        # Every refusal says why in a line of the designer's; a design of the
        # ladder's higher orders stops at the minimal one.
        silent = [r for r in recs if r["new"]["rc"] != 0 and not r["new"]["refusal"].startswith("wdf_coeff: ")]
        # (unless the lower orders' designs met it only in a form whose
        # printed gammas cannot hold it, as the note says)
        above_all = [r for r in recs if r["new"]["rc"] == 0 and r["new"]["step"] == 4 and r["chk"].get("order")
                     and r["feas"]["odd_order"] != "" and r["chk"]["order"] > r["feas"]["odd_order"]]
        above = [r for r in above_all if CARRIED_NOTE not in r["new"]["notes"]]
        print("step 4 above the minimal order where the lower orders' reports cannot carry the design: %d"
              % (len(above_all) - len(above)))
        for r in bad + changed + silent + above + gaps:
            if r in bad:
                what = r["outcome"]
            elif r in changed:
                what = "report changed from the baseline"
            elif r in silent:
                what = "refused without a line that says why"
            elif r in above:
                what = "step 4 at order %s, above the minimal %s" % (r["chk"]["order"], r["feas"]["odd_order"])
            else:
                what = "wdf_response %s, the judge %s / %s dB" % (r["response_line"], r["chk"]["pass_loss"],
                                                                  r["chk"]["stop_att"])
            print("FAILED: #%d %s: %s" % (r["id"], r["answers"], what))
        print("%d passed, %d failed" % (len(recs) - len({r["id"] for r in bad + changed + silent + above + gaps}),
                                        len({r["id"] for r in bad + changed + silent + above + gaps})))
        if bad or changed or silent or above or gaps:
            sys.exit(1)


if __name__ == "__main__":
    main()
