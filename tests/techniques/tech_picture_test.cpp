// The cut-in picture on the surface by its layout, drawn only for what the picture holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "battle/monster_data.h"
#include "engine/bmp.h"
#include "engine/display.h"
#include "techniques/cut_ins.h"
#include "tests/support/picture.h"
#include "tests/techniques/party_tech_fixture.h"

namespace kt::test {
namespace {

// Draws the cut-in picture onto a grey work surface and reads the pixels back, either to compare
// them with a stored picture or to look for places that kept the grey. SetUp starts technique 50
// so the overlay has a running technique; each test then replaces the picture and the layout in
// TechCutIn by hand before drawing. The picture and the monster kind are globals, so TearDown
// resets them before the base fixture's own teardown.
class TechPicture : public PartyTechFixture {
 protected:
  void SetUp() override {
    PartyTechFixture::SetUp();
    ASSERT_NE(SystemWorkSurface, nullptr);
    FillSurfaceRectRgb(SystemWorkSurface, 0, 0, 640, 480, 64, 64, 64);
    Tech(50, 2, 2);
    ASSERT_EQ(StartTech(0, 50), 1);
  }
  void TearDown() override {
    MonsterKindSlots[0].number = 0;
    FreeCutInPicture();
    PartyTechFixture::TearDown();
  }
  // An 8-bit picture of squares of 32 pixels in seven colours, index 0 in every eighth.
  static void Picture(int w, int h) {
    // The previous picture is released before its pointers are overwritten, as a test may call
    // this more than once.
    ImageRecord& p = TechCutIn.picture;
    FreeImage(&p);
    p.width = w;
    p.height = h;
    p.pixels = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(w) * h, 1));
    p.palette = static_cast<uint16_t*>(std::calloc(256, 2));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) p.pixels[y * w + x] = static_cast<uint8_t>((x / 32 + y / 32) % 8);
    const int rgb[8][3] = {{0, 0, 0}, {200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {200, 200, 40},
                           {40, 200, 200}, {200, 40, 200}, {120, 120, 120}};
    // The picture's own palette stays all zero, so the colours can come only from the toned
    // palette. The pixel at (64, 32), for example, has index 2 + 1 = 3 and shows as blue.
    for (int i = 0; i < 8; ++i) TechCutIn.tonedPalette[i] = MakeColor(rgb[i][0], rgb[i][1], rgb[i][2]);
  }
  static RgbPicture Capture() {
    SurfaceDesc d;
    if (LockSurface(SystemWorkSurface, &d) != 0) return {};
    // The pitch is in bytes and the pixels have 16 bits, hence the division by 2. A surface that
    // cannot be locked gives an empty picture.
    RgbPicture p = PictureFrom16(static_cast<const uint16_t*>(d.lpSurface), d.lPitch / 2, 640, 480);
    UnlockSurface(SystemWorkSurface);
    return p;
  }
  static ::testing::AssertionResult Matches(const std::string& name) {
    return MatchesStoredPicture(Capture(), std::string(KT_SOURCE_DIR) + "/tests/techniques/" + name + ".png",
                                std::string(KT_BINARY_DIR) + "/" + name + "_actual.png");
  }
};

TEST_F(TechPicture, TheThreeLayouts) {
  Picture(600, 460);
  for (int layout : {1, 2, 3}) {
    SCOPED_TRACE(layout);
    FillSurfaceRectRgb(SystemWorkSurface, 0, 0, 640, 480, 64, 64, 64);
    TechCutIn.layout = layout;
    DrawTechOverlay(SystemWorkSurface);
    EXPECT_TRUE(Matches("tech_picture_layout" + std::to_string(layout)));
  }
}

TEST_F(TechPicture, ASmallPictureIsDrawnOnlyAsFarAsItReaches) {
  Picture(200, 150);
  TechCutIn.layout = 1;
  DrawTechPicture(SystemWorkSurface);
  const RgbPicture shown = Capture();
  // Compares with the top left pixel, which the picture does not cover, and not with 64, since
  // 16-bit colour may round the grey.
  const auto grey = [&](int x, int y) {
    const uint8_t* c = &shown.rgb[(static_cast<size_t>(y) * shown.width + x) * 3];
    return c[0] == shown.rgb[0] && c[1] == shown.rgb[1] && c[2] == shown.rgb[2];
  };
  // The picture starts at (32, 16) and is 200 by 150, so column 200 and row 150 are the first ones
  // outside it.
  EXPECT_FALSE(grey(32 + 40, 16 + 10));
  EXPECT_TRUE(grey(32 + 200, 16 + 10));
  EXPECT_TRUE(grey(32 + 10, 16 + 150));
  // Smaller than the part of layout 2: only the part it holds, here none.
  FillSurfaceRectRgb(SystemWorkSurface, 0, 0, 640, 480, 64, 64, 64);
  Picture(150, 100);
  TechCutIn.layout = 2;
  DrawTechPicture(SystemWorkSurface);
  const RgbPicture none = Capture();
  // Each byte is compared with the same channel of the first pixel, hence i % 3; i / 3 reports the
  // pixel's number.
  for (size_t i = 0; i < none.rgb.size(); ++i) ASSERT_EQ(none.rgb[i], none.rgb[i % 3]) << i / 3;
}

TEST_F(TechPicture, NothingInTheBossBattleOrWithoutALayout) {
  Picture(600, 460);
  TechCutIn.layout = 0;
  DrawTechPicture(SystemWorkSurface);
  MonsterKindSlots[0].number = kBossMonsterNumber;
  TechCutIn.layout = 1;
  DrawTechPicture(SystemWorkSurface);
  // One capture covers both calls: whichever of them drew something would leave it on the surface.
  const RgbPicture shown = Capture();
  for (size_t i = 0; i < shown.rgb.size(); ++i) ASSERT_EQ(shown.rgb[i], shown.rgb[i % 3]) << i / 3;
}

}  // namespace
}  // namespace kt::test
