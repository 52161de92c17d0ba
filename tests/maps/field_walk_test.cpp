#include "maps/field_walk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/anime.h"
#include "engine/display.h"
#include "engine/draw_image.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/sprite_render.h"
#include "game/game_mode.h"
#include "game/script_vm.h"
#include "game/settings.h"
#include "platform/headless/headless.h"
#include "tests/maps/walk_fixture.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/map_writer.h"
#include "tests/support/msa_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/picture.h"
#include "tests/support/script_asm.h"
#include "tests/support/temp_folder.h"

namespace {

using kt::test::WalkFixture;
using Ints = std::vector<int>;

constexpr int kNpc = 8;

void Hold(int field, bool on = true) { kt::HeldInput.field[field] = on ? 1 : 0; }

class FieldWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kt::SettingsBlock.KeyMode = 1;  // keys only: the mouse takes no part
    std::memset(kt::KeyBuffer, 0, sizeof kt::KeyBuffer);
  }
  void TearDown() override { std::memset(kt::KeyBuffer, 0, sizeof kt::KeyBuffer); }
  WalkFixture map{64, 48};
};

TEST_F(FieldWalkTest, EachHeightBandIsBlockedOnlyByItsOwnAttributeBit) {
  const int heights[5] = {0, 130, 300, 400, 600};
  const uint8_t bits[5] = {0x01, 0x02, 0x04, 0x08, 0x10};
  WalkFixture::Unit(kNpc, 20, 20);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) {
      SCOPED_TRACE(testing::Message() << "z " << heights[i] << " bit " << int(bits[j]));
      WalkFixture::Attr(0, 0, 63, 47, bits[j]);
      EXPECT_EQ(kt::CanStep(kNpc, 0, 20, 20, 6, 4, heights[i]), i == j ? -1 : 0);
    }
  // A cell outside the map blocks every band; a negative direction is answered as it is.
  WalkFixture::Attr(0, 0, 63, 47, 0);
  for (int z : heights) {
    EXPECT_EQ(kt::CanStep(kNpc, 2, 1, 20, 6, 4, z), -1);
    EXPECT_EQ(kt::CanStep(kNpc, 4, 20, -1, 6, 4, z), -1);
    EXPECT_EQ(kt::CanStep(kNpc, 6, 124, 20, 6, 4, z), -1);
  }
  EXPECT_EQ(kt::CanStep(kNpc, -1, 20, 20, 6, 4, 0), -1);
  EXPECT_EQ(kt::CanStep(kNpc, -2, 20, 20, 6, 4, 0), -2);
  EXPECT_EQ(kt::CanStep(kNpc, 8, 20, 20, 6, 4, 0), -1);
  // A footprint 6 wide covers half-cells x - 1 to x + 4 of the new position: the wall in cell 13
  // (half-cells 26 and 27) stops a step from 21, not one from 20.
  WalkFixture::Attr(13, 0, 13, 47, 0x01);
  EXPECT_EQ(kt::CanStep(kNpc, 6, 20, 20, 6, 4, 0), 6);
  EXPECT_EQ(kt::CanStep(kNpc, 6, 21, 20, 6, 4, 0), -1);
}

TEST_F(FieldWalkTest, PartyMembersNeverBlockEachOtherAndEventUnitsBlockWithin72PixelsOfHeight) {
  const struct {
    const char* name;
    int walker;  // character
    int other;   // 1 a party member, 9 NPC unit 1
    int otherX, otherZ;
    int answer;
  } cases[] = {
      {"party past party", 0, 1, 25, 0, 6},
      {"party into an NPC", 0, 9, 25, 0, -2},
      {"71 pixels above", 0, 9, 25, 71, -2},
      {"72 pixels above", 0, 9, 25, 72, 6},
      {"71 pixels below", 0, 9, 25, -71, -2},
      {"an NPC into a party member", kNpc, 1, 25, 0, -2},
      {"an NPC beside its own footprint", 0, 9, 28, 0, 6},
      {"an NPC into itself", kNpc, kNpc, 21, 0, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (kt::FieldPartySlot& s : kt::FieldParty) s = {0, uint32_t(-1), uint32_t(-1)};
    for (kt::EventUnitRecord& u : kt::EventUnit) u = {};
    const int w = c.walker < 8 ? 8 : 6;
    if (c.walker < 8) WalkFixture::Member(c.walker, 20, 20);
    else WalkFixture::Npc(c.walker - 8, 20, 20);
    kt::CharacterRecord& other = c.other < 8 ? WalkFixture::Member(c.other, c.otherX, 20)
                                             : WalkFixture::Npc(c.other - 8, c.otherX, 20);
    other.z = static_cast<int16_t>(c.otherZ);
    EXPECT_EQ(kt::CanStep(c.walker, 6, 20, 20, w, 4, 0), c.answer);
  }
}

// The leader at half-cell (46, 40): its footprint covers cells 22-25 and rows 20-21.
class LeaderWalkTest : public FieldWalkTest {
 protected:
  void SetUp() override {
    FieldWalkTest::SetUp();
    WalkFixture::Leader(10, 10);
  }
  static kt::CharacterRecord& Leader() { return kt::CharacterTable[0]; }
  // The leader's half-cell after each frame of the held direction.
  static std::vector<std::pair<int, int>> Walk(int frames) {
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < frames; ++i) {
      kt::UpdatePlayerWalk();
      cells.push_back({Leader().x, Leader().y});
    }
    return cells;
  }
};

TEST_F(LeaderWalkTest, AStraightWallSlidesTheLeaderAlongItByTheLastStep) {
  WalkFixture::Attr(21, 0, 21, 47, 0x01);  // a wall on the left, no gap
  for (int dy : {1, 0, -1}) {
    SCOPED_TRACE(dy);
    kt::LastStepVector = {0, dy};
    Leader().direction = 2;
    EXPECT_EQ(kt::WalkLeader(2), dy < 0 ? 4 : 0);
  }
  Hold(kt::kInputLeft);
  kt::LastStepVector = {1, 1};
  EXPECT_EQ(Walk(3), (std::vector<std::pair<int, int>>{{46, 41}, {46, 42}, {46, 43}}));
  EXPECT_EQ(Leader().direction, 0);
}

TEST_F(LeaderWalkTest, AWallWithAGapSlidesTheLeaderIntoTheGapAndThrough) {
  WalkFixture::Attr(0, 19, 23, 19, 0x01);  // a wall above with a gap of cells 24-29
  WalkFixture::Attr(30, 19, 63, 19, 0x01);
  Hold(kt::kInputUp);
  EXPECT_EQ(Walk(8), (std::vector<std::pair<int, int>>{
                         {47, 40}, {48, 40}, {49, 40}, {50, 40}, {50, 39}, {50, 38}, {50, 37}, {50, 36}}));
  // Beside the other post of the gap the slide goes left.
  WalkFixture::Leader(20, 10);
  EXPECT_EQ(Leader().x, 56);
  EXPECT_EQ(kt::WalkLeader(4), 2);
}

TEST_F(LeaderWalkTest, ACornerAnswersMinusOneAndKeepsTheDirection) {
  WalkFixture::Attr(21, 0, 21, 47, 0x01);
  WalkFixture::Attr(0, 19, 63, 19, 0x01);
  Leader().direction = 5;
  EXPECT_EQ(kt::WalkLeader(3), -1);
  EXPECT_EQ(Leader().direction, 5);
  Hold(kt::kInputUp);
  Hold(kt::kInputLeft);
  EXPECT_EQ(Walk(2), (std::vector<std::pair<int, int>>{{46, 40}, {46, 40}}));
  EXPECT_EQ(Leader().action, 0);
}

TEST_F(LeaderWalkTest, AUnitInTheWayTurnsTheLeaderWithoutMovingIt) {
  WalkFixture::Npc(0, 46, 36);
  Leader().direction = 0;
  EXPECT_EQ(kt::WalkLeader(4), -1);
  EXPECT_EQ(Leader().direction, 4);
  Leader().direction = 0;
  Hold(kt::kInputUp);
  EXPECT_EQ(Walk(2), (std::vector<std::pair<int, int>>{{46, 40}, {46, 40}}));
  EXPECT_EQ(Leader().direction, 4);
  EXPECT_EQ(kt::FieldScroll.y, 10);
}

TEST_F(LeaderWalkTest, RunningTakesTwoStepsAFrameEachPushingTheTrail) {
  Hold(kt::kInputRight);
  kt::KeyBuffer[0x2A] = 0x80;  // left Shift
  kt::UpdatePlayerWalk();
  EXPECT_EQ(kt::RunMode, 1u);
  EXPECT_EQ(Leader().action, 5);
  EXPECT_EQ(Leader().x, 48);
  EXPECT_EQ(kt::FieldScroll.x, 12);
  EXPECT_EQ(kt::LeaderTrail[0].x, 47);
  EXPECT_EQ(kt::LeaderTrail[1].x, 46);
  // Button 2 runs as well; at the map's east edge the scroll stops and so does the run.
  kt::KeyBuffer[0x2A] = 0;
  Hold(kt::InputButton(2));
  kt::FieldScroll.x = 51;
  kt::UpdatePlayerWalk();
  EXPECT_EQ(kt::FieldScroll.x, 52);
  kt::UpdatePlayerWalk();
  EXPECT_EQ(kt::FieldScroll.x, 52);
  EXPECT_EQ(kt::RunMode, 0u);
  EXPECT_EQ(Leader().action, 0);
}

TEST_F(LeaderWalkTest, AMouseHeldAwayFromTheCentreSteersAndFarAwayRuns) {
  kt::SettingsBlock.KeyMode = 3;
  const struct {
    int x, y;
    int leaderX, leaderY, action;
  } cases[] = {
      {420, 240, 47, 40, 4},  // 100 pixels right: walk
      {320, 400, 47, 41, 5},  // 160 pixels down: run, two steps
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    kt::MouseState = {uint32_t(c.x), uint32_t(c.y), 1, 0, 0, 0, 0, 0};
    kt::UpdatePlayerWalk();
    EXPECT_EQ(Leader().x, c.leaderX);
    EXPECT_EQ(Leader().y, c.leaderY + (c.action == 5 ? 1 : 0));
    EXPECT_EQ(Leader().action, c.action);
  }
  kt::MouseState = {};
}

TEST_F(FieldWalkTest, SlopeRulesRaiseLowerAndMoveTheView) {
  const struct {
    const char* name;
    int before, after, dir;
    int a, b, dz;
  } cases[] = {
      {"up onto 0x01", 0, 0x01, 4, 0, 8, 8},
      {"down off 0x01", 0x01, 0, 0, -8, 0, -8},
      {"down along 0x01", 0x01, 0x01, 0, -8, 0, -8},
      {"up onto 0x02", 0, 0x02, 4, 0, 0, 0},
      {"down onto 0x02", 0, 0x02, 0, 0, 8, 8},
      {"up off 0x02", 0x02, 0, 4, -8, 0, -8},
      {"right off 0x08", 0x08, 0, 6, -8, 0, -8},
      {"left onto 0x08", 0, 0x08, 2, 0, 8, 8},
      {"left off 0x04", 0x04, 0, 2, -8, 0, -8},
      {"down-right onto 0x04", 0, 0x04, 7, 0, 8, 8},
      {"down off the stair 0x10", 0x10, 0, 0, -8, 0, 0},
      {"up onto the stair 0x10", 0, 0x10, 4, 0, 8, 0},
      {"down from one slope onto another", 0x01, 0x02, 0, -8, 8, 0},
      {"a shaded cell", 0, 0x20, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WalkFixture::Event(10, 10, 10, 10, static_cast<uint16_t>(c.before));
    WalkFixture::Event(12, 12, 12, 12, static_cast<uint16_t>(c.after));
    kt::CharacterRecord& u = WalkFixture::Unit(kNpc, 20, 20);
    u.z = 40;
    u.fieldUnit = 0;
    const int a = kt::SlopeBeforeStep(kNpc, c.dir, 0);
    u.x = u.y = 24;
    const int b = kt::SlopeAfterStep(kNpc, c.dir, 0);
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
    EXPECT_EQ(u.z, 40 + c.dz);
    EXPECT_EQ(u.fieldUnit & kt::kStepSlope, a || b ? kt::kStepSlope : 0);
    EXPECT_EQ(u.fieldUnit & kt::kStepShade, c.after & 0x20 ? kt::kStepShade : 0);
  }
  // 0x40 cells are kept in bit 2; a second step in the frame leaves bit 0 alone.
  WalkFixture::Event(12, 12, 12, 12, 0x41);
  kt::CharacterRecord& u = WalkFixture::Unit(kNpc, 24, 24);
  u.fieldUnit = 0;
  EXPECT_EQ(kt::SlopeAfterStep(kNpc, 4, 1), 8);
  EXPECT_EQ(u.fieldUnit, kt::kStepMark40);
}

// A slope step that would take the height past the bands a map blocks (639 above or below the
// ground) is refused: height, answer (so the view) and step flag stay; a step back toward the
// ground is taken.
TEST_F(FieldWalkTest, SlopeStepsHoldTheHeightWithinTheMapsBands) {
  const struct {
    int z, before, after, dir;
    int a, b, zAfter;
  } cases[] = {
      {632, 0, 0x01, 4, 0, 0, 632},     // up onto 0x01 at the top: refused
      {624, 0, 0x01, 4, 0, 8, 632},     // the last step that fits
      {632, 0x01, 0, 0, -8, 0, 624},    // and down again
      {-632, 0x01, 0, 0, 0, 0, -632},   // down off 0x01 at the bottom: refused
      {-632, 0, 0x02, 4, 0, 0, -632},   // up onto 0x02: no rule
      {-632, 0, 0x02, 0, 0, 8, -624},   // down onto 0x02 rises
      {632, 0x04, 0x04, 6, 0, 0, 632},  // right along 0x04 at the top: refused
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "z " << c.z << " dir " << c.dir);
    WalkFixture::Event(10, 10, 10, 10, static_cast<uint16_t>(c.before));
    WalkFixture::Event(12, 12, 12, 12, static_cast<uint16_t>(c.after));
    kt::CharacterRecord& u = WalkFixture::Unit(kNpc, 20, 20);
    u.z = static_cast<int16_t>(c.z);
    u.fieldUnit = 0;
    EXPECT_EQ(kt::SlopeBeforeStep(kNpc, c.dir, 0), c.a);
    u.x = u.y = 24;
    EXPECT_EQ(kt::SlopeAfterStep(kNpc, c.dir, 0), c.b);
    EXPECT_EQ(u.z, c.zAfter);
    EXPECT_EQ(u.fieldUnit & kt::kStepSlope, c.a || c.b ? kt::kStepSlope : 0);
  }
}

TEST_F(LeaderWalkTest, WalkingUpASlopeStripRaisesTheLeaderAndTheViewTwiceAsFast) {
  WalkFixture::Leader(10, 20);  // half-cell (46, 50)
  WalkFixture::Event(0, 21, 63, 22, 0x01);  // rises toward the north onto a terrace at rows 0-20
  Hold(kt::kInputUp);
  std::vector<Ints> frames;
  for (int i = 0; i < 10; ++i) {
    kt::UpdatePlayerWalk();
    frames.push_back({Leader().y, Leader().z, kt::FieldScroll.y, Leader().fieldUnit & kt::kStepSlope});
  }
  // Leader y, z, scroll y, step-flags bit 0: 16 pixels of view a step on the strip. Bit 0 marks
  // the first slope step; as the flags are kept, a run of four marks the first and the third.
  EXPECT_EQ(frames, (std::vector<Ints>{{49, 0, 19, 0},
                                       {48, 0, 18, 0},
                                       {47, 0, 17, 0},
                                       {46, 0, 16, 0},
                                       {45, 8, 14, 1},
                                       {44, 16, 12, 0},
                                       {43, 24, 10, 1},
                                       {42, 32, 8, 0},
                                       {41, 32, 7, 0},
                                       {40, 32, 6, 0}}));
  EXPECT_EQ(kt::FieldScroll.z, 32);
  // Down again: off the strip's cells the leader falls 8 a step.
  Hold(kt::kInputUp, false);
  Hold(kt::kInputDown);
  for (int i = 0; i < 10; ++i) kt::UpdatePlayerWalk();
  EXPECT_EQ(Leader().z, 0);
  EXPECT_EQ(Leader().y, 50);
  EXPECT_EQ(kt::FieldScroll.y, 20);
}

TEST_F(LeaderWalkTest, LeavingOneSlopeOntoAnotherLeavesTheExtraScrollAtZero) {
  WalkFixture::Event(23, 20, 23, 20, 0x01);
  WalkFixture::Event(23, 21, 23, 21, 0x02);
  WalkFixture::Leader(10, 11);
  Leader().z = 40;
  Hold(kt::kInputDown);
  kt::UpdatePlayerWalk();  // (46, 41) on 0x01 to (46, 42) on 0x02: -8 then +8
  EXPECT_EQ(Leader().z, 40);
  EXPECT_EQ(kt::FieldScroll.y, 12);
  // A stair cell moves only the view.
  WalkFixture::Event(23, 21, 23, 21, 0);
  WalkFixture::Event(23, 20, 23, 20, 0x10);
  WalkFixture::Leader(10, 12);  // (46, 42)
  Hold(kt::kInputDown, false);
  Hold(kt::kInputUp);
  kt::UpdatePlayerWalk();
  kt::UpdatePlayerWalk();  // onto the stair at y 40
  EXPECT_EQ(Leader().z, 0);
  EXPECT_EQ(kt::FieldScroll.y, 9);
}

TEST_F(FieldWalkTest, TheScrollFoldsStepsOfAnySizeAndStaysInsideTheMap) {
  const struct {
    int x, subX, dir, n;
    int wantX, wantSubX, fine;
  } cases[] = {
      {10, 3, 6, 40, 15, 3, 40},
      {10, 3, 2, 27, 7, 0, -27},
      {10, 0, 6, 255, 41, 7, 255},
      // Clamped at 0 and at 2W - 76 = 52, the sub-pixels kept; the fine offset follows the view.
      {2, 0, 2, 255, 0, 1, -15},
      {50, 0, 6, 255, 52, 7, 23},
      {10, 0, -1, 8, 10, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.dir << " " << c.n);
    kt::FieldScroll = {c.x, 5, c.subX, 0, 0};
    kt::FieldRing = {};
    kt::ClampScroll(c.dir, c.n);
    EXPECT_EQ(kt::FieldScroll.x, c.wantX);
    EXPECT_EQ(kt::FieldScroll.subX, c.wantSubX);
    EXPECT_EQ(kt::FieldRing.fineX, c.fine);
    EXPECT_EQ(kt::FieldScroll.y, 5);
  }
}

TEST_F(FieldWalkTest, EventBitsAreReadInsideTheMapOnly) {
  WalkFixture::Event(5, 5, 5, 5, 0x20);
  WalkFixture::Event(6, 5, 6, 5, 0x02);
  EXPECT_EQ(kt::IsShadedCell(10, 11), 0x20);
  EXPECT_EQ(kt::IsShadedCell(12, 10), 0);
  EXPECT_EQ(kt::IsShadedCell(-40, 10), 0);
  EXPECT_EQ(kt::IsShadedCell(10, 9000), 0);
  EXPECT_EQ(kt::FindEventBitsInBox(8, 10, 6, 2), 0x20);
  EXPECT_EQ(kt::FindEventBitsInBox(12, 10, 2, 2), 0x02);
  EXPECT_EQ(kt::FindEventBitsInBox(-50, -50, 10, 10), 0);
  EXPECT_EQ(kt::FindEventBitsInBox(126, 94, 10, 10), 0);
}

// The edge blocks: a script whose blocks 1-4 end at once, and the leader one step from an edge.
class MapEdgeTest : public LeaderWalkTest {
 protected:
  void SetUp() override {
    LeaderWalkTest::SetUp();
    kt::test::ScriptAsm s;
    s.Block(0).End();
    for (int b = 1; b <= 4; ++b) s.Block(b).End();
    s.Write(folder, "SCR/edge.scr");
    ASSERT_EQ(kt::LoadScript("SCR\\edge.scr", &kt::EventScript), 1);
    kt::CurrentEventMap = 7;
  }
  void TearDown() override {
    kt::FreeScript(&kt::EventScript);
    kt::CurrentEventMap = 0;
    LeaderWalkTest::TearDown();
  }
  // The block the last frame started, 0 for none; the script is stopped again.
  static int Started() {
    int block = 0;
    if (kt::EventScript.state == kt::kScriptRunning)
      for (int b = 1; b <= 4; ++b)
        if (kt::EventScript.pc + 1 == kt::EventScript.block[b]) block = b;
    kt::EventScript.state = kt::kScriptIdle;
    return block;
  }
  kt::test::TempGameFolder folder;
};

TEST_F(MapEdgeTest, EachEdgeStartsItsBlockWhenTheViewMovesThere) {
  const struct {
    const char* name;
    int scrollX, scrollY;
    int key;
    int block;
  } cases[] = {
      {"north", 20, 1, kt::kInputUp, 1},  {"south", 20, 35, kt::kInputDown, 2},
      {"east", 51, 10, kt::kInputRight, 3}, {"west", 1, 10, kt::kInputLeft, 4},
      // Along an edge: the scroll moves, but not toward it.
      {"along the north", 20, 0, kt::kInputRight, 0}, {"along the west", 0, 10, kt::kInputDown, 0},
      // Against an edge the clamped view does not move.
      {"against the north", 20, 0, kt::kInputUp, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WalkFixture::Leader(c.scrollX, c.scrollY);
    kt::HeldInput = {};
    kt::UpdatePlayerWalk();  // a frame standing: the same map and scroll as the last
    Started();
    kt::UpdatePlayerWalk();
    EXPECT_EQ(Started(), 0) << "standing";
    Hold(c.key);
    kt::FieldState.WalkLock = 0;
    kt::UpdatePlayerWalk();
    EXPECT_EQ(Started(), c.block);
    EXPECT_EQ(kt::FieldState.WalkLock, c.block ? 2 : 0);
  }
}

TEST_F(MapEdgeTest, TheFirstWalkingFrameOfANewMapStartsTheBlockOfTheEdgeTheLeaderStandsAt) {
  WalkFixture::Leader(20, 0);
  kt::UpdatePlayerWalk();
  Started();
  kt::UpdatePlayerWalk();
  EXPECT_EQ(Started(), 0);
  kt::CurrentEventMap = 8;
  kt::UpdatePlayerWalk();
  EXPECT_EQ(Started(), 1);
  // Running: the edge test runs in each of the two passes, the second finding the block started.
  WalkFixture::Leader(20, 2);
  kt::UpdatePlayerWalk();
  Hold(kt::kInputUp);
  kt::KeyBuffer[0x36] = 0x80;
  kt::UpdatePlayerWalk();
  EXPECT_EQ(kt::FieldScroll.y, 0);
  EXPECT_EQ(Started(), 1);
}

TEST_F(FieldWalkTest, WithoutALeaderOrAMapNothingWalks) {
  Hold(kt::kInputUp);
  kt::UpdatePlayerWalk();
  EXPECT_EQ(kt::WalkLeader(4), -1);
  // A map that failed to load: no layers, size 0 x 0; every step is blocked.
  kt::FreeEventMap();
  WalkFixture::Member(0, 10, 10);
  EXPECT_EQ(kt::CanStep(0, 4, 10, 10, 8, 4, 0), -1);
  for (int i = 0; i < 3; ++i) kt::UpdatePlayerWalk();
  EXPECT_EQ(kt::FindEventBitsInBox(0, 0, 4, 4), 0);
  kt::UpdateFieldOcclusion(0);
  EXPECT_EQ(kt::OcclusionCount, 0u);
}

// Occlusion on a 48 x 36 map with a static object 16 x 48 at cell (20, 15), its part reaching
// 32 pixels above the cell (unit pixels x 304-319, y 192-239), and the leader's sprite: a block of
// 16 x 32 standing on its feet. The object draws in index 50, the leader in 100.
class FieldOcclusionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(kt::test::StartSpriteSystem(), 1);
    kt::FieldFade = {128, 128, 128, 32, 128, 128, 128, 128, 128, 128, 1, 0};
    kt::QuakeState = {};
    Load(1);
  }
  void TearDown() override {
    kt::UpdateFieldOcclusion(1);
    kt::SPR_DeleteSpriteAnime(0);
    kt::SPR_FreeMsa(0, 1);
    kt::FreeEventMap();
    kt::test::StopSpriteSystem();
  }

  static std::vector<kt::test::Rgb> Palette() {
    std::vector<kt::test::Rgb> p(256, {20, 20, 20});
    p[50] = {200, 120, 40};
    p[100] = {40, 80, 220};
    return p;
  }
  static kt::test::Bytes Solid(int w, int h, uint8_t index) {
    return kt::test::MakeBmp8(w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, index), Palette());
  }
  // objects: the value of cell (20, 15), or 2 in every cell of 10-29 x 5-25 (sixteen parts each).
  void Load(int objects) {
    const kt::test::MsaPartDef column = kt::test::MsaPart(16, 48, 0, 32);
    kt::test::MsaWriter msa;
    msa.AddImage("Obj000.bmp").AddPattern({column}).AddPattern(std::vector<kt::test::MsaPartDef>(16, column));
    msa.AddAnime({kt::test::MsaShow(0, 1)}).AddAnime({kt::test::MsaShow(1, 1)});
    kt::test::MapLayers m = kt::test::MapLayers::Blank(48, 36);
    if (objects == 1) m.objects[15 * 48 + 20] = 1;
    if (objects == 2)
      for (int r = 5; r <= 25; ++r)
        for (int c = 10; c <= 29; ++c) m.objects[static_cast<size_t>(r) * 48 + c] = 2;
    const kt::test::MsaPartDef body = kt::test::MsaPart(16, 32, 8, 32);
    kt::test::MsaWriter unit;
    unit.AddImage("unit.bmp").AddPattern({body}).AddPattern(std::vector<kt::test::MsaPartDef>(8, body));
    unit.AddAnime({kt::test::MsaShow(0, 1)}).AddAnime({kt::test::MsaShow(1, 1)});
    unitMsa = unit.Build();
    kt::test::PackWriter pack;
    pack.AddEntry("Fld000.bmp", Solid(256, 64, 7)).AddEntry("Obj000.bmp", Solid(16, 48, 50));
    pack.AddEntry("Obj000.msa", msa.Build()).AddEntry("Evt_100.map", kt::test::MakeMapFile(m));
    pack.AddEntry("unit.bmp", Solid(16, 32, 100));
    folder.Write("mapdata.pac", pack.Build());
    ASSERT_EQ(kt::SetupEventMap(100), 1);
    ASSERT_GT(kt::LoadMsaBuffer(unitMsa.data(), static_cast<uint32_t>(unitMsa.size()), "mapdata.pac", 0, 0), 0);
    kt::FieldScroll = {};
    kt::RedrawMapBuffer(0);
  }
  // The leader's feet at unit pixel (x, y), shown with animation anime of its sprite.
  static void PlaceLeader(int x, int y, int anime = 0) {
    kt::FieldParty[0] = {1, 0, 0};
    kt::CharacterRecord& c = kt::CharacterTable[0];
    c.present = 1;
    c.x = static_cast<int16_t>(x / 8);
    c.y = static_cast<int16_t>(y / 8);
    c.offsetX = c.offsetY = c.z = 0;
    kt::SPR_DeleteSpriteAnime(0);
    kt::SPR_SetSpriteAnime(0, x + 32, y + 16, 0, anime);
    kt::SPR_UpdateSpriteAnimes();  // the parts' sprites
  }
  // The frame with the occlusion pieces made (or only cleared), as 640 x 480 pixels.
  static std::vector<uint16_t> Frame(int clearOnly) {
    kt::Surface* s = kt::SystemWorkSurface;
    kt::FillSurfaceRect(s, 0, 0, 640, 480, 0);
    EXPECT_EQ(kt::DrawFieldScreen(s), 0);
    kt::UpdateFieldOcclusion(clearOnly);
    kt::SPR_SetSpriteSurface(s);
    kt::SPR_SetSpriteClipRect(32, 16, 608, 464);
    kt::SPR_DrawSprites();
    std::vector<uint16_t> out(640 * 480);
    kt::SurfaceDesc desc;
    if (kt::LockSurface(s, &desc) != 0) return out;
    for (int y = 0; y < 480; ++y)
      std::memcpy(&out[static_cast<size_t>(y) * 640], static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch, 1280);
    kt::UnlockSurface(s);
    return out;
  }
  // The pixel of unit pixel (x, y) with the scroll at 0.
  static uint16_t At(const std::vector<uint16_t>& f, int x, int y) {
    return f[static_cast<size_t>(y + 16) * 640 + x + 32];
  }

  kt::test::TempGameFolder folder;
  kt::test::Bytes unitMsa;
};

TEST_F(FieldOcclusionTest, TheLeaderBehindATallObjectIsCoveredByItsPiecesAndInFrontItIsNot) {
  // Behind: the feet at y 216, above the object's cell; the object's part overlaps the legs.
  PlaceLeader(312, 216);
  const std::vector<uint16_t> behind = Frame(0);
  EXPECT_EQ(kt::OcclusionCount, 1u);
  const uint16_t object = At(behind, 312, 230), leader = At(behind, 312, 186);
  EXPECT_NE(object, leader);
  EXPECT_EQ(At(behind, 312, 200), object);
  EXPECT_EQ(At(behind, 305, 214), object);
  // Without the pieces the leader is drawn over the object painted in the map.
  const std::vector<uint16_t> uncovered = Frame(1);
  EXPECT_EQ(kt::OcclusionCount, 0u);
  EXPECT_EQ(At(uncovered, 312, 200), leader);
  // In front: the feet at y 248, below the object's cell; the leader covers the object.
  PlaceLeader(312, 248);
  const std::vector<uint16_t> front = Frame(0);
  EXPECT_EQ(kt::OcclusionCount, 1u);
  EXPECT_EQ(At(front, 312, 230), leader);
  EXPECT_EQ(At(front, 312, 200), object);

  // The two cases side by side, 48 x 96 pixels each around the object.
  kt::test::RgbPicture picture;
  std::vector<uint16_t> pair(96 * 96);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 48; ++x) {
      pair[static_cast<size_t>(y) * 96 + x] = At(behind, 288 + x, 176 + y);
      pair[static_cast<size_t>(y) * 96 + 48 + x] = At(front, 288 + x, 176 + y);
    }
  picture = kt::test::PictureFrom16(pair.data(), 96, 96, 96);
  EXPECT_TRUE(kt::test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/maps/occlusion.png",
                                             std::string(KT_BINARY_DIR) + "/occlusion_actual.png"));
}

TEST_F(FieldOcclusionTest, AtMost512PiecesAreMadeAndTheNextFrameDeletesThem) {
  Load(2);
  PlaceLeader(312, 216, 1);  // eight sprites, each overlapping objects of sixteen parts
  const int before = kt::ActiveSpriteCount;
  kt::UpdateFieldOcclusion(0);
  EXPECT_EQ(kt::OcclusionCount, 512u);
  EXPECT_EQ(kt::ActiveSpriteCount, before + 512);
  kt::Sprite last = {};
  kt::SPR_GetSprite(kt::kOcclusionSprite + 511, &last);
  EXPECT_EQ(last.used, 1);
  EXPECT_EQ(last.graphic, kt::kOcclusionGraphic + 511);
  kt::UpdateFieldOcclusion(0);
  EXPECT_EQ(kt::OcclusionCount, 512u);
  EXPECT_EQ(kt::ActiveSpriteCount, before + 512);
  kt::UpdateFieldOcclusion(1);
  EXPECT_EQ(kt::ActiveSpriteCount, before);
  // An absent leader makes none.
  kt::CharacterTable[0].present = 0;
  kt::UpdateFieldOcclusion(0);
  EXPECT_EQ(kt::OcclusionCount, 0u);
}

}  // namespace
