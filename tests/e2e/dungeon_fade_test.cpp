// The game on the sample data from field map 1 into dungeon 0: floor 1 fades in from black
// through the screen tint, the view's map and the sprites on it alike, 8 percent a tick up to
// full strength. Each tick's tint and shown frame are kept; the first, a middle and the last
// fade tick are compared with stored pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/tactical_frame.h"
#include "engine/sprite.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/sound_wrappers.h"
#include "game/transitions.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_generator.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "maps/weather.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "tests/e2e/road_to_dungeon.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

// One tactical tick of the fade: the tint applied to it and the frame it showed.
struct FadeTick {
  int percent;     // of the tint, all three channels alike
  int mapTint;     // the view's map tint (red; the three are alike)
  int spriteTint;  // the sprite brightness (red)
  std::vector<uint16_t> frame;
};

struct Rgb5 {
  int r, g, b;
};
Rgb5 Channels(uint16_t p) { return {p >> 11, (p >> 5) & 63, p & 31}; }

// The sum of every channel over a box of the frame.
long Brightness(const std::vector<uint16_t>& frame, int x0, int y0, int x1, int y1) {
  long sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Rgb5 c = Channels(frame[static_cast<size_t>(y) * 640 + x]);
      sum += c.r + c.g + c.b;
    }
  return sum;
}

class DungeonFade : public FreshProgramGame {
 protected:
  bool Matches(const FadeTick& tick, const std::string& name) {
    return test::MatchesStoredPicture(test::PictureFrom16(tick.frame.data(), 640, 640, 480),
                                      std::string(KT_SOURCE_DIR) + "/tests/e2e/" + name + ".png",
                                      std::string(KT_BINARY_DIR) + "/" + name + "_actual.png");
  }
  std::vector<FadeTick> fade;
};

TEST_F(DungeonFade, FloorOneFadesInFromBlackMapAndSpritesAlike) {
  bool started = false, entered = false, done = false;
  int framesOnMap = 0, shown = 0;
  log.onStep = [&](const std::string& step) {
    if (step == "RunTitleMode" && !started) {
      // a game on map 1 with the sample company
      started = true;
      FormSampleCompany();
      EnterFieldMap(0, 0, 0, 1, 44, 38, 0);
      SetGameMode(3);
      return;
    }
    if (step == "RunFieldMode" && GetGameMode() == 4 && !entered) {
      if (static_cast<int32_t>(platform::TimeMs() - FieldPacing.next) <= 0) return;
      if (LastScriptState != kScriptIdle || FieldFade.r != 128 || ++framesOnMap != 40) return;
      entered = true;
      platform::headless::SetTime(200000);  // the floor's layout from a clock of its own
      StartEvent(5);                        // map 1's dungeon block, as its area trigger starts it
      return;
    }
    if (step != "DungeonFrame" || done || GetGameMode() != 7 || FloorState.floor != 1) return;
    // Before each tactical tick: the frame that the last one showed, and its tint.
    const int presented = platform::headless::PresentedFrames();
    if (presented == shown) return;
    shown = presented;
    if (GetSceneState() != 23) {  // the fade has ended
      done = !fade.empty();
      if (done) platform::headless::PushClose();
      return;
    }
    int r = 0, g = 0, b = 0, mr = 0, sr = 0;
    GetScreenTint(&r, &g, &b);
    EXPECT_TRUE(r == g && g == b) << r << "," << g << "," << b;
    GetMapTint(&mr, &g, &b);
    SPR_GetScreenBright(&sr, &g, &b);
    fade.push_back({r, mr, sr, platform::headless::LastFrame()});
  };
  platform::headless::SetMaxMs(600000);
  EXPECT_EQ(Play(test::kSkipOpening), 0);
  platform::headless::SetMaxMs(0);
  ASSERT_TRUE(done) << fade.size() << " fade ticks";

  // 8 percent a tick from black to full strength, the map tint and the sprites' brightness alike
  std::vector<int> percents;
  for (const FadeTick& t : fade) {
    percents.push_back(t.percent);
    EXPECT_EQ(t.mapTint, 128 * t.percent / 100) << t.percent;
    EXPECT_EQ(t.spriteTint, 128 * t.percent / 100) << t.percent;
  }
  EXPECT_EQ(percents, (std::vector<int>{8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 100}));
  ASSERT_EQ(fade.size(), 13u);
  const FadeTick &first = fade.front(), &middle = fade[6], &last = fade.back();

  // The map's colours are toned by the tint: each channel c becomes c x tint / 128, green taken
  // from its top five bits as an 8-bit channel and kept on six.
  for (auto [x, y] : {std::pair{200, 100}, {450, 300}, {150, 400}, {560, 60}}) {
    const Rgb5 full = Channels(last.frame[static_cast<size_t>(y) * 640 + x]);
    ASSERT_GT(full.r + full.g + full.b, 0) << x << "," << y;
    for (const FadeTick* t : {&first, &middle}) {
      const Rgb5 c = Channels(t->frame[static_cast<size_t>(y) * 640 + x]);
      SCOPED_TRACE(testing::Message() << x << "," << y << " at " << t->percent << "%");
      EXPECT_EQ(c.r, full.r * t->mapTint >> 7);
      EXPECT_EQ(c.g, ((full.g >> 1 << 3) * t->mapTint >> 7) >> 2);
      EXPECT_EQ(c.b, full.b * t->mapTint >> 7);
    }
  }
  // The members' sprites (which step on between the frames) darken with it.
  for (int x0 : {244, 372}) {
    const long full = Brightness(last.frame, x0, 215, x0 + 28, 262);
    EXPECT_LT(Brightness(first.frame, x0, 215, x0 + 28, 262), full * 15 / 100) << x0;
    const long half = Brightness(middle.frame, x0, 215, x0 + 28, 262);
    EXPECT_GT(half, full * 40 / 100) << x0;
    EXPECT_LT(half, full * 70 / 100) << x0;
  }
  EXPECT_TRUE(Matches(first, "dungeon_fade_first"));
  EXPECT_TRUE(Matches(middle, "dungeon_fade_middle"));
  EXPECT_TRUE(Matches(last, "dungeon_fade_last"));
}

}  // namespace
}  // namespace kt
