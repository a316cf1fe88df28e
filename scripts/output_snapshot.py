#!/usr/bin/env python3
"""Every output of the three programs on a fixed set of runs, one file each.

    output_snapshot.py BINDIR OUTDIR

Runs wdf_coeff, wdf_response and wdf_rtl from BINDIR on designs of every
kind, with their options, refusals and files, and writes each run's exit
status, standard output, standard error and written files under OUTDIR. Two
builds give the same outputs when `diff -r` of their snapshots is empty: the
check that a change of structure changed no behaviour.
"""
import os
import shutil
import subprocess
import sys
import tempfile

DESIGNS = [
    "LP Butter Normal 1 1.5 8 0.5 40 0.5 12",
    "LP Butter Birec 1.5 2.5 8 0.01 40 0.5 12",
    "HP Butter Normal 1.5 1 8 0.5 40 0.5 8",
    "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12",
    "LP Ellip Birec 1.5 2.5 8 0.01 40 0.5 12",
    "LP Ellip Birec 1 3 8 0.1 120 0.5 16",
    "LP Ellip Normal 1.18677855 1.18727601 8 0.0147896651 29.4603329 0.351326853 12",
    "LP Cheby Normal 1 1.5 8 0.5 40 0.5 12",
    "HP Cheby Normal 1.5 1 8 0.5 40 0.5 10",
    "LP Cheby Normal 0.1 0.4 1 2 30 1 16",
    "HP Ellip Normal 4000 3000 44100 0.5 60 0.5 10",
    "HP Ellip Birec 2.5 1.5 8 0.01 40 0.5 12",
    "LP Butter Birec 1.6 2.4 8 1 10 0 12",
    "HP Butter Normal 2 0.7 8 3 10 0.5 20",
    "LP Cheby Birec 1.5 2.5 8 3 10 1 12",
    "LP Ellip Normal 4000 6000 48000 0.2 45 0.5 12",
    "LP Butter Normal 1000 1400 8000 0.1 50 0.5 12",
    "LP Ellip Normal 1 1.005 8 0.01 110 0.5 24",
    "LP butter Normal 1 1.5 8 0.5 40 0.5 12",
    "hp Ellip birec 2.5 1.5 8 0.01 40 0.5 12",
    "LP Ellip Normal 1 1.5 8 0.5 40 0.5 0",
    # refusals
    "LP Ellip Normal 1.5 1 8 0.5 40 0.5 12",
    "LP Butter Normal 1 5 8 0.5 40 0.5 12",
    "LP Ellip Birec 1 1.5 8 0.5 40 0.5 12",
    "LP Cheby Normal 1 1.5 8 0.5 40 2 12",
    "LP Butter Normal 1 1.0001 8 0.001 120 0.5 12",
    "LP Ellip Normal 1 1.5 8 0.5 40 0.5 40",
    "LP Ellip Normal 1 1.5 -8 0.5 40 0.5 12",
    "LP Ellip Normal 1 1.5 8 0 40 0.5 12",
    "LP Ellip Normal 1 1.5 8 0.5 0.2 0.5 12",
    "LP Foo Normal 1 1.5 8 0.5 40 0.5 12",
    "LP Ellip Normal x 1.5 8 0.5 40 0.5 12",
    "LP Ellip Normal 1 1.5 8 0.5",
]

RESPONSE_RUNS = [
    [],
    ["--answers", "-"],
    ["--answers", "-", "--min-bits"],
    ["--answers", "-", "--json", "-"],
    ["--answers", "-", "--min-bits", "--json", "out.json"],
    ["--answers", "-", "--svg", "out.svg", "--csv", "out.csv"],
    ["--answers", "-", "--svg", "out.svg", "--group-delay", "--log-freq", "--points", "256"],
    ["--answers", "-", "--fewest-adders", "chosen.dat"],
    ["--answers=-", "--ripple=0.1", "--atten=60"],
    ["--fs", "8"],
]

RESPONSE_ERRORS = [
    ["--help"], ["-h"], ["--bogus"], ["a", "b"], ["--fs"], ["--fs", "x"], ["--fs", "8", "--pass", "1"],
    ["--fs", "8", "--ripple", "1"], ["--fs", "8", "--ripple", "1", "--atten", "40"],
    ["--fs", "-1"], ["--fs", "8", "--pass", "5", "--stop", "6"], ["--fs", "8", "--pass", "2", "--stop", "1"],
    ["--fs", "8", "--pass", "1", "--stop", "2", "--ripple", "0", "--atten", "40"],
    ["--fs", "8", "--pass", "1", "--stop", "2", "--ripple", "1", "--atten", "0.5"],
    ["--fs", "8", "--min-bits"], ["--fs", "8", "--group-delay"], ["--fs", "8", "--points", "3"],
    ["--fs", "8", "--points", "1e9"], ["--fs", "8", "--svg"], ["--fs", "8", "--svg", ""],
    ["--fs=8", "--help=1"], ["--answers"], ["--answers", ""],
    ["--fs", "8", "--pass", "1", "--stop", "2", "--ripple", "1", "--atten", "2000", "--svg", "x.svg"],
    ["--fs", "8", "--json", "Coeff.dat"], ["--answers", "LP Ellip Normal 1 1.5 8 0.5 40 0.5 99"],
    ["missing.dat"],
]

# "@answers" stands for the design's own ten answers, as one argument.
RTL_RUNS = [
    [],
    ["--answers", "@answers"],
    ["--answers", "@answers", "--data-bits", "auto", "--verilog", "auto.v"],
    ["--data-bits", "12", "--quantize", "round", "--output", "both"],
    ["--data-bits", "8", "--quantize", "truncate", "--overflow", "wrap"],
    ["--data-bits", "24", "--guard-bits", "3"],
    ["--output", "hp", "--quantize", "magnitude"],
    ["--verilog", "out.v"],
    ["--verilog", "both.v", "--output", "both", "--module", "lat", "--quantize", "round"],
    ["--verilog", "t.v", "--quantize", "truncate", "--overflow", "wrap", "--data-bits", "10"],
    ["--testbench", "tb"],
    ["--testbench", "tb2", "--output", "both", "--data-bits", "12"],
    ["--simulate", "in.txt"],
    ["--simulate", "in.txt", "--output", "both", "--quantize", "truncate"],
    ["--simulate", "-"],
    ["--data-bits=12", "--quantize=round", "--output=both"],
    ["--verilog=eq.v", "--module=lat"],
    ["--architecture", "pipelined"],
    ["--architecture", "pipelined", "--output", "both", "--data-bits", "12", "--quantize", "truncate"],
    ["--architecture=pipelined", "--verilog", "p.v", "--output", "both"],
    ["--architecture", "pipelined", "--testbench", "tbp", "--data-bits", "12"],
    ["--architecture", "pipelined", "--simulate", "in.txt", "--output", "both"],
    ["--architecture", "direct", "--verilog", "d.v"],
    ["--architecture", "serial"],
    ["--architecture", "serial", "--testbench", "tbs", "--output", "both", "--quantize", "round"],
    ["--architecture=serial", "--verilog", "s.v", "--quantize", "truncate", "--overflow", "wrap", "--data-bits", "10"],
]

RTL_ERRORS = [
    ["--help"], ["-h"], ["--bogus"], ["a", "b"], ["--data-bits"], ["--data-bits", "1"], ["--data-bits", "61"],
    ["--data-bits", "x"], ["--guard-bits", "60"], ["--quantize", "up"], ["--overflow", "clip"],
    ["--output", "bp"], ["--verilog"], ["--module", "1bad"], ["--module"], ["--testbench"],
    ["--simulate"], ["--simulate", "missing.txt"], ["missing.dat"], ["--simulate", "bad.txt"],
    ["--help=1"], ["--data-bits=1"], ["--verilog", "Coeff.dat"], ["--architecture", "bitserial"],
    ["--architecture"], ["--rate", "half"], ["--rate", "decimate", "--simulate", "in.txt"],
]

SAMPLES = "\n".join(str(v) for v in [0, 1000, -1000, 32767, -32768, 5, 0, 0, 123, -7] * 8) + "\n"
BAD_SAMPLES = "1\n2\nx\n"


def run(cmd, cwd, stdin, out, name):
    p = subprocess.run(cmd, cwd=cwd, input=stdin.encode(), capture_output=True, timeout=600)
    base = os.path.join(out, name)
    os.makedirs(base, exist_ok=True)
    with open(os.path.join(base, "cmd"), "w") as f:
        f.write(" ".join(os.path.basename(cmd[0]) if i == 0 else c for i, c in enumerate(cmd)) + "\n")
    with open(os.path.join(base, "rc"), "w") as f:
        f.write(f"{p.returncode}\n")
    with open(os.path.join(base, "stdout"), "wb") as f:
        f.write(p.stdout)
    with open(os.path.join(base, "stderr"), "wb") as f:
        f.write(p.stderr.replace(os.fsencode(cwd), b"WORK"))
    for root, _, files in os.walk(cwd):
        for fn in files:
            src = os.path.join(root, fn)
            rel = os.path.relpath(src, cwd)
            dst = os.path.join(base, "files", rel)
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            shutil.copyfile(src, dst)


def main():
    bindir, out = sys.argv[1], sys.argv[2]
    coeff, resp, rtl = (os.path.abspath(os.path.join(bindir, n)) for n in ("wdf_coeff", "wdf_response", "wdf_rtl"))
    os.makedirs(out, exist_ok=True)
    for d, answers in enumerate(DESIGNS):
        stdin = "\n".join(answers.split()) + "\n"
        with tempfile.TemporaryDirectory() as w:
            run([coeff], w, stdin, out, f"d{d:02}/coeff")
            if not os.path.exists(os.path.join(w, "Coeff.dat")):
                continue
            report = open(os.path.join(w, "Coeff.dat"), "rb").read()

        def fresh(w):
            for fn in os.listdir(w):
                p = os.path.join(w, fn)
                shutil.rmtree(p) if os.path.isdir(p) else os.remove(p)
            open(os.path.join(w, "Coeff.dat"), "wb").write(report)
            open(os.path.join(w, "in.txt"), "w").write(SAMPLES)
            open(os.path.join(w, "bad.txt"), "w").write(BAD_SAMPLES)

        with tempfile.TemporaryDirectory() as w:
            for i, args in enumerate(RESPONSE_RUNS):
                fresh(w)
                run([resp] + args, w, stdin, out, f"d{d:02}/response{i:02}")
            for i, args in enumerate(RTL_RUNS):
                fresh(w)
                args = [answers if a == "@answers" else a for a in args]
                run([rtl] + args, w, SAMPLES, out, f"d{d:02}/rtl{i:02}")
            if d == 0:
                for i, args in enumerate(RESPONSE_ERRORS):
                    fresh(w)
                    run([resp] + args, w, stdin, out, f"errors/response{i:02}")
                for i, args in enumerate(RTL_ERRORS):
                    fresh(w)
                    run([rtl] + args, w, SAMPLES, out, f"errors/rtl{i:02}")


if __name__ == "__main__":
    main()
