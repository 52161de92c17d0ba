// The sample's pictures leave the room where numbers are drawn beside them: the load window's
// portraits beside the cards' HP and SP, the life bars' gauge frame beside their HP and SP.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/bmp.h"
#include "platform/system.h"
#include "tests/e2e/sample_game.h"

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

}  // namespace
}  // namespace kt
