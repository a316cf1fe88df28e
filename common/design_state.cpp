#include "common/design_state.h"

#include <cstring>

namespace wdf {

bool is_birec(const design_state& s) {
    return std::strcmp(s.structure_name, "Birec") == 0;
}

bool is_highpass(const design_state& s) {
    return std::strcmp(s.response_type, "HP") == 0;
}

}  // namespace wdf
