/*
 * Gives callers WDF_VERSION as this source was compiled with it.
 */
#include "common/version.h"

namespace wdf {

const char* wdf_version() { return WDF_VERSION; }

}  // namespace wdf
