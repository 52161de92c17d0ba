// The techniques' visual kit: the colour fades' swing and end marks, the scene tints by mask,
// the afterimage groups and the angle in 256 steps.
#include "techniques/tech_visuals.h"

#include <gtest/gtest.h>

#include "magic/screen_tint.h"
#include "maps/dungeon_view.h"
#include "tests/techniques/party_tech_fixture.h"

namespace kt::test {
namespace {

// Checks the visual kit through the shared state it writes: the fade slots, the screen tint, the
// sprites' colours and the effect groups. Fades and afterimages change only when their step
// function is called, so the tests count steps and compare exact values. Groups and tint are
// global, and TearDown frees the groups and puts the tint back to 100 percent before the base
// fixture is taken down.
class TechVisuals : public PartyTechFixture {
 protected:
  void TearDown() override {
    for (int g = 0; g < kEffectGroupCount; ++g) FreeEffectGroup(g);
    SetScreenTint(100, 100, 100);
    PartyTechFixture::TearDown();
  }
  static FadeColour Grey(int v) {
    FadeColour c;
    MakeColour(&c, v, v, v);
    return c;
  }
  static int Red(const SprAnime& a) { return a.r; }
};

TEST_F(TechVisuals, AFadeSwingsForwardThenBackWithEndMarksLastingOneStep) {
  StartColourFade(2, Grey(128), Grey(192), 4);
  // The colour after each step and the answer then.
  const int want[10][2] = {{128, 0}, {144, 0}, {160, 0}, {176, 1}, {192, 0},
                           {176, 0}, {160, 0}, {144, 2}, {128, 0}, {144, 0}};
  for (const auto& w : want) {
    StepColourFades();
    int r = 0, g = 0, b = 0;
    EXPECT_EQ(GetColourFade(2, &r, &g, &b), w[1]) << w[0];
    EXPECT_EQ(r, w[0]);
    EXPECT_EQ(g, w[0]);
    EXPECT_EQ(b, w[0]);
  }
}

TEST_F(TechVisuals, ASecondStartStopsTheFadeAndZeroFramesRunOne) {
  StartColourFade(0, Grey(128), Grey(64), 8);
  EXPECT_EQ(ColourFades[0].active, 1u);
  // Starting a slot that is active only stops it, whatever colours are given, so the step below
  // leaves its counter at 0.
  StartColourFade(0, Grey(0), Grey(0), 8);
  EXPECT_EQ(ColourFades[0].active, 0u);
  StepColourFades();
  EXPECT_EQ(ColourFades[0].counter, 0);
  StartColourFade(1, Grey(100), Grey(200), 0);
  StepColourFades();
  int r = 0;
  // Zero frames count as one: the first step still shows the start colour 100 and already carries
  // the end mark. Null is accepted for channels the caller does not want.
  EXPECT_EQ(GetColourFade(1, &r, nullptr, nullptr), 1);
  EXPECT_EQ(r, 100);
  StartColourFade(10, Grey(1), Grey(2), 3);  // past the ten slots: nothing
  EXPECT_EQ(GetColourFade(10, &r, nullptr, nullptr), 0);
}

TEST_F(TechVisuals, TheWholeScreenMaskTintsThePercentagesAndTheResetMaskLeavesThem) {
  TintTechScene(63, 192, 10, 10);
  int r = 0, g = 0, b = 0;
  GetScreenTint(&r, &g, &b);
  // 128 is the neutral colour, so 192 becomes 192 * 100 / 128 = 150 percent.
  EXPECT_EQ(r, 150);
  EXPECT_EQ(g, 150);
  EXPECT_EQ(b, 150);
  DungeonView.tintR = 40;
  SPR_SetSpriteAnimeBright2(1, 60, 60, 60);
  // The reset mask ignores the colour given and puts the view and the sprites back to 128; the
  // screen percentages stay at 150.
  TintTechScene(0x9F, 10, 20, 30);
  GetScreenTint(&r, &g, &b);
  EXPECT_EQ(r, 150);
  EXPECT_EQ(DungeonView.tintR, 128);
  EXPECT_EQ(Red(SprAnimes[1]), 128);
  TintTechScene(0x02, 90, 80, 70);  // member in walking slot 1 only
  EXPECT_EQ(Red(SprAnimes[1]), 90);
  EXPECT_EQ(Red(SprAnimes[0]), 128);
}

TEST_F(TechVisuals, AnAfterimageCoolsFrom120To8AndIsDeletedOnItsSixteenthStep) {
  AllocEffectGroup(1, 0, 16);
  AllocEffectGroup(1, 2, -1);
  // Each group has a run of 16 sprite numbers, so entry 0 of group 1 is 16 past the base.
  const int id = kEffectGroupSprite + 16 + 0;
  ASSERT_TRUE(Shown(id));
  int x0 = 0, y0 = 0;
  SPR_GetSpriteAnime(id, &x0, &y0, nullptr);
  for (int step = 1; step <= 15; ++step) {
    StepEffectSpriteGroups();
    // Red and green lose 8 a step, from 120 after the first to 8 after the fifteenth, while blue
    // stays at 128. The sixteenth step would reach 0 and deletes the sprite instead.
    EXPECT_EQ(SprAnimes[id].r, 128 - 8 * step);
    EXPECT_EQ(SprAnimes[id].g, 128 - 8 * step);
    EXPECT_EQ(SprAnimes[id].b, 128);
    int x = 0, y = 0;
    SPR_GetSpriteAnime(id, &x, &y, nullptr);
    EXPECT_EQ(x, x0 + 2 * step);
    EXPECT_EQ(y, y0 - step);
  }
  StepEffectSpriteGroups();
  EXPECT_FALSE(Shown(id));
  EXPECT_EQ(EffectGroups[1].entries[0].used, 0);
}

TEST_F(TechVisuals, AHeldGroupStopsDriftingButFades) {
  AllocEffectGroup(0, 1, 4);
  AllocEffectGroup(0, 5, 5);
  HoldEffectGroup(0);
  const int id = kEffectGroupSprite;
  int x0 = 0, y0 = 0;
  SPR_GetSpriteAnime(id, &x0, &y0, nullptr);
  StepEffectSpriteGroups();
  int x = 0, y = 0;
  SPR_GetSpriteAnime(id, &x, &y, nullptr);
  EXPECT_EQ(x, x0);
  // The hold stops only the movement: red still goes from 128 to 120 in the one step.
  EXPECT_EQ(SprAnimes[id].r, 120);
  FreeEffectGroup(0);
  EXPECT_FALSE(Shown(id));
  EXPECT_EQ(EffectGroups[0].flags, 0);
}

TEST_F(TechVisuals, GetDirection256) {
  struct Case {
    int x1, y1, want;
  };
  // The angle runs clockwise on the screen: down is 64, left 128, up 192, and straight right gives
  // 256, not 0. Two equal points answer 192. Between the diagonals it is linear, not a true arc
  // tangent: (10, 5) is 32 * 5 / 10 = 16, and (5, 10) is 64 - 16 = 48.
  const Case cases[] = {
      {10, -5, 240}, {10, 0, 256}, {0, 0, 192}, {0, 7, 64}, {0, -7, 192}, {-3, 0, 128},
      {-5, 10, 80},  {-10, -10, 160}, {10, 10, 32}, {10, 5, 16}, {5, 10, 48}, {-10, 10, 96},
      {-10, 5, 112}, {-10, -5, 144}, {-5, -10, 176}, {10, -10, 224}, {5, -10, 208},
  };
  for (const Case& c : cases) EXPECT_EQ(GetDirection256(0, 0, c.x1, c.y1), c.want) << c.x1 << "," << c.y1;
  // Only the difference of the points counts: (10, -5) again, as in the first row.
  EXPECT_EQ(GetDirection256(100, 100, 110, 95), 240);
}

}  // namespace
}  // namespace kt::test
