// Mouse regions and the software cursor.
#pragma once
#include <cstdint>

#include "engine/bmp.h"
#include "engine/display.h"

namespace kt {

// A clickable rectangle; id 0 = free.
struct MouseRegion {
  uint8_t id;
  int16_t x, y, w, h;
};
constexpr int kMouseRegionPages = 48;
constexpr int kMouseRegionsPerPage = 64;
extern MouseRegion MouseRegions[kMouseRegionPages][kMouseRegionsPerPage];

struct MouseRegionStateRecord {
  int16_t x, y;        // last mouse position
  int16_t region;      // under the mouse, -1 none
  int32_t distanceSq;  // from (320, 240)
  uint8_t direction;   // 0-7
  uint8_t page;        // active page
};
extern MouseRegionStateRecord MouseRegionState;
extern uint32_t MouseRegionFlag;

// Regions (page 0-47, index 0-63).
void ClearMouseRegions();
void SetMouseRegion(int page, int index, int x, int y, int w, int h, int id);
int GetMouseRegion(int page, int index, int* x, int* y, int* w, int* h);
int GetMouseRegionId(int page, int index);
void ClearMouseRegionPage(int page);
void SetMouseRegionPage(int page);
void MoveCursorToRegion(int page, int index);
void SetCursorPosClient(int x, int y);
void ClearMouseRegion(int page, int index);
void SetMouseRegionFlag(uint32_t flag);

// Per-frame state and queries.
void UpdateMouseState();
uint32_t IsMouseButtonOnScreen(int i);
int GetHoverRegion(int i);
int GetMouseDirection(int i);
int32_t GetMouseDistanceSq();
void GetLastMousePos(int16_t* x, int16_t* y);
int GetHoverGridCell(int* col, int* row, int ox, int oy, int cellW, int cellH, int gapX, int gapY,
                     int cols, int rows);
int GetHoverGridCellNoGap(int* col, int* row, int ox, int oy, int cellW, int cellH, int cols,
                          int rows);

// Cursor: animated shapes whose frames are rectangles of one 8-bit picture.
struct CursorShape {
  uint32_t used;
  int32_t hotX, hotY;    // the pixel of the frame that sits on the pointer
  int32_t frameCount;    // 1-8
  int32_t frames[8][4];  // source x, y, width, height in CursorPicture
  int32_t delay;         // draws per frame
  int32_t frame, tick;
};
constexpr int kCursorShapes = 20;
extern CursorShape CursorShapes[kCursorShapes];
extern ImageRecord CursorPicture;
extern int32_t CurrentCursorShape;
extern uint32_t CursorVisible;
extern Rect CursorClipRect;

void LoadCursorShapes();
void FreeCursorShapes();
int LoadCursorPicture(const char* packPath, const char* entryName);
int LoadCursorPictureFile(const char* path);
void FreeCursorPicture();
void DefineCursorShape(int i, int hotX, int hotY, int frameCount, const int32_t frames[][4], int delay);
// Shape i from count 24 x 24 cells of the picture side by side from (x0, y).
void DefineCursorCells(int i, int hotX, int hotY, int count, int x0, int y, int delay);
void ClearCursorShapes(int i);
int SelectCursorShape(int i);
void SetCursorVisible(uint32_t flag);
void SetCursorClipRect(int left, int top, int right, int bottom);
void DrawCursor(Surface* surface);

}  // namespace kt
