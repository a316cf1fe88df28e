#!/usr/bin/env python3
"""The VHDL entity's synthesis beside the Verilog module's, as a Markdown
table: for each design, architecture and rate, Yosys's generic `synth`
cell count of the Verilog module, and of the same lattice's VHDL entity
synthesized by GHDL (`ghdl --synth --out=verilog`, then the same Yosys
`synth`). A benchmark: no test asserts these figures.

Run from the repository root after `cmake --build --preset release`.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

# name, the designer's answers, wdf_rtl's options
DESIGNS = [
    ("ellip order 5", "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12", ["--data-bits", "16"]),
    ("half-band, decimating", "LP Ellip Birec 1.5 2.5 8 0.01 40 0.5 12", ["--data-bits", "16", "--rate", "decimate"]),
    ("half-band, interpolating, both outputs", "LP Ellip Birec 1.5 2.5 8 0.01 40 0.5 12",
     ["--data-bits", "16", "--rate", "interpolate", "--output", "both"]),
    ("Butterworth order 21", "LP Butter Normal 1000 1400 8000 0.1 50 0.5 12", ["--data-bits", "12"]),
]
MODULE = "wdf_lattice"


def run(cmd, cwd, stdin=None):
    done = subprocess.run(cmd, cwd=cwd, input=stdin, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("vhdl_cells.py: %s failed:\n%s" % (cmd[0], done.stderr or done.stdout))
    return done.stdout


def cells(verilog, cwd):
    out = run(["yosys", "-q", "-p", "read_verilog %s; synth -top %s; tee -o stat.txt stat" % (verilog, MODULE)], cwd)
    del out
    text = open(os.path.join(cwd, "stat.txt")).read()
    return int(re.findall(r"Number of cells:\s+(\d+)", text)[-1])


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--binary-dir", default="build-release")
    args = ap.parse_args()
    bins = os.path.abspath(args.binary_dir)
    rows = ["| design | architecture | Yosys cells: the Verilog | Yosys cells: GHDL's synthesis of the VHDL |",
            "| --- | --- | ---: | ---: |"]
    for name, answers, options in DESIGNS:
        with tempfile.TemporaryDirectory(prefix="vhdl_cells_") as work:
            run([os.path.join(bins, "wdf_coeff")], work, stdin="\n".join(answers.split()) + "\n")
            for architecture in ("direct", "pipelined"):
                run([os.path.join(bins, "wdf_rtl"), "Coeff.dat", *options, "--architecture", architecture,
                     "--verilog", "m.v", "--vhdl", "m.vhd"], work)
                with open(os.path.join(work, "g.v"), "w") as g:
                    g.write(run(["ghdl", "--synth", "--std=08", "--out=verilog", "m.vhd", "-e", MODULE], work))
                rows.append("| %s (`%s`, `%s`) | %s | %d | %d |" % (
                    name, answers, " ".join(options), architecture, cells("m.v", work), cells("g.v", work)))
    print(run(["yosys", "-V"], ".").strip() + "; " + run(["ghdl", "--version"], ".").splitlines()[0])
    print()
    print("\n".join(rows))


if __name__ == "__main__":
    main()
