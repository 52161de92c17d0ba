#include "maps/world_map.h"

namespace kt {

namespace {
int32_t CurrentPlace = 0;
}  // namespace

int RunWorldMapMode() { return -1; }

void SetWorldMapPlace(int place) { CurrentPlace = place; }

int GetWorldMapPlace() { return CurrentPlace; }

}  // namespace kt
