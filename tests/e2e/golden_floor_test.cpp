// One seeded floor of sample dungeon 0 written out whole (layout, box, variation, stairs, party,
// chests, trap, every draw with its role, the attributes block by block) and compared with the
// layout stored beside this test; KT_UPDATE_PICTURES=1 stores it anew.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/tactical_frame.h"
#include "game/characters.h"
#include "game/items.h"
#include "game/party.h"
#include "game/transitions.h"
#include "maps/chests_traps.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "platform/system.h"
#include "tests/e2e/sample_dungeon.h"

namespace kt {
namespace {

using test::SampleDungeon;

constexpr uint32_t kGoldenClock = 4000;

struct Draw {
  int n, value;
};

// The draws' roles in their order: reseed, centre mask, variation, the stairs' probes (piece
// before spot), per chest its kind, two gold draws or one lottery draw, then column, row, x, y
// until a spot is free (a filler piece is drawn again at once); the trap's type and search; last
// per monster its search (a spot is free when the monster stands there), its kind slot until a
// loaded one, its direction, its timer, then after its reseed its level and five growth draws a
// level above 1. The values are replayed from the clock at each reseed.
// Each line "n -> value  role"; an empty answer when the log leaves that order.
std::string Annotate(std::vector<Draw>& draws, int lotteryCount, int goldA, int goldC) {
  std::ostringstream out;
  size_t k = 0;
  platform::SeedRandom(kGoldenClock);
  auto take = [&](int n, const std::string& role, int* value = nullptr) {
    if (k >= draws.size() || draws[k].n != n) return false;
    draws[k].value = platform::RandomMod(n);
    if (value) *value = draws[k].value;
    out << "  " << n << " -> " << draws[k].value << "  " << role << "\n";
    ++k;
    return true;
  };
  const int pieces = MapPartsWidth * MapPartsHeight;
  if (!take(15, "centre mask - 1") || !take(2, "variation")) return "";
  int probes = 0;
  while (k < draws.size() && draws[k].n == pieces && k + 1 < draws.size() && draws[k + 1].n == 256) {
    take(pieces, "stairs piece");
    take(256, "stairs spot");
    ++probes;
  }
  if (probes < 2) return "";
  auto search = [&](const std::string& what) {
    for (;;) {
      int col = -1, row = -1;
      if (!take(MapPartsWidth, what + " column", &col)) return false;
      if (!take(MapPartsHeight, what + " row", &row)) return false;
      if (MapData64[col][row] == 0) continue;  // a filler piece: drawn again
      if (!take(64, what + " x") || !take(64, what + " y")) return false;
      // a taken spot is followed by the next chest's kind or the trap's type
      if (k < draws.size() && draws[k].n == MapPartsWidth) continue;
      return true;
    }
  };
  const int chests = pieces * 75 / 100;
  for (int c = 0; c < chests; ++c) {
    const std::string name = "chest " + std::to_string(c);
    int kind = -1;
    if (!take(100, name + " kind", &kind)) return "";
    if (kind < 21) {
      if (!take(goldA, name + " gold") || !take(goldC, name + " gold by dungeon")) return "";
    } else if (!take(lotteryCount, name + " item")) {
      return "";
    }
    if (!search(name)) return "";
  }
  if (!take(8, "trap type")) return "";
  // the trap's search: its spot is taken when the first monster's column follows on a free spot
  for (;;) {
    int col = -1, row = -1;
    if (!take(MapPartsWidth, "trap column", &col) || !take(MapPartsHeight, "trap row", &row)) return "";
    if (MapData64[col][row] == 0) continue;
    int x = -1, y = -1;
    if (!take(64, "trap x", &x) || !take(64, "trap y", &y)) return "";
    const FloorTrapRecord& t = FloorTrap[0];
    if (t.x == 64 * col + 20 + (x & ~3) && t.y == 64 * row + 21 + (y & ~3)) break;
  }
  for (int m = 0; m < kMonsterCount && Monsters[m].active; ++m) {
    const std::string name = "monster " + std::to_string(m);
    for (;;) {
      int col = -1, row = -1;
      if (!take(MapPartsWidth, name + " column", &col) || !take(MapPartsHeight, name + " row", &row)) return "";
      if (MapData64[col][row] == 0) continue;
      int x = -1, y = -1;
      if (!take(64, name + " x", &x) || !take(64, name + " y", &y)) return "";
      if (Monsters[m].x == 64 * col + 20 + (x & ~3) && Monsters[m].y == 64 * row + 17 + (y & ~3)) break;
    }
    for (int slot = -1; slot < 0 || GetKindMonsterNo(slot) <= 0;)
      if (!take(5, name + " kind slot", &slot)) return "";
    if (!take(8, name + " direction") || !take(256, name + " timer")) return "";
    platform::SeedRandom(kGoldenClock);
    out << "  (reseed)\n";
    if (!take(3, name + " level below")) return "";
    for (int g = 0; g < 5 * (Monsters[m].stats.level - 1); ++g)
      if (!take(30, name + " growth")) return "";
  }
  if (k != draws.size()) return "";
  return out.str();
}

char BlockChar(int x, int y) {
  const uint8_t a = GetMapAttr(x, y);
  switch (a) {
    case 0x00: return TestMapEventAny(0x0C00, x, y) ? '~' : '.';
    case 0x01: return '#';
    case 0x04: case 0x08: return 's';
    case 0x10: return 'U';
    case 0x20: return 'D';
    case 0x40: return 'c';
    case 0x80: return 't';
    default: return '?';
  }
}

std::string Describe(const std::vector<Draw>& draws, const std::string& annotated) {
  std::ostringstream out;
  out << "dungeon " << FloorState.dungeon << " floor " << FloorState.floor << ", clock " << kGoldenClock
      << " at the reseed\n";
  out << "layout (LayoutGrid by rows round the centre (16, 16)):\n";
  int x0 = 33, x1 = -1, y0 = 33, y1 = -1;
  for (int x = 0; x < kMapPartsSide; ++x)
    for (int y = 0; y < kMapPartsSide; ++y)
      if (LayoutGrid[x][y]) {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  for (int y = y0; y <= y1; ++y) {
    out << " ";
    for (int x = x0; x <= x1; ++x) out << " " << (LayoutGrid[x][y] < 10 ? " " : "") << LayoutGrid[x][y];
    out << "\n";
  }
  out << "box x " << x0 << ".." << x1 << " y " << y0 << ".." << y1 << ": " << MapPartsWidth << " x "
      << MapPartsHeight << " pieces, map " << MapSize.width << " x " << MapSize.height << " cells\n";
  out << "variation " << FloorState.variation << "\n";
  out << "down stairs block (" << FloorState.downStairsX << ", " << FloorState.downStairsY << "), up stairs block ("
      << FloorState.upStairsX << ", " << FloorState.upStairsY << ")\n";
  for (int s = 0; s < kFieldSlots; ++s) {
    const CharacterRecord& c = CharacterTable[FieldParty[s].character];
    out << "member " << s << " at (" << c.x << ", " << c.y << ")\n";
  }
  for (int i = 0; i < kTreasureChests; ++i) {
    const TreasureChestRecord& c = TreasureChest[i];
    if (c.state) out << "chest " << i << " at (" << c.x << ", " << c.y << "): item " << c.item << ", gold " << c.gold << "\n";
  }
  for (int i = 0; i < kFloorTraps; ++i) {
    const FloorTrapRecord& t = FloorTrap[i];
    if (t.state) out << "trap " << i << " at (" << t.x << ", " << t.y << "): type " << int(t.type) << "\n";
  }
  out << "monsters asked for: " << GetFloorMonsterRequest() << ", placed " << GetMonsterCount() << "\n";
  for (int m = 0; m < kMonsterCount; ++m) {
    const MonsterRecord& r = Monsters[m];
    if (r.active)
      out << "monster " << m << " at (" << r.x << ", " << r.y << "): kind slot " << r.kindSlot << " (number "
          << GetKindMonsterNo(r.kindSlot) << "), level " << int(r.stats.level) << ", HP " << r.stats.hp
          << ", direction " << r.direction << "\n";
  }
  out << "draws (" << draws.size() << "):\n" << annotated;
  out << "attributes, one 4 x 4 block a character from cell (2, 2) (. floor, # wall, s stair spot, U up\n"
         "stairs, D down stairs, c chest, t trap, ~ damage floor), read at each block's top-left cell:\n";
  for (int y = 2; y + 4 <= MapSize.height - 2; y += 4) {
    out << "  ";
    for (int x = 2; x + 4 <= MapSize.width - 2; x += 4) out << BlockChar(x, y);
    out << "\n";
  }
  return out.str();
}

TEST_F(SampleDungeon, AGoldenFloorOfSampleDungeonZeroMatchesItsStoredLayout) {
  std::vector<int> moduli;
  platform::SetRandomModLog(&moduli);
  EnterDungeon(0, 1, 0);
  SetGameMode(7);
  platform::headless::SetTime(kGoldenClock);
  ASSERT_EQ(EnterDungeonFloor(0), 1);
  platform::SetRandomModLog(nullptr);
  // the values drawn, replayed from the reseeds (nothing else draws while a floor is built)
  std::vector<Draw> draws;
  for (int n : moduli) draws.push_back({n, -1});
  const int d = FloorState.dungeon, f = FloorState.floor;
  const std::string annotated = Annotate(draws, ItemLottery.count, 25 * d + 5 * f, 10);
  EXPECT_FALSE(annotated.empty()) << "the draws leave their order";
  const std::string text = Describe(draws, annotated);

  const std::string stored = std::string(KT_SOURCE_DIR) + "/tests/e2e/golden_floor.txt";
  if (std::getenv("KT_UPDATE_PICTURES")) {
    std::ofstream(stored) << text;
  } else {
    std::ifstream in(stored);
    std::stringstream expected;
    expected << in.rdbuf();
    std::ofstream(kBuild + "/golden_floor_actual.txt") << text;
    EXPECT_EQ(text, expected.str()) << "the floor built is in " << kBuild << "/golden_floor_actual.txt";
  }
}

}  // namespace
}  // namespace kt
