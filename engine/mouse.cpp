/*
 * Keeps a table of clickable rectangles and draws an animated software cursor on a 640 x 480
 * screen. UpdateMouseState samples the pointer into MouseRegionState, and the hover, direction,
 * distance and grid queries answer from that sample, so they are only as fresh as its last call.
 * DrawCursor asks the platform for the pointer again instead. Cursor shapes hold no pixels, just
 * rectangles of the shared CursorPicture, so a picture must be loaded before a shape shows. A
 * shape must be defined before SelectCursorShape accepts it.
 */
#include "engine/mouse.h"

#include <algorithm>
#include <cstring>

#include "engine/blit_surface.h"
#include "engine/input.h"
#include "engine/utils.h"
#include "platform/input.h"

namespace kt {

MouseRegion MouseRegions[kMouseRegionPages][kMouseRegionsPerPage] = {};
MouseRegionStateRecord MouseRegionState = {};
uint32_t MouseRegionFlag = 0;
CursorShape CursorShapes[kCursorShapes] = {};
ImageRecord CursorPicture = {};
int32_t CurrentCursorShape = 0;
uint32_t CursorVisible = 1;
Rect CursorClipRect = {0, 0, 640, 480};

namespace {

bool ValidRegion(int page, int index) {
  return page >= 0 && page < kMouseRegionPages && index >= 0 && index < kMouseRegionsPerPage;
}

// One axis of a grid: the cell under offset d, or -1 over a gap or outside.
int GridCell(int d, int cell, int gap, int count) {
  // The last cell has no gap after it: with cell 20, gap 4 and count 3 the stride is 24 and the
  // grid ends at 68. Offset 21 falls in a gap and gives -1, offset 25 gives cell 1. Testing the
  // stride first keeps the modulo and the division from a zero divisor.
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
  // A region at x 600 may be 39 wide but not 40. A refused call leaves the slot's earlier region
  // in place.
  if (!ValidRegion(page, index) || x < 0 || y < 0 || x + w >= 640 || y + h >= 480) return;
  MouseRegion& r = MouseRegions[page][index];
  r.id = static_cast<uint8_t>(id);
  r.x = static_cast<int16_t>(x);
  r.y = static_cast<int16_t>(y);
  r.w = static_cast<int16_t>(w);
  r.h = static_cast<int16_t>(h);
}

// An index out of range returns 0 without touching the outputs. A free slot also returns 0, but
// writes whatever rectangle it last held.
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
  // Clearing the id is enough to free a slot, since the hit test and MoveCursorToRegion skip id 0;
  // the old rectangle stays behind.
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
  // Squared to avoid a root: the corner (0, 0) gives 102400 + 57600 = 160000, a distance of 400.
  int dx = x - 320, dy = y - 240;
  s.distanceSq = dx * dx + dy * dy;
  s.region = -1;
  // The lowest index wins where regions overlap, so an area meant to lie on top needs the smaller
  // index. Right and bottom edges are exclusive: x 10 with w 5 covers 10 to 14.
  for (int i = 0; i < kMouseRegionsPerPage; ++i) {
    const MouseRegion& r = MouseRegions[s.page][i];
    if (r.id != 0 && r.x <= x && x < r.x + r.w && r.y <= y && y < r.y + r.h) {
      s.region = static_cast<int16_t>(i);
      break;
    }
  }
  // The sector tests of Direction8, except that one pixel left of the centre is left, not right.
  s.direction = static_cast<uint8_t>(dx == -1 && dy == 0 ? 2 : Direction8(320, 240, x, y));
}

// The position is the one from the last UpdateMouseState, while the button is asked for now. Off
// the screen each button reads as 0.
uint32_t IsMouseButtonOnScreen(int i) {
  const MouseRegionStateRecord& s = MouseRegionState;
  if (s.x < 0 || s.x >= 640 || s.y < 0 || s.y >= 480) return 0;
  return GetMouseButton(i);
}

// Pass -1 to ask for the region whatever the buttons do. With a button index, -1 means either that
// no region is under the mouse or that the button does not count.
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

// Over a gap in one axis only, that output is -1 while the other keeps its cell, so test the
// return value and not a single output. Outside the grid both are -1.
int GetHoverGridCell(int* col, int* row, int ox, int oy, int cellW, int cellH, int gapX, int gapY,
                     int cols, int rows) {
  int dx = MouseRegionState.x - ox, dy = MouseRegionState.y - oy;
  bool inside = dx >= 0 && dy >= 0 && dx < (cellW + gapX) * cols - gapX &&
                dy < (cellH + gapY) * rows - gapY;
  *col = inside ? GridCell(dx, cellW, gapX, cols) : -1;
  *row = inside ? GridCell(dy, cellH, gapY, rows) : -1;
  return *col >= 0 && *row >= 0 ? 1 : 0;
}

// Unlike GetHoverGridCell, a miss on either axis sets both outputs to -1.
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

// Every frame is 24 x 24 pixels of "point.bmp": shapes 0-7 walk and 8-15 run in direction d,
// 16 and 17 are pointers, 18 and 19 targeting marks.
void LoadCursorShapes() {
  LoadCursorPicture("grpdata.pac", "point.bmp");
  for (int d = 0; d < 8; ++d) {
    // The hot spot (12, 23) is the middle of the cell's bottom row. Six walking frames take x 0 to
    // 143 of row 24 * d, so the running frames begin at 144; they change every 2 draws instead of
    // 4.
    DefineCursorCells(d, 12, 23, 6, 0, 24 * d, 4);
    DefineCursorCells(8 + d, 12, 23, 6, 144, 24 * d, 2);
  }
  DefineCursorCells(16, 4, 4, 8, 96, 192, 4);
  DefineCursorCells(17, 4, 4, 4, 0, 216, 4);
  DefineCursorCells(18, 12, 12, 1, 144, 216, 4);
  DefineCursorCells(19, 12, 12, 2, 96, 216, 10);
  // This has to follow the definitions, because an undefined shape cannot be selected.
  SelectCursorShape(0);
  SetCursorVisible(1);
  SetCursorClipRect(32, 16, 608, 464);
}

void FreeCursorShapes() {
  SelectCursorShape(0);
  SetCursorVisible(0);
  ClearCursorShapes(-1);
  FreeCursorPicture();
}

int LoadCursorPicture(const char* packPath, const char* entryName) {
  // The old picture goes before the new one is read, so a failed load does not bring it back.
  FreeImage(&CursorPicture);
  return LoadPackBmp(packPath, entryName, &CursorPicture);
}

int LoadCursorPictureFile(const char* path) {
  FreeImage(&CursorPicture);
  return LoadBmpFile(path, &CursorPicture);
}

void FreeCursorPicture() { FreeImage(&CursorPicture); }

// The first definition of a shape wins until the shape is cleared.
void DefineCursorShape(int i, int hotX, int hotY, int frameCount, const int32_t frames[][4], int delay) {
  // A shape that is in use must be cleared first; otherwise the new definition is dropped
  // silently.
  if (i < 0 || i >= kCursorShapes || frameCount < 1 || frameCount > 8 || CursorShapes[i].used) return;
  CursorShape& s = CursorShapes[i];
  s.used = 1;
  s.hotX = hotX;
  s.hotY = hotY;
  s.frameCount = frameCount;
  std::memcpy(s.frames, frames, sizeof(s.frames[0]) * frameCount);
  s.delay = delay;
}

void DefineCursorCells(int i, int hotX, int hotY, int count, int x0, int y, int delay) {
  int32_t frames[8][4] = {};
  // The bound of 8 protects the local array. A larger count is not cut down: DefineCursorShape
  // refuses it and the shape stays undefined.
  for (int k = 0; k < count && k < 8; ++k) {
    frames[k][0] = x0 + 24 * k;
    frames[k][1] = y;
    frames[k][2] = 24;
    frames[k][3] = 24;
  }
  DefineCursorShape(i, hotX, hotY, count, frames, delay);
}

// One shape keeps its frame, tick and rectangles.
void ClearCursorShapes(int i) {
  if (i < 0) {
    // Clearing the whole table also resets each animation to frame 0.
    std::memset(CursorShapes, 0, sizeof CursorShapes);
  } else if (i < kCursorShapes && CursorShapes[i].used) {
    CursorShapes[i].used = 0;
    CursorShapes[i].hotX = CursorShapes[i].hotY = 0;
    CursorShapes[i].frameCount = 0;
  }
}

int SelectCursorShape(int i) {
  if (i < 0 || i >= kCursorShapes || !CursorShapes[i].used) return 0;
  CurrentCursorShape = i;
  return 1;
}

void SetCursorVisible(uint32_t flag) { CursorVisible = flag; }

void SetCursorClipRect(int left, int top, int right, int bottom) {
  CursorClipRect = {left, top, right, bottom};
}

// Drawn at the pointer as it is now; the shape steps one frame every delay draws.
void DrawCursor(Surface* surface) {
  if (!CursorVisible || CurrentCursorShape < 0 || CurrentCursorShape >= kCursorShapes) return;
  CursorShape& s = CursorShapes[CurrentCursorShape];
  if (!s.used || s.frame < 0 || s.frame >= 8) return;
  int x = 0, y = 0;
  platform::PointerPosition(&x, &y);
  // The frame rectangle is cut to the picture, which comes from the data.
  const ImageRecord& p = CursorPicture;
  int sx = s.frames[s.frame][0], sy = s.frames[s.frame][1];
  int w = s.frames[s.frame][2], h = s.frames[s.frame][3];
  int dx = x - s.hotX, dy = y - s.hotY;
  // Cutting the left or top side moves the target by the same amount, so the remaining pixels stay
  // where they were: sx -3 with w 24 becomes sx 0, w 21 and dx + 3.
  if (sx < 0) w += sx, dx -= sx, sx = 0;
  if (sy < 0) h += sy, dy -= sy, sy = 0;
  w = std::min(w, p.width - sx);
  h = std::min(h, p.height - sy);
  if (p.pixels && p.palette && w > 0 && h > 0)
    SurfBlitIndexed(surface, dx, dy, w, h, p.pixels, sx, sy, p.width, p.palette, 0, &CursorClipRect);
  // With delay 4 the tick runs 1, 2, 3, 4 and the fourth draw steps the frame; a delay of 0 or 1
  // steps on every draw. A hidden cursor returns earlier and its animation stands still. The
  // modulo relies on DefineCursorShape refusing a frameCount below 1.
  if (++s.tick >= s.delay) {
    s.frame = (s.frame + 1) % s.frameCount;
    s.tick = 0;
  }
}

}  // namespace kt
