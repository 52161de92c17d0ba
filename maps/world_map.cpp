#include "maps/world_map.h"

namespace kt {

int RunWorldMapMode() { return -1; }

}  // namespace kt
