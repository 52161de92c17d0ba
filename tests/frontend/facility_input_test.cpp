#include "frontend/facility_input.h"

#include <gtest/gtest.h>

#include "engine/mouse.h"
#include "frontend/facility.h"

namespace kt {
namespace {

struct Rect {
  int x, y, w, h;
};

Rect RegionAt(int page, int index) {
  Rect r{-1, -1, -1, -1};
  if (!GetMouseRegion(page, index, &r.x, &r.y, &r.w, &r.h)) return {-1, -1, -1, -1};
  return r;
}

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
  const Case cases[] = {
      {3, 0, 1, 2, {80, 148, 112, 24}},    // the third menu row at the town inn
      {3, 2, 1, 2, {-1, -1, -1, -1}},      // two rows at a save point
      {3, 2, 2, 8, {80, 296, 312, 24}},    // the slot list, 9 rows
      {0, 0, 2, 0, {80, 104, 296, 24}},    // a shop's list leaves room for the scroll buttons
      {0, 0, 2, 10, {382, 157, 16, 55}},   // line up
      {8, 0, 2, 6, {246, 130, 40, 70}},    // the bank's digit pad
      {2, 0, 3, 4, {541, 202, 40, 70}},    // the bidding keypad: a tall region 4
      {2, 0, 3, 5, {-1, -1, -1, -1}},      // and no region 5
      {10, 0, 3, 0, {418, 146, 40, 35}},   // the betting keypad sits higher
      {7, 0, 3, 6, {441, 230, 24, 24}},    // the house's rooms are on the screen
      {3, 0, 4, 1, {320, 248, 64, 24}},    // no
      {3, 0, 5, 5, {520, 144, 102, 44}},   // party cell column 1, row 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type * 1000 + c.page * 100 + c.index);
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

}  // namespace
}  // namespace kt
