#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test.
#   ./test.sh              the release build and its tests
#   ./test.sh --sanitize   the same tests under address and undefined
#                          behaviour sanitizers (separate build directory)
#   ./test.sh --fuzz SECS  each libFuzzer target for SECS seconds on its seeds
# Each mode is a CMake preset (CMakePresets.json) of the same name.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
cd "$root"
mode="${1:-}"
jobs="$(nproc)"

case "$mode" in
  "")
    scripts/setup.sh libbenchmark-dev
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$jobs"
    ctest --preset release -j "$jobs"
    ;;
  --sanitize)
    scripts/setup.sh
    cmake --preset sanitize >/dev/null
    cmake --build --preset sanitize -j "$jobs"
    ctest --preset sanitize -j "$jobs"
    ;;
  --fuzz)
    secs="${2:-60}"
    scripts/setup.sh --fuzz
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j "$jobs"
    # A unit may take a minute before it counts as a hang: the designer's
    # longest refusals (a report that cannot carry an order-67 design, the
    # ladder tried to order 99) take some 4 s in the release build and
    # 17 s under the sanitizers and the fuzzers' instrumentation.
    for target in fuzz/*.cpp; do
      name="$(basename "$target" .cpp)"
      corpus="fuzz/corpus/${name#fuzz_}"
      work="$(mktemp -d)"
      cp "$corpus"/* "$work/"
      (cd "$work" && "$root/build-fuzz/fuzz/$name" -max_total_time="$secs" -timeout=60 -print_final_stats=1 "$work")
      rm -rf "$work"
    done
    ;;
  *)
    echo "usage: $0 [--sanitize | --fuzz SECS]" >&2
    exit 2
    ;;
esac
