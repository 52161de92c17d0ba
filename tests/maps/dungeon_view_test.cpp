/*
 * Checks the dungeon view's path search over blocks and the handover of a field map to the view
 * for a battle. The path tests build a floor with Open, then let FindPathStep or
 * BuildPathDistanceMap fill the shared path grid; TracePathSteps only reads the grid the last
 * build left, so a build has to come before it. The handover tests fill EventMap, call
 * EnterEventMapBattle, and follow which record holds each buffer afterwards. The map, view,
 * character and sprite records are global, so each fixture puts back what its tests changed.
 */
#include "maps/dungeon_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "maps/event_map.h"
#include "maps/field_render.h"
#include "maps/minimap.h"
#include "tests/maps/dungeon_fixture.h"

namespace kt::test {
namespace {

class PathSearchTest : public DungeonViewFixture {
 protected:
  // An open floor of gw x gh blocks; walls at the listed blocks' top-left cells.
  void Open(int gw, int gh, const std::vector<std::pair<int, int>>& walls = {}) {
    MapLayers m = MapLayers::Blank(4 * gw, 4 * gh);
    // One marked cell blocks its whole 4 x 4 block. Block (8, 5) on a floor 12 blocks wide is cell
    // (32, 20), at index 20 * 48 + 32 = 992.
    for (const auto& [x, y] : walls) m.attributes[static_cast<size_t>(4 * y) * m.width + 4 * x] = 0x01;
    Load(m);
  }
  // The grid holds one byte per block, so a row is a quarter of the map's width in cells.
  static uint8_t GridAt(int x, int y) { return DungeonView.pathGrid[static_cast<size_t>(y) * (MapSize.width / 4) + x]; }
};

TEST_F(PathSearchTest, ALimitOf200ReachesAGoal200StepsAwayAndNotOne201Away) {
  // The floor needs 102 rows so that (100, 101) is a real block: it is then refused for its 201
  // steps and not for lying outside the grid.
  Open(101, 102);
  EXPECT_EQ(FindPathStep(nullptr, 0, 0, 100, 100, 200), 2);
  EXPECT_EQ(BuildPathDistanceMap(0, 0, 100, 100, 200), 1);
  // A reached block holds 254 less its steps from the start, here 54; a blocked one holds 1.
  EXPECT_EQ(GridAt(100, 100), 254 - 200);
  EXPECT_EQ(FindPathStep(nullptr, 0, 0, 100, 101, 200), -1);
  // The limit is taken as a byte.
  EXPECT_EQ(FindPathStep(nullptr, 0, 0, 100, 100, 200 + 256), 2);
}

TEST_F(PathSearchTest, EqualWaysPreferLeftThenRightThenUpThenDown) {
  Open(12, 12);
  // Steps are numbered 0 up, 2 right, 4 down and 6 left. Goal (6, 6) is as near by going right as
  // by going down, and right wins; a goal equal to the start gives -1, as there is no step to
  // take.
  const struct {
    int gx, gy, step;
  } cases[] = {{6, 6, 2}, {4, 6, 6}, {6, 4, 2}, {4, 4, 6}, {5, 7, 4}, {5, 3, 0}, {7, 5, 2}, {3, 5, 6}, {5, 5, -1}};
  for (const auto& c : cases) EXPECT_EQ(FindPathStep(nullptr, 5, 5, c.gx, c.gy, 200), c.step) << c.gx << "," << c.gy;
}

TEST_F(PathSearchTest, ABlockedGoalIsReachedAndTheTraceClimbsOutOfIt) {
  Open(12, 12, {{8, 5}});
  EXPECT_EQ(BuildPathDistanceMap(5, 5, 8, 5, 200), 1);
  // The goal keeps its wall mark of 1 instead of 254 - 3 = 251, so the trace cannot count on a
  // distance in the block it starts from.
  EXPECT_EQ(GridAt(8, 5), 1);
  uint8_t buffer[19];
  EXPECT_EQ(TracePathSteps(buffer, 8, 5, 8), 1);
  EXPECT_EQ(buffer[0], 2);
  // The three steps right are followed by 255 as the end mark, while byte 18 holds the number of
  // steps.
  EXPECT_EQ(buffer[1], 2);
  EXPECT_EQ(buffer[2], 2);
  EXPECT_EQ(buffer[3], 255);
  EXPECT_EQ(buffer[17], 0);
  EXPECT_EQ(buffer[18], 3);
  EXPECT_EQ(FindPathStep(nullptr, 5, 5, 8, 5, 200), 2);
}

TEST_F(PathSearchTest, WallsMonstersChestsAndSetTrapsBlockButStartAndGoalAreCleared) {
  // A corridor one block high along row 1 from (0, 1) to (9, 1).
  std::vector<std::pair<int, int>> walls;
  // Walls above and below leave row 1 as the only way, so a single blocked block in it cuts the
  // start off from the goal.
  for (int x = 0; x < 10; ++x) walls.push_back({x, 0}), walls.push_back({x, 2});
  Open(10, 3, walls);
  EXPECT_EQ(FindPathStep(nullptr, 0, 1, 9, 1, 200), 2);
  Monsters[0] = {};
  Monsters[0].active = 1;
  // Cell (22, 7) is not the corner of its block: 22 / 4 = 5 and 7 / 4 = 1 with the remainders
  // dropped, so any cell of block (5, 1) blocks it.
  Monsters[0].x = 4 * 5 + 2;
  Monsters[0].y = 4 * 1 + 3;
  EXPECT_EQ(FindPathStep(nullptr, 0, 1, 9, 1, 200), -1);
  // A monster standing on the start or the goal does not count.
  EXPECT_EQ(FindPathStep(nullptr, 5, 1, 9, 1, 200), 2);
  Monsters[0].active = 0;
  // Cell (14, 7) falls in block (3, 1), again inside the corridor.
  FloorTrap[0] = {1, 1, 4 * 3 + 2, 4 * 1 + 3, 0};
  EXPECT_EQ(FindPathStep(nullptr, 0, 1, 9, 1, 200), -1);
  FloorTrap[0].state = 2;  // sprung: no longer in the way
  EXPECT_EQ(FindPathStep(nullptr, 0, 1, 9, 1, 200), 2);
  // A chest at cell (20, 17) marks block (5, 4).
  Open(10, 10);
  TreasureChest[0] = {1, 20, 17, 0, 0, -1, -1};
  // The goal is the start's neighbour, yet the chest's block further off must be marked as well.
  EXPECT_EQ(BuildPathDistanceMap(0, 0, 1, 0, 200), 1);
  EXPECT_EQ(GridAt(5, 4), 1);
}

TEST_F(PathSearchTest, BlocksOutsideTheGridAndAMissingGridAnswerNoStep) {
  Open(10, 10);
  // Start and goal are each tried just past an edge: valid blocks run from 0 to 9 on both axes.
  const struct {
    int sx, sy, gx, gy;
  } cases[] = {{-1, 0, 3, 3}, {0, 0, 10, 3}, {0, 0, 3, -1}, {0, 10, 3, 3}, {0, 0, 1000, 1000}};
  for (const auto& c : cases) {
    EXPECT_EQ(FindPathStep(nullptr, c.sx, c.sy, c.gx, c.gy, 200), -1);
    EXPECT_EQ(BuildPathDistanceMap(c.sx, c.sy, c.gx, c.gy, 200), 0);
  }
  uint8_t buffer[19];
  EXPECT_EQ(TracePathSteps(buffer, 10, 0, 8), 0);
  EXPECT_EQ(buffer[18], 0);
  std::free(DungeonView.pathGrid);
  // The pointer is cleared along with the free, both to set up the case of no grid and so that
  // nothing later touches the freed buffer.
  DungeonView.pathGrid = nullptr;
  EXPECT_EQ(FindPathStep(nullptr, 0, 0, 3, 3, 200), -1);
  EXPECT_EQ(TracePathSteps(buffer, 3, 3, 8), 0);
}

TEST_F(PathSearchTest, TheTraceWritesAtMostSixteenStepsAndCountsThem) {
  Open(40, 4);
  EXPECT_EQ(BuildPathDistanceMap(0, 0, 30, 0, 200), 1);
  uint8_t buffer[19];
  // The filler 7 shows which bytes the trace leaves alone, as it is neither a step used here nor
  // the end mark.
  std::fill(std::begin(buffer), std::end(buffer), 7);
  EXPECT_EQ(TracePathSteps(buffer, 30, 0, 40), 0);  // 30 steps: the start is not reached in 16
  for (int i = 0; i < 16; ++i) EXPECT_EQ(buffer[i], 2);
  // A full trace has no room for an end mark: byte 16 is untouched, so a reader has to go by the
  // count in byte 18.
  EXPECT_EQ(buffer[16], 7);
  EXPECT_EQ(buffer[17], 0);
  EXPECT_EQ(buffer[18], 16);
  // The same grid serves a second goal on the way, 3 steps from the start, without another build.
  EXPECT_EQ(TracePathSteps(buffer, 3, 0, 8), 1);
  EXPECT_EQ(buffer[18], 3);
  EXPECT_EQ(buffer[3], 255);
}

TEST_F(PathSearchTest, PieceQueriesAnswerMinusOneOutsideTheGrid) {
  MapPartsWidth = 3;
  MapPartsHeight = 2;
  // The piece table is indexed by column first, then row.
  MapData64[2][1] = 9;
  const struct {
    // Piece number 0 is a valid answer inside the grid, which is why -1 stands for outside.
    int px, py, answer;
  } cases[] = {{2, 1, 9}, {0, 0, 0}, {-1, 0, -1}, {0, -1, -1}, {3, 0, -1}, {0, 2, -1}, {40, 40, -1}};
  for (const auto& c : cases) EXPECT_EQ(GetMapPartsNo(c.px, c.py), c.answer) << c.px << "," << c.py;
  int w = 0, h = 0;
  GetMapPartsSize(&w, &h);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
}

// The field map handed to the view for a scripted battle, and back.
class HandOverTest : public DungeonViewFixture {
 protected:
  void SetUp() override {
    DungeonViewFixture::SetUp();
    SetGameMode(4);
    MapLayers m = Dungeon(60, 40);
    MapSize = {60, 40};
    // Each layer gets a heap buffer of its own, because the battle takes over the pointers and a
    // vector's storage cannot be given away.
    auto copy = [](const auto& v) {
      using T = typename std::decay_t<decltype(v)>::value_type;
      T* p = static_cast<T*>(std::calloc(v.size(), sizeof(T)));
      std::memcpy(p, v.data(), v.size() * sizeof(T));
      return p;
    };
    EventMap.chips = copy(m.chips);
    EventMap.objects = copy(m.objects);
    EventMap.attributes = copy(m.attributes);
    EventMap.events = copy(m.events);
    ASSERT_EQ(LoadPackImage("mapdata.pac", "tiles.bmp", &EventMap.tileSheet), 1);
    ASSERT_GT(SPR_LoadMsa("mapdata.pac", "obj.msa", kMapObjectAnimeSlot, 4192), 0);
    FieldScroll = {30, 21, 0, 0, 0};
    FieldFade.r = FieldFade.g = FieldFade.b = 100;
    for (auto& r : CharacterTable) r = {};
    CharacterTable[0].present = 1;
    CharacterTable[0].x = 10;
    CharacterTable[0].y = 7;
    CharacterTable[9].present = 1;
    CharacterTable[9].x = 41;
    CharacterTable[9].y = 30;
    CharacterTable[12].x = 41;  // not present: unchanged
    CharacterTable[12].y = 30;
    FieldParty[0] = {1, 0, 0};
  }
  void TearDown() override {
    FreeEventMap();
    for (auto& r : CharacterTable) r = {};
    // The fade and the transparent chip are global and were changed by these tests, so later tests
    // would inherit them.
    FieldFade = {128, 128, 128, 32, 128, 128, 128, 128, 128, 128, 1, 0};
    TransparentChip = 1;
    DungeonViewFixture::TearDown();
  }
};

TEST_F(HandOverTest, TheBattleTakesTheFieldsLayersUnitsAndPicturesAndTakeMapLayersHandsThemBack) {
  // Keeping the old pointers lets the test tell a moved buffer from a copied one.
  uint16_t* chips = EventMap.chips;
  uint8_t* attributes = EventMap.attributes;
  uint8_t* sheet = EventMap.tileSheet.pixels;
  EnterEventMapBattle();
  EXPECT_EQ(GetGameMode(), 7u);
  EXPECT_EQ(EventBattleFlag, 1u);
  EXPECT_EQ(EventMap.chips, nullptr);
  EXPECT_EQ(EventMap.ring, nullptr);
  EXPECT_EQ(FloorMap.chips, chips);
  EXPECT_EQ(FloorMap.width, 60);
  EXPECT_EQ(FloorMap.cells, 2400u);
  EXPECT_EQ(DungeonView.tileSheet.pixels, sheet);
  EXPECT_EQ(DungeonView.drawMode, 1u);
  // Half-cells to cells: (10, 7) stands at (6, 4); the scroll likewise.
  EXPECT_EQ(CharacterTable[0].x, 6);
  // Half-cell n becomes cell n / 2 + 1 with the remainder dropped: 7 gives 4, 41 gives 21, and the
  // scroll (30, 21) gives (16, 11).
  EXPECT_EQ(CharacterTable[0].y, 4);
  EXPECT_EQ(CharacterTable[9].x, 21);
  EXPECT_EQ(CharacterTable[9].y, 16);
  EXPECT_EQ(CharacterTable[12].x, 41);
  EXPECT_EQ(DungeonView.scrollX, 16);
  EXPECT_EQ(DungeonView.scrollY, 11);
  EXPECT_NE(DungeonView.ring, nullptr);
  // 60 x 40 cells make 15 x 10 blocks, one byte each.
  EXPECT_EQ(DungeonView.pathGridSize, 150u);
  EXPECT_EQ(GetDungeonNo(), 1);
  EXPECT_EQ(GetDungeonFloor(), -1);
  EXPECT_EQ(DungeonView.viewRect.left, 32);
  EXPECT_EQ(DungeonView.minimapMode, 1);
  // The view draws the field's map at the converted scroll.
  ApplyMapTint();
  EXPECT_NE(Window(Present()), std::vector<uint16_t>(576 * 448, 0x1234));

  uint16_t *c = nullptr, *o = nullptr, *e = nullptr;
  uint8_t* a = nullptr;
  TakeMapLayers(&c, &o, &a, &e);
  EXPECT_EQ(c, chips);
  EXPECT_EQ(a, attributes);
  EXPECT_EQ(FloorMap.chips, nullptr);
  EXPECT_EQ(FloorMap.attributes, nullptr);
  // FloorMap has let go of the layers, so they go back into EventMap for TearDown to free.
  EventMap.chips = c;
  EventMap.objects = o;
  EventMap.attributes = a;
  EventMap.events = e;
  int x = 0, y = 0;
  GetViewScroll(&x, &y);
  EXPECT_EQ(x, 16);
  EXPECT_EQ(y, 11);
  RestoreFieldGraphics();
  EXPECT_EQ(EventMap.tileSheet.pixels, sheet);
  EXPECT_EQ(DungeonView.tileSheet.pixels, nullptr);
}

TEST_F(HandOverTest, AFieldBackgroundSelectsDrawModeThree) {
  PackWriter pack;
  pack.AddEntry("tiles.bmp", NumberedTiles(128, 64)).AddEntry("obj.bmp", ObjectPicture());
  pack.AddEntry("obj.msa", ObjectAnimations()).AddEntry("bg02.bmp", NumberedTiles(704, 480));
  folder.Write("mapdata.pac", pack.Build());
  // The arguments pick bg02.bmp, the scroll factor 4 and the transparent chip 9, which the view
  // must show after the handover.
  LoadParallaxBackground(2, 4, 9);
  EnterEventMapBattle();
  EXPECT_EQ(DungeonView.drawMode, 3u);
  EXPECT_EQ(DungeonView.transparentChip, 9);
  EXPECT_EQ(DungeonView.bgScrollFactor, 4);
  EXPECT_NE(DungeonView.background.pixels, nullptr);
  uint16_t mode = 0;
  ImageRecord sheet = {}, objects = {}, background = {};
  uint16_t factor = 0, chip = 0;
  HandOverMapGraphics(&sheet, &objects, &background, &mode, &factor, &chip);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(chip, 9);
  EXPECT_EQ(DungeonView.background.pixels, nullptr);
  // The pictures now belong to the caller, so the test has to free them.
  FreeImage(&sheet);
  FreeImage(&background);
}

TEST_F(HandOverTest, ResettingTheActorsEndsTheBattleOnTheMap) {
  EnterEventMapBattle();
  ASSERT_TRUE(DungeonView.animObjects[0].used);
  // Sprite 0 gets a map object animation and a position; the reset must drop the first and keep
  // the second.
  SPR_SetSpriteAnime(0, 100, 120, kMapObjectAnimeSlot, 1);
  SetDisplayMode(0);
  SetSceneState(12);
  ResetMapActors();
  for (const AnimatedMapObject& o : DungeonView.animObjects) EXPECT_FALSE(o.used);
  EXPECT_EQ(SprAnimes[kAnimatedMapObjectSprite].used, 0);
  EXPECT_EQ(GetDisplayMode(), -1);
  EXPECT_EQ(EventBattleFlag, 0u);
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_EQ(SprAnimes[0].dataSlot, 0);
  EXPECT_EQ(SprAnimes[0].animeNo, 0);
  EXPECT_EQ(SprAnimes[0].flags & kEndMask, kEndLoop);
  EXPECT_EQ(SprAnimes[0].x, 100);
  EXPECT_EQ(SprAnimes[0].y, 120);
}

TEST_F(HandOverTest, FreeingTheFloorReleasesEverything) {
  EnterEventMapBattle();
  // The layers were not taken back, so the floor still owns them. EventMap's pointers were cleared
  // by the handover, so TearDown does not free them again.
  FreeDungeonMap();
  EXPECT_EQ(DungeonView.ring, nullptr);
  EXPECT_EQ(DungeonView.pathGrid, nullptr);
  EXPECT_EQ(FloorMap.chips, nullptr);
  EXPECT_EQ(DungeonView.minimap[0].pixels, nullptr);
  EXPECT_EQ(DungeonView.minimap[1].pixels, nullptr);
  EXPECT_EQ(DungeonView.tileSheet.pixels, nullptr);
  EXPECT_EQ(SPR_GetAnimeCount(kMapObjectAnimeSlot), 0);
  for (const AnimatedMapObject& o : DungeonView.animObjects) EXPECT_FALSE(o.used);
}

TEST_F(PathSearchTest, TheDebugPanelWritesItsLines) {
  Open(10, 10);
  Surface* s = SystemWorkSurface;
  FillSurfaceRect(s, 0, 0, 640, 480, 0);
  ShowMapInfo(s, 100);
  const std::vector<uint16_t> f = Read();
  const uint16_t white = MakeColor(255, 255, 255);
  for (int line = 0; line < 6; ++line) {
    int lit = 0;
    for (int y = 100 + 8 * line; y < 108 + 8 * line; ++y)
      for (int x = 32; x < 300; ++x) lit += At(f, x, y) == white;
    EXPECT_GT(lit, 0) << line;
  }
  int above = 0;
  // Row 99 must stay black, so the panel starts no higher than the row it was given.
  for (int x = 0; x < 640; ++x) above += At(f, x, 99) != 0;
  EXPECT_EQ(above, 0);
}

}  // namespace
}  // namespace kt::test
