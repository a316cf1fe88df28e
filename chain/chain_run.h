// wdf_chain: the chain designer's command line and run.
#pragma once

#include <cstdio>

namespace wdf {

int chain_main(int argc, char** argv, std::FILE* out, std::FILE* err);
int chain_program(int argc, char** argv);

}  // namespace wdf
