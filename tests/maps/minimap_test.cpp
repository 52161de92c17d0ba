/*
 * Checks the dungeon minimap and the floor caption on a small floor with known contents. The tests
 * move the leader, let UpdateReductionMap paint the piece it reaches into the view's first minimap
 * picture, and then inspect single pixels or compare what DrawReductionMap puts on the work
 * surface with stored pictures. The caption tests reuse the same floor and add a font. Map, party,
 * monsters, chests, scene state and view are shared globals, so the set-up fills them before
 * InitReductionMap, and tests undo the conditions they switch on.
 */
#include "maps/minimap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <malloc.h>
#include <functional>
#include <string>
#include <vector>

#include "engine/font.h"
#include "tests/maps/dungeon_fixture.h"
#include "tests/support/picture.h"

namespace kt::test {
namespace {

// Block attributes of the test floor (2 x 2 pieces): walls round each piece, two stairs, a chest
// and a trap mark, a diagonal of another attribute in piece (1, 0), open floor elsewhere.
uint8_t BlockAttr(int bx, int by) {
  // Positions are taken within the piece, so every piece gets the same layout except for the
  // diagonal in piece (1, 0).
  const int i = bx % 16, j = by % 16;
  if (i == 0 || j == 0 || i == 15 || j == 15) return 0x01;
  if (i == 4 && j == 4) return 0x10;
  if (i == 11 && j == 11) return 0x20;
  if (i == 6 && j == 9) return 0x40;
  if (i == 9 && j == 6) return 0x80;
  // Tested last, so walls and stairs on the diagonal keep their own attribute: block (21, 5) gives
  // 0x02, but block (20, 4) remains stairs.
  if (bx / 16 == 1 && by / 16 == 0 && i == j) return 0x02;
  return 0;
}

constexpr int kPieces = 2;
// The pieces start at column 18 and row 14, leaving a border round them; two pieces give 128 + 36
// = 164 by 128 + 28 = 156 cells.
constexpr int kW = 64 * kPieces + 36, kH = 64 * kPieces + 28;

// The cell where a unit stands in block (bx, by).
constexpr int CellX(int bx) { return 18 + 4 * bx + 2; }
// A unit stands in column 2 and row 3 of its 4 x 4 block: block (5, 5) gives cell (40, 37), and
// the block's corner is (38, 34).
constexpr int CellY(int by) { return 14 + 4 * by + 3; }

class MinimapTest : public DungeonViewFixture {
 protected:
  void SetUp() override {
    DungeonViewFixture::SetUp();
    MapLayers m = MapLayers::Blank(kW, kH);
    // Each block attribute is copied to all 16 cells of its block; the border round the pieces
    // keeps what the blank map has.
    for (int by = 0; by < 16 * kPieces; ++by)
      for (int bx = 0; bx < 16 * kPieces; ++bx)
        for (int j = 0; j < 4; ++j)
          for (int i = 0; i < 4; ++i)
            m.attributes[static_cast<size_t>(14 + 4 * by + j) * kW + 18 + 4 * bx + i] = BlockAttr(bx, by);
    Load(m);
    MapPartsWidth = MapPartsHeight = kPieces;
    MapData64[0][0] = 1;
    MapData64[1][0] = 2;
    MapData64[0][1] = 3;
    MapData64[1][1] = 0;  // a filler piece
    DungeonCount = 3;
    std::memset(DungeonTable, 0, sizeof DungeonTable);
    for (int d = 0; d < 3; ++d) std::strcpy(DungeonTable[d].name, "시험의　동굴");
    // The dungeons share one name and differ only in the floor settings, so any difference between
    // their captions comes from the floor part.
    DungeonTable[0].showFloor = 1;
    DungeonTable[0].floorDirection = 0;
    DungeonTable[1].showFloor = 1;
    DungeonTable[1].floorDirection = 2;
    DungeonTable[2].showFloor = 0;
    SetDungeonFloor(0, 1);
    FieldParty[0] = {1, 0, 0};
    CharacterTable[0].present = 1;
    // The first monster stands in piece (0, 0), the second in the filler piece (1, 1). The chests
    // lie in pieces (0, 0) and (0, 1), both on blocks with the chest mark.
    Monsters[0].active = 1;
    Monsters[0].x = CellX(5);
    Monsters[0].y = CellY(5);
    Monsters[1].active = 1;
    Monsters[1].x = CellX(20);
    Monsters[1].y = CellY(22);
    TreasureChest[0] = {1, CellX(6), CellY(9), 0, 0, -1, -1};
    TreasureChest[1] = {1, CellX(6), CellY(25), 0, 0, -1, -1};
    // Comes after the map is loaded, because the size of the minimap pictures follows from
    // MapSize.
    InitReductionMap();
  }
  void TearDown() override {
    CharacterTable[0] = {};
    DungeonViewFixture::TearDown();
  }
  // Only moves the leader's record; the minimap pictures stay as they are until UpdateReductionMap
  // runs.
  static void Lead(int x, int y) {
    CharacterTable[0].x = static_cast<int16_t>(x);
    CharacterTable[0].y = static_cast<int16_t>(y);
  }
  // The minimap's corner of a grey surface.
  static RgbPicture Corner() {
    Surface* s = SystemWorkSurface;
    FillSurfaceRect(s, 0, 0, 640, 480, MakeColor(96, 96, 96));
    DrawReductionMap(s);
    const std::vector<uint16_t> f = Read();
    // The minimap takes 2 pieces x 16 blocks x 3 pixels = 96 pixels a side and ends at (600, 456).
    // Four pixels more on each side give a crop of 104 x 104 from (500, 356), so drawing just
    // outside the map shows up too.
    const int x0 = 600 - 96 - 4, y0 = 456 - 96 - 4;
    std::vector<uint16_t> crop;
    for (int y = y0; y < 460; ++y)
      for (int x = x0; x < 604; ++x) crop.push_back(At(f, x, y));
    return PictureFrom16(crop.data(), 604 - x0, 604 - x0, 460 - y0);
  }
  static ::testing::AssertionResult Matches(const RgbPicture& p, const std::string& name) {
    return MatchesStoredPicture(p, std::string(KT_SOURCE_DIR) + "/tests/maps/" + name + ".png",
                                std::string(KT_BINARY_DIR) + "/" + name + "_actual.png");
  }
  // The colour of block (bx, by)'s square in the first picture.
  static uint16_t Square(int bx, int by) {
    const ImageRecord& p = DungeonView.minimap[0];
    // A block covers 3 x 3 pixels and the last of them is sampled: block (1, 1) is read at pixel
    // (5, 5).
    return Pixels16(p)[(3 * by + 2) * p.width + 3 * bx + 2];
  }
};

TEST_F(MinimapTest, TheLeadersPieceIsDrawnInTheAttributeColours) {
  const uint16_t blue = MakeColor(0, 0, 255), red = MakeColor(255, 0, 0);
  Lead(CellX(8), CellY(8));
  UpdateReductionMap();
  EXPECT_EQ(DungeonView.visited[0][0], 1);
  EXPECT_EQ(DungeonView.visited[1][0], 0);
  // Chest and trap marks have the same blue as open floor; only stairs are red. Block (20, 4) is a
  // staircase, so its black shows that piece (1, 0) has not been painted, not that it is a wall.
  const struct {
    int bx, by;
    uint16_t colour;
  } cases[] = {{0, 0, 0}, {1, 1, blue}, {4, 4, red}, {11, 11, red}, {6, 9, blue}, {9, 6, blue}, {15, 3, 0},
               {20, 4, 0}};  // the last in piece (1, 0): not visited yet
  for (const auto& c : cases) EXPECT_EQ(Square(c.bx, c.by), c.colour) << c.bx << "," << c.by;
  Lead(CellX(20), CellY(5));
  UpdateReductionMap();
  EXPECT_EQ(Square(20, 5), blue);
  EXPECT_EQ(Square(21, 5), 0x0000) << "the diagonal of attribute 2 is black";
  EXPECT_EQ(Square(17, 1), 0x0000);
  EXPECT_TRUE(Matches(Corner(), "minimap_walk"));
}

TEST_F(MinimapTest, TheLastThreeRowsOfAPieceRevealThePieceBelowAndShowItsChests) {
  // Piece (0, 0) covers rows 14 to 77, so row 76 lies within its last three rows.
  Lead(CellX(8), 14 + 64 - 2);  // still in piece (0, 0)
  UpdateReductionMap();
  EXPECT_EQ(DungeonView.visited[0][0], 0);
  EXPECT_EQ(DungeonView.visited[0][1], 1);
  EXPECT_TRUE(Matches(Corner(), "minimap_below"));
  // In the bottom row of pieces the piece below lies outside the grid: nothing is revealed.
  Lead(CellX(8), 14 + 128 - 2);
  std::vector<uint16_t> before(Pixels16(DungeonView.minimap[0]), Pixels16(DungeonView.minimap[0]) + 96 * 96);
  UpdateReductionMap();
  EXPECT_EQ(std::vector<uint16_t>(Pixels16(DungeonView.minimap[0]), Pixels16(DungeonView.minimap[0]) + 96 * 96),
            before);
  // Goes through the whole column of the table, so a mark set beyond the 2 x 2 grid would be
  // noticed as well.
  for (int py = 0; py < kMinimapPieces; ++py) EXPECT_EQ(DungeonView.visited[0][py], py == 1 ? 1 : 0);
}

TEST_F(MinimapTest, RevealAllShowsFillersBlackAndEverythingElseWithAllMonstersAndChests) {
  Lead(CellX(8), CellY(8));
  SetReductionMapFlags(0x07, 1);
  EXPECT_EQ(DungeonView.revealAll, 1);
  EXPECT_EQ(DungeonView.allMonsters, 1);
  EXPECT_EQ(DungeonView.allChests, 1);
  EXPECT_EQ(Square(1, 1), MakeColor(0, 0, 255));
  // Block (17, 17) has the attribute of open floor and would be blue; it is black because its
  // piece is 0 in MapData64.
  EXPECT_EQ(Square(17, 17), 0x0000);  // the filler piece
  // Revealing marks the whole table, including entries beyond the floor's own pieces.
  for (const auto& column : DungeonView.visited)
    for (uint16_t v : column) ASSERT_EQ(v, 1);
  const std::vector<uint16_t> revealed(Pixels16(DungeonView.minimap[0]), Pixels16(DungeonView.minimap[0]) + 96 * 96);
  // Once all is revealed, walking into another piece must leave the picture unchanged.
  Lead(CellX(20), CellY(5));
  UpdateReductionMap();
  EXPECT_EQ(std::vector<uint16_t>(Pixels16(DungeonView.minimap[0]), Pixels16(DungeonView.minimap[0]) + 96 * 96),
            revealed);
  Lead(CellX(8), CellY(8));
  EXPECT_TRUE(Matches(Corner(), "minimap_reveal"));
  // Clearing these two bits switches the extra marks off but does not take back the revealed map.
  SetReductionMapFlags(0x06, 0);
  EXPECT_EQ(DungeonView.revealAll, 1);
  EXPECT_EQ(DungeonView.allChests, 0);
}

TEST_F(MinimapTest, HalfTransparentModeBlendsAndTheMapIsHiddenWhenItMustBe) {
  Lead(CellX(8), CellY(8));
  UpdateReductionMap();
  Surface* s = SystemWorkSurface;
  DungeonView.minimapMode = 2;
  FillSurfaceRect(s, 0, 0, 640, 480, MakeColor(96, 96, 96));
  DrawReductionMap(s);
  const uint16_t grey = MakeColor(96, 96, 96), blue = MakeColor(0, 0, 255);
  const int mx = 600 - 96, my = 456 - 96;
  // The mask drops the lowest bit of each colour channel, so that halving the sum cannot push a
  // bit into the channel below. Blue 0x001F, for example, enters the sum as 0x001E.
  EXPECT_EQ(At(Read(), mx + 3 * 1 + 2, my + 3 * 1 + 2), static_cast<uint16_t>(((blue & 0xF7DE) + (grey & 0xF7DE)) >> 1));
  DungeonView.minimapMode = 1;
  // Each case sets one condition that hides the map and then undoes it, so no two act together.
  // The freed picture comes last because its reset does not bring it back.
  const struct {
    const char* name;
    std::function<void()> set, reset;
  } cases[] = {
      {"mode 0", [] { DungeonView.minimapMode = 0; }, [] { DungeonView.minimapMode = 1; }},
      {"scripted battle", [] { EventBattleFlag = 1; }, [] { EventBattleFlag = 0; }},
      {"game over", [] { SetSceneState(30); }, [] { SetSceneState(0); }},
      {"return to the title", [] { SetSceneState(32); }, [] { SetSceneState(0); }},
      {"fixed map", [] { DungeonTable[0].fixedMap = 1; }, [] { DungeonTable[0].fixedMap = 0; }},
      {"dungeon outside the table", [] { DungeonView.dungeon = 5; }, [] { DungeonView.dungeon = 0; }},
      {"no picture", [] { FreeImage(&DungeonView.minimap[0]); }, [] {}},
  };
  for (const auto& c : cases) {
    c.set();
    FillSurfaceRect(s, 0, 0, 640, 480, grey);
    DrawReductionMap(s);
    // This pixel belongs to block (1, 1), blue whenever the map is drawn, so plain grey means that
    // nothing was.
    EXPECT_EQ(At(Read(), mx + 3 * 1 + 2, my + 3 * 1 + 2), grey) << c.name;
    c.reset();
  }
}

// A map narrower than its border has no minimap: both pictures are empty and nothing is drawn.
TEST_F(MinimapTest, AMapWithoutABorderHasAnEmptyMinimap) {
  // Width 38 leaves 2 cells beside the 36 of the border, less than one 4-cell block; width 20 is
  // less than the border itself.
  for (int w : {38, 20}) {
    MapSize = {static_cast<int16_t>(w), 30};
    FloorMap.cells = static_cast<uint32_t>(w) * 30;
    InitReductionMap();
    EXPECT_EQ(DungeonView.minimap[0].pixels, nullptr);
    EXPECT_EQ(DungeonView.minimap[0].width, 0);
    // Nothing is compared from here on: the calls only have to cope with empty pictures, and at
    // width 20 with a leader at column 20, outside the map.
    RevealReductionMap();
    Lead(CellX(0), CellY(0));
    UpdateReductionMap();
    DrawReductionMap(SystemWorkSurface);
  }
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// The bytes the process holds from the allocator.
size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer replaces the allocator, so the C library's own statistics would not count
  // these blocks.
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// A game left in a scripted battle keeps its minimap; the tests' reset of the view frees the
// pictures the view held, so a test program run as one process leaves nothing behind.
TEST_F(MinimapTest, TheViewsResetFreesThePicturesTheViewHeld) {
  // The fixture's floor is released before the first measurement, so that freeing it later cannot
  // hide a picture left behind.
  FreeDungeonMap();
  MapSize = {64 * 8 + 36, 64 * 8 + 28};  // minimap pictures of 384 x 384 pixels
  const size_t before = AllocatedBytes();
  InitReductionMap();
  AllocImage16(640, 480, &DungeonView.background);
  ASSERT_NE(DungeonView.minimap[1].pixels, nullptr);
  const size_t held = AllocatedBytes();
  // Two pictures of 384 x 384 pixels at 2 bytes each make 589824 bytes; the background picture
  // comes on top, hence a lower bound.
  EXPECT_GE(held - before, 2u * 384 * 384 * 2);
  ResetView();
  EXPECT_EQ(DungeonView.minimap[0].pixels, nullptr);
  // The 4096 bytes leave room for small allocations, while a single leftover minimap picture of
  // 294912 bytes would far exceed them.
  EXPECT_LT(AllocatedBytes(), before + 4096);
}

class CaptionTest : public MinimapTest {
 protected:
  void SetUp() override {
    MinimapTest::SetUp();
    // Static, so the font bytes outlive one test: the first test reads them after loading the
    // font, and later tests put them into their own fresh folder before LoadFont runs.
    static Bytes font;
    InitFontSystem();
    if (font.empty()) {
      LoadFont(1, 12);
      font = folder.Read("dat/font12.dat");
    } else {
      folder.Write("dat/font12.dat", font);
      LoadFont(1, 12);
    }
    ASSERT_FALSE(font.empty());
  }
  void TearDown() override {
    FreeFonts();
    MinimapTest::TearDown();
  }
  // The caption's rows of a black surface.
  static std::vector<uint16_t> Caption() {
    Surface* s = SystemWorkSurface;
    FillSurfaceRect(s, 0, 0, 640, 480, 0);
    DrawFloorName(s);
    const std::vector<uint16_t> f = Read();
    std::vector<uint16_t> rows;
    // Cuts out 16 rows of 240 pixels, the strip size that the blank comparison and the stored
    // picture rely on.
    for (int y = 446; y < 462; ++y)
      for (int x = 24; x < 264; ++x) rows.push_back(At(f, x, y));
    return rows;
  }
};

TEST_F(CaptionTest, TheCaptionShowsTheNameAndTheFloorInItsThreeForms) {
  std::vector<uint16_t> all;
  // Floor -1 in dungeon 0 and floor 3 in dungeon 2, whose showFloor is 0, both leave only the
  // name. Dungeons 0 and 1 show their floor with different floorDirection values.
  const struct {
    int dungeon, floor;
  } forms[] = {{0, -1}, {0, 3}, {1, 12}, {2, 3}};
  std::vector<std::vector<uint16_t>> drawn;
  for (const auto& f : forms) {
    SetDungeonFloor(f.dungeon, f.floor);
    drawn.push_back(Caption());
    // The four strips are stacked into one picture of 240 x 64 pixels, so a single stored file
    // covers all forms.
    all.insert(all.end(), drawn.back().begin(), drawn.back().end());
  }
  EXPECT_EQ(drawn[0], drawn[3]) << "without byte 81 only the name";
  EXPECT_NE(drawn[0], drawn[1]);
  EXPECT_NE(drawn[1], drawn[2]);
  EXPECT_TRUE(Matches(PictureFrom16(all.data(), 240, 240, 16 * 4), "caption"));
  const std::vector<uint16_t> blank(240 * 16, 0);
  // The plus sign turns each lambda into a plain function pointer; without it the list would hold
  // five different types and not compile.
  for (auto hide : {+[] { SetDungeonFloor(-1, 3); }, +[] { EventBattleFlag = 1; }, +[] { SetSceneState(30); },
                    +[] { SetSceneState(32); }, +[] { SetDungeonFloor(40, 1); }}) {
    // Back to a state that shows the caption before each case, so that an empty strip can only
    // come from the condition set next.
    SetDungeonFloor(0, 3);
    EventBattleFlag = 0;
    SetSceneState(0);
    hide();
    EXPECT_EQ(Caption(), blank);
  }
  EventBattleFlag = 0;
  SetSceneState(0);
}

}  // namespace
}  // namespace kt::test
