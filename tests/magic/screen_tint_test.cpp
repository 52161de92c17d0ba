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
    SetGameMode(7);
    SetMapTint(128, 128, 128);
    SPR_SetScreenBright2(128, 128, 128);
    SetScreenTint(100, 100, 100);
    SaveScreenTintBase();
  }
  void TearDown() override { SetGameMode(0); }
};

TEST_F(ScreenTintTest, PercentagesScaleTheCapturedBaseOnlyWhenApplied) {
  SetScreenTint(50, 100, 199);
  EXPECT_EQ(MapTint(), (Rgb{128, 128, 128}));
  ApplyScreenTint();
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
  EXPECT_EQ(SpriteBright(), (Rgb{50, 128, 200}));
}

TEST_F(ScreenTintTest, ABaseCapturedWhileTintedBecomesTheNewNeutral) {
  SetScreenTint(50, 50, 50);
  ApplyScreenTint();
  SaveScreenTintBase();
  SetScreenTint(50, 100, 0);
  ApplyScreenTint();
  EXPECT_EQ(MapTint(), (Rgb{32, 64, 0}));
}

TEST_F(ScreenTintTest, InTheFieldTheViewTintIsLeftToTheFieldFade) {
  SetGameMode(4);
  SetScreenTint(0, 0, 0);
  ApplyScreenTint();
  EXPECT_EQ(MapTint(), (Rgb{128, 128, 128}));
  EXPECT_EQ(ScreenTint.currentMap[0], 0);
}

}  // namespace
}  // namespace kt
