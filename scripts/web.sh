#!/usr/bin/env bash
# Builds the page build-web/wdf.html (the `web` preset): the designer,
# wdf_response and wdf_rtl compiled to WebAssembly with Debian's emscripten
# (installed when missing), embedded in one file that works opened from disk.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/setup.sh --programs emscripten
# Debian's emscripten runs its JavaScript tools in node, which does not
# search Debian's module folder by itself (the preset sets it for CMake's
# own runs; the build runs em++ from here).
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"
echo "build-web/wdf.html"
