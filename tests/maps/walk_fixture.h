// A field map held in memory with its units, for the movement, walk and camera tests: every layer
// zero (open floor), the scroll at the origin and no unit on the map until a test places one.
#pragma once
#include <cstdlib>
#include <cstring>

#include "engine/input.h"
#include "game/characters.h"
#include "game/event_glue.h"
#include "game/party.h"
#include "maps/actor_graphics.h"
#include "maps/event_map.h"
#include "maps/field_camera.h"
#include "maps/field_render.h"
#include "maps/field_walk.h"
#include "maps/map_file.h"
#include "maps/unit_movement.h"

namespace kt::test {

class WalkFixture {
 public:
  WalkFixture(int width, int height) {
    Clear();
    MapSize = {static_cast<int16_t>(width), static_cast<int16_t>(height)};
    const size_t cells = static_cast<size_t>(width) * height;
    EventMap.chips = static_cast<uint16_t*>(std::calloc(cells, 2));
    EventMap.objects = static_cast<uint16_t*>(std::calloc(cells, 2));
    EventMap.attributes = static_cast<uint8_t*>(std::calloc(cells, 1));
    EventMap.events = static_cast<uint16_t*>(std::calloc(cells, 2));
  }
  ~WalkFixture() { Clear(); }
  WalkFixture(const WalkFixture&) = delete;
  WalkFixture& operator=(const WalkFixture&) = delete;

  // Cells (c0, r0) to (c1, r1), both included.
  static void Attr(int c0, int r0, int c1, int r1, uint8_t value) {
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) EventMap.attributes[static_cast<size_t>(r) * MapSize.width + c] = value;
  }
  static void Event(int c0, int r0, int c1, int r1, uint16_t value) {
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) EventMap.events[static_cast<size_t>(r) * MapSize.width + c] = value;
  }

  // A present unit at half-cell (x, y) with its footprint.
  static CharacterRecord& Unit(int character, int x, int y, int w = 6, int h = 4) {
    CharacterRecord& c = CharacterTable[character];
    c.present = 1;
    c.x = static_cast<int16_t>(x);
    c.y = static_cast<int16_t>(y);
    c.footWidth = static_cast<int16_t>(w);
    c.footHeight = static_cast<int16_t>(h);
    return c;
  }
  // NPC unit n (character 8 + n).
  static CharacterRecord& Npc(int n, int x, int y) {
    EventUnit[n] = {static_cast<uint32_t>(8 + n), 0, 0, 1, 0};
    return Unit(8 + n, x, y);
  }
  // Walking slot s holds character s.
  static CharacterRecord& Member(int slot, int x, int y) {
    FieldParty[slot] = {1, static_cast<uint32_t>(slot), static_cast<uint32_t>(slot)};
    return Unit(slot, x, y, 8, 4);
  }
  // The leader at the view's centre of the scroll (x, y) in half-cells, the trail reset there.
  static CharacterRecord& Leader(int scrollX, int scrollY) {
    CharacterRecord& c = Member(0, 0, 0);
    FieldScroll = {scrollX, scrollY, 0, 0, 0};
    ResetLeaderTrail();
    return c;
  }
  static int PixelX(int character) { return CharacterTable[character].x * 8 + CharacterTable[character].offsetX; }
  static int PixelY(int character) { return CharacterTable[character].y * 8 + CharacterTable[character].offsetY; }

 private:
  static void Clear() {
    FreeEventMap();
    for (CharacterRecord& c : CharacterTable) {
      c.present = 0;
      c.x = c.y = c.z = c.direction = c.action = c.offsetX = c.offsetY = c.fieldUnit = 0;
      c.footWidth = c.footHeight = 0;
    }
    for (MovementRecord& m : Movement) m = {};
    for (FieldPartySlot& s : FieldParty) s = {0, uint32_t(-1), uint32_t(-1)};
    for (EventUnitRecord& u : EventUnit) u = {};
    FieldScroll = {};
    FieldRing = {};
    LastStepVector = {1, 1};
    RunMode = 0;
    FieldState.WalkLock = 0;
    FollowerGap = FollowerGap2 = 6;
    LastLeaderPos = {};
    std::memset(LeaderTrail, 0, sizeof LeaderTrail);
    HeldInput = {};
    ResetCamera();
  }
};

}  // namespace kt::test
