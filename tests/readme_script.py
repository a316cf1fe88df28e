"""The README's transfer-function script against wdf_response's figures."""
import pathlib
import re
import subprocess
import sys
import tempfile

readme, bindir = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]).resolve()
script = re.search(r"<!-- transfer-function-script -->\n```python\n(.*?)```", readme.read_text(), re.S).group(1)
CASES = [  # answers: response, approximation, structure, edges, fs, ripple, attenuation, margin, bits
    "LP Ellip Normal 1 1.2 8 0.1 60 0.5 16",
    "HP Ellip Normal 1.2 1 8 0.1 60 0.5 16",
    "LP Cheby Normal 1000 1500 48000 0.5 50 0.5 20",
    "HP Butter Birec 2.6 1.4 8 1 30 0.5 12",
    "LP Ellip Birec 9000 15000 48000 0.01 90 0.5 24",
]
worst = 0.0
with tempfile.TemporaryDirectory() as work:
    path = pathlib.Path(work) / "tf.py"
    path.write_text(script)
    for answers in CASES:
        subprocess.run([bindir / "wdf_coeff", "--answers", answers], cwd=work, check=True, capture_output=True)
        fields = answers.split()
        fp, fst, fs = fields[3], fields[4], fields[5]
        got = subprocess.run([sys.executable, path, "Coeff.dat", fs, fp, fst], cwd=work, check=True,
                             capture_output=True, text=True).stdout
        want = subprocess.run([bindir / "wdf_response", "Coeff.dat", "--answers", answers], cwd=work,
                              capture_output=True, text=True).stdout
        mine = [float(v) for v in re.findall(r"(-?[\d.]+) dB", got)]
        exact = [float(v) for v in re.search(r"exact gammas\s+(\S+) dB\s+(\S+) dB", want).groups()]
        for m, e in zip(mine, exact):
            worst = max(worst, abs(m - e))
        if any(abs(m - e) > 1e-4 for m, e in zip(mine, exact)):
            sys.exit(f"{answers}: the script gives {mine}, wdf_response {exact}")
print(f"{len(CASES)} designs, the script's figures within {worst:.1e} dB of wdf_response's")
