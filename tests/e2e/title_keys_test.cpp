// F10 and F12 pressed in the built program while a title window is open: the opening and a new
// title whose next window opens with its own box, frame and cursor; the dungeon drawn under the
// command ring instead of the title's last picture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

class TitleKeys : public SampleGame {
 protected:
  test::RgbPicture Capture(const std::string& name) {
    test::RgbPicture shot;
    EXPECT_TRUE(test::ReadPng(Game("captures/" + name + ".png").string(), &shot)) << name;
    return shot;
  }
  ::testing::AssertionResult Stored(const test::RgbPicture& shot, const std::string& name) {
    if (shot.rgb.empty()) return ::testing::AssertionFailure() << name << " was not captured";
    return test::MatchesStoredPicture(shot, std::string(KT_SOURCE_DIR) + "/tests/e2e/title_keys_" + name + ".png",
                                      Game(name + "-drawn.png").string());
  }
};

// The opening skipped, the menu's new game opened and settled by 4000 ms.
const std::string kNewGameWindow =
    "at 100 key 1c down\n"
    "at 2300 key 1c up\n"
    "at 3400 key d0 down\n"
    "at 3450 key d0 up\n"
    "at 3600 key 1c down\n"
    "at 3650 key 1c up\n"
    "at 4000 capture window.png\n";

// F10, the opening skipped again, the menu's quit item (down four times), its window settled with
// the cursor on its first option.
const std::string kF10Run = kNewGameWindow +
                            "at 4100 vk 79 down\n"
                            "at 4200 vk 79 up\n"
                            "at 4300 key 1c down\n"
                            "at 6500 key 1c up\n"
                            "at 7600 key d0 down\n"
                            "at 7650 key d0 up\n"
                            "at 7800 key d0 down\n"
                            "at 7850 key d0 up\n"
                            "at 8000 key d0 down\n"
                            "at 8050 key d0 up\n"
                            "at 8200 key d0 down\n"
                            "at 8250 key d0 up\n"
                            "at 8400 key 1c down\n"
                            "at 8450 key 1c up\n"
                            "at 8800 key d0 down\n"
                            "at 8850 key d0 up\n"
                            "at 9000 capture quit.png\n"
                            "at 9100 close\n";

TEST_F(TitleKeys, AfterF10FromAWindowTheQuitWindowOpensWithItsOwnBoxFrameAndCursor) {
  ASSERT_EQ(RunProgram(kF10Run), 0) << programErrors;
  EXPECT_TRUE(Stored(Capture("window"), "new_game"));
  EXPECT_TRUE(Stored(Capture("quit"), "quit_after_f10"));
  EXPECT_EQ(FaultReports(programErrors), "");
}

// F12: the dungeon's first floor; Space turns the command ring in over it.
const std::string kF12Run = kNewGameWindow +
                            "at 4100 vk 7b down\n"
                            "at 4200 vk 7b up\n"
                            "at 6500 capture floor.png\n"
                            "at 6600 key 39 down\n"
                            "at 6650 key 39 up\n"
                            "at 7500 capture ring.png\n"
                            "at 7600 close\n";

TEST_F(TitleKeys, AfterF12FromASettledWindowTheRingTurnsOverTheDrawnDungeon) {
  ASSERT_EQ(RunProgram(kF12Run), 0) << programErrors;
  const test::RgbPicture floor = Capture("floor"), ring = Capture("ring");
  ASSERT_EQ(floor.rgb.size(), ring.rgb.size());
  // The floor is drawn again under the ring, which turns in at the top-left corner: an undrawn
  // map keeps the trail of its icons.
  size_t trail = 0;
  for (int y = 16; y < 464; ++y)
    for (int x = 32; x < 608; ++x) {
      if (x < 160 && y < 100) continue;
      const size_t i = (static_cast<size_t>(y) * 640 + x) * 3;
      trail += std::memcmp(&floor.rgb[i], &ring.rgb[i], 3) != 0;
    }
  EXPECT_LT(trail, 1000u);
  EXPECT_TRUE(Stored(ring, "f12_ring"));
  EXPECT_EQ(FaultReports(programErrors), "");
}

}  // namespace
}  // namespace kt
