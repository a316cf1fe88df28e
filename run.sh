#!/usr/bin/env bash
# Builds wdf_coeff and starts its dialogue; the report lands in the current
# directory as Coeff.dat.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh" libbenchmark-dev
(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release --target wdf_coeff wdf_response -j "$(nproc)" >/dev/null)
exec "$root/build/wdf_coeff"
