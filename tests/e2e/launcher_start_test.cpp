// The developer start on the sample data: the launcher's input-script lines choose where the
// game begins, and GO starts it there.
#include <cstring>

#include "battle/tactical_frame.h"
#include "frontend/frontend.h"
#include "game/items.h"
#include "game/launcher.h"
#include "game/transitions.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_view.h"
#include "platform/dialog.h"
#include "tests/e2e/sample_game.h"

namespace kt {
namespace {

// Dungeon 0, floor 2, characters 0 and 1 in the party and walking.
constexpr char kDungeonLines[] =
    "at 500 launcher 1008 1\n"
    "at 500 launcher 1005 0\n"
    "at 500 launcher 1012 2\n"
    "at 500 launcher 1016 1\n"
    "at 500 launcher 1023 7\n"
    "at 500 launcher 1032 1\n"
    "at 600 launcher go\n";

std::vector<int> Walkers() {
  std::vector<int> v;
  for (const FieldPartySlot& f : FieldParty)
    if (f.active) v.push_back(static_cast<int>(f.character));
  return v;
}

TEST_F(SampleGame, WithoutLauncherLinesTheDeveloperStartWaitsUntilClosed) {
  EXPECT_EQ(RunProgram("at 3000 capture waiting.png\nat 3000 close\n", "KT_DEVELOPER_START=1"), 0) << programErrors;
  EXPECT_FALSE(fs::exists(Game("kt00.dbg")));
  EXPECT_TRUE(fs::exists(Game("captures/waiting.png")));
  EXPECT_FALSE(fs::exists(Game("imgui.ini")));
}

TEST_F(SampleGame, TheLauncherStartsTheChosenFloorOfDungeonZeroWithItsParty) {
  platform::headless::SetDeveloperStart(true);
  bool entered = false;
  uint32_t requestKind = 9, requestFloor = 0, entryMode = 9;
  std::vector<int> walkers;
  int built = -1;
  FloorStateRecord floor = {};
  const uint32_t coins = Coins;
  uint32_t goldThen = 1, coinsThen = 0;
  log.onStep = [&](const std::string& step) {
    if (step != "DungeonFrame" || entered) return;
    entered = true;
    requestKind = TransitionRequest.kind;
    requestFloor = TransitionRequest.aux1;
    entryMode = GetDungeonEntryMode();
    walkers = Walkers();
    goldThen = Gold;
    coinsThen = Coins;
    // The floor builder on the launcher's request, as the tactical set-up runs it.
    if (LoadDungeonTable() == 1) built = EnterDungeonFloor(0);
    floor = FloorState;
  };
  EXPECT_EQ(Play(std::string(kDungeonLines) + "at 2000 close\n"), 0);
  ASSERT_TRUE(entered);
  EXPECT_EQ(log.Count("ResetForDungeon"), 1);
  EXPECT_LT(log.Find("ResetForDungeon"), log.Find("DungeonFrame"));
  EXPECT_EQ(requestKind, 0u);
  EXPECT_EQ(requestFloor, 2u);
  EXPECT_EQ(entryMode, 0u);
  EXPECT_EQ(walkers, (std::vector<int>{0, 1}));
  EXPECT_EQ(CharacterTable[1].stats.level, 7);
  // GO builds no new game: the state as the start-up loaded it
  EXPECT_EQ(goldThen, 0u);
  EXPECT_EQ(coinsThen, coins);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(floor.dungeon, 0);
  EXPECT_EQ(floor.floor, 2);
  EXPECT_EQ(DebugDialog, nullptr);
  FreeDungeonMap();
}

// The built program with the same lines writes the choices and plays on until closed.
TEST_F(SampleGame, TheProgramKeepsTheLaunchersChoices) {
  EXPECT_EQ(RunProgram(std::string(kDungeonLines) + "at 3000 capture dungeon.png\nat 3000 close\n",
                       "KT_DEVELOPER_START=1"),
            0)
      << programErrors;
  const std::vector<uint8_t> file = ReadBytes(Game("kt00.dbg"));
  ASSERT_EQ(file.size(), 112u);
  DebugLaunchSettings s;
  std::memcpy(&s, file.data(), sizeof s);
  EXPECT_EQ(s.start, 0u);
  EXPECT_EQ(s.map, 0);
  EXPECT_EQ(s.depth, 2);
  EXPECT_EQ(s.party[1].inParty, 1u);
  EXPECT_EQ(s.party[1].level, 7);
  EXPECT_EQ(s.walkers[0], 0);
  EXPECT_EQ(s.walkers[1], 1);
  EXPECT_EQ(s.walkers[2], -1);
  EXPECT_TRUE(fs::exists(Game("captures/dungeon.png")));
}

}  // namespace
}  // namespace kt
