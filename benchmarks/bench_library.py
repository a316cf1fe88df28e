"""The library from Python beside the same calls in C++, in one process each.

    /usr/bin/python3 benchmarks/bench_library.py build-release

wdf.design against wdf::design (best of the repeats), FixedPoint.process of
10^6 samples against wdf::fixed_point::process (best of 5), per design.
"""
import subprocess
import sys
import time

import numpy as np

build = sys.argv[1] if len(sys.argv) > 1 else "build-release"
sys.path.insert(0, build + "/python")
import wdf  # noqa: E402

DESIGNS = [
    "LP Ellip Normal 1 1.2 8 0.1 60 0.5 16",
    "LP Cheby Normal 1 1.05 8 0.1 80 0.5 20",
    "HP Butter Birec 2.6 1.4 8 1 40 0.5 16",
    "LP Ellip Normal 1 1.00219094 8 0.1 200 0.5 24",
]
SAMPLES = 10**6


def best(f, repeats):
    t = 1e300
    for _ in range(repeats):
        start = time.perf_counter()
        f()
        t = min(t, time.perf_counter() - start)
    return t


def cxx(*args):
    return float(subprocess.check_output([build + "/bench_library", *map(str, args)], text=True))


def samples(n):
    # The C++ side's generator: a 64-bit LCG, its top 16 bits.
    state = np.uint64(1)
    out = np.empty(n, dtype=np.int64)
    a, c = np.uint64(6364136223846793005), np.uint64(1442695040888963407)
    with np.errstate(over="ignore"):
        for k in range(n):
            state = state * a + c
            out[k] = int(state >> np.uint64(48)) - 32768
    return out


print(f"{'design':48} {'design py/C++':>14} {'process py/C++':>15}")
x = samples(SAMPLES)
for answers in DESIGNS:
    repeats = 20 if "200" not in answers else 3
    t_py = best(lambda: wdf.design_answers(answers), repeats)
    t_cxx = cxx("design", answers, repeats)
    f = wdf.design_answers(answers)
    model = wdf.FixedPoint(f)
    p_py = best(lambda: (model.reset(), model.process(x)), 5)
    p_cxx = cxx("process", answers, SAMPLES)
    print(f"{answers:48} {t_py / t_cxx:14.3f} {p_py / p_cxx:15.3f}   ({t_cxx * 1e3:.2f} ms, {p_cxx * 1e3:.1f} ms)")
