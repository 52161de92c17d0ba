// Drawing of the slot machine: its pictures, the shaded reels, the lamps, counters, message panel
// and prompts, and the banners and bonus texts as overlays that erase their last rectangles.
//
// Places are machine-picture coordinates; the machine lies on the screen at (32, 16). Mode 0
// draws into the machine picture, mode 1 onto the screen. During the play only what changes is
// drawn, over a screen that keeps the rest of the machine from earlier frames.
#pragma once
#include <cstdint>

#include "engine/bmp.h"
#include "engine/display.h"

namespace kt {

constexpr int kSlotOverlays = 32;
constexpr int kSlotScreenX = 32;
constexpr int kSlotScreenY = 16;
constexpr int kSlotPictureW = 576;
constexpr int kSlotPictureH = 448;

struct SlotOverlay {
  int32_t state;  // 0 free, 1 drawn this frame
  int32_t x, y, width, height;
  int32_t sourceX, sourceY;
  int32_t mode;   // 0-3 blends of DrawImage, 4 translucent
  int32_t level;  // the tone for modes 0-3, the translucency 0-32 for mode 4
};
extern SlotOverlay SlotOverlays[kSlotOverlays];

// The machine on the surface by driver step; nothing while inactive or when it cannot be locked.
void DrawSlotMachineFrame(Surface* surface);
// The locked screen is a picture whose width is the surface's pitch in pixels.
void DrawSlotMachine(ImageRecord* screen);
void LoadSlotPictures();
// Frees every picture and palette and clears the machine's active flag.
void FreeSlotPictures();
void CreateSlotPanel(int x, int y, int width, int height);

void DrawReels(ImageRecord* screen, int mode);
// Rows rows of reel's window from window row `row`, through shaded palette `palette` (-1 none).
void DrawReelRows(ImageRecord* screen, int reel, int row, int rows, int palette, int mode);
void DrawPayTable(ImageRecord* screen, int mode);
void DrawLineLamps(ImageRecord* screen, int mode);
void DrawSlotCounters(ImageRecord* screen);
void DrawSlotCounter(ImageRecord* screen, int x, int y, int digits, int value, int colour);
void DrawSlotPanel(ImageRecord* screen);
void DrawSlotPrompt(ImageRecord* screen);
// Texts and glyphs at the panel's screen place + (10 + dx, 10 + dy).
void DrawSlotPanelText(ImageRecord* screen, int dx, int dy, const char* text, int colour);
void DrawDecideGlyphs(ImageRecord* screen);
void DrawCancelGlyphs(ImageRecord* screen);
void DrawAllGlyphs(ImageRecord* screen);
void DrawSlotGlyph(ImageRecord* screen, int dx, int dy, int sx, int sy, int width, int height, int tone);
void DrawSlotBanners(ImageRecord* screen);
// Restores the rectangle of every drawn overlay from the machine picture and frees it.
void EraseSlotOverlays(ImageRecord* screen);
void DrawSlotOverlay(ImageRecord* screen, int overlay, int x, int y, int sx, int sy, int width, int height, int state,
                     int mode, int level);
// A piece of the parts picture at (x, y), cut to the rectangle (left, top, width, height).
void BlitSlotPiece(ImageRecord* screen, int x, int y, int sx, int sy, int width, int height, int mode, int level,
                   int left, int top, int clipW, int clipH);
// Every overlay in use again, cut to each reel window.
void DrawOverlaysOnReels(ImageRecord* screen);

}  // namespace kt
