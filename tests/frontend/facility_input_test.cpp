/*
 * Checks the facility's mouse regions and the cursor code that reads them. One half lays out
 * panels by hand, has SetFacilityHotZones turn them into regions, and compares those with fixed
 * numbers and with the drawn row frames. The other half places its own regions, scripts one frame
 * of keys and pointer, and calls UpdateListCursor, UpdateGridCursor or ReadKeypad directly.
 * Regions, Facility, the input record and the settings are globals shared by the tests, so each
 * test sets what it relies on, and a moved pointer counts after PollMouse.
 */
#include "frontend/facility_input.h"

#include <gtest/gtest.h>

#include "engine/mouse.h"
#include "frontend/facility.h"
#include "frontend/facility_draw.h"
#include "tests/frontend/facility_fixture.h"

namespace kt {
namespace {

struct Rect {
  int x, y, w, h;
};

// A missing region comes back as four -1, so a case can expect absence with the same comparisons
// as a position. The literal is returned afresh, so nothing a failed lookup wrote into r can leak
// out.
Rect RegionAt(int page, int index) {
  Rect r{-1, -1, -1, -1};
  if (!GetMouseRegion(page, index, &r.x, &r.y, &r.w, &r.h)) return {-1, -1, -1, -1};
  return r;
}

// The reset comes first because it would otherwise undo the type, variant and panels set here.
// Panel coordinates are relative to the view, not the screen.
void LayOut(int type, int variant) {
  ResetFacility();
  Facility.type = static_cast<uint8_t>(type);
  Facility.variant = static_cast<uint8_t>(variant);
  auto place = [](int i, int x, int y, int w, int h) {
    Facility.panel[i].x = static_cast<int16_t>(x);
    Facility.panel[i].y = static_cast<int16_t>(y);
    Facility.panel[i].w = static_cast<int16_t>(w);
    Facility.panel[i].h = static_cast<int16_t>(h);
  };
  place(3, 8, 60, 128, 92);
  place(5, 8, 60, 328, 240);
  place(6, 344, 60, 224, 188);
}

TEST(FacilityHotZones, RowsPadsAndBoxesByType) {
  struct Case {
    int type, variant, page, index;
    Rect want;
  };
  // Worked through for the first case: panel 3 stands at (8, 60) and is 128 wide. With the view at
  // (32, 16) and an 8 pixel border, x is 8 + 32 + 8 = 48, the third row's y is 60 + 16 + 8 + 2 *
  // 24 = 132, and the width is 128 - 16 = 112.
  const Case cases[] = {
      {3, 0, 1, 2, {48, 132, 112, 24}},    // the third menu row at the town inn
      {3, 2, 1, 2, {-1, -1, -1, -1}},      // two rows at a save point
      {3, 2, 2, 8, {48, 280, 312, 24}},    // the slot list, 9 rows
      {0, 0, 2, 0, {48, 88, 296, 24}},     // a shop's list leaves room for the scroll buttons
      {0, 0, 2, 10, {350, 141, 16, 55}},   // line up
      {8, 0, 2, 6, {214, 114, 40, 70}},    // the bank's digit pad
      {2, 0, 3, 4, {509, 186, 40, 70}},    // the bidding keypad: a tall region 4
      {2, 0, 3, 5, {-1, -1, -1, -1}},      // and no region 5
      {10, 0, 3, 0, {386, 130, 40, 35}},   // the betting keypad sits higher
      {7, 0, 3, 6, {441, 230, 24, 24}},    // the house's rooms are on the screen
      {3, 0, 4, 1, {320, 248, 64, 24}},    // no
      {3, 0, 5, 5, {488, 128, 102, 44}},   // party cell column 1, row 1
  };
  for (const Case& c : cases) {
    // Type, page and index make the number, such as 3102; the variant is left out, so the first
    // two cases share it.
    SCOPED_TRACE(c.type * 1000 + c.page * 100 + c.index);
    // Without this, a region left by the case before could stand where the next one expects none.
    ClearMouseRegions();
    LayOut(c.type, c.variant);
    SetFacilityHotZones();
    const Rect r = RegionAt(c.page, c.index);
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.w, c.want.w);
    EXPECT_EQ(r.h, c.want.h);
  }
  ResetFacility();
}

// The pointer picks the row that the selection frame is drawn round: the frame in the view,
// the region on the screen, where the view stands at (32, 16).
TEST(FacilityHotZones, EachRowRegionCoversItsDrawnFrame) {
  // The offsetY of 4 is the extra gap above the slot list's first row, which the row frame has to
  // be told and the region already includes.
  const struct {
    int page, panel, rows, offsetY;
  } lists[] = {{1, 3, 3, 0}, {2, 5, 9, 4}};
  ClearMouseRegions();
  LayOut(3, 0);
  for (FacilityPanel& p : Facility.panel) p.picture.width = p.w + 4;
  SetFacilityHotZones();
  for (const auto& l : lists)
    for (int i = 0; i < l.rows; ++i) {
      SCOPED_TRACE(l.page * 100 + i);
      FacilityFrame frame = {};
      ASSERT_EQ(GetMenuRowFrame(l.panel, i, {0, l.offsetY, 0, 0}, &frame), 1);
      const Rect r = RegionAt(l.page, i);
      EXPECT_EQ(r.x, frame.x + 32);
      EXPECT_EQ(r.y, frame.y + 16);
      EXPECT_EQ(r.w, frame.w);
      EXPECT_EQ(r.h, frame.h);
    }
  // The widths are made up for the frame calculation, so they are taken back before other tests
  // run.
  for (FacilityPanel& p : Facility.panel) p.picture.width = 0;
  ResetFacility();
}

// Row and grid cursors, the keypad and the main menu on scripted keys and pointer.
class FacilityInputTest : public test::FacilityFixture {
 protected:
  // The fixture's SetUp resets the facility, so the regions and counters come after it. Rows are
  // 24 high from y 100, and indices 9 to 12 are the scroll buttons to their right. Five frames are
  // past the wait that holds back the cursor sound.
  void SetUp() override {
    test::FacilityFixture::SetUp();
    ClearMouseRegions();
    for (int i = 0; i < 9; ++i) SetMouseRegion(2, i, 100, 100 + 24 * i, 200, 24, 1);
    for (int k = 0; k < 4; ++k) SetMouseRegion(2, 9 + k, 310, 100 + 55 * k, 16, 55, 1);
    Facility.stepFrames = Facility.pageFrames = 5;
  }
};

TEST_F(FacilityInputTest, TheListCursorFollowsThePointerTheKeysAndTheScrollButtons) {
  enum Where { kOff, kRow5, kRow1, kRow2, kScroll10 };
  struct Case {
    const char* what;
    int keyMode, start;
    Where where;
    bool click;
    int key;  // -1 none
    int min, max;
    int wantCursor, wantScroll, wantChanged;
  };
  // wantChanged compares the final cursor with the start and ignores scrolling: left asks for -9
  // yet reports 0. In mode 3 the pointer is applied before the key, so with start 3 and the
  // pointer on row 2, down gives 3 again and reports no change.
  const Case cases[] = {
      {"up at min", 1, 0, kOff, false, kUp, 0, 8, 0, -1, 0},
      {"down at max", 1, 8, kOff, false, kDown, 0, 8, 8, 1, 0},
      {"left", 1, 3, kOff, false, kLeft, 0, 8, 3, -9, 0},
      {"right", 1, 3, kOff, false, kRight, 0, 8, 3, 9, 0},
      {"down", 1, 3, kOff, false, kDown, 0, 8, 4, 0, 1},
      {"a click on line up", 3, 3, kScroll10, true, -1, 0, 8, -1, -1, 1},
      {"line up only pointed at", 3, 3, kScroll10, false, -1, 0, 8, -1, 0, 1},
      {"no row under the pointer", 3, 3, kOff, false, -1, 0, 8, -1, 0, 1},
      {"a row under the pointer", 3, 3, kRow5, false, -1, 0, 8, 5, 0, 1},
      {"a row below min", 3, 3, kRow1, false, -1, 2, 8, -1, 0, 1},
      {"a row above max", 3, 3, kRow5, false, -1, 0, 4, -1, 0, 1},
      {"joystick mode keeps the cursor", 1, 3, kRow5, false, -1, 0, 8, 3, 0, 0},
      {"a key after the pointer", 3, 3, kRow2, false, kDown, 0, 8, 3, 0, 0},
      {"down from no row", 3, 3, kOff, false, kDown, 0, 8, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsBlock.KeyMode = static_cast<uint32_t>(c.keyMode);
    switch (c.where) {
      case kOff: PointerOff(); break;
      case kRow5: PointerOn(2, 5); break;
      case kRow1: PointerOn(2, 1); break;
      case kRow2: PointerOn(2, 2); break;
      case kScroll10: PointerOn(2, 10, c.click); break;
    }
    PollMouse();
    Keys({});
    // The -1 must not reach Keys, which uses the value as an array index.
    if (c.key >= 0) Keys({c.key});
    int16_t cursor = static_cast<int16_t>(c.start);
    int scroll = 0;
    EXPECT_EQ(UpdateListCursor(2, &cursor, c.min, c.max, &scroll), c.wantChanged);
    EXPECT_EQ(cursor, c.wantCursor);
    EXPECT_EQ(scroll, c.wantScroll);
    // A key may have moved the pointer, and a click may still be held; both are cleared and polled
    // before the next case.
    Pointer(2, 470);
    PollMouse();
  }
}

// In mode 3 the pointer sets the row each frame, so if it stayed on row 2 the next frame would
// undo the key's move to row 3.
TEST_F(FacilityInputTest, AKeyMovesThePointerOntoTheNewRow) {
  PointerOn(2, 2);
  PollMouse();
  Keys({kDown});
  int16_t cursor = 2;
  EXPECT_EQ(UpdateListCursor(2, &cursor, 0, 8), 1);
  EXPECT_EQ(cursor, 3);
  EXPECT_EQ(PointerAt(), std::make_pair(100, 100 + 24 * 3 + 23));  // the row's bottom-left pixel
  // The next frame finds the pointer on that row.
  Keys({});
  PollMouse();
  EXPECT_EQ(UpdateListCursor(2, &cursor, 0, 8), 0);
  EXPECT_EQ(cursor, 3);
}

TEST_F(FacilityInputTest, TheCursorSoundWaitsTwoFramesOfAStepAndOfAPage) {
  SettingsBlock.KeyMode = 1;
  struct Case {
    int stepFrames, pageFrames;
    Names want;
  };
  // The cursor moves in all four cases; both counters must have reached 2 before the move is
  // heard.
  const Case cases[] = {{0, 5, {}}, {1, 5, {}}, {5, 1, {}}, {2, 2, {"147"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stepFrames * 10 + c.pageFrames);
    Facility.stepFrames = c.stepFrames;
    Facility.pageFrames = c.pageFrames;
    Keys({kDown});
    int16_t cursor = 0;
    EXPECT_EQ(UpdateListCursor(2, &cursor, 0, 8), 1);
    EXPECT_EQ(Sounds(), c.want);
  }
  // The counters are still 2 and 2 from the last case, so the silence comes from the cursor being
  // stopped at 0.
  Keys({kUp});
  int16_t cursor = 0;
  EXPECT_EQ(UpdateListCursor(2, &cursor, 0, 8), 0);
  EXPECT_EQ(Sounds(), Names{}) << "an unchanged cursor is silent";
}

TEST_F(FacilityInputTest, TheYesNoBoxAnswersLeftForYesAndRightForNo) {
  SettingsBlock.KeyMode = 1;
  ClearMouseRegions();
  SetMouseRegion(4, 0, 256, 248, 64, 24, 1);
  SetMouseRegion(4, 1, 320, 248, 64, 24, 1);
  struct Case {
    int start, key, want;
  };
  // The box is two columns by one row: left and right stop at the ends, up and down do nothing,
  // and right from -1 lands on 0.
  const Case cases[] = {{1, kLeft, 0}, {0, kLeft, 0}, {0, kRight, 1}, {1, kRight, 1}, {0, kUp, 0},
                        {1, kUp, 1},   {0, kDown, 0}, {1, kDown, 1},  {-1, kRight, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start * 100 + c.key);
    Keys({c.key});
    int16_t cursor = static_cast<int16_t>(c.start);
    EXPECT_EQ(UpdateGridCursor(4, &cursor, 2, 1), c.want != c.start ? 1 : 0);
    EXPECT_EQ(cursor, c.want);
  }
  // The pointer decides in keyboard-and-mouse mode; nothing under it is -1.
  SettingsBlock.KeyMode = 3;
  Keys({});
  PointerOn(4, 1);
  PollMouse();
  int16_t cursor = 0;
  EXPECT_EQ(UpdateGridCursor(4, &cursor, 2, 1), 1);
  EXPECT_EQ(cursor, 1);
  PointerOff();
  PollMouse();
  EXPECT_EQ(UpdateGridCursor(4, &cursor, 2, 1), 1);
  EXPECT_EQ(cursor, -1);
}

// The action is the region index plus one, with 0 for none. The return value is 1 when the action
// is carried out, and 0 when the button is merely shown pressed under the pointer.
TEST_F(FacilityInputTest, TheKeypadGivesSevenActions) {
  SettingsBlock.KeyMode = 1;
  ClearMouseRegions();
  for (int i = 0; i < 7; ++i) SetMouseRegion(3, i, 100 + 41 * i, 300, 40, 35, 1);
  struct Case {
    int key, want;
  };
  const Case cases[] = {{kLeft, 1},           {kRight, 2},          {kUp, 3},     {kDown, 4},
                        {InputButton(7), 5},  {InputButton(8), 6},  {kDecide, 7}, {InputButton(3), 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Keys({c.key});
    uint8_t pressed = 0;
    EXPECT_EQ(ReadKeypad(3, &pressed), 1);
    EXPECT_EQ(pressed, c.want);
  }
  // A pad without region 5 (the bidding shop's) ignores button 8.
  ClearMouseRegion(3, 5);
  Keys({InputButton(8)});
  // Starts at 9 to prove that the call itself writes the 0.
  uint8_t pressed = 9;
  EXPECT_EQ(ReadKeypad(3, &pressed), 0);
  EXPECT_EQ(pressed, 0);

  // The button under the pointer shows pressed; a click presses it; a new one sounds.
  SettingsBlock.KeyMode = 3;
  Keys({});
  PointerOn(3, 2);
  PollMouse();
  EXPECT_EQ(ReadKeypad(3, &pressed), 0);
  EXPECT_EQ(pressed, 3);
  EXPECT_EQ(Sounds(), Names{"147"});
  // pressed still holds 3 from the call before, so the button is not new and stays silent.
  EXPECT_EQ(ReadKeypad(3, &pressed), 0);
  EXPECT_EQ(Sounds(), Names{}) << "the same button again";
  PointerOn(3, 2, true);
  PollMouse();
  EXPECT_EQ(ReadKeypad(3, &pressed), 1);
  EXPECT_EQ(pressed, 3);
}

}  // namespace
}  // namespace kt
