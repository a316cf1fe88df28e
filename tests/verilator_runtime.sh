#!/bin/sh
# Compiles Verilator's runtime (verilated.o and its kin) once into DIR, with
# the options every bench is built with, from a bench of one register.
set -eu
dir="$1"
rm -rf "$dir"
mkdir -p "$dir/src"
cat > "$dir/src/tb_runtime.v" <<'VERILOG'
`timescale 1ns / 1ps
module tb_runtime;
    reg clk = 1'b0;
    initial begin
        #1 clk = 1'b1;
        #1 $finish;
    end
endmodule
VERILOG
cd "$dir/src"
verilator --cc --exe --main --timing -Wno-fatal -Wno-lint -Wno-style -Mdir obj --top-module tb_runtime tb_runtime.v
make -s -C obj -f Vtb_runtime.mk -j 2
./obj/Vtb_runtime > /dev/null
cp obj/verilated*.o "$dir/"
