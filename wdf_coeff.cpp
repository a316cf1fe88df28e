// wdf_coeff: designs an odd-order lattice wave digital filter from a ten-answer
// tolerance scheme and writes its coefficients to "Coeff.dat".
#include "run/design_run.h"

int main(int argc, char** argv) { return wdf::coeff_main(argc, argv); }
