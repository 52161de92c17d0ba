/*
 * Drives the mouse code through the headless platform's input record: a position and button are
 * set there, a frame is run, and the answers are compared with hand-computed ones. The
 * MouseRegions tests cover hit regions on pages, button presses, directions and grid cells, with
 * At as one frame. The Cursor tests load a picture whose cells have different colours and tell the
 * frame drawn by the pixels of the last image presented. Both groups work on global state, which
 * their fixtures set up before a test and take down after it.
 */
#include "engine/mouse.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/display.h"
#include "engine/input.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/temp_folder.h"

namespace {

class MouseRegions : public ::testing::Test {
 protected:
  // The input layer and MouseState are globals, so what an earlier test left, such as a held
  // button, is cleared before InitInput.
  void SetUp() override {
    platform::headless::ResetInputFaults();
    kt::ShutdownInput();
    kt::MouseState = {};
    ASSERT_EQ(kt::InitInput(3), 1);
    kt::ClearMouseRegions();
  }
  void TearDown() override { kt::ShutdownInput(); }
  // One frame of input mode 3 with the pointer at (x, y).
  void At(int x, int y, bool left = false) {
    platform::headless::Input().mouseX = x;
    platform::headless::Input().mouseY = y;
    platform::headless::Input().mouseLeft = left;
    // Each call is one frame, so two calls with the button held give first a press and then a
    // hold.
    kt::PollMouse();
    kt::UpdateMouseState();
  }
  kt::test::TempGameFolder folder;
};

TEST_F(MouseRegions, TheLowestNumberedRegionOfTheActivePageWins) {
  // Region 5 spans 100 to 149 and region 2 spans 120 to 169 on both axes: (130, 130) lies in both,
  // (110, 110) in region 5 alone.
  kt::SetMouseRegion(0, 5, 100, 100, 50, 50, 9);
  kt::SetMouseRegion(0, 2, 120, 120, 50, 50, 3);
  At(130, 130);
  EXPECT_EQ(kt::GetHoverRegion(-1), 2);
  At(110, 110);
  EXPECT_EQ(kt::GetHoverRegion(-1), 5);
  kt::ClearMouseRegion(0, 2);
  At(130, 130);
  EXPECT_EQ(kt::GetHoverRegion(-1), 5);
}

TEST_F(MouseRegions, PagesSwitch) {
  kt::SetMouseRegion(1, 0, 10, 10, 20, 20, 1);
  kt::SetMouseRegion(0, 7, 10, 10, 20, 20, 1);
  At(15, 15);
  EXPECT_EQ(kt::GetHoverRegion(-1), 7);
  kt::SetMouseRegionPage(1);
  At(15, 15);
  EXPECT_EQ(kt::GetHoverRegion(-1), 0);
  kt::SetMouseRegionPage(48);  // not a page: page 1 stays
  kt::ClearMouseRegionPage(1);
  At(15, 15);
  // Had the call with page 48 switched back to page 0, region 7 would answer here; -1 shows that
  // the cleared page 1 is still active.
  EXPECT_EQ(kt::GetHoverRegion(-1), -1);
  int x, y, w, h;
  EXPECT_EQ(kt::GetMouseRegion(1, 0, &x, &y, &w, &h), 0);
  EXPECT_EQ(x + y + w + h, 60);  // the position stays
  kt::SetMouseRegionPage(0);
  At(15, 15);
  EXPECT_EQ(kt::GetHoverRegion(-1), 7);
}

TEST_F(MouseRegions, APointOnEachEdge) {
  // The last pixel inside is start + size - 1: 100 + 20 - 1 = 119 across and 50 + 10 - 1 = 59
  // down.
  kt::SetMouseRegion(3, 4, 100, 50, 20, 10, 1);
  kt::SetMouseRegionPage(3);
  struct Case {
    int x, y, region;
  } cases[] = {
      {100, 50, 4}, {119, 50, 4}, {100, 59, 4}, {119, 59, 4},   // the four corners inside
      {99, 55, -1}, {120, 55, -1}, {110, 49, -1}, {110, 60, -1},  // one pixel past each edge
  };
  for (const Case& c : cases) {
    At(c.x, c.y);
    EXPECT_EQ(kt::GetHoverRegion(-1), c.region) << c.x << "," << c.y;
  }
}

TEST_F(MouseRegions, ARegionMustEndBeforeTheRightAndBottomEdges) {
  int x, y, w, h;
  // 600 + 40 = 640 reaches the right edge and is refused, while a width of 39 is accepted below. A
  // refused call leaves region 0 undefined, which reads back as 0, so the next attempt starts from
  // the same state.
  kt::SetMouseRegion(0, 0, 600, 0, 40, 10, 1);
  EXPECT_EQ(kt::GetMouseRegionId(0, 0), 0);
  kt::SetMouseRegion(0, 0, 0, 470, 10, 10, 1);
  EXPECT_EQ(kt::GetMouseRegionId(0, 0), 0);
  kt::SetMouseRegion(0, 0, -1, 0, 10, 10, 1);
  EXPECT_EQ(kt::GetMouseRegionId(0, 0), 0);
  kt::SetMouseRegion(48, 0, 0, 0, 10, 10, 1);
  kt::SetMouseRegion(0, 64, 0, 0, 10, 10, 1);
  EXPECT_EQ(kt::GetMouseRegion(0, 64, &x, &y, &w, &h), 0);
  kt::SetMouseRegion(0, 0, 600, 0, 39, 10, 6);
  EXPECT_EQ(kt::GetMouseRegion(0, 0, &x, &y, &w, &h), 6);
  EXPECT_EQ(w, 39);
  At(638, 5);
  EXPECT_EQ(kt::GetHoverRegion(-1), 0);
  At(639, 5);
  EXPECT_EQ(kt::GetHoverRegion(-1), -1);
}

TEST_F(MouseRegions, AClickCountsOnlyInTheFrameOfThePressInsideTheScreen) {
  kt::SetMouseRegion(0, 1, 0, 0, 100, 100, 1);
  At(50, 50, true);
  EXPECT_EQ(kt::GetHoverRegion(3), 1);
  EXPECT_EQ(kt::IsMouseButtonOnScreen(1), 1u);
  At(50, 50, true);
  EXPECT_EQ(kt::GetHoverRegion(3), -1);
  EXPECT_EQ(kt::GetHoverRegion(1), 1);
  // A frame with the button up, so that the next one is a new press.
  At(-10, 50, false);
  At(-10, 50, true);
  // The press itself is reported outside the screen too; the on-screen, region and direction
  // queries turn it down.
  EXPECT_EQ(kt::GetMouseButton(3), 1u);
  EXPECT_EQ(kt::IsMouseButtonOnScreen(3), 0u);
  EXPECT_EQ(kt::GetHoverRegion(3), -1);
  EXPECT_EQ(kt::GetMouseDirection(3), -1);
}

TEST_F(MouseRegions, DirectionAndDistanceFromTheScreenCentre) {
  // Directions go clockwise from 0 for down, through 2 for left and 4 for up, to 6 for right; odd
  // numbers are the diagonals. An offset of 80 by 40 still counts as straight (6), 10 by 10 as
  // diagonal (7), and the centre itself answers 6.
  struct Case {
    int x, y, direction;
  } cases[] = {
      {320, 240, 6}, {320, 300, 0}, {200, 240, 2}, {400, 200, 6}, {330, 250, 7}, {310, 250, 1},
      {310, 230, 3}, {330, 230, 5}, {320, 100, 4}, {300, 280, 0}, {280, 260, 2},
      {319, 240, 2},  // just left of the centre is left
      {318, 240, 2}, {321, 240, 6},
  };
  for (const Case& c : cases) {
    At(c.x, c.y);
    EXPECT_EQ(kt::GetMouseDirection(-1), c.direction) << c.x << "," << c.y;
  }
  At(440, 240);
  EXPECT_EQ(kt::GetMouseDistanceSq(), 14400);
  // Positions off the screen are not clamped: the offsets are -420 and 760, and their squares sum
  // to 754,000, past what 16 bits hold.
  At(-100, 1000);
  EXPECT_EQ(kt::GetMouseDistanceSq(), 420 * 420 + 760 * 760);
  int16_t x, y;
  kt::GetLastMousePos(&x, &y);
  EXPECT_EQ(x, -100);
  EXPECT_EQ(y, 1000);
}

TEST_F(MouseRegions, HoverGridCells) {
  int col = 0, row = 0;
  // Columns repeat every 20 + 4 = 24 pixels. Offset 45 is 21 into column 1, beyond its 20 pixels,
  // so the column is -1 while the row is still found.
  At(10 + 24 + 21, 10 + 5);  // in the gap after the second column
  EXPECT_EQ(kt::GetHoverGridCell(&col, &row, 10, 10, 20, 20, 4, 4, 3, 2), 0);
  EXPECT_EQ(col, -1);
  EXPECT_EQ(row, 0);
  // Offset 67 = 2 x 24 + 19 is the last pixel of column 2, and offset 24 is the first of row 1.
  At(10 + 48 + 19, 10 + 24);
  EXPECT_EQ(kt::GetHoverGridCell(&col, &row, 10, 10, 20, 20, 4, 4, 3, 2), 1);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(row, 1);
  At(10 + 72, 15);  // past the last column
  EXPECT_EQ(kt::GetHoverGridCell(&col, &row, 10, 10, 20, 20, 4, 4, 3, 2), 0);
  // Outside the grid both answers are -1, although y alone would fit row 0.
  EXPECT_EQ(col, -1);
  EXPECT_EQ(row, -1);
  At(69, 39);
  EXPECT_EQ(kt::GetHoverGridCellNoGap(&col, &row, 10, 10, 20, 10, 3, 3), 1);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(row, 2);
  At(70, 39);
  EXPECT_EQ(kt::GetHoverGridCellNoGap(&col, &row, 10, 10, 20, 10, 3, 3), 0);
  EXPECT_EQ(col, -1);
  EXPECT_EQ(row, -1);
}

TEST_F(MouseRegions, MoveCursorToRegionPutsThePointerOnItsBottomLeftPixel) {
  kt::SetMouseRegion(2, 9, 200, 300, 80, 16, 1);
  kt::SetMouseRegionPage(2);
  kt::MoveCursorToRegion(2, 9);
  At(platform::headless::Input().mouseX, platform::headless::Input().mouseY);
  int16_t x, y;
  kt::GetLastMousePos(&x, &y);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 315);
  EXPECT_EQ(kt::GetHoverRegion(-1), 9);
  kt::MoveCursorToRegion(2, 10);  // not defined
  kt::MoveCursorToRegion(2, -1);
  EXPECT_EQ(platform::headless::Input().mouseX, 200);
  EXPECT_EQ(platform::headless::Input().mouseY, 315);
}

// "point.bmp": each 24 x 24 cell (c, r) holds index 1 + 12r + c, its last column index 0.
kt::test::Bytes CursorBmp(int width, int height) {
  // At 288 x 240 there are 12 cells a row and 10 rows, so the indices run from 1 to 120. Cell 4 of
  // row 8 is 1 + 96 + 4 = 101.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[static_cast<size_t>(y) * width + x] = x % 24 == 23 ? 0 : static_cast<uint8_t>(1 + (y / 24) * 12 + x / 24);
  std::vector<kt::test::Rgb> palette(256);
  // Neighbouring indices differ in red by at least 16. The difference has to survive the reduction
  // to 16-bit pixels, or a wrong frame would go unnoticed.
  for (int i = 0; i < 256; ++i)
    palette[i] = {static_cast<uint8_t>((i & 15) * 16), static_cast<uint8_t>((i >> 4) * 32), 128};
  return kt::test::MakeBmp8(width, height, pixels, palette);
}

class Cursor : public ::testing::Test {
 protected:
  void SetUp() override {
    kt::FullScreen = 0;
    ASSERT_EQ(kt::SetupDisplay(nullptr), 1);
    UsePicture(288, 240);
  }
  void TearDown() override {
    kt::FreeCursorShapes();
    kt::ReleaseDisplay();
  }
  void UsePicture(int width, int height) {
    if (width > 0) folder.Write("grpdata.pac", kt::test::PackWriter().AddEntry("point.bmp", CursorBmp(width, height)).Build());
    // DefineCursorShape keeps a shape that exists, so the old ones have to go before the load.
    kt::FreeCursorShapes();
    kt::LoadCursorShapes();
  }
  // Draws the cursor with the pointer at (x, y) on a cleared back buffer and shows the frame.
  const std::vector<uint16_t>& Draw(int x, int y) {
    platform::headless::Input().mouseX = x;
    platform::headless::Input().mouseY = y;
    kt::ClearSurface(kt::BackBuffer);
    kt::DrawCursor(kt::BackBuffer);
    kt::PresentFrame(nullptr, kt::BackBuffer);
    return platform::headless::LastFrame();
  }
  static uint16_t At(const std::vector<uint16_t>& frame, int x, int y) { return frame[y * 640 + x]; }
  // The colour of the cell index of point.bmp that was loaded.
  static uint16_t Colour(int index) { return kt::CursorPicture.palette[index]; }
  kt::test::TempGameFolder folder;
};

TEST_F(Cursor, TheFrameIsDrawnWithItsHotSpotOnThePointer) {
  ASSERT_EQ(kt::CursorPicture.width, 288);
  ASSERT_NE(Colour(1), Colour(2));
  // The top-left corner is 200 - 12 = 188 and 150 - 23 = 127. Index 0 is not drawn, which narrows
  // the 24 columns to 23.
  const auto& frame = Draw(200, 150);  // shape 0: hot spot (12, 23), frame (0, 0)
  int drawn = 0;
  for (int y = 100; y < 180; ++y)
    for (int x = 160; x < 240; ++x) {
      bool inside = x >= 188 && x < 188 + 23 && y >= 127 && y < 127 + 24;  // column 23 is index 0
      EXPECT_EQ(At(frame, x, y), inside ? Colour(1) : 0) << x << "," << y;
      drawn += inside;
    }
  EXPECT_EQ(drawn, 23 * 24);
  ASSERT_EQ(kt::SelectCursorShape(16), 1);  // hot spot (4, 4), frame (96, 192): cell 4 of row 8
  const auto& pointer = Draw(300, 300);
  EXPECT_EQ(At(pointer, 296, 296), Colour(1 + 8 * 12 + 4));
  EXPECT_EQ(At(pointer, 295, 296), 0);
  EXPECT_EQ(At(pointer, 296, 295), 0);
}

TEST_F(Cursor, ShapesAnimateOnceEveryDelayDraws) {
  struct Case {
    int shape, cellRow, firstCell, frames, delay;
  } cases[] = {{0, 0, 0, 6, 4}, {11, 3, 6, 6, 2}, {19, 9, 4, 2, 10}, {18, 9, 6, 1, 4}};
  for (const Case& c : cases) {
    ASSERT_EQ(kt::SelectCursorShape(c.shape), 1);
    const kt::CursorShape& s = kt::CursorShapes[c.shape];
    // Thirty draws take each animated shape past its wrap, which comes after frames x delay draws:
    // 24, 12 and 20.
    for (int n = 0; n < 30; ++n) {
      const auto& frame = Draw(320, 240);
      // Shape 19 holds a frame for 10 draws: draw 15 gives 15 / 10 = 1, and draw 25 gives 2 % 2 =
      // 0, the first frame again.
      int k = (n / c.delay) % c.frames;
      EXPECT_EQ(At(frame, 320 - s.hotX + 5, 240 - s.hotY + 5), Colour(1 + c.cellRow * 12 + c.firstCell + k))
          << "shape " << c.shape << " draw " << n;
    }
  }
}

TEST_F(Cursor, TheCurrentPointerIsUsedAndTheViewClips) {
  platform::headless::Input().mouseX = 100;
  // Polled at x 100, then drawn at 40 without another poll: the drawing has to take the platform's
  // position and not the polled one.
  kt::PollMouse();
  const auto& frame = Draw(40, 20);  // top-left (28, -3); the clip is (32, 16)-(608, 464)
  EXPECT_EQ(At(frame, 32, 16), Colour(1));
  EXPECT_EQ(At(frame, 31, 16), 0);
  EXPECT_EQ(At(frame, 32, 15), 0);
  // Column 608 is the first one outside the clip, so no pixel of this cursor may show.
  const auto& corner = Draw(620, 470);  // top-left (608, 447)
  for (int y = 440; y < 480; ++y)
    for (int x = 600; x < 640; ++x)
      if (x >= 608 || y >= 464) {
        EXPECT_EQ(At(corner, x, y), 0) << x << "," << y;
      }
  kt::SetCursorClipRect(0, 0, 640, 480);
  EXPECT_EQ(At(Draw(620, 470), 620, 469), Colour(1));
}

TEST_F(Cursor, TheFirstDefinitionOfAShapeWins) {
  const int32_t frames[5][4] = {};
  // Hot spot, frame count and delay differ from those loaded for shape 19, so a definition that
  // replaced them would show.
  kt::DefineCursorShape(19, 1, 1, 5, frames, 1);
  EXPECT_EQ(kt::CursorShapes[19].frameCount, 2);
  EXPECT_EQ(kt::CursorShapes[19].delay, 10);
  EXPECT_EQ(kt::CursorShapes[19].hotX, 12);
  kt::ClearCursorShapes(19);
  EXPECT_EQ(kt::SelectCursorShape(19), 0);
  kt::DefineCursorShape(19, 1, 1, 5, frames, 1);
  EXPECT_EQ(kt::CursorShapes[19].frameCount, 5);
  kt::DefineCursorShape(20, 1, 1, 1, frames, 1);
  kt::DefineCursorShape(5, 1, 1, 9, frames, 1);
  EXPECT_EQ(kt::SelectCursorShape(20), 0);
}

TEST_F(Cursor, HiddenOrFreedShapesDrawNothing) {
  kt::SetCursorVisible(0);
  const auto& hidden = Draw(320, 240);
  // (320, 230) is column 12, row 13 of shape 0's frame, a pixel that would be painted were the
  // cursor shown.
  EXPECT_EQ(At(hidden, 320, 230), 0);
  kt::FreeCursorShapes();
  kt::SetCursorVisible(1);
  EXPECT_EQ(kt::SelectCursorShape(0), 0);
  EXPECT_EQ(At(Draw(320, 240), 320, 230), 0);
}

TEST_F(Cursor, FramesBeyondASmallerPictureAreCut) {
  UsePicture(48, 24);  // two cells of row 0
  ASSERT_EQ(kt::CursorPicture.width, 48);
  const auto& frame = Draw(320, 240);  // shape 0 frame 0 fits
  EXPECT_EQ(At(frame, 310, 220), Colour(1));
  ASSERT_EQ(kt::SelectCursorShape(8), 1);  // its frames start at x 144: nothing to draw
  for (int n = 0; n < 12; ++n) {
    const auto& f = Draw(320, 240);
    EXPECT_EQ(At(f, 310, 220), 0);
  }
  ASSERT_EQ(kt::SelectCursorShape(1), 1);  // row 1 lies below the picture
  EXPECT_EQ(At(Draw(320, 240), 310, 220), 0);
}

TEST_F(Cursor, WithoutThePictureTheShapesExistAndDrawNothing) {
  folder.Write("grpdata.pac", kt::test::PackWriter().AddEntry("other.bmp", CursorBmp(24, 24)).Build());
  UsePicture(0, 0);
  EXPECT_EQ(kt::CursorPicture.pixels, nullptr);
  EXPECT_EQ(kt::SelectCursorShape(17), 1);
  EXPECT_EQ(kt::CursorVisible, 1u);
  const auto& frame = Draw(320, 240);
  // ASSERT stops at the first wrong pixel instead of reporting up to 640 x 480 of them.
  for (uint16_t p : frame) ASSERT_EQ(p, 0);
}

}  // namespace
