#!/usr/bin/env bash
# The module installed as a user installs it offline: pip into a venv that
# sees Debian's numpy and pybind11, then imported from outside the tree.
#   python_install.sh SOURCE_DIR
set -euo pipefail
source="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A copy, so that the build leaves nothing in the source tree.
mkdir -p "$work/src"
(cd "$source" && git ls-files -z --cached --others --exclude-standard | xargs -0 -I{} cp --parents {} "$work/src")
/usr/bin/python3 -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install --no-build-isolation --no-index -q "$work/src"
cd "$work"
"$work/venv/bin/python" - <<'PY'
import wdf, numpy, scipy.signal as sg, pathlib
d = wdf.design(wp=1, ws=1.2, rp=0.1, rs=60, fs=8)
w, h = d.response(256, fs=8)
_, g = sg.sosfreqz(d.sos(), worN=w, fs=8)
assert numpy.max(numpy.abs(h - g)) < 1e-9, numpy.max(numpy.abs(h - g))
assert (pathlib.Path(wdf.__file__).parent / "wdf.pyi").exists()
print("installed", wdf.__version__, wdf.__file__)
PY
