/*
 * Checks the drawing of battle numbers and the hit effect sprites against graphics generated in
 * memory. The fixture writes a small pack and brings up the sprite system and the digit font; a
 * test then loads the battle graphics itself, draws on the system work surface and reads pixels
 * back, or looks at the sprite records. Surface, icons and sprite table are globals, so the
 * teardown releases what was loaded. The pixel checks need the surface cleared to one known colour
 * first.
 */
#include "battle/combat_fx.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/digit_font.h"
#include "engine/display.h"
#include "engine/sprite_anime.h"
#include "tests/battle/combat_fixture.h"
#include "tests/support/combat_writer.h"
#include "tests/support/picture.h"

namespace kt::test {
namespace {

class CombatNumbers : public CombatFixture {
 protected:
  void SetUp() override {
    CombatFixture::SetUp();
    PackWriter pack;
    pack.AddEntry("btlicn.BMP", BattleIconsBmp());
    pack.AddEntry("Hdigit.bmp", DigitsBmp());
    pack.AddEntry("bhit_i.bmp", HitEffectSheetBmp());
    for (int e = 0; e < kHitEffectCount; ++e) {
      char name[16];
      std::snprintf(name, sizeof(name), "bhit%02d.msa", e);
      pack.AddEntry(name, HitEffectMsa(e, 2));
    }
    // The pack has to be in the folder before the sprite system and the font start up.
    folder.Write("grpdata.pac", pack.Build());
    ASSERT_EQ(StartSpriteSystem(), 1);
    ASSERT_EQ(LoadDigitFont(), 1);
  }
  // Calls FreeBattleGraphics even after a test that has already done so, which means that function
  // has to accept a second call.
  void TearDown() override {
    FreeBattleGraphics();
    FreeDigitFont();
    StopSpriteSystem();
    CombatFixture::TearDown();
  }
  // Background looks for this same 40, 60, 80, so the two have to change together.
  static void Clear() { FillSurfaceRectRgb(SystemWorkSurface, 0, 0, 640, 480, 40, 60, 80); }
  // Gives an empty picture when the lock fails. The pitch comes in bytes and is halved to count
  // 16-bit pixels.
  static RgbPicture Capture(int x, int y, int w, int h) {
    SurfaceDesc d;
    if (LockSurface(SystemWorkSurface, &d) != 0) return {};
    const int pitch = d.lPitch / 2;
    RgbPicture p = PictureFrom16(static_cast<const uint16_t*>(d.lpSurface) + y * pitch + x, pitch, w, h);
    UnlockSurface(SystemWorkSurface);
    return p;
  }
  // Tolerates a difference of up to 7 per channel, because 16-bit pixels drop the low bits. Pixel
  // (104, 84) of a picture 400 wide starts at byte (84 * 400 + 104) * 3 = 101112.
  static bool Background(const RgbPicture& p, int x, int y) {
    const uint8_t* c = &p.rgb[(static_cast<size_t>(y) * p.width + x) * 3];
    return std::abs(c[0] - 40) < 8 && std::abs(c[1] - 60) < 8 && std::abs(c[2] - 80) < 8;
  }
};

TEST_F(CombatNumbers, LoadingTwiceHoldsOneCopy) {
  LoadBattleGraphics();
  const int graphics = HitEffectGraphicCount;
  const uint8_t* icons = BattleIcons.pixels;
  EXPECT_GT(graphics, 0);
  LoadBattleGraphics();
  EXPECT_EQ(HitEffectGraphicCount, graphics);
  ASSERT_NE(BattleIcons.pixels, nullptr);
  (void)icons;
  for (int e = 0; e < kHitEffectCount; ++e) EXPECT_EQ(SPR_GetAnimeCount(kHitEffectSlot + e), 1) << e;
  Graphic last;
  SPR_GetGraphic(&last, kHitEffectGraphic + graphics - 1);
  EXPECT_NE(last.pixels, nullptr);
  FreeBattleGraphics();
  EXPECT_EQ(BattleIcons.pixels, nullptr);
  EXPECT_EQ(SPR_GetAnimeCount(kHitEffectSlot), 0);
}

// The styles drawn one under another: the miss mark in three styles, numbers 0-3, the
// instant-kill label, a total of 7 at x 100 and one of 12345, experience, gold and the level-up
// label; the picture was looked at and stored.
TEST_F(CombatNumbers, StylesOnThePixels) {
  LoadBattleGraphics();
  Clear();
  struct Case {
    int x, y, style, value;
  };
  // The value -1 is what asks for the miss mark: style 8 with 0 draws the level-up label instead.
  const Case cases[] = {{40, 8, 0, -1},  {140, 8, 5, -1},  {240, 8, 8, -1}, {40, 32, 0, 123}, {140, 32, 1, 45},
                        {240, 32, 2, 6}, {340, 32, 3, 789}, {40, 56, 4, 1},  {100, 80, 5, 7},  {164, 80, 5, 12345},
                        {100, 104, 6, 250}, {228, 104, 7, 9999}, {100, 128, 8, 0}};
  for (const Case& c : cases) DrawBattleNumber(SystemWorkSurface, c.x, c.y, c.style, c.value);
  const RgbPicture all = Capture(0, 0, 400, 150);
  // The total of 7 at x 100: the column starts at 96; the label at 104, the number at 142.
  EXPECT_TRUE(Background(all, 103, 84));
  // Paired with the probe one pixel to the left, this fixes the label's left edge: a shift by one
  // pixel either way fails one of the two.
  EXPECT_FALSE(Background(all, 104, 84));
  EXPECT_TRUE(Background(all, 141, 77));
  EXPECT_FALSE(Background(all, 142, 77));
  EXPECT_TRUE(MatchesStoredPicture(all, std::string(KT_SOURCE_DIR) + "/tests/battle/battle_numbers.png",
                                   std::string(KT_BINARY_DIR) + "/battle_numbers_actual.png"));
  // Style 8 ignores its value.
  Clear();
  DrawBattleNumber(SystemWorkSurface, 100, 128, 8, 0);
  const RgbPicture zero = Capture(96, 128, 64, 16);
  Clear();
  DrawBattleNumber(SystemWorkSurface, 100, 128, 8, 977);
  EXPECT_EQ(Capture(96, 128, 64, 16).rgb, zero.rgb);
}

TEST_F(CombatNumbers, EffectsOutsideTheTwelveShowNothing) {
  // The first argument picks the sprite counted from kHitEffectSprite, the last one the effect.
  // Effects 12 and -1 lie just outside the range and leave their sprites unused, while 11, the
  // highest, plays.
  LoadBattleGraphics();
  PlayHitEffect(0, 100, 100, 0, 12);
  PlayHitEffect(1, 100, 100, 0, -1);
  PlayHitEffectOnTop(16, 100, 100, 0, 3);
  EXPECT_EQ(SprAnimes[kHitEffectSprite].used, 0);
  EXPECT_EQ(SprAnimes[kHitEffectSprite + 1].used, 0);
  PlayHitEffect(2, 100, 100, 4, 11);
  EXPECT_EQ(SprAnimes[kHitEffectSprite + 2].used, 1);
  EXPECT_EQ(SprAnimes[kHitEffectSprite + 2].z, 36);
  EXPECT_EQ(SprAnimes[kHitEffectSprite + 2].layer, 200);
  for (int t = 0; t < 40; ++t) SPR_UpdateSpriteAnimes();
  EXPECT_EQ(SprAnimes[kHitEffectSprite + 2].used, 0);  // deleted at its end
}

}  // namespace
}  // namespace kt::test
