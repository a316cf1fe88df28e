// wdf_response: measures the filter a coefficient report describes against a
// tolerance scheme, plots it, and finds the shortest coefficient words.
#include "response_tool/response_run.h"

int main(int argc, char** argv) { return wdf::response_program(argc, argv); }
