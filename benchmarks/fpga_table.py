#!/usr/bin/env python3
"""The figures of the emitted Verilog on a real FPGA flow, as a Markdown table.

For each design and each architecture wdf_rtl offers: the designer's report,
the module from `wdf_rtl --verilog` with its PCF from `--pcf` (the clock's
target), Yosys's synth_ice40 (with -dsp on an UltraPlus), then nextpnr-ice40
on an iCE40HX8K (ct256) or the design's own part, each run bounded in time
and tried at the next seed when nextpnr does not finish; from these the
logic cells, flip-flops, RAM and MAC16 blocks used, the largest clock
frequency and the sample rate it allows (fmax over the clock cycles a
sample takes; with channels, all channels' samples together). A design too large
for the part is reported as not fitting. This is a benchmark: the figures
depend on the tools' versions and the seed, and no test asserts them.

Run from the repository root after `cmake --build --preset release` (with
--binary-dir build-release); the flow
comes from `scripts/setup.sh --fpga`. Progress goes to stderr, the table to
stdout.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

# name, the designer's ten answers, data bits, the outputs, the rate (None:
# the full rate), and further choices: more wdf_rtl options, the
# architectures (default every one), the part and package (default the
# command line's), and a pin harness for a part with too few pins.
BIREC = "LP Ellip Birec 20000 28000 96000 0.001 80 0.5 17"
BUTTER = "LP Butter Normal 1000 1400 8000 0.1 50 0.5 12"
DIV8 = "--rate 384000 --factor 8 --pass 20000 --ripple 0.01 --alias 100"
UP5K = {"device": "up5k", "package": "sg48", "harness": True, "architectures": ["direct"]}
DESIGNS = [
    ("ellip5", "LP Ellip Normal 4000 6000 48000 0.2 45 0.5 12", 16, None, None, {}),
    ("ellip-birec", BIREC, 16, "both", None, {}),
    ("ellip-birec-decimate", BIREC, 16, "both", "decimate", {}),
    ("butter-1400", BUTTER, 12, None, None, {}),
    ("butter-1300", "LP Butter Normal 1000 1300 8000 0.1 60 0.5 16", 12, None, None, {}),
    ("butter-1300-16", "LP Butter Normal 1000 1300 8000 0.1 60 0.5 16", 16, None, None, {}),
    ("butter-1400-4ch", BUTTER, 12, None, None, {"options": ["--channels", "4"], "architectures": ["pipelined"]}),
    ("butter-1400-4ch-truncate", BUTTER, 12, None, None,
     {"options": ["--channels", "4", "--quantize", "truncate"], "architectures": ["pipelined"]}),
    ("butter-1400-truncate", BUTTER, 12, None, None, {"options": ["--quantize", "truncate"], "architectures": ["pipelined"]}),
    ("ellip-birec-up5k", BIREC, 17, "both", None, dict(UP5K)),
    ("ellip-birec-up5k-dsp", BIREC, 17, "both", None, dict(UP5K, options=["--multipliers", "dsp"])),
    ("ellip-birec-up5k-dsp4", BIREC, 17, "both", None, dict(UP5K, options=["--multipliers", "dsp", "--dsp-products", "4"])),
    # The rate chains from wdf_chain (the answers are its options), with
    # plain ports: their MS/s is the output rate. The serial one on the
    # smallest part.
    # With magnitude truncation's 14 further adders in stage 3 the pipelined
    # chain (6,285 cells, 81 % of an HX8K) did not route in 40 minutes.
    ("chain-div8", DIV8, 20, None, None,
     {"chain": True, "architectures": ["pipelined"], "options": ["--quantize", "truncate"]}),
    ("chain-div8-serial", DIV8, 20, None, None,
     {"chain": True, "architectures": ["serial"], "device": "hx1k", "package": "tq144"}),
]

MODULE = "wdf_lattice"
_print_lock = threading.Lock()


def progress(message):
    with _print_lock:
        print(message, file=sys.stderr, flush=True)


class FlowError(Exception):
    """A step of the flow failed for a reason other than the part's size."""


class TimedOut(Exception):
    """A step ran past its time limit (nextpnr's router can loop)."""


def run(cmd, cwd, stdin=None, log=None, timeout=None):
    """Runs cmd in cwd; returns (exit status, stdout and stderr together).
    Past `timeout` seconds the process is killed and TimedOut raised."""
    try:
        proc = subprocess.run(cmd, cwd=cwd, input=stdin, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise TimedOut(f"{cmd[0]} ran past {timeout:g} s")
    if log:
        with open(os.path.join(cwd, log), "w") as f:
            f.write(proc.stdout)
    return proc.returncode, proc.stdout


def tail(text, lines=15):
    return "\n".join(text.rstrip().splitlines()[-lines:])


def architectures_from_help(help_text):
    """The choices of --architecture that `wdf_rtl --help` lists in its usage
    lines (--architecture a|b|c), or None when it has no such option (the
    one architecture then is `direct`)."""
    if "--architecture" not in help_text:
        return None
    m = re.search(r"--architecture[ =]\[?([A-Za-z0-9_-]+(?:\|[A-Za-z0-9_-]+)+)", help_text)
    if m:
        return m.group(1).split("|")
    raise SystemExit("fpga_table.py: wdf_rtl --help has --architecture but its choices "
                     "cannot be read; name them with --architectures")


def order_of(summary):
    m = re.search(r"\border (\d+)", summary)
    return int(m.group(1)) if m else None


def cycles_per_sample(*texts):
    """Clock cycles an input sample takes: the serial decimator's second
    sample of a pair takes N, its first one."""
    for text in texts:
        m = re.search(r"cycles per sample:\s*(\d+)( for the second of each pair)?", text)
        if m:
            n = int(m.group(1))
            return (n + 1) / 2 if m.group(2) else n
    return 1


def chain_output_clocks(summary, arch):
    """Clock cycles an output sample of a chain takes: the serial chain's
    own figure; direct or pipelined stages take a sample a clock, so a
    decimator by 2^k gives an output in 2^k clocks, an interpolator one a
    clock."""
    m = re.search(r"^cycles per output sample: ([0-9.]+)$", summary, re.M)
    if m:
        return float(m.group(1))
    stages = re.search(r"^chain of (\d+) stages: .* for each (output|input) sample", summary, re.M)
    if not stages:
        raise FlowError(f"wdf_rtl's summary of the {arch} chain names no stages")
    return float(2 ** int(stages.group(1))) if stages.group(2) == "output" else 1.0


def flip_flops(netlist_path):
    """SB_DFF* cells of the synthesized netlist."""
    with open(netlist_path) as f:
        netlist = json.load(f)
    count = 0
    for module in netlist.get("modules", {}).values():
        for cell in module.get("cells", {}).values():
            if cell.get("type", "").startswith("SB_DFF"):
                count += 1
    return count


# nextpnr's words when the part is too small: the heap placer's and the
# simulated-annealing placer's.
DOES_NOT_FIT = re.compile(r"Failed to expand region|no BELs remaining|Unable to place cell",
                          re.IGNORECASE)
# After packing it prints each resource as "ICESTORM_LC:  2000/ 1280   156%".
UTILISATION = re.compile(r"^Info:\s+(\w+):\s+(\d+)/\s*(\d+)\s+\d+%", re.MULTILINE)


def over_capacity(log):
    """The resources the packed design needs more of than the part has."""
    return [f"{name} {used} of {available}" for name, used, available in UTILISATION.findall(log)
            if int(used) > int(available)]


def harness(verilog, module):
    """A top module that gives the module's ports to a few pins, for a part
    with fewer pins than the module has: every input word but the clock,
    reset and enable shifted in from one pin, every output bit in one
    registered parity pin (each bit changes it, so no logic is lost)."""
    header = verilog[verilog.index(f"module {module} ("):]
    header = header[:header.index(");")]
    ports = re.findall(r"(input|output) (?:wire|reg) (?:signed )?(?:\[(\d+):0\] )?(\w+)", header)
    inputs = [(n, int(w or 0) + 1) for d, w, n in ports if d == "input" and n not in ("clk", "aclk", "rst", "aresetn", "en")]
    outputs = [(n, int(w or 0) + 1) for d, w, n in ports if d == "output"]
    clock = "aclk" if any(n == "aclk" for _, _, n in ports) else "clk"
    plain = [n for _, _, n in ports if n in ("rst", "aresetn", "en")]
    lines = [f"module bench_top (input wire {clock}, " + "".join(f"input wire {n}, " for n in plain)
             + "input wire sin, output reg sout);"]
    total = sum(w for _, w in inputs)
    lines.append(f"    reg [{total - 1}:0] shift;")
    lines.append(f"    always @(posedge {clock}) shift <= {{shift[{total - 2}:0], sin}};" if total > 1
                 else f"    always @(posedge {clock}) shift <= sin;")
    at = 0
    for n, w in inputs:
        lines.append(f"    wire [{w - 1}:0] {n} = shift[{at + w - 1}:{at}];")
        at += w
    for n, w in outputs:
        lines.append(f"    wire [{w - 1}:0] {n};")
    connections = ", ".join(f".{n}({n})" for _, _, n in ports)
    lines.append(f"    {module} dut ({connections});")
    lines.append(f"    always @(posedge {clock}) sout <= ^{{{', '.join(n for n, _ in outputs)}}};")
    lines.append("endmodule")
    return "\n".join(lines) + "\n"


def place_and_route(work, device, package, seeds, freq, timeout):
    """nextpnr on x.json, at each of `seeds` in turn until one finishes within
    `timeout` seconds; returns the figures (with the seed used) or 'does not
    fit'."""
    for k, seed in enumerate(seeds):
        try:
            figures = place_and_route_once(work, device, package, seed, freq, timeout)
            figures["seed"] = seed
            return figures
        except TimedOut as e:
            if k + 1 == len(seeds):
                raise FlowError(f"nextpnr-ice40 did not finish at seeds {', '.join(map(str, seeds))}: {e}")
            progress(f"  seed {seed}: {e}; next seed {seeds[k + 1]}")
    raise FlowError("no seed to place and route with")


def place_and_route_once(work, device, package, seed, freq, timeout):
    """nextpnr on x.json at one seed; returns the figures or 'does not fit'."""
    for stale in ("report.json", "nextpnr.log"):
        if os.path.exists(os.path.join(work, stale)):
            os.remove(os.path.join(work, stale))
    # The clock's target from wdf_rtl --pcf (its set_frequency); the pins
    # left to the placer.
    cmd = ["nextpnr-ice40", f"--{device}", "--package", package, "--json", "x.json", "--seed", str(seed),
           "--freq", str(freq), "--timing-allow-fail", "--report", "report.json",
           "-l", "nextpnr.log", "-q", "--pcf", "x.pcf", "--pcf-allow-unconstrained"]
    status, out = run(cmd, work, timeout=timeout)
    log_path = os.path.join(work, "nextpnr.log")
    log = open(log_path).read() if os.path.exists(log_path) else out
    if status != 0 or not os.path.exists(os.path.join(work, "report.json")):
        errors = "\n".join(l for l in log.splitlines() if "ERROR" in l) or tail(log)
        short = over_capacity(log)
        if short or DOES_NOT_FIT.search(errors):
            return {"fits": False, "why": ", ".join(short) or errors.strip()}
        raise FlowError("nextpnr-ice40 failed:\n" + tail(log))
    with open(os.path.join(work, "report.json")) as f:
        report = json.load(f)
    used = {k: v.get("used", 0) for k, v in report.get("utilization", {}).items()}
    fmax = None
    for clock, figures in report.get("fmax", {}).items():
        if fmax is None or figures["achieved"] < fmax:
            fmax = figures["achieved"]
    if fmax is None:  # the report names no clock: read the log's line
        found = re.findall(r"Max frequency for clock '[^']*': ([0-9.]+) MHz", log)
        fmax = float(found[-1]) if found else None
    m = re.search(r"Max delay <async>\s*-> posedge [^:]*: ([0-9.]+) ns", log)
    return {"fits": True, "cells": used.get("ICESTORM_LC", 0),
            "ram": used.get("ICESTORM_RAM", 0), "dsp": used.get("ICESTORM_DSP", 0), "fmax": fmax,
            "input_ns": float(m.group(1)) if m else None}


def one_run(job, binaries, args, keep):
    index, total, (name, answers, bits, output, rate, extra), arch, arch_option = job
    device = extra.get("device", args.device)
    package = extra.get("package", args.package)
    label = f"[{index}/{total}] {name} {bits}-bit {arch}"
    work = tempfile.mkdtemp(prefix=f"fpga_{name}_{arch}_")
    start = time.monotonic()
    failed = False
    try:
        progress(f"{label}: designing")
        chain = extra.get("chain", False)
        if chain:
            status, out = run([binaries["wdf_chain"], *answers.split()], work, log="wdf_chain.log")
            if status != 0:
                raise FlowError("wdf_chain failed:\n" + tail(out))
        else:
            status, out = run([binaries["wdf_coeff"]], work,
                              stdin="\n".join(answers.split()) + "\n", log="wdf_coeff.log")
            if status != 0 or not os.path.exists(os.path.join(work, "Coeff.dat")):
                raise FlowError("wdf_coeff failed:\n" + tail(out))
        options = ["chain.json" if chain else "Coeff.dat", "--data-bits", str(bits), "--module", MODULE]
        if output:
            options += ["--output", output]
        if arch_option:
            options += ["--architecture", arch]
        if rate:
            options += ["--rate", rate]
        options += extra.get("options", [])
        status, summary = run([binaries["wdf_rtl"], *options], work, log="wdf_rtl.log")
        if status != 0:
            raise FlowError("wdf_rtl failed:\n" + tail(summary))
        # A chain's plain ports have clk; its PCF is the clock's target alone.
        pcf = [] if chain else ["--pcf", "x.pcf", "--clock-mhz", str(args.freq)]
        status, out = run([binaries["wdf_rtl"], *options, "--verilog", "x.v", *pcf], work)
        if status != 0:
            raise FlowError("wdf_rtl --verilog failed:\n" + tail(out))
        if chain:
            with open(os.path.join(work, "x.pcf"), "w") as f:
                f.write(f"set_frequency clk {args.freq:g}\n")
        header = open(os.path.join(work, "x.v")).read(4000)
        cycles = chain_output_clocks(summary, arch) if chain else cycles_per_sample(summary, out, header)
        order = ", ".join(re.findall(r"\border (\d+)", summary)[:8]) if chain else order_of(summary)
        progress(f"{label}: order {order}, synthesizing")
        top, sources = MODULE, ["x.v"]
        if extra.get("harness"):
            with open(os.path.join(work, "top.v"), "w") as f:
                f.write(harness(open(os.path.join(work, "x.v")).read(), MODULE))
            top, sources = "bench_top", ["x.v", "top.v"]
            clock = "aclk" if "aclk" in header else "clk"
            with open(os.path.join(work, "x.pcf"), "w") as f:
                f.write(f"set_frequency {clock} {args.freq:g}\n")
        dsp = " -dsp" if device == "up5k" else ""
        status, out = run(["yosys", "-q", "-l", "yosys.log", "-p",
                           f"synth_ice40{dsp} -top {top} -json x.json", *sources], work)
        if status != 0:
            raise FlowError("yosys failed:\n" + tail(out))
        progress(f"{label}: placing and routing ({time.monotonic() - start:.0f} s so far)")
        seeds = [args.seed + k for k in range(max(1, args.tries))]
        figures = place_and_route(work, device, package, seeds, args.freq, args.timeout)
        figures.update(name=name, answers=answers, bits=bits, output=output, rate=rate, arch=arch,
                       options=" ".join(extra.get("options", [])), part=f"{device.upper()}"
                       + (" (pin harness)" if extra.get("harness") else ""),
                       order=order, cycles=cycles, chain=chain, ffs=flip_flops(
                           os.path.join(work, "x.json")))
        took = f"({time.monotonic() - start:.0f} s)"
        if not figures["fits"]:
            progress(f"{label}: does not fit: {figures['why']} {took}")
        elif figures["fmax"] is None:
            progress(f"{label}: {figures['cells']} cells, no clock found {took}")
        else:
            progress(f"{label}: {figures['cells']} cells, {figures['fmax']:.2f} MHz {took}")
        return figures
    except FlowError as e:
        failed = True
        where = os.path.join(keep, os.path.basename(work)) if keep else work
        progress(f"{label}: {e}\n  (its files are in {where})")
        return {"name": name, "answers": answers, "bits": bits, "output": output, "rate": rate,
                "arch": arch, "options": " ".join(extra.get("options", [])), "part": device.upper(),
                "error": str(e).splitlines()[0]}
    finally:
        if keep:
            target = os.path.join(keep, os.path.basename(work))
            shutil.move(work, target)
        elif not failed:
            shutil.rmtree(work, ignore_errors=True)


def tool_version(cmd):
    try:
        out = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             text=True).stdout.strip().splitlines()
        return out[0] if out else "?"
    except OSError:
        return None


def table(results):
    lines = ["| design | order | data bits | architecture | part | cells | FFs | RAM | MAC16 | fmax MHz | MS/s | seed |",
             "| --- | ---: | ---: | --- | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"]
    for r in results:
        design = ((f"`wdf_chain {r['answers']}`" if r.get("chain") else f"`{r['answers']}`")
                  + (f", `--output {r['output']}`" if r["output"] else "")
                  + (f", `--rate {r['rate']}`" if r.get("rate") else "")
                  + (f", `{r['options']}`" if r.get("options") else ""))
        arch = f"{r['arch']} | {r.get('part', '')}"
        order = r.get("order") or "?"
        if "error" in r:
            lines.append(f"| {design} | {order} | {r['bits']} | {arch} | "
                         f"failed: {r['error']} | | | | | | |")
        elif not r["fits"]:
            lines.append(f"| {design} | {order} | {r['bits']} | {arch} | "
                         f"does not fit ({r['why']}) | {r['ffs']} | | | | | {r.get('seed', '')} |")
        else:
            fmax = f"{r['fmax']:.2f}" if r["fmax"] else "?"
            # Three decimals below 1 MS/s: a serial module's rate keeps its digits.
            rate = r["fmax"] / r["cycles"] if r["fmax"] else None
            rate = "?" if rate is None else f"{rate:.2f}" if rate >= 1 else f"{rate:.3f}"
            lines.append(f"| {design} | {order} | {r['bits']} | {arch} | {r['cells']} | "
                         f"{r['ffs']} | {r['ram']} | {r.get('dsp', 0)} | {fmax} | {rate} | {r['seed']} |")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--binary-dir", default="build",
                        help="where wdf_coeff and wdf_rtl are (default build)")
    parser.add_argument("--designs", nargs="+", metavar="D",
                        help="a subset, by name (" + ", ".join(d[0] for d in DESIGNS)
                        + ") or 1-based number; default all")
    parser.add_argument("--architectures", nargs="+", metavar="A",
                        help="default: every one wdf_rtl --help lists (direct alone "
                        "when it has no --architecture)")
    parser.add_argument("--jobs", type=int, default=1, help="runs at once (default 1)")
    parser.add_argument("--seed", type=int, default=1, help="nextpnr's first seed (default 1)")
    parser.add_argument("--timeout", type=float, default=600,
                        help="seconds one place and route may take before it is stopped and the "
                        "next seed tried (default 600: nextpnr's router can loop)")
    parser.add_argument("--tries", type=int, default=3,
                        help="seeds tried, from --seed up, before a run is given up (default 3)")
    parser.add_argument("--freq", type=float, default=200,
                        help="nextpnr's target in MHz (default 200, above any design "
                        "here, so that placement is timing-driven throughout)")
    parser.add_argument("--device", default="hx8k",
                        help="the iCE40 part, as nextpnr-ice40 names it (default hx8k)")
    parser.add_argument("--package", default="ct256", help="its package (default ct256)")
    parser.add_argument("--keep", metavar="DIR",
                        help="keep every run's files (module, netlist, logs) in DIR")
    args = parser.parse_args()

    binaries = {}
    for tool in ("wdf_coeff", "wdf_rtl", "wdf_chain"):
        path = os.path.abspath(os.path.join(args.binary_dir, tool))
        if not os.access(path, os.X_OK):
            sys.exit(f"fpga_table.py: no {path}; build first: cmake --build --preset release")
        binaries[tool] = path
    for tool in ("yosys", "nextpnr-ice40"):
        if not shutil.which(tool):
            sys.exit(f"fpga_table.py: {tool} is not installed; run scripts/setup.sh --fpga")

    designs = DESIGNS
    if args.designs:
        designs = []
        for d in args.designs:
            if d.isdigit() and 1 <= int(d) <= len(DESIGNS):
                designs.append(DESIGNS[int(d) - 1])
            else:
                named = [x for x in DESIGNS if x[0] == d]
                if not named:
                    sys.exit(f"fpga_table.py: no design {d!r}; choose among "
                             + ", ".join(x[0] for x in DESIGNS))
                designs.extend(named)

    help_text = subprocess.run([binaries["wdf_rtl"], "--help"], stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True).stdout
    offered = architectures_from_help(help_text)
    arch_option = offered is not None
    archs = args.architectures or offered or ["direct"]
    if not arch_option and archs != ["direct"]:
        sys.exit("fpga_table.py: this wdf_rtl has no --architecture; it builds direct only")

    jobs = [(d, a) for d in designs for a in (d[5].get("architectures") if not args.architectures and
                                                d[5].get("architectures") else archs)]
    jobs = [(i + 1, len(jobs), d, a, arch_option) for i, (d, a) in enumerate(jobs)]
    keep = os.path.abspath(args.keep) if args.keep else None
    if keep:
        os.makedirs(keep, exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = list(pool.map(lambda j: one_run(j, binaries, args, keep),
                                jobs))

    versions = [tool_version(["yosys", "-V"]), tool_version(["nextpnr-ice40", "--version"])]
    used = sorted({r["seed"] for r in results if "seed" in r})
    others = sorted({f"{d[5]['device'].upper()} ({d[5]['package']})" for d in designs if d[5].get("device")})
    print(f"iCE40 {args.device.upper()} ({args.package})" + (f" unless the part says {', '.join(others)}" if others else "")
          + f", nextpnr seeds {', '.join(map(str, used)) or args.seed} "
          f"(from {args.seed}, {args.timeout:g} s each), target {args.freq:g} MHz; "
          + "; ".join(v for v in versions if v))
    print()
    print(table(results))
    if any("error" in r for r in results):
        sys.exit(1)


if __name__ == "__main__":
    main()
