// The field mode: town and event maps.
#pragma once
#include <cstdint>

namespace kt {

int32_t RunFieldMode();

}  // namespace kt
