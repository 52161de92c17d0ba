// The cast's target choice on the open floor: the cursor on its screen cells, the member, party,
// place and monster choices, their confirmations and cancels, and the unit grids.
#include "magic/cast_target.h"

#include "engine/anime.h"
#include "engine/bmp.h"
#include "magic/cast_streaks.h"
#include "magic/cast_results.h"
#include "magic/magic_cast.h"
#include "tests/magic/cast_fixture.h"

namespace kt {
namespace {

using test::kLeaderX;
using test::kLeaderY;
namespace hl = platform::headless;

// Buttons 1 and 3 confirm in these tests and button 2 cancels. The second and third arguments of
// CastTick confirm and cancel without a key.
constexpr int kButton1 = InputButton(1), kButton2 = InputButton(2), kButton3 = InputButton(3);

class CastTarget : public test::CastFixture {
 protected:
  // A cast of spell 4 with the target type, past its set-up tick.
  static void Choosing(int type) {
    // The last argument is the SP cost: a paid cast takes the caster from 50 to 45 in the tests
    // below.
    Spell(4, type, 5);
    // An ASSERT leaves only this helper, so the calling test still runs on after a failure here.
    ASSERT_EQ(StartMagicCast(0, 0, 4), 1);
    CastTick();
    ASSERT_EQ(MagicCast.phase, 1);
  }
  // Compares the cast record and the mark on the screen, so it fits only ticks in which the two
  // agree; where the mark still lags, a test reads the record alone.
  static void ExpectCursor(int x, int y) {
    EXPECT_EQ(MagicCast.cursorX, x);
    EXPECT_EQ(MagicCast.cursorY, y);
    int mx = 0, my = 0, anime = 0;
    SPR_GetSpriteAnime(kCursorMarkAnime, &mx, &my, &anime);
    EXPECT_EQ(mx, x);
    EXPECT_EQ(my, y);
    EXPECT_EQ(anime, 1);
  }
  static void ExpectPointer(int x, int y) {
    EXPECT_EQ(hl::Input().mouseX, x);
    EXPECT_EQ(hl::Input().mouseY, y);
  }
};

// Cells are 64 pixels wide with the centre one around (320, 240), and the range is two cells each
// way. The pointer at (400, 300) falls in the cell from (352, 272), whose middle is (384, 304).
TEST_F(CastTarget, ThePlaceCursorFollowsThePointerWithinTheRangeAndStaysOutsideIt) {
  Spell(4, 3);
  ASSERT_EQ(StartMagicCast(0, 0, 4), 1);
  // Placed before the set-up tick to show that the set-up overrides it: the pointer ends on the
  // centre cell's top-left corner, 32 pixels left of and above its middle.
  PointAt(500, 50);
  CastTick();  // the set-up: the pointer and the cursor on the centre cell
  ExpectPointer(288, 208);
  ExpectCursor(320, 240);
  PointAt(400, 300);
  CastTick();
  ExpectCursor(384, 304);
  // x 620 lies in the fifth column to the right, beyond the range, so the cursor keeps its last
  // cell rather than moving to the nearest one inside.
  PointAt(620, 240);
  CastTick();
  ExpectCursor(384, 304);
  PointAt(200, 150);  // back inside: the cell of (200, 150); the mark follows a tick later
  CastTick();
  EXPECT_EQ(MagicCast.cursorX, 192);
  EXPECT_EQ(MagicCast.cursorY, 176);
  CastTick();
  ExpectCursor(192, 176);
}

TEST_F(CastTarget, KeysMoveThePointerACellAHoldAtTheRangesEdgeAndABlockedNeighbourRefuses) {
  Choosing(3);
  // The set-up leaves the pointer on a cell corner; from the middle, each 64-pixel key step lands
  // on the middle of another cell.
  PointAt(320, 240);
  CastTick();
  ExpectCursor(320, 240);
  // Two steps reach the edge at 448 and the third changes nothing. The tick without keys in
  // between lets the cursor and its mark follow the moved pointer.
  for (int expected : {384, 448, 448}) {
    CastTick({kInputRight});
    ExpectPointer(expected, 240);
    CastTick();
    ExpectCursor(expected, 240);
  }
  CastTick({kInputDown});
  ExpectPointer(448, 304);
  // Left of the centre a wall: the left key does nothing there.
  PointAt(320, 240);
  CastTick();
  Block(kLeaderX - 6, kLeaderY - 3, 0x01);  // the block left of the centre's, from x 54
  CastTick({kInputLeft});
  ExpectPointer(320, 240);
  // Up still works, so the wall refuses only the step into its own cell and does not hold the
  // pointer altogether.
  CastTick({kInputUp});
  ExpectPointer(320, 176);
}

TEST_F(CastTarget, TheMemberChoiceStepsOverThePresentSlotsEitherWay) {
  Party(2);
  for (int c = 0; c < 2; ++c) C(c).stats.sp = 50;
  Choosing(5);
  // The pointer must be off the members, since one under it is chosen by the pointer and would
  // disturb the key steps.
  PointAt(600, 60);  // over nobody
  // In this choice cursorX holds the slot plus 1. From 1, with two members, right gives 2, wraps
  // to 1 and gives 2 again.
  for (int expected : {2, 1, 2}) {
    CastTick({kInputRight});
    EXPECT_EQ(MagicCast.cursorX, expected);
  }
  // Brings the choice from 2 back to 1, so that the left keys start where the right keys did.
  CastTick({kInputRight});
  for (int expected : {2, 1, 2}) {
    CastTick({kInputLeft});
    EXPECT_EQ(MagicCast.cursorX, expected);
  }
  // A gap at slot 1: 1 and 3 alternate.
  ResetMagicCast();
  Party(3);
  for (int c = 0; c < 3; ++c) C(c).stats.sp = 50;
  // Both directions must skip the empty slot: right from 1 goes to 3, and right from 3 wraps to 1.
  FieldParty[1].active = 0;
  Choosing(5);
  for (int expected : {3, 1, 3}) {
    CastTick({kInputRight});
    EXPECT_EQ(MagicCast.cursorX, expected);
  }
  CastTick({kInputLeft});
  EXPECT_EQ(MagicCast.cursorX, 1);
  CastTick({kInputLeft});
  EXPECT_EQ(MagicCast.cursorX, 3);
  CastTick({kButton1});
  EXPECT_EQ(GetCastState(), 10);
  EXPECT_EQ(MagicCast.targetCount, 1);
  // Targets count from 0, so the choice shown as 3 is stored as 2.
  EXPECT_EQ(MagicCast.targets[0], 2);
  EXPECT_EQ(Sp(0), 45);
  EXPECT_EQ(GetSceneState(), 9);
  EXPECT_EQ(GetMagicPromptId(), 0);
}

TEST_F(CastTarget, ThePointerOverAMemberChoosesIt) {
  Choosing(5);
  int x = 0, y = 0;
  GetCharScreenPos(2, &x, &y);
  PointAt(x, y - 8);
  CastTick();
  EXPECT_EQ(MagicCast.cursorX, 3);
  CastTick({}, true);
  EXPECT_EQ(GetCastState(), 10);
  EXPECT_EQ(MagicCast.targets[0], 2);
  EXPECT_EQ(CursorVisible, 0u);
}

// All three targets are set by the set-up tick, yet the state waits at 5 through a tick without
// input: the party still needs one confirmation before the SP are paid.
TEST_F(CastTarget, TheWholePartyIsConfirmedAtOnce) {
  Choosing(6);
  EXPECT_EQ(MagicCast.targetCount, 3);
  CastTick();
  EXPECT_EQ(GetCastState(), 5);
  CastTick({kButton1});
  EXPECT_EQ(GetCastState(), 10);
  EXPECT_EQ(MagicCast.targetCount, 3);
  EXPECT_EQ(Sp(0), 45);
}

TEST_F(CastTarget, APlaceWithoutMonstersStartsTheEffectInTheSameTickWithTheSpPaid) {
  Choosing(3);
  EXPECT_TRUE(Shown(kCursorMarkAnime));
  // The range has 5 x 5 cells, so the last of its marks is number 24.
  EXPECT_TRUE(Shown(kRangeMarkAnime + 24));
  // No pointer move is needed: the set-up has left it on the centre cell, and an empty place is a
  // valid choice, with a target count of 0.
  CastTick({kButton3});
  EXPECT_EQ(GetCastState(), 10);
  EXPECT_EQ(MagicCast.targetCount, 0);
  EXPECT_EQ(Sp(0), 45);
  EXPECT_EQ(GetSceneState(), 9);
  EXPECT_EQ(GetMagicPromptId(), 0);
  for (int id = kCursorMarkAnime; id <= kLastMarkAnime; ++id) EXPECT_FALSE(Shown(id)) << id;
  // The routine ran its frame 0 in this tick: its gathering streaks are out.
  int streaks = 0;
  for (const CastStreakRecord& s : CastStreak) streaks += s.used != 0;
  EXPECT_GT(streaks, 0);
}

TEST_F(CastTarget, APlaceTakesTheMonstersOfTheFiveByFiveCellsAroundThePointersTile) {
  // The pointer stands on the centre cell's corner, tile (58, 55).
  Foe(3, 58 + 8, 55 - 8);
  // A cell is four tiles wide, so 8 tiles are two cells, the outermost that still count. Monsters
  // 3 and 5 stand in opposite corners of the area.
  Foe(5, 58 - 8, 55 + 8);
  Foe(6, 58 + 12, 55);  // three cells away: outside
  Choosing(3);
  CastTick({}, true);
  ASSERT_EQ(MagicCast.targetCount, 2);
  EXPECT_EQ(MagicCast.targets[0], 3);
  EXPECT_EQ(MagicCast.targets[1], 5);
}

TEST_F(CastTarget, AMonsterConfirmationOnAnEmptyTileDoesNothing) {
  Foe(3, kLeaderX + 8, kLeaderY - 8);
  Choosing(7);
  // Unlike an empty place, an empty tile is refused here: the state, the SP and the prompt stay as
  // they were, and the choice can go on.
  PointAt(320, 240);
  CastTick({}, true);
  EXPECT_EQ(GetCastState(), 9);
  EXPECT_EQ(Sp(0), 50);
  EXPECT_EQ(GetMagicPromptId(), 3);
  int x = 0, y = 0;
  GetMonsterScreenPos(3, &x, &y);
  PointAt(x, y - 8);
  CastTick({kButton1});
  EXPECT_EQ(GetCastState(), 10);
  ASSERT_EQ(MagicCast.targetCount, 1);
  EXPECT_EQ(MagicCast.targets[0], 3);
  // The cursor takes the monster's own screen point, not the pointer's, which was 8 pixels higher.
  EXPECT_EQ(MagicCast.cursorX, x);
  EXPECT_EQ(MagicCast.cursorY, y);
  EXPECT_EQ(Sp(0), 45);
}

TEST_F(CastTarget, ACancelEndsTheCastUnpaidAndACancelWithAConfirmationGoesOn) {
  for (int type : {3, 5, 6, 7}) {
    SCOPED_TRACE(type);
    // Each turn starts from a fresh record and full SP, so the 50 at the end shows that this
    // type's cancel took nothing.
    ResetMagicCast();
    C(0).stats.sp = 50;
    Choosing(type);
    CastTick({}, false, true);
    EXPECT_EQ(GetCastState(), 11);
    EXPECT_EQ(GetMagicPromptId(), 0);
    EXPECT_EQ(EndMagicCast(), 2);
    EXPECT_EQ(Sp(0), 50);
  }
  ResetMagicCast();
  Choosing(3);
  // With both pressed in one tick the confirmation wins, and the cast is paid.
  CastTick({kButton1, kButton2});
  EXPECT_EQ(GetCastState(), 10);
  EXPECT_EQ(Sp(0), 45);
}

TEST_F(CastTarget, RangeMarksStandOnTheFreeCellsAroundTheCaster) {
  Block(kLeaderX + 8, kLeaderY, 0x01);
  Block(kLeaderX, kLeaderY - 4, 0x01);
  Choosing(3);
  int marks = 0;
  for (int id = kRangeMarkAnime; id <= kLastMarkAnime; ++id) marks += Shown(id);
  // Of the 25 cells, two are blocked, one two cells to the right and one a cell above, and get no
  // mark. The first mark is the top-left cell, two cells or 128 pixels from the centre each way.
  EXPECT_EQ(marks, 23);
  int x = 0, y = 0, a = -1;
  SPR_GetSpriteAnime(kRangeMarkAnime, &x, &y, &a);
  EXPECT_EQ(x, 320 - 128);
  EXPECT_EQ(y, 240 - 128);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(SPR_GetSpriteAnimeLayer(kRangeMarkAnime), 1);
}

// Without "grp003.msa" and "grp005.bmp" no mark or marker shows, and the choices still run.
TEST_F(CastTarget, WithoutTheMarksAndTheMarkerPictureTheChoicesStillRun) {
  SPR_FreeMsa(kCommonMarksSlot, 1);
  FreeImage(&MagicMarkerPicture);
  Choosing(3);
  EXPECT_EQ(GetCastState(), kCastChoosePlace);
  for (int id = kCursorMarkAnime; id <= kLastMarkAnime; ++id) EXPECT_EQ(SPR_GetSpriteAnimePartCount(id), 0) << id;
  // The count must stay 0 as no mark can be placed, so a caller does not reckon with marks that do
  // not show.
  int count = 0;
  AddMagicRangeMarks(&count);
  EXPECT_EQ(count, 0);
  CastTick();
  CastTick({kButton1});
  EXPECT_EQ(GetCastState(), kCastEffect);
  ResetMagicCast();
  Choosing(5);
  CastTick();
  DrawTargetMarkers(nullptr);  // no picture: nothing is drawn, no surface is touched
  DrawBlinkMarker(nullptr, 320, 240);
  CastTick({kButton1});
  EXPECT_EQ(GetCastState(), kCastEffect);
}

// The first argument picks the side: 0 members, 1 monsters, 2 both. Alone, a unit is stored as its
// number plus 1; together, monsters are stored plus 4, which keeps them clear of the members' 1 to
// 3. Monster 4 is thus 8 in the mixed grid and 5 in its own.
TEST_F(CastTarget, TheTechniqueGridMarksMembersAndMonstersBySide) {
  Foe(4, kLeaderX, kLeaderY);  // on the leader's cell
  Foe(6, kLeaderX + 4, kLeaderY - 8);
  // Occupied cells are counted, not units: three members and two monsters give 4, as the leader
  // shares a cell with monster 4.
  EXPECT_EQ(ScanTargetGrid(2, kLeaderX, kLeaderY), 4);
  EXPECT_EQ(GetTargetGridCell(4, 3), 4 + 4);  // a monster wins over the member
  EXPECT_EQ(GetTargetGridCell(4, 4), 2);      // member 1 alone
  EXPECT_EQ(GetTargetGridCell(5, 1), 6 + 4);
  EXPECT_EQ(ScanTargetGrid(0, kLeaderX, kLeaderY), 3);
  EXPECT_EQ(GetTargetGridCell(4, 3), 1);
  EXPECT_EQ(ScanTargetGrid(1, kLeaderX, kLeaderY), 2);
  EXPECT_EQ(GetTargetGridCell(4, 3), 5);
  ClearTargetGridCell(4, 3);
  EXPECT_EQ(GetTargetGridCell(4, 3), 0);
  EXPECT_EQ(GetTargetGridCell(9, 0), 0);
}

TEST_F(CastTarget, InTheBossBattleARowOfTheAreaKeepsOneMonster) {
  MonsterKindSlots[0].number = kBossMonsterNumber;
  // Four cells in each of five rows carry 0x80 and read as the boss, monster 0, stored as 1. Only
  // the leftmost of a row is kept, so one boss does not become several targets there: offset -1 is
  // column 1 of the place grid.
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -1; dx <= 2; ++dx) Block(kLeaderX + 4 * dx, kLeaderY + 4 * dy, 0x80);
  ASSERT_EQ(StartMagicCast(0, 0, 0), 1);
  // No tick runs in this test, so the point to scan around is set by hand.
  MagicCast.cursorX = 320;
  MagicCast.cursorY = 240;
  ScanTargetsAroundPoint();
  for (int r = 0; r < kPlaceGridSide; ++r) {
    int found = 0;
    for (int c = 0; c < kPlaceGridSide; ++c) found += PlaceTargetGrid[c + kPlaceGridSide * r] != 0;
    EXPECT_EQ(found, 1) << r;
    EXPECT_EQ(PlaceTargetGrid[1 + kPlaceGridSide * r], 1);
  }
  ScanTargetsAroundCaster();
  // The caster stands at column 5, row 4 of this grid, so column 4 of row 2 is the boss's leftmost
  // cell two rows up, and column 5 beside it must stay empty.
  EXPECT_EQ(CasterTargetGrid[4 + kCasterGridColumns * 2], 1);
  EXPECT_EQ(CasterTargetGrid[5 + kCasterGridColumns * 2], 0);
}

TEST_F(CastTarget, CellsOutsideTheMapAreWallsAndHoldNoBoss) {
  // With the boss present a cell's attribute alone can make it a target, so cells beyond each of
  // the four edges are tried; kFloorSize itself is the first row outside.
  MonsterKindSlots[0].number = kBossMonsterNumber;
  for (auto [x, y] : {std::pair{-8, 10}, {10, -3}, {test::kFloorSize + 4, 10}, {10, test::kFloorSize}}) {
    EXPECT_EQ(FindMonsterAtCell(-1, x, y), -1);
    EXPECT_NE(GetMapWallAttr(x, y), 0);
  }
}

TEST_F(CastTarget, TheAreaGridsHoldTheOpposingSideOfTheCaster) {
  Foe(3, kLeaderX + 4, kLeaderY);
  ASSERT_EQ(StartMagicCast(0, 0, 0), 1);
  ScanTargetsAroundPoint();
  // One cell right of the centre is column 3 of 5 here and column 6 of 11 in the caster's grid;
  // monster 3 is stored as 4 in both.
  EXPECT_EQ(PlaceTargetGrid[3 + 5 * 2], 4);
  ScanTargetsAroundCaster();
  EXPECT_EQ(CasterTargetGrid[6 + 11 * 4], 4);
  ResetMagicCast();
  ASSERT_EQ(StartMagicCast(3, 3, 0), 1);  // the allied monster never finds itself
  ScanTargetsAroundCaster();
  EXPECT_EQ(CasterTargetGrid[5 + 11 * 4], 0);
  ResetMagicCast();
  ASSERT_EQ(StartMagicCast(1, 3, 0), 1);
  ScanTargetsAroundCaster();
  EXPECT_EQ(CasterTargetGrid[4 + 11 * 4], 1);  // the leader, a cell left of the monster
}

}  // namespace
}  // namespace kt
