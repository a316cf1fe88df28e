#!/usr/bin/env python3
"""The C header on a Cortex-M3, as a Markdown table: for each design and
each --c-multiply form, the program's code size (arm-none-eabi-size, the
startup and the semihosting calls of tests/c/cortex_m3.c included), the
one-sample step function's bytes and instructions (arm-none-eabi-nm and
-objdump), and beside them the same filter as a direct-form I biquad
cascade written plainly in C: the sections of `wdf_response --export sos`
(the words' transfer function), Q3.28 coefficients, 64-bit accumulators,
one block of code a section. The step functions have no loop, so their
instructions are those one sample executes (the decimator's: the second
of a pair's). A benchmark: no test asserts these figures.

Run from the repository root after `cmake --build --preset release`;
the Arm tools come from scripts/setup.sh.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
C_DIR = os.path.join(ROOT, "tests", "c")

# name, the designer's answers, wdf_rtl's options
DESIGNS = [
    ("ellip order 5", "LP Ellip Normal 1 1.5 8 0.5 40 0.5 12", ["--data-bits", "16"]),
    ("ellip order 11", "LP Ellip Normal 1000 1100 8000 0.1 80 0.5 18", ["--data-bits", "20"]),
    ("half-band decimator", "LP Ellip Birec 1.5 2.5 8 0.01 40 0.5 12", ["--data-bits", "16", "--rate", "decimate"]),
]

CFLAGS = ["-std=c99", "-O2", "-mcpu=cortex-m3", "-mthumb", "-ffreestanding", "-nostdlib", "-nostartfiles",
          "-Wall", "-Wextra", "-pedantic", "-Werror"]


def run(cmd, cwd, stdin=None):
    done = subprocess.run(cmd, cwd=cwd, input=stdin, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("c_cortex_m.py: %s failed:\n%s" % (cmd[0], done.stderr))
    return done.stdout


def figures(elf, function, cwd):
    """The ELF's text bytes, and the function's bytes and instructions."""
    text = int(run(["arm-none-eabi-size", elf], cwd).splitlines()[1].split()[0])
    size = None
    for line in run(["arm-none-eabi-nm", "-S", elf], cwd).splitlines():
        parts = line.split()
        if len(parts) == 4 and parts[3] == function:
            size = int(parts[1], 16)
    listing = run(["arm-none-eabi-objdump", "-d", "--disassemble=" + function, elf], cwd)
    instructions = len(re.findall(r"^\s+[0-9a-f]+:\s+[0-9a-f]{4}(?: [0-9a-f]{4})?\s+\S", listing, re.M))
    return text, size, instructions


def biquad_source(sections, bits):
    """The cascade as plain C: one block a section, x and y at the data word."""
    q = 28
    lines = ["#include <stdint.h>", "", "typedef struct { int32_t x1[%d], x2[%d], y1[%d], y2[%d]; } cascade;" %
             ((len(sections),) * 4), "",
             "__attribute__((noinline)) int32_t biquad_step(cascade *s, int32_t x) {", "    int64_t acc;",
             "    int32_t y;"]
    for k, (b0, b1, b2, _, a1, a2) in enumerate(sections):
        c = [round(v * 2 ** q) for v in (b0, b1, b2, a1, a2)]
        lines += ["    acc = (int64_t)%d * x + (int64_t)%d * s->x1[%d] + (int64_t)%d * s->x2[%d]"
                  " - (int64_t)%d * s->y1[%d] - (int64_t)%d * s->y2[%d];" % (c[0], c[1], k, c[2], k, c[3], k, c[4], k),
                  "    y = (int32_t)(acc >> %d);" % q,
                  "    s->x2[%d] = s->x1[%d]; s->x1[%d] = x; s->y2[%d] = s->y1[%d]; s->y1[%d] = y;" % ((k,) * 6),
                  "    x = y;"]
    top = 2 ** (bits - 1)
    lines += ["    return x > %d ? %d : x < %d ? %d : x;" % (top - 1, top - 1, -top, -top), "}", "",
              "static cascade state;", "volatile int32_t sink;",
              "void reset(void) { int i; for (i = 0; i < 64; ++i) sink = biquad_step(&state, i); for (;;) {} }",
              "extern uint32_t _stack_top;",
              '__attribute__((section(".vectors"), used)) static void (*const vectors[2])(void) = '
              "{(void (*)(void))(uintptr_t)&_stack_top, reset};", ""]
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--binary-dir", default="build-release")
    args = ap.parse_args()
    bins = os.path.abspath(args.binary_dir)
    rows = ["| design | form | program text bytes | step bytes | step instructions | biquad cascade: sections, step bytes, instructions |",
            "| --- | --- | ---: | ---: | ---: | --- |"]
    for name, answers, options in DESIGNS:
        with tempfile.TemporaryDirectory(prefix="c_cortex_m_") as work:
            run([os.path.join(bins, "wdf_coeff")], work, stdin="\n".join(answers.split()) + "\n")
            fs = answers.split()[5]
            sos = run([os.path.join(bins, "wdf_response"), "Coeff.dat", "--export", "sos", "-", "--fs", fs], work)
            sections = [[float(v) for v in line.split(",")] for line in sos.splitlines()[1:] if line.strip()]
            bits = int(options[options.index("--data-bits") + 1])
            with open(os.path.join(work, "biquad.c"), "w") as f:
                f.write(biquad_source(sections, bits))
            run(["arm-none-eabi-gcc", *CFLAGS, "-T", os.path.join(C_DIR, "cortex_m3.ld"), "-o", "biquad.elf",
                 "biquad.c", "-lgcc"], work)
            _, biquad_bytes, biquad_instructions = figures("biquad.elf", "biquad_step", work)
            for form in ("shifts", "multiply"):
                run([os.path.join(bins, "wdf_rtl"), "Coeff.dat", *options, "--c", "lattice.h", "--module", "lattice",
                     "--c-multiply", form], work)
                run(["arm-none-eabi-gcc", *CFLAGS, "-T", os.path.join(C_DIR, "cortex_m3.ld"),
                     '-DFILTER_HEADER="lattice.h"', "-DFILTER=lattice", "-DFILTER_UPPER=LATTICE", "-I", work,
                     "-o", "m3.elf", os.path.join(C_DIR, "cortex_m3.c"), "-lgcc"], work)
                text, step_bytes, instructions = figures("m3.elf", "filter_step", work)
                rows.append("| %s (`%s`, `%s`) | %s | %d | %d | %d | %d, %d, %d |" % (
                    name, answers, " ".join(options), form, text, step_bytes, instructions, len(sections),
                    biquad_bytes, biquad_instructions))
    print(run(["arm-none-eabi-gcc", "--version"], ROOT).splitlines()[0] + ", -O2 -mcpu=cortex-m3 -mthumb")
    print()
    print("\n".join(rows))


if __name__ == "__main__":
    main()
