// The front end in the built program on the sample data: the start with its logo, the skip of
// the logo and of the picture sequence, the title's menu and a new game whose field comes up on
// map 63; then a second start that loads the sample's saved slot from the title and walks on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

class FrontEnd : public SampleGame {
 protected:
  // The captures of a run, by name.
  std::vector<test::RgbPicture> Captures(const std::vector<std::string>& names) {
    std::vector<test::RgbPicture> shots(names.size());
    for (size_t k = 0; k < names.size(); ++k)
      EXPECT_TRUE(test::ReadPng(Game("captures/" + names[k] + ".png").string(), &shots[k])) << names[k];
    return shots;
  }
  ::testing::AssertionResult Stored(const test::RgbPicture& shot, const std::string& name) {
    if (shot.rgb.empty()) return ::testing::AssertionFailure() << name << " was not captured";
    return test::MatchesStoredPicture(shot, std::string(KT_SOURCE_DIR) + "/tests/e2e/front_end_" + name + ".png",
                                      Game(name + "-drawn.png").string());
  }
};

// The logo in full from 1000 ms; Enter held from 1600 ms fades it (half at 2100), then the
// picture sequence that follows it; released once the title has begun. The menu is up from
// about 4700 ms: down onto the new game, decide, down onto yes, decide. The field's first frame
// comes at about 6700 ms, black, and fades in over 16 frames.
const char* const kNewGameRun =
    "at 1500 capture logo.png\n"
    "at 1600 key 1c down\n"
    "at 2100 capture skip.png\n"
    "at 3000 capture sequence.png\n"
    "at 3700 key 1c up\n"
    "at 5000 capture menu.png\n"
    "at 5200 key d0 down\n"
    "at 5250 key d0 up\n"
    "at 5400 key 1c down\n"
    "at 5450 key 1c up\n"
    "at 5700 key d0 down\n"
    "at 5750 key d0 up\n"
    "at 5900 key 1c down\n"
    "at 5950 key 1c up\n"
    "at 6000 mouse 319 240\n"
    "at 6800 capture fade.png\n"
    "at 7700 capture field.png\n"
    "at 7800 close\n";

TEST_F(FrontEnd, TheProgramShowsItsLogoSkipsToTheTitleAndStartsANewGameOnMap63) {
  ASSERT_EQ(RunProgram(kNewGameRun), 0) << programErrors;
  const std::vector<test::RgbPicture> shots = Captures({"logo", "skip", "sequence", "menu", "fade", "field"});
  const test::RgbPicture &logo = shots[0], &skip = shots[1], &sequence = shots[2], &menu = shots[3],
                         &fade = shots[4], &field = shots[5];
  ASSERT_FALSE(field.rgb.empty());

  // The skip halves the logo's brightness half-way through its fade; the sequence after it
  // fades too, and is neither black nor at full tone.
  EXPECT_TRUE(Stored(logo, "logo"));
  const int lit = test::Brightness(logo, 0, 0, 640, 480), halved = test::Brightness(skip, 0, 0, 640, 480);
  EXPECT_GT(lit, 0);
  EXPECT_GT(halved, lit * 3 / 10);
  EXPECT_LT(halved, lit * 7 / 10);
  EXPECT_TRUE(Stored(skip, "skip"));
  EXPECT_GT(test::Brightness(sequence, 0, 0, 640, 480), 0);
  EXPECT_TRUE(Stored(sequence, "sequence"));

  // The title's menu; the new game's field on map 63, its first frames fading in.
  EXPECT_TRUE(Stored(menu, "menu"));
  const int shown = test::Brightness(field, 32, 16, 608, 464), fading = test::Brightness(fade, 32, 16, 608, 464);
  EXPECT_GT(fading, 0);
  EXPECT_LT(fading, shown * 3 / 4);
  EXPECT_TRUE(Stored(fade, "fade"));
  EXPECT_TRUE(Stored(field, "field"));
  EXPECT_EQ(FaultReports(programErrors), "");
}

// The opening skipped as every scenario skips it; the menu's load item (down twice), its window,
// slot 0 (the sample's save on map 1 after 1:23:45 of play), decide. The field is up by 5600 ms;
// the leader walks up, then left, and the view follows.
const char* const kLoadRun =
    "at 100 key 1c down\n"
    "at 2300 key 1c up\n"
    "at 3400 key d0 down\n"
    "at 3450 key d0 up\n"
    "at 3600 key d0 down\n"
    "at 3650 key d0 up\n"
    "at 3800 key 1c down\n"
    "at 3850 key 1c up\n"
    "at 4200 key d0 down\n"
    "at 4250 key d0 up\n"
    "at 4500 capture window.png\n"
    "at 4600 key 1c down\n"
    "at 4650 key 1c up\n"
    "at 4700 mouse 319 240\n"
    "at 6000 capture loaded.png\n"
    "at 6100 key c8 down\n"
    "at 6500 key c8 up\n"
    "at 6800 capture up.png\n"
    "at 6900 key cb down\n"
    "at 7300 key cb up\n"
    "at 7600 capture left.png\n"
    "at 7700 close\n";

TEST_F(FrontEnd, TheProgramLoadsTheSampleSlotFromTheTitleAndPlaysOnFromItsMap) {
  const std::vector<uint8_t> slot = ReadBytes(Game("tpdata00.kts"));
  ASSERT_EQ(RunProgram(kLoadRun), 0) << programErrors;
  const std::vector<test::RgbPicture> shots = Captures({"window", "loaded", "up", "left"});
  const test::RgbPicture &window = shots[0], &loaded = shots[1], &up = shots[2], &left = shots[3];

  // The load window on slot 0: its three members with their levels and points, 1:23:45.
  EXPECT_TRUE(Stored(window, "load_window"));
  // Map 1 at the saved place, then the walk moved the view each time.
  EXPECT_TRUE(Stored(loaded, "loaded"));
  EXPECT_TRUE(Stored(up, "walked_up"));
  EXPECT_TRUE(Stored(left, "walked_left"));
  EXPECT_NE(loaded.rgb, up.rgb);
  EXPECT_NE(up.rgb, left.rgb);
  EXPECT_EQ(ReadBytes(Game("tpdata00.kts")), slot);  // loading leaves the slot as it was
  EXPECT_EQ(FaultReports(programErrors), "");
}

}  // namespace
}  // namespace kt
