#!/usr/bin/env bash
# Builds wdf_coeff and starts its dialogue; the report lands in the current
# directory as Coeff.dat.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" --target wdf_coeff wdf_response -j "$(nproc)" >/dev/null
exec "$root/build/wdf_coeff"
