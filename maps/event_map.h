// The current field map.
#pragma once
#include <cstdint>

namespace kt {

// The field map's state; its four layers hold MapSize cells each (std::calloc blocks).
struct EventMapState {
  uint16_t* chips;
  uint16_t* objects;
  uint8_t* attributes;
  uint16_t* events;
};

extern EventMapState EventMap;

}  // namespace kt
