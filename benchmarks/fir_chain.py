"""The lattice chain beside the same chain of FIR half-band stages.

    /usr/bin/python3 benchmarks/fir_chain.py build-release

For each worked example: wdf_chain designs the lattice chain and wdf_rtl
counts its adders; each FIR stage is an equiripple half-band (scipy's
remez, symmetric, every other tap zero, the centre 1/2), the shortest that
meets the stage's attenuation, its taps rounded to the fewest fraction bits
whose CSD words still meet it. A polyphase half-band decimator (or
interpolator) of 2n non-zero outer taps costs, for each of its low-rate
samples, n pre-additions of the symmetric pairs, the CSD words' additions
(non-zero digits less one each), n additions of the products and one of the
centre tap. Both chains' additions are counted for each sample at the low
rate, each stage at its own rate.
"""
import math
import os
import re
import subprocess
import sys
import tempfile

import numpy as np
from scipy import signal

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-release")
EXAMPLES = [
    ["--rate", "384000", "--factor", "8", "--pass", "20000", "--ripple", "0.01", "--alias", "100"],
    ["--rate", "48000", "--factor", "4", "--interpolate", "--pass", "20000", "--ripple", "0.01", "--alias", "100"],
    ["--rate", "3072000", "--factor", "64", "--pass", "20000", "--ripple", "0.01", "--alias", "100"],
]


def csd_digits(n):
    """Non-zero digits of the canonical signed digit form of the integer n."""
    n, d = abs(n), 0
    while n:
        if n & 1:
            d += 1
            n = n - 1 if n & 2 == 0 else n + 1
        n >>= 1
    return d


def figures(h, fp, fs, rate):
    w, H = signal.freqz(h, worN=np.concatenate([np.linspace(0, fp, 4000), np.linspace(fs, rate / 2, 4000)]), fs=rate)
    a = np.abs(H)
    passband, stopband = w <= fp, w >= fs
    ripple = -20 * np.log10(np.min(a[passband]) / np.max(a[passband]))
    return ripple, -20 * np.log10(np.max(a[stopband]) + 1e-300)


def fir_stage(rate, fp, ripple, attenuation):
    """The shortest half-band meeting the stage's figures, and its words."""
    fs = rate / 2 - fp
    # The half-band trick: H(w) = 1/2 + G(2w)/2 with G a Type II filter of
    # 2m taps that is 1 over [0, 2 fp]: remez's equiripple G gives the
    # equiripple half-band, its stop band the pass band's mirror. (A pass
    # band narrow beside the rate needs a denser grid to hold any points.)
    for m in range(1, 400):
        taps = 4 * m - 1
        g = signal.remez(2 * m, [0, 2 * fp / rate], [1], fs=1, maxiter=200, grid_density=max(16, int(64 * rate / fp / m)))
        c = (taps - 1) // 2
        h = np.zeros(taps)
        h[c] = 0.5
        for k in range(1, m + 1):
            h[c - (2 * k - 1)] = h[c + (2 * k - 1)] = g[m - 1 + k] / 2
        r, a = figures(h, fp, fs, rate)
        if a >= attenuation and r <= ripple:
            break
    for bits in range(8, 40):
        q = np.round(h * 2 ** bits)
        r, a = figures(q / 2 ** bits, fp, fs, rate)
        if a >= attenuation and r <= ripple:
            outer = [int(v) for v in q[:c] if v != 0]
            return taps, bits, outer
    raise RuntimeError("no word length meets the stage")


def fir_costs(stage_taps):
    outer = stage_taps[2]
    pairs = len(outer)
    word_adders = sum(max(csd_digits(v) - 1, 0) for v in outer)
    return pairs + word_adders + pairs, word_adders  # pre-adds, words, sums (the centre's add among them)


print("%-22s %30s %24s %14s" % ("chain", "lattice adds/sample (words)", "FIR adds/sample (words)", "lattice/FIR"))
print("%-22s %30s" % ("", "magnitude / truncate"))
for args in EXAMPLES:
    with tempfile.TemporaryDirectory() as work:
        out = subprocess.run([build + "/wdf_chain", *args], cwd=work, check=True, capture_output=True, text=True).stdout
        summary = subprocess.run([build + "/wdf_rtl", "chain.json"], cwd=work, capture_output=True, text=True).stdout
        lattice = int(re.search(r"chain of \d+ stages: (\d+) adders", summary).group(1))
        # Truncated waves need no quantizer adders, as the FIR's final truncation.
        truncated = subprocess.run([build + "/wdf_rtl", "chain.json", "--quantize", "truncate"], cwd=work,
                                   capture_output=True, text=True).stdout
        lattice_truncated = int(re.search(r"chain of \d+ stages: (\d+) adders", truncated).group(1))
        lattice_words = sum(int(v) for v in re.findall(r"multiplier adders: (\d+) as minimum adder graphs", summary))
        stages = re.findall(r"stage \d+: (\S+) -> (\S+), pass band 0 to (\S+), stop band \S+ to \S+, (\S+) dB ripple, "
                            r"(\S+) dB attenuation", out)
    k = len(stages)
    fir, fir_words, shape = 0, 0, []
    for i, (a, b, fp, rp, att) in enumerate(stages):
        rate = max(float(a), float(b))
        t = fir_stage(rate, float(fp), float(rp), float(att))
        per, words = fir_costs(t)
        decimating = float(b) < float(a)
        runs = 2 ** (k - 1 - i) if decimating else 2 ** i
        fir += per * runs
        fir_words += words
        shape.append("%d taps/%d bits" % (t[0], t[1]))
    name = " ".join(args[1::2][:2]) + (" interpolate" if "--interpolate" in args else "")
    print("%-22s %30s %24s %14s" % (name, "%d / %d (%d)" % (lattice, lattice_truncated, lattice_words),
                                     "%d (%d)" % (fir, fir_words), "%.2f / %.2f" % (lattice / fir, lattice_truncated / fir)))
    print("    FIR stages: " + ", ".join(shape))
