// The leader, cells and the dungeon's 4x4 blocks, as the recorded roads steer by them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <ostream>

#include "game/characters.h"
#include "game/party.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "platform/input.h"

namespace kt::road {

inline CharacterRecord& Leader() {
  static CharacterRecord none;
  const uint32_t c = FieldParty[0].character;
  return c < kCharacterCount ? CharacterTable[c] : none = {};
}

struct Cell {
  int x = -1, y = -1;
  bool operator==(const Cell&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Cell& c) { return out << "(" << c.x << ", " << c.y << ")"; }

inline constexpr int kDx[8] = {0, -1, -1, -1, 0, 1, 1, 1}, kDy[8] = {1, 1, 0, -1, -1, -1, 0, 1};
inline uint8_t Arrow(int d) {
  namespace sc = platform::scan;
  return d == 0 ? sc::Down : d == 2 ? sc::Left : d == 4 ? sc::Up : sc::Right;
}
inline Cell BlockOf(int x, int y) { return {x / 4, y / 4}; }
inline bool FreeBlock(Cell b) { return b.x > 0 && b.y > 0 && GetMapAttr(4 * b.x, 4 * b.y) == 0; }
inline int Towards(Cell a, Cell b) {
  for (int d : {0, 2, 4, 6})
    if (a.x + kDx[d] == b.x && a.y + kDy[d] == b.y) return d;
  return -1;
}
inline int StepTowards(Cell from, Cell to) {
  if (from == to) return -2;
  return FindPathStep(nullptr, to.x, to.y, from.x, from.y, 200);
}
inline Cell LeaderCell() { return {Leader().x, Leader().y}; }
inline Cell LeaderBlock() { return BlockOf(Leader().x, Leader().y); }

// The event bits of a block's standing cell: 0x400 and 0x800 are damage floors.
inline uint16_t BlockEvents(Cell b) { return GetMapEvent(4 * b.x, 4 * b.y + 1); }
inline bool DamageFloorBlock(Cell b) { return FreeBlock(b) && (BlockEvents(b) & 0xC00); }

// The nearest damage floor block (in blocks across plus down; the first in row order among
// equals) that accept takes and the path search reaches from `from`; {-1, -1} when none.
template <typename Accept>
Cell NearestDamageFloor(Cell from, Accept accept) {
  Cell best;
  int far = -1;
  const int w = MapSize.width / 4, h = MapSize.height / 4;
  for (int y = 1; y < h; ++y)
    for (int x = 1; x < w; ++x) {
      const Cell b = {x, y};
      if (!DamageFloorBlock(b) || !accept(b)) continue;
      const int d = std::abs(x - from.x) + std::abs(y - from.y);
      if ((far >= 0 && d >= far) || StepTowards(from, b) == -1) continue;
      far = d;
      best = b;
    }
  return best;
}
inline Cell NearestDamageFloor(Cell from) {
  return NearestDamageFloor(from, [](Cell) { return true; });
}

inline int PartyHp() {
  int hp = 0;
  for (const FieldPartySlot& f : FieldParty)
    if (f.active) hp += CharacterTable[f.character].stats.hp;
  return hp;
}

}  // namespace kt::road
