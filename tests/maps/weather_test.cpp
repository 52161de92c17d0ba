#include "maps/weather.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/blit.h"
#include "engine/display.h"
#include "game/ev_game_commands.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/picture.h"
#include "tests/support/temp_folder.h"
#include "tests/maps/dungeon_fixture.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_view.h"

namespace kt {
namespace {

using test::Bytes;

WeatherRecord& W = WeatherState;

std::vector<test::Rgb> ParticlePalette() {
  std::vector<test::Rgb> p(256);
  p[1] = {255, 255, 255};
  for (int i = 2; i < 256; ++i) p[i] = {uint8_t(i * 37), uint8_t(255 - i * 23), uint8_t(64 + i * 11)};
  return p;
}

// "grp005.bmp" of width w and height h: a white 4 x 4 flake at (0, 0), 2 x 2 motes of four
// colours at (2a, 8), and splash frames f of 32 x 32 from (32f, 32): a ring of its own colour
// broken at the top, so that a frame read from its neighbour or past the picture shows.
Bytes ParticleBmp(int w, int h) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h, 0);
  auto set = [&](int x, int y, int i) {
    if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(i);
  };
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) set(x, y, 1);
  for (int a = 0; a < 4; ++a)
    for (int y = 8; y < 10; ++y)
      for (int x = 2 * a; x < 2 * a + 2; ++x) set(x, y, 10 + a);
  for (int f = 0; f < 5; ++f)
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const int dx = x - 16, dy = y - 16, d = dx * dx + dy * dy;
        if (d >= 36 + 16 * f && d < 100 + 20 * f && dy > -4 + f) set(32 * f + x, 32 + y, 40 + 30 * f);
      }
  return test::MakeBmp8(w, h, px, ParticlePalette());
}

class WeatherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WritePicture(ParticleBmp(160, 64));
    ASSERT_EQ(SetupDisplay(nullptr), 1);
    ClearWeather();
    W.wind = 0;
  }
  void TearDown() override {
    ClearWeather();
    ReleaseDisplay();
    platform::headless::SetPitchPadding(0);
  }
  void WritePicture(const Bytes& bmp) {
    test::PackWriter pack;
    pack.AddEntry("grp005.bmp", bmp);
    folder.Write("grpdata.pac", pack.Build());
  }
  void Updates(int n) {
    for (int i = 0; i < n; ++i) UpdateWeather();
  }
  // The surface after DrawWeather over a dark blue fill.
  test::RgbPicture Drawn(int x = 0, int y = 0, int w = 640, int h = 480) {
    Surface* s = SystemWorkSurface;
    FillSurfaceRectRgb(s, 0, 0, 640, 480, 0, 0, 64);
    DrawWeather(s);
    SurfaceDesc d;
    if (LockSurface(s, &d) != 0) return {};
    const int pitch = d.lPitch / 2;
    test::RgbPicture p = test::PictureFrom16(static_cast<const uint16_t*>(d.lpSurface) + y * pitch + x, pitch, w, h);
    UnlockSurface(s);
    return p;
  }
  int Active() {
    int n = 0;
    for (const WeatherParticle& p : W.particles) n += p.active ? 1 : 0;
    return n;
  }
  ::testing::AssertionResult Matches(const test::RgbPicture& p, const std::string& name) {
    return test::MatchesStoredPicture(p, std::string(KT_SOURCE_DIR) + "/tests/maps/" + name + ".png",
                                      std::string(KT_BINARY_DIR) + "/" + name + "_actual.png");
  }

  test::TempGameFolder folder;
};

TEST_F(WeatherTest, ThePictureBecomesSixteenBitsThroughItsPaletteWithIndexZeroKeptZero) {
  StartWeather(1);
  ASSERT_NE(W.picture.pixels, nullptr);
  EXPECT_EQ(W.picture.width, 160);
  EXPECT_EQ(W.picture.height, 64);
  const uint16_t* px = Pixels16(W.picture);
  EXPECT_EQ(px[0], MakeColor(255, 255, 255));
  EXPECT_EQ(px[8 * 160 + 2], MakeColor(uint8_t(11 * 37), uint8_t(255 - 11 * 23), uint8_t(64 + 11 * 11)));
  EXPECT_EQ(px[5], 0);
  EXPECT_EQ(px[63 * 160 + 159], 0);
  // A second load frees the first picture (the leak check sees it) and loads it again.
  LoadWeatherGraphic();
  EXPECT_NE(W.picture.pixels, nullptr);
  EXPECT_EQ(W.on, 0u);
}

// Two streaks start a frame and each lives 19 frames.
TEST_F(WeatherTest, ThirtyEightStreaksLiveOnceSteady) {
  platform::SeedRandom(5);
  StartWeather(1);
  std::vector<int> live;
  for (int f = 1; f <= 60; ++f) {
    UpdateWeather();
    live.push_back(static_cast<int>(W.live));
    ASSERT_EQ(Active(), static_cast<int>(W.live));
  }
  for (int f = 1; f <= 19; ++f) EXPECT_EQ(live[f - 1], 2 * f) << f;
  for (int f = 20; f <= 60; ++f) EXPECT_EQ(live[f - 1], 38) << f;
}

// A streak falls 48 pixels a frame for 10 frames, then splashes for 8 and is gone after 19.
TEST_F(WeatherTest, AStreakFallsTenFramesThenSplashes) {
  platform::SeedRandom(5);
  StartWeather(1);
  UpdateWeather();
  const int y0 = W.particles[0].y;
  std::vector<int> ys, ages;
  for (int f = 0; f < 19; ++f) {
    UpdateWeather();
    ys.push_back(W.particles[0].active ? W.particles[0].y - y0 : -1);
    ages.push_back(W.particles[0].active ? W.particles[0].age : -1);
  }
  for (int f = 0; f < 10; ++f) EXPECT_EQ(ys[f], 48 * (f + 1)) << f;
  for (int f = 10; f < 18; ++f) EXPECT_EQ(ys[f], 480) << f;
  EXPECT_EQ(ages[17], 18);
  EXPECT_EQ(ys[18], -1);  // freed; the slot starts a new streak only in the next frame
}

// The draws of each new particle, in order: x, then y (streaks); x, a, vy (flakes and motes).
TEST_F(WeatherTest, TheFirstParticlesFollowTheSeededDrawsInTheirOrder) {
  struct Case {
    int kind, y, sign;
  };
  for (const Case c : {Case{1, 0, 0}, Case{2, 16, 1}, Case{3, 464, -1}}) {
    SCOPED_TRACE(c.kind);
    platform::SeedRandom(321);
    std::vector<int> r;
    for (int i = 0; i < 6; ++i) r.push_back(platform::Random());
    platform::SeedRandom(321);
    StartWeather(c.kind);
    if (c.kind != 1) W.wind = 2;
    UpdateWeather();
    const WeatherParticle& p = W.particles[0];
    ASSERT_TRUE(p.active);
    EXPECT_EQ(p.kind, static_cast<uint32_t>(c.kind));
    EXPECT_EQ(p.age, 0);
    if (c.kind == 1) {
      EXPECT_EQ(p.x, r[0] % 640 - 8);
      EXPECT_EQ(p.y, -184 - r[1] % 512);
      EXPECT_EQ(p.a, 0);
      EXPECT_EQ(p.vy, 48);
      EXPECT_EQ(W.particles[1].x, r[2] % 640 - 8);
      EXPECT_EQ(W.particles[1].y, -184 - r[3] % 512);
      EXPECT_FALSE(W.particles[2].active);
    } else {
      EXPECT_EQ(p.x, r[0] % 608 - 64 - 16 * 2);
      EXPECT_EQ(p.y, c.y);
      EXPECT_EQ(p.a, r[1] % 4 + 2);
      EXPECT_EQ(p.vy, c.sign * (r[2] % 3 + 3));
      EXPECT_FALSE(W.particles[1].active);
    }
  }
}

TEST_F(WeatherTest, StartingAnotherKindClearsTheStateAndKindZeroKeepsTheWind) {
  platform::SeedRandom(9);
  StartWeather(1);
  Updates(300);  // the wind has risen to 5
  ASSERT_EQ(W.wind, 5);
  ASSERT_EQ(W.live, 38u);
  StartWeather(2);
  EXPECT_EQ(W.on, 1u);
  EXPECT_EQ(W.kind, 2u);
  EXPECT_EQ(W.live, 0u);
  EXPECT_EQ(Active(), 0);
  EXPECT_EQ(W.wind, 0);
  EXPECT_EQ(W.windCounter, 0u);
  EXPECT_NE(W.picture.pixels, nullptr);
  UpdateWeather();
  EXPECT_EQ(W.live, 1u);
  EXPECT_EQ(W.particles[0].kind, 2u);

  W.wind = 3;
  W.windCounter = 100;
  StartWeather(0);
  EXPECT_EQ(W.on, 0u);
  EXPECT_EQ(W.kind, 0u);
  EXPECT_EQ(W.live, 0u);
  EXPECT_EQ(Active(), 0);
  EXPECT_EQ(W.maximum, 256u);
  EXPECT_EQ(W.windCounter, 0u);
  EXPECT_EQ(W.wind, 3);
  EXPECT_NE(W.picture.pixels, nullptr);
  // Nothing is drawn in the next frame.
  const test::RgbPicture before = Drawn();
  UpdateWeather();
  EXPECT_EQ(Drawn().rgb, before.rgb);
  EXPECT_EQ(Active(), 0);
}

// Each flake sways by sine(age) x a / 4096 and drifts with the wind; one left of the surface
// moves but does not age, and one past the right edge comes back at 0.
TEST_F(WeatherTest, FlakesDriftWithTheWindAndAgeOnlyOnTheSurface) {
  platform::SeedRandom(11);
  StartWeather(2);
  Updates(40);
  W.wind = 5;
  W.windCounter = 0;
  W.particles[1].x = -30;
  W.particles[2].x = 638;
  W.particles[2].age = 0;
  W.particles[2].a = 2;
  std::vector<WeatherParticle> before(W.particles, W.particles + 40);
  UpdateWeather();
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    const WeatherParticle& b = before[i];
    const WeatherParticle& p = W.particles[i];
    ASSERT_TRUE(b.active);
    if (b.y + b.vy >= 465) {
      EXPECT_FALSE(p.active);
      continue;
    }
    const int x = b.x + ((SineTable[b.age] * b.a) >> 12) + 5;
    EXPECT_EQ(p.y, b.y + b.vy);
    if (x < 0) {
      EXPECT_EQ(p.x, x);
      EXPECT_EQ(p.age, b.age);
    } else {
      EXPECT_EQ(p.x, x > 639 ? 0 : x);
      EXPECT_EQ(p.age, uint8_t(b.age + 1));
    }
  }
  EXPECT_EQ(W.particles[1].x, -30 + ((SineTable[before[1].age] * before[1].a) >> 12) + 5);
  EXPECT_EQ(W.particles[1].age, before[1].age);
  EXPECT_EQ(W.particles[2].x, 0);  // 638 + 0 + 5 is past 639
}

TEST_F(WeatherTest, MotesRiseAndLeaveAboveSixteen) {
  platform::SeedRandom(12);
  StartWeather(3);
  UpdateWeather();
  const int vy = W.particles[0].vy;
  ASSERT_LT(vy, 0);
  int frames = 1;
  while (W.particles[0].active && frames < 200) {
    UpdateWeather();
    ++frames;
  }
  // Rising from 464 by |vy| a frame, it is freed at the first frame that takes it above 16.
  EXPECT_EQ(frames, 1 + (464 - 16) / -vy + 1);
}

// The wind rises by one a frame at counts 257-261, falls at 513-517, and the count wraps at
// 518, whether the weather is on or not.
TEST_F(WeatherTest, TheWindSwingsByFiveOnceEvery518Frames) {
  std::vector<int> wind(1200);
  for (int n = 1; n < 1200; ++n) {
    UpdateWeather();
    wind[n] = W.wind;
  }
  const std::vector<std::pair<int, int>> want = {{256, 0}, {257, 1}, {258, 2}, {261, 5}, {262, 5}, {512, 5},
                                                 {513, 4}, {517, 0}, {518, 0}, {774, 0}, {775, 1}, {779, 5},
                                                 {1031, 4}, {1035, 0}, {1036, 0}};
  for (auto [n, w] : want) EXPECT_EQ(wind[n], w) << n;
  EXPECT_EQ(W.windCounter, 1199u % 518u);
}

TEST_F(WeatherTest, TheWeatherCommandMapsItsArgumentToAKind) {
  struct Case {
    int n;
    uint32_t on, kind;
  };
  for (const Case c : {Case{0, 0, 0}, Case{1, 1, 2}, Case{2, 1, 1}, Case{3, 1, 3}}) {
    SCOPED_TRACE(c.n);
    StartWeather(3);
    SetWeather(c.n);
    EXPECT_EQ(W.on, c.on);
    EXPECT_EQ(W.kind, c.kind);
  }
  // Other arguments, and kinds outside 0-3, change nothing.
  platform::SeedRandom(3);
  StartWeather(3);
  Updates(10);
  const uint32_t live = W.live;
  for (int n : {4, 255, -1}) {
    SetWeather(n);
    StartWeather(n);
    EXPECT_EQ(W.on, 1u) << n;
    EXPECT_EQ(W.kind, 3u) << n;
    EXPECT_EQ(W.live, live) << n;
  }
}

// Streaks with their splash frames, seen after 30 frames of seeded rain.
TEST_F(WeatherTest, StreaksAndSplashesAsDrawn) {
  platform::SeedRandom(2026);
  StartWeather(1);
  Updates(30);
  EXPECT_TRUE(Matches(Drawn(), "weather_streaks"));
}

TEST_F(WeatherTest, FlakesAsDrawn) {
  platform::SeedRandom(2026);
  StartWeather(2);
  Updates(150);
  EXPECT_TRUE(Matches(Drawn(), "weather_flakes"));
}

TEST_F(WeatherTest, MotesAsDrawn) {
  platform::SeedRandom(2026);
  StartWeather(3);
  Updates(150);
  EXPECT_TRUE(Matches(Drawn(), "weather_motes"));
}

// Without "grp005.bmp" the weather still runs: the streaks are drawn, no picture parts.
TEST_F(WeatherTest, WithoutThePictureOnlyTheStreaksAreDrawn) {
  folder.Write("grpdata.pac", test::PackWriter().AddEntry("other.bmp", ParticleBmp(8, 8)).Build());
  platform::SeedRandom(2026);
  StartWeather(1);
  EXPECT_EQ(W.picture.pixels, nullptr);
  EXPECT_EQ(W.on, 1u);
  Updates(30);
  EXPECT_TRUE(Matches(Drawn(), "weather_streaks_alone"));
  StartWeather(2);
  Updates(30);
  EXPECT_GT(W.live, 0u);
  const test::RgbPicture flakes = Drawn();
  StartWeather(0);
  EXPECT_EQ(flakes.rgb, Drawn().rgb);
}

// Splashes of ages 10-18 in a 128-wide picture: frames 0-3 are drawn, frame 4 (age 18) lies past
// the picture and draws nothing; near the edges streaks and splashes are cut to the surface.
TEST_F(WeatherTest, SplashFramesPastANarrowPictureDrawNothing) {
  WritePicture(ParticleBmp(128, 64));
  StartWeather(1);
  ASSERT_EQ(W.picture.width, 128);
  int n = 0;
  for (int age = 10; age <= 18; ++age) {
    WeatherParticle& p = W.particles[n++];
    p = {};
    p.active = 1;
    p.kind = 1;
    p.x = static_cast<int16_t>(24 + 40 * (age - 10));
    p.y = 20;
    p.age = static_cast<uint8_t>(age);
  }
  W.live = static_cast<uint32_t>(n);
  EXPECT_TRUE(Matches(Drawn(0, 0, 384, 160), "weather_narrow_splashes"));
  // The last column of frame 3's splash is the picture's last; frame 4's would start at 128.
  const test::RgbPicture p = Drawn(0, 0, 384, 160);
  W.live = 0;
  const test::RgbPicture blank = Drawn(0, 0, 384, 160);
  for (int y = 0; y < 160; ++y)
    for (int x = 24 + 320 - 16; x < 24 + 320 + 16; ++x) {
      const size_t i = 3 * (static_cast<size_t>(y) * 384 + x);
      const bool streak = x == 344 && y == 140;
      if (!streak) {
        ASSERT_EQ(p.rgb[i], blank.rgb[i]) << x << "," << y;
      }
    }
}

TEST_F(WeatherTest, ParticlesAtTheEdgesAreCutToTheSurface) {
  platform::headless::SetPitchPadding(64);
  ReleaseDisplay();
  ASSERT_EQ(SetupDisplay(nullptr), 1);
  StartWeather(1);
  const struct {
    int16_t x, y;
    uint8_t age;
  } edge[] = {{-8, -695, 0}, {631, 300, 12}, {-8, 420, 14}, {639, 470, 0}, {300, 459, 16}};
  int n = 0;
  for (const auto& e : edge) {
    WeatherParticle& p = W.particles[n++];
    p = {};
    p.active = 1;
    p.kind = 1;
    p.x = e.x;
    p.y = e.y;
    p.age = e.age;
  }
  W.particles[n] = {};
  W.particles[n].active = 1;
  W.particles[n].kind = 2;
  W.particles[n].x = 638;
  W.particles[n].y = 478;
  ++n;
  W.live = static_cast<uint32_t>(n);
  Surface* s = SystemWorkSurface;
  SurfaceDesc d;
  ASSERT_EQ(LockSurface(s, &d), 0);
  const int pitch = d.lPitch / 2;
  ASSERT_EQ(pitch, 640 + 32);
  uint16_t* px = static_cast<uint16_t*>(d.lpSurface);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < pitch; ++x) px[y * pitch + x] = 0x1234;
  UnlockSurface(s);
  DrawWeather(s);
  ASSERT_EQ(LockSurface(s, &d), 0);
  px = static_cast<uint16_t*>(d.lpSurface);
  int drawn = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 640; x < pitch; ++x) ASSERT_EQ(px[y * pitch + x], 0x1234) << x << "," << y;
    for (int x = 0; x < 640; ++x) drawn += px[y * pitch + x] != 0x1234;
  }
  UnlockSurface(s);
  EXPECT_GT(drawn, 100);
}

// Damaged pictures: reported, the weather runs with what could be read, nothing outside is read.
TEST_F(WeatherTest, DamagedPicturesGiveNoCrash) {
  const Bytes good = ParticleBmp(160, 64);
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"truncated", Bytes(good.begin(), good.begin() + 200)},
      {"header only", Bytes(good.begin(), good.begin() + 54)},
      {"8x8", ParticleBmp(8, 8)},
      {"1x1", ParticleBmp(1, 1)},
  };
  for (const auto& [name, bmp] : cases) {
    SCOPED_TRACE(name);
    WritePicture(bmp);
    for (int kind = 1; kind <= 3; ++kind) {
      platform::SeedRandom(kind);
      StartWeather(kind);
      EXPECT_EQ(W.on, 1u);
      for (int f = 0; f < 40; ++f) {
        UpdateWeather();
        DrawWeather(SystemWorkSurface);
      }
    }
    W.wind = 4;
    ClearWeather();
    EXPECT_EQ(W.picture.pixels, nullptr);
    EXPECT_EQ(W.on, 0u);
    EXPECT_EQ(Active(), 0);
    EXPECT_EQ(W.wind, 4);
  }
}

// The weather over the dungeon view: the view's set-up clears it, so it is started after; the
// overlays draw it over the presented view, on the whole surface.
class WeatherOverTheView : public test::DungeonViewFixture {
 protected:
  void SetUp() override {
    test::DungeonViewFixture::SetUp();
    folder.Write("grpdata.pac", test::PackWriter()
                                    .AddEntry("dmoji.bmp", test::SmallFont())
                                    .AddEntry("grp005.bmp", ParticleBmp(160, 64))
                                    .Build());
  }
  void TearDown() override {
    ClearWeather();
    test::DungeonViewFixture::TearDown();
  }
};

TEST_F(WeatherOverTheView, RainIsDrawnOverThePresentedView) {
  platform::SeedRandom(2026);
  StartWeather(1);
  UpdateWeather();
  ASSERT_EQ(W.live, 2u);
  Load(test::Dungeon(60, 50));
  SetViewPos(3, 4);
  InitMapView();
  EXPECT_EQ(W.on, 0u);
  EXPECT_EQ(W.live, 0u);
  ASSERT_NE(W.picture.pixels, nullptr);
  StartWeather(1);
  for (int f = 0; f < 30; ++f) UpdateWeather();
  Present();
  DrawMapOverlays(SystemWorkSurface);
  SurfaceDesc d;
  ASSERT_EQ(LockSurface(SystemWorkSurface, &d), 0);
  const test::RgbPicture p = test::PictureFrom16(static_cast<const uint16_t*>(d.lpSurface), d.lPitch / 2, 640, 480);
  UnlockSurface(SystemWorkSurface);
  EXPECT_TRUE(test::MatchesStoredPicture(p, std::string(KT_SOURCE_DIR) + "/tests/maps/weather_dungeon_view.png",
                                         std::string(KT_BINARY_DIR) + "/weather_dungeon_view_actual.png"));
}

}  // namespace
}  // namespace kt
