#include "frontend/ending.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/input.h"
#include "engine/stream.h"
#include "frontend/title.h"
#include "frontend/scene.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/picture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_writer.h"

namespace kt {
namespace {

// A picture of w x h all of palette index 1 in colour c.
test::Bytes Solid(int w, int h, test::Rgb c) {
  return test::MakeBmp8(w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, 1), {{0, 0, 0}, c});
}

std::string Name(const char* format, int n) {
  char name[32];
  std::snprintf(name, sizeof name, format, n);
  return name;
}

test::Rgb StaffColour(int j) { return {static_cast<uint8_t>(40 + 8 * j), static_cast<uint8_t>(200 - 6 * j), 90}; }
test::Rgb BackgroundColour(int n) { return {static_cast<uint8_t>(15 * n), 80, static_cast<uint8_t>(250 - 15 * n)}; }

// The ending's pictures: staff strips of 40 x 16 (slot 23 the 400 x 64 closing title), 64 x 48
// backgrounds and a 128 x 48 final picture.
test::PackWriter EndingPack() {
  test::PackWriter pack;
  for (int j = 0; j < 24; ++j)
    pack.AddEntry(Name("staff%02d.bmp", j), j == 23 ? Solid(400, 64, StaffColour(j)) : Solid(40, 16, StaffColour(j)));
  for (int n = 1; n <= 16; ++n) pack.AddEntry(Name("ed%02d.bmp", n), Solid(64, 48, BackgroundColour(n)));
  pack.AddEntry("ed99.bmp", Solid(128, 48, {250, 250, 250}));
  return pack;
}

class EndingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(sound.started(), 1);
    folder.Write("BGM/BGM04.wav", test::WavFile(1, 8000, 8, test::PatternBytes(8000 * 5, 4)));
    ASSERT_EQ(SetupDisplay(nullptr), 1);
    ASSERT_EQ(InitInput(3), 1);
    SettingsBlock.KeyMode = 3;
    SettingsBlock.KeyConfig = 0;
    SettingsBlock.MusicSwitch = 1;
    BgmState = {-1, -1, {0, 0, 0}};
    ResetFrontEndScenes();
  }
  void TearDown() override {
    StopBgm();
    ResetFrontEndScenes();
    platform::headless::Input() = {};
    ShutdownInput();
    ReleaseDisplay();
  }
  void WritePack(const test::PackWriter& pack) { folder.Write("grpdata.pac", pack.Build()); }
  // The set-up and step 0: the pictures loaded, the music started, the clock restarted.
  void Start() {
    platform::headless::SetTime(200000);
    ASSERT_EQ(RunEndingMode(), 0);
    ASSERT_EQ(SceneState.modeState, 1);
    platform::headless::SetTime(200017);
    ASSERT_EQ(RunEndingMode(), 0);
    ASSERT_EQ(SceneState.step, 1);
    ASSERT_EQ(SceneState.elapsed, 0u);
  }
  // One pass at elapsed ms of the ending's clock: its answer.
  int At(uint32_t ms) {
    platform::headless::SetTime(SceneState.startTime + ms);
    return RunEndingMode();
  }
  void Hold(bool down) { platform::headless::Input().keys[platform::scan::Return] = down ? 0x80 : 0; }
  static int LoadedSlots() {
    int n = 0;
    for (const ImageRecord& p : SceneState.pictures) n += p.pixels != nullptr;
    return n;
  }
  uint16_t Pixel(int x, int y) const { return screen[static_cast<size_t>(y) * 640 + x]; }
  // DrawEndingPictures at t onto a black screen.
  void PicturesAt(int64_t t) {
    std::fill(screen.begin(), screen.end(), 0);
    DrawEndingPictures(screen.data(), t);
  }
  // The drawn pixel of an opaque picture of colour c at tone 128.
  static uint16_t Colour(test::Rgb c) { return MakeColor(c.r, c.g, c.b); }
  // A picture of colour c added at tone 128 onto black at (x, y): c within the add's rounding.
  ::testing::AssertionResult Added(int x, int y, test::Rgb c) const {
    const test::RgbPicture p = test::PictureFrom16(&screen[static_cast<size_t>(y) * 640 + x], 640, 1, 1);
    for (int k = 0; k < 3; ++k) {
      const int want = k == 0 ? c.r : k == 1 ? c.g : c.b;
      if (std::abs(p.rgb[k] - want) > 12)
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << int{p.rgb[0]} << ","
                                             << int{p.rgb[1]} << "," << int{p.rgb[2]};
    }
    return ::testing::AssertionSuccess();
  }

  test::TempGameFolder folder;
  test::HeadlessSound sound;
  std::vector<uint16_t> screen = std::vector<uint16_t>(640 * 480);
};

TEST_F(EndingTest, TheStartLoadsEveryPictureAndPlaysMusicFourOnce) {
  WritePack(EndingPack());
  Start();
  EXPECT_EQ(LoadedSlots(), 41);
  for (int s : {0, 22, 23, 40, 55, 63}) EXPECT_NE(SceneState.pictures[s].pixels, nullptr) << s;
  EXPECT_EQ(SceneState.pictures[23].width, 400);
  EXPECT_EQ(SceneState.brightness, 128);
  EXPECT_EQ(SceneState.fadeStart, 0u);
  EXPECT_EQ(BgmState.current, 4);
  EXPECT_EQ(BgmState.remembered, 4);
  EXPECT_EQ(StreamPlayer.opened, 1u);
  EXPECT_EQ(StreamPlayer.loop, 0u);
  EXPECT_EQ(SceneState.framePeriod, 16);
}

// Updates come strictly later than the next-frame time, 16 ms after the last.
TEST_F(EndingTest, AnUpdateComesOnlyAfterTheNextFrameTime) {
  WritePack(EndingPack());
  Start();
  const int frames = platform::headless::PresentedFrames();
  At(16);
  EXPECT_EQ(platform::headless::PresentedFrames(), frames);
  EXPECT_EQ(SceneState.elapsed, 0u);
  At(17);
  EXPECT_EQ(platform::headless::PresentedFrames(), frames + 1);
  EXPECT_EQ(SceneState.elapsed, 17u);
}

TEST_F(EndingTest, FromPast156SecondsAPressFadesOutIn128UpdatesAndTheModeEnds) {
  WritePack(EndingPack());
  Start();
  Hold(true);
  for (uint32_t t : {100u, 60000u, 155990u, 156000u}) {
    At(t);
    EXPECT_EQ(SceneState.fadeStart, 0u) << t;
    EXPECT_EQ(SceneState.brightness, 128) << t;
  }
  Hold(false);
  At(156017);
  EXPECT_EQ(SceneState.brightness, 128);  // no time limit: nothing but a button ends it
  At(400000);
  EXPECT_EQ(SceneState.brightness, 128);
  EXPECT_EQ(SceneState.step, 1);
  Hold(true);
  uint32_t t = 400017;
  At(t);
  EXPECT_EQ(SceneState.fadeStart, 1u);
  EXPECT_EQ(SceneState.brightness, 127);
  for (int update = 2; update <= 127; ++update) {
    if (update == 40) Hold(false);
    if (update == 60) Hold(true);  // a second press changes nothing
    At(t += 17);
    ASSERT_EQ(SceneState.brightness, 128 - update) << update;
    ASSERT_EQ(SceneState.step, 1) << update;
  }
  EXPECT_EQ(At(t += 17), 0);  // the 128th update
  EXPECT_EQ(SceneState.brightness, 0);
  EXPECT_EQ(SceneState.step, 26);
  EXPECT_EQ(BgmState.current, 4);
  EXPECT_EQ(At(t += 17), 0);  // step 26: the music stopped, the pictures freed
  EXPECT_EQ(SceneState.step, 0);
  EXPECT_EQ(SceneState.modeState, 2);
  EXPECT_EQ(BgmState.current, -1);
  EXPECT_EQ(StreamPlayer.opened, 0u);
  EXPECT_EQ(LoadedSlots(), 0);
  EXPECT_EQ(At(t += 17), 1);
  EXPECT_EQ(SceneState.modeState, 0);
  EXPECT_EQ(BgmState.current, -1);
}

TEST_F(EndingTest, ALeftClickInsideTheScreenAlsoStartsTheFade) {
  WritePack(EndingPack());
  Start();
  auto& in = platform::headless::Input();
  in.mouseX = 100;
  in.mouseY = 100;
  At(150000);
  in.mouseLeft = true;
  in.vk[platform::vk::LButton] = 0x80;
  At(150017);  // too early: the press is lost
  in.mouseLeft = false;
  in.vk[platform::vk::LButton] = 0;
  At(156017);
  EXPECT_EQ(SceneState.fadeStart, 0u);
  in.mouseLeft = true;
  in.vk[platform::vk::LButton] = 0x80;
  At(156034);
  EXPECT_EQ(SceneState.fadeStart, 1u);
  EXPECT_EQ(SceneState.brightness, 127);
}

TEST_F(EndingTest, BackgroundTones) {
  struct Case {
    int background;
    int64_t t;
    int tone;
  };
  const Case cases[] = {
      {1, 10800, 64},  {1, 17600, 128}, {1, 18600, 64},  {1, 19600, 0},    {0, 9784, 1},    {0, 9800, 0},
      {1, 9800, 0},    {2, 9800, 0},    {15, 147000, 0}, {15, 148000, 32}, {15, 151999, 64}, {15, 152000, 64},
      {15, 152500, 96}, {15, 153000, 128}, {15, 400000, 128}, {14, 153000, 0}, {14, 146000, 64},
  };
  for (const Case& c : cases) EXPECT_EQ(EndingBackgroundTone(c.background, c.t), c.tone) << c.background << " " << c.t;
  for (int i = 0; i < 16; ++i) EXPECT_EQ(EndingBackgroundTone(i, 0), 0) << i;
}

TEST_F(EndingTest, TheRollDrawsItsBackgroundsAtTheirTonesAndClearsWhenNoneShows) {
  WritePack(EndingPack());
  Start();
  std::fill(screen.begin(), screen.end(), 0x1234);
  DrawStaffRoll(screen.data(), 0);
  EXPECT_TRUE(std::all_of(screen.begin(), screen.end(), [](uint16_t p) { return p == 0; }));
  DrawStaffRoll(screen.data(), 17600);
  const test::Rgb c = BackgroundColour(2);  // background 1 is "ed02.bmp"
  EXPECT_EQ(Pixel(10, 10), Colour(c));
  EXPECT_EQ(Pixel(64, 10), 0);  // beyond the 64-wide picture the screen stays as it was
  DrawStaffRoll(screen.data(), 10800);
  const test::RgbPicture half = test::PictureFrom16(screen.data(), 640, 640, 480);
  EXPECT_NEAR(half.rgb[(10 * 640 + 10) * 3 + 1], c.g / 2, 5);
  EXPECT_NEAR(half.rgb[(10 * 640 + 10) * 3 + 2], c.b / 2, 5);
  const uint16_t halfPixel = Pixel(10, 10);
  // The scene brightness scales the tone too.
  SceneState.brightness = 64;
  DrawStaffRoll(screen.data(), 17600);
  EXPECT_EQ(Pixel(10, 10), halfPixel);
}

TEST_F(EndingTest, StaffPicturesRiseFromTheTableAndStopAt138Seconds) {
  EXPECT_EQ(StaffPictureY(1, 16400), 0);
  EXPECT_EQ(StaffPictureY(0, 0), 480);
  EXPECT_EQ(StaffPictureY(0, 7200), 240);
  EXPECT_FALSE(StaffPictureStarted(0, 0));
  EXPECT_TRUE(StaffPictureStarted(0, 1));
  EXPECT_FALSE(StaffPictureStarted(1, 2000));
  EXPECT_TRUE(StaffPictureStarted(1, 2001));
  for (int j = 0; j < 23; ++j) {
    EXPECT_TRUE(StaffPictureStarted(j, 138000)) << j;
    EXPECT_EQ(StaffPictureY(j, 138000), StaffPictureY(j, 150000)) << j;
    EXPECT_EQ(StaffPictureY(j, 138000), StaffPictureY(j, 1000000)) << j;
  }
  EXPECT_NE(StaffPictureY(0, 137983), StaffPictureY(0, 138000));
  // Entry 23 would start at 144 s, after the roll has stopped: it never does.
  for (int64_t t : {int64_t{138000}, int64_t{144001}, int64_t{150000}, int64_t{1000000}})
    EXPECT_FALSE(StaffPictureStarted(23, t)) << t;
  EXPECT_EQ(StaffPictureTone(145000), 128);
  EXPECT_EQ(StaffPictureTone(145500), 64);
  EXPECT_EQ(StaffPictureTone(146000), 0);
}

TEST_F(EndingTest, StaffPicturesAreDrawnAtTheirOffsets) {
  WritePack(EndingPack());
  Start();
  PicturesAt(7200);  // entry 0 at (160, 240), entry 1 at (220, 306)
  EXPECT_TRUE(Added(160, 240, StaffColour(0)));
  EXPECT_TRUE(Added(199, 255, StaffColour(0)));
  EXPECT_EQ(Pixel(159, 240), 0);
  EXPECT_EQ(Pixel(200, 240), 0);
  EXPECT_EQ(Pixel(160, 239), 0);
  EXPECT_TRUE(Added(220, 306, StaffColour(1)));
  EXPECT_EQ(Pixel(220, 305), 0);
  // Entry 2 starts at 7 s: drawn from the bottom edge, 480 - (240 - 233) = 473.
  EXPECT_TRUE(Added(220, 473, StaffColour(2)));
  EXPECT_EQ(Pixel(220, 472), 0);
  // Entries 20 and 22 at x 150 and 180, halfway up.
  for (int j : {20, 22}) {
    const int64_t t = StaffTable[j].start + 7200;
    PicturesAt(t);
    ASSERT_EQ(StaffPictureY(j, t), 240);
    const int x = 220 + StaffTable[j].xOffset;
    EXPECT_EQ(x, j == 20 ? 150 : 180);
    EXPECT_TRUE(Added(x, 240, StaffColour(j))) << j;
    EXPECT_EQ(Pixel(x - 1, 240), 0) << j;
  }
  // Faded out, the staff leave a bright screen as it was.
  std::fill(screen.begin(), screen.end(), 0xFFFF);
  DrawEndingPictures(screen.data(), 146000);
  EXPECT_EQ(Pixel(220, StaffPictureY(21, 146000)), 0xFFFF);
  EXPECT_EQ(Pixel(180, StaffPictureY(22, 146000)), 0xFFFF);
  // Once the staff have faded out only the closing title's strips (slot 23, at (170, 240) and
  // 64 rows high) and the final picture's are drawn.
  for (uint32_t t : {147000u, 149000u, 160000u}) {
    PicturesAt(t);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (Pixel(x, y) != 0 && !(y >= 240 && y < 304 && x >= 170 && x < 570) && !(x >= 496 && y >= 416)) {
          ADD_FAILURE() << "at " << t << " (" << x << ", " << y << ") drawn";
          return;
        }
  }
}

TEST_F(EndingTest, ClosingTitleAndFinalStrips) {
  struct Case {
    int strip;
    int64_t t;
    int tone;
  };
  const Case closing[] = {
      {0, 144999, 0},   {0, 145000, 0},   {0, 145500, 64},  {0, 146000, 128}, {0, 149000, 128},
      {0, 149500, 64},  {0, 150000, 0},   {49, 147940, 0},  {49, 147950, 1},  {49, 148940, 128},
      {49, 151940, 128}, {49, 152440, 64}, {49, 152940, 0}, {25, 146500, 0},  {25, 147000, 64},
  };
  for (const Case& c : closing) EXPECT_EQ(ClosingStripTone(c.strip, c.t), c.tone) << c.strip << " " << c.t;
  for (int64_t t = 0; t < 147940; t += 10) ASSERT_EQ(ClosingStripTone(49, t), 0) << t;
  const Case final[] = {
      {0, 154000, 0},   {0, 154500, 64},  {0, 155000, 128}, {15, 154938, 0},
      {15, 155438, 64}, {15, 155938, 128}, {15, 1000000, 128}, {8, 154500, 0},
  };
  for (const Case& c : final) EXPECT_EQ(FinalStripTone(c.strip, c.t), c.tone) << c.strip << " " << c.t;

  // Drawn: strips 0-8 of the closing title at 145.5 s (strip i from 145 s + 60i), all 50 at
  // 149 s; strips 0-11 of the final picture at 154.75 s (strip i from 154 s + 62.5i).
  WritePack(EndingPack());
  Start();
  PicturesAt(145500);
  EXPECT_NE(Pixel(170, 240), 0);
  EXPECT_NE(Pixel(177, 303), 0);
  EXPECT_EQ(Pixel(169, 240), 0);
  EXPECT_EQ(Pixel(170, 304), 0);
  EXPECT_EQ(Pixel(170 + 8 * 9, 240), 0);
  PicturesAt(149000);
  EXPECT_TRUE(Added(170, 240, StaffColour(23)));
  EXPECT_TRUE(Added(569, 303, StaffColour(23)));
  EXPECT_EQ(Pixel(570, 240), 0);
  PicturesAt(154750);
  EXPECT_NE(Pixel(496, 416), 0);
  EXPECT_NE(Pixel(503, 463), 0);
  EXPECT_EQ(Pixel(496, 415), 0);
  EXPECT_EQ(Pixel(496, 464), 0);
  EXPECT_EQ(Pixel(496 + 8 * 12, 416), 0);
  DrawEndingPictures(screen.data(), 156000);
  EXPECT_TRUE(Added(623, 463, {250, 250, 250}));
  EXPECT_EQ(Pixel(624, 463), 0);
}

// The whole roll on damaged data: the timing holds, what loaded is drawn, the mode ends.
TEST_F(EndingTest, DamagedPicturesAndMusicKeepTheTimingAndTheModeEnds) {
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant);
    if (variant == 0) {
      folder.Write("grpdata.pac", test::Bytes{});  // every picture missing
      folder.Write("BGM/BGM04.wav", test::Bytes(60, 0x5A));
    } else {
      test::PackWriter pack;
      for (int j = 0; j < 24; ++j) {
        test::Bytes bmp = j == 5 ? Solid(700, 520, StaffColour(j)) : Solid(40, 16, StaffColour(j));
        if (j % 3 == 1) bmp.resize(bmp.size() / 2);  // truncated
        pack.AddEntry(Name("staff%02d.bmp", j), bmp, j != 5);
      }
      for (int n = 1; n <= 16; n += 2) {
        test::Bytes bmp = Solid(64, 48, BackgroundColour(n));
        if (n % 4 == 1) bmp.resize(70);
        pack.AddEntry(Name("ed%02d.bmp", n), bmp);
      }
      pack.AddEntry("ed99.bmp", Solid(8, 8, {250, 250, 250}));  // smaller than its strips
      WritePack(pack);
      test::Bytes wav = test::WavFile(1, 8000, 8, test::PatternBytes(8000, 4));
      wav.resize(50);
      folder.Write("BGM/BGM04.wav", wav);
    }
    ResetFrontEndScenes();
    Start();
    EXPECT_EQ(LoadedSlots(), variant == 0 ? 0 : 21);
    for (uint32_t t = 250; t <= 157000; t += 250) At(t);
    EXPECT_EQ(SceneState.step, 1);
    EXPECT_EQ(SceneState.brightness, 128);
    Hold(true);
    uint32_t t = 157017;
    int answer = 0, updates = 0;
    for (; updates < 200 && answer == 0; ++updates) answer = At(t += 17);
    Hold(false);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(updates, 130);
    EXPECT_EQ(LoadedSlots(), 0);
    EXPECT_EQ(StreamPlayer.opened, 0u);
  }
}

}  // namespace
}  // namespace kt
