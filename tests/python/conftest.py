# The module comes from PYTHONPATH and the programs from WDF_BIN_DIR, as
# CTest sets them; either missing fails what needs it, saying which (the
# build makes both, the set-up installs what they need).
import os
import subprocess
from pathlib import Path

import pytest

PROGRAMS = ("wdf_coeff", "wdf_response", "wdf_rtl", "wdf_chain")


def pytest_report_header(config):
    return "WDF_BIN_DIR=%s PYTHONPATH=%s" % (os.environ.get("WDF_BIN_DIR", "(unset)"),
                                             os.environ.get("PYTHONPATH", "(unset)"))


@pytest.fixture(scope="session")
def bin_dir():
    where = os.environ.get("WDF_BIN_DIR")
    if not where:
        pytest.fail("WDF_BIN_DIR is not set: it names the directory of the programs")
    missing = [p for p in PROGRAMS if not os.access(Path(where, p), os.X_OK)]
    if missing:
        pytest.fail("WDF_BIN_DIR=%s holds no %s" % (where, ", ".join(missing)))
    return Path(where)


class Programs:
    def __init__(self, where):
        self.where = where

    def __call__(self, program, *args, cwd, stdin=None):
        """(exit status, stdout, stderr) of one run in cwd."""
        done = subprocess.run([str(self.where / program), *map(str, args)], cwd=cwd, input=stdin,
                              capture_output=True, text=True, timeout=120)
        return done.returncode, done.stdout, done.stderr


@pytest.fixture(scope="session")
def run(bin_dir):
    return Programs(bin_dir)
