"""A chain's Verilog: its bench in Icarus (and one in Verilator) against
wdf_rtl --simulate, Verilator's lint and Yosys's checks, one table over
directions and architectures."""
import re
import shutil
import subprocess

import pytest

CHAINS = {
    "div8": ["--rate", "384000", "--factor", "8", "--pass", "20000", "--ripple", "0.01", "--alias", "100"],
    "x4": ["--rate", "48000", "--factor", "4", "--interpolate", "--pass", "20000", "--ripple", "0.01", "--alias",
           "100"],
    "div2": ["--rate", "96000", "--factor", "2", "--pass", "20000", "--ripple", "0.01", "--alias", "90"],
    "x8": ["--rate", "48000", "--factor", "8", "--interpolate", "--pass", "20000", "--ripple", "0.01", "--alias", "90"],
}
# chain, architecture, interface, quantization, whether Verilator runs the bench too
TABLE = [("div8", "direct", "axis", "magnitude", True), ("div8", "pipelined", "plain", "round", False),
         ("div8", "serial", "axis", "truncate", False), ("div8", "serial", "plain", "magnitude", True),
         ("x4", "direct", "plain", "truncate", False), ("x4", "pipelined", "axis", "magnitude", False),
         ("x4", "serial", "axis", "round", False), ("x4", "serial", "plain", "magnitude", False),
         ("div2", "serial", "plain", "round", False), ("x8", "serial", "axis", "magnitude", False)]

# The set-up installs the simulators and Yosys: without them this fails.
assert all(shutil.which(t) for t in ("iverilog", "vvp", "verilator", "yosys")), "the simulators or Yosys are missing"


def sh(command, cwd):
    r = subprocess.run(command, shell=True, cwd=cwd, capture_output=True, text=True, timeout=900)
    return r.returncode, r.stdout + r.stderr


@pytest.mark.parametrize("chain, architecture, interface, quantize, verilated", TABLE,
                         ids=["-".join(map(str, row[:4])) for row in TABLE])
def test_the_chains_module_is_its_model(run, tmp_path, chain, architecture, interface, quantize, verilated):
    status, _, err = run("wdf_chain", *CHAINS[chain], cwd=tmp_path)
    assert status == 0, err
    options = ["--interface", interface, "--architecture", architecture, "--quantize", quantize]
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


def test_the_serial_chain_takes_the_clocks_its_summary_gives(run, tmp_path):
    """With en held high, y_valid comes once in "cycles per output sample"
    clocks, counted in Icarus."""
    status, _, err = run("wdf_chain", *CHAINS["div8"], cwd=tmp_path)
    assert status == 0, err
    status, out, err = run("wdf_rtl", "chain.json", "--architecture", "serial", "--data-bits", "20", cwd=tmp_path)
    assert status == 0, err
    cycles = int(re.search(r"^cycles per output sample: (\d+)$", out, re.M).group(1))
    status, _, err = run("wdf_rtl", "chain.json", "--architecture", "serial", "--data-bits", "20", "--interface", "plain",
                         "--verilog", "m.v", "--module", "top", cwd=tmp_path)
    assert status == 0, err
    (tmp_path / "count.v").write_text("""
module count;
    reg clk = 0, rst = 1, en = 0;
    reg signed [19:0] x = 0;
    wire ready, y_valid;
    wire signed [19:0] y;
    integer clocks = 0, outputs = 0, first = 0, last = 0;
    top dut (.clk(clk), .rst(rst), .en(en), .x(x), .ready(ready), .y(y), .y_valid(y_valid));
    always #5 clk = !clk;
    always @(posedge clk) begin
        clocks <= clocks + 1;
        x <= x + 20'sd12345;
        if (y_valid) begin
            outputs <= outputs + 1;
            if (outputs == 4) first <= clocks;
            if (outputs == 24) last <= clocks;
        end
    end
    initial begin
        repeat (3) @(posedge clk);
        rst = 0;
        en = 1;
        wait (last != 0);
        $display("CLOCKS %0d", (last - first) / 20);
        $finish;
    end
endmodule
""")
    status, log = sh("iverilog -g2012 -o sim count.v m.v && vvp -n sim", tmp_path)
    assert status == 0 and "CLOCKS %d" % cycles in log, (cycles, log)
