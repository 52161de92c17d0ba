/*
 * Plays whole facility visits frame by frame through RunFacility and checks the global Facility
 * record, along with the field fade, sub state and mouse regions that a visit changes. After
 * opening, a visit sets up its hot zones in step 1, fades in during step 2, moves its panels in
 * step 4, waits on the menu in step 5, fades out in step 3 and closes from step 6. Other tests
 * call single parts directly, such as the panel animation, the list clamping and the stock lists.
 * The state is global, so the fixture resets it around each test.
 */
#include "frontend/facility.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/input.h"
#include "engine/mouse.h"
#include "frontend/house.h"
#include "game/event_ops.h"
#include "game/items.h"
#include "game/settings.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/temp_folder.h"

namespace kt {
namespace {

class FacilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These globals outlive a test, so a visit or setting left by the previous one would change
    // the frame counts below. EffectSkip 0 means full-length animations; tests that want short
    // ones set it to 1 themselves.
    ResetFacility();
    SettingsBlock.EffectSkip = 0;
    SettingsBlock.KeyMode = 1;
    ScenarioVars[10] = 0;
    FieldFade = {};
    SetFieldSubState(0);
    ClearInputRecord(&PressedInput);
    for (uint32_t& r : FieldState.KeyRepeat) r = 0;
  }
  void TearDown() override {
    // EffectSkip and ScenarioVars[10] are put back as well because both change the length of the
    // fades, also for whatever test runs next.
    ResetFacility();
    SettingsBlock.EffectSkip = 0;
    ScenarioVars[10] = 0;
  }
  // One frame with the cancel button pressed: the inn's menu leaves.
  void CancelFrame() {
    PressedInput.field[InputButton(2)] = 1;
    RunFacility();
    // The press must last one frame only. Left set, it would count as a cancel in the frames that
    // follow too.
    ClearInputRecord(&PressedInput);
  }
  // Runs a visit to its close, leaving the menu at once; the frames run.
  int RunVisit(int limit = 200) {
    // Returns the number of frames before the closing one, or limit when the visit never closed,
    // which is why callers check for less than 200.
    int n = 0;
    for (; n < limit; ++n) {
      if (Facility.step == 5) {
        CancelFrame();
      } else if (RunFacility()) {
        break;
      }
    }
    return n;
  }
  // Runs frames until the step changes; the frames run.
  int RunStep(int limit = 200) {
    const int step = Facility.step;
    int n = 0;
    // The frame that changes the step is counted too. A step that never ends returns limit instead
    // of hanging the test.
    while (Facility.step == step && n < limit) {
      RunFacility();
      ++n;
    }
    return n;
  }
  // Built before SetUp and destroyed after TearDown, so the folder is there for the whole test.
  test::TempGameFolder folder_;
};

// Follows a save point through each step at full length. The field's sub state goes 1, 2, 1, 0 and
// the draw mode 0, 1, 2, 1: the value 2 covers the panels and the menu, and the 1 on either side
// covers the fades.
TEST_F(FacilityTest, SavePointOpensFadesRunsAndCloses) {
  StartFacility(3, 2);
  EXPECT_EQ(GetFieldSubState(), 1);
  EXPECT_EQ(GetFacilityDrawMode(), 0);
  EXPECT_EQ(RunFacility(), 0);  // open
  EXPECT_EQ(Facility.step, 1);
  EXPECT_EQ(Facility.grabBackground, 1);
  EXPECT_EQ(Facility.work.width, 576);
  EXPECT_EQ(Facility.background.height, 448);
  EXPECT_EQ(GetFacilityDrawMode(), 1);
  EXPECT_EQ(RunFacility(), 0);  // hot zones
  EXPECT_EQ(Facility.step, 2);

  RunFacility();
  EXPECT_EQ(FieldFade.targetR, 48);
  EXPECT_EQ(FieldFade.targetB, 48);
  EXPECT_EQ(FieldFade.frames, 8);
  FieldFade.frames = 99;  // a second fade would set it again
  // One frame of the fade has run above, so the 1 added here makes the whole fade in 8 frames.
  EXPECT_EQ(RunStep() + 1, 8);
  EXPECT_EQ(FieldFade.frames, 99);
  EXPECT_EQ(Facility.step, 4);
  EXPECT_EQ(GetFieldSubState(), 2);
  EXPECT_EQ(GetFacilityDrawMode(), 2);
  // Panel states are 0 closed, 1 opening, 2 closing and 3 open. Panel 2 is the gold, which the
  // town inn (variant 0) opens and the save point does not.
  for (int i = 0; i < kFacilityPanels; ++i)
    EXPECT_EQ(Facility.panel[i].state, (i == 0 || i == 3 || i == 4) ? 1 : 0) << i;  // no gold

  EXPECT_EQ(RunStep(), 9);
  EXPECT_EQ(Facility.step, 5);
  EXPECT_EQ(Facility.panel[0].state, 3);
  EXPECT_EQ(GetFacilityDrawMode(), 2);

  RunFacility();  // the menu waits
  EXPECT_EQ(Facility.step, 5);
  CancelFrame();
  EXPECT_EQ(Facility.step, 4);
  EXPECT_EQ(Facility.panel[3].state, 2);
  RunStep();
  EXPECT_EQ(Facility.step, 3);
  SetMouseRegionPage(3);
  EXPECT_EQ(RunStep(), 8);
  EXPECT_EQ(GetFieldSubState(), 1);
  EXPECT_EQ(Facility.step, 6);
  EXPECT_EQ(GetFacilityDrawMode(), 1);
  EXPECT_EQ(RunFacility(), 1);
  EXPECT_EQ(GetFieldSubState(), 0);
  EXPECT_EQ(Facility.active, 0);
  EXPECT_EQ(Facility.work.pixels, nullptr);
  EXPECT_EQ(Facility.step, 0);
  // A closed facility answers 0 again, so the caller sees the 1 on the closing frame alone.
  EXPECT_EQ(RunFacility(), 0);
}

// The skip shortens the fade in from 8 frames to 1 and the opening of the panels from 9 to 2. The
// order of the steps stays the same.
TEST_F(FacilityTest, EffectSkipEndsTheFadeAndEachAnimationInOneFrame) {
  SettingsBlock.EffectSkip = 1;
  StartFacility(3, 0);
  RunFacility();
  RunFacility();
  EXPECT_EQ(RunStep(), 1);  // fade in
  EXPECT_EQ(FieldFade.frames, 1);
  EXPECT_EQ(Facility.panel[2].state, 1);  // the town inn shows the gold
  EXPECT_EQ(RunStep(), 2);  // counted up, then still
  CancelFrame();
  RunStep();
  EXPECT_EQ(Facility.step, 3);
  EXPECT_EQ(RunStep(), 1);
  EXPECT_EQ(Facility.step, 6);
}

TEST_F(FacilityTest, AfterANightTheFadeOutTakesSixtyFramesToBlack) {
  SettingsBlock.EffectSkip = 1;
  StartFacility(3, 0);
  // The cast to void gives both arms of the conditional the same type, since CancelFrame returns
  // nothing.
  for (int n = 0; n < 100 && Facility.step != 3; ++n) Facility.step == 5 ? CancelFrame() : (void)RunFacility();
  ASSERT_EQ(Facility.step, 3);
  // Set after step 3 is reached but before its first frame, because that frame picks the colour
  // and length of the fade. EffectSkip is on, yet the night still gets its slow fade: the counter
  // stands at 7 after this frame and 7 more end the step.
  ScenarioVars[10] = 1;
  RunFacility();
  EXPECT_EQ(FieldFade.targetR, 0);
  EXPECT_EQ(FieldFade.frames, 60);
  EXPECT_EQ(Facility.fade, 7);
  EXPECT_EQ(RunStep(), 7);
  EXPECT_EQ(Facility.step, 6);
}

TEST_F(FacilityTest, AfterTheVisitTheMenusHaveTheirRegionsBack) {
  SettingsBlock.EffectSkip = 1;
  ClearMouseRegions();
  // A marker that the visit has to wipe out. Afterwards region 0 of page 1 is gone while pages 2
  // and 4 hold regions, so the table was laid out afresh and not just added to.
  SetMouseRegion(1, 0, 0, 0, 10, 10, 1);
  StartFacility(3, 2);
  EXPECT_LT(RunVisit(), 200);
  int x = 0, y = 0, w = 0, h = 0;
  EXPECT_EQ(GetMouseRegion(1, 0, &x, &y, &w, &h), 0);
  EXPECT_NE(GetMouseRegion(2, 8, &x, &y, &w, &h), 0);
  EXPECT_EQ(x, 48);
  EXPECT_NE(GetMouseRegion(4, 0, &x, &y, &w, &h), 0);
  EXPECT_EQ(y, 216);
}

// Two calls show the order. The first takes panel 3 from count 1 to 0 and leaves panel 5 alone;
// the second marks panel 3 closed and moves panel 5 to 1 in the same pass. Both return 4, the
// number of the step in which panels move.
TEST_F(FacilityTest, PanelsOpenOnceTheClosingOnesHaveClosed) {
  Facility.type = 3;
  Facility.panel[0].state = 3;
  Facility.panel[3] = {};
  Facility.panel[3].state = 2;
  Facility.panel[3].openCount = 1;
  Facility.panel[5] = {};
  Facility.panel[5].state = 1;
  EXPECT_EQ(AnimateFacilityPanels(), 4);
  EXPECT_EQ(Facility.panel[3].openCount, 0);
  EXPECT_EQ(Facility.panel[5].openCount, 0) << "nothing opens while a panel closes";
  EXPECT_EQ(AnimateFacilityPanels(), 4) << "the closed panel lets the opening start";
  EXPECT_EQ(Facility.panel[3].state, 0);
  EXPECT_EQ(Facility.panel[5].openCount, 1);
}

// The single frame must undo what StartFacility set up: the sub state goes back to 0 and no
// picture is left allocated.
TEST_F(FacilityTest, ATypeWithoutLogicEndsInItsFirstFrame) {
  for (int type : {4, 5, 12, 255}) {
    SCOPED_TRACE(type);
    StartFacility(type, 1);
    EXPECT_EQ(RunFacility(), 1);
    EXPECT_EQ(GetFieldSubState(), 0);
    EXPECT_EQ(Facility.active, 0);
    EXPECT_EQ(Facility.sheet.pixels, nullptr);
    EXPECT_EQ(Facility.work.pixels, nullptr);
  }
}

TEST_F(FacilityTest, FiftyVisitsHoldOnlyOneBackground) {
  SettingsBlock.EffectSkip = 1;
  for (int visit = 0; visit < 50; ++visit) {
    // Takes variants 0, 1 and 2 in turn, so each open also meets the background left by a
    // different variant.
    StartFacility(3, visit % 3);
    ASSERT_LT(RunVisit(), 200);
  }
  EXPECT_NE(Facility.background.pixels, nullptr);  // kept for the next open, freed by it
}

TEST_F(FacilityTest, OpenWithoutPicturesLaysOutTheShopOverABlankWorkPicture) {
  struct Case {
    int type, variant, shopLayout;
  };
  const Case cases[] = {{0, 3, 1}, {0, 4, 1}, {1, 6, 1}, {2, 0, 1}, {6, 0, 0}, {7, 0, 0},
                        {8, 0, 0}, {9, 0, 0}, {10, 0, 0}, {11, 0, 0}, {4, 0, 0}};
  // OpenFacility is called without StartFacility, so type and variant are set by hand. Types 0, 1
  // and 2 get the shop layout; the others grab the background instead, and the two flags add up to
  // 1. A missing picture is no failure: the result is 1 throughout.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type * 10 + c.variant);
    Facility.type = static_cast<uint8_t>(c.type);
    Facility.variant = static_cast<uint8_t>(c.variant);
    EXPECT_EQ(OpenFacility(), 1);
    EXPECT_EQ(Facility.shopLayout, c.shopLayout);
    EXPECT_EQ(Facility.grabBackground, 1 - c.shopLayout);
    EXPECT_EQ(Facility.face.pixels, nullptr);  // no pack, or a variant past its faces
    if (c.shopLayout) {
      EXPECT_EQ(Facility.work.width, 576);
      EXPECT_EQ(Facility.panel[4].x, 8);
      EXPECT_EQ(Facility.panel[4].y, 308);
      EXPECT_EQ(Facility.panel[4].picture.width, 564);
      EXPECT_EQ(Facility.panel[7].picture.height, 48);
    }
    CloseFacility();
  }
}

// A shop picture of another size is reported by its name and the shop lays out over a blank one.
TEST_F(FacilityTest, AShopPictureOfAnotherSizeIsNamedAndReplacedByABlankOne) {
  test::PackWriter pack;
  pack.AddEntry("shop00b.bmp", test::MakeBmp8(16, 448, std::vector<uint8_t>(16 * 448, 1), {{0, 0, 0}, {200, 0, 0}}));
  folder_.Write("grpdata.pac", pack.Build());
  Facility.type = 0;
  Facility.variant = 0;
  // Capturing has to start before the open, which is when the message is written.
  testing::internal::CaptureStderr();
  EXPECT_EQ(OpenFacility(), 1);
  const std::string reports = testing::internal::GetCapturedStderr();
  EXPECT_NE(reports.find("Facility: the shop picture shop00b.bmp is 16x448, not 576x448\n"), std::string::npos)
      << reports;
  EXPECT_EQ(Facility.work.width, 576);
  EXPECT_EQ(Facility.work.height, 448);
  CloseFacility();
}

TEST_F(FacilityTest, ClampAndScrollTheList) {
  struct Case {
    int count, top, row, reset;
    int wantTop, wantRow;
  };
  const Case cases[] = {
      {5, 0, 7, 0, 0, 4},    // past the end at the top: the last row
      {0, 0, 3, 0, 0, 0},    // an empty list
      {10, 3, 8, 0, 2, 8},   // past the end further down: one row back
      {12, 3, -1, 0, 3, -1}, // no row counts as row 0
      {12, 3, 4, 1, 0, 0},   // reset
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count * 100 + c.row);
    FacilityList& l = Facility.list[0];
    l = {static_cast<int16_t>(c.count), static_cast<int16_t>(c.top), static_cast<int16_t>(c.row), 0, 0};
    ClampFacilityList(0, c.reset);
    EXPECT_EQ(l.top, c.wantTop);
    EXPECT_EQ(l.row, c.wantRow);
  }
  Facility.list[0] = {12, 0, 0, 0, 0};
  // Twelve entries stop at top 3, so nine rows are visible: 12 - 9 = 3. Scrolling by 5 is cut to
  // that, and by -9 from there to 0.
  ScrollFacilityList(0, 5);
  EXPECT_EQ(Facility.list[0].top, 3);
  EXPECT_EQ(Facility.list[0].canScrollUp, 1);
  EXPECT_EQ(Facility.list[0].canScrollDown, 0);
  ScrollFacilityList(0, -9);
  EXPECT_EQ(Facility.list[0].top, 0);
  EXPECT_EQ(Facility.list[0].canScrollDown, 1);
}

// Rows are ordered by item number, here 10, 20, 30, and the gaps at 1, 3 and 4 move behind them.
// Removing row 0 then leaves 20 first.
TEST_F(FacilityTest, SortPutsEmptyRowsLastAndRemoveSortsAgain) {
  Facility.stock[0] = {30, 3};
  Facility.stock[2] = {10, 1};
  Facility.stock[5] = {20, 2};
  SortStockList();
  EXPECT_EQ(Facility.list[0].count, 3);
  EXPECT_EQ(Facility.stock[0].item, 10);
  EXPECT_EQ(Facility.stock[1].value, 2u);
  EXPECT_EQ(Facility.stock[2].item, 30);
  RemoveStockEntry(0);
  EXPECT_EQ(Facility.list[0].count, 2);
  EXPECT_EQ(Facility.stock[0].item, 20);
  RemoveStockEntry(128);  // outside the stock: nothing
  EXPECT_EQ(Facility.list[0].count, 2);
}

TEST_F(FacilityTest, BlacksmithStockHoldsTheForgedItemsOfTheBag) {
  ResetItems();
  for (int id : {5, 170, 301}) AddItem(0, id, 1, 0);
  for (ForgedItem& f : ForgedItemTable) f = {};
  // The stock's value is the index in this table and not the second field: item 170 gets 0
  // although its second field is 1, and 301 gets 2. Item 5 is in the bag but not forged, and 400
  // is forged but not in the bag, so neither is listed.
  ForgedItemTable[0] = {170, 1, 0};
  ForgedItemTable[2] = {301, 2, 0};
  ForgedItemTable[3] = {400, 2, 0};  // not in the bag
  Facility.type = 11;
  BuildStockList();
  EXPECT_EQ(Facility.stock[0].item, 170);
  EXPECT_EQ(Facility.stock[0].value, 0u);
  EXPECT_EQ(Facility.stock[1].item, 301);
  EXPECT_EQ(Facility.stock[1].value, 2u);
  EXPECT_EQ(Facility.limit, 2);
  for (int i = 2; i <= 9; ++i) {
    EXPECT_EQ(Facility.stock[i].item, 0);
    // Index 0 is a real entry, so an empty row needs a value that no entry can have.
    EXPECT_EQ(Facility.stock[i].value, 0xFFFFFFFFu);
  }
  EXPECT_EQ(Facility.list[1].count, 3);
  ResetItems();
}

TEST_F(FacilityTest, QueriesOfTheHouseAndTheRoster) {
  HouseRooms = {};
  for (HouseRoom& r : HouseRooms.rooms) r = {-1, 0};
  HouseRooms.rooms[1] = {0, 2};
  HouseRooms.rooms[4] = {0, 3};
  // Two rooms hold kind 0, at levels 2 and 3. The later room wins, not the sum or the first.
  EXPECT_EQ(GetHouseRoomLevel(0), 3);  // the last one's
  EXPECT_EQ(GetHouseRoomLevel(5), 0);
  HouseRooms = {};
}

}  // namespace
}  // namespace kt
