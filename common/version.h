// The project's version, one number for the package and every program's
// --version (CMakeLists.txt's project version).
#pragma once

namespace wdf {

const char* wdf_version();

}  // namespace wdf
