#include "engine/sprite_render.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/blit.h"
#include "engine/blit_indexed.h"
#include "engine/blit_scaled.h"
#include "engine/sprite_anime.h"

namespace kt {

uint32_t ScreenBrightTinted = 0;

namespace {

bool Neutral(const uint8_t* f) { return f[0] == kNeutral && f[1] == kNeutral && f[2] == kNeutral; }

uint8_t Tinted(int screen, int sprite) { return static_cast<uint8_t>(std::min((screen * sprite) >> 7, 255)); }

// The colours a sprite is drawn with: the graphic's own palette, or a toned copy in toned.
const uint16_t* ColourTable(const Sprite& s, const Graphic& g, bool additive, uint16_t* toned) {
  const uint8_t S[3] = {s.r, s.g, s.b};
  const uint8_t G[3] = {g.r, g.g, g.b};
  uint8_t f[3];
  if (!ScreenBrightTinted) {
    if (Neutral(S) && Neutral(G)) return g.palette;
    std::memcpy(f, Neutral(S) ? G : S, 3);
  } else if (s.layer < kUntintedLayer) {
    for (int c = 0; c < 3; ++c) f[c] = Tinted(ScreenBright[c], S[c]);
  } else {
    std::memcpy(f, S, 3);
  }
  if (additive)
    for (uint8_t& c : f) c = std::min<uint8_t>(c, kNeutral);
  MakeTonedPalette(toned, g.palette, f[0], f[1], f[2]);
  return toned;
}

// The part lies inside its image.
bool SourceInside(const Graphic& g) {
  return g.srcX >= 0 && g.srcY >= 0 && int64_t{g.srcX} + g.width <= g.imageWidth &&
         int64_t{g.srcY} + g.height <= g.imageHeight;
}

// Largest part, in pixels, drawn from a padded copy when it overhangs its image; a larger one that
// overhangs is not drawn.
constexpr int64_t kMaxCutCopy = 1 << 20;

// A part that overhangs its image, cut to it. The opaque copy takes the part of the rectangle
// inside the image, moved to where it lies in the part; every other member is given a copy of the
// rectangle in which the pixels outside the image are index 0, which they all leave out, so that
// mirrored, scaled and shadow draws keep their geometry. False when nothing is left to draw.
bool CutToImage(Graphic* g, bool opaque, int* dx, int* dy) {
  const int x0 = std::max(g->srcX, 0), y0 = std::max(g->srcY, 0);
  const int x1 = static_cast<int>(std::min<int64_t>(int64_t{g->srcX} + g->width, g->imageWidth));
  const int y1 = static_cast<int>(std::min<int64_t>(int64_t{g->srcY} + g->height, g->imageHeight));
  if (x1 <= x0 || y1 <= y0) return false;
  if (opaque) {
    *dx += x0 - g->srcX;
    *dy += y0 - g->srcY;
    g->srcX = x0, g->srcY = y0, g->width = x1 - x0, g->height = y1 - y0;
    return true;
  }
  if (int64_t{g->width} * g->height > kMaxCutCopy) return false;
  static std::vector<uint8_t> copy;
  copy.assign(static_cast<size_t>(g->width) * static_cast<size_t>(g->height), 0);
  for (int y = y0; y < y1; ++y)
    std::memcpy(&copy[static_cast<size_t>(y - g->srcY) * static_cast<size_t>(g->width) + (x0 - g->srcX)],
                g->pixels + static_cast<int64_t>(y) * g->imageWidth + x0, static_cast<size_t>(x1 - x0));
  g->pixels = copy.data();
  g->srcX = g->srcY = 0;
  g->imageWidth = g->width, g->imageHeight = g->height;
  return true;
}

using IndexedBlit = int (*)(uint16_t*, int, int, int, int, int, int, const uint8_t*, int, int, int, const uint16_t*,
                            BlitKey, const Rect*);

// The blitter of a plain, mirrored, upside-down or turned key of one family.
IndexedBlit Oriented(int flips, IndexedBlit plain, IndexedBlit h, IndexedBlit v, IndexedBlit hv) {
  switch (flips) {
    case 0:
      return plain;
    case kSprFlipH:
      return h;
    case kSprFlipV:
      return v;
    default:
      return hv;
  }
}

IndexedBlit IndexedBlitFor(int key) {
  const int flips = key & (kSprFlipH | kSprFlipV);
  switch (key & ~(kSprFlipH | kSprFlipV)) {
    case 0:
      return Oriented(flips, BlitIndexed, BlitIndexedFlipH, BlitIndexedFlipV, BlitIndexedFlipHV);
    case kSprHalf:
      return Oriented(flips, BlitIndexedHalf, BlitIndexedHalfFlipH, BlitIndexedHalfFlipV, BlitIndexedHalfFlipHV);
    case kSprAdd:
      return Oriented(flips, BlitIndexedAdd, BlitIndexedAddFlipH, BlitIndexedAddFlipV, BlitIndexedAddFlipHV);
    case kSprSub:
      return Oriented(flips, BlitIndexedSub, BlitIndexedSubFlipH, BlitIndexedSubFlipV, BlitIndexedSubFlipHV);
    default:
      return nullptr;
  }
}

}  // namespace

void SPR_DrawSprite(Sprite s, Graphic g) {
  if (!g.pixels || !g.palette || g.width <= 0 || g.height <= 0) return;
  int key = s.mode | g.flags;
  const bool additive = (key & kSprAdd) != 0;
  uint16_t shadow = 0;
  if (key & kSprShadow) {
    ToneColor(&shadow, s.colour, Tinted(ScreenBright[0], s.r), Tinted(ScreenBright[1], s.g),
              Tinted(ScreenBright[2], s.b));
    key = (key & kSprFlipH) ? (kSprShadow | kSprFlipH) : kSprShadow;
  }
  const bool indexed =
      key == kSprOpaque || key == kSprScaled || key == (kSprScaled | kSprFlipH) || IndexedBlitFor(key) != nullptr;
  if (!indexed && key != kSprSilhouette && key != kSprShadow && key != (kSprShadow | kSprFlipH)) return;

  int dx = s.x - g.hotX, dy = s.y - g.hotY - s.z;
  if (!SourceInside(g) && !CutToImage(&g, key == kSprOpaque, &dx, &dy)) return;

  uint16_t toned[256];
  const uint16_t* palette = indexed ? ColourTable(s, g, additive, toned) : nullptr;
  SurfaceDesc desc;
  if (LockSurface2(SpriteSurface, &desc, 0) != 0) return;
  uint16_t* dst = static_cast<uint16_t*>(desc.lpSurface);
  const int pitch = desc.lPitch / 2, height = static_cast<int>(desc.dwHeight);
  const Rect* clip = &SpriteClipRect;
  switch (key) {
    case kSprOpaque:
      BlitIndexed(dst, dx, dy, pitch, height, g.width, g.height, g.pixels, g.srcX, g.srcY, g.imageWidth, palette,
                  kBlitOpaque, clip);
      break;
    case kSprScaled:
    case kSprScaled | kSprFlipH:
      BlitIndexedScaled(dst, dx, dy, pitch, height, s.scaledWidth, s.scaledHeight, g.pixels, g.srcX, g.srcY, g.width,
                        g.height, g.imageWidth, palette, 0, clip);
      break;
    case kSprSilhouette:
      BlitSilhouette(dst, dx, dy, pitch, height, g.width, g.height, g.pixels, g.srcX, g.srcY, g.imageWidth, s.colour,
                     clip);
      break;
    case kSprShadow:
      BlitShadow(dst, dx, dy, pitch, height, g.width, g.height, g.pixels, g.srcX, g.srcY, g.imageWidth, shadow, clip);
      break;
    case kSprShadow | kSprFlipH:
      BlitShadowFlipH(dst, dx, dy, pitch, height, g.width, g.height, g.pixels, g.srcX, g.srcY, g.imageWidth, shadow,
                      clip);
      break;
    default:
      IndexedBlitFor(key)(dst, dx, dy, pitch, height, g.width, g.height, g.pixels, g.srcX, g.srcY, g.imageWidth,
                          palette, 0, clip);
      break;
  }
  UnlockSurface(SpriteSurface);
}

namespace {

bool Drawable(int id) {
  const Sprite& s = Sprites[id];
  return s.used && s.disp && s.graphic >= 0 && s.graphic < kGraphicCount;
}

}  // namespace

void SPR_DrawSprites() {
  if (!SpriteEnable) return;
  ScreenBrightTinted = Neutral(ScreenBright) ? 0 : 1;
  // One key of the five sort fields, most significant first; equal keys keep definition order.
  static uint64_t keys[kSpriteCount];
  static uint16_t order[kSpriteCount];
  const int n = ActiveSpriteCount;
  for (int i = 0; i < n; ++i) {
    const Sprite& s = Sprites[ActiveSpriteList[i]];
    keys[i] = uint64_t{s.layer} << 56 | uint64_t{static_cast<uint16_t>(s.y ^ 0x8000)} << 40 |
              uint64_t{static_cast<uint16_t>(s.z ^ 0x8000)} << 24 | uint64_t{s.pri} << 16 |
              uint64_t{static_cast<uint16_t>(s.graphic ^ 0x8000)};
    order[i] = static_cast<uint16_t>(i);
  }
  std::stable_sort(order, order + n, [](uint16_t a, uint16_t b) { return keys[a] < keys[b]; });
  if (!SpriteDrawEnable) return;
  for (int i = 0; i < n; ++i) {
    const int id = ActiveSpriteList[order[i]];
    if (Drawable(id)) SPR_DrawSprite(Sprites[id], GraphicTable[Sprites[id].graphic]);
  }
}

void SPR_DrawSpriteAnimeNow(int id) {
  if (id < 0 || id >= kSprAnimeCount) return;
  for (int k = 0, n = PartSpriteCount(SprAnimes[id]); k < n; ++k) {
    const int sprite = id * kSprAnimeParts + k;
    if (Drawable(sprite)) SPR_DrawSprite(Sprites[sprite], GraphicTable[Sprites[sprite].graphic]);
  }
}

}  // namespace kt
