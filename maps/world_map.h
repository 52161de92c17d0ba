// World map travel.
#pragma once
#include <cstdint>

namespace kt {

int RunWorldMapMode();
// The current place on the world map (requests to go there, the launcher).
void SetWorldMapPlace(int place);
int GetWorldMapPlace();

}  // namespace kt
