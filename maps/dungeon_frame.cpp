/*
 * Turns the dungeon view's ring, a wrap-around buffer of palette indices, into the picture on the
 * surface, and sets up and releases what the view needs. ApplyMapTint rebuilds the plain and the
 * tinted palette, and PresentMapView then copies the ring through the tinted one, with the field
 * background worked in when the draw mode is 3. DungeonView holds the state these steps share, so
 * a tint set here shows after the next ApplyMapTint. Chest and trap sprites are placed separately
 * from the same scroll position.
 */
#include "maps/dungeon_frame.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "battle/combat_fx.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/blit.h"
#include "engine/blit_indexed.h"
#include "engine/sprite_anime.h"
#include "game/game_mode.h"
#include "magic/screen_tint.h"
#include "maps/chests_traps.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"
#include "maps/event_map.h"
#include "maps/map_file.h"
#include "maps/minimap.h"
#include "maps/trap_effects.h"
#include "maps/weather.h"

namespace kt {

namespace {


bool InMap(int c, int r) {
  // The size comes from MapSize while the layers belong to FloorMap, so the index is checked
  // against the cells too.
  return c >= 0 && r >= 0 && c < MapSize.width && r < MapSize.height &&
         static_cast<uint32_t>(r) * static_cast<uint32_t>(MapSize.width) + static_cast<uint32_t>(c) < FloorMap.cells;
}

// The field background behind the chips 0 and the transparent chip, the ring over the latter.
void DrawBackgroundPass(uint16_t* px, int pitch, int height, int sx, int sy) {
  const DungeonViewRecord& v = DungeonView;
  const ImageRecord& bg = v.background;
  if (!FloorMap.chips) return;
  const int w = MapSize.width;
  // The background slides by 64 pixels while scrollX runs from 0 to w - 40: width 100 and scrollX
  // 30 give 30 * 64 / 60 = 32. Maps up to 40 cells wide do not slide, which also keeps the divisor
  // above 0.
  const int shift = v.scrollX == 0 || w <= 40 ? 0 : v.scrollX * 64 / (w - 40);
  const int ox = v.ringX % 16, oy = v.ringY % 16;
  // The window holds 36 x 28 cells; one more on each side covers the cells that are partly
  // scrolled in.
  for (int r = 0; r < 30; ++r)
    for (int c = 0; c < 38; ++c) {
      const int mc = v.scrollX - 1 + c, mr = v.scrollY - 1 + r;
      if (!InMap(mc, mr)) continue;
      const int t = FloorMap.chips[static_cast<size_t>(mr) * w + mc];
      if (t != 0 && t != v.transparentChip) continue;
      int x = 16 * (c + 1), y = 16 * r;
      if (v.scrollFlags & 1) x -= ox;
      if (v.scrollFlags & 2) x += ox;
      if (v.scrollFlags & 4) y -= oy;
      if (v.scrollFlags & 8) y += oy;
      if (bg.pixels && bg.palette && y >= 0 && y < bg.height)
        BlitIndexed(px, x, y, pitch, height, 16, std::min(16, bg.height - y), bg.pixels, x - 32 + shift, y, bg.width,
                    bg.palette, kBlitOpaque, nullptr);
      // The background has just covered the ring here, so the ring's pixels are laid over it
      // again, this time without kBlitOpaque.
      if (t == v.transparentChip) {
        const int rx = (sx - 32 + x) % kViewRingWidth, ry = (sy - 16 + y) % kViewRingHeight;
        if (rx < 0 || ry < 0) continue;
        BlitIndexed(px, x, y, pitch, height, std::min(16, kViewRingWidth - rx), std::min(16, kViewRingHeight - ry),
                    v.ring, rx, ry, kViewRingWidth, v.tintedPalette, 0, nullptr);
      }
    }
}

}  // namespace

int GetDungeonNo() { return DungeonView.dungeon; }
int GetDungeonFloor() { return DungeonView.floor; }

void MoveViewTo(int x, int y) { SetViewPos(x, y); }

void SetViewSize(int w, int h) {
  // Masking rounds down to a multiple of 8: 570 becomes 568. Limits are applied later, in
  // PresentMapView.
  DungeonView.viewW = w & ~7;
  DungeonView.viewH = h & ~7;
}

void SetMapTint(int r, int g, int b) {
  // Each part is cut to 8 bits, so 256 is stored as 0; 128 in all three means no tint.
  DungeonView.tintR = static_cast<uint8_t>(r);
  DungeonView.tintG = static_cast<uint8_t>(g);
  DungeonView.tintB = static_cast<uint8_t>(b);
}

void SetSceneTint(int r, int g, int b) {
  if (GetGameMode() == 4) {
    FieldFade.r = static_cast<uint8_t>(r);
    FieldFade.g = static_cast<uint8_t>(g);
    FieldFade.b = static_cast<uint8_t>(b);
  } else {
    SetMapTint(r, g, b);
  }
}

void GetMapTint(int* r, int* g, int* b) {
  if (r) *r = DungeonView.tintR;
  if (g) *g = DungeonView.tintG;
  if (b) *b = DungeonView.tintB;
}

void ApplyMapTint() {
  DungeonViewRecord& v = DungeonView;
  // Starting from the tile sheet's palette each time keeps tints from piling up and picks up
  // changes made to that palette, such as colour cycling.
  if (v.tileSheet.palette)
    std::memcpy(v.palette, v.tileSheet.palette, sizeof v.palette);
  else
    std::memset(v.palette, 0, sizeof v.palette);
  std::memcpy(v.tintedPalette, v.palette, sizeof v.tintedPalette);
  if (v.tintR != 128 || v.tintG != 128 || v.tintB != 128)
    MakeTonedPalette(v.tintedPalette, v.palette, v.tintR, v.tintG, v.tintB);
}

void PresentMapView(Surface* surface) {
  const DungeonViewRecord& v = DungeonView;
  const int w = std::clamp(v.viewW, 0, kViewRingWidth), h = std::clamp(v.viewH, 0, kViewRingHeight);
  // A 480 x 384 view is centred with margins of 48 pixels left and right and 32 above and below.
  const int bx = (576 - w) >> 1, by = (448 - h) >> 1;
  const int sx = (v.ringX + 16 + bx) % kViewRingWidth, sy = (v.ringY + 16 + by) % kViewRingHeight;
  const int wA = std::max(0, std::min(w, kViewRingWidth - sx)), hA = std::max(0, std::min(h, kViewRingHeight - sy));
  if (!surface) return;
  if (bx > 0) {
    FillSurfaceRectRgb(surface, 32, 16, bx, 448, 0, 0, 0);
    FillSurfaceRectRgb(surface, 32 + bx + w, 16, bx, 448, 0, 0, 0);
    FillSurfaceRectRgb(surface, 32 + bx, 16, w, by, 0, 0, 0);
    FillSurfaceRectRgb(surface, 32 + bx, 16 + h + by, w, by, 0, 0, 0);
  }
  if (!v.ring) return;
  const int dx = v.viewRect.left + bx, dy = v.viewRect.top + by;
  SurfaceDesc desc;
  if (LockSurface(surface, &desc) != 0) return;
  uint16_t* px = static_cast<uint16_t*>(desc.lpSurface);
  // lPitch counts bytes, and a pixel takes two.
  const int pitch = desc.lPitch / 2, height = static_cast<int>(desc.dwHeight);
  // wA and hA are what is left before the ring's right and bottom edges. What exceeds them
  // continues at column or row 0, so up to four pieces are copied; empty ones are skipped.
  const int pieces[4][6] = {{sx, sy, wA, hA, dx, dy},
                            {0, sy, w - wA, hA, dx + wA, dy},
                            {sx, 0, wA, h - hA, dx, dy + hA},
                            {0, 0, w - wA, h - hA, dx + wA, dy + hA}};
  for (const auto& p : pieces)
    if (p[2] > 0 && p[3] > 0)
      BlitIndexed(px, p[4], p[5], pitch, height, p[2], p[3], v.ring, p[0], p[1], kViewRingWidth, v.tintedPalette,
                  kBlitOpaque, nullptr);
  if (v.drawMode == 3) DrawBackgroundPass(px, pitch, height, sx, sy);
  UnlockSurface(surface);
}

void DrawMapOverlays(Surface* surface) {
  DrawWeather(surface);
  DrawReductionMap(surface);
  // Entries of kind 0 are unused, hence kind - 1 in the call.
  if (TrapNumberState == 2)
    for (const TrapNumberRecord& n : TrapNumber)
      if (n.kind != 0) DrawBattleNumber(surface, n.x, n.y, n.kind - 1, n.amount);
  DrawFloorName(surface);
}

void PlaceChestAndTrapSprites() {
  const DungeonViewRecord& v = DungeonView;
  for (int i = 0; i < kTreasureChests; ++i) {
    const TreasureChestRecord& c = TreasureChest[i];
    if (c.state != 1 && c.state != 2) continue;
    // Animation 0 shows the closed chest and 1 the open one, the numbers OpenChestAt and
    // RunChestOpening also use.
    SPR_ChangeSpriteAnime2(kChestSprite + i, (c.x - v.scrollX) * 16 + c.dx - v.pixelX + 32,
                           (c.y - v.scrollY) * 16 + c.dy - v.pixelY, 0, c.state == 1 ? 0 : 1);
  }
  for (int i = 0; i < kFloorTraps; ++i) {
    const FloorTrapRecord& t = FloorTrap[i];
    // Sprung traps are passed over, so the animation StepOnTrap started is not set back to 0.
    if (t.state != 1) continue;
    SPR_ChangeSpriteAnime2(kTrapSprite + i, (t.x - v.scrollX) * 16 - v.pixelX + 32,
                           (t.y - v.scrollY) * 16 - v.pixelY - 48, 0, 0);
  }
}

void InitMapView() {
  DungeonViewRecord& v = DungeonView;
  v.viewRect = {32, 16, 608, 464};
  LoadWeatherGraphic();
  for (AnimatedMapObject& o : v.animObjects) o.used = 0;
  v.cameraActive = 0;
  ClearDrawList();
}

void SetupMapView(int x, int y) {
  DungeonViewRecord& v = DungeonView;
  std::free(v.ring);
  v.ring = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(kViewRingWidth) * kViewRingHeight, 1));
  std::free(v.pathGrid);
  const uint32_t cells = static_cast<uint32_t>(std::max<int>(0, MapSize.width)) * std::max<int>(0, MapSize.height);
  // One byte for each 4x4 block: 100 x 84 cells give 8400 >> 4 = 525.
  v.pathGridSize = cells >> 4;
  v.pathGrid = static_cast<uint8_t*>(std::calloc(std::max<uint32_t>(v.pathGridSize, 1), 1));
  SetViewPos(x, y);
  InitReductionMap();
  LoadTrapGraphics();
  v.cameraActive = 0;
  SetDungeonTint(FieldFade.r, FieldFade.g, FieldFade.b);
  SetScreenTint(100, 100, 100);
  if (!IsEventBattle()) {
    ApplyScreenTint();
    SaveScreenTintBase();
    SetScreenTint(100, 100, 100);
    ApplyScreenTint();
  } else {
    SaveScreenTintBase();
  }
  ResetFollowerTrails();
}

void HandOverMapGraphics(ImageRecord* tileSheet, ImageRecord* objectPicture, ImageRecord* background,
                         uint16_t* mode, uint16_t* factor, uint16_t* chip) {
  DungeonViewRecord& v = DungeonView;
  if (tileSheet) *tileSheet = v.tileSheet;
  if (objectPicture) *objectPicture = v.objectPicture;
  if (background) *background = v.background;
  if (mode) *mode = v.drawMode == 3 ? 1 : 0;
  if (factor) *factor = v.bgScrollFactor;
  if (chip) *chip = v.transparentChip;
  // The pixels now belong to the caller. Clearing the pointers without freeing keeps FreeMapView
  // from releasing them; this happens even where the caller passed null, so all three pictures
  // should be asked for.
  for (ImageRecord* picture : {&v.tileSheet, &v.objectPicture, &v.background}) {
    picture->pixels = nullptr;
    picture->palette = nullptr;
  }
}

void FreeMapView() {
  DungeonViewRecord& v = DungeonView;
  std::free(v.ring);
  // A null ring makes PresentMapView return before it locks the surface.
  v.ring = nullptr;
  FreeMapLayers(&FloorMap);
  FreeImage(&v.minimap[0]);
  FreeImage(&v.minimap[1]);
  FreeImage(&v.tileSheet);
  FreeImage(&v.background);
  v.objectPicture = {};  // the object animations own its pixels
  FreeMapAnimObjects();
  ClearChests();
  ClearTraps();
  ClearDrawList();
  ClearWeather();
}

void SetMapDrawMode(uint32_t mode) { DungeonView.drawMode = mode; }
uint32_t GetMapDrawMode() { return DungeonView.drawMode; }

}  // namespace kt
