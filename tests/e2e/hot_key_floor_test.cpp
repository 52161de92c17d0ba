// F3 on floor 1 of dungeon 0, played in this process: the hot-key frame dims the floor over 17
// ticks and opens the settings menu over it; its cancel brings the floor back at full light with
// the life bars. The floor at dim ticks 0, 8 and 17 is looked at and stored beside this test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/tactical_frame.h"
#include "frontend/title_windows.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_generator.h"
#include "menus/menu_window.h"
#include "platform/headless/headless.h"
#include "tests/e2e/road_to_dungeon.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

// A new game, Enter through the story, west out of map 63 onto map 1, whose block takes the party
// down; on floor 1 F3, and Escape once the window stands.
const std::string kFloorInput =
    "at 4000 key 1c down\nat 4050 key 1c up\nat 5000 key 1c down\nat 5050 key 1c up\n"
    "at 7000 key 1c down\nat 7050 key 1c up\n"
    "at 7984 key cb down\nat 7984 key 2a down\nat 9050 key cb up\nat 9050 key 2a up\n"
    "at 10500 vk 72 down\nat 10560 vk 72 up\n"
    "at 12000 key 1 down\nat 12060 key 1 up\n"
    "at 13500 close\n";

struct DimTick {
  int tint;
  std::vector<uint16_t> frame;
};

TEST_F(FreshProgramGame, F3OnAFloorDimsItOverSeventeenTicksAndTheCancelBringsItBack) {
  MapOneDungeonBlock block;
  uint32_t seenTick = kNoTick;
  int ticksOpen = -1;  // ticks since the frame opened, -1 before
  std::vector<DimTick> dim;
  int settingsAt = -1, closeAt = -1, lifeBarsBackAt = -1, frameGoneAt = -1, tintAfter = -1;
  log.onStep = [&](const std::string& step) {
    if (block.OnStep(step) || step != "DungeonFrame" || NextTickTime == seenTick) return;
    // A tick has run since the last look: its frame is the last shown.
    seenTick = NextTickTime;
    int r = 0, g = 0, b = 0;
    GetScreenTint(&r, &g, &b);
    if (ticksOpen < 0 && MenuStack.current == kHotKeyFrameMenu) ticksOpen = 0;
    if (ticksOpen < 0) return;
    if (ticksOpen <= 17) dim.push_back({r, platform::headless::LastFrame()});
    if (settingsAt < 0 && MenuStack.current == kSettingsMenu) settingsAt = ticksOpen;
    if (settingsAt >= 0 && closeAt < 0 && MenuStack.closing == kSettingsMenu) closeAt = ticksOpen;
    if (closeAt >= 0 && lifeBarsBackAt < 0 && MenuStack.current == kHotKeyFrameMenu && MenuWindow[kLifeBarMenu].open)
      lifeBarsBackAt = ticksOpen;
    if (lifeBarsBackAt >= 0 && frameGoneAt < 0 && MenuStack.current == -1) {
      frameGoneAt = ticksOpen;
      tintAfter = r;
    }
    ++ticksOpen;
  };
  EXPECT_EQ(Play(test::AfterNewGameHere(kFloorInput)), 0);
  ASSERT_TRUE(block.blockStarted);
  ASSERT_EQ(dim.size(), 18u);
  // The tint falls from 100 over the dim and stands at 40 once the target is asked.
  EXPECT_EQ(dim[0].tint, 100);
  EXPECT_GT(dim[8].tint, 40);
  EXPECT_LT(dim[8].tint, 100);
  EXPECT_EQ(dim[17].tint, 40);
  for (size_t k = 1; k < dim.size(); ++k) EXPECT_LE(dim[k].tint, dim[k - 1].tint) << k;
  EXPECT_EQ(settingsAt, 17);  // the eighteenth tick, counting the key's
  // The cancel: 16 closing ticks bring the life bars back, then the frame's 9.
  ASSERT_GT(closeAt, settingsAt);
  EXPECT_EQ(lifeBarsBackAt - closeAt, 16);
  EXPECT_EQ(frameGoneAt - lifeBarsBackAt, 9);
  EXPECT_EQ(tintAfter, 100);
  EXPECT_EQ(SystemWindow.active, 0);
  for (int k : {0, 8, 17}) {
    SCOPED_TRACE(k);
    const std::string name = "hot_key_floor_dim_" + std::to_string(k);
    EXPECT_TRUE(test::MatchesStoredPicture(test::PictureFrom16(dim[k].frame.data(), 640, 640, 480),
                                           std::string(KT_SOURCE_DIR) + "/tests/e2e/" + name + ".png",
                                           kBuild + "/" + name + "_actual.png"));
  }
}

}  // namespace
}  // namespace kt
