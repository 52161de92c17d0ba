#include "maps/field_mode.h"

namespace kt {

int32_t RunFieldMode() { return -1; }

}  // namespace kt
