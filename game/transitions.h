// Transitions between modes: the request that tells the field mode where to go next.
#pragma once
#include <cstdint>

#include "maps/field_mode.h"

namespace kt {

struct TransitionRecord {
  uint32_t origin;     // 1 from a field map
  uint32_t originMap;
  uint32_t originAux;
  uint32_t kind;       // 0 dungeon, 1 field map, 2 world map, 3 title, 4 ending
  uint32_t number;     // dungeon, field map or world-map place
  uint32_t aux1;       // dungeon: floor
  uint32_t aux2;       // dungeon: arrival value
  uint32_t x, y;       // field map: arrival in half-cells
  uint32_t dir;        // field map: the leader's direction
};
static_assert(sizeof(TransitionRecord) == 40);

extern TransitionRecord TransitionRequest;

// Words 0-2 := 0; aux2 is left as it was.
void RequestTransition(int kind, int number, int aux1, int x, int y, int dir);
// A field map (kind 1) with the arrival point in half-cells; aux1 and aux2 are left as they were.
void EnterFieldMap(int origin, int originMap, int originAux, int map, int x, int y, int dir);
void RequestWorldMap(int origin, int originMap, int originAux, int place);
void RequestDungeon(int origin, int originMap, int originAux, int dungeon, int floor, int arrival);
void GoToWorldMap(int place);
void EnterDungeon(int dungeon, int floor, int arrival);
void StartEnding();

}  // namespace kt
