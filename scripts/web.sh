#!/usr/bin/env bash
# Builds the page build-web/wdf.html: the designer, wdf_response and wdf_rtl
# compiled to WebAssembly with Debian's emscripten (installed when missing),
# embedded in one file that works opened from disk.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/setup.sh --programs emscripten
# Debian's emscripten runs its JavaScript tools in node, which does not
# search Debian's module folder by itself.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DWDF_WERROR=ON -DWDF_TESTS=OFF >/dev/null
cmake --build build-web --target wdf_page -j "$(nproc)"
echo "build-web/wdf.html"
