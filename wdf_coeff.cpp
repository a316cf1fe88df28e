// wdf_coeff: designs an odd-order lattice wave digital filter from a ten-answer
// tolerance scheme and writes its coefficients to "Coeff.dat".
#include "run/design_run.h"

// The run's one record, zero from the start: of static storage, so the run
// touches only the pages it writes.
wdf::design_state record;

int main(int argc, char** argv) { return wdf::coeff_main(argc, argv, record); }
