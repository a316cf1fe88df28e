"""The C header cross-compiled for a Cortex-M3 (Debian's gcc-arm-none-eabi)
and run under qemu-system-arm (machine mps2-an385, semihosting for the
samples in and out): its outputs are wdf_rtl --simulate's, bit for bit, on
four designs (a decimator, an interpolator, one with both outputs and a
normal lattice) in both --c-multiply forms."""
import shutil
import struct
import subprocess
from pathlib import Path

import numpy as np
import pytest

HERE = Path(__file__).resolve().parent.parent / "c"

# The set-up installs the cross-compiler and QEMU: without them this fails.
assert all(shutil.which(t) for t in ("arm-none-eabi-gcc", "qemu-system-arm")), "the Arm tools or QEMU are missing"

DESIGNS = {
    "ellip": ("LP Ellip Normal 1 1.5 8 0.5 40 0.5 12", ["--data-bits", "16"]),
    "birec_decimate": ("LP Ellip Birec 1.5 2.5 8 0.01 40 0.5 12",
                       ["--data-bits", "24", "--rate", "decimate", "--quantize", "truncate", "--overflow", "wrap"]),
    "cheby_hp_both": ("HP Cheby Normal 1.5 1 8 0.5 40 0.5 10", ["--data-bits", "14", "--quantize", "round",
                                                                 "--output", "both"]),
    "birec_interpolate": ("LP Butter Birec 1.5 2.5 8 0.01 40 0.5 12", ["--data-bits", "12", "--rate", "interpolate"]),
}


def cross_compile(header_dir, elf):
    """The filter of header_dir/lattice.h on the Cortex-M3, no C library."""
    command = ["arm-none-eabi-gcc", "-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror", "-O2", "-mcpu=cortex-m3",
               "-mthumb", "-ffreestanding", "-nostdlib", "-nostartfiles", "-T", str(HERE / "cortex_m3.ld"),
               '-DFILTER_HEADER="lattice.h"', "-DFILTER=lattice", "-DFILTER_UPPER=LATTICE", "-I", str(header_dir),
               "-o", str(elf), str(HERE / "cortex_m3.c"), "-lgcc"]
    done = subprocess.run(command, capture_output=True, text=True)
    assert done.returncode == 0 and done.stderr == "", done.stderr


def on_qemu(elf, cwd, x):
    """The output words of the samples x, as the board writes them."""
    (cwd / "x.bin").write_bytes(struct.pack("<%di" % len(x), *x))
    done = subprocess.run(["qemu-system-arm", "-M", "mps2-an385", "-nographic", "-monitor", "none", "-serial", "none",
                           "-semihosting-config", "enable=on,target=native", "-kernel", str(elf)],
                          cwd=cwd, capture_output=True, text=True, timeout=300)
    assert done.returncode == 0, done.stderr
    data = (cwd / "y.bin").read_bytes()
    return list(struct.unpack("<%di" % (len(data) // 4), data))


@pytest.mark.parametrize("multiply", ["shifts", "multiply"])
@pytest.mark.parametrize("design", sorted(DESIGNS))
def test_the_header_on_a_cortex_m3_is_the_model(run, tmp_path, design, multiply):
    answers, options = DESIGNS[design]
    status, _, err = run("wdf_coeff", cwd=tmp_path, stdin="\n".join(answers.split()) + "\n")
    assert status == 0, err
    bits = int(options[options.index("--data-bits") + 1])
    top = 2 ** (bits - 1)
    rng = np.random.default_rng(7)
    x = [int(v) for v in rng.integers(-top, top, 2000)] + [top - 1] * 60 + [-top] * 60 + [0] * 40
    status, out, err = run("wdf_rtl", "Coeff.dat", *options, "--simulate", "-", cwd=tmp_path,
                           stdin="".join("%d\n" % v for v in x))
    assert status == 0, err
    simulated = [int(v) for v in out.split()]
    status, _, err = run("wdf_rtl", "Coeff.dat", *options, "--c", "lattice.h", "--module", "lattice", "--c-multiply",
                         multiply, cwd=tmp_path)
    assert status == 0, err
    cross_compile(tmp_path, tmp_path / "m3.elf")
    assert on_qemu(tmp_path / "m3.elf", tmp_path, x) == simulated
