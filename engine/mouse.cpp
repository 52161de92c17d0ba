#include "engine/mouse.h"

#include <cstring>

#include "engine/input.h"
#include "platform/input.h"

namespace kt {

MouseRegion MouseRegions[kMouseRegionPages][kMouseRegionsPerPage] = {};
MouseRegionStateRecord MouseRegionState = {};
uint32_t MouseRegionFlag = 0;

namespace {

bool ValidRegion(int page, int index) {
  return page >= 0 && page < kMouseRegionPages && index >= 0 && index < kMouseRegionsPerPage;
}

// The direction of (dx, dy) from the screen centre: the last of the eight tests that holds.
int DirectionFromCentre(int dx, int dy) {
  int h = dx / 2;
  int d = 6;
  if (dy >= 2 * dx && dy >= -2 * dx) d = 0;
  if (dy < -2 * dx && dy > -h) d = 1;
  if (dy <= -h && dy >= h) d = 2;
  if (dy < h && dy > 2 * dx) d = 3;
  if (dy <= 2 * dx && dy <= -2 * dx) d = 4;
  if (dy > -2 * dx && dy < -h) d = 5;
  if (dx >= 0 && dy >= -h && dy <= h) d = 6;  // a pointer just left of the centre stays left
  if (dy > h && dy < 2 * dx) d = 7;
  return d;
}

// One axis of a grid: the cell under offset d, or -1 over a gap or outside.
int GridCell(int d, int cell, int gap, int count) {
  int stride = cell + gap;
  if (stride <= 0 || d < 0 || d >= stride * count - gap || d % stride >= cell) return -1;
  return d / stride;
}

}  // namespace

void ClearMouseRegions() {
  MouseRegionState = {};
  std::memset(MouseRegions, 0, sizeof MouseRegions);
  MouseRegionFlag = 1;
}

// A region must end at least one pixel before the right and bottom screen edges.
void SetMouseRegion(int page, int index, int x, int y, int w, int h, int id) {
  if (!ValidRegion(page, index) || x < 0 || y < 0 || x + w >= 640 || y + h >= 480) return;
  MouseRegion& r = MouseRegions[page][index];
  r.id = static_cast<uint8_t>(id);
  r.x = static_cast<int16_t>(x);
  r.y = static_cast<int16_t>(y);
  r.w = static_cast<int16_t>(w);
  r.h = static_cast<int16_t>(h);
}

int GetMouseRegion(int page, int index, int* x, int* y, int* w, int* h) {
  if (!ValidRegion(page, index)) return 0;
  const MouseRegion& r = MouseRegions[page][index];
  *x = r.x;
  *y = r.y;
  *w = r.w;
  *h = r.h;
  return r.id;
}

int GetMouseRegionId(int page, int index) {
  return ValidRegion(page, index) ? MouseRegions[page][index].id : 0;
}

void ClearMouseRegionPage(int page) {
  if (page < 0 || page >= kMouseRegionPages) return;
  for (MouseRegion& r : MouseRegions[page]) r.id = 0;
}

void ClearMouseRegion(int page, int index) {
  if (ValidRegion(page, index)) MouseRegions[page][index].id = 0;
}

void SetMouseRegionPage(int page) {
  if (page >= 0 && page < kMouseRegionPages) MouseRegionState.page = static_cast<uint8_t>(page);
}

void SetMouseRegionFlag(uint32_t flag) { MouseRegionFlag = flag; }

// The pointer goes onto the region's bottom-left pixel.
void MoveCursorToRegion(int page, int index) {
  if (!ValidRegion(page, index)) return;
  const MouseRegion& r = MouseRegions[page][index];
  if (r.id != 0) SetCursorPosClient(r.x, r.y + r.h - 1);
}

void SetCursorPosClient(int x, int y) { platform::WarpPointer(x, y); }

void UpdateMouseState() {
  int16_t x = 0, y = 0;
  GetMousePos(&x, &y);
  MouseRegionStateRecord& s = MouseRegionState;
  s.x = x;
  s.y = y;
  int dx = x - 320, dy = y - 240;
  s.distanceSq = dx * dx + dy * dy;
  s.region = -1;
  for (int i = 0; i < kMouseRegionsPerPage; ++i) {
    const MouseRegion& r = MouseRegions[s.page][i];
    if (r.id != 0 && r.x <= x && x < r.x + r.w && r.y <= y && y < r.y + r.h) {
      s.region = static_cast<int16_t>(i);
      break;
    }
  }
  s.direction = static_cast<uint8_t>(DirectionFromCentre(dx, dy));
}

uint32_t IsMouseButtonOnScreen(int i) {
  const MouseRegionStateRecord& s = MouseRegionState;
  if (s.x < 0 || s.x >= 640 || s.y < 0 || s.y >= 480) return 0;
  return GetMouseButton(i);
}

int GetHoverRegion(int i) {
  return i == -1 || IsMouseButtonOnScreen(i) ? MouseRegionState.region : -1;
}

int GetMouseDirection(int i) {
  return i == -1 || IsMouseButtonOnScreen(i) ? MouseRegionState.direction : -1;
}

int32_t GetMouseDistanceSq() { return MouseRegionState.distanceSq; }

void GetLastMousePos(int16_t* x, int16_t* y) {
  *x = MouseRegionState.x;
  *y = MouseRegionState.y;
}

int GetHoverGridCell(int* col, int* row, int ox, int oy, int cellW, int cellH, int gapX, int gapY,
                     int cols, int rows) {
  int dx = MouseRegionState.x - ox, dy = MouseRegionState.y - oy;
  bool inside = dx >= 0 && dy >= 0 && dx < (cellW + gapX) * cols - gapX &&
                dy < (cellH + gapY) * rows - gapY;
  *col = inside ? GridCell(dx, cellW, gapX, cols) : -1;
  *row = inside ? GridCell(dy, cellH, gapY, rows) : -1;
  return *col >= 0 && *row >= 0 ? 1 : 0;
}

int GetHoverGridCellNoGap(int* col, int* row, int ox, int oy, int cellW, int cellH, int cols,
                          int rows) {
  int dx = MouseRegionState.x - ox, dy = MouseRegionState.y - oy;
  *col = GridCell(dx, cellW, 0, cols);
  *row = GridCell(dy, cellH, 0, rows);
  if (*col < 0 || *row < 0) {
    *col = *row = -1;
    return 0;
  }
  return 1;
}

void LoadCursorShapes() {}
void FreeCursorShapes() {}

}  // namespace kt
