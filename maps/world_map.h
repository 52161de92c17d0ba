// World map travel.
#pragma once
#include <cstdint>

namespace kt {

int RunWorldMapMode();

}  // namespace kt
