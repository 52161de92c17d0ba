#include "maps/field_camera.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/maps/walk_fixture.h"

namespace {

using kt::test::WalkFixture;
using Steps = std::vector<std::pair<int, int>>;

int PX() { return 8 * kt::FieldScroll.x + kt::FieldScroll.subX; }
int PY() { return 8 * kt::FieldScroll.y + kt::FieldScroll.subY; }

// The scroll's move in each frame while the camera is busy, at most limit frames.
Steps Track(int limit = 100) {
  Steps steps;
  for (int i = 0; i < limit && kt::IsCameraBusy(); ++i) {
    const int x = PX(), y = PY();
    kt::UpdateCamera();
    steps.push_back({PX() - x, PY() - y});
  }
  return steps;
}

// 64 x 48 cells: the scroll ranges over 0-416 and 0-288 pixels; it starts at (80, 80).
class FieldCameraTest : public ::testing::Test {
 protected:
  void SetUp() override { kt::FieldScroll = {10, 10, 0, 0, 0}; }
  WalkFixture map{64, 48};
};

TEST_F(FieldCameraTest, AMoveWithoutSpeedEasesInAndOut) {
  kt::StartCameraMove(180, 80, 0, kt::kCameraToPoint, 0, nullptr);
  EXPECT_EQ(Track(), (Steps{{4, 0}, {4, 0}, {4, 0}, {4, 0}, {8, 0}, {8, 0}, {12, 0}, {12, 0}, {12, 0}, {12, 0},
                            {8, 0}, {8, 0}, {4, 0}}));
  EXPECT_EQ(kt::IsCameraBusy(), 0);
  EXPECT_EQ(PX(), 180);
  // The fine offsets of the renderer moved with the scroll.
  EXPECT_EQ(kt::FieldRing.fineX, 100);
}

TEST_F(FieldCameraTest, DiagonalMovesTakeEqualStepsAndTheLongerAxisFinishesAlone) {
  const struct {
    int dx, dy, speed;
    Steps steps;
  } cases[] = {
      {40, 16, 8, {{8, 8}, {8, 8}, {8, 0}, {8, 0}, {8, 0}}},
      {12, 8, 12, {{8, 8}, {4, 0}}},
      {-20, -30, 10, {{-10, -10}, {-10, -10}, {0, -10}}},
      {0, 0, 8, {{0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    kt::FieldScroll = {10, 10, 0, 0, 0};
    kt::StartCameraMove(80 + c.dx, 80 + c.dy, 24, kt::kCameraToPoint, c.speed, nullptr);
    EXPECT_EQ(Track(), c.steps);
    EXPECT_EQ(kt::FieldScroll.z, 24);
  }
}

TEST_F(FieldCameraTest, ATargetTheClampedViewCannotReachEndsTheMove) {
  const struct {
    int x, y, speed;
    int endX, endY;
    size_t frames;
  } cases[] = {
      // 4, 4, 4, 4, 8, 8, 12, 12, 12, then 12 of a 16 to the edge; the sub-pixels stay, as the
      // clamp keeps them.
      {-500, 80, 0, 4, 80, 11},
      {80, 1000, 16, 80, 288, 14},   // 13 steps of 16 reach 288, the 14th moves nothing
      {500, 500, 255, 420, 292, 3},  // speed 255 from a script: clamped on both axes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    kt::FieldScroll = {10, 10, 0, 0, 0};
    kt::StartCameraMove(c.x, c.y, 0, kt::kCameraToPoint, c.speed, nullptr);
    const Steps steps = Track();
    EXPECT_EQ(kt::IsCameraBusy(), 0);
    EXPECT_EQ(steps.size(), c.frames);
    EXPECT_EQ(PX(), c.endX);
    EXPECT_EQ(PY(), c.endY);
    EXPECT_GE(kt::FieldScroll.subX, 0);
    EXPECT_LT(kt::FieldScroll.subX, 8);
  }
}

TEST_F(FieldCameraTest, PathTokensStepAtTheirSpeedAndTakeTheNextToken) {
  kt::StartCameraMove(0, 0, 0, kt::kCameraPath, 2, "R4,UL1");
  EXPECT_EQ(Track(16), Steps(16, {2, 0}));
  EXPECT_EQ(kt::FieldCamera.cursor, 3u);
  // The diagonal: a step of 2 pixels on both axes a frame, four frames to a step.
  EXPECT_EQ(Track(), Steps(4, {-2, -2}));
  EXPECT_EQ(kt::FieldCamera.cursor, 0u);
  EXPECT_EQ(kt::FieldCamera.subStep, 0u);

  // Speed 8: a step a frame; a character that is no direction stands its steps.
  kt::StartCameraMove(0, 0, 0, kt::kCameraPath, 8, "D2.X2.U2");
  EXPECT_EQ(Track(), (Steps{{0, 8}, {0, 8}, {0, 0}, {0, 0}, {0, -8}, {0, -8}}));
  // No path keeps the last one.
  kt::StartCameraMove(0, 0, 0, kt::kCameraPath, 8, nullptr);
  EXPECT_EQ(std::string(kt::FieldCamera.path), "D2.X2.U2");
  EXPECT_EQ(Track().size(), 6u);
}

TEST_F(FieldCameraTest, FaultyTokensAreRepeatedEveryFrame) {
  const struct {
    std::string path;
    std::pair<int, int> step;
  } cases[] = {
      {"R1234", {2, 0}},        // four digits: reported, and the view scrolls on
      {"L", {-2, 0}},           // no digit
      {"", {0, 0}},             // an empty path
      {std::string(300, 'D'), {0, 2}},  // cut at 255 letters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 8));
    kt::FieldScroll = {10, 10, 0, 0, 0};
    kt::StartCameraMove(0, 0, 0, kt::kCameraPath, 2, c.path.c_str());
    EXPECT_EQ(Track(20), Steps(20, c.step));
    EXPECT_EQ(kt::FieldCamera.cursor, 0u);
    EXPECT_EQ(kt::IsCameraBusy(), 1);
  }
  // A trailing separator leaves the cursor on the end, reported each frame.
  kt::StartCameraMove(0, 0, 0, kt::kCameraPath, 8, "R1,");
  EXPECT_EQ(Track(5), (Steps{{8, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}));
  EXPECT_EQ(kt::FieldCamera.cursor, 3u);
  // A path at speed 255 folds every step into the half-cells.
  kt::FieldScroll = {10, 10, 0, 0, 0};
  kt::StartCameraMove(0, 0, 0, kt::kCameraPath, 255, "R1,D1");
  EXPECT_EQ(Track(), (Steps{{255, 0}, {0, 215}}));
  EXPECT_EQ((std::vector<int>{kt::FieldScroll.x, kt::FieldScroll.subX, kt::FieldScroll.y, kt::FieldScroll.subY}),
            (std::vector<int>{41, 7, 36, 7}));
}

TEST_F(FieldCameraTest, OtherModesEndAndAResetClearsTheRecord) {
  kt::StartCameraMove(1, 2, 3, 3, 4, "R1");
  kt::UpdateCamera();
  EXPECT_EQ(kt::IsCameraBusy(), 0);
  kt::StartCameraMove(1, 2, 3, kt::kCameraToPoint, 4, "R1");
  EXPECT_EQ(kt::FieldCamera.startDistance, 79u + 78u);
  kt::ResetCamera();
  EXPECT_EQ(kt::IsCameraBusy(), 0);
  EXPECT_EQ(kt::FieldCamera.path[0], 0);
}

}  // namespace
