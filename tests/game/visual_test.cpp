/*
 * Tests of the layered picture display: layers drawn by priority, tinted, keyed, blended and
 * clipped to a 576x448 view, and the effects that replace one picture with another. The fixture
 * writes two flat pictures into a temporary pack, opens a display and fills the work surface with
 * 0x1234, so that an untouched pixel can be told from a drawn one. A test opens the visual, loads
 * slots, points layers at them and calls DrawVisual, then reads single pixels back. Layers, state
 * and fade are globals shared by the tests, which is why SetUp resets them before each one.
 */
#include "game/visual.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

#include "engine/blit.h"
#include "engine/display.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "platform/system.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/temp_folder.h"

namespace {

using Ints = std::vector<int>;

// "visu01a.bmp" red and "visu02a.bmp" blue, 640 x 480, with a black (index 0) square at
// (300, 200)-(339, 239) in the red one.
void WritePictures(const std::string& folder) {
  // The whole palette starts black, so index 0 stays black and can serve as the keyed colour; the
  // two flat pictures use indices 1 and 2.
  std::vector<kt::test::Rgb> palette(256, kt::test::Rgb{0, 0, 0});
  palette[1] = {255, 0, 0};
  palette[2] = {0, 0, 255};
  std::vector<uint8_t> red(640 * 480, 1), blue(640 * 480, 2);
  for (int y = 200; y < 240; ++y)
    for (int x = 300; x < 340; ++x) red[y * 640 + x] = 0;
  kt::test::PackWriter pack;
  pack.AddEntry("visu01a.bmp", kt::test::MakeBmp8(640, 480, red, palette))
      .AddEntry("visu02a.bmp", kt::test::MakeBmp8(640, 480, blue, palette));
  const std::vector<uint8_t> bytes = pack.Build();
  // The stream is a temporary, so it is closed at the end of this statement and the pack is
  // complete on disk before a test loads from it.
  std::ofstream(folder + "/grpdata.pac", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class VisualTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The display comes first because SystemWorkSurface is read further down. A failed assertion
    // leaves SetUp early, and TearDown still runs.
    ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
    WritePictures(folder.path());
    kt::FieldFade = {128, 128, 128, 32, 128, 128, 128, 128, 128, 128, 0, 0};
    // Closing comes before the two resets, while the layers and the state still hold what was left
    // in them.
    kt::CloseVisual();
    std::memset(kt::VisualLayer, 0, sizeof kt::VisualLayer);
    kt::VisualState = {};
    screen = kt::SystemWorkSurface;
    kt::FillSurfaceRect(screen, 0, 0, 640, 480, 0x1234);
  }
  void TearDown() override {
    kt::CloseVisual();
    kt::ReleaseDisplay();
  }
  // Gives the raw 16-bit pixel, to be compared with a MakeColor result or a fill value. lPitch
  // counts bytes, so it is halved to step in pixels. A failed lock answers 0xDEAD, which equals
  // none of the values the tests ask for.
  uint16_t At(int x, int y) {
    kt::SurfaceDesc desc;
    if (kt::LockSurface(screen, &desc) != 0) return 0xDEAD;
    const uint16_t v = static_cast<const uint16_t*>(desc.lpSurface)[y * (desc.lPitch / 2) + x];
    kt::UnlockSurface(screen);
    return v;
  }
  // The wipe's picture layer 0 from red (slot 0) to blue (slot 1).
  static void TwoPictures() {
    kt::OpenVisual(0);
    kt::LoadVisualPicture(0, 1, 'a');
    kt::LoadVisualPicture(1, 2, 'a');
    kt::SetVisualPictureLayer(0, 0, 2, 1, 0);
  }
  // Calls until the effect answers 1 (at most 500): the number of that call.
  static int CallsToFinish(int effect, int speed) {
    for (int call = 1; call <= 500; ++call)
      if (kt::RunVisualEffect(0, 1, effect, speed)) return call;
    return -1;
  }

  kt::test::TempGameFolder folder;
  kt::Surface* screen = nullptr;
};

TEST_F(VisualTest, OpeningAndClosingSwitchTheStateAndTheFieldSubState) {
  kt::SetFieldSubState(0);
  kt::OpenVisual(1);
  EXPECT_EQ(kt::GetVisualState(), 2);
  EXPECT_EQ(kt::GetFieldSubState(), 0);
  // Leaving mode 1 for mode 0 moves the state from 2 to 1 and is what puts the field into
  // sub-state 7; opening in mode 1 left the sub-state alone.
  kt::SetVisualMode(0);
  EXPECT_EQ(kt::GetVisualState(), 1);
  EXPECT_EQ(kt::GetFieldSubState(), 7);
  kt::OpenVisual(0);
  kt::LoadVisualPicture(3, 1, 'a');
  EXPECT_EQ(kt::VisualPictureSlot[3].width, 640);
  kt::OpenVisual(0);  // a second opening frees what the first loaded
  EXPECT_EQ(kt::VisualPictureSlot[3].pixels, nullptr);
  kt::CloseVisual();
  EXPECT_EQ(kt::GetVisualState(), 0);
  EXPECT_EQ(kt::GetFieldSubState(), 0);
}

TEST_F(VisualTest, AHigherPriorityIsDrawnOverLowerOnesWhateverTheIndices) {
  kt::OpenVisual(1);
  // Priorities run against the indices on purpose: red has the highest priority at index 9, while
  // the highest index, 63, has priority 1. Drawing in index order would leave white on top.
  const struct {
    int layer, priority, r, g, b;
  } layers[] = {{9, 3, 255, 0, 0}, {2, 2, 0, 255, 0}, {40, 0, 0, 0, 255}, {63, 1, 255, 255, 255}};
  for (const auto& l : layers) {
    kt::SetVisualColourLayer(l.layer, l.priority, 1, 0, 0, l.r, l.g, l.b);
    kt::SetVisualLayerPlace(l.layer, 100, 100, 0, 0, 50, 50);
  }
  kt::DrawVisual(screen);
  EXPECT_EQ(At(120, 120), kt::MakeColor(255, 0, 0));
  EXPECT_EQ(At(10, 120), 0);  // the side band
  kt::SetVisualLayerPriority(2, 4);
  kt::DrawVisual(screen);
  EXPECT_EQ(At(120, 120), kt::MakeColor(0, 255, 0));
  // With the green and red layers hidden, blue at priority 0 and white at priority 1 remain, so
  // white must win.
  kt::SetVisualLayerVisible(2, 0);
  kt::SetVisualLayerVisible(9, 0);
  kt::DrawVisual(screen);
  EXPECT_EQ(At(120, 120), kt::MakeColor(255, 255, 255));
}

TEST_F(VisualTest, AColourLayerDrawsNothingUntilItHasARectangle) {
  kt::OpenVisual(1);
  kt::SetVisualColourLayer(0, 0, 1, 0, 0, 255, 0, 0);
  kt::DrawVisual(screen);
  EXPECT_EQ(At(320, 240), 0x1234);
  // The rectangle spans x 300 to 339 and y 200 to 239, so (320, 220) lies inside it and (350, 220)
  // just to the right. Until a size is set, the visible layer leaves the fill value in place.
  kt::SetVisualLayerGeometry(0, 300, 200, 0, 0, 40, 40, 40, 40);
  kt::DrawVisual(screen);
  EXPECT_EQ(At(320, 220), kt::MakeColor(255, 0, 0));
  EXPECT_EQ(At(350, 220), 0x1234);
}

TEST_F(VisualTest, TheFieldFadeTintsALayerUnlessItsNoTintFlagIsSet) {
  kt::OpenVisual(1);
  kt::SetVisualColourLayer(0, 0, 1, 0, 0, 200, 200, 200);
  kt::SetVisualLayerPlace(0, 300, 200, 0, 0, 40, 40);
  const struct {
    int fade, noTint, want;
  } cases[] = {{128, 0, 200}, {64, 0, 100}, {0, 0, 0}, {192, 0, 200 + (55 * 64 >> 7)}, {64, 1, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fade);
    kt::FieldFade.r = kt::FieldFade.g = kt::FieldFade.b = static_cast<uint8_t>(c.fade);
    kt::SetVisualLayerColour(0, 0, 0, 200, 200, 200, c.noTint);
    kt::DrawVisual(screen);
    EXPECT_EQ(At(320, 220), kt::MakeColor(c.want, c.want, c.want));
  }
}

TEST_F(VisualTest, AKeyedPictureShowsWhatLiesBelowThroughIndexZero) {
  TwoPictures();
  kt::SetVisualPictureLayer(1, 1, 0, 1, 0);  // blue below
  kt::SetVisualPictureLayer(0, 0, 2, 1, 1);  // keyed
  kt::DrawVisual(screen);
  // (320, 220) lies in the red picture's index 0 square, so the blue layer shows through; (100,
  // 100) is index 1 and stays red. Without the key, the same square is drawn as black.
  EXPECT_EQ(At(320, 220), kt::MakeColor(0, 0, 255));
  EXPECT_EQ(At(100, 100), kt::MakeColor(255, 0, 0));
  kt::SetVisualPictureLayer(0, 0, 2, 1, 0);  // opaque
  kt::DrawVisual(screen);
  EXPECT_EQ(At(320, 220), 0);
}

TEST_F(VisualTest, TheWipeAnswersInThe88thCallAtSpeed1AndThe45thAtSpeed2) {
  const struct {
    int effect, speed, calls;
  } cases[] = {{0, 1, 88}, {0, 2, 45}, {0, 0, 88}, {0, -3, 88}, {1, 1, 49}, {1, 4, 13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.effect) + " at " + std::to_string(c.speed));
    // A finished effect leaves layer 0 on slot 1, so each case needs the red picture set up again.
    TwoPictures();
    EXPECT_EQ(CallsToFinish(c.effect, c.speed), c.calls);
    // Finishing hands the target slot to the layer itself, which keeps its priority and full
    // width. The frame counter is back at 0, and layers 64 to 127, which the setters refuse, are
    // hidden again.
    EXPECT_EQ(kt::VisualLayer[0].slot, 1);
    EXPECT_EQ(kt::VisualLayer[0].priority, 2);
    EXPECT_EQ(kt::VisualLayer[0].w, 640);
    EXPECT_EQ(kt::VisualState.effectRunning, 0u);
    EXPECT_EQ(kt::VisualState.effectFrame, 0);
    for (int i = 64; i < 128; ++i) EXPECT_EQ(kt::VisualLayer[i].visible, 0) << i;
  }
}

TEST_F(VisualTest, HalfWayTheWipeShowsTheNewPictureLeftOfItsEdgeAndTheOldOneRight) {
  TwoPictures();
  for (int call = 0; call < 41; ++call) ASSERT_EQ(kt::RunVisualEffect(0, 1, 0, 1), 0);  // s = 320
  kt::DrawVisual(screen);
  // Row 240 is the first one below the black square, so red, blue and their mixtures are the
  // colours to expect. The soft edge reaches left of s: x = 290 is 30 pixels short of 320 and
  // already mixed.
  EXPECT_EQ(At(100, 240), kt::MakeColor(0, 0, 255));
  EXPECT_EQ(At(500, 240), kt::MakeColor(255, 0, 0));
  const uint16_t edge = At(290, 240);  // in the soft edge: some of both
  EXPECT_NE(edge, kt::MakeColor(0, 0, 255));
  EXPECT_NE(edge, kt::MakeColor(255, 0, 0));

  // The opening from the centre: the old picture at both sides, the new one in the middle.
  TwoPictures();
  for (int call = 0; call < 31; ++call) ASSERT_EQ(kt::RunVisualEffect(0, 1, 1, 1), 0);  // s = 240
  kt::DrawVisual(screen);
  EXPECT_EQ(At(40, 300), kt::MakeColor(255, 0, 0));
  EXPECT_EQ(At(600, 300), kt::MakeColor(255, 0, 0));
  EXPECT_EQ(At(320, 300), kt::MakeColor(0, 0, 255));
}

TEST_F(VisualTest, AnUnknownEffectAHiddenLayerAndBadSlotsAnswerDoneAtOnce) {
  TwoPictures();
  EXPECT_EQ(kt::RunVisualEffect(0, 1, 2, 1), 1);
  EXPECT_EQ(kt::VisualState.effectRunning, 0u);
  // Slots end at 15 and layers at 63, so 16 and 64 are the first values out of range.
  EXPECT_EQ(kt::RunVisualEffect(0, 16, 0, 1), 1);
  EXPECT_EQ(kt::RunVisualEffect(64, 1, 0, 1), 1);
  EXPECT_EQ(kt::RunVisualEffect(5, 1, 0, 1), 1);  // not in use
  kt::SetVisualLayerVisible(0, 0);
  EXPECT_EQ(kt::RunVisualEffect(0, 1, 0, 1), 1);
  // None of the calls that answered at once may have swapped the picture, so layer 0 still shows
  // slot 0.
  EXPECT_EQ(kt::VisualLayer[0].slot, 0);
}

TEST_F(VisualTest, LayersAndSlotsOutsideTheScriptsRangesAreRefused) {
  TwoPictures();
  // A byte copy of the whole array catches a change to any field, including those of layers 64 and
  // 127, which exist in the array but are closed to these setters.
  std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(kt::VisualLayer),
                              reinterpret_cast<uint8_t*>(kt::VisualLayer) + sizeof kt::VisualLayer);
  for (int layer : {-1, 64, 127, 128, 1000}) {
    kt::SetVisualPictureLayer(layer, 0, 1, 1, 0);
    kt::SetVisualOverlayLayer(layer, 0, 1, 1, 0);
    kt::SetVisualColourLayer(layer, 1, 1, 0, 0, 1, 2, 3);
    kt::SetVisualLayerVisible(layer, 1);
    kt::SetVisualLayerPriority(layer, 1);
    kt::SetVisualLayerColour(layer, 1, 1, 1, 1, 1, 1);
    kt::SetVisualLayerGeometry(layer, 1, 1, 1, 1, 1, 1, 1, 1);
    kt::SetVisualLayerPlace(layer, 1, 1, 1, 1, 1, 1);
  }
  // Layer 3 is a valid index here, so the slot alone must cause the refusal, and the layer must
  // stay as it was.
  for (int slot : {-1, 16, 255}) {
    kt::SetVisualPictureLayer(3, slot, 1, 1, 0);
    kt::SetVisualOverlayLayer(3, slot, 1, 1, 0);
    kt::LoadVisualPicture(slot, 1, 'a');
    kt::LoadVisualOverlay(slot, 1);
    kt::FreeVisualPicture(slot);
    kt::FreeVisualOverlay(slot);
    kt::AllocVisualWork(slot);
  }
  EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(kt::VisualLayer),
                                 reinterpret_cast<uint8_t*>(kt::VisualLayer) + sizeof kt::VisualLayer),
            before);
  // A refused AllocVisualWork must not leave a capture pending, and a refused free must not reach
  // slot 0.
  EXPECT_EQ(kt::VisualState.captureRequest, 0u);
  EXPECT_NE(kt::VisualPictureSlot[0].pixels, nullptr);
}

TEST_F(VisualTest, AllocVisualWorkAndOneDrawCaptureTheView) {
  // The two marks sit on the view's first and last pixels: 32 + 576 - 1 = 607 and 16 + 448 - 1 =
  // 463. A capture shifted by one pixel would miss one of them.
  kt::FillSurfaceRect(screen, 32, 16, 1, 1, 0x1111);
  kt::FillSurfaceRect(screen, 607, 463, 1, 1, 0x2222);
  kt::OpenVisual(1);
  // This call just raises the request; the pixels are copied by the next DrawVisual, which also
  // clears it.
  kt::AllocVisualWork(3);
  EXPECT_EQ(kt::VisualState.captureRequest, 1u);
  kt::DrawVisual(screen);
  EXPECT_EQ(kt::VisualState.captureRequest, 0u);
  const kt::ImageRecord& work = kt::VisualOverlaySlot[3];
  ASSERT_EQ(work.width, 576);
  ASSERT_EQ(work.height, 448);
  // Rows follow each other without padding, so the last pixel is at 575 + 447 * 576. The sizes are
  // asserted first because these indices rely on them.
  const uint16_t* p = kt::Pixels16(work);
  EXPECT_EQ(p[0], 0x1111);
  EXPECT_EQ(p[575 + 447 * 576], 0x2222);
  EXPECT_EQ(p[300 + 200 * 576], 0x1234);

  // Shown as an overlay layer, the capture covers the view again.
  kt::FillSurfaceRect(screen, 0, 0, 640, 480, 0);
  kt::SetVisualOverlayLayer(0, 3, 0, 1, static_cast<int>(kt::kBlitOpaque));
  kt::SetVisualLayerPlace(0, 32, 16, 0, 0, 576, 448);
  kt::DrawVisual(screen);
  EXPECT_EQ(At(32, 16), 0x1111);
  EXPECT_EQ(At(320, 240), 0x1234);
}

// An overlay with blend 3 adds itself to what lies below with saturation per channel, as a
// picture's blend 3 does; blend 4 adds without it.
TEST_F(VisualTest, AnOverlayWithBlend3AddsWithSaturation) {
  // Takes channels in their stored ranges, 0 to 31 for red and blue and 0 to 63 for green, so the
  // sums below can be checked exactly.
  constexpr auto Rgb565 = [](int r, int g, int b) { return static_cast<uint16_t>(r << 11 | g << 5 | b); };
  kt::FillSurfaceRect(screen, 32, 16, 576, 448, Rgb565(20, 40, 6));
  kt::OpenVisual(1);
  kt::AllocVisualWork(3);
  kt::DrawVisual(screen);  // the overlay holds the view's colour
  kt::SetVisualOverlayLayer(0, 3, 0, 1, static_cast<int>(kt::kBlitOpaque));
  kt::SetVisualLayerPlace(0, 32, 16, 0, 0, 576, 448);
  kt::SetVisualLayerColour(0, 3, 0, 128, 128, 128, 0);
  kt::FillSurfaceRect(screen, 0, 0, 640, 480, Rgb565(16, 10, 4));
  kt::DrawVisual(screen);
  // Red is 16 + 20 = 36 and stops at 31; green 10 + 40 = 50 and blue 4 + 6 = 10 fit.
  EXPECT_EQ(At(320, 240), Rgb565(31, 50, 10));
  kt::SetVisualLayerColour(0, 4, 0, 128, 128, 128, 0);
  // Red is lowered to 6 so that 6 + 20 = 26 still fits in five bits, since blend 4 does not
  // saturate.
  kt::FillSurfaceRect(screen, 0, 0, 640, 480, Rgb565(6, 10, 4));
  kt::DrawVisual(screen);
  EXPECT_EQ(At(320, 240), Rgb565(26, 50, 10));
}

// Layers drawn over the whole screen leave the black bands round the 576x448 view alone.
TEST_F(VisualTest, EveryKindOfLayerIsClippedToTheView) {
  const struct {
    const char* name;
    // Kind 0 is a picture layer, 1 an overlay and 2 a plain colour.
    int kind, blend;
  } cases[] = {{"colour", 2, 0}, {"half colour", 2, 3}, {"picture", 0, 0}, {"alpha picture", 0, 2},
               {"added picture", 0, 3}, {"added overlay", 1, 3}, {"overlay", 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kt::FillSurfaceRect(screen, 0, 0, 640, 480, 0x4208);
    kt::OpenVisual(1);
    kt::LoadVisualPicture(0, 1, 'a');
    kt::AllocVisualWork(2);
    kt::DrawVisual(screen);  // the overlay: the view's colour
    // The refill makes the bands non-black before the draw under test and differs from the
    // captured colour, so a plain overlay also changes the view.
    kt::FillSurfaceRect(screen, 0, 0, 640, 480, 0x1234);
    if (c.kind == 0) kt::SetVisualPictureLayer(0, 0, 0, 1, c.blend == 3 ? 1 : 0);  // an added picture is keyed
    if (c.kind == 1) kt::SetVisualOverlayLayer(0, 2, 0, 1, static_cast<int>(kt::kBlitOpaque));
    if (c.kind == 2) kt::SetVisualColourLayer(0, 0, 1, c.blend, 0, 255, 0, 0);
    kt::SetVisualLayerColour(0, c.blend, 16, 255, 0, 0, 1);
    kt::SetVisualLayerPlace(0, 0, 0, 0, 0, 640, 480);
    kt::DrawVisual(screen);
    // One point in each band, then the two pixels diagonally outside the view's top left and
    // bottom right corners, where a clip that is off by one would show.
    for (const auto& [x, y] : {std::pair{5, 240}, {620, 240}, {320, 5}, {320, 470}, {31, 15}, {608, 464}})
      EXPECT_EQ(At(x, y), 0) << x << "," << y;
    // Row 100 is above the picture's black square, where a keyed picture would leave the
    // background unchanged.
    EXPECT_NE(At(320, 100), 0x1234);  // the view itself is drawn
    kt::CloseVisual();
  }
}

}  // namespace
