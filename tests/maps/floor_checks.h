// What every built random floor must hold, for the seed sweeps: pieces in a plus shape with the
// map's size, both stairs reachable from the leader, the members on free distinct cells, chests
// and the trap on free floor of non-filler pieces, and the monsters requested.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <queue>
#include <set>
#include <utility>

#include "battle/monsters.h"
#include "game/characters.h"
#include "game/party.h"
#include "maps/chests_traps.h"
#include "maps/dungeon_generator.h"
#include "maps/map_file.h"

namespace kt::test {

// Blocks reachable from the leader over floor, chest and trap blocks, judged by key cells.
inline std::set<std::pair<int, int>> Reachable(int lx, int ly) {
  std::set<std::pair<int, int>> seen;
  std::queue<std::pair<int, int>> q;
  q.push({lx - 2, ly - 3});
  seen.insert({lx - 2, ly - 3});
  while (!q.empty()) {
    auto [x, y] = q.front();
    q.pop();
    const uint8_t a = GetMapAttr(x + 2, y + 2);
    if (a & 0x30) continue;  // stairs: reached, not passed
    const int d[4][2] = {{4, 0}, {-4, 0}, {0, 4}, {0, -4}};
    for (auto& s : d) {
      const int nx = x + s[0], ny = y + s[1];
      if (seen.count({nx, ny})) continue;
      const uint8_t b = GetMapAttr(nx + 2, ny + 2);
      if (b != 0 && b != 0x40 && b != 0x80 && b != 0x10 && b != 0x20) continue;
      seen.insert({nx, ny});
      q.push({nx, ny});
    }
  }
  return seen;
}

struct ChestTally {
  int chests = 0, gold = 0;
};

inline ::testing::AssertionResult IsValidFloor(ChestTally* tally) {
  using ::testing::AssertionFailure;
  const int w = MapPartsWidth, h = MapPartsHeight;
  if (w < 1 || w > 3 || h < 1 || h > 3) return AssertionFailure() << "box " << w << "x" << h;
  if (MapSize.width != 64 * w + 36 || MapSize.height != 64 * h + 28)
    return AssertionFailure() << "map " << MapSize.width << "x" << MapSize.height << " for a box " << w << "x" << h;
  int pieces = 0;
  for (int i = 0; i < w; ++i)
    for (int j = 0; j < h; ++j) pieces += MapData64[i][j] != 0;
  if (pieces < 2 || pieces > 5) return AssertionFailure() << pieces << " pieces";
  const CharacterRecord& leader = CharacterTable[FieldParty[0].character];
  const auto reach = Reachable(leader.x, leader.y);
  if (!reach.count({FloorState.downStairsX, FloorState.downStairsY})) return AssertionFailure() << "down stairs unreachable";
  if (!reach.count({FloorState.upStairsX, FloorState.upStairsY})) return AssertionFailure() << "up stairs unreachable";
  std::set<std::pair<int, int>> cells;
  for (int s = 0; s < kFieldSlots; ++s) {
    if (!FieldParty[s].active) continue;
    const CharacterRecord& c = CharacterTable[FieldParty[s].character];
    if (!cells.insert({c.x, c.y}).second) return AssertionFailure() << "member " << s << " shares its cell";
    if (GetMapAttr(c.x, c.y) != 0) return AssertionFailure() << "member " << s << " on attribute " << int(GetMapAttr(c.x, c.y));
  }
  const int n = w * h;
  if (GetChestCount() != static_cast<uint32_t>(n * 75 / 100)) return AssertionFailure() << GetChestCount() << " chests";
  if (GetFloorMonsterRequest() != std::min(FloorState.monsterMax, 4 * n))
    return AssertionFailure() << GetFloorMonsterRequest() << " monsters asked for";
  auto onPiece = [&](int x, int y) {
    const int px = (x - 18) / 64, py = (y - 14) / 64;
    return x >= 18 && y >= 14 && px < w && py < h && MapData64[px][py] != 0;
  };
  for (int i = 0; i < kTreasureChests; ++i) {
    const auto& c = TreasureChest[i];
    if (!c.state) continue;
    if (GetMapAttr(c.x, c.y) != 0x40) return AssertionFailure() << "chest " << i << " unmarked";
    if (!onPiece(c.x, c.y)) return AssertionFailure() << "chest " << i << " off the pieces";
    if (!cells.insert({c.x, c.y}).second) return AssertionFailure() << "chest " << i << " on a taken cell";
    if (tally) {
      ++tally->chests;
      tally->gold += c.gold >= 0;
    }
  }
  const FloorTrapRecord& t = FloorTrap[0];
  if (t.state != 1 || GetMapAttr(t.x, t.y) != 0x80) return AssertionFailure() << "no trap";
  // traps are searched from row 21 of a piece, so one may stand in the piece below
  if (!onPiece(t.x, t.y - 4) && !onPiece(t.x, t.y)) return AssertionFailure() << "trap off the pieces";
  if (TestMapEventAny(0x0C00, t.x, t.y)) return AssertionFailure() << "trap on a damage floor";
  if (!cells.insert({t.x, t.y}).second) return AssertionFailure() << "trap on a taken cell";
  return ::testing::AssertionSuccess();
}

}  // namespace kt::test
