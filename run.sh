#!/usr/bin/env bash
# Builds the three programs (nothing the tests need: no simulators, no
# GoogleTest, no Google Benchmark) and runs wdf_coeff with this script's
# arguments; the report lands in the current directory as Coeff.dat.
#   ./run.sh          the dialogue
#   ./run.sh --help   the designer's help
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh" --programs >&2
if [ ! -x "$root/build/wdf_coeff" ]; then
  echo "run.sh: building wdf_coeff, wdf_response, wdf_rtl and wdf_chain in $root/build (the first time only, about 15 s)" >&2
fi
(cd "$root" && cmake --preset programs >/dev/null &&
  cmake --build --preset programs -j "$(nproc)" >/dev/null)
exec "$root/build/wdf_coeff" "$@"
