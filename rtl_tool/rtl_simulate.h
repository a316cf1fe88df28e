// wdf_rtl --simulate: the bit-true model on a stream of input samples.
#pragma once

#include <vector>

#include <cstddef>
#include <cstdio>

#include "rtl_tool/rtl_design.h"

namespace wdf {

// A sample line holds at most this many characters; a longer one is refused
// by its start.
constexpr std::size_t SAMPLE_LINE_BOUND = 64;

// The bit-true model on the samples of `in`, one a line (a signed integer of
// the data word, blanks around it allowed), each output written as it comes:
// the chosen output, or "low-pass high-pass", a line each, as the output
// register of `clocking`'s module shows it after the edge that takes the
// sample (pipelined: the latency's zeros first), at a half-band `rate` a
// line for each output as it comes (clocked_lattice). The memory stays the
// same however long the input. Exit status 0; 2 after a refusal naming
// `name` and the line (the outputs of the lines before it are written), a
// read error or a write error, each with the system's reason.
int simulate_stream(const lattice_words& l, const word_format& f, output_choice outputs, std::FILE* in,
                    const char* name, std::FILE* out, std::FILE* err,
                    architecture clocking = ARCHITECTURE_DIRECT, sample_rate rate = RATE_FULL, int channels = 1,
                    int latency = -1);

// A chain of half-band stages on the samples of `in`: each stage's
// low-pass outputs, as they come, the next one's inputs; the last stage's
// written, a line each. The same refusals as simulate_stream.
int simulate_chain(clocked_chain& chain, int data_bits, std::FILE* in, const char* name, std::FILE* out,
                   std::FILE* err);

// The view --simulate gives of a design: the plain module's output
// registers, delayed by its pipeline's latency (zeros first), or the words
// an AXI4-Stream module hands over, which have no latency in samples.
architecture simulated_view(const rtl_design& d);
int simulated_latency(const rtl_design& d);

// The whole mode: exit status 0, or 2 after a refusal.
int simulate_file(const rtl_design& d, const char* path, std::FILE* out, std::FILE* err);

}  // namespace wdf
