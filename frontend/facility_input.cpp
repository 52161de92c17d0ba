#include "frontend/facility_input.h"

#include "engine/mouse.h"
#include "frontend/facility.h"
#include "menus/menu_window.h"

namespace kt {

namespace {

// Regions are in screen coordinates: the view stands at (32, 16).
void Region(int page, int index, int x, int y, int w, int h) {
  SetMouseRegion(page, index, x + 32, y + 16, w, h, 1);
}

int PictureWidth(const FacilityPanel& p) { return p.w + 4; }

void SetKeypadZones(int x, int y, bool bidding) {
  Region(3, 0, x, y + 116, 40, 35);
  Region(3, 1, x + 82, y + 116, 40, 35);
  Region(3, 2, x + 41, y + 100, 40, 35);
  Region(3, 3, x + 41, y + 136, 40, 35);
  if (bidding) {
    Region(3, 4, x + 123, y + 100, 40, 70);
  } else {
    Region(3, 4, x + 123, y + 100, 40, 35);
    Region(3, 5, x + 123, y + 136, 40, 35);
  }
  Region(3, 6, x + 164, y + 100, 40, 70);
}

}  // namespace

void SetFacilityHotZones() {
  const FacilityRecord& f = Facility;
  const FacilityPanel& p3 = f.panel[3];
  const FacilityPanel& p5 = f.panel[5];
  const FacilityPanel& p6 = f.panel[6];
  for (int page = 1; page <= 5; ++page) ClearMouseRegionPage(page);

  int rows = 3;
  if (f.type == 6)
    rows = CountRosterMembers();
  else if (f.type == 7)
    rows = 4;
  else if (f.type == 3 && f.variant >= 2)
    rows = 2;
  for (int i = 0; i < rows && i < 64; ++i) Region(1, i, p3.x + 40, p3.y + 24 + 24 * i, PictureWidth(p3) - 20, 24);

  if (f.type == 8) {
    const int x = p5.x, y = p5.y;
    Region(2, 0, x + 42, y + 70, 40, 35);
    Region(2, 1, x + 124, y + 70, 40, 35);
    Region(2, 2, x + 83, y + 54, 40, 35);
    Region(2, 3, x + 83, y + 90, 40, 35);
    Region(2, 4, x + 165, y + 54, 40, 35);
    Region(2, 5, x + 165, y + 90, 40, 35);
    Region(2, 6, x + 206, y + 54, 40, 70);
  } else if (f.type != 6) {
    const bool scrolls = f.type <= 2 || f.type == 9;
    int n = 9;
    if (f.type == 11) n = f.limit < 0 ? 0 : f.limit > 9 ? 9 : f.limit;
    if (f.type == 10) n = 5;
    const int w = PictureWidth(p5) - (scrolls ? 36 : 20);
    for (int i = 0; i < n; ++i) Region(2, i, p5.x + 40, p5.y + 28 + 24 * i, w, 24);
    if (scrolls)
      for (int i = 0; i < 4; ++i) Region(2, 9 + i, p5.x + 10 + PictureWidth(p5), p5.y + 26 + 55 * i, 16, 55);
  }

  if (f.type == 7) {
    static const int kRooms[7][2] = {{184, 202}, {159, 202}, {190, 137}, {348, 144},
                                     {408, 144}, {416, 230}, {441, 230}};
    for (int i = 0; i < 7; ++i) SetMouseRegion(3, i, kRooms[i][0], kRooms[i][1], 24, 24, 1);  // on the screen
  } else if (f.type == 11) {
    for (int i = 0; i < 7; ++i) Region(3, i, p6.x + 42, p6.y + 26 + 24 * i, PictureWidth(p6) - 20, 24);
  } else {
    const int d = f.type == 8 || f.type == 9 ? -22 : f.type == 10 ? -46 : 26;
    SetKeypadZones(p6.x + 42, p6.y + d, f.type == 2);
  }

  SetMouseRegion(4, 0, 256, 248, 64, 24, 1);  // the yes/no box is drawn on the screen
  SetMouseRegion(4, 1, 320, 248, 64, 24, 1);

  for (int c = 0; c < 2; ++c)
    for (int r = 0; r < 4; ++r) Region(5, c * 4 + r, p6.x + 42 + 102 * c, p6.y + 24 + 44 * r, 102, 44);
}

void ClearFacilityHotZones() {
  for (int page = 1; page <= 5; ++page) ClearMouseRegionPage(page);
  SetMouseRegionPage(0);
  SetMenuHotspots();
}

}  // namespace kt
