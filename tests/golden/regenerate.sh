#!/usr/bin/env bash
# Remakes every golden file from tests/golden/sources.txt with the programs
# of a build directory (default: build). Review the diff before committing:
# a golden file changes only when the program's output is meant to.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin="$(cd "${1:-$here/../../build}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
while IFS= read -r line; do
  case "$line" in ''|'#'*) continue ;; esac
  file="${line%% | *}"; rest="${line#* | }"
  answers="${rest%% | *}"; extra=""
  [ "$rest" != "$answers" ] && extra="${rest#* | }"
  rm -f "$work/Coeff.dat"
  (cd "$work" && printf '%s\n' "$answers" | "$bin/wdf_coeff" >/dev/null 2>&1) || true
  case "$file" in
    *.dat) cp "$work/Coeff.dat" "$here/$file" ;;
    rtl_*.txt) (cd "$work" && printf '%s\n' "$answers" | "$bin/wdf_rtl" $extra > "$here/$file") || true ;;
    response_*) (cd "$work" && printf '%s\n' "$answers" | "$bin/wdf_response" $extra > "$here/$file") || true ;;
    context_*.json) (cd "$work" && printf '%s\n' "$answers" | "$bin/wdf_coeff" --json "$here/$file" >/dev/null 2>&1) || true ;;
  esac
done < "$here/sources.txt"
