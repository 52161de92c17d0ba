/*
 * Fills TransitionRequest, the single record that says where the game goes next. The Request
 * functions and EnterFieldMap only write the record; GoToWorldMap, EnterDungeon and StartEnding
 * also raise FieldExitFlag to leave the field. Fields that a kind does not use keep their old
 * values, so a reader has to look at kind first.
 */
#include "game/transitions.h"

#include "engine/utils.h"
#include "game/actors.h"
#include "game/event_glue.h"
#include "maps/field_camera.h"
#include "maps/field_mode.h"
#include "maps/world_map.h"

namespace kt {

TransitionRecord TransitionRequest = {};

namespace {

void SetOrigin(int origin, int originMap, int originAux, int kind, int number) {
  TransitionRequest.origin = static_cast<uint32_t>(origin);
  TransitionRequest.originMap = static_cast<uint32_t>(originMap);
  TransitionRequest.originAux = static_cast<uint32_t>(originAux);
  TransitionRequest.kind = static_cast<uint32_t>(kind);
  TransitionRequest.number = static_cast<uint32_t>(number);
}

void SetArrival(int x, int y, int dir) {
  TransitionRequest.x = static_cast<uint32_t>(x);
  TransitionRequest.y = static_cast<uint32_t>(y);
  TransitionRequest.dir = static_cast<uint32_t>(dir);
}

}  // namespace

void RequestTransition(int kind, int number, int aux1, int x, int y, int dir) {
  SetOrigin(0, 0, 0, kind, number);
  TransitionRequest.aux1 = static_cast<uint32_t>(aux1);
  SetArrival(x, y, dir);
}

void EnterFieldMap(int origin, int originMap, int originAux, int map, int x, int y, int dir) {
  SetOrigin(origin, originMap, originAux, 1, map);
  SetArrival(x, y, dir);
}

// The place goes both into the record and to the world map through SetWorldMapPlace.
void RequestWorldMap(int origin, int originMap, int originAux, int place) {
  SetOrigin(origin, originMap, originAux, 2, place);
  SetWorldMapPlace(place);
}

void RequestDungeon(int origin, int originMap, int originAux, int dungeon, int floor, int arrival) {
  SetOrigin(origin, originMap, originAux, 0, dungeon);
  TransitionRequest.aux1 = static_cast<uint32_t>(floor);
  TransitionRequest.aux2 = static_cast<uint32_t>(arrival);
}

// Origin 1 with CurrentEventMap records the field map being left.
void GoToWorldMap(int place) {
  FieldState.FieldExitFlag = 1;
  RequestWorldMap(1, CurrentEventMap, 0, place);
}

// Unlike GoToWorldMap this also shows the party and hides the life bars before the request is
// written.
void EnterDungeon(int dungeon, int floor, int arrival) {
  FieldState.FieldExitFlag = 1;
  SetPartyDisp(1);
  SetLifeBarsVisible(0);
  RequestDungeon(1, CurrentEventMap, 0, dungeon, floor, arrival);
}

// The running event script is stopped before the exit is requested, and party and life bars are
// both hidden.
void StartEnding() {
  StopEventScript();
  ResetCamera();
  SetRegDword("EndingFlag", 1);
  FieldState.FieldExitFlag = 1;
  SetPartyDisp(0);
  SetLifeBarsVisible(0);
  RequestTransition(4, 0, 0, 0, 0, 0);
}

}  // namespace kt
