// The sample dungeons: floors built from their pieces, the stairs to the lower exits and second
// visits that leave by the upper exits, and a seed sweep over both.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "battle/tactical_frame.h"
#include "engine/anime.h"
#include "game/event_glue.h"
#include "game/event_ops.h"
#include "game/game_mode.h"
#include "game/script_vm.h"
#include "game/sound_wrappers.h"
#include "game/transitions.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "tests/e2e/sample_dungeon.h"
#include "tests/maps/floor_checks.h"

namespace kt {
namespace {

using test::DrawnFloor;
using test::MatchesStored;
using test::SampleDungeon;

TEST_F(SampleDungeon, SampleDungeonFloorsLeadDownToTheLowerExitAndBackOutByTheUpperOne) {
  ASSERT_EQ(DungeonTable[0].variations, 2);
  // the field block's request: dungeon 0, floor 1, arrival 0
  EnterDungeon(0, 1, 0);
  SetGameMode(7);
  platform::headless::SetTime(4242);
  ASSERT_EQ(EnterDungeonFloor(0), 1);
  EXPECT_EQ(FloorState.floor, 1);
  EXPECT_EQ(BgmState.current, DungeonTable[0].music);
  EXPECT_EQ(GetGameMode(), 7u);
  EXPECT_EQ(GetMapAttr(FloorState.downStairsX, FloorState.downStairsY), 0x20);
  EXPECT_EQ(GetMapAttr(FloorState.upStairsX, FloorState.upStairsY), 0x10);
  EXPECT_GT(GetChestCount(), 0u);
  // the leader in the middle below the up stairs, member 1 to the right, member 2 to the left
  EXPECT_EQ(CharacterTable[0].x, FloorState.upStairsX + 2);
  EXPECT_EQ(CharacterTable[0].y, FloorState.upStairsY + 7);
  EXPECT_EQ(CharacterTable[1].x, FloorState.upStairsX + 6);
  EXPECT_EQ(CharacterTable[2].x, FloorState.upStairsX - 2);

  // the view and its overlays (the members' sprites follow their cells once the party's turn
  // moves them)
  EXPECT_TRUE(MatchesStored(DrawnFloor(), "dungeon_floor_1"));

  // down the stairs: floors 2 and 3, then the lower exit on floor 4 to field map 1
  for (int floor = 2; floor <= 3; ++floor) {
    platform::headless::AdvanceTime(977);
    ASSERT_EQ(EnterDungeonFloor(1), 1);
    EXPECT_EQ(FloorState.floor, floor);
    EXPECT_EQ(GetGameMode(), 7u);
  }
  ASSERT_EQ(EnterDungeonFloor(1), 0);
  EXPECT_EQ(GetGameMode(), 4u);
  EXPECT_EQ(TransitionRequest.kind, 1u);
  EXPECT_EQ(TransitionRequest.number, static_cast<uint32_t>(DungeonTable[0].lowerExit[1]));
  EXPECT_EQ(TransitionRequest.x, static_cast<uint32_t>(DungeonTable[0].lowerExit[2]));

  // a second visit leaves by the upper exit from floor 1
  EnterDungeon(0, 1, 0);
  SetGameMode(7);
  ASSERT_EQ(EnterDungeonFloor(0), 1);
  ASSERT_EQ(EnterDungeonFloor(2), 2);
  EXPECT_EQ(GetGameMode(), 3u);
  EXPECT_EQ(TransitionRequest.number, static_cast<uint32_t>(DungeonTable[0].upperExit[1]));
  EXPECT_EQ(FloorState.exitX, DungeonTable[0].upperExit[2]);
}

// Map 1's block 6 leads into dungeon 1, a tower of its own sets counted upwards: its down stairs
// lead out by the upper exit from floor 1, its up stairs to the lower exit on floor 3.
TEST_F(SampleDungeon, MapOnesSecondTriggerLeadsIntoTheTowerOfDungeonOne) {
  ASSERT_GE(DungeonCount, 2u);
  const DungeonRecord& tower = DungeonTable[1];
  EXPECT_EQ(tower.chipSet, 1);
  EXPECT_EQ(tower.objectSet, 1);
  EXPECT_EQ(tower.pieceSet, 1);
  EXPECT_EQ(tower.floorDirection, 1);
  ASSERT_EQ(LoadScript("SCR\\scr_001.scr", &EventScript), 1);
  TransitionRequest = {};
  StartEvent(6);
  for (int ticks = 0; TickScript() != kScriptIdle && ticks < 10; ++ticks) {
  }
  StopEventScript();
  EXPECT_EQ(FieldState.FieldExitFlag, 1u);
  EXPECT_EQ(TransitionRequest.kind, 0u);
  ASSERT_EQ(TransitionRequest.number, 1u);
  EXPECT_EQ(TransitionRequest.aux1, 1u);
  FieldState.FieldExitFlag = 0;

  SetGameMode(7);
  platform::headless::SetTime(777);
  ASSERT_EQ(EnterDungeonFloor(0), 1);
  EXPECT_EQ(FloorState.dungeon, 1);
  EXPECT_EQ(FloorState.floor, 1);
  EXPECT_EQ(BgmState.current, 3);
  // the tower's pieces: pillar blocks round the middle, walls two blocks thick
  for (int i = 0; i < MapPartsWidth; ++i)
    for (int j = 0; j < MapPartsHeight; ++j) {
      if (!MapData64[i][j]) continue;
      const int x = 18 + 64 * i, y = 14 + 64 * j;
      EXPECT_EQ(GetMapAttr(x + 25, y + 25), 0x01);
      EXPECT_EQ(GetMapAttr(x + 6, y + 2), 0x01);
    }
  // its own stairs objects, 0 up and 1 down
  EXPECT_EQ(SPR_GetAnimeCommandCount(kMapObjectAnimeSlot, 0), 1);
  EXPECT_EQ(SPR_GetAnimeCommandCount(kMapObjectAnimeSlot, 1), 1);
  EXPECT_EQ(FloorMap.objects[(FloorState.upStairsY + 3) * FloorMap.width + FloorState.upStairsX + 2], 1);
  EXPECT_EQ(FloorMap.objects[(FloorState.downStairsY + 3) * FloorMap.width + FloorState.downStairsX + 2], 2);
  // "%s층": the floor without the basement word
  EXPECT_TRUE(MatchesStored(DrawnFloor(), "dungeon_tower_1"));

  ASSERT_EQ(EnterDungeonFloor(2), 1);
  EXPECT_EQ(FloorState.floor, 2);
  ASSERT_EQ(EnterDungeonFloor(2), 0);
  EXPECT_EQ(GetGameMode(), 4u);
  EXPECT_EQ(TransitionRequest.x, 60u);

  EnterDungeon(1, 1, 0);
  SetGameMode(7);
  ASSERT_EQ(EnterDungeonFloor(0), 1);
  ASSERT_EQ(EnterDungeonFloor(1), 2);
  EXPECT_EQ(GetGameMode(), 3u);
  EXPECT_EQ(TransitionRequest.x, 20u);
}

// Seeds as virtual clock values at the reseed, for both sample dungeons by first entry and by
// both stairs; KT_LONG_SWEEP=1 runs 10,000 of them.
TEST_F(SampleDungeon, SampleDungeonsBuildValidFloorsForEverySeed) {
  const uint32_t seeds = std::getenv("KT_LONG_SWEEP") ? 10000 : 100;
  test::ChestTally tally;
  timespec t0, t1;
  clock_gettime(CLOCK_MONOTONIC, &t0);
  // the floor each stairs comes from, by dungeon: dungeon 0 counts down, dungeon 1 up
  const int from[2][3] = {{2, 1, 3}, {2, 3, 1}};
  for (int d = 0; d < 2; ++d)
    for (int travel = 0; travel < 3; ++travel)
      for (uint32_t seed = 0; seed < seeds; ++seed) {
        TransitionRequest = {};
        TransitionRequest.number = static_cast<uint32_t>(d);
        TransitionRequest.aux1 = static_cast<uint32_t>(from[d][0]);
        FloorState.dungeon = d;
        FloorState.floor = from[d][travel];
        platform::headless::SetTime(seed * 2654435761u);
        SetGameMode(7);
        ASSERT_EQ(EnterDungeonFloor(travel), 1) << d << " " << travel << " " << seed;
        ASSERT_EQ(FloorState.floor, 2);
        ASSERT_TRUE(test::IsValidFloor(&tally)) << "dungeon " << d << " travel " << travel << " seed " << seed;
      }
  clock_gettime(CLOCK_MONOTONIC, &t1);
  std::printf("sample seed sweep: %u seeds x 2 dungeons x 3 travels in %.2f s\n", seeds,
              (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) * 1e-9);
  ASSERT_GT(tally.chests, 0);
  const double share = static_cast<double>(tally.gold) / tally.chests;
  EXPECT_GT(share, 0.12);
  EXPECT_LT(share, 0.30);
}

}  // namespace
}  // namespace kt
