/*
 * Keeps the dungeon view as a wrapping image of 38 by 30 cells in DungeonView.ring and works out
 * which still map objects overlap sprites. SetViewPos paints the ring whole. After that
 * UpdateCameraScroll moves the scroll cell, shifts the ring origin through ScrollView and repaints
 * only the strips that came into view. Map objects whose animation has one command are painted
 * into the ring; those with more run as sprite animations. BuildDrawList passes one running index
 * n through its sources, and each overlap found becomes a clipped copy of an object part, set up
 * as a sprite of its own.
 */
#include "maps/dungeon_renderer.h"

#include <algorithm>

#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "engine/anime.h"
#include "engine/blit.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/party.h"
#include "magic/cast_target.h"
#include "maps/chests_traps.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"

namespace kt {

namespace {

constexpr int kCols = kViewRingWidth / 16;   // 38
constexpr int kRows = kViewRingHeight / 16;  // 30
constexpr int kMaxAnimatedObjects = 256;
constexpr int kTrapEffectSprite = 451;

// The remainder made non-negative, since % keeps the sign of v. Scrolling left from ring origin 0
// needs this: Mod(-16, 608) is 592.
int Mod(int v, int m) {
  const int r = v % m;
  return r < 0 ? r + m : r;
}

int Sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The product is taken unsigned and compared with FloorMap.cells as well, so a cell inside MapSize
// but beyond the allocated arrays is refused too.
bool InMap(int c, int r) {
  return c >= 0 && r >= 0 && c < MapSize.width && r < MapSize.height &&
         static_cast<uint32_t>(r) * static_cast<uint32_t>(MapSize.width) + static_cast<uint32_t>(c) < FloorMap.cells;
}

// Row-major index into the floor's layers. It checks nothing, so callers test InMap first.
size_t Cell(int c, int r) { return static_cast<size_t>(r) * MapSize.width + c; }

// Copies the tile of map cell (c, r) to ring pixel (rx, ry), a cell of the ring.
void PaintChip(int c, int r, int rx, int ry) {
  DungeonViewRecord& v = DungeonView;
  if (!v.ring || !FloorMap.chips || !InMap(c, r)) return;
  const ImageRecord& sheet = v.tileSheet;
  // A sheet at least 16 wide makes perRow at least 1, which the division and remainder below
  // depend on.
  if (!sheet.pixels || sheet.width < 16 || sheet.height < 16) return;
  const int t = FloorMap.chips[Cell(c, r)], perRow = sheet.width / 16;
  // Tiles are numbered left to right, then down. With a sheet 320 wide perRow is 20, so tile 45
  // lies at column 5, row 2, pixel (80, 32).
  const int tx = (t % perRow) * 16, ty = (t / perRow) * 16;
  if (ty + 16 > sheet.height || rx < 0 || ry < 0 || rx + 16 > kViewRingWidth || ry + 16 > kViewRingHeight) return;
  CopyIndexedKeyed(v.ring, rx, ry, kViewRingWidth, kViewRingHeight, 16, 16, sheet.pixels, tx, ty, sheet.width,
                   kBlitOpaque, nullptr);
}

// The animation of the object of cell (c, r), or -1 when it has none or names none of slot 48.
int ObjectAnime(int c, int r) {
  if (!FloorMap.objects || !InMap(c, r)) return -1;
  const int o = FloorMap.objects[Cell(c, r)];
  // Object numbers start at 1 and 0 means no object, so object o uses animation o - 1.
  if (o <= 0 || o - 1 >= SPR_GetAnimeCount(kMapObjectAnimeSlot)) return -1;
  return o - 1;
}

// Exactly one command means the object never changes and can be painted into the ring. PaintObject
// and AddPieces both choose by this test, so the pieces laid over sprites match what the ring
// shows.
int StaticAnime(int c, int r) {
  const int a = ObjectAnime(c, r);
  return a >= 0 && SPR_GetAnimeCommandCount(kMapObjectAnimeSlot, a) == 1 ? a : -1;
}

// The graphic of part p of a still object, when its source lies inside its image.
bool PartGraphic(int anime, int p, Graphic* g) {
  *g = {};
  const int index = SPR_GetAnimeCommandGraphic(kMapObjectAnimeSlot, anime, 0, p);
  if (index < 0 || index >= kGraphicCount) return false;
  SPR_GetGraphic(g, index);
  // The whole source rectangle has to lie inside the image, because the callers copy or crop from
  // it without checking again.
  return g->pixels && g->width > 0 && g->height > 0 && g->srcX >= 0 && g->srcY >= 0 &&
         g->srcX + g->width <= g->imageWidth && g->srcY + g->height <= g->imageHeight;
}

// Paints the parts of the still object of cell (c, r) with its cell's top-left at view-relative
// (vx, vy), clipped to the view-relative rectangle clip; view-relative (x, y) is ring pixel
// ((ox + x) mod 608, (oy + y) mod 480). Index 0 is transparent.
void PaintObject(int c, int r, int vx, int vy, const Rect& clip, int ox, int oy) {
  const int anime = StaticAnime(c, r);
  if (anime < 0 || !DungeonView.ring) return;
  const int parts = SPR_GetAnimeCommandPartCount(kMapObjectAnimeSlot, anime, 0);
  for (int p = 0; p < parts; ++p) {
    Graphic g;
    if (!PartGraphic(anime, p, &g)) continue;
    const int left = vx - g.hotX, top = vy - g.hotY;
    const int x0 = std::max(left, clip.left), y0 = std::max(top, clip.top);
    const int x1 = std::min(left + g.width, clip.right), y1 = std::min(top + g.height, clip.bottom);
    // The ring wraps, so a part that crosses its right or bottom edge is copied in up to four
    // blocks. At ring x 600 a part 32 wide gives 8 pixels at 600, then 24 at 0.
    for (int x = x0; x < x1;) {
      const int rx = Mod(ox + x, kViewRingWidth), w = std::min(x1 - x, kViewRingWidth - rx);
      for (int y = y0; y < y1;) {
        const int ry = Mod(oy + y, kViewRingHeight), h = std::min(y1 - y, kViewRingHeight - ry);
        CopyIndexedKeyed(DungeonView.ring, rx, ry, kViewRingWidth, kViewRingHeight, w, h, g.pixels,
                         g.srcX + x - left, g.srcY + y - top, g.imageWidth, 0, nullptr);
        y += h;
      }
      x += w;
    }
  }
}

// The still objects of cells [c0, c1) x [r0, r1), row by row, placed for the current scroll and
// clipped to the view-relative rectangle.
void PaintObjects(int c0, int r0, int c1, int r1, const Rect& clip, int ox, int oy) {
  const DungeonViewRecord& v = DungeonView;
  c0 = std::max(c0, 0);
  r0 = std::max(r0, 0);
  c1 = std::min<int>(c1, MapSize.width);
  r1 = std::min<int>(r1, MapSize.height);
  // Rows go from top to bottom, so an object on a lower row covers one above it. The + 1 is there
  // because the ring starts at cell scrollX - 1, which must land on view-relative 0.
  for (int b = r0; b < r1; ++b)
    for (int a = c0; a < c1; ++a)
      PaintObject(a, b, (a - v.scrollX + 1) * 16, (b - v.scrollY + 1) * 16, clip, ox, oy);
}

// Paints the still objects, then rebuilds the animated ones for the whole map, not just the view.
// The ring origin passed is (0, 0), so the caller must have reset ringX and ringY.
void RegisterMapAnimObjects(int vx, int vy) {
  DungeonViewRecord& v = DungeonView;
  // max(0, vx - 16) <= a + 1 < min(W, vx + 54), likewise for b.
  PaintObjects(std::max(0, vx - 16) - 1, std::max(0, vy - 16) - 1, std::min<int>(MapSize.width, vx + 54) - 1,
               std::min<int>(MapSize.height, vy + 54) - 1, Rect{0, 0, kViewRingWidth, kViewRingHeight}, 0, 0);
  FreeMapAnimObjects();
  int k = 0;
  for (int r = 0; r < MapSize.height; ++r)
    for (int c = 0; c < MapSize.width; ++c) {
      const int anime = ObjectAnime(c, r);
      if (anime < 0 || SPR_GetAnimeCommandCount(kMapObjectAnimeSlot, anime) <= 1) continue;
      if (k >= kMaxAnimatedObjects) {
        ErrorPrint("too many animated map objects [MAX256]");
        break;
      }
      // Takes the first free slot. Slot i owns sprite animation kAnimatedMapObjectSprite + i, and
      // ScrollView, BuildDrawList and FreeMapAnimObjects rely on that pairing.
      for (int i = 0; i < kAnimatedMapObjects; ++i) {
        AnimatedMapObject& o = v.animObjects[i];
        if (o.used) continue;
        o = {1, static_cast<uint32_t>(c), static_cast<uint32_t>(r), static_cast<uint8_t>(anime)};
        int sx = 0, sy = 0;
        TileToScreen(c, r, &sx, &sy);
        SPR_SetSpriteAnime(kAnimatedMapObjectSprite + i, sx, sy, kMapObjectAnimeSlot, o.animation);
        break;
      }
      ++k;
    }
}

// A column of chips at ring x for map column u, or a row at ring y for map row w.
void PaintChipColumn(int u, int rx) {
  const DungeonViewRecord& v = DungeonView;
  // n is the number of cells from the ring origin down to the ring's bottom edge; later cells wrap
  // to the top. With ringY 32, n is 28 and a is 2, so j 27 lands at 464 and j 28 at 0.
  const int n = (kViewRingHeight - v.ringY) >> 4, a = v.ringY >> 4;
  for (int j = 0; j < kRows; ++j) PaintChip(u, v.scrollY - 1 + j, rx, 16 * (j < n ? a + j : j - n));
}

void PaintChipRow(int w, int ry) {
  const DungeonViewRecord& v = DungeonView;
  const int n = (kViewRingWidth - v.ringX) >> 4, a = v.ringX >> 4;
  for (int i = 0; i < kCols; ++i) PaintChip(v.scrollX - 1 + i, w, 16 * (i < n ? a + i : i - n), ry);
}

// While BuildDrawList runs: the box around a cell's top-left that holds every part of every
// still object, so that AddPieces passes over the rows and columns from which no part can reach
// the sprite (the pieces found are the same).
struct PartReachRecord {
  // on limits the shortcut to BuildDrawList; calls from elsewhere scan every cell of the search
  // box. The four edges mean nothing until any is set.
  bool on, any;
  int l, t, r, b;
} PartReach = {};

void MeasurePartReach() {
  PartReach = {true, false, 0, 0, 0, 0};
  const int count = SPR_GetAnimeCount(kMapObjectAnimeSlot);
  for (int anime = 0; anime < count; ++anime) {
    if (SPR_GetAnimeCommandCount(kMapObjectAnimeSlot, anime) != 1) continue;
    const int parts = SPR_GetAnimeCommandPartCount(kMapObjectAnimeSlot, anime, 0);
    for (int p = 0; p < parts; ++p) {
      Graphic g;
      if (!PartGraphic(anime, p, &g)) continue;
      // Edges are relative to the cell's top-left: a hot spot of 8 with width 32 spans -8 to 24.
      // The box is the union over the still animations, so it may be too large for one object but
      // never too small.
      const int l = -g.hotX, t = -g.hotY, r = l + g.width, b = t + g.height;
      PartReach.l = PartReach.any ? std::min(PartReach.l, l) : l;
      PartReach.t = PartReach.any ? std::min(PartReach.t, t) : t;
      PartReach.r = PartReach.any ? std::max(PartReach.r, r) : r;
      PartReach.b = PartReach.any ? std::max(PartReach.b, b) : b;
      PartReach.any = true;
    }
  }
}

// Adds a piece for each still object part that overlaps the sprite, starting at index n, and
// returns the next free index. Callers must carry that result on, or later pieces would overwrite
// earlier ones. A full list or an unused sprite returns n unchanged.
int AddPieces(int sprite, int n, int x, int y, int px, int py, bool unit) {
  if (n >= kOcclusionPieces) return n;
  Sprite s;
  SPR_GetSprite(sprite, &s);
  if (!s.used || s.graphic < 0 || s.graphic >= kGraphicCount) return n;
  const DungeonViewRecord& v = DungeonView;
  const Graphic& g = GraphicTable[s.graphic];
  const int left = (x - v.scrollX) * 16 + px - v.pixelX + 32 - g.hotX;
  const int top = (y - v.scrollY) * 16 + py - v.pixelY + 16 - g.hotY - s.z;
  // For units the tested rectangle grows by a quarter of the width to the right and an eighth of
  // the height downwards: 64 by 64 is tested as 80 by 72.
  const int right = left + g.width + (unit ? g.width >> 2 : 0);
  const int bottom = top + g.height + (unit ? g.height >> 3 : 0);
  // The search box is placed by the sprite's own screen position, not by x and y. It reaches 17
  // columns left and 14 right, but 1 row up and 24 down, so it mostly finds objects anchored lower
  // on the screen that reach up over the sprite. With s.x 352 it covers columns scrollX + 3 to
  // scrollX + 34.
  const int a0 = v.scrollX + ((s.x - 32) >> 4) - 17, b0 = v.scrollY + ((s.y - 16) >> 4) - 1;
  if (PartReach.on && !PartReach.any) return n;
  for (int j = 0; j < 26; ++j) {
    const int b = b0 + j, ay = (b - v.scrollY) * 16 + 16 - v.pixelY;
    if (PartReach.on && !(ay + PartReach.t < bottom && ay + PartReach.b > top)) continue;
    for (int i = 0; i < 32; ++i) {
      const int a = a0 + i, ax = (a - v.scrollX) * 16 + 32 - v.pixelX;
      if (PartReach.on && !(ax + PartReach.l < right && ax + PartReach.r > left)) continue;
      const int anime = StaticAnime(a, b);
      if (anime < 0) continue;
      const int parts = SPR_GetAnimeCommandPartCount(kMapObjectAnimeSlot, anime, 0);
      for (int p = 0; p < parts; ++p) {
        Graphic part;
        if (!PartGraphic(anime, p, &part)) continue;
        const int pl = ax - part.hotX, pt = ay - part.hotY, pr = pl + part.width, pb = pt + part.height;
        // Strict comparisons: parts that only touch the rectangle's edge add no piece.
        if (!(pl < right && pr > left && pt < bottom && pb > top)) continue;
        if (!(pl < 768 && pr >= -128 && pt < 608 && pb >= 0)) continue;
        // Tested again here because one sprite can add many pieces after the check on entry.
        if (n >= kOcclusionPieces) return n;
        const int cl = std::max(pl, left), ct = std::max(pt, top);
        const int cr = std::min(pr, right), cb = std::min(pb, bottom);
        Graphic piece = part;
        // The piece is cropped to the overlap but still placed at the object's cell, so the hot
        // spot moves with the crop. With pl 100 and left 110, the piece starts at 110 and srcX
        // grows by 10.
        piece.hotX = ax - cl;
        piece.hotY = ay - ct;
        piece.width = std::max(0, cr - cl);
        piece.height = std::max(0, cb - ct);
        piece.srcX = part.srcX + (cl - pl);
        piece.srcY = part.srcY + (ct - pt);
        piece.palette = DungeonView.palette;
        SPR_SetUserGraphic(kOcclusionGraphic + n, piece);
        SPR_SetSprite(kOcclusionSprite + n, ax, ay, kOcclusionGraphic + n, 1);
        if (s.layer < 201) SPR_SetSpriteLayer(kOcclusionSprite + n, s.layer);
        ++n;
      }
    }
  }
  return n;
}

bool InDrawRange(int x, int y) {
  const DungeonViewRecord& v = DungeonView;
  // Allows half a view beyond each side of the 36 by 28 cell view: 18 columns left and right, 14
  // rows above and below.
  return x >= v.scrollX - 18 && x <= v.scrollX + 54 && y >= v.scrollY - 14 && y <= v.scrollY + 42;
}

// Every part sprite of a sprite animation.
int AddAnimePieces(int anime, int n, int x, int y) {
  const int parts = SPR_GetSpriteAnimePartCount(anime);
  for (int k = 0; k < parts; ++k) n = DrawSpriteOccluded(SPR_GetSpriteAnimeSpriteId(anime, k), n, x, y, 0, 0);
  return n;
}

}  // namespace

void TileToScreen(int x, int y, int* sx, int* sy) {
  if (sx) *sx = (x - DungeonView.scrollX) * 16 + 32;
  if (sy) *sy = (y - DungeonView.scrollY) * 16 + 16;
}

// Inverse of TileToScreen for whole cells; neither counts pixelX or pixelY. The shift rounds down,
// so sx 31 gives the column left of scrollX, where a division would give scrollX itself.
void ScreenToTile(int sx, int sy, int* x, int* y) {
  if (x) *x = ((sx - 32) >> 4) + DungeonView.scrollX;
  if (y) *y = ((sy - 16) >> 4) + DungeonView.scrollY;
}

// Returns the slot index plus 1, and 0 for no hit or another kind. The box is 4 cells wide and 5
// high, ending at the object's row: at (10, 10) it covers x 8 to 11 and y 6 to 10. The lowest slot
// wins where boxes overlap.
int FindMapObjectAt(int kind, int x, int y) {
  auto inBox = [&](int ox, int oy) { return ox - 2 <= x && x <= ox + 1 && oy - 4 <= y && y <= oy; };
  if (kind == 0) {
    for (int i = 0; i < kTreasureChests; ++i)
      if (TreasureChest[i].state != 0 && inBox(TreasureChest[i].x, TreasureChest[i].y)) return i + 1;
  } else if (kind == 1) {
    for (int i = 0; i < kFloorTraps; ++i)
      if (FloorTrap[i].state != 0 && inBox(FloorTrap[i].x, FloorTrap[i].y)) return i + 1;
  }
  return 0;
}

void SetViewPos(int x, int y) {
  DungeonViewRecord& v = DungeonView;
  // A script's camera can ask for any cell: a view wholly left of or above the map is as far as
  // it goes, which keeps the screen positions of the cells in range.
  v.scrollX = std::max(std::min(x, MapSize.width - 36), -36);
  v.scrollY = std::max(std::min(y, MapSize.height - 28), -28);
  // The origin must be 0 before painting, since the loop below writes cells straight to their ring
  // places. Chips go first because the objects are painted over them.
  v.ringX = 0;
  v.ringY = 0;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) PaintChip(v.scrollX - 1 + c, v.scrollY - 1 + r, 16 * c, 16 * r);
  RegisterMapAnimObjects(v.scrollX, v.scrollY);
}

void FreeMapAnimObjects() {
  for (int i = 0; i < kAnimatedMapObjects; ++i) {
    if (!DungeonView.animObjects[i].used) continue;
    DungeonView.animObjects[i].used = 0;
    SPR_DeleteSpriteAnime(kAnimatedMapObjectSprite + i);
  }
}

// Moves the ring origin, the pixel offset and the animated objects, but not scrollX or scrollY,
// which the caller keeps in step. One correction of 16 per axis is enough only for steps of up to
// 16 pixels.
void ScrollView(int dx, int dy) {
  DungeonViewRecord& v = DungeonView;
  v.ringX = Mod(v.ringX + dx, kViewRingWidth);
  v.ringY = Mod(v.ringY + dy, kViewRingHeight);
  v.pixelX += dx;
  v.pixelY += dy;
  if (v.pixelX > 15) v.pixelX -= 16;
  if (v.pixelX < -15) v.pixelX += 16;
  if (v.pixelY > 15) v.pixelY -= 16;
  if (v.pixelY < -15) v.pixelY += 16;
  for (int i = 0; i < kAnimatedMapObjects; ++i) {
    if (!v.animObjects[i].used) continue;
    int x = 0, y = 0, z = 0, anime = 0;
    SPR_GetSpriteAnime2(kAnimatedMapObjectSprite + i, &x, &y, &z, &anime);
    // The sprites move against the scroll so that they stay on their map cells.
    SPR_SetSpriteAnimePos(kAnimatedMapObjectSprite + i, x - dx, y - dy, z);
  }
  v.scrollFlags = (dx > 0 ? 1u : dx < 0 ? 2u : 0u) | (dy > 0 ? 4u : dy < 0 ? 8u : 0u);
}

// Call it after both the scroll cell and the ring origin have moved, as it works out the new
// strips from them. Directions run 0 down, 2 left, 4 up, 6 right, with the diagonals between; a
// diagonal repaints a column and a row.
void RedrawScrolledEdges(int dir) {
  const DungeonViewRecord& v = DungeonView;
  if (!v.ring) return;
  const bool right = dir == 5 || dir == 6 || dir == 7, left = dir == 1 || dir == 2 || dir == 3;
  const bool bottom = dir == 0 || dir == 1 || dir == 7, top = dir == 3 || dir == 4 || dir == 5;
  const int u = v.scrollX - 1, w = v.scrollY - 1;  // the ring's first map column and row
  if (right || left) {
    const int col = right ? v.scrollX + 36 : u;
    const int vx = right ? kViewRingWidth - 16 : 0;
    PaintChipColumn(col, Mod(v.ringX + vx, kViewRingWidth));
    // Objects anchored up to 16 cells away are considered, as their parts may reach into the
    // strip. The clip keeps them from being painted again over the rest of the ring.
    PaintObjects(col - 16, w - 16, col + 17, w + 52, Rect{vx, 0, vx + 16, kViewRingHeight}, v.ringX, v.ringY);
  }
  if (bottom || top) {
    const int row = bottom ? v.scrollY + 28 : w;
    const int vy = bottom ? kViewRingHeight - 16 : 0;
    PaintChipRow(row, Mod(v.ringY + vy, kViewRingHeight));
    PaintObjects(u - 16, row - 16, u + 52, row + 52, Rect{0, vy, kViewRingWidth, vy + 16}, v.ringX, v.ringY);
  }
}

int DrawSpriteOccluded(int sprite, int n, int x, int y, int px, int py) {
  return AddPieces(sprite, n, x, y, px, py, false);
}

int DrawUnitSpriteOccluded(int sprite, int n, int x, int y, int px, int py) {
  return AddPieces(sprite, n, x, y, px, py, true);
}

// Relies on pieces filling the sprite numbers from kOcclusionSprite without gaps, and must run
// before drawCount is replaced.
void ClearDrawList() {
  const int count = static_cast<int>(std::min<uint32_t>(DungeonView.drawCount, kOcclusionPieces));
  for (int i = 0; i < count; ++i) SPR_DeleteSprite(kOcclusionSprite + i);
  DungeonView.drawCount = 0;
}

void BuildDrawList() {
  ClearDrawList();
  // Measured on each build and switched off at the end, so that the box is not used after the
  // object animations change.
  MeasurePartReach();
  int n = 0;
  // The order matters when pieces run out: chests, traps and animated objects take theirs first,
  // then the party, monsters and range marks.
  for (int i = 0; i < kTreasureChests; ++i) {
    const TreasureChestRecord& c = TreasureChest[i];
    if (c.state != 0 && InDrawRange(c.x, c.y)) n = AddAnimePieces(kChestSprite + i, n, c.x, c.y);
  }
  for (int i = 0; i < kFloorTraps; ++i) {
    const FloorTrapRecord& t = FloorTrap[i];
    if (t.state == 0 || !InDrawRange(t.x, t.y)) continue;
    n = AddAnimePieces(kTrapSprite + i, n, t.x, t.y - 4);
    if (t.state == 2)
      for (int k = 0; k < kFieldSlots; ++k)
        if (FieldParty[k].active) n = AddAnimePieces(kTrapEffectSprite + k, n, t.x, t.y - 4);
  }
  for (int i = 0; i < kAnimatedMapObjects; ++i) {
    const AnimatedMapObject& o = DungeonView.animObjects[i];
    const int x = static_cast<int>(o.x), y = static_cast<int>(o.y);
    if (o.used && InDrawRange(x, y)) n = AddAnimePieces(kAnimatedMapObjectSprite + i, n, x, y);
  }
  AddPartyToDrawList(&n);
  AddMonstersToDrawList(&n);
  AddMagicRangeMarks(&n);
  PartReach.on = false;
  DungeonView.drawCount = static_cast<uint32_t>(std::clamp(n, 0, kOcclusionPieces));
}

void RequestCameraScroll(int dx, int dy) {
  DungeonViewRecord& v = DungeonView;
  // A request made during a scroll is dropped, not queued; IsCameraScrolling tells a caller when
  // to ask.
  if (v.cameraActive) return;
  v.cameraActive = 1;
  v.cameraDx = dx & ~7;
  v.cameraDy = dy & ~7;
}

int IsCameraScrolling() { return DungeonView.cameraActive ? 1 : 0; }

// Moves the view by at most 16 pixels per axis on each call. A distance of 32 takes two calls that
// move and a third that clears cameraActive.
void UpdateCameraScroll() {
  DungeonViewRecord& v = DungeonView;
  if (!v.cameraActive) return;
  if (v.cameraDx == 0 && v.cameraDy == 0) {
    v.cameraActive = 0;
    return;
  }
  const int sx = 16 * Sign(v.cameraDx), sy = 16 * Sign(v.cameraDy);
  v.cameraDx -= sx;
  v.cameraDy -= sy;
  v.cameraAccX += sx;
  v.cameraAccY += sy;
  // Turns gathered pixels into whole cells and marks the edge for repainting. This comes before
  // RedrawScrolledEdges, which reads the new scroll cell.
  auto fold = [&](int32_t& acc, int32_t& scroll) {
    if (acc >= 16) {
      ++scroll;
      acc -= 16;
      v.edgeRedraw = 1;
    } else if (acc < -15) {
      --scroll;
      acc += 16;
      v.edgeRedraw = 1;
    }
  };
  fold(v.cameraAccX, v.scrollX);
  fold(v.cameraAccY, v.scrollY);
  ScrollView(sx, sy);
  // Directions 0-7 by (sign x + 1, sign y + 1).
  static constexpr int kDir[3][3] = {{3, 2, 1}, {4, -1, 0}, {5, 6, 7}};
  const int dir = kDir[Sign(sx) + 1][Sign(sy) + 1];
  if (v.edgeRedraw && dir >= 0) {
    RedrawScrolledEdges(dir);
    v.edgeRedraw = 0;
  }
}

}  // namespace kt
