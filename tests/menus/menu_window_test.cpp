/*
 * Checks the machinery the menu windows share: which menu is current, how menus stack, open and
 * close, and what goes with them, such as the dim, the frozen backdrop, the window frames and the
 * loading of pictures. OpenMenu files the previous menu in MenuStack, CloseMenu returns to it, and
 * UpdateMenus, called once a frame, moves openings, closings and fades along. These records are
 * globals, so the fixture clears them before a test. Many cases write them directly to stage a
 * moment that would otherwise take a run of inputs. The drawing tests add a display and compare
 * pixels or stored pictures.
 */
#include "menus/menu_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/anime.h"
#include "engine/blit.h"
#include "engine/digit_font.h"
#include "engine/font.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/shell.h"
#include "engine/sprite.h"
#include "engine/text.h"
#include "game/settings.h"
#include "magic/screen_tint.h"
#include "menus/life_bars.h"
#include "menus/tab_set.h"
#include "platform/headless/headless.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/msa_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/picture.h"
#include "tests/support/temp_folder.h"

namespace kt {
namespace {

using test::Bytes;
using test::Rgb;

// The three channels of the screen tint, 100 being undimmed. The defaulted comparison lets
// EXPECT_EQ compare a whole tint at once.
struct Tint {
  int r, g, b;
  bool operator==(const Tint&) const = default;
};

Tint CurrentTint() {
  Tint t{};
  GetScreenTint(&t.r, &t.g, &t.b);
  return t;
}

// Copies the whole array, unused entries included, so a comparison also finds a value left behind
// above the depth.
std::vector<int> StackEntries() { return {std::begin(MenuStack.stack), std::end(MenuStack.stack)}; }

// An 8-bit picture of the given size with every pixel at index 1.
Bytes PlainBmp(int w, int h) {
  // Index 1 and not 0, which the frame sheet below uses for its transparent holes.
  return test::MakeBmp8(w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h, 1), {{0, 0, 0}, {200, 100, 50}});
}

// The menu sheet's window frame: each 8 x 8 tile in its own colour, the halves that close a short
// edge in another, a transparent 2 x 2 hole at each corner's inner corner.
Bytes FrameSheetBmp() {
  const int w = 32, h = 176;
  std::vector<uint8_t> px(static_cast<size_t>(w) * h, 0);
  // Overwrites what is there, so later calls win over earlier ones.
  auto fill = [&](int x, int y, int fw, int fh, uint8_t index) {
    for (int j = y; j < y + fh; ++j)
      for (int i = x; i < x + fw; ++i) px[static_cast<size_t>(j) * w + i] = index;
  };
  fill(0, 144, 8, 8, 1);
  // The top edge's tile is split into a left and a right half of 4 pixels with different indices,
  // so a test can tell which half closes a short edge.
  fill(8, 144, 4, 8, 2);
  fill(12, 144, 4, 8, 3);
  fill(16, 144, 8, 8, 4);
  fill(0, 152, 8, 4, 5);
  fill(0, 156, 8, 4, 6);
  fill(16, 152, 8, 4, 7);
  fill(16, 156, 8, 4, 8);
  fill(0, 160, 8, 8, 9);
  fill(8, 160, 4, 8, 10);
  fill(12, 160, 4, 8, 11);
  fill(16, 160, 8, 8, 12);
  // The holes are cut last; filled before the corner tiles they would be painted over.
  fill(6, 150, 2, 2, 0);
  fill(16, 150, 2, 2, 0);
  fill(6, 160, 2, 2, 0);
  fill(16, 160, 2, 2, 0);
  std::vector<Rgb> palette(16);
  // Thirteen colours for the indices 0 to 12; the other three palette entries stay at their
  // default.
  const Rgb colours[13] = {{0, 0, 0},     {255, 0, 0},   {255, 128, 0}, {255, 255, 0}, {0, 255, 0},
                           {0, 255, 255}, {0, 128, 255}, {0, 0, 255},   {128, 0, 255}, {255, 0, 255},
                           {255, 255, 255}, {128, 128, 128}, {128, 64, 0}};
  std::copy(std::begin(colours), std::end(colours), palette.begin());
  return test::MakeBmp8(w, h, px, palette);
}

// "dmoji.bmp": the small font, every glyph a diagonal of ink (index 10).
Bytes SmallFontBmp() {
  // 64 glyph cells of 8 pixels stand in one row and start at x 88.
  const int w = 88 + 8 * 64, h = 8;
  std::vector<uint8_t> px(static_cast<size_t>(w) * h, 0);
  for (int g = 0; g < 64; ++g)
    for (int k = 0; k < 6; ++k) px[static_cast<size_t>(k) * w + 88 + 8 * g + k] = 10;
  std::vector<Rgb> palette(16, Rgb{0, 0, 0});
  palette[10] = {255, 255, 255};
  return test::MakeBmp8(w, h, px, palette);
}

// "System.msa" over "sys.bmp": two parts, one looping animation.
Bytes SystemMsa() {
  test::MsaWriter msa;
  msa.AddImage("sys.bmp");
  msa.AddPattern({test::MsaPart(8, 8, 0, 0, 0)});
  // The second part is cut from x 8 of the picture, which the loading test later finds as srcX 8
  // in the graphic table.
  msa.AddPattern({test::MsaPart(8, 8, 0, 0, 8)});
  msa.AddAnime({test::MsaShow(0, 2), test::MsaShow(1, 2), test::MsaStop()});
  return msa.Build();
}

class MenuWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CloseAllMenus();
    MenuStack = kMenuStackStart;
    MenuFade = {};
    for (MenuWindowRecord& r : MenuWindow) {
      // Cleared field by field because the record also holds a picture sheet; resetting the whole
      // record would lose its pixels without freeing them.
      r.open = r.shown = r.STATE = 0;
      r.PRM1 = 0;
      r.PRM2 = r.PRM3 = r.PRM4 = r.PRM5 = 0;
    }
    SettingsBlock.EffectSkip = 0;
    SettingsBlock.KeyMode = 3;
    DebugMode = 0;
  }
  void TearDown() override {
    CloseAllMenus();
    // The settings are global and outlive the fixture, so a test that changed them must not pass
    // them on.
    SettingsBlock.EffectSkip = 0;
    SettingsBlock.KeyMode = 3;
    DebugMode = 0;
  }

  // The graphics pack with the menu pictures; entries can be left out or replaced.
  void WritePack(const std::vector<std::string>& without = {}, const Bytes* systemMsa = nullptr) {
    test::PackWriter pack;
    // Skips the names in the without list, which is how a test gets a pack with pictures missing.
    auto add = [&](const std::string& name, const Bytes& data) {
      if (std::find(without.begin(), without.end(), name) == without.end()) pack.AddEntry(name, data);
    };
    // A null pointer selects the intact animation; a test passes its own bytes to have a damaged
    // or oversized one loaded.
    add("System.msa", systemMsa ? *systemMsa : SystemMsa());
    add("sys.bmp", PlainBmp(16, 8));
    add("LifeBar2.bmp", PlainBmp(144, 128));
    add("grp004.bmp", FrameSheetBmp());
    add("cons.bmp", PlainBmp(80, 16));
    add("itmmrk.bmp", PlainBmp(40, 20));
    add("menumark.bmp", PlainBmp(64, 16));
    add("Hdigit.bmp", PlainBmp(160, 32));
    add("dmoji.bmp", SmallFontBmp());
    folder.Write("grpdata.pac", pack.Build());
  }

  test::TempGameFolder folder;
};

// The stack and the dispatch, each case from a fresh stack.
TEST_F(MenuWindowTest, StackCases) {
  struct Case {
    const char* name;
    std::function<void()> run;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"the ring from no menu", [] { OpenMenu(0); },
       [] {
         EXPECT_EQ(MenuStack.current, 0);
         EXPECT_EQ(MenuStack.depth, 0);
         // The entry holds the menu that was current before, here none, so the first open brings
         // the depth from -1 to 0 and stores -1.
         EXPECT_EQ(MenuStack.stack[0], -1);
         EXPECT_EQ(IsMenuActive(), 1);
         EXPECT_EQ(IsMenuWindowOpen(0), 1u);
       }},
      {"a second open while an opening runs",
       [] {
         OpenMenu(0);
         // The field holds the number of the menu that is opening, so 0 is the ring and -1 would
         // mean none.
         MenuStack.opening = 0;
         OpenMenu(4);
       },
       [] {
         EXPECT_EQ(MenuStack.current, 0);
         EXPECT_EQ(MenuStack.depth, 0);
         EXPECT_EQ(IsMenuWindowOpen(4), 0u);
       }},
      {"the current menu again", [] { OpenMenu(0); OpenMenu(0); },
       [] {
         EXPECT_EQ(MenuStack.depth, 0);
         EXPECT_EQ(IsMenuWindowOpen(0), 1u);
       }},
      {"a menu not drawn yet refuses and the ring keeps the input",
       [] {
         OpenMenu(0);
         // Eight refusals in a row must leave no trace: an entry pushed before the refusal would
         // show in the stack or the depth.
         for (int m : {2, 3, 9, 12, 13, 14, 15, 16}) OpenMenu(m);
       },
       [] {
         EXPECT_EQ(MenuStack.current, 0);
         EXPECT_EQ(MenuStack.depth, 0);
         EXPECT_EQ(StackEntries(), std::vector<int>(8, -1));
         for (int m : {2, 3, 9, 12, 13, 14, 15, 16}) EXPECT_EQ(IsMenuWindowOpen(m), 0u) << m;
       }},
      {"the ring turned in closes with the cancel button",
       [] {
         OpenMenu(0);
         // Seventeen updates bring the ring fully in; after the cancel as many again play its
         // close to the end.
         for (int f = 0; f < 17; ++f) UpdateMenus();
         InputRecord held = {}, pressed = {};
         // The cancel button counts as newly pressed and not as held; InputButton gives the field
         // that belongs to it.
         pressed.field[InputButton(2)] = 1;
         UpdateMenuInput(held, pressed);
         for (int f = 0; f < 17; ++f) UpdateMenus();
       },
       [] {
         EXPECT_EQ(MenuStack.current, -1);
         EXPECT_EQ(MenuStack.depth, -1);
         EXPECT_EQ(IsMenuActive(), 0);
         EXPECT_EQ(IsMenuWindowOpen(0), 0u);
       }},
      {"no input while a menu closes",
       [] {
         OpenMenu(0);
         // Stages a close in progress; the input call has to return 0 and leave the ring current.
         MenuStack.closing = 4;
         EXPECT_EQ(UpdateMenuInput(HeldInput, PressedInput), 0);
       },
       [] { EXPECT_EQ(MenuStack.current, 0); }},
      {"the action ring's close keeps it current until its animation ends",
       [] {
         OpenMenu(0);
         // Builds the state of the action ring, menu 11, lying over ring 0: entry 1 names the menu
         // to return to.
         MenuStack.stack[1] = 0;
         MenuStack.depth = 1;
         MenuStack.current = 11;
         MenuWindow[11].open = MenuWindow[11].shown = 1;
         CloseMenu();
         // The depth drops at once, but current stays 11 until the animation ends. Code that reads
         // both during a close finds them out of step.
         EXPECT_EQ(MenuStack.current, 11);
         EXPECT_EQ(MenuStack.depth, 0);
         EXPECT_EQ(MenuStack.closing, 11);
         EXPECT_EQ(IsMenuActive(), 1);
         UpdateMenus();
         EXPECT_EQ(MenuStack.current, 11);
       },
       [] {
         // The bound keeps the test from hanging if the close never ends; the update already made
         // in the run part comes on top of these.
         for (int f = 0; f < 16 && MenuStack.closing != -1; ++f) UpdateMenus();
         EXPECT_EQ(MenuStack.closing, -1);
         EXPECT_EQ(MenuStack.current, 0);
         EXPECT_EQ(MenuWindow[11].shown, 0u);
         EXPECT_EQ(IsMenuWindowOpen(0), 1u);
       }},
      {"with EffectSkip the action ring's close ends in its first frame",
       [] {
         SettingsBlock.EffectSkip = 1;
         MenuStack.stack[1] = 0;
         MenuStack.depth = 1;
         MenuStack.current = 11;
         MenuWindow[0].open = MenuWindow[0].shown = 1;
         MenuWindow[11].open = MenuWindow[11].shown = 1;
         CloseMenu();
         UpdateMenus();
       },
       [] {
         EXPECT_EQ(MenuStack.closing, -1);
         EXPECT_EQ(MenuStack.current, 0);
       }},
      {"close with no current menu", [] { CloseMenu(); },
       [] {
         EXPECT_EQ(MenuStack.current, -1);
         EXPECT_EQ(MenuStack.depth, -1);
       }},
      {"a ninth stack entry is refused",
       [] {
         // The stack has eight entries, so depth 7 is the last index and another push would write
         // past the array.
         MenuStack.depth = 7;
         MenuStack.current = 2;
         OpenMenu(0);
       },
       [] {
         EXPECT_EQ(MenuStack.depth, 7);
         EXPECT_EQ(MenuStack.current, 2);
         EXPECT_EQ(IsMenuWindowOpen(0), 0u);
       }},
      {"a page taken out of the stack",
       [] {
         MenuStack.stack[0] = -1;
         MenuStack.stack[1] = 0;
         MenuStack.stack[2] = 2;
         MenuStack.depth = 2;
         MenuStack.current = 3;
         // Entry 2 names the page, so it becomes -1 and the depth falls from 2 to 1; the current
         // menu, 3, is not in the stack and stays.
         RemoveMenuFromStack(2);
       },
       [] {
         EXPECT_EQ(StackEntries(), (std::vector<int>{-1, 0, -1, -1, -1, -1, -1, -1}));
         EXPECT_EQ(MenuStack.depth, 1);
         EXPECT_EQ(MenuStack.current, 3);
       }},
      {"the item menu's close ends in the dispatcher",
       [] {
         MenuStack.current = 4;
         MenuStack.depth = 0;
         MenuStack.closing = 4;
         MenuWindow[4].shown = 1;
         // Stages the last step of the close: with STATE at all ones, one update takes the menu
         // down and resets its record.
         MenuWindow[4].STATE = 0xFFFFFFFFu;
         MenuWindow[4].PRM1 = 7;
         UpdateMenus();
       },
       [] {
         EXPECT_EQ(MenuStack.closing, -1);
         EXPECT_EQ(MenuWindow[4].shown, 0u);
         EXPECT_EQ(MenuWindow[4].STATE, 0u);
         EXPECT_EQ(MenuWindow[4].PRM1, 0);
         EXPECT_EQ(IsMenuWindowOpen(kLifeBarMenu), 1u);  // the life bars come back
       }},
      {"every menu ends at once, the hot-key frame with them",
       [] {
         OpenMenu(0);
         MenuStack.opening = 0;
         MenuStack.stack[1] = 0;
         MenuStack.depth = 1;
         MenuStack.current = 2;
         MenuWindow[2].open = 1;
         MenuWindow[2].PRM2 = 300;
         MenuStack.hotKeyTarget = 4;
         MenuWindow[17].open = MenuWindow[17].shown = 1;
         MenuCapture.state = 2;
         MenuCapture.copy = static_cast<uint16_t*>(std::calloc(16, 2));
         DimMenuBackground(16);
         UpdateMenus();
         // Two updates are needed: the first value of the dim is 100, the same as no dim, and the
         // second is 97. The 100 found at the end therefore shows a real reset.
         UpdateMenus();
         CloseAllMenus();
         UpdateMenus();  // the dim does not go on
       },
       [] {
         EXPECT_EQ(MenuStack.current, -1);
         EXPECT_EQ(MenuStack.depth, -1);
         EXPECT_EQ(MenuStack.opening, -1);
         EXPECT_EQ(MenuStack.closing, -1);
         EXPECT_EQ(MenuStack.hotKeyTarget, -1);
         EXPECT_EQ(StackEntries(), std::vector<int>(8, -1));
         for (int m : {0, 2, 17}) {
           EXPECT_EQ(MenuWindow[m].open, 0u) << m;
           EXPECT_EQ(MenuWindow[m].shown, 0u) << m;
         }
         EXPECT_EQ(MenuWindow[2].PRM2, 0);
         EXPECT_EQ(MenuCapture.state, 0);
         EXPECT_EQ(MenuCapture.copy, nullptr);
         EXPECT_EQ(CurrentTint(), (Tint{100, 100, 100}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Called by hand because the cases share one test; it also clears settings such as EffectSkip
    // that the case before has changed.
    SetUp();
    c.run();
    c.check();
  }
}

TEST_F(MenuWindowTest, EachFrameCountsSelectsTheMenuArrowAndSlidesAClosingTabStrip) {
  const int32_t frames[1][4] = {{0, 0, 8, 8}};
  ClearCursorShapes(17);
  DefineCursorShape(17, 0, 0, 1, frames, 1);
  // Starts on another shape, so that 17 can come from the update alone.
  CurrentCursorShape = 0;
  const uint32_t counter = MenuFrameCounter;
  UpdateMenus();
  EXPECT_NE(CurrentCursorShape, 17);  // no menu current
  OpenMenu(0);
  TabSetState = 2;
  MenuStack.tabStripOffset = -8;
  std::vector<int> offsets;
  for (int f = 0; f < 6; ++f) {
    UpdateMenus();
    // A closing strip moves 4 pixels a frame, from -8 over -12 and so on, and stops at -24.
    offsets.push_back(MenuStack.tabStripOffset);
  }
  // Set back by hand, as the fixture does not assign this global.
  TabSetState = 0;
  EXPECT_EQ(CurrentCursorShape, 17);
  EXPECT_EQ(offsets, (std::vector<int>{-12, -16, -20, -24, -24, -24}));
  // One update without a menu and six with the ring: the counter runs in both situations.
  EXPECT_EQ(MenuFrameCounter, counter + 7);
  ClearCursorShapes(17);
}

TEST_F(MenuWindowTest, SetMenuWindowKeepsTheValuesGivenAsMinusOne) {
  MenuWindow[3].STATE = 5;
  // Only -1 means keep. Another negative value is stored, as the -2 for PRM5 shows, so -1 itself
  // cannot be set through this call.
  SetMenuWindow(3, 300, -1, 7, -1, -2);
  SetMenuWindow(3, -1, 9, -1, 40000, -1);
  SetMenuWindow(99, 1, 1, 1, 1, 1);  // no such record
  // PRM1 keeps the low 8 bits, 300 - 256 = 44, while PRM4 is signed 16-bit and turns 40000 into
  // -25536.
  EXPECT_EQ(MenuWindow[3].PRM1, 300 & 0xFF);
  EXPECT_EQ(MenuWindow[3].PRM2, 9);
  EXPECT_EQ(MenuWindow[3].PRM3, 7);
  EXPECT_EQ(MenuWindow[3].PRM4, static_cast<int16_t>(40000));
  EXPECT_EQ(MenuWindow[3].PRM5, -2);
  EXPECT_EQ(MenuWindow[3].STATE, 5u);
}

// A fade of n frames applies n + 1 values, for steps 0 to n, so both ends are shown. Step 1 gives
// 100 - 60 / 16, and as 3.75 is cut to 3 the value is 97.
TEST_F(MenuWindowTest, ASixteenFrameDimAppliesSeventeenValuesAndRefusesASecondFade) {
  DimMenuBackground(16);
  std::vector<int> applied;
  for (int f = 0; f < 17; ++f) {
    UpdateMenus();
    applied.push_back(CurrentTint().r);
    EXPECT_EQ(CurrentTint().g, applied.back());
    if (f == 8) {
      // Refused in the middle of the run, and the values that follow must go on as if nothing had
      // been asked.
      EXPECT_EQ(StartBrightnessFade(40, 100, 4), 0);
    }
  }
  // 100 + (40 - 100) * step / 16, truncated toward zero.
  EXPECT_EQ(applied, (std::vector<int>{100, 97, 93, 89, 85, 82, 78, 74, 70, 67, 63, 59, 55, 52, 48, 44, 40}));
  // State 2 is reached together with the last value; from here a new fade is accepted again.
  EXPECT_EQ(MenuFade.state, 2);
  EXPECT_EQ(MenuFade.lastR, 40);
  // As a start value -1 stands for the last value applied, 40, so the picture does not jump. Two
  // frames then give the three values 40, 70 and 100.
  EXPECT_EQ(StartBrightnessFade(-1, 100, 2), 1);  // from the last applied value
  EXPECT_EQ(MenuFade.fromR, 40);
  UpdateMenus();
  UpdateMenus();
  UpdateMenus();
  EXPECT_EQ(CurrentTint(), (Tint{100, 100, 100}));
  // The state returns to 0 one update after the last value, not together with it.
  UpdateMenus();
  EXPECT_EQ(MenuFade.state, 0);
}

TEST_F(MenuWindowTest, WithEffectSkipTheDimIsAtOnceAndTheLifeBarsShow) {
  SettingsBlock.EffectSkip = 1;
  DimMenuBackground(16);
  EXPECT_EQ(CurrentTint(), (Tint{40, 40, 40}));
  // No update has run so far: with EffectSkip the tint is set inside the call and no fade is left
  // running.
  EXPECT_EQ(MenuFade.state, 0);
  EXPECT_EQ(MenuWindow[kLifeBarMenu].open, 1u);
  EXPECT_EQ(MenuWindow[kLifeBarMenu].shown, 1u);
  EXPECT_EQ(MenuWindow[kLifeBarMenu].PRM3, 16);
  UndimMenuBackground(16);
  EXPECT_EQ(CurrentTint(), (Tint{100, 100, 100}));
}

TEST_F(MenuWindowTest, AFadeOfNoFramesAppliesItsEndValue) {
  // With no frames the step cannot be divided by the frame count, so the end value has to be
  // applied directly by the first update.
  EXPECT_EQ(StartBrightnessFade(100, 40, 0), 1);
  UpdateMenus();
  EXPECT_EQ(CurrentTint(), (Tint{40, 40, 40}));
  EXPECT_EQ(MenuFade.state, 2);
}

TEST_F(MenuWindowTest, HotSpotsAndTheMouseAnswerNothingWithAJoystick) {
  ClearMouseRegions();
  SetMenuHotspots();
  int x, y, w, h;
  // Page and region come first, the rectangle is returned as x, y, width and height. Four regions
  // on different pages are sampled, not the whole table.
  EXPECT_EQ(GetMouseRegion(2, 23, &x, &y, &w, &h), 1);
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{324, 354, 276, 100}));
  EXPECT_EQ(GetMouseRegion(4, 15, &x, &y, &w, &h), 1);
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{416, 428, 176, 20}));
  EXPECT_EQ(GetMouseRegion(7, 12, &x, &y, &w, &h), 1);
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{536, 376, 56, 72}));
  EXPECT_EQ(GetMouseRegion(11, 1, &x, &y, &w, &h), 1);
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{112, 400, 64, 16}));

  SetMouseRegionPage(7);
  MouseRegionState.region = 6;
  EXPECT_EQ(GetMenuHotZone(-1), 6);
  SettingsBlock.KeyMode = 1;
  // The region under the pointer is still 6; the key mode alone turns the answer into -1, and the
  // mouse button into 0.
  EXPECT_EQ(GetMenuHotZone(-1), -1);
  EXPECT_EQ(GetMenuMouseButton(3), 0);
}

class MenuSurfaceTest : public MenuWindowTest {
 protected:
  void SetUp() override {
    MenuWindowTest::SetUp();
    ASSERT_EQ(SetupDisplay(nullptr), 1);
  }
  void TearDown() override {
    // Cleared here as well, since a failed ASSERT leaves the test before its own reset and later
    // tests would inherit the failure.
    platform::headless::SetRestoreFails(false);
    MenuWindowTest::TearDown();
    ReleaseDisplay();
  }
  std::vector<uint16_t> Read(Surface* s) {
    SurfaceDesc d = {};
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_EQ(LockSurface(s, &d), 0);
    std::vector<uint16_t> out;
    for (uint32_t y = 0; y < d.dwHeight; ++y) {
      // The pitch is in bytes and may exceed the visible width, so rows are found by bytes and
      // copied without their padding.
      const uint16_t* row = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch);
      out.insert(out.end(), row, row + d.dwWidth);
    }
    UnlockSurface(s);
    return out;
  }
  void Pattern(Surface* s, int seed) {
    SurfaceDesc d = {};
    ASSERT_EQ(LockSurface(s, &d), 0);
    for (uint32_t y = 0; y < d.dwHeight; ++y) {
      uint16_t* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch);
      // The largest value, 639 * 7 + 479 * 13 + seed, stays far below 65536, so two seeds give
      // pictures that differ at every pixel.
      for (uint32_t x = 0; x < d.dwWidth; ++x) row[x] = static_cast<uint16_t>(x * 7 + y * 13 + seed);
    }
    UnlockSurface(s);
  }
};

TEST_F(MenuSurfaceTest, TheCaptureFreezesACopyOfTheSurfaceAndReleasesIt) {
  Surface* s = SystemWorkSurface ? SystemWorkSurface : BackBuffer;
  Pattern(s, 1);
  SetMenuCapture(1);
  // The surface cannot be locked and cannot be restored, so nothing can be copied. The request has
  // to survive in state 1 and be met by a later draw.
  platform::headless::InjectFault(platform::headless::FaultOp::Lock, platform::Result::SurfaceLost);
  platform::headless::SetRestoreFails(true);
  DrawMenuCapture(s);
  EXPECT_EQ(GetMenuCaptureState(), 1);
  platform::headless::SetRestoreFails(false);

  Pattern(s, 2);
  const std::vector<uint16_t> scene = Read(s);
  // Must hold before the comparisons below, which read as many pixels from the copy as the scene
  // has.
  ASSERT_EQ(scene.size(), size_t{640 * 480});
  DrawMenuCapture(s);
  EXPECT_EQ(GetMenuCaptureState(), 2);
  ASSERT_NE(MenuCapture.copy, nullptr);
  EXPECT_TRUE(std::equal(scene.begin(), scene.end(), MenuCapture.copy));
  EXPECT_TRUE(std::equal(scene.begin(), scene.end(), FrozenBackground));

  // Frozen: whatever was drawn, the frozen picture replaces it.
  Pattern(s, 3);
  DrawMenus(s);
  EXPECT_EQ(Read(s), scene);

  SetMenuCapture(0);
  Pattern(s, 4);
  DrawMenuCapture(s);
  EXPECT_EQ(GetMenuCaptureState(), 0);
  EXPECT_EQ(MenuCapture.copy, nullptr);
  // The draw that ends the capture still lays the frozen scene over pattern 4; the live picture
  // shows from the next frame on.
  EXPECT_EQ(Read(s), scene);
  SetMenuCapture(5);  // not a request
  EXPECT_EQ(GetMenuCaptureState(), 0);
}

TEST_F(MenuSurfaceTest, TheWindowInfoPanelShowsOnlyInTheDebugMode) {
  Surface* s = BackBuffer;
  WritePack();
  SPR_InitSpriteSystem(1, "grpdata.pac", BackBuffer);
  FillSurfaceRect(s, 0, 0, 640, 480, 0);
  OpenMenu(0);
  MenuWindow[0].PRM2 = 123;
  DrawWindowInfo(s, 100);
  // With DebugMode at 0 the surface stays black, although a menu is open and has values to print.
  EXPECT_EQ(Read(s), std::vector<uint16_t>(640 * 480, 0));

  auto colours = [&] {
    const std::vector<uint16_t> px = Read(s);
    std::vector<uint16_t> seen;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const uint16_t c = px[y * 640 + x];
        if (c == 0) continue;
        // Checks the place of the panel along the way: a coloured pixel must lie from x 32 on and
        // in the 64 rows from y 100.
        EXPECT_TRUE(x >= 32 && y >= 100 && y < 100 + 64) << x << "," << y;
        if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
      }
    return seen;
  };
  DebugMode = 1;
  DrawWindowInfo(s, 100);
  EXPECT_EQ(colours(), std::vector<uint16_t>{MakeColor(255, 255, 255)});

  CloseAllMenus();
  // Wiped first, or the white text of the earlier panel would be found beside the grey.
  FillSurfaceRect(s, 0, 0, 640, 480, 0);
  DrawWindowInfo(s, 100);
  EXPECT_EQ(colours(), std::vector<uint16_t>{MakeColor(128, 128, 128)});
  SPR_FreeSpriteSystem();
}

// Frames with widths and heights of both kinds and both tones, and a cursor bar, on grey.
TEST_F(MenuSurfaceTest, WindowFramesAndTheCursorBarMatchTheirStoredPicture) {
  WritePack();
  ASSERT_EQ(LoadPackImage("grpdata.pac", "grp004.bmp", &MenuSheet), 1);
  const int w = 160, h = 112;
  std::vector<uint16_t> px(w * h, MakeColor(96, 96, 96));
  // The widths 48 and 52 and the heights 32 and 36 pair an edge made of whole 8-pixel tiles with
  // one that has 4 pixels left over.
  DrawMenuWindowFrame(px.data(), 8, 8, w, h, 48, 32, 128);
  DrawMenuWindowFrame(px.data(), 64, 8, w, h, 52, 36, 128);
  DrawMenuWindowFrame(px.data(), 8, 56, w, h, 48, 36, 64);
  DrawMenuWindowFrame(px.data(), 64, 56, w, h, 52, 32, 64);
  // Fixed before the bar is drawn, so the updates counted by earlier tests have no say in the
  // picture.
  MenuFrameCounter = 10;
  DrawMenuCursorBar(px.data(), 124, 16, w, h, 28, 80);

  // The short edge closes with the half tile: x 64 + 8 * 5 is the right half of the top edge.
  uint16_t colour[256];
  MakeTonedPalette(colour, MenuSheet.palette, 128, 128, 128);
  // The last whole tile covers x 96 to 103, its halves meeting at 100. The added half covers 104
  // to 107, and the corner starts at 64 + 52 - 8 = 108.
  EXPECT_EQ(px[8 * w + 99], colour[2]);
  EXPECT_EQ(px[8 * w + 100], colour[3]);
  EXPECT_EQ(px[8 * w + 104], colour[3]);
  EXPECT_EQ(px[8 * w + 108], colour[4]);
  // The short left edge of the same frame: the tile's upper half, then the half tile.
  EXPECT_EQ(px[27 * w + 64], colour[5]);
  // The left edge runs from y 16 to 35: whole tiles at 16 and 24, the lower half once more at 32,
  // then the corner at 8 + 36 - 8 = 36.
  EXPECT_EQ(px[32 * w + 64], colour[6]);
  EXPECT_EQ(px[35 * w + 64], colour[6]);
  EXPECT_EQ(px[36 * w + 64], colour[9]);
  EXPECT_EQ(px[14 * w + 14], MakeColor(96, 96, 96));  // the corner's hole
  EXPECT_EQ(px[24 * w + 24], MakeColor(96, 96, 96));  // the inside is left alone

  EXPECT_TRUE(test::MatchesStoredPicture(test::PictureFrom16(px.data(), w, w, h),
                                         std::string(KT_SOURCE_DIR) + "/tests/menus/menu_frames.png",
                                         std::string(KT_BINARY_DIR) + "/menu_frames_actual.png"));
  FreeImage(&MenuSheet);
}

TEST_F(MenuSurfaceTest, LoadingPutsEachPictureInItsRecordAndFreeingLeavesNothing) {
  WritePack();
  SPR_InitSpriteSystem(1, "grpdata.pac", BackBuffer);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Leftovers put in on purpose, a listed item and an open menu; loading has to clear both.
    ItemListIds[7] = 99;
    MenuWindow[5].open = 1;
    LoadMenuGraphics();
    EXPECT_EQ(ItemListIds[7], 0);
    EXPECT_EQ(MenuWindow[5].open, 0u);
    EXPECT_EQ(MenuWindow[kLifeBarMenu].sheet.width, 144);
    EXPECT_EQ(MenuSheet.width, 32);
    EXPECT_EQ(ConsPicture.width, 80);
    EXPECT_EQ(ItemMarkPicture.width, 40);
    EXPECT_EQ(MenuMarkPicture.width, 64);
    EXPECT_NE(DigitFont.picture.pixels, nullptr);
    EXPECT_EQ(Animes[kMenuAnimeSlot].animeCount, 1);
    EXPECT_EQ(Animes[kMenuAnimeSlot].firstGraphic, kMenuFirstGraphic);
    // The parts are entered one after another from kMenuFirstGraphic, so the second of the two is
    // the one cut at x 8.
    EXPECT_EQ(GraphicTable[kMenuFirstGraphic + 1].srcX, 8);
    EXPECT_NE(GraphicTable[kMenuFirstGraphic].pixels, nullptr);
    EXPECT_EQ(MenuWindow[kLifeBarMenu].open, 1u);
    EXPECT_EQ(MenuWindow[kLifeBarMenu].shown, 1u);
    // Loading opens the life bars but leaves them at the hidden position, from which the following
    // frames slide them in.
    EXPECT_EQ(MenuWindow[kLifeBarMenu].PRM3, -48);
    // Must release or reuse the first set, and a single free afterwards has to be enough for both
    // loads.
    LoadMenuGraphics();  // a second load in a row keeps one copy of each
    FreeMenuGraphics();
    for (const ImageRecord* p : {&MenuWindow[kLifeBarMenu].sheet, &MenuSheet, &ConsPicture, &ItemMarkPicture,
                                 &MenuMarkPicture, &DigitFont.picture})
      EXPECT_EQ(p->pixels, nullptr);
    EXPECT_EQ(Animes[kMenuAnimeSlot].animeCount, 0);
    EXPECT_EQ(LifeBarBuffer, nullptr);
  }
  SPR_FreeSpriteSystem();
}

TEST_F(MenuSurfaceTest, MissingPicturesOrADamagedAnimationLoadWhatIsThere) {
  SPR_InitSpriteSystem(1, "grpdata.pac", BackBuffer);
  WritePack({"grp004.bmp", "cons.bmp", "System.msa"});
  LoadMenuGraphics();
  EXPECT_EQ(MenuSheet.pixels, nullptr);
  EXPECT_EQ(ConsPicture.pixels, nullptr);
  EXPECT_EQ(MenuWindow[kLifeBarMenu].sheet.width, 144);
  EXPECT_EQ(Animes[kMenuAnimeSlot].animeCount, 0);
  // Filled with 5 instead of 0, so that black pixels drawn by mistake would be noticed too.
  std::vector<uint16_t> px(64 * 64, 5);
  DrawMenuWindowFrame(px.data(), 0, 0, 64, 64, 32, 32, 128);  // no sheet: nothing drawn
  EXPECT_EQ(px, std::vector<uint16_t>(64 * 64, 5));
  FreeMenuGraphics();

  Bytes damaged = SystemMsa();
  // Cuts five bytes off the end. The animation is refused as a whole, while the pictures in the
  // same pack still load.
  damaged.resize(damaged.size() - 5);
  WritePack({}, &damaged);
  LoadMenuGraphics();
  EXPECT_EQ(Animes[kMenuAnimeSlot].animeCount, 0);
  EXPECT_EQ(MenuSheet.width, 32);
  FreeMenuGraphics();

  // Too many parts for the menus' graphics range.
  test::MsaWriter big;
  big.AddImage("sys.bmp");
  // 320 parts exceed the range reserved for the menus; entering them would run into graphics that
  // belong to others, so the count has to stay 0.
  for (int p = 0; p < 320; ++p) big.AddPattern({test::MsaPart(8, 8, 0, 0, 0)});
  big.AddAnime({test::MsaShow(0, 2), test::MsaStop()});
  const Bytes tooBig = big.Build();
  WritePack({}, &tooBig);
  LoadMenuGraphics();
  EXPECT_EQ(Animes[kMenuAnimeSlot].animeCount, 0);
  FreeMenuGraphics();
  SPR_FreeSpriteSystem();
}

// Seven two-byte characters at three a line: lines at y 12, 28 and 44 from x 24, the last
// holding the one left over.
TEST_F(MenuWindowTest, WrappedTextPutsTheGivenNumberOfCharactersOnEachLine) {
  InitFontSystem();
  const int size = 12, rowBytes = GetFontRowBytes(size);
  auto* table = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(rowBytes) * size * kFontGlyphCount, 1));
  // One pixel a glyph makes the characters countable: the number of inked pixels in a row is the
  // number of characters on that line.
  table[GetGlyphOffset(size, 0xB0A1)] = 0x80;  // one ink pixel at the glyph's top-left
  // Slot 2 is the font number passed to DrawWrappedText below.
  FontContext& ctx = FontContexts[2];
  ctx.glyphs = table;
  ctx.size = size;
  ctx.count = kFontGlyphCount;
  ctx.colour = 0xFFFF;
  ctx.flags = 0;
  const int w = 200, h = 64;
  std::vector<uint16_t> px(w * h, 0);
  DrawWrappedText(px.data(), 500, 500, w, h, 3, 2, "가가가가가가가");
  std::vector<int> rows, firstColumns;
  for (int y = 0; y < h; ++y) {
    int inks = 0;
    for (int x = 0; x < w; ++x)
      if (px[y * w + x]) {
        // Keeps the first inked column of a row, which is where the line starts.
        if (inks++ == 0) firstColumns.push_back(x);
      }
    if (inks) rows.push_back(y * 10 + inks);
  }
  // An entry packs the row and its count as y * 10 + inks: 123 is three characters at y 12, and
  // 441 the one left over at y 44.
  EXPECT_EQ(rows, (std::vector<int>{123, 283, 441}));
  EXPECT_EQ(firstColumns, (std::vector<int>{24, 24, 24}));
  DrawWrappedText(px.data(), 0, 0, w, h, 0, 2, "가");  // no characters a line: nothing
  FreeFonts();
}

}  // namespace
}  // namespace kt
