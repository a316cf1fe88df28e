// A self-checking test bench for the module: the stimulus (an impulse, a
// step, a full-scale alternating sequence, a swept sine and pseudo-random
// samples, with en toggled and a reset in the middle), and the outputs the
// bit-true model expects after every clock edge.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fixedpoint/pipeline.h"

namespace wdf {

struct stimulus {
    std::vector<std::int64_t> x;
    std::vector<int> rst, en;  // per clock edge
};

stimulus standard_stimulus(int data_bits);

// The output registers after each edge: cleared by rst, a new sample of
// the model of `clocking` where en is high, held otherwise.
std::vector<sample_out> expected_registers(const lattice_words& l, const word_format& f, const stimulus& s,
                                           architecture clocking = ARCHITECTURE_DIRECT);

// A file of the bench of `module`, named after it so that benches of
// several modules share a directory: "<module>.<stem>" (tb.v, x.mem,
// ctrl.mem, y.mem, y_lp.mem, y_hp.mem, out.txt). The dot is in no module
// name, so no module's file is another's.
std::string bench_file(const std::string& module, const char* stem);

// The test bench module "tb_<module>", reading the vector files x.mem,
// ctrl.mem and y.mem (y_lp.mem and y_hp.mem with both outputs) of its
// module from the directory it runs in, writing every output it sees to its
// out.txt, and ending with "PASS: N samples" or "FAIL: ...". One clock
// edge a line for the direct and pipelined modules. With `cycles` (the
// serial module's clocks a sample), one line each time the module is
// ready: a line with en high hands its sample in and waits until ready
// again, `cycles` - 1 clocks later, meanwhile holding en high with another
// word at x, which the module must not take; every line's output is checked
// once the module is ready again.
std::string testbench_module(const std::string& module, int data_bits, output_choice outputs, int samples,
                             int cycles = 0);

// The vector files: one hexadecimal two's-complement word a line.
std::string hex_lines(const std::vector<std::int64_t>& values, int bits);

}  // namespace wdf
