#include "frontend/facility_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/blit.h"
#include "engine/blit16.h"
#include "engine/digit_font.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/window_box.h"
#include "battle/monster_data.h"
#include "frontend/coins_race.h"
#include "frontend/facility.h"
#include "frontend/bidding_shop.h"
#include "frontend/equip_shop.h"
#include "frontend/facility_input.h"
#include "frontend/item_shop.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/event_ops.h"
#include "game/items.h"
#include "game/save.h"
#include "game/message.h"
#include "game/settings.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "platform/headless/headless.h"
#include "tests/game/message_fixture.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/item_writer.h"
#include "tests/support/number_room.h"
#include "tests/support/pack_writer.h"
#include "tests/support/picture.h"
#include "tests/support/temp_folder.h"

namespace kt {
namespace {

using test::Bytes;
using test::Canvas8;

// Palette index of title plate n, sub-title plate n, the yes and no buttons, portrait c's frame k.
int TitleIndex(int n) { return 16 + 20 * n; }
int SubTitleIndex(int n) { return 26 + 20 * n; }
constexpr int kYesIndex = 250;
constexpr int kNoIndex = 251;
int PortraitIndex(int c, int k) { return 20 + 28 * c + 6 * k; }

// "shop00c.bmp": title plates 0-11 at (0, 24n), sub-title plates 3-10 at (312, 24(n - 3)), each in
// its own colour with a white number of bars, and the yes and no buttons over plates 0 and 1.
Bytes SheetBmp(int w = 420, int h = 288) {
  Canvas8 c(w, h);
  for (int n = 0; n < 12; ++n) {
    c.Fill(0, 24 * n, 108, 24, TitleIndex(n));
    for (int k = 0; k <= n; ++k) c.Fill(4 + 6 * k, 24 * n + 8, 3, 8, 15);
  }
  for (int n = 3; n <= 10; ++n) {
    c.Fill(312, 24 * (n - 3), 108, 24, SubTitleIndex(n));
    for (int k = 0; k <= n; ++k) c.Fill(316 + 6 * k, 24 * (n - 3) + 8, 3, 8, 1);
  }
  c.Fill(0, 0, 64, 24, kYesIndex);
  c.Frame(0, 0, 64, 24, 15);
  c.Fill(0, 24, 64, 24, kNoIndex);
  c.Frame(0, 24, 64, 24, 1);
  return test::MakeBmp8(w, h, c.pixels, test::HuePalette());
}

// "load%02d.bmp": four 40x40 frames side by side, each filled in its own colour round a key-0 hole.
Bytes PortraitBmp(int character, int w = 160, int h = 40) {
  Canvas8 c(w, h);
  for (int k = 0; k < 4; ++k) c.Fill(40 * k, 0, 40, 40, PortraitIndex(character, k));
  for (int k = 0; k < 4; ++k) c.Fill(40 * k + 16, 16, 8, 8, 0);
  return test::MakeBmp8(w, h, c.pixels, test::HuePalette());
}

// "shop00b.bmp": the 576x448 shop picture, vertical bands of hues.
Bytes ShopBmp() {
  Canvas8 c(576, 448);
  for (int x = 0; x < 576; ++x) c.Fill(x, 0, 1, 448, 16 + (x / 24) * 9 % 240);
  return test::MakeBmp8(576, 448, c.pixels, test::HuePalette());
}

// A face whose corners are key 0.
Bytes FaceBmp() {
  Canvas8 c(96, 96);
  c.Fill(8, 8, 80, 80, 16 + 100);
  return test::MakeBmp8(96, 96, c.pixels, test::HuePalette());
}

// A 565 colour toned by factor / 128: each channel read on five bits, scaled as eight bits.
uint16_t Toned(uint16_t c, int factor) {
  auto tone = [factor](int v5) { return v5 * 8 * factor >> 7; };
  const int r = tone(c >> 11) >> 3, g = tone((c >> 6) & 31) >> 2, b = tone(c & 31) >> 3;
  return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

int Channel(uint16_t colour, int k) {
  const test::RgbPicture p = test::PictureFrom16(&colour, 1, 1, 1);
  return p.rgb[k];
}

class FacilityDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WritePack();
    ASSERT_EQ(SetupDisplay(nullptr), 1);
    surface = SystemWorkSurface ? SystemWorkSurface : BackBuffer;
    SettingsBlock = {};
    SettingsBlock.KeyMode = 3;
    ScenarioVars[10] = 0;
    FieldFade = {};
    FieldState.frameCounter = 0;
    SetFieldSubState(0);
    ClearMouseRegions();
    ResetFacility();
    LoadWindowSkin();
    LoadDigitFont();
    SetMoney(0);
  }
  void TearDown() override {
    ResetFacility();
    FreeItemMarks();
    FreeDigitFont();
    FreeWindowSkin();
    ReleaseDisplay();
    SettingsBlock = {};
  }

  virtual Bytes Sheet() { return SheetBmp(); }
  virtual void AddPictures(test::PackWriter& pack) {
    pack.AddEntry("shop00c.bmp", Sheet());
    pack.AddEntry("shop00b.bmp", ShopBmp());
    pack.AddEntry("face230.bmp", FaceBmp());
    pack.AddEntry("itmmrk.bmp", test::ItemIconsBmp());
    pack.AddEntry("win.bmp", test::WindowSkinBmp());
    pack.AddEntry("Hdigit.bmp", test::DigitBmp());
    for (int c = 0; c < 8; ++c) pack.AddEntry("load0" + std::to_string(c) + ".bmp", PortraitBmp(c));
  }
  void WritePack() {
    test::PackWriter pack;
    AddPictures(pack);
    folder.Write("grpdata.pac", pack.Build());
  }

  // One field frame of a facility: the update, the map while the facility lies over it, the draw.
  void Frame() {
    RunFacility();
    if (GetFieldSubState() == 1) test::PaintBackdrop(surface);
    DrawFacility(surface);
    ++FieldState.frameCounter;
  }
  // Frames until the step is reached; false when it is not within the limit.
  bool FramesUntilStep(int step, int limit = 100) {
    for (int n = 0; n < limit && Facility.step != step; ++n) Frame();
    return Facility.step == step;
  }
  uint16_t ScreenPixel(int x, int y) {
    SurfaceDesc d;
    if (LockSurface(surface, &d) != 0) return 0;
    const uint16_t v = static_cast<const uint16_t*>(d.lpSurface)[y * (d.lPitch / 2) + x];
    UnlockSurface(surface);
    return v;
  }
  uint16_t WorkPixel(int x, int y) { return Pixels16(Facility.work)[y * kFacilityViewW + x]; }
  uint16_t BackgroundPixel(int x, int y) { return Pixels16(Facility.background)[y * kFacilityViewW + x]; }
  uint16_t PanelPixel(int i, int x, int y) {
    const ImageRecord& p = Facility.panel[i].picture;
    return Pixels16(p)[y * p.width + x];
  }
  uint16_t SheetColour(int index) {
    return MakeColor(test::HuePalette()[index].r, test::HuePalette()[index].g, test::HuePalette()[index].b);
  }
  // The work picture as set up for a screen of panels over a plain view, without a visit.
  void LayOutOverPlainView(int type, int variant, uint16_t colour) {
    StartFacility(type, variant);
    OpenFacility();
    std::fill_n(Pixels16(Facility.work), kFacilityViewW * kFacilityViewH, colour);
    std::fill_n(Pixels16(Facility.background), kFacilityViewW * kFacilityViewH, colour);
    Facility.grabBackground = 0;
    SetFacilityPanel(3, 8, 60, 128, 92);
  }

  test::TempGameFolder folder;
  Surface* surface = nullptr;
};

TEST_F(FacilityDrawTest, TheFirstDrawGrabsTheDarkenedViewAndLaysOutThePanels) {
  StartFacility(3, 2);
  Frame();
  ASSERT_EQ(Facility.step, 1);
  EXPECT_EQ(Facility.grabBackground, 0);
  for (int y : {0, 100, 447})
    for (int x : {0, 37, 575}) {
      const uint16_t expected = Toned(ScreenPixel(x + 32, y + 16), 48);
      EXPECT_EQ(WorkPixel(x, y), expected) << x << "," << y;
      EXPECT_EQ(BackgroundPixel(x, y), expected) << x << "," << y;
    }
  // The save point's menu is two rows high; each panel's picture holds the darkened view round
  // its frame.
  const FacilityPanel& menu = Facility.panel[3];
  EXPECT_EQ(menu.picture.width, 132);
  EXPECT_EQ(menu.picture.height, 72);
  EXPECT_EQ(Facility.panel[6].picture.height, 192);
  EXPECT_EQ(PanelPixel(3, 130, 70), WorkPixel(8 + 130, 60 + 70));
  EXPECT_NE(PanelPixel(3, 0, 0), WorkPixel(8, 60));  // the window frame
}

TEST_F(FacilityDrawTest, AFailedLockMovesTheGrabToTheNextFrame) {
  StartFacility(3, 0);
  platform::headless::InjectFault(platform::headless::FaultOp::Lock, platform::Result::SurfaceLost);
  platform::headless::SetRestoreFails(true);
  Frame();
  platform::headless::SetRestoreFails(false);
  EXPECT_EQ(Facility.grabBackground, 1);
  EXPECT_EQ(Facility.panel[3].picture.pixels, nullptr);
  // The next update sets the mouse regions before the draw lays the panels out.
  RunFacility();
  ASSERT_EQ(Facility.step, 2);
  int early[4] = {}, late[4] = {}, fresh[4] = {};
  GetMouseRegion(1, 0, &early[0], &early[1], &early[2], &early[3]);
  test::PaintBackdrop(surface);
  DrawFacility(surface);
  EXPECT_EQ(Facility.grabBackground, 0);
  EXPECT_NE(Facility.panel[3].picture.pixels, nullptr);
  EXPECT_EQ(Facility.panel[3].picture.height, 96);
  // The menu rows' regions follow the panels laid out late.
  GetMouseRegion(1, 0, &late[0], &late[1], &late[2], &late[3]);
  SetFacilityHotZones();
  GetMouseRegion(1, 0, &fresh[0], &fresh[1], &fresh[2], &fresh[3]);
  EXPECT_NE(std::vector<int>(early, early + 4), std::vector<int>(late, late + 4));
  EXPECT_EQ(std::vector<int>(late, late + 4), std::vector<int>(fresh, fresh + 4));
}

TEST_F(FacilityDrawTest, OpeningPanelsMixTheBackgroundAndTheirPicture) {
  StartFacility(3, 2);
  ASSERT_TRUE(FramesUntilStep(4));
  while (Facility.panel[3].openCount < 4) Frame();
  ASSERT_EQ(Facility.panel[3].openCount, 4);
  ASSERT_EQ(Facility.step, 4);
  // A frame pixel of the menu panel, where picture and background differ.
  const int px = 1, py = 1, x = 8 + px, y = 60 + py;
  const uint16_t mixed =
      static_cast<uint16_t>(ScaleColorChannels(BackgroundPixel(x, y), 16) + ScaleColorChannels(PanelPixel(3, px, py), 16));
  EXPECT_EQ(WorkPixel(x, y), mixed);
  EXPECT_EQ(ScreenPixel(32 + x, 16 + y), mixed);
  // Panel 1 stays closed: its place shows the darkened view.
  EXPECT_EQ(WorkPixel(208 + 1, 8 + 1), BackgroundPixel(208 + 1, 8 + 1));

  // Fully open panels are painted whole in the first running frame (the opening asked for it).
  ASSERT_TRUE(FramesUntilStep(5));
  EXPECT_EQ(Facility.panel[3].state, 3);
  EXPECT_EQ(WorkPixel(x, y), PanelPixel(3, px, py));
  EXPECT_EQ(Facility.repaint, 0);
}

TEST_F(FacilityDrawTest, TheDrawMovesFinishedPanelsOnAndDimsByTone124AFrame) {
  LayOutOverPlainView(6, 0, MakeColor(200, 160, 80));
  Facility.step = 4;
  FacilityPanel& p = Facility.panel[3];
  p.state = 1;
  p.openCount = 8;
  Facility.panel[4].state = 2;
  Facility.panel[4].openCount = 0;
  DrawPanelAnimation();
  EXPECT_EQ(p.state, 3);
  EXPECT_EQ(Facility.panel[4].state, 0);

  p.state = 6;
  const uint16_t before = WorkPixel(8 + 50, 60 + 50);
  const uint16_t once = Toned(before, 124), twice = Toned(once, 124);
  DrawPanelAnimation();
  EXPECT_EQ(WorkPixel(8 + 50, 60 + 50), once);
  EXPECT_EQ(WorkPixel(8 + 127, 60 + 91), once);  // the w x h area
  EXPECT_EQ(WorkPixel(8 + 129, 60 + 50), before);
  DrawPanelAnimation();
  EXPECT_EQ(WorkPixel(8 + 50, 60 + 50), twice);

  SettingsBlock.EffectSkip = 1;
  const uint16_t half = Toned(twice, 64);
  DrawPanelAnimation();
  EXPECT_EQ(WorkPixel(8 + 50, 60 + 50), half);
}

// A closing panel's last frame (count 0, which the instant close reaches at once) gives its place
// back to what lay below before it closes: the darkened map, or the shop picture.
TEST_F(FacilityDrawTest, AClosedPanelLeavesNoTrace) {
  for (const int type : {3, 0}) {
    SCOPED_TRACE(type);
    ResetFacility();
    StartFacility(type, 0);
    ASSERT_EQ(OpenFacility(), 1);
    if (type == 3) {
      std::fill_n(Pixels16(Facility.work), kFacilityViewW * kFacilityViewH, MakeColor(0, 0, 64));
      std::fill_n(Pixels16(Facility.background), kFacilityViewW * kFacilityViewH, MakeColor(0, 0, 64));
      LayOutShopPanels();
      Facility.grabBackground = 0;
    }
    const ImageRecord& below = type == 3 ? Facility.background : Facility.work;
    const uint16_t under = Pixels16(below)[61 * kFacilityViewW + 9];
    Facility.step = 4;
    FacilityPanel& p = Facility.panel[3];
    ASSERT_NE(p.picture.pixels, nullptr);
    ClearPanel(3);  // nothing: the panel is closed
    p.state = 4;
    ClearPanel(3);
    ASSERT_EQ(WorkPixel(8 + 1, 60 + 1), PanelPixel(3, 1, 1));
    ASSERT_NE(PanelPixel(3, 1, 1), under);
    p.state = 2;
    p.openCount = 0;
    if (type == 3)
      DrawPanelAnimation();
    else
      DrawShopPanelAnimation();
    EXPECT_EQ(p.state, 0);
    EXPECT_EQ(WorkPixel(8 + 1, 60 + 1), under);
  }
}

// The painting rule, and the frame that clears the repaint request.
TEST_F(FacilityDrawTest, APanelIsPaintedInState4OrInState3WhenAllAreRepainted) {
  const uint16_t plain = MakeColor(10, 20, 30);
  struct Case {
    int state, repaint;
    bool painted;
  } cases[] = {{0, 1, false}, {1, 1, false}, {2, 1, false}, {3, 0, false}, {3, 1, true},
               {4, 0, true},  {4, 1, true},  {6, 1, false}, {7, 1, false}, {3, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << " " << c.repaint);
    ResetFacility();
    LayOutOverPlainView(6, 0, plain);
    Facility.panel[3].state = static_cast<uint8_t>(c.state);
    Facility.repaint = static_cast<int16_t>(c.repaint);
    EXPECT_EQ(IsPanelPainted(3), c.painted ? 1 : 0);
    DrawPanelSheet(3, 0, 0, 0, 24 * 2, 108, 24, 128);
    EXPECT_EQ(WorkPixel(8 + 10 + 50, 60 + 10 + 2), c.painted ? SheetColour(TitleIndex(2)) : plain);
  }

  // A value changed without marking its panel shows the old one until the next repaint.
  ResetFacility();
  LayOutOverPlainView(6, 0, plain);
  Facility.step = 5;
  Facility.stepFrames = 3;
  Facility.panel[3].state = 3;
  Facility.repaint = 1;
  ASSERT_EQ(BeginFacilityPage(-1, 0), 1);
  DrawPanelSheet(3, 0, 0, 0, 24 * 2, 108, 24, 128);
  EndFacilityPage(nullptr);
  EXPECT_EQ(Facility.repaint, 0);
  ASSERT_EQ(BeginFacilityPage(-1, 0), 1);
  DrawPanelSheet(3, 0, 0, 0, 24 * 5, 108, 24, 128);
  EndFacilityPage(nullptr);
  EXPECT_EQ(WorkPixel(8 + 10 + 50, 60 + 10 + 2), SheetColour(TitleIndex(2)));
  Facility.panel[3].state = 4;
  ASSERT_EQ(BeginFacilityPage(-1, 0), 1);
  DrawPanelSheet(3, 0, 0, 0, 24 * 5, 108, 24, 128);
  EndFacilityPage(nullptr);
  EXPECT_EQ(WorkPixel(8 + 10 + 50, 60 + 10 + 2), SheetColour(TitleIndex(5)));
}

TEST_F(FacilityDrawTest, TheFrameShowsTitleGoldAndTheSelectionOnlyAfterTheStepsFirstFrame) {
  LayOutOverPlainView(9, 0, 0);
  SetFacilityPanel(0, 8, 8, 128, 44);
  SetFacilityPanel(2, 424, 8, 144, 44);
  SetMoney(1234);
  Facility.step = 5;
  Facility.repaint = 1;
  for (int i : {0, 2, 3}) Facility.panel[i].state = 3;
  FacilityFrame row;
  ASSERT_EQ(GetMenuRowFrame(3, 1, {0, 0, 0, 0}, &row), 1);
  EXPECT_EQ(row.x, 16);
  EXPECT_EQ(row.y, 92);
  EXPECT_EQ(row.w, 112);
  EXPECT_EQ(row.h, 24);
  Facility.stepFrames = 0;
  ASSERT_EQ(BeginFacilityPage(4, 1), 1);
  EndFacilityPage(&row);
  EXPECT_EQ(WorkPixel(8 + 10 + 100, 8 + 10 + 20), SheetColour(TitleIndex(4)));
  const uint16_t underRow = WorkPixel(row.x, row.y);
  EXPECT_EQ(underRow, PanelPixel(3, 8, 32));  // no frame in the step's first frame
  // Gold: 8 places of 12 pixels, right-aligned, then the suffix; 1234 fills the last four.
  auto inked = [&](int place) {
    for (int y = 18; y < 38; ++y)
      for (int x = 12 * place; x < 12 * place + 12; ++x)
        if (WorkPixel(424 + 10 + 5 + x, y) != PanelPixel(2, 10 + 5 + x, y - 8)) return true;
    return false;
  };
  for (int place = 0; place < 8; ++place) EXPECT_EQ(inked(place), place >= 4) << place;

  Facility.stepFrames = 1;
  ASSERT_EQ(BeginFacilityPage(4, 1), 1);
  EndFacilityPage(&row);
  EXPECT_NE(WorkPixel(row.x, row.y), underRow);
  EXPECT_NE(WorkPixel(row.x + row.w - 1, row.y + row.h - 1), PanelPixel(3, 8 + row.w - 1, 32 + row.h - 1));

  EXPECT_EQ(GetMenuRowFrame(3, -1, {0, 0, 0, 0}, &row), 0);
  Facility.list[1].row = 2;
  ASSERT_EQ(GetListRowFrame(3, 1, {0, 4, 0, 0}, &row), 1);
  EXPECT_EQ(row.y, 60 + 8 + 48 + 4);
  EXPECT_EQ(GetListRowFrame(3, 2, {0, 0, 0, 0}, &row), 0);
}

TEST_F(FacilityDrawTest, TheYesNoBoxShowsOnlyInTheFrameThatAsksForIt) {
  StartFacility(3, 0);
  ASSERT_TRUE(FramesUntilStep(5));
  // The box's place as the running screen leaves it.
  const uint16_t yes = ScreenPixel(256 + 30, 248 + 12);
  EXPECT_NE(yes, SheetColour(kYesIndex));
  Facility.yesNoCursor = 1;
  Facility.cursor[1] = 1;
  DrawFacility(surface);
  EXPECT_EQ(Facility.yesNoCursor, 0);
  EXPECT_EQ(ScreenPixel(256 + 30, 248 + 12), SheetColour(kYesIndex));
  EXPECT_EQ(ScreenPixel(320 + 30, 248 + 12), SheetColour(kNoIndex));
  // The cursor's frame round "no", none round "yes".
  EXPECT_NE(ScreenPixel(320, 246), ScreenPixel(256, 246));
  EXPECT_NE(ScreenPixel(320 + 63, 246 + 27), SheetColour(kNoIndex));
  DrawFacility(surface);
  EXPECT_EQ(ScreenPixel(256 + 30, 248 + 12), yes);
}

// The work picture is whole, the darkened view under the panels, so every type copies it
// opaque: a map colour that the darkening turns into the menus' key colour (8, 8, 8) stays dark.
TEST_F(FacilityDrawTest, EveryTypeCopiesItsWorkPictureOpaque) {
  const uint16_t map = 4 << 11 | 6 << 5 | 4, key = MakeColor(8, 8, 8), below = MakeColor(255, 0, 0);
  ASSERT_EQ(Toned(map, 48), key);
  for (int type : {0, 3, 6, 8, 9, 11}) {
    SCOPED_TRACE(type);
    ResetFacility();
    StartFacility(type, 0);
    OpenFacility();
    ASSERT_EQ(Facility.work.width, kFacilityViewW);
    ASSERT_EQ(Facility.work.height, kFacilityViewH);
    std::fill_n(Pixels16(Facility.work), kFacilityViewW * kFacilityViewH, Toned(map, 48));
    Facility.grabBackground = 0;
    Facility.step = 5;
    FillSurfaceRect(surface, 0, 0, 640, 480, below);
    DrawFacility(surface);
    EXPECT_EQ(ScreenPixel(32 + 300, 16 + 20), key);
    EXPECT_EQ(ScreenPixel(32 + 575, 16 + 447), key);
  }
}

TEST_F(FacilityDrawTest, AShopRisesFromBlackAndShowsItsFaceWhileItsTitleIsOpen) {
  StartFacility(0, 0);
  ASSERT_EQ(OpenFacility(), 1);
  EXPECT_EQ(Facility.shopLayout, 1);
  ASSERT_NE(Facility.face.pixels, nullptr);
  FillSurfaceRect(surface, 0, 0, 640, 480, 0);
  Facility.step = 2;
  Facility.fade = 3;
  DrawFacility(surface);
  // Added at tone 32: a quarter of the shop picture's colour over the black.
  const ImageRecord& shop = Facility.shopPicture;
  const uint16_t colour = shop.palette[shop.pixels[100 * 576 + 300]];
  uint16_t quarter = 0;
  ToneColor(&quarter, colour, 32, 32, 32);
  EXPECT_NEAR(Channel(ScreenPixel(32 + 300, 16 + 100), 0), Channel(quarter, 0), 8);
  EXPECT_NEAR(Channel(ScreenPixel(32 + 300, 16 + 100), 1), Channel(quarter, 1), 8);
  EXPECT_NE(ScreenPixel(32 + 300, 16 + 100), 0);
  // With EffectSkip the shop does not fade.
  FillSurfaceRect(surface, 0, 0, 640, 480, 0);
  SettingsBlock.EffectSkip = 1;
  DrawFacility(surface);
  EXPECT_EQ(ScreenPixel(32 + 300, 16 + 100), 0);
  SettingsBlock.EffectSkip = 0;

  // Running: the work picture (the shop picture and the opening panels) on the screen, the face
  // over it only while panel 0 is fully open.
  Facility.step = 4;
  Facility.panel[0].state = 1;
  Facility.panel[0].openCount = 4;
  DrawFacility(surface);
  const uint16_t faceColour = SheetColour(16 + 100);
  EXPECT_NE(ScreenPixel(420 + 40, 294 + 40), faceColour);
  EXPECT_EQ(ScreenPixel(32 + 500, 16 + 10), Pixels16(Facility.work)[10 * 576 + 500]);
  Facility.step = 5;
  Facility.panel[0].state = 3;
  DrawFacility(surface);
  EXPECT_EQ(ScreenPixel(420 + 40, 294 + 40), faceColour);
  EXPECT_EQ(ScreenPixel(420 + 2, 294 + 2), Pixels16(Facility.work)[(294 - 16 + 2) * 576 + 420 - 32 + 2]);
  Facility.panel[0].state = 2;
  Facility.step = 4;
  DrawFacility(surface);
  EXPECT_NE(ScreenPixel(420 + 40, 294 + 40), faceColour);
}

TEST_F(FacilityDrawTest, AShopPanelOpensUnderTheShopPicture) {
  StartFacility(0, 0);
  ASSERT_EQ(OpenFacility(), 1);
  Facility.step = 4;
  FacilityPanel& p = Facility.panel[3];
  p.state = 1;
  p.openCount = 0;
  const uint16_t shop = WorkPixel(8 + 1, 60 + 1);
  // Drawn over the work picture, which the shop picture is: the panel picture already holds
  // its frame, so the first opening frame shows only the shop picture.
  p.openCount = 1;
  DrawShopPanelAnimation();
  const uint16_t early = WorkPixel(8 + 1, 60 + 1);
  p.openCount = 7;
  DrawShopPanelAnimation();
  const uint16_t late = WorkPixel(8 + 1, 60 + 1);
  const uint16_t frame = PanelPixel(3, 1, 1);
  auto distance = [&](uint16_t a, uint16_t b) {
    int d = 0;
    for (int k = 0; k < 3; ++k) d += std::abs(Channel(a, k) - Channel(b, k));
    return d;
  };
  EXPECT_LT(distance(early, shop), distance(early, frame));
  EXPECT_LT(distance(late, frame), distance(late, shop));
}

TEST_F(FacilityDrawTest, PrimitivesPaintAtTheContentOrigin) {
  const uint16_t plain = MakeColor(40, 40, 40);
  LayOutOverPlainView(6, 0, plain);
  SetFacilityPanel(4, 8, 308, 560, 132);
  Facility.panel[3].state = 4;
  Facility.panel[4].state = 4;
  Facility.portraits[0] = {};
  LoadPackImage("grpdata.pac", "load02.bmp", &Facility.portraits[2]);
  LoadItemMarks();

  FieldState.frameCounter = 9;  // frame (9 + 3) / 4 = 3
  DrawMemberPortrait(3, 0, 0, 2, 3, 128);
  EXPECT_EQ(WorkPixel(18 + 5, 70 + 5), SheetColour(PortraitIndex(2, 3)));
  EXPECT_EQ(WorkPixel(18 + 20, 70 + 20), plain);  // the key shows what lies below
  DrawMemberPortrait(3, 50, 0, 8, 0, 128);  // no such character
  DrawMemberPortrait(3, 50, 0, -1, 0, 128);
  EXPECT_EQ(WorkPixel(18 + 55, 70 + 5), plain);

  DrawPanelItemMark(3, 0, 50, 3, 128);
  EXPECT_EQ(WorkPixel(18 + 10, 70 + 60), SheetColour(16 + (24 * 2) % 240));
  DrawPanelItemMark(3, 30, 50, 3, 64);
  EXPECT_NE(WorkPixel(18 + 40, 70 + 60), SheetColour(16 + (24 * 2) % 240));
  DrawPanelItemMark(3, 60, 50, 0, 128);
  DrawPanelItemMark(3, 60, 50, 25, 128);  // past the picture
  EXPECT_EQ(WorkPixel(18 + 70, 70 + 60), plain);

  // The bar leans right: row i runs from x + i to x + i + length, shaded blue to cyan, with a
  // black shadow two pixels past its end.
  FillImageRect(&Facility.work, 0, 0, 576, 448, MakeColor(255, 255, 255), 0, 0, nullptr);
  DrawPanelBar(4, 20, 30, 100, 4);
  const int bx = 8 + 10 + 20, by = 308 + 10 + 30;
  EXPECT_EQ(WorkPixel(bx, by), MakeColor(0, 0, 255));
  EXPECT_GT(Channel(WorkPixel(bx + 99, by), 1), 200);
  EXPECT_LT(Channel(WorkPixel(bx + 3 + 50, by + 3), 0), 10);
  EXPECT_EQ(WorkPixel(bx + 2, by + 3), MakeColor(255, 255, 255));
  EXPECT_EQ(WorkPixel(bx + 101 + 2, by + 2), 0);        // shadow beyond row 2's end
  EXPECT_EQ(WorkPixel(bx + 1 + 101, by + 1), MakeColor(255, 255, 255));  // none on row 1
  EXPECT_EQ(WorkPixel(bx + 2 + 4 + 30, by + 4), 0);     // shadow rows below
  EXPECT_EQ(WorkPixel(bx + 2 + 5 + 30, by + 5), 0);
  EXPECT_EQ(WorkPixel(bx + 30, by + 6), MakeColor(255, 255, 255));
}

// Text in the line panel stands 2 pixels higher; the text colour is given back.
TEST_F(FacilityDrawTest, TextIsDrawnInItsColourAndTheColourGivenBack) {
  InitFontSystem();
  test::WriteFont20(folder);
  LayOutOverPlainView(6, 0, 0);
  SetFacilityPanel(4, 8, 308, 560, 132);
  Facility.panel[3].state = 4;
  Facility.panel[4].state = 4;
  SetTextColour(5);
  DrawFacilityText(3, 0, 0, "숙박", 10, 2);
  DrawFacilityText(4, 0, 0, "숙박", 0, 2);
  EXPECT_EQ(GetTextColour(), 5);
  // The first row with ink below (x0, y0) of a panel, relative to y0.
  auto firstInkedRow = [&](int panel, int y0) {
    const FacilityPanel& p = Facility.panel[panel];
    for (int y = y0; y < y0 + 24; ++y)
      for (int x = 18; x < 58; ++x)
        if (WorkPixel(x, y) != PanelPixel(panel, x - p.x, y - p.y)) return y - y0;
    return -1;
  };
  const int inMenu = firstInkedRow(3, 70);
  ASSERT_GE(inMenu, 0);
  EXPECT_EQ(firstInkedRow(4, 318 - 2), inMenu);
  FreeFonts();
}

::testing::AssertionResult MatchesFacilityPicture(const test::RgbPicture& picture, const std::string& name) {
  return test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/frontend/" + name + ".png",
                                    std::string(KT_BINARY_DIR) + "/" + name + "_actual.png");
}

// The save point over the field: half open, then its frame with the title plate and the frame
// round the first menu row.
TEST_F(FacilityDrawTest, SavePointPictures) {
  StartFacility(3, 2);
  ASSERT_TRUE(FramesUntilStep(4));
  while (Facility.panel[0].openCount < 4) Frame();
  EXPECT_TRUE(MatchesFacilityPicture(test::CaptureArea(surface, 0, 0, 640, 480), "facility_save_point_opening"));

  ASSERT_TRUE(FramesUntilStep(5));
  Facility.repaint = 1;
  Facility.stepFrames = 1;
  Facility.page = 0;
  ASSERT_EQ(BeginFacilityPage(8, 0), 1);
  FacilityFrame row;
  ASSERT_EQ(GetMenuRowFrame(3, 0, {0, 0, 0, 0}, &row), 1);
  EndFacilityPage(&row);
  const ImageRecord& work = Facility.work;
  EXPECT_TRUE(MatchesFacilityPicture(test::PictureFrom16(Pixels16(work), work.width, work.width, work.height),
                                     "facility_save_point_frame"));
}

// Numbers in the play-time panel: each style in a colour of its own, the colours above the
// custom one included.
TEST_F(FacilityDrawTest, NumberStylesAndColours) {
  LayOutOverPlainView(6, 0, MakeColor(0, 0, 64));
  SetFacilityPanel(7, 8, 8, 400, 160);
  Facility.panel[7].state = 4;
  uint16_t* palette = DigitFont.picture.palette;
  ASSERT_NE(palette, nullptr);
  const int ends[6][6] = {{255, 64, 0, 128, 0, 0},   {255, 255, 255, 0, 0, 255}, {0, 255, 255, 0, 64, 64},
                          {255, 0, 128, 64, 0, 32},  {128, 255, 0, 0, 64, 0},    {255, 200, 100, 100, 50, 0}};
  for (int c = 8; c < 14; ++c)
    for (int i = 0; i < 16; ++i) {
      const int* e = ends[c - 8];
      palette[(c + 2) * 16 + i] = MakeColor((e[0] * (15 - i) + e[3] * i) / 15, (e[1] * (15 - i) + e[4] * i) / 15,
                                            (e[2] * (15 - i) + e[5] * i) / 15);
    }
  SetNumberLayout(12, 8, 0);
  const struct {
    int style, colour, value;
  } rows[] = {{0, 0, 1234}, {1, 3, 56789}, {2, 8, 42}, {3, 11, 907}, {4, 12, 30}, {5, 13, 5}};
  for (int i = 0; i < 6; ++i) {
    SetNumberStyle(12, 8, 0, rows[i].colour);
    DrawPanelNumber(7, 0, 24 * i, rows[i].value, rows[i].style);
  }
  const ImageRecord& work = Facility.work;
  std::vector<uint16_t> area(200 * 160);
  for (int y = 0; y < 160; ++y)
    std::copy_n(Pixels16(work) + (18 + y) * work.width + 18, 200, area.begin() + y * 200);
  EXPECT_TRUE(MatchesFacilityPicture(test::PictureFrom16(area.data(), 200, 200, 160), "facility_numbers"));
}

// The inn's pages over the field, from a header table of its own: slot 0 with a party whose
// points show every colour, slot 3 with a smaller one, the running game in entry 9.
class InnScreenTest : public FacilityDrawTest {
 protected:
  void SetUp() override {
    FacilityDrawTest::SetUp();
    InitFontSystem();
    test::WriteFont20(folder);
    InitMessageSystem();
    MarkDigitGlyphs();
    std::memset(SaveHeaderTable, 0, sizeof SaveHeaderTable);
    SaveHeader& a = SaveHeaderTable[0];
    a = Party({0, 1, 2, 3, 4}, 3723000);
    a.hp[1] = 0;     // colour 2
    a.hp[2] = 19;    // below a fifth of 100: colour 8
    a.sp[3] = 20;    // colour 5
    a.chapter = 1;
    a.map = 63;
    SaveHeaderTable[3] = Party({5, 6}, 59000);
    SaveHeaderTable[3].chapter = 2;
    SaveHeaderTable[kLiveHeader] = Party({0, 7, 1}, 0);
    SetMoney(1234);
  }
  void TearDown() override {
    std::memset(SaveHeaderTable, 0, sizeof SaveHeaderTable);
    FreeMessageSystem();
    FreeFonts();
    FacilityDrawTest::TearDown();
  }
  // The fixture's digits have no extra glyphs: each gets an outline of its own size.
  static void MarkDigitGlyphs() {
    ImageRecord& p = DigitFont.picture;
    ASSERT_NE(p.pixels, nullptr);
    const int glyphs[][4] = {{132, 0, 12, 20}, {192, 0, 48, 20}, {264, 0, 24, 20}, {100, 20, 10, 12}, {110, 20, 20, 12}};
    for (const auto& g : glyphs)
      for (int y = g[1] + 1; y < g[1] + g[3] - 1; ++y)
        for (int x = g[0] + 1; x < g[0] + g[2] - 1; ++x)
          if (y == g[1] + 1 || y == g[1] + g[3] - 2 || x == g[0] + 1 || x == g[0] + g[2] - 2)
            p.pixels[static_cast<size_t>(y) * p.width + x] = 24;
  }
  static SaveHeader Party(std::initializer_list<int> characters, uint32_t playTime) {
    SaveHeader h = {};
    h.used = 2;
    std::memset(h.characters, 0xFF, sizeof h.characters);
    int k = 0;
    for (int c : characters) {
      h.characters[k] = static_cast<uint8_t>(c);
      h.levels[k] = static_cast<uint8_t>(3 + 11 * k);
      h.hp[k] = h.maxHp[k] = 100;
      h.sp[k] = h.maxSp[k] = static_cast<uint16_t>(40 + k);
      ++k;
    }
    h.playTime = playTime;
    return h;
  }
  // The town inn at its main menu, the cursor keeping its place (joystick mode).
  void OpenInn() {
    StartFacility(3, 0);
    ASSERT_TRUE(FramesUntilStep(5));
    SettingsBlock.KeyMode = 1;
  }
  // The panels of a page change as the menu changes them, then a frame after they have settled.
  void ToPage(int s1, int s3, int s5, int s6, int s7, int page) {
    SetFacilityPanelStates(s1, s3, s5, s6, s7, page);
    Facility.step = 4;
    ASSERT_TRUE(FramesUntilStep(5));
    Frame();
  }
  bool PanelContentIsBlank(int i) {
    const FacilityPanel& p = Facility.panel[i];
    for (int y = 10; y < p.picture.height - 10; ++y)
      for (int x = 10; x < p.picture.width - 10; ++x)
        if (WorkPixel(p.x + x, p.y + y) != PanelPixel(i, x, y)) return false;
    return true;
  }
};

// The slot list with the frame round slot 0, its party in every points colour and its play
// time; then the stay's page with the running party and the yes/no box on yes.
TEST_F(InnScreenTest, TheSlotListAndTheStayWithItsBox) {
  OpenInn();
  Facility.cursor[2] = 0;
  ToPage(1, 2, 1, 1, 1, 2);
  ASSERT_EQ(Facility.page, 2);
  EXPECT_TRUE(MatchesFacilityPicture(test::CaptureArea(surface, 0, 0, 640, 480), "inn_slot_list"));

  // An empty slot: no party, dashes for the time.
  Facility.cursor[2] = 5;
  Facility.repaint = 1;
  Frame();
  EXPECT_TRUE(PanelContentIsBlank(6));
  EXPECT_FALSE(PanelContentIsBlank(7));
  EXPECT_FALSE(PanelContentIsBlank(5));

  // Back to the menu, then the stay.
  ToPage(2, 3, 2, 2, 2, 0);
  Facility.cursor[1] = 0;
  ToPage(1, 6, 0, 1, 0, 1);
  ASSERT_EQ(Facility.page, 1);
  EXPECT_TRUE(MatchesFacilityPicture(test::CaptureArea(surface, 0, 0, 640, 480), "inn_stay"));
}

// A damaged slot header (characters past the portraits, points past their maxima, a level of
// 238) paints its party within the party panel and nothing elsewhere.
TEST_F(InnScreenTest, ADamagedSlotPaintsOnlyInsideItsPanels) {
  OpenInn();
  std::memset(&SaveHeaderTable[6], 0xEE, sizeof(SaveHeader));
  SaveHeaderTable[6].used = 2;
  Facility.cursor[2] = 5;
  ToPage(1, 2, 1, 1, 1, 2);
  const std::vector<uint16_t> before(Pixels16(Facility.work), Pixels16(Facility.work) + kFacilityViewW * kFacilityViewH);
  Facility.cursor[2] = 6;
  Facility.repaint = 1;
  Frame();
  EXPECT_FALSE(PanelContentIsBlank(6));
  auto inPanel = [](int x, int y) {
    for (int i : {4, 5, 6, 7}) {
      const FacilityPanel& p = Facility.panel[i];
      if (x >= p.x && y >= p.y && x < p.x + p.picture.width && y < p.y + p.picture.height) return true;
    }
    return false;
  };
  int outside = 0;
  for (int y = 0; y < kFacilityViewH; ++y)
    for (int x = 0; x < kFacilityViewW; ++x)
      if (!inPanel(x, y) && WorkPixel(x, y) != before[static_cast<size_t>(y) * kFacilityViewW + x]) ++outside;
  EXPECT_EQ(outside, 0);
}

// A damaged or missing sheet, frame skin or portrait draws what it can and nothing outside a
// picture.
class FacilityDrawBadPicturesTest : public FacilityDrawTest {
 protected:
  void AddPictures(test::PackWriter& pack) override {
    pack.AddEntry("shop00c.bmp", SheetBmp(40, 20));
    for (int c = 0; c < 8; ++c) pack.AddEntry("load0" + std::to_string(c) + ".bmp", PortraitBmp(c, 20, 20));
    Canvas8 small(100, 50);
    pack.AddEntry("shop00b.bmp", test::MakeBmp8(100, 50, small.pixels, test::HuePalette()));
  }
};

TEST_F(FacilityDrawBadPicturesTest, AVisitDrawsWithoutTheMissingPictures) {
  StartFacility(3, 0);
  ASSERT_TRUE(FramesUntilStep(5));
  EXPECT_EQ(Facility.panel[3].picture.width, 132);
  Facility.panel[6].state = 4;
  Facility.yesNoCursor = 1;
  Facility.step = 5;
  BeginFacilityPage(8, 1);
  for (int c = 0; c < 8; ++c) DrawMemberPortrait(6, 100 * (c / 4), 44 * (c % 4), c, c, 128);
  DrawShopMessage(10, nullptr);
  DrawPanelItemMark(6, 0, 0, 1, 128);  // no marks loaded
  EndFacilityPage(nullptr);
  DrawFacility(surface);
  EXPECT_EQ(Facility.yesNoCursor, 0);

  // A never laid-out panel and a panel index out of range paint nothing.
  ResetFacility();
  StartFacility(8, 0);
  OpenFacility();
  Facility.panel[0].state = 1;
  Facility.panel[0].openCount = 4;
  Facility.panel[0].x = 570;  // stale place, no picture
  Facility.step = 4;
  DrawFacility(surface);
  ClearPanel(9);
  ClearPanel(-1);
  DrawPanelNumber(12, 0, 0, 5, 0);
}

// A sheet cut short after its headers loads nothing; the frame is drawn without plates.
class FacilityDrawCutSheetTest : public FacilityDrawTest {
 protected:
  Bytes Sheet() override {
    Bytes sheet = SheetBmp();
    sheet.resize(200);
    return sheet;
  }
};

TEST_F(FacilityDrawCutSheetTest, TheFrameAndTheBoxAreDrawnWithoutPlates) {
  StartFacility(3, 0);
  ASSERT_TRUE(FramesUntilStep(5));
  EXPECT_EQ(Facility.sheet.pixels, nullptr);
  Facility.repaint = 1;
  ASSERT_EQ(BeginFacilityPage(6, 1), 1);
  DrawShopMessage(7, nullptr);
  EndFacilityPage(nullptr);
  EXPECT_EQ(WorkPixel(8 + 10 + 50, 8 + 10 + 12), PanelPixel(0, 10 + 50, 10 + 12));
  Facility.yesNoCursor = 1;
  DrawFacility(surface);
  EXPECT_EQ(Facility.yesNoCursor, 0);
}

TEST_F(FacilityDrawBadPicturesTest, AShopPictureOfAnotherSizeGivesABlankWorkPicture) {
  StartFacility(0, 0);
  OpenFacility();
  EXPECT_EQ(Facility.work.width, 576);
  EXPECT_EQ(Facility.work.height, 448);
  Facility.step = 4;
  Facility.panel[3].state = 1;
  Facility.panel[3].openCount = 3;
  DrawFacility(surface);
}

// The shops' pages over the shop picture: a sheet with the shops' places, each in its own colour
// with a white corner, an item table with prices that dim a row, three members.
class ShopScreenTest : public InnScreenTest {
 protected:
  Bytes Sheet() override {
    Canvas8 c(420, 288);
    for (int n = 0; n < 12; ++n) c.Fill(0, 24 * n, 108, 24, TitleIndex(n));
    for (int n = 3; n <= 10; ++n) c.Fill(312, 24 * (n - 3), 108, 24, SubTitleIndex(n));
    for (int k = 0; k < kShopSheetPlaces; ++k) {
      const SheetPlace& p = ShopSheetPlaces[k];
      c.Fill(p.x, p.y, p.w, p.h, 40 + 12 * k);
      c.Fill(p.x, p.y, 3, 3, 15);
    }
    return test::MakeBmp8(420, 288, c.pixels, test::HuePalette());
  }
  void SetUp() override {
    InnScreenTest::SetUp();
    ClearParty();
    std::memset(CharacterTable, 0, sizeof CharacterTable);
    std::memset(ItemBag, 0, sizeof ItemBag);
    for (int c = 0; c < 3; ++c) {
      CharacterTable[c].present = 1;
      CharacterTable[c].stats.level = 5;
      for (int16_t& e : CharacterTable[c].equipment) e = -1;
      Roster[c] = {1, static_cast<uint32_t>(c), -1};
    }
    std::vector<test::ItemRow> rows(451);
    for (size_t i = 1; i < rows.size(); ++i) {
      rows[i].name = "물건";
      rows[i].type = 1 + i % 20;
      rows[i].price = static_cast<int32_t>(10 * i);
      rows[i].description = "첫째\x81\x40둘째";
    }
    rows[170].attack = 30, rows[170].type = 6, rows[170].equipMask = 0x3, rows[170].price = 100;
    rows[260].attack = 5, rows[260].type = 7, rows[260].equipMask = 0x3;
    const Bytes file = test::ItemTableFile(rows);
    LoadItemDataFromMemory(file.data(), static_cast<uint32_t>(file.size()));
    LoadItemMarks();
    SetMoney(150);
    ScenarioVars[0] = 20;
  }
  void TearDown() override {
    ClearParty();
    std::memset(CharacterTable, 0, sizeof CharacterTable);
    std::memset(ItemBag, 0, sizeof ItemBag);
    ResetItems();
    ScenarioVars[0] = 0;
    InnScreenTest::TearDown();
  }
  void Open(int type, int variant) {
    StartFacility(type, variant);
    ASSERT_TRUE(FramesUntilStep(5));
    SettingsBlock.KeyMode = 1;
  }
  bool Matches(const std::string& name) {
    return MatchesFacilityPicture(test::CaptureArea(surface, 0, 0, 640, 480), name);
  }
};

// The stock list at the top and scrolled to its end: the rows gold does not cover dimmed.
TEST_F(ShopScreenTest, TheBuyListDimsWhatGoldDoesNotCover) {
  Open(0, 0);
  Facility.list[0].row = 0;
  ToPage(1, 2, 1, 0, 1, 1);
  EXPECT_TRUE(Matches("shop_buy_list_top"));
  ScrollFacilityList(0, 9);
  Facility.repaint = 1;
  Frame();
  EXPECT_TRUE(Matches("shop_buy_list_end"));
}

TEST_F(ShopScreenTest, TheBuyKeypadWithAPressedButton) {
  Open(0, 0);
  Facility.list[0].row = 1;
  Facility.cursor[2] = 3;
  ToPage(1, 2, 6, 1, 1, 2);
  Facility.panel[6].pressed = 3;
  Facility.panel[6].state = 4;
  DrawFacility(surface);
  EXPECT_TRUE(Matches("shop_buy_keypad"));
}

// Character 0 gains attack, character 1 already wears the piece, character 2 cannot wear it.
TEST_F(ShopScreenTest, TheComparisonRisesStaysAndDims) {
  CharacterTable[0].equipment[kWeaponSlot] = 260;
  CharacterTable[1].equipment[kWeaponSlot] = 170;
  ScenarioVars[0] = 1;
  Open(1, 0);
  Facility.list[0].row = 0;
  ToPage(1, 2, 1, 1, 1, 1);
  ASSERT_EQ(Facility.stock[0].item, 170);
  EXPECT_TRUE(Matches("shop_equip_comparison"));
}

// The weapon shop's refusal wraps onto a second row of the line panel; the selected row's
// description starts on the row after it, so no 24-pixel row of the panel holds both.
TEST_F(ShopScreenTest, ARefusalThatWrapsLeavesTheDescriptionRowsOfItsOwn) {
  ScenarioVars[0] = 1;
  Open(1, 0);
  Facility.list[0].row = 1;
  ToPage(1, 2, 1, 1, 1, 1);
  ASSERT_GT(ItemPrice(Facility.stock[1].item), 150);
  Facility.message = 2;  // as a decide on the row leaves it
  Facility.repaint = 1;
  DrawFacility(surface);
  const FacilityPanel& p = Facility.panel[4];
  const int w = p.picture.width, h = p.picture.height;
  const auto panelArea = [&] {
    std::vector<uint16_t> v;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) v.push_back(WorkPixel(p.x + x, p.y + y));
    return v;
  };
  const std::vector<uint16_t> both = panelArea();
  EXPECT_TRUE(Matches("shop_refusal_wrapped"));
  Facility.list[0].row = -1;
  Facility.panel[4].state = 4;
  DrawFacility(surface);
  const std::vector<uint16_t> line = panelArea();
  // The rows drawn 2 pixels higher in the line panel start at its content's y 8.
  std::set<int> lineRows, descriptionRows;
  for (int y = 8; y < h - 10; ++y)
    for (int x = 10; x < w - 10; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      if (line[i] != PanelPixel(4, x, y)) lineRows.insert((y - 8) / 24);
      if (both[i] != line[i]) descriptionRows.insert((y - 8) / 24);
    }
  EXPECT_EQ(lineRows, (std::set<int>{0, 1}));
  EXPECT_FALSE(descriptionRows.empty());
  for (int r : descriptionRows) EXPECT_EQ(lineRows.count(r), 0u) << "row " << r;
}

// Button 4 held over a selected row: every member shows the plain values that no selection shows.
TEST_F(ShopScreenTest, ButtonFourHeldShowsEveryMembersPlainValues) {
  CharacterTable[0].equipment[kWeaponSlot] = 260;
  CharacterTable[1].equipment[kWeaponSlot] = 170;
  ScenarioVars[0] = 1;
  Open(1, 0);
  Facility.list[0].row = 0;
  ToPage(1, 2, 1, 1, 1, 1);
  ASSERT_EQ(Facility.stock[0].item, 170);
  const FacilityPanel& p = Facility.panel[6];
  const auto comparisonArea = [&] {
    Facility.panel[6].state = 4;
    DrawFacility(surface);
    return test::CaptureArea(surface, p.x, p.y, p.picture.width, p.picture.height).rgb;
  };
  const std::vector<uint8_t> compared = comparisonArea();
  Facility.list[0].row = -1;
  const std::vector<uint8_t> plain = comparisonArea();
  EXPECT_NE(plain, compared);
  Facility.list[0].row = 0;
  HeldInput.field[InputButton(4)] = 1;
  const std::vector<uint8_t> held = comparisonArea();
  HeldInput.field[InputButton(4)] = 0;
  EXPECT_EQ(held, plain);
  EXPECT_EQ(comparisonArea(), compared);
}

TEST_F(ShopScreenTest, TheBidPad) {
  SetMoney(5000);
  Open(2, 0);
  Facility.list[0].row = 1;  // 184, threshold 14
  Facility.cursor[2] = 12;
  ToPage(1, 2, 6, 1, 1, 3);
  EXPECT_TRUE(Matches("shop_bid_pad"));
}

// The bank's deposit pad: 12,000 entered, the frame over the ten-thousands, the balance below.
TEST_F(ShopScreenTest, TheBankPadWithItsDigitFrame) {
  SetMoney(12345);
  BankBalance = 34000;
  Open(8, 0);
  Facility.amount = 12000;
  Facility.cursor[1] = 1;
  ToPage(0, 2, 1, 1, 0, 1);
  EXPECT_TRUE(Matches("bank_deposit_pad"));
  BankBalance = 0;
}

// The coin exchange's pad (21 coins, the frame over the tens) and its prize list with 600
// coins: the prizes they do not cover dimmed.
TEST_F(ShopScreenTest, TheCoinPadAndThePrizeList) {
  SetMoney(1234);
  Coins = 600;
  FreeItemMarks();
  Open(9, 0);
  EXPECT_NE(ItemMarks.pixels, nullptr) << "the prize list's marks come with the opening";
  Facility.amount = 21;
  Facility.cursor[1] = 1;
  ToPage(1, 2, 0, 1, 0, 1);
  EXPECT_TRUE(Matches("coin_pad"));
  ToPage(0, 0, 1, 2, 0, 3);
  Facility.list[0].row = 2;
  Facility.repaint = 1;
  Frame();
  EXPECT_TRUE(Matches("coin_prize_list"));
  Coins = 0;
}

// The betting counter's runners with their odds, the frame on the second, and the stake pad.
TEST_F(ShopScreenTest, TheRunnerListWithItsOddsAndTheStakePad) {
  Coins = 64;
  Open(10, 0);
  const int n = static_cast<int>(Facility.amount);
  ASSERT_GE(n, 2);
  for (int i = 0; i < n; ++i) std::snprintf(KindMonsterData[i].name, sizeof KindMonsterData[i].name, "달리기%d", i + 1);
  Facility.cursor[1] = 1;
  ToPage(0, 2, 1, 0, 0, 1);
  EXPECT_TRUE(Matches("race_runner_list"));
  Facility.cursor[2] = 25;
  ToPage(0, 0, 6, 1, 0, 2);
  EXPECT_TRUE(Matches("race_stake_pad"));
  for (MonsterData& d : KindMonsterData) d = {};
  Coins = 0;
}

// item.dat refused whole: every row dimmed and nothing to trade.
TEST_F(ShopScreenTest, WithoutAnItemTableEveryRowIsDimmedAndNothingIsTraded) {
  ResetItems();
  SetMoney(150);
  Open(0, 0);
  ASSERT_GT(Facility.list[0].count, 0);
  int reason = 0;
  for (int i = 0; i < Facility.list[0].count; ++i) EXPECT_EQ(GetTradeLimit(i, 0, &reason), 0) << i;
  Facility.list[0].row = 0;
  ToPage(1, 2, 1, 0, 1, 1);
  ExecuteTrade(0, 1, 0);
  EXPECT_EQ(GetMoney(), 150u);
  EXPECT_EQ(GetBagSize(0), 0);
}

// Every shop page drawn without its pictures: a small sheet and shop picture, no faces, no marks,
// small portraits; an item table shorter than the stock's ids.
TEST_F(FacilityDrawBadPicturesTest, ShopPagesDrawWithoutTheirPictures) {
  std::vector<test::ItemRow> rows(20);
  for (size_t i = 1; i < rows.size(); ++i) {
    rows[i].name = std::string(40, 'n');
    rows[i].price = 7;
    rows[i].description = std::string(300, 'd');
  }
  const Bytes file = test::ItemTableFile(rows);
  LoadItemDataFromMemory(file.data(), static_cast<uint32_t>(file.size()));
  ClearParty();
  Roster[0] = {1, 0, -1};
  CharacterTable[0].present = 1;
  SetMoney(500);
  ScenarioVars[0] = 20;
  const struct {
    int type, variant, pages;
  } shops[] = {{0, 0, 7}, {1, 0, 8}, {1, 4, 8}, {2, 0, 5}};
  for (const auto& shop : shops) {
    SCOPED_TRACE(shop.type * 10 + shop.variant);
    ResetFacility();
    StartFacility(shop.type, shop.variant);
    ASSERT_TRUE(FramesUntilStep(5));
    if (shop.type == 1) {
      int reason = 0;
      EXPECT_EQ(GetTradeLimit(0, 0, &reason), 0) << "an id the table lacks has price -1";
      EXPECT_EQ(reason, 1);
    }
    for (int page = 0; page < shop.pages; ++page) {
      Facility.page = static_cast<int16_t>(page);
      Facility.list[0].row = 0;
      Facility.message = static_cast<uint8_t>(page % 3);
      for (FacilityPanel& p : Facility.panel) p.state = 4;
      Facility.yesNoCursor = 3;
      DrawFacility(surface);
    }
  }
  ResetItems();
  ClearParty();
  ScenarioVars[0] = 0;
}

// Every facility screen that draws a number beside a glyph, a label or another number, each
// with its widest values: no pixel of a number is also a pixel of what stands beside it. Each
// source is drawn alone into the screen and compared with the screen drawn without any.
class NumberRoomTest : public ShopScreenTest {
 protected:
  void AddPictures(test::PackWriter& pack) override {
    pack.AddEntry("shop00c.bmp", Sheet());
    pack.AddEntry("shop00b.bmp", ShopBmp());
    pack.AddEntry("face230.bmp", FaceBmp());
    pack.AddEntry("itmmrk.bmp", test::ItemIconsBmp());
    pack.AddEntry("win.bmp", test::WindowSkinBmp());
    pack.AddEntry("Hdigit.bmp", test::DigitBmp());
    // The portraits keep to the 30 columns that the cards leave them.
    for (int c = 0; c < 8; ++c) {
      Canvas8 p(160, 40);
      for (int k = 0; k < 4; ++k) p.Fill(40 * k, 0, 30, 40, PortraitIndex(c, k));
      pack.AddEntry("load0" + std::to_string(c) + ".bmp", test::MakeBmp8(160, 40, p.pixels, test::HuePalette()));
    }
  }
  void SetUp() override {
    ShopScreenTest::SetUp();
    // The longest names an item record holds: nine syllables.
    std::vector<test::ItemRow> rows(451);
    for (size_t i = 1; i < rows.size(); ++i) {
      rows[i].name = "가나다라마바사아자";
      rows[i].type = 1 + i % 20;
      rows[i].price = static_cast<int32_t>(999990 + i % 9);
      rows[i].description = "첫째";
    }
    rows[170].attack = 30, rows[170].type = 6, rows[170].equipMask = 0xFF;  // compared with an arrow
    const Bytes file = test::ItemTableFile(rows);
    LoadItemDataFromMemory(file.data(), static_cast<uint32_t>(file.size()));
    SetMoney(99999999);
    // The point: a dot on the foot line of its 12 x 20 cell.
    ImageRecord& font = DigitFont.picture;
    ASSERT_NE(font.pixels, nullptr);
    for (int y = 15; y < 18; ++y)
      for (int x = 256; x < 259; ++x) font.pixels[static_cast<size_t>(y) * font.width + x] = 24;
    // The small digits reach the last column of their 10 x 12 cells.
    for (int d = 0; d < 10; ++d)
      for (int y = 21; y < 31; ++y) font.pixels[static_cast<size_t>(y) * font.width + 10 * d + 9] = 24;
    room.layers = {test::PictureAreas("digits", &DigitFont.picture, {{0, 0, 120, 20}, {0, 20, 100, 12}}),
                   test::PictureAreas("signs", &DigitFont.picture, {{120, 0, 400, 20}, {100, 20, 400, 12}}),
                   test::FontGlyphs(), test::WholePicture("sheet", &Facility.sheet)};
    for (int c = 0; c < 8; ++c) room.layers.push_back(test::WholePicture("portraits", &Facility.portraits[c]));
    room.render = [this] { return Render(surface); };
  }
  void TearDown() override {
    Coins = 0;
    BankBalance = 0;
    ShopScreenTest::TearDown();
  }
  // The screen drawn whole, one RGB value a pixel.
  static std::vector<uint32_t> Render(Surface* surface) {
    Facility.repaint = 1;
    DrawFacility(surface);
    const std::vector<uint8_t> rgb = test::CaptureArea(surface, 0, 0, 640, 480).rgb;
    std::vector<uint32_t> pixels(rgb.size() / 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
    return pixels;
  }
  std::vector<uint32_t> Render() { return Render(surface); }
  std::vector<bool> DrawnBy(const std::string& name) { return room.DrawnBy(name); }
  std::string Overlap(const std::string& a, const std::string& b) { return room.Overlap(a, b); }
  test::NumberRoom room;
};

TEST_F(NumberRoomTest, NoNumberSharesAPixelWithWhatStandsBesideIt) {
  struct Screen {
    const char* what;
    std::function<void()> open;
    std::vector<const char*> beside;  // the sources drawn beside the digits
  };
  const Screen screens[] = {
      {"the stock list and the owned count",
       [&] {
         Open(0, 0);
         Facility.list[0].row = 0;
         AddItem(0, Facility.stock[0].item, 88, 0);
         ToPage(1, 2, 1, 0, 1, 1);
       },
       {"text", "signs", "sheet"}},
      {"the buy pad",
       [&] {
         Open(0, 0);
         Facility.list[0].row = 1;
         Facility.cursor[2] = 88;
         ToPage(1, 2, 6, 1, 1, 2);
       },
       {"text", "signs", "sheet"}},
      {"the sale pad",
       [&] {
         AddItem(0, 7, 88, 0);
         Open(0, 0);
         Facility.list[1].row = 0;
         Facility.cursor[2] = 88;
         ToPage(1, 2, 6, 1, 1, 5);
       },
       {"text", "signs", "sheet"}},
      {"the bid pad",
       [&] {
         Open(2, 0);
         Facility.list[0].row = 1;
         Facility.cursor[2] = 46;
         ToPage(1, 2, 6, 1, 1, 3);
       },
       {"text", "signs", "sheet"}},
      {"the bank's pad and balance",
       [&] {
         BankBalance = 88888;
         Open(8, 0);
         Facility.amount = 88888000;
         Facility.cursor[1] = 1;
         ToPage(0, 2, 1, 1, 0, 1);
       },
       {"text", "signs", "sheet"}},
      {"the coin pad",
       [&] {
         Coins = 888888;
         Open(9, 0);
         Facility.amount = 888888;
         Facility.cursor[1] = 1;
         ToPage(1, 2, 0, 1, 0, 1);
       },
       {"text", "signs", "sheet"}},
      {"the prize list and the coins",
       [&] {
         Coins = 888888;
         Open(9, 0);
         ToPage(0, 0, 1, 2, 0, 3);
         Facility.list[0].row = 2;
       },
       {"text", "signs", "sheet"}},
      {"the runner list and the coins",
       [&] {
         Coins = 888888;
         Open(10, 0);
         for (int i = 0; i < kRacePlaces; ++i)
           std::snprintf(KindMonsterData[i].name, sizeof KindMonsterData[i].name, "가나다라마바사아");
         // The first runner so weak that its odds take all three digits before the point.
         Race.strength[0] = -100;
         ComputeRaceOdds();
         ASSERT_GE(Race.odds[0], 1000);
         ToPage(0, 2, 1, 0, 0, 1);
       },
       {"text", "signs"}},
      {"the bet pad",
       [&] {
         Coins = 888888;
         Open(10, 0);
         Facility.cursor[2] = 888;
         ToPage(0, 0, 6, 1, 0, 2);
       },
       {"text", "signs", "sheet"}},
      {"the equipment comparison",
       [&] {
         ScenarioVars[0] = 1;
         for (int c = 0; c < 3; ++c) {
           CharacterTable[c].stats.strength = CharacterTable[c].stats.durability = CharacterTable[c].stats.magic = 888;
         }
         Open(1, 0);
         Facility.list[0].row = 0;
         ToPage(1, 2, 1, 1, 1, 1);
       },
       {"text", "signs", "sheet", "portraits"}},
      {"the equipment comparison of eight members, its second column beside the first",
       [&] {
         ScenarioVars[0] = 1;
         for (int c = 0; c < kRosterSlots; ++c) {
           CharacterRecord& r = CharacterTable[c];
           r.present = 1;
           r.stats.level = 5;
           r.stats.strength = r.stats.durability = r.stats.magic = 888;
           for (int16_t& e : r.equipment) e = -1;
           Roster[c] = {1, static_cast<uint32_t>(c), -1};
         }
         Open(1, 0);
         Facility.list[0].row = 0;
         ToPage(1, 2, 1, 1, 1, 1);
       },
       {"text", "signs", "sheet", "portraits"}},
      {"the inn's slot cards",
       [&] {
         SaveHeader& h = SaveHeaderTable[0];
         for (int k = 0; k < 5; ++k) {
           h.levels[k] = 88;
           h.hp[k] = h.maxHp[k] = h.sp[k] = h.maxSp[k] = 888;
         }
         h.hp[1] = 887;
         StartFacility(3, 0);
         ASSERT_TRUE(FramesUntilStep(5));
         Facility.cursor[2] = 0;
         ToPage(1, 2, 1, 1, 1, 2);
       },
       {"text", "signs", "sheet", "portraits"}},
  };
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.what);
    ResetFacility();
    std::memset(ItemBag, 0, sizeof ItemBag);
    s.open();
    if (HasFatalFailure()) return;
    for (const char* b : s.beside) EXPECT_EQ(Overlap("digits", b), "") << "the digits and the " << b;
    for (MonsterData& d : KindMonsterData) d = {};
  }
}

// The amount pads' digit frame, at every digit of an amount of eights: none of its pixels is a
// pixel of a digit, and it runs round the digit under it, above and below. The frame's pixels
// are those that change with its phase; the digits' those that the digit glyphs draw with the
// frame at another digit.
TEST_F(NumberRoomTest, TheDigitFrameRunsRoundTheDigitNotOverIt) {
  struct Pad {
    const char* what;
    int type, topDigit;
    std::function<void()> toPad;
  };
  const Pad pads[] = {
      {"the bank's deposit pad", 8, 4,
       [&] {
         Facility.amount = 88888000;
         ToPage(0, 2, 1, 1, 0, 1);
       }},
      {"the coin pad", 9, 5,
       [&] {
         Facility.amount = 888888;
         ToPage(1, 2, 0, 1, 0, 1);
       }},
  };
  for (const Pad& pad : pads) {
    SCOPED_TRACE(pad.what);
    ResetFacility();
    Open(pad.type, 0);
    Facility.cursor[1] = 0;
    pad.toPad();
    if (HasFatalFailure()) return;
    const FacilityPanel& p = Facility.panel[6 - (pad.type == 8 ? 1 : 0)];
    for (int d = 0; d <= pad.topDigit; ++d) {
      SCOPED_TRACE(d);
      Facility.cursor[1] = static_cast<int16_t>(d < 2 ? 4 : 0);
      const std::vector<bool> digits = DrawnBy("digits");
      Facility.cursor[1] = static_cast<int16_t>(d);
      FieldState.frameCounter = 3;
      const std::vector<uint32_t> one = Render();
      FieldState.frameCounter = 28;
      const std::vector<uint32_t> other = Render();
      int shared = 0, above = 0, below = 0;
      const int left = 32 + p.x + (pad.type == 8 ? 79 : 115) + (4 - d) * 12, top = 16 + p.y + 10;
      for (size_t i = 0; i < digits.size(); ++i) {
        if (one[i] == other[i]) continue;
        const int x = static_cast<int>(i % 640), y = static_cast<int>(i / 640);
        shared += digits[i];
        if (x > left && x < left + 13) above += y == top, below += y == top + 23;
      }
      EXPECT_EQ(shared, 0) << "frame pixels on the digits";
      EXPECT_GT(above, 8);
      EXPECT_GT(below, 8);
    }
  }
}

}  // namespace
}  // namespace kt
