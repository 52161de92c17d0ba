/*
 * Checks the bars that show the party's HP and SP by reading pixels back from LifeBarBuffer, the
 * strip they are drawn in, and from the back buffer the strip is copied to. Walk fills a slot,
 * RedrawLifeBars draws the strip, and damage or healing then changes LifeBarHpDrain and
 * LifeBarSpDrain, the lost part of a bar that is still shown. DrawPartyGauges is the clock: a call
 * moves the drains and the slide along as well as drawing. The strip must exist before its pixels
 * are read, so the tests redraw or show the bars first.
 */
#include "menus/life_bars.h"

#include <gtest/gtest.h>

#include "engine/blit16.h"
#include "game/stats.h"
#include "tests/menus/menu_fixture.h"

namespace kt::test {
namespace {

// Palette indices of the fixture's cells (see ring_pictures.cpp).
constexpr int kHpBarIndex = 16 + 80, kHpDrainIndex = 16, kSpBarIndex = 16 + 160, kSpDrainIndex = 16 + 40;

class LifeBarsTest : public MenuFixture {
 protected:
  uint16_t Colour(int index) const { return MenuWindow[kLifeBarMenu].sheet.palette[index]; }
  uint16_t Strip(int x, int y) const { return LifeBarBuffer[y * kLifeBarStripWidth + x]; }

  // Pixels of a colour along a row of a bar (from the bar's left end, full length).
  int Run(int x0, int y, int full, int index) const {
    // Counts matches over the whole length without asking that they adjoin.
    int n = 0;
    for (int x = x0; x < x0 + full; ++x) n += Strip(x, y) == Colour(index);
    return n;
  }
  // Row 24 lies below the name plate.
  int HpBar(int s) const { return Run(54 + 180 * s, 24, kHpBarWidth, kHpBarIndex); }
  // The drain shares its row and range with the bar and is told apart by its colour index alone.
  int HpDrain(int s) const { return Run(54 + 180 * s, 24, kHpBarWidth, kHpDrainIndex); }
  int SpBar(int s) const { return Run(74 + 180 * s, 30, kSpBarWidth, kSpBarIndex); }
  int SpDrain(int s) const { return Run(74 + 180 * s, 30, kSpBarWidth, kSpDrainIndex); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) DrawPartyGauges(BackBuffer);
  }
  bool StripTransparent(int x0, int x1) const {
    for (int y = 0; y < kLifeBarStripHeight; ++y)
      for (int x = x0; x < x1; ++x)
        if (Strip(x, y) != LifeBarKeyColour()) return false;
    return true;
  }
};

// Drains are kept in 1/1024 of a pixel, so half of the 74-pixel bar is 37 * 1024. After the hold a
// drain loses 2 pixels a frame: 37 - 2 * 18 = 1.
TEST_F(LifeBarsTest, AHitOfHalfTheHpHoldsSixteenFramesThenShrinksToAPixelInEighteen) {
  Walk(0, 0, 200, 200, 50, 50);
  RedrawLifeBars();
  EXPECT_EQ(HpBar(0), 74);
  EXPECT_EQ(DamageFieldMember(0, 100), 1);
  EXPECT_EQ(LifeBarHpDrain[0], 37 * 1024);
  for (int f = 1; f <= 16; ++f) {
    Frames(1);
    ASSERT_EQ(HpBar(0), 37) << "frame " << f;
    ASSERT_EQ(HpDrain(0), 37) << "frame " << f;
  }
  for (int f = 1; f <= 18; ++f) {
    Frames(1);
    ASSERT_EQ(HpDrain(0), 37 - 2 * f) << "shrinking frame " << f;
  }
  EXPECT_LE(HpDrain(0), 1);
  EXPECT_EQ(HpBar(0), 37);
  Frames(1);  // a drain of one pixel no longer moves
  EXPECT_EQ(MenuWindow[kLifeBarMenu].PRM4, 0);
  EXPECT_EQ(LifeBarDrainFrames, 0);
}

// A hit of 50 in 200 is 18.5 pixels, shown as 18; the two halves add up to a full 37. Six frames
// of the first hold are left at the second hit, yet the drain stands for 16 more.
TEST_F(LifeBarsTest, DrainsOfTwoHitsAddAndTheSecondRestartsTheHold) {
  Walk(0, 0, 200, 200, 50, 50);
  RedrawLifeBars();
  DamageFieldMember(0, 50);
  Frames(10);
  EXPECT_EQ(HpDrain(0), 18);
  DamageFieldMember(0, 50);
  EXPECT_EQ(LifeBarHpDrain[0], 2 * (50 * kHpDrainFull / 200));
  Frames(16);
  EXPECT_EQ(HpDrain(0), 37);
  EXPECT_EQ(HpBar(0), 37);
  Frames(1);
  EXPECT_EQ(HpDrain(0), 35);
}

TEST_F(LifeBarsTest, HealingShortensTheDrainAndNeverBelowZero) {
  struct Case {
    int heal, drainAfter, barAfter;
  };
  const Case cases[] = {
      {50, (37 * 1024) - 50 * kHpDrainFull / 200, 55},  // 150 of 200
      {100, 0, 74},
      {150, 0, 74},  // healing past the loss clamps at the maximum
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.heal);
    Walk(0, 0, 200, 200, 50, 50);
    // The first case leaves 18.5 pixels of drain, to which the next hit would add.
    LifeBarHpDrain[0] = 0;
    RedrawLifeBars();
    DamageFieldMember(0, 100);
    // With the frame after the healing this makes four, well inside the hold of 16, so the healing
    // alone shortens the drain.
    Frames(3);
    HealFieldMemberHP(0, k.heal);
    EXPECT_EQ(LifeBarHpDrain[0], k.drainAfter);
    Frames(1);
    EXPECT_EQ(HpBar(0), k.barAfter);
    // A drain can show no wider than the space the bar leaves: 18 of 19 pixels when 150 of 200 HP
    // give a bar of 55.
    EXPECT_EQ(HpDrain(0), std::min(k.drainAfter / 1024, 74 - k.barAfter));
  }
}

TEST_F(LifeBarsTest, AnSpLossShrinksAtOnce) {
  Walk(1, 2, 100, 100, 100, 100);
  RedrawLifeBars();
  EXPECT_EQ(SpBar(1), 75);
  // SpendMP takes the character's number, 2, while the drain is filed under the slot, 1.
  EXPECT_EQ(SpendMP(2, 50), 1);
  EXPECT_EQ(LifeBarSpDrain[1], 50 * kSpDrainFull / 100);
  Frames(1);
  EXPECT_EQ(SpBar(1), 37);
  // 37.5 pixels less 2 is 35.5, drawn as 35: the first frame already shrinks it, where an HP drain
  // would hold.
  EXPECT_EQ(SpDrain(1), 35);
  Frames(1);
  EXPECT_EQ(SpDrain(1), 33);
}

TEST_F(LifeBarsTest, EmptySlotsDrawNothingAndThreeEmptySlotsATransparentStrip) {
  RedrawLifeBars();
  ASSERT_NE(LifeBarBuffer, nullptr);
  EXPECT_TRUE(StripTransparent(0, kLifeBarStripWidth));
  // Slot s draws from x 16 + 180s (its frame) to 196 + 180s (the end of its numbers).
  Walk(1, 1, 10, 10, 10, 10);
  RedrawLifeBars();
  EXPECT_TRUE(StripTransparent(0, 196));
  EXPECT_FALSE(StripTransparent(196, 376));
  EXPECT_TRUE(StripTransparent(376, kLifeBarStripWidth));
  // Damage to an empty slot is ignored.
  AddLifeBarDrain(0, 10, 10);
  EXPECT_EQ(LifeBarHpDrain[0], 0);
  EXPECT_TRUE(StripTransparent(0, 196));
}

TEST_F(LifeBarsTest, TheStripSlidesInOverFourFramesAndOutOverFive) {
  MenuWindowRecord& r = MenuWindow[kLifeBarMenu];
  RedrawLifeBars();
  ToggleLifeBars();
  std::vector<int> in;
  for (int f = 0; f < 5; ++f) {
    Frames(1);
    in.push_back(r.PRM3);
  }
  // Rises from the hidden -48 in steps of 16 and rests at 16 from the fourth frame on.
  EXPECT_EQ(in, (std::vector<int>{-32, -16, 0, 16, 16}));
  ToggleLifeBars();
  EXPECT_EQ(r.open, 0u);
  std::vector<int> out, shown;
  for (int f = 0; f < 5; ++f) {
    Frames(1);
    out.push_back(r.PRM3);
    shown.push_back(static_cast<int>(r.shown));
  }
  EXPECT_EQ(out, (std::vector<int>{0, -16, -32, -48, -48}));
  // open falls at the toggle, but shown stays 1 until the frame after the strip reached -48;
  // otherwise the slide out would not be seen.
  EXPECT_EQ(shown, (std::vector<int>{1, 1, 1, 1, 0}));
}

TEST_F(LifeBarsTest, WithEffectSkipTheSlideEndsOnItsFirstFrame) {
  MenuWindowRecord& r = MenuWindow[kLifeBarMenu];
  SettingsBlock.EffectSkip = 1;
  RedrawLifeBars();
  ToggleLifeBars();
  Frames(1);
  EXPECT_EQ(r.PRM3, kLifeBarShownY);
  ToggleLifeBars();
  Frames(1);
  EXPECT_EQ(r.PRM3, kLifeBarHiddenY);
  EXPECT_EQ(r.shown, 0u);
}

TEST_F(LifeBarsTest, AtOnceShowsAndHidesWithoutSliding) {
  MenuWindowRecord& r = MenuWindow[kLifeBarMenu];
  ShowLifeBarsAtOnce();
  EXPECT_EQ(r.open, 1u);
  EXPECT_EQ(r.PRM3, kLifeBarShownY);
  EXPECT_NE(LifeBarBuffer, nullptr);
  HideLifeBarsAtOnce();
  EXPECT_EQ(r.open, 0u);
  EXPECT_EQ(r.shown, 0u);
  EXPECT_EQ(r.PRM3, kLifeBarHiddenY);
}

// A drain is the loss divided by the maximum, so a maximum of 0 has to be caught before the
// division, when adding and when subtracting.
TEST_F(LifeBarsTest, AMemberWithoutSpTakesDamageWithoutACrash) {
  Walk(0, 3, 80, 80, 0, 0);
  RedrawLifeBars();
  EXPECT_EQ(SpBar(0), 0);
  AddLifeBarDrain(0, 40, 0);
  AddLifeBarDrain(0, 0, 5);
  EXPECT_EQ(LifeBarHpDrain[0], 40 * kHpDrainFull / 80);
  EXPECT_EQ(LifeBarSpDrain[0], 0);
  SubLifeBarDrain(0, 0, 5);
  Frames(20);
  EXPECT_EQ(SpDrain(0), 0);
  // A member without HP either (bad data): nothing drains, nothing divides.
  Walk(1, 4, 0, 0, 0, 0);
  AddLifeBarDrain(1, 7, 7);
  SubLifeBarDrain(1, 7, 7);
  EXPECT_EQ(LifeBarHpDrain[1], 0);
}

TEST_F(LifeBarsTest, OnlyThePlayableCharactersHaveANamePlate) {
  auto plate = [&](int s) { return Strip(132 + 180 * s, 13); };
  Walk(0, 7, 10, 10, 10, 10);
  Walk(1, 9, 10, 10, 10, 10);
  RedrawLifeBars();
  EXPECT_EQ(plate(0), Colour(16 + 200 + 35));
  // Character 9 would read a plate row past the eight plates: none is drawn.
  EXPECT_EQ(plate(1), LifeBarKeyColour());
}

TEST_F(LifeBarsTest, TheStripAboveTheScreenIsClippedOntoTheBackBuffer) {
  Walk(0, 0, 200, 200, 50, 50);
  RedrawLifeBars();
  PaintChecks(BackBuffer);
  ToggleLifeBars();
  Frames(1);  // y -32: only rows 32-47 of the strip land, at rows 0-15
  ASSERT_EQ(MenuWindow[kLifeBarMenu].PRM3, -32);
  EXPECT_EQ(SurfacePixel(BackBuffer, 32 + 16, 0), Strip(16, 32));
  EXPECT_EQ(Strip(16, 32), Colour(15));
  // Row 16 is the first below the strip and still shows the backdrop; the square at column 3, row
  // 1 is a darker one, hence 50, 50, 60.
  EXPECT_EQ(SurfacePixel(BackBuffer, 32 + 16, 16), MakeColor(50, 50, 60));
}

TEST_F(LifeBarsTest, PicturesOfTheStripAfterAHitAndDuringTheDrain) {
  Walk(0, 0, 200, 200, 120, 120);
  Walk(1, 1, 90, 150, 30, 60);
  Walk(2, 2, 999, 999, 0, 0);
  ShowLifeBarsAtOnce();
  DamageFieldMember(0, 100);
  DamageFieldMember(2, 333);
  SpendMP(1, 15);
  PaintChecks(BackBuffer);
  Frames(1);
  EXPECT_TRUE(MatchesMenuPicture(SurfaceArea(BackBuffer, 0, 0, 640, 80), "life_bars_hit"));
  Frames(24);
  // The strip's key colour lets the backdrop through, so the checks are painted anew before the
  // compared frame. That frame is the 26th after the hit, ten past the hold: slot 0 still drains
  // 37 - 20 = 17 pixels.
  PaintChecks(BackBuffer);
  Frames(1);
  EXPECT_TRUE(MatchesMenuPicture(SurfaceArea(BackBuffer, 0, 0, 640, 80), "life_bars_drain"));
}

class SmallLifeBarSheetTest : public LifeBarsTest {
 protected:
  // SetUp writes the pack through this virtual function, so the small sheet is in place before the
  // pictures are loaded.
  void AddPictures(PackWriter& pack) override {
    pack.AddEntry("LifeBar2.bmp", LifeBarSheetBmp(60, 40));
    pack.AddEntry("dmoji.bmp", BarFontBmp());
  }
};

TEST_F(SmallLifeBarSheetTest, NothingIsDrawnPastTheSheet) {
  Walk(0, 0, 200, 200, 50, 50);
  RedrawLifeBars();
  DamageFieldMember(0, 100);
  SpendMP(0, 20);
  // Covers the 16 frames of the hold and the 18 of the shrinking, so the drain is drawn at its
  // successive widths.
  Frames(40);
  // The frame's cell is cut to 60x32 (strip x 16-75), the HP bar row to 56x8 (x 54-109, y
  // 10-17); the drain rows, the SP rows and the plates lie past the sheet.
  for (int y = 10; y < 48; ++y)
    for (int x = 76; x < 153; ++x)
      if (y >= 18 || x >= 110) {
        ASSERT_EQ(Strip(x, y), LifeBarKeyColour()) << x << "," << y;
      }
  EXPECT_EQ(Strip(54, 10), Colour(16 + 70));
}

class MissingLifeBarSheetTest : public LifeBarsTest {
 protected:
  void AddPictures(PackWriter& pack) override { pack.AddEntry("dmoji.bmp", BarFontBmp()); }
};

TEST_F(MissingLifeBarSheetTest, OnlyTheNumbersAreDrawn) {
  Walk(0, 0, 200, 200, 50, 50);
  ShowLifeBarsAtOnce();
  DamageFieldMember(0, 100);
  Frames(30);
  // The numbers come from dmoji.bmp and need no sheet; they begin at x 153, right of the bars.
  EXPECT_TRUE(StripTransparent(0, 153));
  EXPECT_FALSE(StripTransparent(153, 153 + 42));
}

}  // namespace
}  // namespace kt::test
