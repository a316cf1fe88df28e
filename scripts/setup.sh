#!/usr/bin/env bash
# Installs the Debian packages a step needs, when any is missing.
# Usage: scripts/setup.sh [--programs | --fuzz | --fpga] [extra-package ...]
#   (none)      what the tests need: the compiler, CMake, GoogleTest, the
#               simulators and the synthesizer, scipy and mpmath, emscripten
#               and chromium (the page's test), clang, the Arm cross-compiler
#               and QEMU (the C header's tests)
#   --programs  only what building the three programs needs: the compiler
#               and CMake (run.sh)
#   --fuzz      the tests' packages, clang and the compiler runtime
#               (libFuzzer, sanitizers) that the installed clang needs,
#               whatever its version
#   --fpga      the open iCE40 flow (nextpnr, the IceStorm tools) that only
#               benchmarks/fpga_table.py runs; no test needs it
set -euo pipefail

programs=0
fuzz=0
fpga=0
case "${1:-}" in
  --programs) programs=1; shift ;;
  --fuzz) fuzz=1; shift ;;
  --fpga) fpga=1; shift ;;
esac

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

install() {
  local missing=()
  for p in "$@"; do installed "$p" || missing+=("$p"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo="sudo"
    else
      echo "$0: these packages are missing: ${missing[*]}; install them as root (there is no sudo here)" >&2
      exit 1
    fi
  fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# The package that holds the libFuzzer and sanitizer runtime of the clang on
# PATH: Debian names it after clang's major version, and has split it out of
# libclang-common-N-dev only in recent releases.
clang_runtime() {
  local major
  major="$(clang -dumpversion | cut -d. -f1)"
  for p in "libclang-rt-$major-dev" "libclang-common-$major-dev"; do
    if apt-cache show "$p" >/dev/null 2>&1; then echo "$p"; return 0; fi
  done
  echo "$0: no runtime package found for clang $major" >&2
  exit 1
}

# The compiler and CMake build the programs; nothing else is linked into them.
install cmake make g++ "$@"
[ "$programs" -eq 1 ] && exit 0
# GoogleTest, the simulators and the synthesizer the tests run the emitted
# Verilog in (GHDL the VHDL), the independent judge of the design battery (scipy, mpmath),
# and the compiler and the browser of the page's test (scripts/web.sh).
install libgtest-dev iverilog verilator yosys ghdl python3-scipy python3-mpmath emscripten chromium
# The Python module (pybind11, built for Debian's python3), its tests, and
# its offline pip install into a venv.
install python3-dev python3-pybind11 pybind11-dev python3-pytest python3-numpy python3-venv python3-pip \
  python3-setuptools python3-wheel
# The C header's compilers (gcc above and clang), and the Cortex-M3 it is
# cross-compiled for and run on under QEMU, with newlib's semihosting.
install clang gcc-arm-none-eabi libnewlib-arm-none-eabi qemu-system-arm
if [ "$fuzz" -eq 1 ]; then
  install clang
  install "$(clang_runtime)"
fi
# Place and route for the iCE40 parts, after Yosys's synth_ice40.
if [ "$fpga" -eq 1 ]; then
  install nextpnr-ice40 fpga-icestorm
fi
