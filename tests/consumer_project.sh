#!/usr/bin/env bash
# The package as an application uses it: installed from the build tree,
# examples/ built against it in a directory of its own, its stream of
# 10,000 samples held against wdf_rtl --simulate of the report it wrote.
#   consumer_project.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake -S "$source/examples" -B "$work/example" -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/example" >/dev/null
cd "$work"
"$work/example/stream_filter" Coeff.dat x.txt y.txt
"$work/prefix/bin/wdf_rtl" Coeff.dat --quantize round --simulate x.txt > simulated.txt
test "$(wc -l < y.txt)" -eq 10000
cmp y.txt simulated.txt
echo "10000 outputs equal"
