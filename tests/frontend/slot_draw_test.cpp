/*
 * Checks the slot machine's drawing by setting the shared SlotMachine and SlotReels state by hand,
 * calling one draw function and reading pixels back. The fixture pictures give each piece its own
 * palette hue, so a single pixel tells which piece was drawn there. Most tests draw straight into
 * the work surface, which stays locked from SetUp to TearDown, and some also compare the whole
 * screen with a stored PNG. The parameterised tests at the end instead run whole frames, driver
 * and draw together, on pictures that are absent or have odd sizes.
 */
#include "frontend/slot_draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/blit.h"
#include "engine/draw_image.h"
#include "engine/font.h"
#include "game/message.h"
#include "tests/frontend/slot_fixture.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

uint16_t Hue(int index) {
  const test::Rgb c = test::HuePalette()[index];
  return MakeColor(c.r, c.g, c.b);
}

// Holds the surface locked during a test body, so `screen` can be drawn to and read directly. A
// test that calls DrawSlotMachineFrame must call Unlock first.
class SlotDrawTest : public test::SlotFixture {
 protected:
  void SetUp() override {
    // The base SetUp comes first: it writes the picture pack and creates the display and the
    // surface that the calls below depend on.
    test::SlotFixture::SetUp();
    StartSlotMachine(0, 1);
    LoadSlotPictures();
    ResetReels();
    SlotMachine.step = 3;
    SlotMachine.multiplier = 1;
    SlotMachine.coinsInserted = 1;
    Lock();
    // The screen as the fade leaves it: the whole machine.
    DrawImage16(&screen, kSlotScreenX, kSlotScreenY, &SlotMachine.picture, 0, 0, 576, 448, kBlitOpaque, 0, 128, nullptr);
  }
  void TearDown() override {
    // Unlocking has to come before the base TearDown, which releases the display.
    Unlock();
    test::SlotFixture::TearDown();
  }
  void Lock() {
    // Lock and Unlock both check `locked`, so a test may unlock midway and TearDown still works in
    // either state.
    if (!locked) locked = LockScreenPicture(surface, &screen);
    ASSERT_TRUE(locked);
  }
  void Unlock() {
    if (locked) UnlockSurface(surface);
    locked = false;
  }
  uint16_t At(int x, int y) const { return Pixels16(screen)[y * screen.width + x]; }
  // A pixel of the machine picture at machine coordinates.
  uint16_t Machine(int x, int y) const { return Pixels16(SlotMachine.picture)[y * 576 + x]; }
  // The symbol's colour of a palette index through shaded palette v (-1 none).
  uint16_t SymbolColour(int s, int index, int v) const {
    const uint16_t* own = SlotMachine.symbols[s].palette;
    if (v < 0) return own[index];
    uint16_t toned[256];
    // Rows v 0 to 71 give tones 56 to 127, the same for the three channels, so the shade changes
    // brightness and not hue.
    MakeTonedPalette(toned, own, uint8_t(56 + v), uint8_t(56 + v), uint8_t(56 + v));
    return toned[index];
  }
  test::RgbPicture Capture() const { return test::PictureFrom16(Pixels16(screen), screen.width, 640, 480); }
  ::testing::AssertionResult MatchesSlotPicture(const std::string& name) const {
    return test::MatchesStoredPicture(Capture(), std::string(KT_SOURCE_DIR) + "/tests/frontend/" + name + ".png",
                                      std::string(KT_BINARY_DIR) + "/" + name + "_actual.png");
  }
  // The second modulo is for negative stops: -1 % 32 is -1 in C++, and adding 32 before the second
  // modulo gives 31.
  static int StripAt(int reel, int stop) { return SlotStrips[0][reel][((stop % 32) + 32) % 32]; }
  // The window row of reel c on the screen.
  static int WindowX(int c) { return 32 + 56 + 104 * c; }
  // 32 and 16 are the machine's place on the screen. The window is 216 rows high, three symbols of
  // 72, so row runs from 0 to 215.
  static int WindowY(int row) { return 16 + 128 + row; }
  // Screen place of an overlay's piece before the cut: x - the part cut at the left.
  static int OverlayOrigin(int n, int pieceX) { return SlotOverlays[n].x - (SlotOverlays[n].sourceX - pieceX); }

  ImageRecord screen = {};
  bool locked = false;
};

// Third k (0 top) of a reel window at position P + offset shows, from its row `split`, symbol
// strip[P / 72 - k - 1] with its grey top rows first; above that the lower end of the one before.
TEST_F(SlotDrawTest, ReelThirdsShowWholeSymbolsAtABoundaryAndSplitAtOneRowBetween) {
  const int stops[3] = {5, 9, 30};
  // Offset 0 puts one whole symbol in each third; offset 24 splits each third at its row 24.
  for (int offset : {0, 24}) {
    SCOPED_TRACE(offset);
    for (int c = 0; c < 3; ++c) SlotReels[c].position = int16_t(stops[c] * 72 + offset);
    DrawReels(&screen, 1);
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 72; ++r) {
          const int row = 72 * k + r;
          // The shade mirrors between the outer thirds: row 0 and row 215 both give v 0, the
          // darkest, while rows 71 and 144 give 71. The middle third keeps the symbol's own
          // palette.
          const int v = k == 0 ? row : k == 2 ? 215 - row : -1;
          const bool after = r >= offset;
          // For reel 0 at stop 5 and offset 24, the top third shows strip[5] in rows 0 to 23 and
          // strip[4] from row 24 on.
          const int s = StripAt(c, stops[c] - k - (after ? 1 : 0));
          // The row inside the symbol. With offset 24, rows 0 to 23 map to 48 to 71, the lower end
          // of one symbol, and row 24 is row 0 of the next.
          const int top = after ? r - offset : r + 72 - offset;
          const int index = top < 2 ? test::SymbolTopIndex(s) : test::SymbolIndex(s);
          // The left edge, the middle and the right edge of a 96 pixel wide symbol.
          for (int x : {0, 50, 95})
            ASSERT_EQ(At(WindowX(c) + x, WindowY(row)), SymbolColour(s, index, v))
                << "reel " << c << " row " << row << " x " << x;
        }
  }
  SlotMachine.coinsInserted = 3;
  DrawLineLamps(&screen, 1);
  EXPECT_TRUE(MatchesSlotPicture("slot_reels_split"));
}

TEST_F(SlotDrawTest, LampsLightInTheOrderOfTheUnits) {
  struct Case {
    int units;
    std::vector<int> lit;
  } cases[] = {{1, {2}}, {3, {1, 2, 3}}, {5, {0, 1, 2, 3, 4}}, {0, {}}};
  // The lamps are not reset between cases, so going from 5 units to 0 also proves that lit lamps
  // are put out again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    SlotMachine.coinsInserted = int16_t(c.units);
    DrawLineLamps(&screen, 1);
    for (int k = 0; k < 5; ++k) {
      const bool lit = std::find(c.lit.begin(), c.lit.end(), k) != c.lit.end();
      const int x = 32 + 376, y = 16 + 116 + 56 * k;
      // Lamps are 16 pixels square with a hole at 6 to 9, so (1, 1) hits the body and (7, 7) the
      // hole.
      EXPECT_EQ(At(x + 1, y + 1), Hue(lit ? test::kLampLitIndex : test::kLampOffIndex)) << k;
      EXPECT_EQ(At(x + 7, y + 7), Machine(376 + 7, 116 + 56 * k + 7)) << "the hole is keyed";
    }
  }
  // Composing draws them into the machine picture and leaves the screen.
  const uint16_t before = At(32 + 376 + 1, 16 + 116 + 1);
  // The last case left lamp 0 dark on the screen, so a lit lamp drawn there by mistake would
  // change the pixel.
  SlotMachine.coinsInserted = 5;
  DrawLineLamps(&screen, 0);
  EXPECT_EQ(Machine(376 + 1, 116 + 1), Hue(test::kLampLitIndex));
  EXPECT_EQ(At(32 + 376 + 1, 16 + 116 + 1), before);
}

TEST_F(SlotDrawTest, TheReachBannerGlidesInFromTheLeftAndTheWinBannerFromTheRight) {
  SlotMachine.bannerOn = 1;
  // Here x is the banner's uncut left edge in machine coordinates. Both banners come to rest by
  // frame 16 centred on 320: 264 + 112 / 2 and 202 + 236 / 2.
  struct Case {
    int state, frame, x;
  } cases[] = {{7, 0, -79}, {7, 8, 179}, {7, 16, 264}, {7, 20, 264}, {8, 3, 264},
               {9, 2, 537}, {9, 8, 311}, {9, 16, 202}, {9, 20, 202}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << " " << c.frame);
    SlotMachine.playState = int16_t(c.state);
    SlotMachine.bannerFrame = int16_t(c.frame);
    DrawSlotBanners(&screen);
    ASSERT_EQ(SlotOverlays[0].state, 1);
    EXPECT_EQ(OverlayOrigin(0, 0), c.x);
    EXPECT_EQ(SlotOverlays[0].y, 200);
    const int index = c.state == 9 ? test::kWinIndex : test::kReachIndex;
    // At x -79 the banner's first 79 columns are cut off, so the sample is taken at the machine's
    // own column 1.
    EXPECT_EQ(At(32 + std::max(c.x, 0) + 1, 16 + 201), Hue(index));
  }
  // At frame 0 the win banner stands at 639, outside the machine: nothing is drawn.
  SlotMachine.bannerFrame = 0;
  DrawSlotBanners(&screen);
  EXPECT_EQ(SlotOverlays[0].state, 0);
  EXPECT_EQ(At(32 + 202 + 1, 16 + 201), Machine(202 + 1, 201)) << "the last banner is erased";
}

// The band and the texts at multipliers 2, 4 and 8 at bonus frame 60 with no timer: positions
// and levels worked out from the motion by hand.
TEST_F(SlotDrawTest, TheBonusBandAndTextMoveByTheMultiplier) {
  SlotMachine.bonusFrame = 60;
  // x is again the uncut place. The two band pieces lie 216 apart and the two texts 224, exactly
  // their widths, so they join without a gap.
  struct Piece {
    int overlay, x, y, level;
  };
  struct Case {
    int multiplier;
    std::vector<Piece> pieces;
  } cases[] = {
      {2, {{4, 24, 40, 128}, {3, -192, 40, 128}, {7, 440, 72, 128}, {8, 216, 72, 128}}},
      {4, {{7, 440, 44, 9}, {11, 640, 44, 9}, {8, 216, 156, 24}, {12, 416, 156, 24}}},
      {8, {{7, 440, 156, 24}, {11, 640, 156, 24}, {8, 216, 44, 9}, {12, 416, 44, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.multiplier);
    SlotMachine.multiplier = int16_t(c.multiplier);
    DrawSlotBanners(&screen);
    for (const Piece& p : c.pieces) {
      SCOPED_TRACE(p.overlay);
      // A piece starting at 576 or beyond is past the machine's right edge, so its overlay must be
      // off.
      if (p.x >= 576) {
        EXPECT_EQ(SlotOverlays[p.overlay].state, 0);
        continue;
      }
      ASSERT_EQ(SlotOverlays[p.overlay].state, 1);
      // Overlays 11 and 12 show the figure, cut from column 224 of the parts picture for 4 and 248
      // for 8. The band and text pieces start at column 0.
      const int pieceX = p.overlay >= 9 ? (c.multiplier == 4 ? 224 : 248) : 0;
      EXPECT_EQ(OverlayOrigin(p.overlay, pieceX), p.x);
      EXPECT_EQ(SlotOverlays[p.overlay].y, p.y);
      EXPECT_EQ(SlotOverlays[p.overlay].level, p.level);
      EXPECT_EQ(SlotOverlays[p.overlay].mode, c.multiplier == 2 ? 1 : 4);
    }
    for (int n : {1, 2, 5, 6, 9, 10}) EXPECT_EQ(SlotOverlays[n].state, 0) << n;
    if (c.multiplier == 4) {
      // The text at height 156 crosses the reel windows, which begin at 128. The reels are
      // therefore drawn first and the overlays put over them afterwards.
      DrawReels(&screen, 1);
      DrawOverlaysOnReels(&screen);
      EXPECT_TRUE(MatchesSlotPicture("slot_bonus_4"));
    }
  }
  // At multiplier 1 nothing is drawn and the last frame's rectangles are restored.
  SlotMachine.multiplier = 1;
  DrawSlotBanners(&screen);
  for (const SlotOverlay& o : SlotOverlays) EXPECT_EQ(o.state, 0);
  // These points lie where the bands and texts stood. (220, 160) is inside the window of reel 1,
  // and there too the machine picture's own pixel must come back.
  for (int y : {41, 60, 73, 160})
    for (int x : {1, 30, 220, 450}) EXPECT_EQ(At(32 + x, 16 + y), Machine(x, y)) << x << "," << y;
}

TEST_F(SlotDrawTest, TheCoinCounterIsRedrawnOnlyWhenMarked) {
  // The mark forces a first drawing, which gives a known display to compare with.
  SlotCoinRedraw = 1;
  DrawSlotCounters(&screen);
  EXPECT_EQ(SlotCoinRedraw, 0);
  const test::RgbPicture shown = Capture();
  SetCoins(777777);  // SetCoins does not mark the display
  DrawSlotCounters(&screen);
  EXPECT_EQ(Capture().rgb, shown.rgb);
  AddCoins(1);
  EXPECT_EQ(SlotCoinRedraw, 1);
  DrawSlotCounters(&screen);
  EXPECT_EQ(SlotCoinRedraw, 0);
  EXPECT_NE(Capture().rgb, shown.rgb);
}

TEST_F(SlotDrawTest, ThePanelFadesInThenShowsThePromptWithItsGlyphs) {
  InitFontSystem();
  // The font file must be in the game folder before LoadFont reads it.
  test::WriteFont20(folder);
  LoadFont(0, 20);
  SlotMachine.panelState = 1;
  SlotMachine.panelFrame = 4;
  DrawSlotPanel(&screen);
  const uint16_t* panel = Pixels16(SlotMachine.panel);
  // At panel frame 4 the machine and the panel count equally, 16 each. Machine coordinates are the
  // screen's less 32 and 16: 80 becomes 48 and 384 becomes 368.
  for (int x : {1, 100, 300})
    EXPECT_EQ(At(80 + x, 384 + 1),
              ScaleColorChannels(Machine(48 + x, 368 + 1), 16) + ScaleColorChannels(panel[1 * 484 + x], 16));

  // A glyph's colour at the panel's place + (10 + dx, 10 + 28).
  auto glyphAt = [&](int dx) { return At(80 + 10 + dx + 4, 384 + 10 + 28 + 4); };
  struct Case {
    int playState, shortOfCoins;
    std::vector<int> glyphs;  // glyph shown at dx 0, 20, ... 220, -1 none
  } cases[] = {{2, 0, {0, 2, 4, -1, -1, -1, -1, -1, -1, -1, 1, 3}},
               {2, 1, {0, 2, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
               {5, 0, {0, 1, 2, 3, 4, -1, -1, -1, -1, -1, -1, -1}},
               {11, 0, {0, 2, 4, -1, -1, -1, -1, -1, -1, -1, 1, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playState);
    SlotMachine.playState = int16_t(c.playState);
    SlotMachine.shortOfCoins = uint8_t(c.shortOfCoins);
    // State 4 asks for the text to be drawn anew, and drawing turns it into 3. Without setting it
    // again, each later case would still see the first prompt.
    SlotMachine.panelState = 4;
    DrawSlotPanel(&screen);
    EXPECT_EQ(SlotMachine.panelState, 3);
    for (int i = 0; i < 12; ++i) {
      if (c.glyphs[i] >= 0) {
        EXPECT_EQ(glyphAt(20 * i), Hue(test::GlyphIndex(c.glyphs[i]))) << i;
      } else if (i >= 5) {
        EXPECT_NE(glyphAt(20 * i), Hue(test::GlyphIndex(0))) << i;
      }
    }
    if (c.playState == 2 && !c.shortOfCoins) {
      EXPECT_TRUE(MatchesSlotPicture("slot_panel_prompt"));
    }
  }
  // Shown panels are not drawn again.
  const test::RgbPicture shown = Capture();
  // Changing the play state alone must not redraw the panel, because panelState is still 3.
  SlotMachine.playState = 3;
  DrawSlotPanel(&screen);
  EXPECT_EQ(Capture().rgb, shown.rgb);
  FreeFonts();
}

// A surface that cannot be locked skips the frame's drawing; the game goes on.
TEST_F(SlotDrawTest, AFailedLockSkipsOneFrame) {
  // DrawSlotMachineFrame gets the surface itself, so the test's own lock has to be given up first.
  Unlock();
  SlotMachine.playState = 2;
  SlotMachine.panelState = 4;
  platform::headless::InjectFault(platform::headless::FaultOp::Lock, platform::Result::SurfaceLost);
  // Restoring must fail as well, so that the lost surface cannot be recovered within the same
  // frame.
  platform::headless::SetRestoreFails(true);
  DrawSlotMachineFrame(surface);
  platform::headless::SetRestoreFails(false);
  // Still 4 means the prompt was not drawn, and the request stays pending for the next frame.
  EXPECT_EQ(SlotMachine.panelState, 4);
  Frame(true);
  EXPECT_EQ(SlotMachine.playState, 3) << "the logic went on";
  EXPECT_EQ(SlotMachine.panelState, 3);
  Lock();
}

// Missing and small pictures, and a machine out of range: a report each, nothing drawn outside a
// picture, and the machine is played and left.
struct BadPictures {
  const char* what;
  int machineW, machineH, partsW, partsH, symbolW, symbolH;
  bool missingReel3;
};

class SlotBadPicturesTest : public test::SlotFixture, public ::testing::WithParamInterface<BadPictures> {
 protected:
  // Called while the base SetUp writes the pack, so the parameter's pictures are in place before a
  // machine starts.
  void AddPictures(test::PackWriter& pack) override {
    const BadPictures& b = GetParam();
    // A width of 0 leaves the picture out of the pack altogether.
    if (b.machineW) pack.AddEntry("slot00.bmp", test::SlotMachineBmp(b.machineW, b.machineH));
    if (b.partsW) pack.AddEntry("slot01.bmp", test::SlotPartsBmp(b.partsW, b.partsH));
    for (int s = 0; s < 7; ++s)
      if (!(b.missingReel3 && s == 3))
        pack.AddEntry("reel_0" + std::to_string(s) + ".bmp", test::SlotSymbolBmp(s, b.symbolW, b.symbolH));
    pack.AddEntry("win.bmp", test::WindowSkinBmp());
    pack.AddEntry("Hdigit.bmp", test::DigitBmp());
  }
};

TEST_P(SlotBadPicturesTest, TheMachineIsPlayedAndLeft) {
  // Machine 5 is outside 0 to 2 and falls back to 0; a price of 0 coins becomes 1.
  StartSlotMachine(5, 0);
  EXPECT_EQ(SlotMachine.machine, 0);
  EXPECT_EQ(SlotMachine.coinsPerPlay, 1);
  ASSERT_TRUE(RunToState(2));
  for (int game = 0; game < 2; ++game) {
    Frame(true);
    Frame(false, true);
    ASSERT_TRUE(RunToState(5));
    // Deciding on each frame stops the reels as soon as they accept a press. The limit of 400
    // turns a game that hangs into a failure.
    for (int n = 0; n < 400 && SlotMachine.playState != 10 && SlotMachine.playState != 11; ++n) Frame(true);
    ASSERT_TRUE(SlotMachine.playState == 10 || SlotMachine.playState == 11);
  }
  SlotMachine.multiplier = 8;  // the bonus texts over whatever pictures there are
  for (int n = 0; n < 30; ++n) Frame();
  Frame(false, true);
  int answer = 0;
  for (int n = 0; n < 60 && !answer; ++n) answer = Frame();
  EXPECT_EQ(answer, 1);
}

INSTANTIATE_TEST_SUITE_P(Pictures, SlotBadPicturesTest,
                         ::testing::Values(BadPictures{"none", 0, 0, 0, 0, 160, 72, true},
                                           BadPictures{"small", 200, 100, 100, 50, 40, 30, false},
                                           BadPictures{"missing reel 3", 576, 448, 272, 160, 160, 72, true},
                                           BadPictures{"machine only", 576, 448, 0, 0, 96, 72, false}),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in parameter
                           // names, so "missing reel 3" becomes "missing_reel_3".
                           std::string n = info.param.what;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace kt
