"""A chain's Verilog: its bench in Icarus (and one in Verilator) against
wdf_rtl --simulate, Verilator's lint and Yosys's checks, one table over
directions and architectures."""
import shutil
import subprocess

import pytest

CHAINS = {
    "div8": ["--rate", "384000", "--factor", "8", "--pass", "20000", "--ripple", "0.01", "--alias", "100"],
    "x4": ["--rate", "48000", "--factor", "4", "--interpolate", "--pass", "20000", "--ripple", "0.01", "--alias",
           "100"],
}
TABLE = [("div8", "direct", "magnitude", True), ("div8", "pipelined", "round", False),
         ("x4", "direct", "truncate", False), ("x4", "pipelined", "magnitude", False)]

# The set-up installs the simulators and Yosys: without them this fails.
assert all(shutil.which(t) for t in ("iverilog", "vvp", "verilator", "yosys")), "the simulators or Yosys are missing"


def sh(command, cwd):
    r = subprocess.run(command, shell=True, cwd=cwd, capture_output=True, text=True, timeout=900)
    return r.returncode, r.stdout + r.stderr


@pytest.mark.parametrize("chain, architecture, quantize, verilated", TABLE,
                         ids=["-".join(map(str, row[:3])) for row in TABLE])
def test_the_chains_module_is_its_model(run, tmp_path, chain, architecture, quantize, verilated):
    status, _, err = run("wdf_chain", *CHAINS[chain], cwd=tmp_path)
    assert status == 0, err
    options = ["--interface", "axis", "--architecture", architecture, "--quantize", quantize]
    status, _, err = run("wdf_rtl", "chain.json", *options, "--verilog", "m.v", "--testbench", "tb", "--module", "top",
                         cwd=tmp_path)
    assert status == 0 and err == "", err
    assert (tmp_path / "m.v").read_text() == (tmp_path / "tb" / "top.v").read_text()
    # The bench holds the module's every output against the chain's model.
    status, log = sh("iverilog -g2012 -o sim top.tb.v top.v && vvp -n sim", tmp_path / "tb")
    assert status == 0 and "PASS" in log and "FAIL" not in log, log
    status, log = sh("verilator --lint-only -Wall tb/top.v", tmp_path)
    assert status == 0 and log == "", log
    status, log = sh("yosys -q -p 'read_verilog m.v; synth -top top; check -assert; "
                     "select -assert-none t:$dlatch t:$_DLATCH_*; select -assert-none t:$mul t:$_MUL_*'", tmp_path)
    assert status == 0, log
    if verilated:
        status, log = sh("verilator --binary --timing -Wno-fatal -Wno-lint -Wno-style -Mdir obj --top-module tb_top "
                         "top.tb.v top.v > build.log 2>&1 && ./obj/Vtb_top", tmp_path / "tb")
        assert status == 0 and "PASS" in log and "FAIL" not in log, log + (tmp_path / "tb" / "build.log").read_text()
