// wdf_chain: a rate change by 2 to 64 as a chain of half-band lattices, each
// stage designed by the designer and written as its own report.
#include "chain/chain_run.h"

int main(int argc, char** argv) { return wdf::chain_program(argc, argv); }
