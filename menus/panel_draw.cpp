/*
 * Builds menu windows in memory from two 16-bit layers: a text layer with frames, bars and plates,
 * and a panel layer with gradients and shadows. Callers draw into the layers first; the composing
 * routines then blend the panel at 50% and lay the text over it, skipping the key colour in both.
 * Frame tiles come from MenuSheet through a toned palette and class plates from ConsPicture, so a
 * picture that is not loaded leaves its part undrawn.
 */
#include "menus/panel_draw.h"

#include "engine/blit.h"
#include "engine/blit16.h"
#include "engine/blit_indexed.h"
#include "engine/display.h"
#include "engine/utils.h"
#include "menus/menu_window.h"

namespace kt {

namespace {

constexpr int kTile = 8;
// Frame tiles of the menu sheet.
constexpr int kTopLeftX = 0, kTopY = 144, kEdgeX = 8, kRightX = 16, kSideY = 152, kBottomY = 160;
constexpr int kStepX = 0, kStepY = 176, kStepW = 32, kStepH = 24;
// The lowest cell ends at row 176 + 24 = 200 and the widest spans 32 columns, so a sheet of this
// size holds every tile used here.
constexpr int kSheetNeedW = 32, kSheetNeedH = 200;
constexpr int kPlateW = 80, kPlateH = 16;

// Tiles of the menu sheet through its toned palette, index 0 transparent.
struct SheetTiles {
  uint16_t* pixels;
  int pitch, height;
  uint16_t palette[256];
  bool ready;

  // The palette is toned once here and reused by each Put. When the target, the sheet's pixels,
  // its palette or its size is lacking, ready stays false and Put draws nothing, so callers make
  // no checks of their own.
  SheetTiles(uint16_t* p, int pt, int h, int tone) : pixels(p), pitch(pt), height(h), palette{}, ready(false) {
    const ImageRecord& s = MenuSheet;
    if (!p || !s.pixels || !s.palette || s.width < kSheetNeedW || s.height < kSheetNeedH) return;
    const uint8_t t = static_cast<uint8_t>(tone);
    MakeTonedPalette(palette, s.palette, t, t, t);
    ready = true;
  }
  void Put(int dx, int dy, int sx, int sy, int w = kTile, int h = kTile) const {
    if (ready) BlitIndexed(pixels, dx, dy, pitch, height, w, h, MenuSheet.pixels, sx, sy, MenuSheet.width, palette, 0, nullptr);
  }
};

// Edge tiles between the corners of a side of length n: tile i at 8i - shift, i = 1 .. count.
int EdgeTiles(int n) { return (n - kTile) / kTile + (n % kTile ? 1 : 0) - 1; }
// A side that is no multiple of 8 moves its tiles back by 4. Side 164 has 156 / 8 + 1 - 1 = 19
// tiles at 4, 12 .. 148, which meet the end corner at 156; side 560 has 68 tiles at 8 .. 544 with
// no shift.
int EdgeShift(int n) { return n % kTile ? kTile / 2 : 0; }

}  // namespace

// Differs from (0, 0, 0) so that black stays drawable, which the bar shadows need.
uint16_t MenuKeyColour() { return MakeColor(8, 8, 8); }

void ComposeMenuWindow(const uint16_t* text, const uint16_t* panel, int x, int y, int w, int h) {
  // Putting the captured picture back first keeps the 50% blend from piling up when the same
  // window is composed again.
  if (MenuCapture.copy)
    Blit16Keyed(FrozenBackground, x, y, kCaptureWidth, kCaptureHeight, w, h, MenuCapture.copy, x, y, kCaptureWidth,
                kBlitOpaque);
  DrawMenuWindowLayers(FrozenBackground, kCaptureWidth, kCaptureHeight, text, panel, x, y, w, h, 0, 0);
}

void DrawMenuWindowLayers(uint16_t* pixels, int pitch, int height, const uint16_t* text, const uint16_t* panel,
                          int x, int y, int w, int h, int dx, int dy) {
  if (!pixels) return;
  const BlitKey key = MenuKeyColour();
  // The panel goes first, so the text over it keeps its full strength. The offset (dx, dy) moves
  // the destination and leaves the source rectangle in place.
  if (panel) Blit16Half(pixels, x + dx, y + dy, pitch, height, w, h, panel, x, y, kCaptureWidth, key);
  if (text) Blit16Keyed(pixels, x + dx, y + dy, pitch, height, w, h, text, x, y, kCaptureWidth, key);
}

void DrawFramedBox(uint16_t* text, uint16_t* panel, int x, int y, int pitch, int height, int w, int h, int tone) {
  const SheetTiles tiles(text, pitch, height, tone);
  const int xShift = EdgeShift(w), yShift = EdgeShift(h);
  for (int i = 1, n = EdgeTiles(w); i <= n; ++i) {
    tiles.Put(x + kTile * i - xShift, y, kEdgeX, kTopY);
    tiles.Put(x + kTile * i - xShift, y + h - kTile, kEdgeX, kBottomY);
  }
  for (int i = 1, n = EdgeTiles(h); i <= n; ++i) {
    tiles.Put(x, y + kTile * i - yShift, kTopLeftX, kSideY);
    tiles.Put(x + w - kTile, y + kTile * i - yShift, kRightX, kSideY);
  }
  // Corners go last: on a shifted side the first edge tile starts at 4 and overlaps the corner's
  // cell.
  tiles.Put(x, y, kTopLeftX, kTopY);
  tiles.Put(x + w - kTile, y, kRightX, kTopY);
  tiles.Put(x, y + h - kTile, kTopLeftX, kBottomY);
  tiles.Put(x + w - kTile, y + h - kTile, kRightX, kBottomY);
  FillPanelGradient(panel, x, y, pitch, height, w, h, MakeColor(0, 0, 255), MakeColor(255, 255, 255), tone);
}

void FillPanelGradient(uint16_t* panel, int x, int y, int pitch, int height, int w, int h, uint16_t top,
                       uint16_t bottom, int tone) {
  if (!panel) return;
  const uint8_t t = static_cast<uint8_t>(tone);
  uint8_t a[3], b[3];  // blue, green, red
  ToneColorToRgb(a, top, t, t, t);
  ToneColorToRgb(b, bottom, t, t, t);
  // The bytes come out blue first while FillGradient takes red first, hence the indexes 2, 1, 0.
  FillGradient(panel, x, y, pitch, height, w, h, a[2], a[1], a[0], b[2], b[1], b[0]);
}

void DrawSlantBarFill(ImageRecord* picture, int x, int y, int w, int h) {
  if (!picture || !picture->pixels) return;
  // Each row starts one pixel further right than the one above, and all have the same length. With
  // w 48 and h 6, row 0 runs from x to x + 42 and row 5 from x + 5 to x + 47, so the bar stays
  // within w.
  for (int i = 0; i < h; ++i)
    DrawGradientLine(Pixels16(*picture), x + i, y + i, x + w - h + i, y + i, picture->width, picture->height, 0, 0,
                     255, 0, 255, 255);
}

void DrawSlantBarShadow(ImageRecord* picture, int x, int y, int w, int h) {
  if (!picture || !picture->pixels) return;
  const uint16_t black = MakeColor(0, 0, 0);
  for (int i = 0; i < h; ++i)
    DrawLineMem(Pixels16(*picture), x + i, y + i, x + w - h + i, y + i, picture->width, picture->height, black);
}

void DrawSlantBar(uint16_t* text, uint16_t* panel, int x, int y, int pitch, int height, int w, int h) {
  // The records merely wrap the caller's layers, with the pitch as picture width. A null layer
  // leaves pixels null, and that half of the bar is skipped.
  ImageRecord fill = {pitch, height, reinterpret_cast<uint8_t*>(text), nullptr};
  ImageRecord shadow = {pitch, height, reinterpret_cast<uint8_t*>(panel), nullptr};
  DrawSlantBarFill(&fill, x, y, w, h);
  DrawSlantBarShadow(&shadow, x, y + 2, w, h);
}

void DrawClassPlate(uint16_t* pixels, int x, int y, int pitch, int height, int classIndex, int style) {
  if (style != 2 && style != 6) return;
  const ImageRecord& cons = ConsPicture;
  if (!pixels || !cons.pixels || !cons.palette) return;
  const int sx = style == 2 ? 64 : 144;
  // Plates are stacked 16 rows apart, so class 3 needs rows 48 to 63; an index outside the picture
  // is reported and draws nothing.
  if (classIndex < 0 || kPlateH * (classIndex + 1) > cons.height || sx + kPlateW > cons.width) {
    ErrorPrint("class plate %d is not in the class picture\n", classIndex);
    return;
  }
  BlitIndexed(pixels, x, y, pitch, height, kPlateW, kPlateH, cons.pixels, sx, kPlateH * classIndex, cons.width,
              cons.palette, 0, nullptr);
}

void DrawCharacterFrame() {
  uint16_t* text = fg_buf[2];
  uint16_t* panel = fg_buf[3];
  const int pitch = kCaptureWidth, height = kCaptureHeight;
  const SheetTiles tiles(text, pitch, height, 128);
  for (int i = 1; i <= 29; ++i) tiles.Put(40 + kTile * i, 24, kEdgeX, kTopY);
  // The top edge drops from row 24 to row 40 here: the left run ends at 272 + 8 = 280, and the
  // right run starts at 280 + 32 = 312.
  tiles.Put(280, 24, kStepX, kStepY, kStepW, kStepH);
  for (int i = 0; i <= 34; ++i) tiles.Put(312 + kTile * i, 40, kEdgeX, kTopY);
  for (int i = 1; i <= 68; ++i) tiles.Put(40 + kTile * i, 180, kEdgeX, kBottomY);
  for (int i = 1; i <= 19; ++i) tiles.Put(40, 20 + kTile * i, kTopLeftX, kSideY);
  for (int i = 1; i <= 17; ++i) tiles.Put(592, 36 + kTile * i, kRightX, kSideY);
  tiles.Put(40, 24, kTopLeftX, kTopY);
  tiles.Put(592, 40, kRightX, kTopY);
  tiles.Put(40, 180, kTopLeftX, kBottomY);
  tiles.Put(592, 180, kRightX, kBottomY);
  if (!panel) return;
  FillPanelGradient(panel, 40, 24, pitch, height, 560, 160, MakeColor(0, 0, 255), MakeColor(255, 255, 255), 128);
  const uint16_t key = MenuKeyColour();
  // Cuts the panel to the stepped outline: row 24 is cleared from 280 and row 39 from 310,
  // following the slope of the step tile. The key colour is skipped when the layer is composed.
  for (int i = 0; i < 16; ++i) DrawLineMem(panel, 280 + 2 * i, 24 + i, 608, 24 + i, pitch, height, key);
}

}  // namespace kt
