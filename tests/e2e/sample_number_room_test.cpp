// The sample's pictures leave the room where numbers are drawn beside them: the load window's
// portraits beside the cards' HP and SP, the life bars' gauge frame beside their HP and SP, the
// slot machine's counters inside their boxes, the small digits apart at the shops' advance; and
// the load window's cards and play time drawn with the sample's pictures and their widest values
// keep their numbers clear of what is beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/bmp.h"
#include "engine/digit_font.h"
#include "engine/display.h"
#include "engine/input.h"
#include "frontend/scene.h"
#include "frontend/title.h"
#include "frontend/title_windows.h"
#include "game/game_mode.h"
#include "game/settings.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/system.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/number_room.h"
#include "tests/support/save_writer.h"

namespace kt {
namespace {

class SampleNumberRoom : public SampleGame {
 protected:
  // Pixels of the picture's area (x, y, w, h) that are not the transparent index 0.
  static int Inked(const ImageRecord& p, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h && y < p.height; ++y)
      for (int x = x0; x < x0 + w && x < p.width; ++x) n += p.pixels[static_cast<size_t>(y) * p.width + x] != 0;
    return n;
  }
};

// A card draws the portrait frame (40 x 40) at (X, Y) and HP and SP from (X + 30, Y + 13):
// each frame's columns from 30 on are the numbers'.
TEST_F(SampleNumberRoom, TheLoadWindowsPortraitsLeaveTheCardsNumbersTheirColumns) {
  const std::string game0 = platform::GameFolder();
  platform::SetGameFolder(folder.path());
  for (int c = 0; c < 8; ++c) {
    char name[16];
    std::snprintf(name, sizeof name, "load%02d.bmp", c);
    SCOPED_TRACE(name);
    ImageRecord portrait = {};
    ASSERT_EQ(LoadPackBmp("grpdata.pac", name, &portrait), 1);
    ASSERT_EQ(portrait.width, 160);
    for (int f = 0; f < 4; ++f) {
      EXPECT_GT(Inked(portrait, 40 * f, 0, 30, 40), 0) << "frame " << f;
      EXPECT_EQ(Inked(portrait, 40 * f + 30, 0, 10, 40), 0) << "frame " << f;
    }
    FreeImage(&portrait);
  }
  platform::SetGameFolder(game0);
}

// The strip draws the gauge frame (140 x 32) at (16, 8) and HP and SP from x 153 in rows 22 and
// 32: the frame's columns from 137 on are the numbers'.
TEST_F(SampleNumberRoom, TheLifeBarFrameLeavesTheNumbersTheirColumns) {
  const std::string game0 = platform::GameFolder();
  platform::SetGameFolder(folder.path());
  ImageRecord sheet = {};
  ASSERT_EQ(LoadPackBmp("grpdata.pac", "LifeBar2.bmp", &sheet), 1);
  EXPECT_GT(Inked(sheet, 0, 0, 137, 32), 0);
  EXPECT_EQ(Inked(sheet, 137, 0, 3, 32), 0);
  FreeImage(&sheet);
  platform::SetGameFolder(game0);
}

// The machine draws its counters' 7 digits of 12 x 20 at (452, 194) and (452, 272) of its
// picture: each rectangle is one colour, its box's frame and its label outside it.
TEST_F(SampleNumberRoom, TheSlotMachinesCountersStandInsideTheirBoxes) {
  const std::string game0 = platform::GameFolder();
  platform::SetGameFolder(folder.path());
  ImageRecord machine = {};
  ASSERT_EQ(LoadPackBmp("grpdata.pac", "slot00.bmp", &machine), 1);
  for (int y0 : {194, 272}) {
    SCOPED_TRACE(y0);
    const uint8_t ground = machine.pixels[static_cast<size_t>(y0) * machine.width + 452];
    int other = 0;
    for (int y = y0; y < y0 + 20; ++y)
      for (int x = 452; x < 452 + 7 * 12; ++x) other += machine.pixels[static_cast<size_t>(y) * machine.width + x] != ground;
    EXPECT_EQ(other, 0);
  }
  FreeImage(&machine);
  platform::SetGameFolder(game0);
}

// The shops draw the small digits (10 x 12 cells) 8 pixels apart: each digit and its shadow keep
// to the first 8 columns of its cell, so that neighbouring digits do not run into each other.
TEST_F(SampleNumberRoom, TheSmallDigitsKeepToEightColumnsOfTheirCells) {
  const std::string game0 = platform::GameFolder();
  platform::SetGameFolder(folder.path());
  ImageRecord font = {};
  ASSERT_EQ(LoadPackBmp("grpdata.pac", "Hdigit.bmp", &font), 1);
  for (int d = 0; d < 10; ++d) {
    EXPECT_GT(Inked(font, 10 * d, 20, 8, 12), 0) << d;
    EXPECT_EQ(Inked(font, 10 * d + 8, 20, 2, 12), 0) << d;
  }
  FreeImage(&font);
  platform::SetGameFolder(game0);
}

// The load window over a slot of eight members at level 88 with 888 of 888 HP and SP and a play
// time of 888:58:58: no pixel of the cards' and the play time's numbers is also a pixel of a
// portrait or of a sign beside them.
TEST_F(SampleNumberRoom, TheLoadWindowsNumbersShareNoPixelWithThePortraitsAndSigns) {
  test::SaveSlotDef d;
  d.chapter = 1;
  d.mapByte = 63;
  d.map = 63;
  for (int k = 0; k < 8; ++k) {
    d.members[k] = k;
    d.levels[k] = 88;
    d.hp[k] = d.maxHp[k] = d.sp[k] = d.maxSp[k] = 888;
  }
  d.playTime = 888u * 3600000u + 58u * 60000u + 58u * 1000u;
  d.roster[0] = {1, 0, 0};
  d.party[0] = {1, 0, 0};
  d.records[0].present = 1;
  d.records[0].stats.level = 1;
  d.records[0].fieldSlot = 0;
  folder.Write("tpdata00.kts", test::SaveSlotFile(d));
  ASSERT_EQ(SetupDisplay(nullptr), 1);
  ASSERT_EQ(InitInput(3), 1);
  SettingsBlock.KeyMode = 3;
  SettingsBlock.EffectSkip = 0;
  SetGameMode(2);
  ResetFrontEndScenes();
  InitFontSystem();
  LoadFont(0, 20);
  uint32_t now = 200000;
  auto update = [&] {
    now += 17;
    platform::headless::SetTime(now);
    return RunTitleMode();
  };
  auto press = [&](uint8_t scan) {
    platform::headless::Input().keys[scan] = 0x80;
    update();
    platform::headless::Input().keys[scan] = 0;
    update();
  };
  for (int k = 0; k < 63; ++k) update();
  ASSERT_EQ(SceneState.step, 1);
  press(platform::scan::Down);
  press(platform::scan::Down);
  press(platform::scan::Return);
  ASSERT_EQ(SceneState.step, kLoadStep);
  for (int k = 0; k < 10; ++k) update();
  press(platform::scan::Down);
  ASSERT_EQ(SystemWindow.windowCursor, 0);

  // The party's panel and the play time's below it.
  test::NumberRoom room;
  room.width = 220;
  room.render = [&] {
    update();
    const std::vector<uint16_t>& frame = platform::headless::LastFrame();
    std::vector<uint32_t> area;
    for (int y = 74; y < 316; ++y)
      for (int x = 380; x < 600; ++x) area.push_back(frame[static_cast<size_t>(y) * 640 + x]);
    return area;
  };
  room.layers = {test::PictureAreas("digits", &DigitFont.picture, {{0, 0, 120, 20}, {0, 20, 100, 12}}),
                 test::PictureAreas("signs", &DigitFont.picture, {{120, 0, 400, 20}, {100, 20, 400, 12}})};
  // The portraits are scene pictures 10-17.
  for (int c = 0; c < 8; ++c) room.layers.push_back(test::WholePicture("portraits", &SceneState.pictures[10 + c]));
  for (const char* name : {"signs", "portraits"}) {
    const std::vector<bool> drawn = room.DrawnBy(name);
    EXPECT_GT(std::count(drawn.begin(), drawn.end(), true), 0) << name;
  }
  EXPECT_EQ(room.Overlap("digits", "signs"), "");
  EXPECT_EQ(room.Overlap("digits", "portraits"), "");
  EXPECT_EQ(room.Overlap("signs", "portraits"), "");

  ResetFrontEndScenes();
  FreeFonts();
  ShutdownInput();
  ReleaseDisplay();
  SetGameMode(0);
}

}  // namespace
}  // namespace kt
