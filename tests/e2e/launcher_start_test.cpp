// The developer start on the sample data: the launcher's input-script lines choose where the
// game begins, and GO starts it there.
#include <cstring>

#include "battle/tactical_frame.h"
#include "frontend/coins_race.h"
#include "game/items.h"
#include "game/launcher.h"
#include "game/transitions.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_view.h"
#include "magic/screen_tint.h"
#include "platform/headless/headless.h"
#include "platform/dialog.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"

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
  bool played = false;
  FloorStateRecord floor = {};
  test::RgbPicture shown;
  const uint32_t coins = Coins;
  uint32_t goldThen = 1, coinsThen = 0;
  log.onStep = [&](const std::string& step) {
    if (step != "DungeonFrame") return;
    if (entered) {
      // The tactical tick builds the floor and fades it in; then the party waits for a command.
      int r = 0, g = 0, b = 0;
      GetScreenTint(&r, &g, &b);
      if (played || GetSceneState() != 0 || GetDisplayMode() != 0 || r != 100) return;
      played = true;
      floor = FloorState;
      shown = test::PictureFrom16(platform::headless::LastFrame().data(), 640, 640, 480);
      return;
    }
    entered = true;
    requestKind = TransitionRequest.kind;
    requestFloor = TransitionRequest.aux1;
    entryMode = GetDungeonEntryMode();
    walkers = Walkers();
    goldThen = Gold;
    coinsThen = Coins;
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
  ASSERT_TRUE(played);
  EXPECT_EQ(floor.dungeon, 0);
  EXPECT_EQ(floor.floor, 2);
  EXPECT_TRUE(test::MatchesStoredPicture(shown, std::string(KT_SOURCE_DIR) + "/tests/e2e/launcher_floor2.png",
                                         std::string(KT_BINARY_DIR) + "/launcher_floor2_actual.png"));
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
