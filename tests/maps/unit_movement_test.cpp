#include "maps/unit_movement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/actors.h"
#include "battle/tactical_frame.h"
#include "game/char_sprites.h"
#include "game/game_mode.h"
#include "platform/system.h"
#include "tests/maps/walk_fixture.h"
#include "tests/support/msa_writer.h"

namespace {

using kt::test::WalkFixture;
using Ints = std::vector<int>;

constexpr int kNpc = 8;  // NPC unit 0
constexpr int kScript = 1;  // a script runs: no collision test

// What a frame leaves of a unit: pixel position, z, direction, action, mode and speed.
struct UnitFrame {
  int x, y, z, direction, action, mode, speed;
  bool operator==(const UnitFrame&) const = default;
};

void PrintTo(const UnitFrame& f, std::ostream* os) {
  *os << "{" << f.x << "," << f.y << "," << f.z << " dir " << f.direction << " action " << f.action << " mode "
      << f.mode << " speed " << f.speed << "}";
}

UnitFrame Seen(int character) {
  int x = 0, y = 0, z = 0, d = 0;
  kt::GetUnitPixelPos(character, &x, &y, &z, &d);
  const kt::CharacterRecord& c = kt::CharacterTable[character];
  return {x, y, z, d, c.action, kt::Movement[character].mode, kt::Movement[character].speed};
}

std::vector<UnitFrame> Frames(int character, int frames, int scriptState = kScript) {
  std::vector<UnitFrame> seen;
  for (int i = 0; i < frames; ++i) {
    kt::UpdateUnitMovement(character, scriptState);
    seen.push_back(Seen(character));
  }
  return seen;
}

class UnitMovementTest : public ::testing::Test {
 protected:
  WalkFixture map{40, 40};
};

TEST_F(UnitMovementTest, PathCommandsStepTurnPauseAndSwitchSpeed) {
  const struct {
    const char* path;
    int speed;
    std::vector<UnitFrame> frames;
  } cases[] = {
      // Two 8-pixel steps right, speed 16, one 16-pixel step down; the path ends.
      {"R2,S16,D1", 8,
       {{88, 80, 0, 6, 4, 6, 8}, {96, 80, 0, 6, 4, 6, 8}, {96, 80, 0, 6, 4, 6, 16}, {96, 96, 0, 0, 0, 0, 16}}},
      // Faces down and stands 16 / 4 frames.
      {"D0", 4, {{80, 80, 0, 0, 0, 6, 4}, {80, 80, 0, 0, 0, 6, 4}, {80, 80, 0, 0, 0, 6, 4}, {80, 80, 0, 0, 0, 0, 4}}},
      // A pause at speed 0 counts the speed as 1: sixteen frames.
      {"L0", 0, std::vector<UnitFrame>(15, {80, 80, 0, 2, 0, 6, 0})},
      // Up-left at 4: two frames a half-cell; a code without a direction stands its frames.
      {"UL1,X2", 4, {{76, 76, 0, 3, 4, 6, 4}, {72, 72, 0, 3, 4, 6, 4}, {72, 72, 0, 3, 0, 6, 4}, {72, 72, 0, 3, 0, 0, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    WalkFixture::Unit(kNpc, 10, 10).direction = 2;
    kt::StartUnitMove(&kt::Movement[kNpc], 0, 0, 0, kt::kMovePathOnce, 0, c.speed, c.path);
    EXPECT_EQ(Frames(kNpc, static_cast<int>(c.frames.size())), c.frames);
  }
  // The sixteenth frame of the pause ends it.
  WalkFixture::Unit(kNpc, 10, 10);
  kt::StartUnitMove(&kt::Movement[kNpc], 0, 0, 0, kt::kMovePathOnce, 0, 0, "L0");
  Frames(kNpc, 16);
  EXPECT_EQ(kt::Movement[kNpc].mode, kt::kMoveNone);
}

TEST_F(UnitMovementTest, LoopingPathsStartAgainAndIdlePathsWaitForTheScript) {
  WalkFixture::Unit(kNpc, 10, 10);
  kt::StartUnitMove(&kt::Movement[kNpc], 0, 0, 0, kt::kMovePathLoop, 0, 8, "R1,L1");
  const std::vector<int> xs = {88, 80, 88, 80};
  for (int x : xs) EXPECT_EQ(Frames(kNpc, 1)[0].x, x);
  EXPECT_EQ(kt::IsUnitMoveBusy(&kt::Movement[kNpc]), 1);

  kt::StartUnitMove(&kt::Movement[kNpc], 0, 0, 0, kt::kMovePathLoopIdle, 0, 8, "R1,L1");
  EXPECT_EQ(Frames(kNpc, 3, kScript).back().x, 80);  // a script runs: it waits
  EXPECT_EQ(Frames(kNpc, 1, 0)[0].x, 88);
  EXPECT_EQ(kt::IsUnitMoveBusy(&kt::Movement[kNpc]), 0);
}

TEST_F(UnitMovementTest, FaultyPathsStopTheUnitOnTheCommandForGood) {
  const std::string longest = [] {
    std::string s;
    while (s.size() < 252) s += "R1,";
    return s + "R10";
  }();
  const struct {
    std::string path;
    int frames;
    int x;  // after the frames
    int mode;
  } cases[] = {
      {"R", 5, 80, kt::kMovePathOnce},        // no digit
      {"R1234", 5, 80, kt::kMovePathOnce},    // four digits
      {"R1,", 5, 88, kt::kMovePathOnce},      // a trailing separator parks the cursor on the end
      {"", 3, 80, kt::kMovePathOnce},         // an empty path
      {longest, 100, 80 + 8 * 94, kt::kMoveNone},  // 255 bytes: 84 commands of one step and one of ten
      {std::string(300, 'U') + "1", 3, 80, kt::kMovePathOnce},  // cut at 255 bytes: no digit left
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 12));
    WalkFixture::Unit(kNpc, 10, 10);
    kt::StartUnitMove(&kt::Movement[kNpc], 0, 0, 0, kt::kMovePathOnce, 0, 8, c.path.c_str());
    const UnitFrame last = Frames(kNpc, c.frames).back();
    EXPECT_EQ(last.x, c.x);
    EXPECT_EQ(last.mode, c.mode);
    EXPECT_EQ(kt::IsUnitMoveBusy(&kt::Movement[kNpc]), c.mode != kt::kMoveNone ? 1 : 0);
  }
}

TEST_F(UnitMovementTest, StraightWalksAndSlidesStopOnTheTarget) {
  const struct {
    int mode, speed, tx, ty, tz;
    std::vector<UnitFrame> frames;
  } cases[] = {
      // 12 pixels left at speed 8: 8, then 4 and done.
      {kt::kMoveWalk, 8, 88, 100, 0, {{92, 100, 0, 2, 4, 2, 8}, {88, 100, 0, 2, 0, 0, 8}}},
      // Up-right at 16 (running), z rising too.
      {kt::kMoveWalk, 16, 120, 84, 20, {{116, 84, 16, 5, 5, 2, 16}, {120, 84, 20, 6, 0, 0, 16}}},
      // Speed 0 counts as 1.
      {kt::kMoveWalk, 0, 100, 102, 0, {{100, 101, 0, 0, 4, 2, 0}, {100, 102, 0, 0, 0, 0, 0}}},
      // A slide keeps the direction and the action.
      {kt::kMoveSlide, 8, 100, 88, 0, {{100, 92, 0, 7, 9, 3, 8}, {100, 88, 0, 7, 9, 0, 8}}},
      // Across the origin into negative pixels.
      {kt::kMoveWalk, 64, -3, -9, 0, {{36, 36, 0, 3, 5, 2, 64}, {-3, -9, 0, 3, 0, 0, 64}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "to " << c.tx << "," << c.ty);
    kt::CharacterRecord& u = WalkFixture::Unit(kNpc, 12, 12);
    u.offsetX = 4;
    u.offsetY = 4;
    u.z = 0;
    u.direction = 7;
    u.action = 9;
    kt::StartUnitMove(&kt::Movement[kNpc], c.tx, c.ty, c.tz, c.mode, 0, c.speed, nullptr);
    EXPECT_EQ(Frames(kNpc, static_cast<int>(c.frames.size())), c.frames);
  }
}

TEST_F(UnitMovementTest, PixelPositionsSplitWithAFloorAlsoBelowZero) {
  const struct {
    int pixel, cell, sub;
  } cases[] = {{-3, -1, 5}, {-8, -1, 0}, {-9, -2, 7}, {0, 0, 0}, {7, 0, 7}, {8, 1, 0}, {13, 1, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pixel);
    kt::SetUnitPixelPos(kNpc, c.pixel, c.pixel, 3, 6);
    const kt::CharacterRecord& u = kt::CharacterTable[kNpc];
    EXPECT_EQ(u.x, c.cell);
    EXPECT_EQ(u.offsetX, c.sub);
    EXPECT_EQ(u.y, c.cell);
    EXPECT_EQ(u.offsetY, c.sub);
    EXPECT_EQ(Seen(kNpc), (UnitFrame{c.pixel, c.pixel, 3, 6, 0, 0, 0}));
  }
  // Offsets borrow from and carry into the half-cells, also across the origin.
  kt::SetUnitPixelPos(kNpc, 2, 2, 0, 0);
  kt::MoveUnitPixels(kNpc, 3, 4);
  EXPECT_EQ(Seen(kNpc).x, -2);
  EXPECT_EQ(kt::CharacterTable[kNpc].x, -1);
  EXPECT_EQ(kt::CharacterTable[kNpc].offsetY, 6);
  kt::MoveUnitPixels(kNpc, 7, 8);
  EXPECT_EQ(Seen(kNpc).x, 6);
  EXPECT_EQ(Seen(kNpc).y, 6);
}

TEST_F(UnitMovementTest, StartValuesAreStoredAsTheRecordKeepsThem) {
  const struct {
    int mode, speed, stored;
  } moves[] = {{2, 0, 0}, {2, 1, 1}, {2, 2, 2}, {2, 4, 4}, {2, 3, 8}, {2, 24, 24}, {2, 255, 8}, {8, 3, 3}, {8, -5, -5}};
  for (const auto& c : moves) {
    kt::StartUnitMove(&kt::Movement[kNpc], 1, 2, 3, c.mode, 7, c.speed, nullptr);
    EXPECT_EQ(kt::Movement[kNpc].speed, c.stored) << c.mode << " " << c.speed;
  }
  const struct {
    int speed, stored;
  } walks[] = {{1, 1}, {2, 2}, {4, 4}, {16, 16}, {8, 8}, {0, 8}, {3, 8}};
  for (const auto& c : walks) {
    kt::StartUnitRandomWalk(&kt::Movement[kNpc], 2, 3, 4, 5, 6, 7, c.speed);
    EXPECT_EQ(kt::Movement[kNpc].speed, c.stored) << c.speed;
  }
  // A box of -1 reaches the map's edges: 38 x 30 cells.
  WalkFixture small(38, 30);
  kt::StartUnitRandomWalk(&kt::Movement[kNpc], 2, 3, -1, -1, -1, -1, 8);
  const kt::MovementRecord& m = kt::Movement[kNpc];
  EXPECT_EQ((std::vector<int>{m.boxLeft, m.boxTop, m.boxRight, m.boxBottom}), (std::vector<int>{0, 0, 76, 60}));
  // A path given with mode 4 keeps the mode it interrupts.
  kt::StartUnitMove(&kt::Movement[kNpc], 0, 0, 0, kt::kMovePathOnceIdle, 0, 16, "R1");
  EXPECT_EQ(m.savedMode, kt::kMoveRandom);
  EXPECT_EQ(m.savedSpeed, 8);
}

TEST_F(UnitMovementTest, RandomWalksReachTheBoxRightEdgePlusOneButNeverPastTheLeft) {
  platform::SeedRandom(7);
  WalkFixture::Unit(kNpc, 15, 20);
  // Only left and right are free: up needs y > top, down y <= bottom.
  kt::StartUnitRandomWalk(&kt::Movement[kNpc], 1, 0, 10, 20, 20, 19, 8);
  int low = 1000, high = -1000;
  for (int i = 0; i < 600; ++i) {
    kt::UpdateUnitMovement(kNpc, 0);
    EXPECT_EQ(kt::CharacterTable[kNpc].y, 20);
    low = std::min<int>(low, kt::CharacterTable[kNpc].x);
    high = std::max<int>(high, kt::CharacterTable[kNpc].x);
  }
  EXPECT_EQ(low, 10);
  EXPECT_EQ(high, 21);
}

TEST_F(UnitMovementTest, RandomWalksRestWalkTheirStepsAndStopAtWalls) {
  platform::SeedRandom(3);
  WalkFixture::Unit(kNpc, 20, 20);
  kt::StartUnitRandomWalk(&kt::Movement[kNpc], 2, 5, -1, -1, -1, -1, 4);
  std::vector<int> actions;
  for (int i = 0; i < 12; ++i) {
    kt::UpdateUnitMovement(kNpc, 0);
    actions.push_back(kt::CharacterTable[kNpc].action);
  }
  // Five frames of rest, four walking frames of 4 pixels (2 half-cells), the walk's end, rest.
  EXPECT_EQ(actions, (std::vector<int>{0, 0, 0, 0, 0, 4, 4, 4, 4, 4, 0, 0}));
  EXPECT_EQ(std::abs(kt::CharacterTable[kNpc].x - 20) + std::abs(kt::CharacterTable[kNpc].y - 20), 2);
  // Walled in on every side, nothing happens.
  WalkFixture::Attr(0, 0, 39, 39, 0x01);
  const UnitFrame before = Seen(kNpc);
  Frames(kNpc, 10, 0);
  EXPECT_EQ(Seen(kNpc), before);
}

TEST_F(UnitMovementTest, StepsAgainstWallsAndUnits) {
  // A wall one half-cell right of the unit's footprint: the path's steps end without moving.
  WalkFixture::Unit(kNpc, 20, 20);
  WalkFixture::Attr(13, 0, 13, 39, 0x01);
  kt::StartUnitMove(&kt::Movement[kNpc], 0, 0, 0, kt::kMovePathOnce, 0, 8, "R5");
  std::vector<int> xs;
  for (const UnitFrame& f : Frames(kNpc, 5, 0)) xs.push_back(f.x);
  EXPECT_EQ(xs, (std::vector<int>{168, 168, 168, 168, 168}));
  EXPECT_EQ(kt::Movement[kNpc].mode, kt::kMoveNone);
  // Running: the second half of the step is blocked, so the unit moves 8 and the step ends.
  WalkFixture::Unit(kNpc, 20, 20);
  kt::StartUnitMove(&kt::Movement[kNpc], 0, 0, 0, kt::kMovePathOnce, 0, 16, "R1");
  EXPECT_EQ(Frames(kNpc, 1, 0)[0].x, 168);
  // While a script runs nothing is tested.
  WalkFixture::Unit(kNpc, 20, 20);
  kt::StartUnitMove(&kt::Movement[kNpc], 0, 0, 0, kt::kMovePathOnce, 0, 16, "R2");
  EXPECT_EQ(Frames(kNpc, 2, kScript)[1].x, 192);
  // A unit in the way holds the step, its offsets cleared, until it leaves.
  WalkFixture::Attr(13, 0, 13, 39, 0x00);
  WalkFixture::Unit(kNpc, 20, 20).offsetX = 4;
  WalkFixture::Npc(1, 24, 20);
  kt::StartUnitMove(&kt::Movement[kNpc], 0, 0, 0, kt::kMovePathOnce, 0, 4, "R1");
  EXPECT_EQ(Frames(kNpc, 3, 0).back().x, 160);
  kt::EventUnit[1].active = 0;
  EXPECT_EQ(Frames(kNpc, 2, 0).back().x, 168);
}

TEST_F(UnitMovementTest, TurnsTakeTheShorterWayOneStepAFrame) {
  const struct {
    int from, to;
    std::vector<int> directions;
  } cases[] = {{0, 4, {7, 6, 5, 4}}, {0, 3, {1, 2, 3}}, {6, 1, {7, 0, 1}}, {2, 6, {1, 0, 7, 6}}, {5, 5, {5}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    WalkFixture::Unit(kNpc, 10, 10).direction = static_cast<int16_t>(c.from);
    kt::StartUnitTurn(&kt::Movement[kNpc], c.to);
    std::vector<int> seen;
    for (const UnitFrame& f : Frames(kNpc, static_cast<int>(c.directions.size()))) seen.push_back(f.direction);
    EXPECT_EQ(seen, c.directions);
    EXPECT_EQ(kt::Movement[kNpc].mode, kt::kMoveNone);
  }
}

TEST_F(UnitMovementTest, AJumpRisesToItsPeakAndLandsOnTheTargetAtItsLastFrame) {
  WalkFixture::Unit(kNpc, 0, 0).direction = 3;
  kt::StartUnitMove(&kt::Movement[kNpc], 64, 32, 0, kt::kMoveJump, 4, 8, nullptr);
  std::vector<int> z, x;
  for (const UnitFrame& f : Frames(kNpc, 9)) {
    z.push_back(f.z);
    x.push_back(f.x);
  }
  EXPECT_EQ(kt::Movement[kNpc].work[2], 25);  // the peak h * 50 / s
  EXPECT_EQ(z, (std::vector<int>{25, 44, 56, 62, 62, 56, 43, 24, 0}));
  EXPECT_EQ(x, (std::vector<int>{8, 16, 24, 32, 40, 48, 56, 64, 64}));
  EXPECT_EQ(Seen(kNpc), (UnitFrame{64, 32, 0, 3, 0, 0, 8}));
  // Onto a higher target: the base rises linearly under the arc.
  WalkFixture::Unit(kNpc, 0, 0);
  kt::StartUnitMove(&kt::Movement[kNpc], 0, 0, 16, kt::kMoveJump, 4, 8, nullptr);
  EXPECT_EQ(Frames(kNpc, 9).back().z, 16);
}

TEST_F(UnitMovementTest, FadesCountTheirFramesThenSetThePresentFlag) {
  for (int appear : {0, 1}) {
    SCOPED_TRACE(appear);
    WalkFixture::Npc(2, 10, 10);
    kt::SetMonsterShadow(2, 0);
    kt::StartUnitFadeOut(&kt::Movement[kNpc + 2], 3, appear);
    for (int i = 1; i <= 3; ++i) {
      kt::UpdateUnitMovement(kNpc + 2, kScript);
      EXPECT_EQ(kt::Movement[kNpc + 2].work[0], i);
      EXPECT_EQ(kt::Movement[kNpc + 2].mode, kt::kMoveFade);
    }
    kt::UpdateUnitMovement(kNpc + 2, kScript);
    EXPECT_EQ(kt::Movement[kNpc + 2].mode, kt::kMoveNone);
    EXPECT_EQ(kt::CharacterTable[kNpc + 2].present, appear);
    EXPECT_EQ(kt::IsMonsterShadowOn(2), 1);
  }
  // An absent unit does not move.
  kt::StartUnitMove(&kt::Movement[kNpc + 2], 80, 80, 0, kt::kMoveWalk, 0, 8, nullptr);
  kt::CharacterTable[kNpc + 2].present = 0;
  Frames(kNpc + 2, 2);
  EXPECT_EQ(Seen(kNpc + 2).x, 80);
  EXPECT_EQ(kt::Movement[kNpc + 2].mode, kt::kMoveWalk);
}

TEST_F(UnitMovementTest, ASpokenToUnitStopsAndResumesAndAnUnregisteredOneStopsForGood) {
  kt::CharacterRecord& u = WalkFixture::Npc(0, 10, 10);
  u.direction = 6;
  u.action = 4;
  kt::StartUnitMove(&kt::Movement[kNpc], 0, 0, 0, kt::kMovePathLoop, 0, 4, "R1,L1");
  kt::SuspendUnitMovement(kNpc, &kt::Movement[kNpc]);
  EXPECT_EQ(kt::Movement[kNpc].mode, kt::kMoveNone);
  EXPECT_EQ(u.action, 0);
  u.direction = 1;
  kt::ResumeUnitMovement(kNpc, &kt::Movement[kNpc]);
  EXPECT_EQ(kt::Movement[kNpc].mode, kt::kMovePathLoop);
  EXPECT_EQ(kt::Movement[kNpc].speed, 4);
  EXPECT_EQ(u.direction, 6);

  kt::ClearActorRegistry();
  kt::ActorRegistry[3] = {1, "npc", 0, 256, 0, kt::kActorNpc};
  kt::UnregisterActor(3);
  EXPECT_EQ(kt::Movement[kNpc].mode, kt::kMoveNone);
  EXPECT_EQ(kt::Movement[kNpc].path[0], 0);
  kt::ClearActorRegistry();
}

TEST_F(UnitMovementTest, OtherModesBecomeNoneAndBadCharactersAreRefused) {
  WalkFixture::Unit(kNpc, 10, 10);
  kt::Movement[kNpc].mode = 11;
  kt::UpdateUnitMovement(kNpc, 0);
  EXPECT_EQ(kt::Movement[kNpc].mode, kt::kMoveNone);
  EXPECT_EQ(kt::GetMovementRecord(72), nullptr);
  EXPECT_EQ(kt::GetMovementRecord(-1), nullptr);
  kt::UpdateUnitMovement(72, 0);
  kt::UpdateUnitMovement(-1, 0);
  EXPECT_EQ(kt::StepUnit(99, 2, 0), 1);
  kt::ClearUnitMovement(200);
}

TEST_F(UnitMovementTest, UnitsScriptedOutsideTheMapAndBoxesOfTheWholeMapStayHarmless) {
  WalkFixture small(38, 30);
  // Outside the map every step is blocked while the test runs; without it the unit goes on.
  kt::SetUnitPixelPos(kNpc, -1000, -1000, 0, 0);
  kt::CharacterTable[kNpc].present = 1;
  kt::CharacterTable[kNpc].footWidth = 6;
  kt::CharacterTable[kNpc].footHeight = 4;
  kt::StartUnitMove(&kt::Movement[kNpc], 0, 0, 0, kt::kMovePathOnce, 0, 16, "UL20");
  EXPECT_EQ(Frames(kNpc, 30, 0).back().x, -1000);
  kt::StartUnitMove(&kt::Movement[kNpc], 0, 0, 0, kt::kMovePathOnce, 0, 16, "UL20");
  EXPECT_EQ(Frames(kNpc, 30, kScript).back().x, -1000 - 320);
  kt::StartUnitRandomWalk(&kt::Movement[kNpc], 3, 0, -1, -1, -1, -1, 16);
  Frames(kNpc, 50, 0);
  EXPECT_EQ(Seen(kNpc).x, -1320);
  // A jump far beyond the map lands where the half-cells can hold it.
  kt::StartUnitMove(&kt::Movement[kNpc], 200000, -200000, 30000, kt::kMoveJump, 255, 3, nullptr);
  Frames(kNpc, 5, 0);
  EXPECT_EQ(kt::Movement[kNpc].mode, kt::kMoveNone);

  // Random walks over the whole 38 x 30 map from its corners: the map's edge keeps them inside.
  platform::SeedRandom(11);
  const int corners[4][2] = {{1, 1}, {70, 1}, {1, 54}, {70, 54}};
  for (int n = 0; n < 4; ++n) {
    WalkFixture::Npc(n, corners[n][0], corners[n][1]);
    kt::StartUnitRandomWalk(&kt::Movement[kNpc + n], 2, 0, -1, -1, -1, -1, 16);
  }
  for (int frame = 0; frame < 400; ++frame)
    for (int n = 0; n < 4; ++n) {
      kt::UpdateUnitMovement(kNpc + n, 0);
      const kt::CharacterRecord& u = kt::CharacterTable[kNpc + n];
      ASSERT_GE(u.x - 1, 0);
      ASSERT_LE(u.x + 4, 75);
      ASSERT_GE(u.y, 0);
      ASSERT_LE(u.y + 3, 59);
    }
}

// A scripted battle on the field map: the present units go to the view's cells and come back;
// an absent unit is not converted either way.
TEST_F(UnitMovementTest, AMapBattleConvertsThePresentUnitsThereAndBackOnly) {
  ASSERT_EQ(kt::test::StartSpriteSystem(), 1);
  WalkFixture::Leader(10, 10);  // half-cell (46, 40)
  WalkFixture::Unit(kNpc, 30, 22);
  kt::CharacterRecord& absent = WalkFixture::Unit(kNpc + 1, 20, 20);
  absent.present = 0;
  kt::BeginMapBattle();
  EXPECT_EQ(kt::IsEventBattle(), 1);
  EXPECT_EQ(kt::GetGameMode(), 7u);
  EXPECT_EQ((Ints{kt::CharacterTable[0].x, kt::CharacterTable[0].y}), (Ints{24, 21}));
  EXPECT_EQ((Ints{absent.x, absent.y}), (Ints{20, 20}));
  int viewX = 0, viewY = 0;
  kt::GetViewScroll(&viewX, &viewY);
  kt::EndMapBattle();
  EXPECT_EQ(kt::IsEventBattle(), 0);
  EXPECT_EQ(kt::GetGameMode(), 4u);
  EXPECT_EQ((Ints{kt::CharacterTable[0].x, kt::CharacterTable[0].y}), (Ints{46, 40}));
  EXPECT_EQ((Ints{kt::CharacterTable[kNpc].x, kt::CharacterTable[kNpc].y}), (Ints{30, 22}));
  EXPECT_EQ((Ints{absent.x, absent.y}), (Ints{20, 20}));
  EXPECT_EQ((Ints{kt::FieldScroll.x, kt::FieldScroll.y}), (Ints{2 * viewX - 2, 2 * viewY - 2}));
  EXPECT_NE(kt::EventMap.attributes, nullptr);  // the field has its layers back
  kt::SetGameMode(0);
  kt::FreeEventMap();
  kt::test::StopSpriteSystem();
}

// The leader's trail: followers stand on the leader after a reset and string out as it walks.
class TrailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WalkFixture::Member(1, 3, 3);
    WalkFixture::Member(2, 5, 5);
    WalkFixture::Leader(10, 10);
  }
  WalkFixture map{64, 48};
};

TEST_F(TrailTest, AfterAResetBothFollowersStandOnTheLeader) {
  const kt::CharacterRecord& leader = kt::CharacterTable[0];
  EXPECT_EQ(leader.x, 46);
  EXPECT_EQ(leader.y, 40);
  kt::UpdateFollowers();
  for (int slot : {1, 2}) {
    EXPECT_EQ(kt::CharacterTable[slot].x, 46);
    EXPECT_EQ(kt::CharacterTable[slot].y, 40);
  }
  // The shade bit of the cell is kept as the step flags' bit 3.
  WalkFixture::Event(23, 20, 23, 20, 0x20);
  kt::ResetLeaderTrail();
  EXPECT_EQ(leader.fieldUnit, kt::kStepShade);
  EXPECT_EQ(kt::LeaderTrail[255].stepFlags, kt::kStepShade);
}

TEST_F(TrailTest, AsTheLeaderWalksTheGapsEaseOneEntryAFrame) {
  kt::CharacterRecord& leader = kt::CharacterTable[0];
  const struct {
    int gap, gap2, follower1, follower2;
  } frames[] = {
      {7, 6, 46, 46}, {8, 6, 46, 46}, {9, 6, 46, 46}, {9, 7, 46, 46}, {9, 8, 46, 46},
      {9, 9, 46, 46}, {9, 9, 46, 46}, {9, 9, 46, 46}, {9, 9, 46, 46}, {9, 9, 46, 46},
      {9, 9, 47, 46}, {9, 9, 48, 46}, {9, 9, 49, 46},
  };
  int frame = 0;
  for (const auto& f : frames) {
    SCOPED_TRACE(frame++);
    leader.action = 4;
    leader.x = static_cast<int16_t>(leader.x + 1);
    kt::RecordLeaderTrail();
    kt::UpdateFollowers();
    EXPECT_EQ(kt::FollowerGap, f.gap);
    EXPECT_EQ(kt::FollowerGap2, f.gap2);
    EXPECT_EQ(kt::CharacterTable[1].x, f.follower1);
    EXPECT_EQ(kt::CharacterTable[2].x, f.follower2);
  }
  // The second follower reads entry gap + 1 + gap2.
  int x = 0;
  kt::GetTrailEntry(19, &x, nullptr, nullptr, nullptr);
  EXPECT_EQ(kt::CharacterTable[2].x, x);
  // Running eases toward 12; a special pose keeps the gaps.
  leader.action = 5;
  kt::UpdateFollowers();
  EXPECT_EQ(kt::FollowerGap, 10);
  leader.action = 6;
  kt::UpdateFollowers();
  EXPECT_EQ(kt::FollowerGap, 10);
  EXPECT_EQ(kt::FollowerGap2, 9);
}

TEST_F(TrailTest, AFollowerOnItsLastCellStandsAndTheLockOfAnEventEnds) {
  kt::CharacterRecord& leader = kt::CharacterTable[0];
  leader.action = 4;
  for (int k = 0; k < 11; ++k) {
    leader.x = static_cast<int16_t>(leader.x + 1);
    kt::RecordLeaderTrail();
    kt::UpdateFollowers();
  }
  EXPECT_EQ(kt::CharacterTable[1].x, 47);
  EXPECT_EQ(kt::CharacterTable[1].action, 4);
  // The leader holds still: no entry is pushed, the follower stays on its cell and stands.
  kt::RecordLeaderTrail();
  EXPECT_EQ(kt::LeaderTrail[0].x, 56);
  kt::UpdateFollowers();
  EXPECT_EQ(kt::CharacterTable[1].x, 47);
  EXPECT_EQ(kt::CharacterTable[1].action, 0);
  // The lock of an event started by stepping or talking ends; every member stands.
  kt::FieldState.WalkLock = 2;
  kt::UpdateFollowers();
  EXPECT_EQ(kt::FieldState.WalkLock, 0);
  EXPECT_EQ(leader.action, 0);
  kt::FieldState.WalkLock = 1;
  leader.action = 4;
  kt::UpdateFollowers();
  EXPECT_EQ(kt::FieldState.WalkLock, 1);
  EXPECT_EQ(leader.action, 0);
}

TEST_F(TrailTest, TheLeaderStandsAtTheViewCentreAtItsHeight) {
  kt::FieldScroll = {20, 10, 3, 5, 20};
  kt::PlaceLeaderAtViewCentre();
  const kt::CharacterRecord& leader = kt::CharacterTable[0];
  EXPECT_EQ((std::vector<int>{leader.x, leader.y, leader.offsetX, leader.offsetY}), (std::vector<int>{56, 42, 3, 9}));
  kt::FieldScroll.z = -20;
  kt::PlaceLeaderAtViewCentre();
  EXPECT_EQ((std::vector<int>{leader.x, leader.y, leader.offsetY}), (std::vector<int>{56, 38, 1}));
}

}  // namespace
