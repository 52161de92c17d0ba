/*
 * Keeps the map around the view as 8-bit pixels in a ring buffer and copies it to a 16-bit surface
 * through a palette made from the fade state. RedrawMapBuffer paints the whole ring and
 * ScrollMapBuffer just the strips a scroll brought in; both use PaintBand, which lays chips first
 * and static objects over them. Animated objects stay out of the ring and become sprites in
 * UpdateMapObjectSprites. Painting takes its map cells from FieldScroll while drawing takes its
 * pixels from FieldRing, so the two must move together and be folded by ScrollMapBuffer before
 * DrawFieldScreen runs.
 */
#include "maps/field_render.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/anime.h"
#include "engine/blit.h"
#include "engine/blit_indexed.h"
#include "engine/draw_image.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "engine/window_box.h"
#include "maps/event_map.h"
#include "maps/map_file.h"

namespace kt {

FieldRingRecord FieldRing = {};
uint16_t MapPalette[256] = {};

namespace {

// The ring holds exactly one view of 608 x 480, while the screen window shows 576 x 448 of it; the
// spare cells hide the fine scroll of up to 15 pixels.
constexpr int kViewCols = kRingWidth / 16;   // 38
constexpr int kViewRows = kRingHeight / 16;  // 30
constexpr int kMaxAnimatedObjects = 256;
// There are fewer sprites than object records, so an object borrows a slot while it is near the
// view and gives it back on leaving.
constexpr int kObjectSpriteSlots = 64;

// The % operator keeps the sign of v, which would give a negative ring pixel; Mod(-16, 608) is
// 592.
int Mod(int v, int m) {
  const int r = v % m;
  return r < 0 ? r + m : r;
}

// Floor division by 2 would move a negative scroll; the map's own arithmetic truncates.
int HalfCell(int v) { return v / 2; }

// Layers are stored row by row. There is no range check, so callers test the cell first.
size_t CellIndex(int c, int r) { return static_cast<size_t>(r) * MapSize.width + c; }

// Copies the tile of chip t to ring pixel (rx, ry), a multiple of 16 inside the ring.
void PaintChip(int c, int r, int rx, int ry) {
  // The chip number counts tiles row by row through the sheet: with a sheet 256 wide, chip 35 lies
  // at (48, 32). A chip below the sheet's last full row paints nothing.
  if (!InMapSize(c, r) || !EventMap.chips || !EventMap.ring) return;
  const ImageRecord& sheet = EventMap.tileSheet;
  if (!sheet.pixels || sheet.width < 16 || sheet.height < 16) return;
  const int perRow = sheet.width / 16;
  const int t = EventMap.chips[CellIndex(c, r)];
  const int tx = (t % perRow) * 16, ty = (t / perRow) * 16;
  if (ty + 16 > sheet.height) return;
  CopyIndexedKeyed(EventMap.ring, rx, ry, kRingWidth, kRingHeight, 16, 16, sheet.pixels, tx, ty, sheet.width,
                   kBlitOpaque, nullptr);
}

// The animation of an object value, or -1 when it names none.
int ObjectAnime(int c, int r) {
  // Object values are one above the animation number, because 0 marks a cell without an object.
  if (!InMapSize(c, r) || !EventMap.objects) return -1;
  const int o = EventMap.objects[CellIndex(c, r)];
  if (o == 0 || o - 1 >= SPR_GetAnimeCount(kMapObjectSlot)) return -1;
  return o - 1;
}

// An object with exactly one animation command never changes, so it can be painted into the ring;
// the others need a sprite.
bool IsStatic(int anime) { return SPR_GetAnimeCommandCount(kMapObjectSlot, anime) == 1; }

// Paints the parts of the static object of cell (c, r), placed at view pixel (vx, vy) for the
// cell's top-left corner, clipped to the view rectangle clip; a view pixel (x, y) lies at ring
// ((ox + x) mod 608, (oy + y) mod 480).
void PaintStaticObject(int c, int r, int vx, int vy, const Rect& clip, int ox, int oy) {
  const int anime = ObjectAnime(c, r);
  if (anime < 0 || !IsStatic(anime)) return;
  const ImageRecord& pic = EventMap.objectPicture;
  if (!pic.pixels || pic.width <= 0 || pic.height <= 0) return;
  const int parts = SPR_GetAnimeCommandPartCount(kMapObjectSlot, anime, 0);
  for (int p = 0; p < parts; ++p) {
    Graphic g = {};
    SPR_GetGraphic(&g, SPR_GetAnimeCommandGraphic(kMapObjectSlot, anime, 0, p));
    // A part whose source rectangle leaves the picture is skipped whole, so the copy below stays
    // inside the picture's pixels.
    if (g.width <= 0 || g.height <= 0 || g.srcX < 0 || g.srcY < 0 || g.srcX + g.width > pic.width ||
        g.srcY + g.height > pic.height)
      continue;
    int x0 = std::max(vx - g.hotX, clip.left), y0 = std::max(vy - g.hotY, clip.top);
    int x1 = std::min(vx - g.hotX + g.width, clip.right), y1 = std::min(vy - g.hotY + g.height, clip.bottom);
    if (x0 >= x1 || y0 >= y1) continue;
    // The clipped part in up to four pieces at the ring's wrap.
    for (int px = x0; px < x1;) {
      // Each piece ends at the ring's edge or the part's, whichever comes first: with ox 592 and
      // px from 0 to 32, the first piece is 16 wide at ring 592 and the second 16 wide at ring 0.
      const int rx = Mod(ox + px, kRingWidth), w = std::min(x1 - px, kRingWidth - rx);
      for (int py = y0; py < y1;) {
        const int ry = Mod(oy + py, kRingHeight), h = std::min(y1 - py, kRingHeight - ry);
        CopyIndexedKeyed(EventMap.ring, rx, ry, kRingWidth, kRingHeight, w, h, pic.pixels,
                         g.srcX + px - (vx - g.hotX), g.srcY + py - (vy - g.hotY), pic.width, 0, nullptr);
        py += h;
      }
      px += w;
    }
  }
}

// Repaints view cells [c0, c1) x [r0, r1) of the view whose top-left cell is map (cx, cy), its
// ring pixel (ox, oy): chips, then the static objects reaching into them.
void PaintBand(int cx, int cy, int ox, int oy, int c0, int r0, int c1, int r1) {
  if (!EventMap.ring || c0 >= c1 || r0 >= r1) return;
  for (int j = r0; j < r1; ++j)
    for (int i = c0; i < c1; ++i)
      if (InMapSize(cx + i, cy + j)) PaintChip(cx + i, cy + j, Mod(ox + 16 * i, kRingWidth), Mod(oy + 16 * j, kRingHeight));
  // Objects are clipped to the repainted cells. Key-0 pixels drawn outside them would land on ring
  // pixels that were not freshly laid with chips.
  const Rect clip = {16 * c0, 16 * r0, 16 * c1, 16 * r1};
  // An object's picture can reach far beyond its own cell, so cells well outside the band are
  // searched as well. They are taken in row order, so an object in a lower row covers one above
  // it.
  const int rowEnd = std::min<int>(MapSize.height, cy + r1 + 23), colEnd = std::min<int>(MapSize.width, cx + c1 + 12);
  for (int r = std::max(0, cy + r0 - 16); r < rowEnd; ++r)
    for (int c = std::max(0, cx + c0 - 12); c < colEnd; ++c)
      PaintStaticObject(c, r, (c - cx) * 16, (r - cy) * 16, clip, ox, oy);
}

void ReregisterObjects() {
  // Sprites and records are reset together, as a record left over from before would still claim a
  // sprite slot.
  for (int i = 0; i < kObjectSpriteSlots; ++i) {
    SPR_DeleteSpriteAnime(kMapObjectSprite + i);
    SPR_SetSpriteAnime(kMapObjectSprite + i, 0, 0, kMapObjectSlot, 0);
  }
  for (int i = 0; i < kMaxAnimatedObjects; ++i) MapObjects[i].used = 0;
  int count = 0;
  for (int r = 0; r < MapSize.height; ++r)
    for (int c = 0; c < MapSize.width; ++c) {
      const int anime = ObjectAnime(c, r);
      // Static objects are already in the ring; a sprite for them would draw them twice.
      if (anime < 0 || IsStatic(anime)) continue;
      if (count >= kMaxAnimatedObjects) {
        ErrorPrint(reinterpret_cast<const char*>(u8"１マップのアニメーションオブジェクトが多すぎます[MAX256]"));
        break;
      }
      AddDoorObject(count++, kMapObjectSlot, c, r, anime);
    }
}

// Draws the ring cell at ring (rx, ry) to the surface pixel (dx, dy) through the palette.
void BlitRingCell(uint16_t* px, int pitch, int height, int dx, int dy, int rx, int ry, const uint16_t* palette,
                  BlitKey key, const Rect& window) {
  BlitIndexed(px, dx, dy, pitch, height, 16, 16, EventMap.ring, rx, ry, kRingWidth, palette, key, &window);
}

// The 37 x 29 cells over the background: 0 the background only, the transparent chip the
// background under the ring's non-zero pixels, any other chip the ring.
void DrawCells(uint16_t* px, int pitch, int height, int sx, int sy, const uint16_t* palette, const Rect& window,
               const uint8_t* mask, int transparent) {
  const int qx = QuakeState.offsetX, qy = QuakeState.offsetY;
  const int offX = sx % 16, offY = sy % 16;
  // The ring position is a multiple of 16 plus the fine scroll, so this remainder is the fine
  // scroll, and subtracting it starts each copy on a cell border.
  const int bx = (8 * FieldScroll.x + FieldScroll.subX) * BgScrollFactor / 16;
  // The background moves at BgScrollFactor sixteenths of the map's speed: at factor 8, a scroll of
  // 320 pixels shifts it by 160.
  const int by = (8 * FieldScroll.y + FieldScroll.subY) * BgScrollFactor / 16;
  ImageRecord screen = {pitch, height, reinterpret_cast<uint8_t*>(px), nullptr};
  const ImageRecord& bg = EventMap.background;
  // The window starts one cell inside the view, hence the + 1; the caller's ring position is moved
  // by the same 16 pixels.
  const int cx = HalfCell(FieldScroll.x) + 1, cy = HalfCell(FieldScroll.y) + 1;
  for (int j = 0; j < 29; ++j)
    for (int i = 0; i < 37; ++i) {
      int t;
      if (mask) {
        t = mask[j * 37 + i];
      } else {
        // A cell outside the map gives -1, which differs from the background's chip 0.
        t = InMapSize(cx + i, cy + j) && EventMap.chips ? EventMap.chips[CellIndex(cx + i, cy + j)] : -1;
      }
      const int dx = 32 - offX + 16 * i + qx, dy = 16 - offY + 16 * j + qy;
      const int rx = Mod(sx + 16 * i - offX, kRingWidth), ry = Mod(sy + 16 * j - offY, kRingHeight);
      if (t == 0 || t == transparent) {
        // The quake offset is added to both the source and the target, so the background stands
        // still on the screen while the map shakes over it.
        if (bg.pixels && bg.palette)
          DrawImage(&screen, dx, dy, &bg, 16 * i - offX + bx + qx, 16 * j - offY + by + qy, 16, 16, kBlitOpaque, 0,
                    128, &window);
        if (t != 0) BlitRingCell(px, pitch, height, dx, dy, rx, ry, palette, 0, window);
      } else {
        BlitRingCell(px, pitch, height, dx, dy, rx, ry, palette, kBlitOpaque, window);
      }
    }
}

// Clears ring pixels [x, x + w) x [y, y + h) and their copies one ring width and height back.
void ClearRing(int x, int y, int w, int h) {
  // A rectangle crossing the edge is cleared in parts: x 600 with w 20 clears 600 to 607, then 0
  // to 11 through the copy moved back by 608.
  for (int ox : {0, -kRingWidth})
    for (int oy : {0, -kRingHeight}) {
      const int x0 = std::max(0, x + ox), x1 = std::min(kRingWidth, x + ox + w);
      const int y0 = std::max(0, y + oy), y1 = std::min(kRingHeight, y + oy + h);
      for (int row = y0; row < y1; ++row)
        if (x0 < x1) std::memset(EventMap.ring + static_cast<size_t>(row) * kRingWidth + x0, 0, x1 - x0);
    }
}

void BuildIrisMask(uint8_t* mask, int sx, int sy) {
  // A small divisor means a wide opening, so below 7 the background fills the view. The early
  // return also keeps a divisor of 0 away from the divisions below.
  const int d = IrisDivisor;
  if (d < 7) {
    std::memset(mask, 0, 37 * 29);
    return;
  }
  // With 2 everywhere the ring is drawn over the background, and the pixels cleared to 0 form the
  // opening. Clearing erases map pixels from the ring itself, and they stay erased until those
  // cells are repainted.
  std::memset(mask, 2, 37 * 29);
  int last = SineTable[64] / d;
  for (int a = 0; a < 128; ++a) {
    const int xr = SineTable[a + 64] / d, yr = SineTable[a] / (2 * d);
    if (xr < last) {
      // Each slice between two neighbouring angles clears at most 32 pixels at its top and bottom;
      // the mask takes care of the cells between.
      const int w = last - xr, h = std::min(2 * yr, 32);
      ClearRing(xr + 304 + sx, 240 - yr + sy, w, h);
      ClearRing(xr + 304 + sx, 240 + yr + sy - h, w, h);
      const int col = (xr + 304) / 16;
      if (col >= 0 && col < 37) {
        // For yr 100, top is 8 and bottom 21. The upper strip covers pixels 140 to 171, enough for
        // cells 8 and 9, and rows 10 to 19 show the background alone.
        const int top = (240 - yr) / 16, bottom = (240 + yr) / 16;
        for (int row = top + 2; row <= bottom - 2; ++row)
          if (row >= 0 && row < 29) mask[row * 37 + col] = 0;
        // A later slice in the same column may be shorter, so its edge cells are set back to 2
        // where an earlier slice wrote 0.
        for (int row : {top, top + 1, bottom, bottom - 1})
          if (row >= 0 && row < 29) mask[row * 37 + col] = 2;
      }
    }
    last = xr;
  }
}

}  // namespace

void RedrawMapBuffer(int reregister) {
  const int cx0 = std::max(0, HalfCell(FieldScroll.x)), cy0 = std::max(0, HalfCell(FieldScroll.y));
  // This position plus 16 wraps to 0, so the view's top-left cell lies at ring (0, 0), where
  // PaintBand is told to start.
  FieldRing.x = kRingWidth - 16;
  FieldRing.y = kRingHeight - 16;
  // The fine offset is rebuilt from the scroll, dropping any movement not yet folded: x 5 with
  // subX 3 is 43 pixels, so the view starts at cell 2 with 11 pixels over.
  FieldRing.fineX = 8 * (FieldScroll.x % 2) + FieldScroll.subX;
  FieldRing.fineY = 8 * (FieldScroll.y % 2) + FieldScroll.subY;
  PaintBand(cx0, cy0, 0, 0, 0, 0, kViewCols, kViewRows);
  if (reregister) ReregisterObjects();
}

void ScrollMapBuffer() {
  // Whole cells crossed since the last fold; a fast camera can cross several.
  const int nx = (FieldRing.fineX >= 0 ? FieldRing.fineX : FieldRing.fineX - 15) / 16;
  // This rounds down for negative values too: -1 gives -1 cell and leaves a fine offset of 15, so
  // the remainder stays within 0 to 15.
  const int ny = (FieldRing.fineY >= 0 ? FieldRing.fineY : FieldRing.fineY - 15) / 16;
  FieldRing.fineX -= 16 * nx;
  FieldRing.fineY -= 16 * ny;
  FieldRing.x = Mod(FieldRing.x + 16 * nx, kRingWidth);
  FieldRing.y = Mod(FieldRing.y + 16 * ny, kRingHeight);
  if (nx == 0 && ny == 0) return;
  const int cx = HalfCell(FieldScroll.x), cy = HalfCell(FieldScroll.y);
  const int ox = FieldRing.x + 16, oy = FieldRing.y + 16;
  // After a jump longer than the view, the strip is limited to the whole view. In a diagonal move
  // both strips cover the shared corner, which is simply painted afresh.
  const int rows = std::min(std::abs(ny), kViewRows), cols = std::min(std::abs(nx), kViewCols);
  if (ny < 0) PaintBand(cx, cy, ox, oy, 0, 0, kViewCols, rows);
  if (ny > 0) PaintBand(cx, cy, ox, oy, 0, kViewRows - rows, kViewCols, kViewRows);
  if (nx < 0) PaintBand(cx, cy, ox, oy, 0, 0, cols, kViewRows);
  if (nx > 0) PaintBand(cx, cy, ox, oy, kViewCols - cols, 0, kViewCols, kViewRows);
}

int DrawFieldScreen(Surface* surface) {
  if (!EventMap.ring) return 1;
  uint16_t palette[256] = {};
  if (EventMap.tileSheet.palette) MakeGreyPalette(palette, EventMap.tileSheet.palette, FieldFade.saturation);
  // This copy is greyed but not toned; the fade colours go into the separate palette used for the
  // ring alone.
  std::memcpy(MapPalette, palette, sizeof MapPalette);
  std::memcpy(EventMap.objectPalette, palette, sizeof EventMap.objectPalette);
  if (GraphicTable[kMapObjectFirstGraphic].palette)
    std::memcpy(GraphicTable[kMapObjectFirstGraphic].palette, EventMap.objectPalette, sizeof EventMap.objectPalette);
  uint16_t toned[256];
  MakeTonedPalette(toned, palette, FieldFade.r, FieldFade.g, FieldFade.b);

  const int ox = Mod(FieldRing.x + FieldRing.fineX, kRingWidth), oy = Mod(FieldRing.y + FieldRing.fineY, kRingHeight);
  const int sx = (ox + 16) % kRingWidth, sy = (oy + 16) % kRingHeight;
  const int qx = QuakeState.offsetX, qy = QuakeState.offsetY;
  // The ring is laid out from (16, 0), so the window cuts off its outer 16 pixels. The up to 15
  // pixels that wrap round from the opposite side fall in that margin, provided the fine offset
  // has been folded.
  const Rect window = {32 + qx, 16 + qy, 608 + qx, 464 + qy};

  SurfaceDesc desc;
  if (LockSurface(surface, &desc) != 0) return 1;
  uint16_t* px = static_cast<uint16_t*>(desc.lpSurface);
  const int pitch = desc.lPitch / 2, height = static_cast<int>(desc.dwHeight);
  switch (BgMode) {
    case 1:
    case 2: {
      const int vx = (ox + 32) % kRingWidth, vy = (oy + 32) % kRingHeight;
      ImageRecord& bg = EventMap.background;
      uint16_t saved[256];
      if (bg.palette) {
        // DrawImage takes the background's own palette, so the toned colours are lent to it and
        // the original is put back after drawing; otherwise the tone would build up from frame to
        // frame.
        std::memcpy(saved, bg.palette, sizeof saved);
        MakeTonedPalette(bg.palette, saved, FieldFade.r, FieldFade.g, FieldFade.b);
      }
      if (BgMode == 1) {
        DrawCells(px, pitch, height, vx, vy, toned, window, nullptr, TransparentChip);
      } else {
        uint8_t mask[37 * 29];
        BuildIrisMask(mask, vx, vy);
        DrawCells(px, pitch, height, vx, vy, toned, window, mask, 2);
      }
      if (bg.palette) std::memcpy(bg.palette, saved, sizeof saved);
      break;
    }
    default: {
      // The view starts at ring (sx, sy) and wraps in both directions, giving four pieces. With sx
      // 100 the first is 508 wide at screen x 16, and the second continues at 524 with ring
      // columns 0 to 99.
      const int wA = kRingWidth - sx, hA = kRingHeight - sy;
      const int pieces[4][6] = {{sx, sy, wA, hA, 16 + qx, qy},
                                {0, sy, sx, hA, 16 + qx + wA, qy},
                                {sx, 0, wA, sy, 16 + qx, qy + hA},
                                {0, 0, sx, sy, 16 + qx + wA, qy + hA}};
      for (const auto& p : pieces)
        BlitIndexed(px, p[4], p[5], pitch, height, p[2], p[3], EventMap.ring, p[0], p[1], kRingWidth, toned,
                    kBlitOpaque, &window);
      break;
    }
  }
  UnlockSurface(surface);
  return 0;
}

void UpdateMapObjectSprites() {
  // All slots are hidden first, so a slot whose object left the view or vanished does not keep
  // showing.
  for (int i = 0; i < kObjectSpriteSlots; ++i) SPR_SetSpriteAnimeDisp(kMapObjectSprite + i, 0);
  const int cx = HalfCell(FieldScroll.x), cy = HalfCell(FieldScroll.y);
  const int px = 8 * FieldScroll.x + FieldScroll.subX, py = 8 * FieldScroll.y + FieldScroll.subY;
  const int qx = QuakeState.offsetX, qy = QuakeState.offsetY;
  auto inWindow = [&](const MapObjectRecord& o) {
    return o.x - cx >= -12 && o.x - cx < 49 && o.y - cy >= -23 && o.y - cy < 45;
  };
  // Slots in use are collected before any are given out, so a newly visible object cannot take the
  // slot of one that comes later in the list.
  bool taken[kObjectSpriteSlots] = {};
  for (const MapObjectRecord& o : MapObjects)
    if (o.used && o.shown && o.spriteSlot < kObjectSpriteSlots) taken[o.spriteSlot] = true;
  for (MapObjectRecord& o : MapObjects) {
    if (!o.used) continue;
    if (!inWindow(o)) {
      if (o.shown && o.spriteSlot < kObjectSpriteSlots) taken[o.spriteSlot] = false;
      o.shown = 0;
      continue;
    }
    if (!o.shown || o.spriteSlot >= kObjectSpriteSlots) {
      int slot = 0;
      while (slot < kObjectSpriteSlots && taken[slot]) ++slot;
      if (slot == kObjectSpriteSlots) {
        // Tried again next frame.
        ErrorPrint(reinterpret_cast<const char*>(u8"一画面にアニメーションオブジェクトが出過ぎています[max64]"));
        o.shown = 0;
        continue;
      }
      taken[slot] = true;
      o.shown = 1;
      o.spriteSlot = static_cast<uint16_t>(slot);
    }
    const int id = kMapObjectSprite + o.spriteSlot;
    SPR_SetSpriteAnimeFlags(id, o.flags);
    SPR_SetSpriteAnimeDisp(id, 1);
    // The same origin as the ring's copy, cell times 16 less the scroll plus 16 across, keeps the
    // sprites locked to the map.
    SPR_ChangeSpriteAnime(id, 16 * o.x - px + 16 + qx, 16 * o.y - py + qy, o.animation);
  }
  // Event objects own one fixed sprite each, so they need no slot search.
  for (int n = 0; n < kEventObjectCount; ++n) {
    MapObjectRecord& o = EventObjects[n];
    if (!o.used) continue;
    const int id = kEventObjectSprite + n;
    if (inWindow(o)) {
      o.shown = 1;
      SPR_SetSpriteAnimeFlags(id, o.flags);
      SPR_SetSpriteAnimeDisp(id, 1);
      SPR_ChangeSpriteAnime(id, 16 * o.x - px + 16 + qx, 16 * o.y - py + qy, o.animation);
    } else {
      SPR_SetSpriteAnimeDisp(id, 0);
      o.shown = 0;
    }
  }
}

void GetFieldScroll(int* x, int* y) {
  if (x) *x = FieldScroll.x;
  if (y) *y = FieldScroll.y;
}

void TakeFieldLayers(MapRecord* out) {
  // Only the pointers move. The map code here tests them for null, so painting and attribute
  // changes do nothing once they are gone.
  if (out) {
    out->chips = EventMap.chips;
    out->objects = EventMap.objects;
    out->attributes = EventMap.attributes;
    out->events = EventMap.events;
  }
  EventMap.chips = nullptr;
  EventMap.objects = nullptr;
  EventMap.attributes = nullptr;
  EventMap.events = nullptr;
}

void FillMapAttrRect(int x0, int y0, int x1, int y1, int value) {
  if (!EventMap.attributes) return;
  // Half-cells 5 to 8 cover cells 2 to 4. CanStep reads these attributes, so a change takes effect
  // at the next step test.
  const int c0 = std::max(0, x0 / 2), r0 = std::max(0, y0 / 2);
  const int c1 = std::min<int>(MapSize.width - 1, x1 / 2), r1 = std::min<int>(MapSize.height - 1, y1 / 2);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) EventMap.attributes[CellIndex(c, r)] = static_cast<uint8_t>(value);
}

}  // namespace kt
