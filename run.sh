#!/usr/bin/env bash
# Builds the three programs and starts wdf_coeff's dialogue; the report lands in the current
# directory as Coeff.dat.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/scripts/setup.sh" libbenchmark-dev
(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release --target wdf_coeff wdf_response wdf_rtl -j "$(nproc)" >/dev/null)
exec "$root/build/wdf_coeff"
