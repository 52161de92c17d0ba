#include "maps/event_map.h"

namespace kt {

EventMapState EventMap = {};

}  // namespace kt
