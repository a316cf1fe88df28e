#!/usr/bin/env bash
# The module of a design in both architectures through the iCE40 flow
# (Yosys synth_ice40, nextpnr-ice40 on an HX8K): logic cells, flip-flops and
# the clock's fmax as nextpnr reports it. A measurement, not a test.
#
#   ice40_fmax.sh BINDIR 'ANSWERS' [WDF_RTL OPTIONS...]
#   ice40_fmax.sh build 'LP Ellip Birec 20000 28000 96000 0.001 80 0.5 17' --output both
set -euo pipefail
bin="$(cd "$1" && pwd)"; answers="$2"; shift 2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '%s\n' $answers | "$bin/wdf_coeff" > /dev/null
for arch in direct pipelined; do
  "$bin/wdf_rtl" "$@" --architecture "$arch" --verilog "$arch.v"
  yosys -q -l "$arch.synth.log" -p "read_verilog $arch.v; synth_ice40 -top wdf_lattice -json $arch.json; stat" > /dev/null
  nextpnr-ice40 --hx8k --package ct256 --json "$arch.json" --freq 200 --seed 1 --timing-allow-fail \
    > "$arch.pnr.log" 2>&1 || { echo "$arch: nextpnr failed"; tail -5 "$arch.pnr.log"; continue; }
  lcs=$(grep -m1 'ICESTORM_LC:' "$arch.pnr.log" | sed 's/.*ICESTORM_LC: *//')
  # The flip-flops of the last statistics in the log (synth_ice40's own).
  ffs=$(awk '/Printing statistics/ {s = 0} /^ +SB_DFF[A-Z]* +[0-9]+/ {s += $2} END {print s}' "$arch.synth.log")
  fmax=$(grep 'Max frequency for clock' "$arch.pnr.log" | tail -1 | sed 's/.*clock //')
  adders=$("$bin/wdf_rtl" "$@" --architecture "$arch" | grep '^adders' | sed 's/ (.*//')
  echo "$arch: $adders; $ffs flip-flops; logic cells $lcs; fmax $fmax"
done
