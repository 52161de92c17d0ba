/*
 * Checks a percentage tint that is laid over the map and the sprites. A base, captured from the
 * current map tint and sprite brightness, is multiplied by stored percentages when the tint is
 * applied, and the result goes to both outputs. The fixture puts these globals into a neutral
 * state before each test, 128 per channel at 100 percent. The tests then capture, set, apply and
 * restore in different orders to pin down which step changes what.
 */
#include "magic/screen_tint.h"

#include <gtest/gtest.h>

#include "engine/sprite.h"
#include "game/game_mode.h"
#include "maps/dungeon_frame.h"

namespace kt {
namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

Rgb MapTint() {
  Rgb t{};
  GetMapTint(&t.r, &t.g, &t.b);
  return t;
}

Rgb SpriteBright() {
  Rgb t{};
  SPR_GetScreenBright(&t.r, &t.g, &t.b);
  return t;
}

class ScreenTintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Any test that reads the map tint after applying needs a mode other than 4, where applying
    // leaves it alone.
    SetGameMode(7);
    SetMapTint(128, 128, 128);
    SPR_SetScreenBright2(128, 128, 128);
    SetScreenTint(100, 100, 100);
    // The capture comes last because it takes whatever tint and brightness are current as the
    // base.
    SaveScreenTintBase();
  }
  void TearDown() override { SetGameMode(0); }
};

TEST_F(ScreenTintTest, PercentagesScaleTheCapturedBaseOnlyWhenApplied) {
  SetScreenTint(50, 100, 199);
  EXPECT_EQ(MapTint(), (Rgb{128, 128, 128}));
  ApplyScreenTint();
  // 128 * 199 / 100 is 254.72 and the fraction is dropped, giving 254.
  EXPECT_EQ(MapTint(), (Rgb{64, 128, 254}));
  ApplyScreenTint();  // never accumulates
  EXPECT_EQ(MapTint(), (Rgb{64, 128, 254}));
  EXPECT_EQ(SpriteBright(), (Rgb{64, 128, 254}));

  int r = 0, g = 0, b = 0;
  GetScreenTint(&r, &g, &b);
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{50, 100, 199}));

  SetScreenTint(100, 100, 100);
  ApplyScreenTint();
  EXPECT_EQ(MapTint(), (Rgb{128, 128, 128}));
  EXPECT_EQ(SpriteBright(), (Rgb{128, 128, 128}));
}

TEST_F(ScreenTintTest, TheSpriteBrightnessAtCaptureIsItsOwnBase) {
  SPR_SetScreenBright2(100, 128, 200);
  SaveScreenTintBase();
  SetScreenTint(50, 100, 100);
  ApplyScreenTint();
  // Red is 100 * 50 / 100 = 50, from the sprites' own base and not from the map's 128.
  EXPECT_EQ(SpriteBright(), (Rgb{50, 128, 200}));
}

TEST_F(ScreenTintTest, ABaseCapturedWhileTintedBecomesTheNewNeutral) {
  SetScreenTint(50, 50, 50);
  ApplyScreenTint();
  SaveScreenTintBase();
  SetScreenTint(50, 100, 0);
  ApplyScreenTint();
  // The first pass left 64, which is now the base, so 50 percent gives 32 and 100 percent gives
  // 64.
  EXPECT_EQ(MapTint(), (Rgb{32, 64, 0}));
}

TEST_F(ScreenTintTest, RestoreShowsTheBaseAtOnceAndTheNextApplicationTintsAgain) {
  SetTint(40, 40, 40);
  ApplyScreenTint();
  ASSERT_EQ(MapTint(), (Rgb{51, 51, 51}));
  RestoreScreenTintBase();
  EXPECT_EQ(MapTint(), (Rgb{128, 128, 128}));
  EXPECT_EQ(SpriteBright(), (Rgb{128, 128, 128}));
  int r = 0, g = 0, b = 0;
  GetScreenTint(&r, &g, &b);
  EXPECT_EQ((Rgb{r, g, b}), (Rgb{40, 40, 40}));  // the percentages stay
  ApplyScreenTint();
  EXPECT_EQ(MapTint(), (Rgb{51, 51, 51}));
  EXPECT_EQ(SpriteBright(), (Rgb{51, 51, 51}));
  RestoreTintBase();
  EXPECT_EQ(SpriteBright(), (Rgb{128, 128, 128}));
}

TEST_F(ScreenTintTest, ABaseCapturedUnderTheMenuDimStaysDarkAtFullStrength) {
  SetScreenTint(40, 40, 40);
  ApplyScreenTint();
  SaveTintBase();
  SetScreenTint(100, 100, 100);
  ApplyScreenTint();
  EXPECT_EQ(MapTint(), (Rgb{51, 51, 51}));
  EXPECT_EQ(SpriteBright(), (Rgb{51, 51, 51}));
}

TEST_F(ScreenTintTest, ABrightBaseUnderAWhiteFlashStaysWhite) {
  const struct {
    // 200 at 199 percent is 398 and 129 is 256, both capped at 255, while 128 stays just below at
    // 254. A negative percentage ends at 0.
    int base, percent, expected;
  } cases[] = {{200, 199, 255}, {255, 199, 255}, {129, 199, 255}, {128, 199, 254}, {200, 100, 200},
               {200, 0, 0},     {200, -50, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base * 1000 + c.percent);
    SetMapTint(c.base, c.base, c.base);
    SPR_SetScreenBright2(c.base, 128, 128);
    SaveScreenTintBase();
    SetScreenTint(c.percent, c.percent, 100);
    ApplyScreenTint();
    EXPECT_EQ(MapTint(), (Rgb{c.expected, c.expected, c.base}));
    EXPECT_EQ(SpriteBright().r, c.expected);
  }
}

TEST_F(ScreenTintTest, InTheFieldTheViewTintIsLeftToTheFieldFade) {
  SetGameMode(4);
  SetScreenTint(0, 0, 0);
  ApplyScreenTint();
  EXPECT_EQ(MapTint(), (Rgb{128, 128, 128}));
  // The computed tint is still recorded, 0 here, although the map keeps its 128.
  EXPECT_EQ(ScreenTint.currentMap[0], 0);
}

}  // namespace
}  // namespace kt
