// The area and grid routines on the real ticks: the pacing of the hits, 80's double hits, 81's
// grid order, impacts kept off walls, the grid's status clearing and projectiles, and the
// particle pool's life.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "battle/monster_data.h"
#include "game/status.h"
#include "magic/cast_target.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_renderer.h"
#include "techniques/area_techs.h"
#include "tests/techniques/party_tech_fixture.h"

namespace kt::test {
namespace {

// Starts an area technique with a small target animation and runs it tick by tick. The tests read
// the results from shared state: number popups for hits, sprite numbers for impacts and
// projectiles, and the particle pool and screen tint for the cleanup.
class AreaTechs : public PartyTechFixture {
 protected:
  void SetUp() override {
    PartyTechFixture::SetUp();
    SetScreenTint(100, 100, 100);
    MsaWriter w;
    w.AddImage("none.bmp");
    w.AddPattern({MsaPart(8, 8, 4, 4)});
    for (int a = 0; a < 4; ++a) w.AddAnime({MsaShow(0, 6)});
    target = w.Build();
  }
  void TearDown() override {
    // A test that stops early can leave the pool allocated, and some tests fill the shared floor
    // map with walls, so both are put back before the next test.
    FreeAreaParticles();
    std::fill(FloorMap.attributes, FloorMap.attributes + FloorMap.cells, 0);
    SetScreenTint(100, 100, 100);
    PartyTechFixture::TearDown();
  }
  void Start(int n, int kind, int subKind) {
    Tech(n, kind, subKind).targetAnime = 1;
    ASSERT_EQ(StartTech(0, n), 1);
    ASSERT_EQ(PartyTechState.state, kTechRunning);
    LoadAnimes(kTechTargetSlot, target, kTechFirstGraphic + 64);
  }
  // The technique runs first, so a popup it creates gets its first update within the same tick.
  static void Tick() {
    TechTick();
    UpdateNumberPopups();
    SPR_UpdateSpriteAnimes();
  }
  static int ActivePopups() {
    int n = 0;
    for (const NumberPopupRecord& p : NumberPopup) n += p.active ? 1 : 0;
    return n;
  }
  // Runs to state 16: (phase-1 frame, popup anchor x) of every new number.
  static std::vector<std::pair<int, int>> Hits(int limit = 600) {
    std::vector<std::pair<int, int>> hits;
    for (int i = 0; i < limit && PartyTechState.state == kTechRunning; ++i) {
      // Phase and frame are read before the tick because the tick may advance them; a hit is thus
      // recorded under the frame that produced it.
      const int phase = PartyTechState.phase, f = PartyTechState.phaseFrame;
      bool before[kNumberPopups];
      // A slot that was inactive before the tick and active after it holds a new number. One that
      // was already showing is not counted again.
      for (int k = 0; k < kNumberPopups; ++k) before[k] = NumberPopup[k].active;
      Tick();
      for (int k = 0; k < kNumberPopups; ++k)
        if (NumberPopup[k].active && !before[k] && phase == 1) hits.push_back({f, NumberPopup[k].x});
    }
    return hits;
  }
  // A popup's x is compared with this value to tell which monster was hit, so the foes of a test
  // must stand at different screen positions.
  static int ScreenX(int m) {
    int x = 0, y = 0;
    GetMonsterScreenPos(m, &x, &y);
    return x;
  }
  Bytes target;
};

// With three targets the spacing is 64 / 3 = 21 whole frames, which puts the hits at 70, 70 + 21 =
// 91 and 70 + 42 = 112.
TEST_F(AreaTechs, ThreeTargetsArePacedOverSixtyFourFrames) {
  for (int m = 0; m < 3; ++m) Foe(m, kLeaderX - 4 + 4 * m, Ahead(2), 500);
  Start(63, 2, 4);
  ASSERT_EQ(PartyTechState.targetCount, 3);
  Tick();
  Tick();  // phase 0: the pool
  EXPECT_NE(AreaParticles, nullptr);
  EXPECT_EQ(AreaParticleCapacity, kAreaParticleCount);
  const auto hits = Hits();
  EXPECT_EQ(PartyTechState.state, kTechDone);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].first, 70);
  EXPECT_EQ(hits[1].first, 91);
  EXPECT_EQ(hits[2].first, 112);
  for (int m = 0; m < 3; ++m) EXPECT_EQ(hits[m].second, ScreenX(m)) << m;
  EXPECT_EQ(AreaParticles, nullptr);  // the pool released at the end
  EXPECT_EQ(ScreenTint.percent[0], 100);
}

TEST_F(AreaTechs, EightyHitsEveryTargetTwiceInListOrder) {
  for (int m = 0; m < 2; ++m) Foe(m, kLeaderX - 4 + 8 * m, Ahead(2), 900);
  Start(80, 2, 4);
  const auto hits = Hits();
  EXPECT_EQ(PartyTechState.state, kTechDone);
  ASSERT_EQ(hits.size(), 4u);
  // The first target takes both of its hits before the second takes one; alternating targets would
  // give 0, 1, 0, 1.
  const int want[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(hits[i].second, ScreenX(want[i])) << i;
    EXPECT_GE(hits[i].first, 33) << i;
  }
}

TEST_F(AreaTechs, EightyOneHitsTheGridCellsInRowOrderOneAFrame) {
  // Cell (3, 0) above and (1, 2) below-left: the upper row first.
  Foe(5, kLeaderX - 16 + 4 * 1, kLeaderY - 12 + 4 * 2, 900);
  // The higher monster number stands in the upper row, so an order by monster number would give 5
  // before 6 and fail the checks below.
  Foe(6, kLeaderX - 16 + 4 * 3, kLeaderY - 12, 900);
  Start(81, 2, 4);
  const auto hits = Hits();
  EXPECT_EQ(PartyTechState.state, kTechDone);
  // Hits before frame 91 are left out, since the grid's own strikes start there. The two expected
  // frames are adjacent although empty cells lie between the monsters, so an empty cell costs no
  // frame.
  std::vector<std::pair<int, int>> grid;
  for (const auto& h : hits)
    if (h.first >= 91) grid.push_back(h);
  ASSERT_EQ(grid.size(), 2u);
  EXPECT_EQ(grid[0], std::make_pair(91, ScreenX(6)));
  EXPECT_EQ(grid[1], std::make_pair(92, ScreenX(5)));
}

TEST_F(AreaTechs, ImpactsFallOnlyOnTheOneFreeStepOfAWalledFloor) {
  std::fill(FloorMap.attributes, FloorMap.attributes + FloorMap.cells, 1);
  // The screen point (384, 176) is turned into a tile, and the step there becomes the single free
  // one on a floor otherwise filled with walls.
  int fx = 0, fy = 0;
  ScreenToTile(320 + 64, 240 - 64, &fx, &fy);
  Block(fx, fy, 0);
  Start(84, 2, 4);
  int shown = 0;
  for (int i = 0; i < 400 && PartyTechState.state == kTechRunning; ++i) {
    Tick();
    for (int id = 227; id < 259; ++id) {
      if (!SprAnimes[id].used) continue;
      int tx = 0, ty = 0;
      ScreenToTile(SprAnimes[id].x, SprAnimes[id].y, &tx, &ty);
      // Clearing the low two bits reduces a tile to its step of four: tiles 12 to 15 all give 12.
      // An impact may therefore land anywhere within the free step.
      EXPECT_EQ(tx & ~3, fx & ~3) << id;
      EXPECT_EQ(ty & ~3, fy & ~3) << id;
      ++shown;
    }
  }
  EXPECT_EQ(PartyTechState.state, kTechDone);
  // Without this check the test would also pass if no impact had ever appeared.
  EXPECT_GT(shown, 0);
}

TEST_F(AreaTechs, TwentyThreeClearsEveryStatusButTheKeptOnes) {
  Foe(0, kLeaderX + 4, kLeaderY, 100);
  Foe(1, 20, 20, 100);  // far away, still cleared
  for (int c = 0; c < 3; ++c) {
    SetStatus(kWhoCharacter, c, 2, 1, 5);
    SetStatus(kWhoCharacter, c, 200, 1, 0);
  }
  for (int m = 0; m < 2; ++m) SetStatus(kWhoMonster, m, 3, 1, 5);
  Start(23, 5, 0);
  int sparks = 0;
  for (int i = 0; i < 400 && PartyTechState.state == kTechRunning; ++i) {
    Tick();
    // This keeps the highest sprite number in use, counted from 227 as 1, so sprite 230 gives 4.
    // The far monster is cleared as well but adds no spark.
    for (int id = 227; id < 240; ++id) sparks = std::max(sparks, SprAnimes[id].used ? id - 226 : 0);
  }
  EXPECT_EQ(PartyTechState.state, kTechDone);
  EXPECT_EQ(sparks, 4);  // three members and the near monster
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(GetStatus(kWhoCharacter, c, 2), 0) << c;
    EXPECT_NE(GetStatus(kWhoCharacter, c, 200), 0) << c;
  }
  for (int m = 0; m < 2; ++m) EXPECT_EQ(GetStatus(kWhoMonster, m, 3), 0) << m;
}

// The draws 50 and 51 sit on the two sides of the limit: the first shows one miss and leaves
// status 203 unset, the second sets it without a miss.
TEST_F(AreaTechs, SixtySevenMissesOnFiftyAndConfusesOnFiftyOne) {
  for (int draw : {50, 51}) {
    SCOPED_TRACE(draw);
    // Both passes share one monster, so the earlier technique is ended and status 203 removed
    // before the next start.
    AbortTech();
    SetStatus(kWhoMonster, 0, 203, 0, 0);
    Foe(0, kLeaderX, Ahead(2), 100);
    Start(67, 5, 0);
    // Scripted after the start, so that the single prepared draw is left for the running
    // technique.
    Script({draw});
    int misses = 0;
    for (int i = 0; i < 400 && PartyTechState.state == kTechRunning; ++i) {
      Tick();
      // A miss is a popup with value -1. It stays up for several ticks, and asking for arcStep 1
      // counts it once.
      for (const NumberPopupRecord& p : NumberPopup) misses += p.active && p.value == -1 && p.arcStep == 1 ? 1 : 0;
    }
    EXPECT_EQ(PartyTechState.state, kTechDone);
    EXPECT_EQ(misses, draw == 50 ? 1 : 0);
    EXPECT_EQ(GetStatus(kWhoMonster, 0, 203) != 0, draw == 51);
  }
}

TEST_F(AreaTechs, WithNoMonsterNearEveryRoutinePlaysAndEnds) {
  const struct {
    int tech, kind, subKind;
  } cases[] = {{63, 2, 4}, {80, 2, 4}, {81, 2, 4}, {82, 2, 4}, {83, 2, 4}, {84, 2, 4}, {85, 2, 4},
               {23, 5, 0}, {67, 5, 0}, {68, 5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tech);
    AbortTech();
    Start(c.tech, c.kind, c.subKind);
    int i = 0;
    for (; i < 600 && PartyTechState.state == kTechRunning; ++i) Tick();
    EXPECT_EQ(PartyTechState.state, kTechDone);
    // More than 16 ticks shows that the routine really played and did not end at once for lack of
    // targets.
    EXPECT_GT(i, 16);
    EXPECT_EQ(AreaParticles, nullptr);
    EXPECT_EQ(ScreenTint.percent[0], 100);
  }
}

TEST_F(AreaTechs, AGridOfSixtyThreeMonsterCellsSendsAtMostThirtyTwoProjectiles) {
  // All 63 cells hold values from 4 to 7, which asks for almost twice as many projectiles as the
  // 32 allowed.
  for (int r = 0; r < kTargetGridRows; ++r)
    for (int c = 0; c < kTargetGridColumns; ++c) TargetGrid[c + kTargetGridColumns * r] = 4 + (c + r) % 4;
  for (int m = 0; m < 4; ++m) Foe(m, kLeaderX + 4 * m, Ahead(3), 100);
  Start(67, 5, 0);
  Tick();
  Tick();  // phase 0 scans the real grid: put the full one back
  for (int cell = 0; cell < kTargetGridColumns * kTargetGridRows; ++cell) TargetGrid[cell] = 4 + cell % 4;
  ::testing::internal::CaptureStderr();
  // With the two ticks above this makes 19, the same number after which the big-monster test below
  // looks at its projectiles.
  for (int i = 0; i < 17; ++i) Tick();
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("the rest get no projectile"), std::string::npos);
  EXPECT_EQ(PartyTechState.targetCount, kMaxTechTargets);
  // Projectile i uses sprite 291 + i, so this is the first number past the permitted range.
  EXPECT_FALSE(SprAnimes[291 + kMaxTechTargets].used);
  for (int i = 0; i < 600 && PartyTechState.state == kTechRunning; ++i) Tick();
  EXPECT_EQ(PartyTechState.state, kTechDone);
}

// A floor of walls everywhere: every impact is given up after its bound of draws, with a report,
// and the technique ends.
TEST_F(AreaTechs, OnAFloorOfWallsTheImpactsAreGivenUpAndTheTechniqueEnds) {
  std::fill(FloorMap.attributes, FloorMap.attributes + FloorMap.cells, 1);
  // The walls stay in place for both techniques; each must report the failed draws, show no impact
  // sprite and still reach its end.
  for (int n : {84, 85}) {
    SCOPED_TRACE(n);
    AbortTech();
    Start(n, 2, 4);
    int shown = 0;
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 400 && PartyTechState.state == kTechRunning; ++i) {
      Tick();
      for (int id = 227; id < 259; ++id) shown += SprAnimes[id].used ? 1 : 0;
    }
    const std::string reports = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(PartyTechState.state, kTechDone);
    EXPECT_EQ(shown, 0);
    EXPECT_NE(reports.find("no free step for an impact in 64 draws"), std::string::npos);
  }
}

// The boss fills every cell of its map attribute 0x80: 81 strikes it once per covered grid cell,
// one a frame in row order, and 67 sends a projectile to each such cell.
TEST_F(AreaTechs, ABigMonsterIsHitOncePerCellItCovers) {
  // The kind slot is shared state and is restored on the last line. The body uses EXPECT and no
  // ASSERT, so a failed check does not skip that restore.
  const int number = MonsterKindSlots[0].number;
  MonsterKindSlots[0].number = kBossMonsterNumber;
  Foe(0, kLeaderX, Ahead(2), 900);
  const int covered[][2] = {{3, 1}, {4, 1}, {4, 2}};  // grid column, row
  // Cell (0, 0) lies 16 tiles left of the leader and 12 above, so cell (3, 1) starts at kLeaderX -
  // 4, kLeaderY - 8, and the leader's own cell is (4, 3).
  for (const auto& c : covered) Block(kLeaderX - 16 + 4 * c[0], kLeaderY - 12 + 4 * c[1], 0x80);
  Start(81, 2, 4);
  std::vector<int> frames;
  for (const auto& h : Hits())
    if (h.first >= 91) frames.push_back(h.first);
  EXPECT_EQ(PartyTechState.state, kTechDone);
  EXPECT_EQ(frames, (std::vector<int>{91, 92, 93}));

  AbortTech();
  Start(67, 5, 0);
  for (int i = 0; i < 19; ++i) Tick();
  // The same monster is listed once per covered cell, so three targets all carry index 0 and use
  // sprites 291 to 293.
  EXPECT_EQ(PartyTechState.targetCount, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(PartyTechState.targetIndex[i], 0) << i;
    EXPECT_TRUE(SprAnimes[291 + i].used) << i;
  }
  EXPECT_FALSE(SprAnimes[294].used);
  for (int i = 0; i < 600 && PartyTechState.state == kTechRunning; ++i) Tick();
  EXPECT_EQ(PartyTechState.state, kTechDone);
  MonsterKindSlots[0].number = number;
}

}  // namespace
}  // namespace kt::test
