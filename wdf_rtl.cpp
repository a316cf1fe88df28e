// wdf_rtl: the lattice of a coefficient report as fixed-point hardware: its
// cost, headroom, noise and limit cycles, and a bit-true model of it.
#include <cstdio>

#include "rtl_tool/rtl_run.h"

int main(int argc, char** argv) { return wdf::rtl_main(argc, argv, stdout, stderr); }
