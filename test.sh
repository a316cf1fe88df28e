#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test.
#   ./test.sh              the release build and its tests
#   ./test.sh --sanitize   the same tests under address and undefined
#                          behaviour sanitizers (separate build directory)
#   ./test.sh --fuzz SECS  the libFuzzer target for SECS seconds on the seed corpus
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
mode="${1:-}"
jobs="$(nproc)"

case "$mode" in
  "")
    "$root/scripts/setup.sh" libbenchmark-dev
    cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DWDF_WERROR=ON -DWDF_BENCHMARKS=ON >/dev/null
    cmake --build "$root/build" -j "$jobs"
    ctest --test-dir "$root/build" --output-on-failure --no-tests=error -j "$jobs"
    ;;
  --sanitize)
    "$root/scripts/setup.sh"
    cmake -S "$root" -B "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DWDF_WERROR=ON -DWDF_SANITIZE=ON >/dev/null
    cmake --build "$root/build-sanitize" -j "$jobs"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir "$root/build-sanitize" --output-on-failure --no-tests=error -j "$jobs"
    ;;
  --fuzz)
    secs="${2:-60}"
    "$root/scripts/setup.sh" clang libclang-rt-14-dev
    CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWDF_WERROR=ON \
      -DWDF_FUZZ=ON -DWDF_TESTS=OFF >/dev/null
    cmake --build "$root/build-fuzz" --target fuzz_dialogue -j "$jobs"
    work="$(mktemp -d)"
    cp "$root"/fuzz/corpus/* "$work/"
    (cd "$work" && "$root/build-fuzz/fuzz/fuzz_dialogue" -max_total_time="$secs" -timeout=10 \
       -print_final_stats=1 "$work")
    rm -rf "$work"
    ;;
  *)
    echo "usage: $0 [--sanitize | --fuzz SECS]" >&2
    exit 2
    ;;
esac
