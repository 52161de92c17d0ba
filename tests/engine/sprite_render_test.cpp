/*
 * Draws sprites through the real drawing pass and compares the presented frame, pixel by pixel,
 * with 16-bit 565 colours. Test pictures are small arrays of palette indices registered as user
 * graphics; sprites refer to them by index. Frame clears the back buffer, draws the sprites,
 * presents and answers the result, so a test changes sprite or screen state and asks for a frame
 * again. Some expected values are worked out by hand, others come from a direct blitter call or
 * from a second drawing that must look the same.
 */
#include "engine/sprite_render.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "engine/blit_scaled.h"
#include "engine/display.h"
#include "engine/sprite_anime.h"
#include "platform/headless/headless.h"
#include "tests/support/msa_writer.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kW = 640, kH = 480;
// Dark but not black, so pixels left alone can be told from index 0 drawn as colour 0.
constexpr uint16_t kBackground = 0x0841;

// Palette indices of the test pictures.
constexpr uint8_t kWhite = 1, kGrey = 2, kRed = 3, kBlue = 4;

// A graphic holds bare pointers to its pixels and palette, so the fixture keeps both alive. Adding
// to a deque leaves the pictures already in it where they are.
struct RenderTest : ::testing::Test {
  kt::test::TempGameFolder folder;
  std::deque<std::vector<uint8_t>> pictures;
  std::vector<uint16_t> palette = std::vector<uint16_t>(256, 0);
  int nextGraphic = kt::kUserGraphicFirst;

  void SetUp() override {
    ASSERT_EQ(kt::test::StartSpriteSystem(), 1);
    palette[kWhite] = kt::MakeColor(255, 255, 255);
    palette[kGrey] = kt::MakeColor(128, 128, 128);
    palette[kRed] = kt::MakeColor(255, 0, 0);
    palette[kBlue] = kt::MakeColor(0, 0, 255);
  }
  void TearDown() override { kt::test::StopSpriteSystem(); }

  // A user graphic over a w x h picture (rows top-down) with hot spot (0, 0); answers its index.
  int Picture(int w, int h, const std::vector<uint8_t>& pixels, uint16_t flags = 0, uint8_t factor = 128) {
    pictures.push_back(pixels);
    kt::Graphic g = {};
    g.width = w;
    g.height = h;
    g.pixels = pictures.back().data();
    g.palette = palette.data();
    g.imageWidth = w;
    g.imageHeight = h;
    g.flags = flags;
    // A factor of 128 leaves colours as they are; it is the neutral value for graphic, sprite and
    // screen alike.
    g.r = g.g = g.b = factor;
    kt::SPR_SetUserGraphic(nextGraphic, g);
    return nextGraphic++;
  }
  int Solid(uint8_t index, uint16_t flags = 0, uint8_t factor = 128) {
    return Picture(32, 32, std::vector<uint8_t>(32 * 32, index), flags, factor);
  }

  // Draws the sprites over the background and answers the frame the player sees.
  std::vector<uint16_t> Frame(uint16_t background = kBackground) {
    // The fill wipes what the frame before left, so two frames can be compared whole.
    kt::FillSurfaceRect(kt::BackBuffer, 0, 0, kW, kH, background);
    kt::SPR_DrawSprites();
    kt::PresentFrame(nullptr, kt::BackBuffer);
    return platform::headless::LastFrame();
  }
  // Renders a whole frame for one pixel, so a change of state between two calls shows in the
  // second.
  uint16_t At(int x, int y) { return Frame()[static_cast<size_t>(y) * kW + x]; }
};

// ---------------------------------------------------------------- drawing order

struct Keys {
  int layer, y, z, pri;
};
// redGraphicFirst gives red the lower graphic index, which decides when all the other keys are
// equal.
struct OrderCase {
  const char* what;
  Keys red, blue;
  bool redGraphicFirst;
  bool redOnTop;
};

// Two squares overlap and the one later in the order ends on top. Each case runs with either
// sprite defined first, and the result must not depend on that.
TEST_F(RenderTest, DrawingOrderIsLayerYZPriThenGraphic) {
  // In "z after y" red has y 100 and z 0 against 90 and 20: red wins, so y is compared by itself
  // and not as a sum with z. In "pri after z" a z of 1 beats a priority of 255.
  const std::vector<OrderCase> cases = {
      {"layer before y", {0, 100, 0, 128}, {1, 90, 0, 128}, true, false},
      {"y", {128, 100, 0, 128}, {128, 90, 0, 128}, true, true},
      {"z after y", {128, 100, 0, 128}, {128, 90, 20, 128}, true, true},
      {"z", {128, 100, 5, 128}, {128, 100, 0, 128}, true, true},
      {"pri after z", {128, 100, 0, 255}, {128, 100, 1, 0}, true, false},
      {"pri", {128, 100, 0, 129}, {128, 100, 0, 128}, true, true},
      {"graphic", {128, 100, 0, 128}, {128, 100, 0, 128}, false, true},
      {"graphic", {128, 100, 0, 128}, {128, 100, 0, 128}, true, false},
  };
  for (const OrderCase& c : cases) {
    for (bool redDefinedFirst : {true, false}) {
      // Clearing frees the old pixels, so the index is set back too: the new pictures replace the
      // graphics that pointed at them.
      pictures.clear();
      nextGraphic = kt::kUserGraphicFirst;
      const int first = Solid(c.redGraphicFirst ? kRed : kBlue), second = Solid(c.redGraphicFirst ? kBlue : kRed);
      const int red = c.redGraphicFirst ? first : second, blue = c.redGraphicFirst ? second : first;
      kt::SPR_DeleteSprite(16384);
      kt::SPR_DeleteSprite(16385);
      auto define = [&](int id, const Keys& k, int graphic) {
        kt::SPR_SetSprite2(id, 200, k.y, k.z, graphic, 1);
        kt::SPR_SetSpriteLayer(id, k.layer);
        kt::SPR_SetSpritePri(id, k.pri);
      };
      if (redDefinedFirst) {
        define(16384, c.red, red);
        define(16385, c.blue, blue);
      } else {
        define(16385, c.blue, blue);
        define(16384, c.red, red);
      }
      // The pixel lies in both 32x32 squares, whose tops are at y 100 or 90.
      EXPECT_EQ(At(210, 100), c.redOnTop ? palette[kRed] : palette[kBlue]) << c.what << " " << redDefinedFirst;
    }
  }
}

// ---------------------------------------------------------------- brightness

struct BrightCase {
  const char* what;
  uint8_t screen;
  int layer;
  uint8_t sprite;
  uint8_t graphic;
  int mode;
  uint16_t flags;  // of the graphic
  uint8_t index;
  uint16_t expected;  // 565
};

// Drawn onto black, so that an additive sprite shows its toned colour.
TEST_F(RenderTest, BrightnessOfSpriteGraphicAndScreen) {
  // White at factor 64 is half of each channel rounded down, 15, 31 and 15, or 0x7BEF. Layers from
  // 200 on escape the screen's brightness but not the sprite's own. A sprite factor other than 128
  // takes the place of the graphic's, and so does a tinted screen. Additive sprites can be
  // darkened but not brightened: grey stays 0x8410 at 200.
  const std::vector<BrightCase> cases = {
      {"neutral", 128, 128, 128, 128, 0, 0, kWhite, 0xFFFF},
      {"screen 64 below layer 200", 64, 128, 128, 128, 0, 0, kWhite, 0x7BEF},
      {"screen 64 on layer 199", 64, 199, 128, 128, 0, 0, kWhite, 0x7BEF},
      {"screen 64 on layer 200", 64, 200, 128, 128, 0, 0, kWhite, 0xFFDF},
      {"sprite 64 on layer 200 of a tinted screen", 64, 200, 64, 128, 0, 0, kWhite, 0x7BEF},
      {"sprite 200", 128, 128, 200, 128, 0, 0, kGrey, 0xC638},
      {"screen 255 and sprite 200 cap at 255", 255, 128, 200, 128, 0, 0, kGrey, 0xFFFF},
      {"graphic 64 on a neutral screen", 128, 128, 128, 64, 0, 0, kWhite, 0x7BEF},
      {"sprite factor before the graphic's", 128, 128, 200, 64, 0, 0, kGrey, 0xC638},
      {"graphic factor lost on a tinted screen", 255, 128, 128, 64, 0, 0, kGrey, 0xFFFF},
      {"additive sprite 200", 128, 128, 200, 128, 0x800, 0, kGrey, 0x8410},
      {"additive sprite 200 on a bright screen", 255, 128, 200, 128, 0x800, 0, kGrey, 0x8410},
      {"additive sprite 200 on layer 200 of a bright screen", 255, 200, 200, 128, 0x800, 0, kGrey, 0x8410},
      // 0x7BEF added to black: the masked add drops the lowest bit of each channel.
      {"additive sprite on a dark screen", 64, 128, 128, 128, 0x800, 0, kWhite, 0x73CE},
      {"additive part of a bright graphic", 128, 128, 128, 255, 0, 0x800, kGrey, 0x8410},
  };
  for (const BrightCase& c : cases) {
    kt::SPR_DeleteSprite(16384);
    kt::SPR_SetSprite(16384, 100, 100, Solid(c.index, c.flags, c.graphic), 1);
    kt::SPR_SetSpriteLayer(16384, c.layer);
    kt::SPR_SetSpriteBright(16384, c.sprite);
    kt::SPR_SetSpriteMode(16384, c.mode, 0, 0, 0, 0);
    kt::SPR_SetScreenBright(c.screen);
    // The sprite's top left pixel; the pictures are one solid colour, so one pixel is enough.
    EXPECT_EQ(Frame(0)[100 * kW + 100], c.expected) << c.what;
    EXPECT_EQ(kt::ScreenBrightTinted, c.screen != 128 ? 1u : 0u) << c.what;
  }
}

// ---------------------------------------------------------------- draw modes

// A 4x2 picture: row 0 is white, grey, 0, red; row 1 is grey, grey, red, 0.
const std::vector<uint8_t> kSmall = {kWhite, kGrey, 0, kRed, kGrey, kGrey, kRed, 0};

// Reads the rectangle row by row, the order in which expected pixels are written down in the
// tests. It must lie inside the frame.
std::vector<uint16_t> Window(const std::vector<uint16_t>& frame, int x, int y, int w, int h) {
  std::vector<uint16_t> out;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) out.push_back(frame[static_cast<size_t>(y + j) * kW + x + i]);
  return out;
}

TEST_F(RenderTest, DrawModes) {
  const uint16_t w = palette[kWhite], g = palette[kGrey], r = palette[kRed], b = kBackground;
  const uint16_t black = 0, ink = 0x07E0;
  struct Case {
    const char* what;
    int mode;
    uint16_t flags;
    std::vector<uint16_t> expected;
  };
  // Mode 8 mirrors, 0x10 turns upside down and 0x18 does both; flag 8 on the graphic mirrors as
  // mode 8 does. Row 0 of the picture, white, grey, 0, red, becomes red, background, grey, white
  // when mirrored. Modes and combinations for which there is no way of drawing leave the
  // background alone.
  const std::vector<Case> cases = {
      {"keyed", 0, 0, {w, g, b, r, g, g, r, b}},
      {"opaque covers index 0", 1, 0, {w, g, black, r, g, g, r, black}},
      {"mirrored", 8, 0, {r, b, g, w, b, r, g, g}},
      {"mirrored by the graphic's flag", 0, 8, {r, b, g, w, b, r, g, g}},
      {"upside down", 0x10, 0, {g, g, r, b, w, g, b, r}},
      {"turned", 0x18, 0, {b, r, g, g, r, b, g, w}},
      {"silhouette", 0x20, 0, {ink, ink, b, ink, ink, ink, ink, b}},
      {"mode 4 draws nothing", 4, 0, {b, b, b, b, b, b, b, b}},
      {"opaque and mirrored draws nothing", 1, 8, {b, b, b, b, b, b, b, b}},
      {"mirrored silhouette draws nothing", 0x20, 8, {b, b, b, b, b, b, b, b}},
  };
  for (const Case& c : cases) {
    kt::SPR_DeleteSprite(16384);
    kt::SPR_SetSprite(16384, 300, 200, Picture(4, 2, kSmall, c.flags), 1);
    // The fifth argument, ink, is the colour the silhouette case paints over each pixel whose
    // index is not 0.
    kt::SPR_SetSpriteMode(16384, c.mode, 0, 0, ink, 0);
    EXPECT_EQ(Window(Frame(), 300, 200, 4, 2), c.expected) << c.what;
  }
}

TEST_F(RenderTest, ScaledHalfAndSubtractiveSprites) {
  kt::SPR_SetSprite(16384, 300, 200, Picture(2, 1, {kWhite, kRed}), 1);
  // The 2x1 picture comes out 4x2, so each of its pixels covers 2x2. The window is 5 wide to show
  // that the drawing stops after column 4.
  kt::SPR_SetSpriteScale(16384, 2, 4, 2);
  EXPECT_EQ(Window(Frame(), 300, 200, 5, 2),
            (std::vector<uint16_t>{palette[kWhite], palette[kWhite], palette[kRed], palette[kRed], kBackground,
                                   palette[kWhite], palette[kWhite], palette[kRed], palette[kRed], kBackground}));
  kt::SPR_SetSpriteMode(16384, 0x100, 0, 0, 0, 0);
  // The mask clears the lowest bit of each channel, so the shift cannot push a bit into the
  // channel below. White gives 0xF7DE and the background 0, and half of the sum is 0x7BEF.
  const uint16_t half = static_cast<uint16_t>(((0xFFFF & 0xF7DE) + (kBackground & 0xF7DE)) >> 1);
  EXPECT_EQ(At(300, 200), half);
  kt::SPR_SetSpriteMode(16384, 0x1000, 0, 0, 0, 0);
  // White takes everything from the background. Red at the next pixel takes away the red channel
  // alone, leaving 0x0041.
  EXPECT_EQ(At(300, 200), 0);
  EXPECT_EQ(At(301, 200), kBackground & 0x07FF);
}

TEST_F(RenderTest, ShadowTakesTheMirrorFlagAndTheToneOfTheScreen) {
  std::vector<uint8_t> body(16 * 16, 0);
  // A triangle, with y pixels set at the left of row y, so a mirrored shadow looks different from
  // a plain one.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < y; ++x) body[y * 16 + x] = kWhite;
  for (uint16_t flags : {0, 8}) {
    pictures.clear();
    nextGraphic = kt::kUserGraphicFirst;
    kt::SPR_DeleteSprite(16384);
    kt::SPR_SetSprite(16384, 100, 100, Picture(16, 16, body, flags), 1);
    kt::SPR_SetSpriteMode(16384, 0x2000 | 1, 0, 0, 0xFFFF, 0);
    kt::SPR_SetScreenBright(64);
    // The expected frame comes from the shadow blitter called directly. The test therefore covers
    // which blitter is chosen and the colour it is given, not the shape of the shadow.
    std::vector<uint16_t> expected(kW * kH, kBackground);
    // White toned by 64 on 5-bit channels: 15, 15, 15 (green loses its lowest bit).
    (flags ? kt::BlitShadowFlipH : kt::BlitShadow)(expected.data(), 100, 100, kW, kH, 16, 16, body.data(), 0, 0, 16,
                                                   0x7BCF, &kt::SpriteClipRect);
    EXPECT_EQ(Frame(), expected) << flags;
  }
}

// A part whose rectangle overhangs its 4x4 picture by one column on the left, two on the right,
// one row above and one below is drawn as the same rectangle of the picture padded with index 0;
// the opaque copy draws only the pixels inside the picture, where they lie in the part.
TEST_F(RenderTest, PartsOverhangingTheirPictureAreCutToIt) {
  // The 8 pixels of the small picture followed by the same in reverse make a 4x4 picture that
  // differs under mirroring and turning upside down.
  std::vector<uint8_t> picture = kSmall;
  picture.insert(picture.end(), kSmall.rbegin(), kSmall.rend());
  // One column on the left and two on the right make 1 + 4 + 2 = 7, one row above and one below
  // make 6; picture pixel (x, y) lands at (x + 1, y + 1).
  std::vector<uint8_t> padded(7 * 6, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) padded[(y + 1) * 7 + x + 1] = picture[y * 4 + x];
  // Registers the same pixels again with another source rectangle; the image size stays 4x4, and
  // that is what the part is cut to.
  auto overhanging = [&](int graphic, int srcX, int srcY, int w, int h) {
    kt::Graphic g = kt::GraphicTable[graphic];
    g.srcX = srcX, g.srcY = srcY, g.width = w, g.height = h;
    kt::SPR_SetUserGraphic(graphic, g);
  };
  auto show = [](int graphic, int x, int mode) {
    kt::SPR_DeleteSprite(16384);
    kt::SPR_SetSprite(16384, x, 200, graphic, 1);
    kt::SPR_SetSpriteMode(16384, mode, 21, 15, 0x07E0, 0);
  };
  struct Case {
    const char* what;
    int mode;
    uint16_t flags;
  };
  const Case cases[] = {
      {"keyed", 0, 0},       {"mirrored", 8, 0},     {"upside down", 0x10, 0}, {"turned", 0x18, 0},
      {"50%", 0x100, 0},     {"additive", 0x800, 0}, {"silhouette", 0x20, 0},  {"scaled", 2, 0},
      {"shadow", 0x2000, 0}, {"mirrored shadow", 0x2000, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pictures.clear();
    nextGraphic = kt::kUserGraphicFirst;
    show(Picture(7, 6, padded, c.flags), 300, c.mode);
    // The padded picture, drawn first, is the reference. The same sprite is then defined anew on
    // the overhanging part, and the whole frames must match.
    const std::vector<uint16_t> expected = Frame();
    const int part = Picture(4, 4, picture, c.flags);
    overhanging(part, -1, -1, 7, 6);
    show(part, 300, c.mode);
    EXPECT_EQ(Frame(), expected);
  }
  pictures.clear();
  nextGraphic = kt::kUserGraphicFirst;
  // Opaque drawing would paint the padding black, so here the reference is the bare picture one
  // column further right.
  const int part = Picture(4, 4, picture);
  show(part, 301, 1);
  const std::vector<uint16_t> expected = Frame();  // shifted by the column cut on the left
  overhanging(part, -1, 0, 7, 6);
  show(part, 300, 1);
  EXPECT_EQ(Frame(), expected) << "opaque";
  // Nothing of the rectangle inside the picture, or a negative size: nothing is drawn.
  for (auto [x, y, w, h] : {std::array{4, 0, 3, 2}, {0, 4, 4, 1}, {-3, 0, 3, 2}, {0, 0, -4, 2}, {0, 0, 4, -2}}) {
    // The first three rectangles just miss the 4x4 picture, on the right, below and on the left;
    // the last two have a negative width or height.
    overhanging(part, x, y, w, h);
    for (int mode : {0, 1}) {
      show(part, 300, mode);
      EXPECT_EQ(Frame(), std::vector<uint16_t>(kW * kH, kBackground)) << x << "," << y << " " << w << "x" << h;
    }
  }
}

// ---------------------------------------------------------------- the pass

TEST_F(RenderTest, HiddenSwitchedOffClippedAndUnlockableSpritesDrawNothing) {
  const int red = Solid(kRed);
  kt::SPR_SetSprite(16384, 100, 100, red, 0);
  // Its 32x32 square runs over the right and bottom edges of both the clip rectangle and the
  // screen.
  kt::SPR_SetSprite(16385, 620, 470, red, 1);
  kt::SPR_SetSprite(16386, 0, 0, 6144, 1);
  // A negative graphic number names no picture; the pass has to get past it and still draw the
  // other sprites.
  kt::SPR_SetSprite(16387, 0, 0, -3, 1);
  kt::SPR_SetSpriteClipRect(0, 0, 630, 475);
  std::vector<uint16_t> frame = Frame();
  EXPECT_EQ(frame[110 * kW + 110], kBackground);
  // The right and bottom edges of the clip rectangle are exclusive: with 630 and 475 the last
  // pixel drawn is (629, 474).
  EXPECT_EQ(frame[474 * kW + 629], palette[kRed]);
  EXPECT_EQ(frame[475 * kW + 629], kBackground);
  EXPECT_EQ(frame[474 * kW + 630], kBackground);

  // Shows the sprite hidden so far, then blocks it in three ways, undoing each before the next so
  // that one cause is tested at a time. The red pixel at the end proves that nothing else kept it
  // from being drawn.
  kt::SPR_SetSpriteDisp(16384, 1);
  kt::SPR_SetSpriteDrawEnable(0);
  EXPECT_EQ(At(110, 110), kBackground);
  kt::SPR_SetSpriteDrawEnable(1);
  kt::SPR_SetSpriteEnable(0);
  EXPECT_EQ(At(110, 110), kBackground);
  kt::SPR_SetSpriteEnable(1);
  kt::SPR_SetSpriteSurface(nullptr);
  EXPECT_EQ(At(110, 110), kBackground);
  kt::SPR_SetSpriteSurface(kt::BackBuffer);
  EXPECT_EQ(At(110, 110), palette[kRed]);
}

TEST_F(RenderTest, AnimationDrawnAtOnceInPartOrder) {
  const int red = Solid(kRed), blue = Solid(kBlue);
  kt::SPR_SetSpriteAnime(7, 0, 0, 0, 0);
  // Limits the animation to parts 0 and 1, so part 2, defined at x 90 further down, must not
  // appear.
  kt::SprAnimes[7].spriteCount = 2;
  kt::SPR_SetSprite(7 * 16 + 0, 50, 50, blue, 1);
  kt::SPR_SetSprite(7 * 16 + 1, 50, 50, red, 1);
  kt::SPR_SetSpritePri(7 * 16 + 0, 255);
  kt::SPR_SetSprite(7 * 16 + 2, 90, 50, red, 1);
  kt::FillSurfaceRect(kt::BackBuffer, 0, 0, kW, kH, kBackground);
  // Draws the parts by their number and ignores priority, so red part 1 covers blue part 0 in
  // spite of its 255.
  kt::SPR_DrawSpriteAnimeNow(7);
  kt::PresentFrame(nullptr, kt::BackBuffer);
  // Both pixels are read before the call of At below, which presents another frame.
  const std::vector<uint16_t>& frame = platform::headless::LastFrame();
  EXPECT_EQ(frame[60 * kW + 60], palette[kRed]);
  EXPECT_EQ(frame[60 * kW + 100], kBackground);
  // The normal pass sorts by priority, so for the same two sprites blue now ends on top.
  EXPECT_EQ(At(60, 60), palette[kBlue]);
}

}  // namespace
