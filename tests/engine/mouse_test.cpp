#include "engine/mouse.h"

#include <gtest/gtest.h>

#include "engine/input.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "tests/support/temp_folder.h"

namespace {

class MouseRegions : public ::testing::Test {
 protected:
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
    kt::PollMouse();
    kt::UpdateMouseState();
  }
  kt::test::TempGameFolder folder;
};

TEST_F(MouseRegions, TheLowestNumberedRegionOfTheActivePageWins) {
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
  EXPECT_EQ(kt::GetHoverRegion(-1), -1);
  int x, y, w, h;
  EXPECT_EQ(kt::GetMouseRegion(1, 0, &x, &y, &w, &h), 0);
  EXPECT_EQ(x + y + w + h, 60);  // the position stays
  kt::SetMouseRegionPage(0);
  At(15, 15);
  EXPECT_EQ(kt::GetHoverRegion(-1), 7);
}

TEST_F(MouseRegions, APointOnEachEdge) {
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
  At(-10, 50, false);
  At(-10, 50, true);
  EXPECT_EQ(kt::GetMouseButton(3), 1u);
  EXPECT_EQ(kt::IsMouseButtonOnScreen(3), 0u);
  EXPECT_EQ(kt::GetHoverRegion(3), -1);
  EXPECT_EQ(kt::GetMouseDirection(3), -1);
}

TEST_F(MouseRegions, DirectionAndDistanceFromTheScreenCentre) {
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
  At(-100, 1000);
  EXPECT_EQ(kt::GetMouseDistanceSq(), 420 * 420 + 760 * 760);
  int16_t x, y;
  kt::GetLastMousePos(&x, &y);
  EXPECT_EQ(x, -100);
  EXPECT_EQ(y, 1000);
}

TEST_F(MouseRegions, HoverGridCells) {
  int col = 0, row = 0;
  At(10 + 24 + 21, 10 + 5);  // in the gap after the second column
  EXPECT_EQ(kt::GetHoverGridCell(&col, &row, 10, 10, 20, 20, 4, 4, 3, 2), 0);
  EXPECT_EQ(col, -1);
  EXPECT_EQ(row, 0);
  At(10 + 48 + 19, 10 + 24);
  EXPECT_EQ(kt::GetHoverGridCell(&col, &row, 10, 10, 20, 20, 4, 4, 3, 2), 1);
  EXPECT_EQ(col, 2);
  EXPECT_EQ(row, 1);
  At(10 + 72, 15);  // past the last column
  EXPECT_EQ(kt::GetHoverGridCell(&col, &row, 10, 10, 20, 20, 4, 4, 3, 2), 0);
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

}  // namespace
