#include "maps/field_mode.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/input.h"
#include "game/settings.h"
#include "game/transitions.h"
#include "maps/event_map.h"
#include "platform/headless/headless.h"
#include "tests/support/msa_writer.h"
#include "tests/support/temp_folder.h"

namespace {

class FieldModeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(kt::test::StartSpriteSystem(), 1); }
  void TearDown() override {
    kt::FreeEventMap();
    kt::HeldInput = {};
    kt::SetFieldModeState(0);
    kt::test::StopSpriteSystem();
  }
  kt::test::TempGameFolder folder;
};

TEST_F(FieldModeTest, TeardownNamesTheNextModeByTheRequestsKind) {
  const int expected[] = {6, 3, 5, 2, 11, -1, -1, -1};
  for (int kind = 0; kind < 8; ++kind) {
    SCOPED_TRACE(kind);
    kt::TransitionRequest.kind = static_cast<uint32_t>(kind);
    kt::SetFieldModeState(2);
    EXPECT_EQ(kt::RunFieldMode(), expected[kind]);
  }
}

TEST_F(FieldModeTest, AHeldKeyRepeatsOnItsFirstFrameThenAfterTheDelay) {
  const struct {
    uint32_t keyWait;
    std::vector<uint32_t> flags;
  } cases[] = {
      {0, {1, 0, 0, 1, 1, 1}},
      {1, {1, 0, 0, 0, 0, 1, 1, 1}},
      {2, {1, 0, 0, 0, 0, 0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyWait);
    kt::SettingsBlock.KeyWait = c.keyWait;
    kt::HeldInput = {};
    kt::UpdateKeyRepeat();
    kt::HeldInput.field[kt::kInputLeft] = 1;
    std::vector<uint32_t> seen;
    for (size_t i = 0; i < c.flags.size(); ++i) {
      kt::UpdateKeyRepeat();
      seen.push_back(kt::KeyRepeat[kt::kInputLeft]);
    }
    EXPECT_EQ(seen, c.flags);
    kt::HeldInput = {};
    kt::UpdateKeyRepeat();
    EXPECT_EQ(kt::KeyRepeat[kt::kInputLeft], 0u);
  }
}

TEST_F(FieldModeTest, AFrameRunsOnlyOnAPassPastItsTimeAcrossTheClocksWrap) {
  kt::SetFieldFrameRate(30);
  kt::SetFieldSubState(8);
  for (uint32_t start : {1000u, 0xFFFFFFF0u}) {
    platform::headless::SetTime(start);
    kt::FieldPacing.next = start;
    kt::FieldPacing.divisor = 1;
    const uint32_t before = kt::FieldFrameCounter;
    kt::FieldFrame();  // not past: nothing
    EXPECT_EQ(kt::FieldFrameCounter, before);
    platform::headless::AdvanceTime(1);
    kt::FieldFrame();
    EXPECT_EQ(kt::FieldFrameCounter, before + 1);
    EXPECT_EQ(kt::FieldPacing.next, start + 1 + 33);
    platform::headless::AdvanceTime(33);
    kt::FieldFrame();
    EXPECT_EQ(kt::FieldFrameCounter, before + 1);
    platform::headless::AdvanceTime(1);
    kt::FieldFrame();
    EXPECT_EQ(kt::FieldFrameCounter, before + 2);
  }
  kt::SetFieldFrameRate(0);
  EXPECT_EQ(kt::FieldPacing.period, 33u);
  kt::SetFieldFrameRate(60);
  EXPECT_EQ(kt::FieldPacing.period, 16u);
  kt::SetFieldFrameRate(30);
  kt::SetFieldSubState(0);
}

TEST_F(FieldModeTest, AFrameWithTheExitFlagDoesNoWork) {
  kt::SetFieldSubState(8);
  kt::FieldExitFlag = 1;
  platform::headless::SetTime(5000);
  kt::FieldPacing.next = 4000;
  kt::FieldPacing.drawCounter = 7;
  kt::FieldFrame();
  EXPECT_EQ(kt::FieldPacing.drawCounter, 7u);
  EXPECT_EQ(kt::GetFieldSubState(), 8);
  kt::FieldExitFlag = 0;
  kt::SetFieldSubState(0);
}

}  // namespace
