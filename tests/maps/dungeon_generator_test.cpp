// Random dungeon floors built from the test's own pieces, with scripted draws.
#include <ctime>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "battle/monsters.h"
#include "game/event_ops.h"
#include "game/transitions.h"
#include "maps/weather.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tests/maps/dungeon_fixture.h"
#include "tests/maps/floor_checks.h"

namespace kt::test {
namespace {

constexpr uint8_t kWall = 0x01;
constexpr uint8_t kSpot = 0x04;

void FillBlock(MapLayers& m, int i, int j, uint8_t a, uint16_t event = 0) {
  for (int y = 4 * j; y < 4 * j + 4; ++y)
    for (int x = 4 * i; x < 4 * i + 4; ++x) {
      m.attributes[static_cast<size_t>(y) * m.width + x] = a;
      m.events[static_cast<size_t>(y) * m.width + x] = event;
    }
}

// A 64x64 piece with walls on its edge blocks, openings of two blocks for the mask's sides, stair
// spots at blocks (4, 4) and (11, 4) and its chips all 16 x mask + variation. Variation 1 has a
// room of damage floors.
MapLayers Piece(int mask, int variation, bool spots = true) {
  MapLayers m = MapLayers::Blank(64, 64);
  for (auto& c : m.chips) c = static_cast<uint16_t>(16 * mask + variation);
  for (int b = 0; b < 16; ++b) {
    const bool mid = b == 7 || b == 8;
    FillBlock(m, b, 0, (mask & 2) && mid ? 0 : kWall);
    FillBlock(m, b, 15, (mask & 8) && mid ? 0 : kWall);
    FillBlock(m, 0, b, (mask & 4) && mid ? 0 : kWall);
    FillBlock(m, 15, b, (mask & 1) && mid ? 0 : kWall);
  }
  if (spots) {
    FillBlock(m, 4, 4, kSpot);
    FillBlock(m, 11, 4, kSpot);
  }
  if (variation == 1)
    for (int j = 10; j < 13; ++j)
      for (int i = 3; i < 7; ++i) FillBlock(m, i, j, 0, j == 11 ? 0x800 : 0x400);
  return m;
}

MapLayers Filler(int side = 64) {
  MapLayers m = MapLayers::Blank(side, side);
  for (auto& a : m.attributes) a = kWall;
  for (auto& c : m.chips) c = 255;
  return m;
}

DungeonRecord Record(int direction, int variations = 2) {
  DungeonRecord r = {};
  std::strcpy(r.name, "TEST");
  r.variations = static_cast<uint8_t>(variations);
  const int16_t lower[5] = {4, 1, 10, 12, 0}, upper[5] = {0, 1, 20, 22, 2};
  std::memcpy(r.lowerExit, lower, sizeof lower);
  std::memcpy(r.upperExit, upper, sizeof upper);
  r.upStairsObject = 0;
  r.downStairsObject = 1;
  r.music = 3;
  r.showFloor = 1;
  r.floorDirection = static_cast<uint8_t>(direction);
  return r;
}

Bytes DungeonFile(const std::vector<DungeonRecord>& records, int count = -1) {
  Bytes out;
  PutLe32(out, count < 0 ? static_cast<uint32_t>(records.size()) : static_cast<uint32_t>(count));
  for (const DungeonRecord& r : records) {
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    out.insert(out.end(), p, p + sizeof r);
  }
  return out;
}

// Where a piece set's stair spots lie: inside the pieces with floor below them; inside above
// walls that leave the block right below a spot and its right neighbour free; or one spot inside
// and the other where no step can take stairs: in the last row of blocks, right above a wall, or
// (with the filler's spots) on the walled filler.
enum class Spots { Inside, AboveWalls, InsideAndLastRow, InsideAndAboveWall, InsideAndOnFiller };

struct PackOptions {
  bool filler = true;
  bool chips = true;
  int fillerSide = 64;
  int missingMask = -1;  // this piece is not in the pack
  bool bigPiece = false;  // mask 1 of variation 0 is 80 x 70
  bool spots = true;
  bool fixedMap = false;
  bool fullCentre = false;      // the centre piece of mask 5 is wall throughout, without spots
  bool wallBelowSpots = false;  // as Spots::AboveWalls, whatever the spots
  bool fullArms = false;        // the pieces other than mask 5 are wall but for their spots
  Spots where = Spots::Inside;
  bool room = false;  // blocks (1, 1) to (2, 2) of every piece are a room walled off from the rest
};

class DungeonGeneratorTest : public DungeonViewFixture {
 protected:
  void SetUp() override {
    DungeonViewFixture::SetUp();
    WritePack({});
    // dungeon 0 counts floors down, dungeon 1 up; dungeon 2 is the fixed map
    DungeonRecord fixed = Record(0);
    fixed.fixedMap = 1;
    folder.Write("DAT/Dungeon.dat", DungeonFile({Record(0), Record(1), fixed}));
    ASSERT_EQ(LoadDungeonTable(), 1);
    for (int s = 0; s < 3; ++s) {
      CharacterTable[s] = {};
      CharacterTable[s].present = 1;
      CharacterTable[s].direction = 5;
      FieldParty[s] = {1, static_cast<uint32_t>(s), static_cast<uint32_t>(s)};
    }
    FloorState = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, {128, 128, 128}, 32};
    SetDungeonEntryMode(0);
    ScenarioVars[12] = 7;
    platform::SetRandomModLog(&draws);
    platform::ScriptRandomMod({});
  }
  void TearDown() override {
    platform::SetRandomModLog(nullptr);
    platform::ScriptRandomMod({});
    for (auto& r : CharacterTable) r = {};
    SetDungeonEntryMode(0);
    std::memset(LayoutGrid, 0, sizeof LayoutGrid);
    DungeonViewFixture::TearDown();
  }

  void WritePack(const PackOptions& o) {
    PackWriter pack;
    if (o.chips) pack.AddEntry("DUN_00f.bmp", NumberedTiles(128, 64));
    pack.AddEntry("obj.bmp", ObjectPicture()).AddEntry("DUN_00.msa", ObjectAnimations());
    for (int v = 0; v < 2; ++v)
      for (int m = 1; m <= 15; ++m) {
        if (m == o.missingMask) continue;
        char name[32];
        std::snprintf(name, sizeof name, "DUN_00%01x%01d.map", m - 1, v);
        MapLayers p = Piece(m, v, o.spots);
        const bool full = m == 5 ? o.fullCentre : o.fullArms;
        for (int j = 0; j < 16; ++j)
          for (int i = 0; i < 16; ++i) {
            const bool spot = o.spots && j == 4 && (i == 4 || i == 11) && !(m == 5 && o.fullCentre);
            const bool narrow = o.wallBelowSpots || o.where == Spots::AboveWalls;
            const bool below = (narrow && ((j == 5 && (i == 3 || i == 10)) || ((j == 6 || j == 7) && (i == 4 || i == 11)))) ||
                               (o.where == Spots::InsideAndAboveWall && ((j == 5 && std::abs(i - 11) <= 1) || ((j == 6 || j == 7) && i == 11)));
            // full arms keep the free blocks below their spots
            const bool stand = narrow && m != 5 && j == 5 && (i == 4 || i == 5 || i == 11 || i == 12);
            if ((full && !spot && !stand) || below) FillBlock(p, i, j, kWall);
          }
        if (o.where == Spots::InsideAndLastRow) {
          FillBlock(p, 11, 4, 0);
          FillBlock(p, 11, 15, kSpot);
        }
        if (o.room)
          for (const auto& [i, j] : {std::pair{3, 1}, {3, 2}, {3, 3}, {1, 3}, {2, 3}}) FillBlock(p, i, j, kWall);
        if (o.bigPiece && m == 1 && v == 0) {
          p = MapLayers::Blank(80, 70);
          for (auto& c : p.chips) c = 16;
        }
        pack.AddEntry(name, MakeMapFile(p), false);
      }
    if (o.filler) {
      MapLayers f = Filler(o.fillerSide);
      if (o.where == Spots::InsideAndOnFiller) {
        FillBlock(f, 4, 4, kSpot);
        FillBlock(f, 11, 4, kSpot);
      }
      pack.AddEntry("DUN_00f0.map", MakeMapFile(f), false);
    }
    if (o.fixedMap) {
      MapLayers fixed = MapLayers::Blank(300, 280);
      pack.AddEntry("EVT_085.MAP", MakeMapFile(fixed), false);
      pack.AddEntry("FLD025.BMP", NumberedTiles(128, 64)).AddEntry("OBJ025.MSA", ObjectAnimations());
    }
    folder.Write("mapdata.pac", pack.Build());
  }

  // First entry into dungeon d at the floor choice, with the draws scripted.
  int Enter(int d, int floor, int aux, const std::vector<int>& script = {}, uint32_t clock = 1) {
    TransitionRequest = {};
    TransitionRequest.origin = 1;
    TransitionRequest.originMap = 9;
    TransitionRequest.number = static_cast<uint32_t>(d);
    TransitionRequest.aux1 = static_cast<uint32_t>(floor);
    TransitionRequest.aux2 = static_cast<uint32_t>(aux);
    platform::ScriptRandomMod(script);
    platform::headless::SetTime(clock);
    draws.clear();
    return EnterDungeonFloor(0);
  }

  static uint16_t Chip(int x, int y) { return FloorMap.chips[static_cast<size_t>(y) * FloorMap.width + x]; }
  static uint16_t Obj(int x, int y) { return FloorMap.objects[static_cast<size_t>(y) * FloorMap.width + x]; }
  static int LeaderX() { return CharacterTable[0].x; }
  static int LeaderY() { return CharacterTable[0].y; }

  std::vector<int> draws;
};

TEST(RandomModTest, LogsTheModulusAndPlaysTheScriptThenDraws) {
  std::vector<int> log;
  platform::SetRandomModLog(&log);
  platform::ScriptRandomMod({7, 12, -1});
  EXPECT_EQ(platform::RandomMod(10), 7);
  EXPECT_EQ(platform::RandomMod(5), 2);   // kept below its n
  EXPECT_EQ(platform::RandomMod(4), 3);
  EXPECT_EQ(platform::RandomMod(0), 0);   // no draw
  platform::SeedRandom(1);
  EXPECT_EQ(platform::RandomMod(100), 41);  // the generator again
  EXPECT_EQ(log, (std::vector<int>{10, 5, 4, 0, 100}));
  platform::SetRandomModLog(nullptr);
}

TEST_F(DungeonGeneratorTest, DungeonTableReadsAndReportsDamage) {
  struct Case {
    const char* what;
    Bytes file;
    int answer;
    uint32_t count;
  };
  Bytes truncated = DungeonFile({Record(0), Record(1)});
  truncated.resize(truncated.size() - 10);
  std::vector<DungeonRecord> many(48, Record(0));
  DungeonRecord none = Record(0, 0);
  const Case cases[] = {
      {"good", DungeonFile({Record(0), Record(1)}), 1, 2},
      {"count 60", DungeonFile(many, 60), 1, 48},
      {"truncated", truncated, 1, 1},
      {"no count", Bytes{1, 0}, 0, 0},
      {"variation 0", DungeonFile({none}), 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DungeonCount = 0;
    folder.Write("DAT/Dungeon.dat", c.file);
    EXPECT_EQ(LoadDungeonTable(), c.answer);
    EXPECT_EQ(DungeonCount, c.count);
    if (c.count) { EXPECT_GE(DungeonTable[0].variations, 1); }
  }
  std::remove((folder.path() + "/DAT/Dungeon.dat").c_str());
  EXPECT_EQ(LoadDungeonTable(), 0);
}

// Masks 5 and 15 by a scripted centre draw.
TEST_F(DungeonGeneratorTest, LayoutMasksGiveTheirBoxPiecesChestsAndMonsters) {
  struct Case {
    int draw;  // mask - 1
    int wide, high, w, h, n, chests, monsters;
    std::vector<uint16_t> grid;  // MapData64 by rows
  };
  const Case cases[] = {
      {4, 3, 1, 228, 92, 3, 2, 12, {1, 5, 4}},
      {14, 3, 3, 228, 220, 9, 6, 32, {0, 8, 0, 1, 15, 4, 0, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.draw);
    ASSERT_EQ(Enter(0, 1, 0, {c.draw, 1}), 1);
    EXPECT_EQ(draws[0], 15);
    EXPECT_EQ(draws[1], 2);  // the variation
    EXPECT_EQ(MapPartsWidth, c.wide);
    EXPECT_EQ(MapPartsHeight, c.high);
    EXPECT_EQ(MapSize.width, c.w);
    EXPECT_EQ(MapSize.height, c.h);
    EXPECT_EQ(FloorMap.width, c.w);
    EXPECT_EQ(FloorState.variation, 1);
    EXPECT_EQ(GetChestCount(), static_cast<uint32_t>(c.chests));
    EXPECT_EQ(GetTrapCount(), 1u);
    EXPECT_EQ(GetFloorMonsterRequest(), c.monsters);
    for (int j = 0; j < c.high; ++j)
      for (int i = 0; i < c.wide; ++i) {
        const uint16_t m = c.grid[static_cast<size_t>(j) * c.wide + i];
        EXPECT_EQ(MapData64[i][j], m);
        // the piece read: mask m of variation 1, the filler for 0
        EXPECT_EQ(Chip(18 + 64 * i + 32, 14 + 64 * j + 32), m ? 16 * m + 1 : 255);
      }
    // the outer two rows and columns stay 0; the strips are filler
    EXPECT_EQ(Chip(0, 0), 0);
    EXPECT_EQ(Chip(1, 20), 0);
    EXPECT_EQ(Chip(c.w - 1, 20), 0);
    EXPECT_EQ(Chip(20, c.h - 2), 0);
    EXPECT_EQ(Chip(2, 20), 255);
    EXPECT_EQ(Chip(c.w - 3, 20), 255);
    EXPECT_EQ(Chip(20, 2), 255);
    EXPECT_EQ(Chip(20, c.h - 3), 255);
    EXPECT_EQ(DungeonView.dungeon, 0);
    EXPECT_EQ(DungeonView.floor, 1);
  }
  FloorState.monsterMax = 0;
  ASSERT_EQ(Enter(0, 1, 0, {14}), 1);
  EXPECT_EQ(GetFloorMonsterRequest(), 0);
}

// The draw order: reseed, centre mask, variation, stairs probes (piece before spot), per chest
// kind, gold or lottery, column, row, x, y; then the trap's type and its search.
TEST_F(DungeonGeneratorTest, DrawsFollowTheirOrder) {
  // mask 5; variation 0; down: piece 1 (mask 5), spot 68 (block 4, 4); up: piece 1 again, spot 68
  // (now stairs: refused), 69.., so take piece 0, spot 75 (block 11, 4); chest 1 gold (0, a, b),
  // chest 2 an item (50); spots; trap.
  std::vector<int> script = {4, 0, 1, 68, 0, 75,
                             0, 2, 3, 1, 0, 20, 20,
                             50, 2, 0, 40, 40,
                             5, 1, 0, 8, 44};
  ASSERT_EQ(Enter(0, 1, 0, script), 1);
  const std::vector<int> expect = {15, 2, 3, 256, 3, 256, 100, 5, 10, 3, 1, 64, 64, 100, 3, 1, 64, 64, 8, 3, 1, 64, 64};
  ASSERT_GE(draws.size(), expect.size());
  EXPECT_EQ(std::vector<int>(draws.begin(), draws.begin() + expect.size()), expect);
  EXPECT_EQ(FloorState.downStairsX, 18 + 64 + 16);
  EXPECT_EQ(FloorState.downStairsY, 14 + 16);
  EXPECT_EQ(FloorState.upStairsX, 18 + 44);
  EXPECT_EQ(FloorState.upStairsY, 14 + 16);
  EXPECT_EQ(TreasureChest[0].gold, 2 + 5 + 0);
  EXPECT_EQ(TreasureChest[0].item, -1);
  EXPECT_EQ(TreasureChest[0].x, 64 + 20 + 20);
  EXPECT_EQ(TreasureChest[0].y, 17 + 20);
  EXPECT_EQ(TreasureChest[1].gold, -1);
  EXPECT_EQ(TreasureChest[1].x, 128 + 20 + 40);
  EXPECT_EQ(FloorTrap[0].type, 5);
  EXPECT_EQ(FloorTrap[0].x, 64 + 20 + 8);
  EXPECT_EQ(FloorTrap[0].y, 21 + 44);
}

TEST_F(DungeonGeneratorTest, StairsSitOnSpotsWithTheirCellsAndObjects) {
  for (uint32_t seed = 1; seed < 40; ++seed) {
    SCOPED_TRACE(seed);
    ASSERT_EQ(Enter(0, 1, 0, {}, seed * 7919), 1);
    const int dx = FloorState.downStairsX, dy = FloorState.downStairsY;
    const int ux = FloorState.upStairsX, uy = FloorState.upStairsY;
    const int dp = MapData64[(dx - 18) / 64][(dy - 14) / 64];
    const int up = MapData64[(ux - 18) / 64][(uy - 14) / 64];
    EXPECT_NE(dp, 0);
    EXPECT_NE(up, 15);
    EXPECT_TRUE((dx - 18) % 64 == 16 || (dx - 18) % 64 == 44);
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(GetMapAttr(dx + i, dy + j), 0x20);
        EXPECT_EQ(GetMapAttr(ux + i, uy + j), 0x10);
      }
    EXPECT_EQ(Obj(dx + 2, dy + 3), 2);
    EXPECT_EQ(Obj(ux + 2, uy + 3), 1);
  }
}

TEST_F(DungeonGeneratorTest, AFloorWithoutSpotsKeepsThePartyOnTheCentrePiece) {
  PackOptions o;
  o.spots = false;
  WritePack(o);
  ASSERT_EQ(Enter(0, 1, 0, {4}), 1);
  // centre piece (1, 0): cells 82..145, 14..77
  for (int s = 0; s < 3; ++s) {
    EXPECT_GE(CharacterTable[s].x, 82);
    EXPECT_LT(CharacterTable[s].x, 146);
    EXPECT_EQ(GetMapAttr(CharacterTable[s].x, CharacterTable[s].y), 0);
  }
  EXPECT_NE(CharacterTable[0].x, CharacterTable[1].x);
  EXPECT_EQ(DungeonView.scrollX, 64 + 28 - 16);
  EXPECT_EQ(DungeonView.scrollY, 20 - 12);
}

// A full centre piece and stairs with too few free blocks below them for the party: the party
// still ends on walkable cells of the new floor, the nearest to the centre piece first, where the
// down stairs can be walked to when the stairs stand apart; the view holds the leader.
TEST_F(DungeonGeneratorTest, AFullCentrePieceSendsThePartyOutwardOrOntoTheDownStairs) {
  struct Case {
    const char* what;
    bool spots, fullArms;
  };
  const Case cases[] = {
      {"stairs placed", true, false}, {"no stairs", false, false}, {"free blocks only below the spots", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PackOptions o;
    o.spots = c.spots;
    o.fullCentre = true;
    o.wallBelowSpots = true;
    o.fullArms = c.fullArms;
    WritePack(o);
    for (int s = 0; s < 3; ++s) {
      CharacterTable[s].x = 3;
      CharacterTable[s].y = 500;  // the previous floor's cells
    }
    ASSERT_EQ(Enter(0, 1, 0, {4}), 1);
    ASSERT_EQ(MapPartsWidth, 3);  // arms at pieces 0 and 2, the full centre piece 1
    for (int s = 0; s < 3; ++s) {
      const int x = CharacterTable[s].x, y = CharacterTable[s].y;
      SCOPED_TRACE(s);
      ASSERT_TRUE(x >= 18 && x < 18 + 64 * 3 && y >= 14 && y < 14 + 64) << x << "," << y;
      EXPECT_EQ(GetMapAttr(x, y), 0);
      EXPECT_TRUE(x < 82 || x >= 146);  // off the centre piece
      for (int t = 0; t < s; ++t) EXPECT_FALSE(x == CharacterTable[t].x && y == CharacterTable[t].y);
    }
    if (c.spots && !c.fullArms) {
      // the stairs in different arms: the party in the down stairs' arm, on its opening next to
      // the centre piece (rows 7 and 8), the leader in the next ring of blocks, by rows
      ASSERT_NE(FloorState.downStairsX < 82, FloorState.upStairsX < 82);
      const int opening = FloorState.downStairsX < 82 ? 80 : 148;
      const int inner = FloorState.downStairsX < 82 ? 76 : 152;
      EXPECT_EQ(CharacterTable[2].x, opening);
      EXPECT_EQ(CharacterTable[2].y, 14 + 28 + 3);
      EXPECT_EQ(CharacterTable[1].x, opening);
      EXPECT_EQ(CharacterTable[1].y, 14 + 32 + 3);
      EXPECT_EQ(LeaderX(), inner);
      EXPECT_EQ(LeaderY(), 14 + 4 + 3);
      EXPECT_TRUE(Reachable(LeaderX(), LeaderY()).count({FloorState.downStairsX, FloorState.downStairsY}));
    }
    if (!c.spots) {
      // the arms' openings next to the centre piece, its rows 7 and 8, by rows
      EXPECT_EQ(CharacterTable[2].x, 80);
      EXPECT_EQ(CharacterTable[2].y, 14 + 28 + 3);
      EXPECT_EQ(CharacterTable[1].x, 148);
      EXPECT_EQ(LeaderX(), 80);
      EXPECT_EQ(LeaderY(), 14 + 32 + 3);
    }
    EXPECT_EQ(DungeonView.scrollX, LeaderX() - 18);
    EXPECT_EQ(DungeonView.scrollY, LeaderY() - 15);
  }
}

// Enters floor 2 of dungeon 0 by each of the three travels, from floors 0, 1 and 3,
// on 40 seeds each; fault names what is wrong with the floor built ("" none). Expects no
// fault, naming the first.
void EachFloorOverSeeds(const std::function<std::string(uint32_t seed)>& fault) {
  int failed = 0;
  std::string first;
  for (int travel = 0; travel < 3; ++travel)
    for (uint32_t seed = 0; seed < 40; ++seed) {
      TransitionRequest = {};
      TransitionRequest.aux1 = 2;
      FloorState.dungeon = 0;
      FloorState.floor = travel == 0 ? 0 : travel == 1 ? 1 : 3;
      platform::headless::SetTime(seed * 2654435761u + 1);
      SetGameMode(7);
      ASSERT_EQ(EnterDungeonFloor(travel), 1);
      const std::string f = fault(seed);
      if (!f.empty() && failed++ == 0) first = "travel " + std::to_string(travel) + " seed " + std::to_string(seed) + ": " + f;
    }
  EXPECT_EQ(failed, 0) << "of " << 3 * 40 << " floors; the first: " << first;
}

// A piece set whose stairs leave too few free blocks below them for the party, each piece with a
// room walled off where the free cells nearest the centre piece lie. After the builder's fallback
// every member stands on its own free cell from which both stairs can be walked to.
TEST_F(DungeonGeneratorTest, APartyPlacedAwayFromTheStairsCanWalkToThem) {
  platform::SetRandomModLog(nullptr);
  PackOptions o;
  o.where = Spots::AboveWalls;
  o.room = true;
  WritePack(o);
  EachFloorOverSeeds([](uint32_t seed) {
    std::string fault;
    EXPECT_EQ(FloorState.floor, 2);
    const int dx = FloorState.downStairsX, dy = FloorState.downStairsY;
    const int ux = FloorState.upStairsX, uy = FloorState.upStairsY;
    EXPECT_TRUE(dx >= 18 && ux >= 18) << "stairs not placed, seed " << seed;
    if (dx < 18 || ux < 18) return std::string("stairs not placed");
    std::set<std::pair<int, int>> cells;
    for (int s = 0; s < 3 && fault.empty(); ++s) {
      const int x = CharacterTable[s].x, y = CharacterTable[s].y;
      const auto reach = Reachable(x, y);
      const std::string at = "member " + std::to_string(s) + " at " + std::to_string(x) + "," + std::to_string(y);
      if (GetMapAttr(x, y) != 0) fault = at + " on attribute " + std::to_string(GetMapAttr(x, y));
      else if (!cells.insert({x, y}).second) fault = at + " shares its cell";
      else if (!reach.count({dx, dy})) fault = at + " cannot walk to the down stairs";
      else if (!reach.count({ux, uy})) fault = at + " cannot walk to the up stairs";
    }
    if (fault.empty() && DungeonView.scrollX != LeaderX() - 18) fault = "the view is not on the leader";
    return fault;
  });
}

// The block from which a step up, up-left or up-right takes the stairs at (sx, sy), among the
// blocks walked to (top-left cells), as the step test judges it; none gives (-1, -1).
std::pair<int, int> StepOntoStairs(const std::set<std::pair<int, int>>& walked, int sx, int sy) {
  for (int side : {0, -1, 1}) {
    const int bx = sx + 4 * side, by = sy + 4;
    const uint8_t stand = GetMapAttr(bx + 2, by + 2);
    if (!walked.count({bx, by}) || (stand != 0 && stand != 0x80)) continue;  // floor or a trap
    // a diagonal step cuts no corner: the block below the stairs and the one beside them
    if (side != 0 && ((GetMapAttr(sx + 2, by + 2) & 0x05) || (GetMapAttr(bx + 2, sy + 2) & 0x05))) continue;
    return {bx, by};
  }
  return {-1, -1};
}

// Piece sets with some stairs spots where no step can take stairs (in the last row of blocks,
// right above a wall, on the walled filler): those are passed over, and on every floor both
// stairs are taken by a step from a block the party can walk to.
TEST_F(DungeonGeneratorTest, BothStairsCanBeTakenByAStepFromWhereThePartyWalks) {
  struct Case {
    const char* what;
    Spots where;
  };
  const Case cases[] = {{"a spot in the last row of blocks", Spots::InsideAndLastRow},
                        {"a spot right above a wall", Spots::InsideAndAboveWall},
                        {"spots on the filler", Spots::InsideAndOnFiller}};
  platform::SetRandomModLog(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PackOptions o;
    o.where = c.where;
    WritePack(o);
    EachFloorOverSeeds([](uint32_t) {
      const int dx = FloorState.downStairsX, dy = FloorState.downStairsY;
      const int ux = FloorState.upStairsX, uy = FloorState.upStairsY;
      if (dx < 18 || ux < 18) return std::string("stairs not placed");
      const auto walked = Reachable(LeaderX(), LeaderY());
      if (StepOntoStairs(walked, dx, dy).first < 0) return std::string("no step takes the down stairs");
      if (StepOntoStairs(walked, ux, uy).first < 0) return std::string("no step takes the up stairs");
      return std::string();
    });
  }
}

// Taking the stairs builds the next floor on a fresh view state: the pixel offsets, scroll flags
// and camera scroll of the floor left go, while the weather and its picture stay as they were.
TEST_F(DungeonGeneratorTest, TheNextFloorStartsAFreshViewAndKeepsTheWeather) {
  folder.Write("grpdata.pac", PackWriter()
                                  .AddEntry("dmoji.bmp", SmallFont())
                                  .AddEntry("grp005.bmp", MakeBmp8(64, 64, std::vector<uint8_t>(64 * 64, 3), DistinctPalette()))
                                  .Build());
  ASSERT_EQ(Enter(0, 1, 0, {4}), 1);
  StartWeather(2);
  const uint16_t* picture = Pixels16(WeatherState.picture);
  ASSERT_NE(picture, nullptr);
  DungeonViewRecord& v = DungeonView;
  v.pixelX = 8;
  v.pixelY = -8;
  v.scrollFlags = 5;
  v.cameraActive = 1;
  v.cameraDx = 32;
  v.cameraAccX = 8;
  v.edgeRedraw = 1;
  platform::headless::SetTime(77);
  ASSERT_EQ(EnterDungeonFloor(1), 1);
  EXPECT_EQ(FloorState.floor, 2);
  EXPECT_EQ((std::vector<int>{v.pixelX, v.pixelY, static_cast<int>(v.scrollFlags), static_cast<int>(v.cameraActive),
                              v.cameraDx, v.cameraAccX, static_cast<int>(v.edgeRedraw), v.ringX, v.ringY}),
            (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(WeatherState.on, 1u);
  EXPECT_EQ(WeatherState.kind, 2u);
  EXPECT_EQ(Pixels16(WeatherState.picture), picture);
  ClearWeather();
}

// Floor arithmetic over travel, direction and entry mode; the exits with their requests.
TEST_F(DungeonGeneratorTest, FloorsCountByDirectionAndLeaveThroughTheExits) {
  struct Case {
    int dungeon, entryMode, choice, travel;  // travel after the first entry
    int floorAfterEntry, answer, floorAfter, mode, map, x, y;
  };
  const Case cases[] = {
      {0, 0, 3, 1, 3, 0, 4, 4, 1, 10, 12},   // down to the lower exit's floor
      {0, 0, 1, 2, 1, 2, 0, 3, 1, 20, 22},   // up from floor 1
      {0, 0, 2, 2, 2, 1, 1, 7, 0, 0, 0},
      {0, 1, 1, 1, 3, 0, 4, 4, 1, 10, 12},   // entry mode: choice 1 is the last floor
      {0, 1, 5, 1, 1, 1, 2, 7, 0, 0, 0},     // entry mode: any other choice floor 1
      {1, 0, 1, 1, 1, 2, 0, 3, 1, 20, 22},   // direction 1: down counts to floor - 1
      {1, 0, 3, 2, 3, 0, 4, 4, 1, 10, 12},
      {0, 0, 6, 1, 6, 1, 7, 7, 0, 0, 0},     // past the last floor: built
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dungeon << " " << c.entryMode << " " << c.choice << " " << c.travel);
    SetDungeonEntryMode(c.entryMode);
    SetGameMode(7);
    ScenarioVars[12] = 7;
    ASSERT_EQ(Enter(c.dungeon, c.choice, 0), 1);
    EXPECT_EQ(FloorState.floor, c.floorAfterEntry);
    EXPECT_EQ(FloorState.exitMap, 1);
    TransitionRequest.kind = 0;
    EXPECT_EQ(EnterDungeonFloor(c.travel), c.answer);
    EXPECT_EQ(FloorState.floor, c.floorAfter);
    EXPECT_EQ(GetGameMode(), static_cast<uint32_t>(c.mode));
    if (c.answer != 1) {
      EXPECT_EQ(TransitionRequest.kind, 1u);
      EXPECT_EQ(TransitionRequest.number, static_cast<uint32_t>(c.map));
      EXPECT_EQ(TransitionRequest.x, static_cast<uint32_t>(c.x));
      EXPECT_EQ(TransitionRequest.y, static_cast<uint32_t>(c.y));
      EXPECT_EQ(GetSceneState(), 0);
    }
  }
}

TEST_F(DungeonGeneratorTest, StoryVariableTwelveFollowsTheExitsOfItsDungeons) {
  std::vector<DungeonRecord> rows(32, Record(0));
  folder.Write("DAT/Dungeon.dat", DungeonFile(rows));
  ASSERT_EQ(LoadDungeonTable(), 1);
  struct Case {
    int dungeon, choice, travel, value;
  };
  const Case cases[] = {{20, 1, 2, 1}, {31, 1, 2, 1}, {19, 3, 1, 0}, {30, 3, 1, 0}, {5, 1, 2, 7}, {5, 3, 1, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dungeon);
    ScenarioVars[12] = 7;
    ASSERT_EQ(Enter(c.dungeon, c.choice, 0), 1);
    EnterDungeonFloor(c.travel);
    EXPECT_EQ(ScenarioVars[12], static_cast<uint32_t>(c.value));
  }
}

// Which stairs the party arrives below: 8 rows by three travels.
TEST_F(DungeonGeneratorTest, PartyArrivesBelowTheStairsOfItsTable) {
  struct Row {
    int entryMode, direction, aux;
    const char* stairs;  // travel 0, 1, 2
  };
  const Row rows[] = {{0, 0, 0, "UUD"}, {0, 0, 1, "DUD"}, {0, 1, 0, "DUD"}, {0, 1, 1, "UUD"},
                      {1, 2, 0, "DDU"}, {1, 2, 1, "UUD"}, {1, 1, 0, "UDU"}, {1, 1, 1, "DDD"}};
  for (const Row& r : rows)
    for (int travel = 0; travel < 3; ++travel) {
      SCOPED_TRACE(testing::Message() << r.entryMode << r.direction << r.aux << travel);
      ASSERT_EQ(Enter(0, 1, 0, {4}), 1);
      SetDungeonEntryMode(r.entryMode);
      int x = 0, y = 0;
      PlacePartyAtStairs(r.direction, r.aux, travel, &x, &y);
      const bool up = r.stairs[travel] == 'U';
      const int sx = up ? FloorState.upStairsX : FloorState.downStairsX;
      const int sy = (up ? FloorState.upStairsY : FloorState.downStairsY) + 4;
      EXPECT_EQ(x, sx);
      EXPECT_EQ(y, sy);
      EXPECT_EQ(LeaderX(), sx + 2);
      EXPECT_EQ(LeaderY(), sy + 3);
      EXPECT_EQ(CharacterTable[1].x, sx + 6);  // right
      EXPECT_EQ(CharacterTable[2].x, sx - 2);  // left
      SetDungeonEntryMode(0);
    }
}

TEST_F(DungeonGeneratorTest, BlockedCandidatesMoveMembersFurtherDown) {
  ASSERT_EQ(Enter(0, 1, 0, {4}), 1);
  const int sx = FloorState.upStairsX, sy = FloorState.upStairsY + 4;
  // wall the left candidate
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) FloorMap.attributes[static_cast<size_t>(sy + j) * FloorMap.width + sx - 4 + i] = 1;
  int x, y;
  PlacePartyAtStairs(0, 0, 0, &x, &y);
  EXPECT_EQ(CharacterTable[2].x, sx + 6);  // right
  EXPECT_EQ(CharacterTable[1].x, sx + 2);  // centre
  EXPECT_EQ(CharacterTable[0].x, sx + 2);
  EXPECT_EQ(CharacterTable[0].y, sy + 7);  // one block further down
  // an unknown direction puts everyone on the centre piece
  PlacePartyAtStairs(3, 0, 0, &x, &y);
  EXPECT_GE(LeaderX(), 82);
  EXPECT_LT(LeaderX(), 146);
}

// Gold by floor band with the draws at their ends.
TEST_F(DungeonGeneratorTest, GoldRangesByFloorBand) {
  struct Case {
    int dungeon, floor, mod1, mod2, min, max;
  };
  const Case cases[] = {{1, 1, 30, 10, 10, 48},    {0, 5, 25, 10, 5, 29},      {2, 6, 130, 15, 40, 197},
                        {1, 11, 205, 20, 55, 278}, {1, 16, 380, 25, 105, 508}, {0, 20, 400, 25, 100, 499}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.floor);
    FloorState.dungeon = c.dungeon;
    FloorState.floor = c.floor;
    MapPartsWidth = MapPartsHeight = 1;
    MapData64[0][0] = 1;
    MapSize = {100, 100};
    AllocDungeonMap(100, 100);
    for (int end = 0; end < 2; ++end) {
      for (auto& t : TreasureChest) t = {};
      draws.clear();
      const int a = end ? c.mod1 - 1 : 0, b = end ? c.mod2 - 1 : 0;
      platform::ScriptRandomMod({0, a, b, 0, 0, 0, 0});
      SetTreasures(1);
      ASSERT_GE(draws.size(), 3u);
      EXPECT_EQ(draws[1], c.mod1);
      EXPECT_EQ(draws[2], c.mod2);
      EXPECT_EQ(TreasureChest[0].gold, end ? c.max : c.min);
    }
  }
}

TEST_F(DungeonGeneratorTest, BadInputIsReportedAndSkipped) {
  // dungeon 200: back to the map the party came from
  SetGameMode(6);
  EXPECT_EQ(Enter(200, 1, 0), 2);
  EXPECT_EQ(TransitionRequest.kind, 1u);
  EXPECT_EQ(TransitionRequest.number, 9u);
  EXPECT_EQ(GetGameMode(), 3u);

  struct Case {
    const char* what;
    PackOptions o;
  };
  PackOptions noFiller, noChips, missing, big, small;
  noFiller.filler = false;
  noChips.chips = false;
  missing.missingMask = 5;
  big.bigPiece = true;
  small.fillerSide = 32;
  const Case cases[] = {{"no filler", noFiller}, {"no chips", noChips}, {"missing piece", missing},
                        {"80x70 piece", big}, {"32x32 filler", small}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WritePack(c.o);
    ASSERT_EQ(Enter(0, 1, 0, {4, 0}), 1);
    EXPECT_EQ(MapSize.width, 228);
    if (c.o.missingMask == 5) { EXPECT_EQ(Chip(82 + 32, 14 + 32), 0); }  // not pasted
    if (c.o.bigPiece) {
      EXPECT_EQ(Chip(82 + 5, 14 + 5), 16 * 5);  // the centre piece is whole
      EXPECT_EQ(Chip(20, 14 + 64), 255);           // the strip below stays
    }
  }
  // the fixed map is missing: the upper exit
  EXPECT_EQ(Enter(2, 1, 0), 2);
  EXPECT_EQ(TransitionRequest.number, 1u);
  EXPECT_EQ(TransitionRequest.x, 20u);

  // a variation count of 0 builds floors of variation 0
  WritePack({});
  folder.Write("DAT/Dungeon.dat", DungeonFile({Record(0, 0)}));
  ASSERT_EQ(LoadDungeonTable(), 1);
  ASSERT_EQ(Enter(0, 1, 0, {4, 0}), 1);
  EXPECT_EQ(draws[1], 1);
  EXPECT_EQ(FloorState.variation, 0);
  EXPECT_EQ(Chip(82 + 32, 14 + 32), 16 * 5);
}

TEST_F(DungeonGeneratorTest, FixedMapPlacesThePartyAndThirtyTwoMonsters) {
  PackOptions o;
  o.fixedMap = true;
  WritePack(o);
  FloorState.monsterMax = 0;
  ASSERT_EQ(Enter(2, 1, 1), 1);
  EXPECT_EQ(MapSize.width, 302);
  EXPECT_EQ(MapPartsWidth, 4);
  EXPECT_EQ(MapPartsHeight, 4);
  EXPECT_EQ(LeaderX(), 24);
  EXPECT_EQ(LeaderY(), 257);
  EXPECT_EQ(GetFloorMonsterRequest(), 32);
  for (const auto& c : TreasureChest) EXPECT_EQ(c.state, 0);
  EXPECT_EQ(DungeonView.revealAll, 1);
}

TEST_F(DungeonGeneratorTest, APieceWithoutFreeBlocksGivesUpItsSearches) {
  MapPartsWidth = MapPartsHeight = 1;
  MapData64[0][0] = 1;
  MapSize = {100, 100};
  AllocDungeonMap(100, 100);
  std::memset(FloorMap.attributes, 1, FloorMap.cells);
  FloorState.dungeon = 0;
  FloorState.floor = 1;
  SetTreasures(2);
  SetTraps(1);
  for (const auto& c : TreasureChest) EXPECT_EQ(c.state, 0);
  for (const auto& t : FloorTrap) EXPECT_EQ(t.state, 0);
  EXPECT_EQ(SetStairs(), 0);
}

TEST_F(DungeonGeneratorTest, SeedSweepBuildsValidFloors) {
  const char* full = std::getenv("KT_LONG_SWEEP");
  const uint32_t seeds = full ? 10000 : 150;
  platform::SetRandomModLog(nullptr);
  ChestTally tally;
  timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  for (int d = 0; d < 2; ++d)
    for (int travel = 0; travel < 3; ++travel)
      for (uint32_t seed = 0; seed < seeds; ++seed) {
        TransitionRequest = {};
        TransitionRequest.number = static_cast<uint32_t>(d);
        TransitionRequest.aux1 = 2;
        FloorState.dungeon = d;
        FloorState.floor = 2;
        platform::headless::SetTime(seed * 2654435761u);
        SetGameMode(7);
        int answer;
        if (travel == 0) {
          answer = EnterDungeonFloor(0);
        } else {
          FloorState.floor = (travel == 1) == (d == 0) ? 1 : 3;
          answer = EnterDungeonFloor(travel);
        }
        ASSERT_EQ(answer, 1) << seed;
        ASSERT_TRUE(IsValidFloor(&tally)) << "dungeon " << d << " travel " << travel << " seed " << seed;
      }
  clock_gettime(CLOCK_MONOTONIC, &t1);
  const double s = (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) * 1e-9;
  std::printf("seed sweep: %u seeds x 2 dungeons x 3 travels in %.2f s\n", seeds, s);
  ASSERT_GT(tally.chests, 0);
  const double share = static_cast<double>(tally.gold) / tally.chests;
  EXPECT_GT(share, 0.14);
  EXPECT_LT(share, 0.28);
}

}  // namespace
}  // namespace kt::test
