// wdf_rtl: the lattice of a coefficient report as fixed-point hardware: its
// cost, headroom, noise and limit cycles, and a bit-true model of it.
#include "rtl_tool/rtl_run.h"

int main(int argc, char** argv) { return wdf::rtl_program(argc, argv); }
