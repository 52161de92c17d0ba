/*
 * Keeps a fixed table of screen sprites together with the order they were defined in, and draws
 * small debug text straight into 16-bit pixels. SPR_SetSprite or SPR_SetSprite2 marks an entry
 * used and appends its id to ActiveSpriteList, the other sprite setters change fields of the
 * entry, and SPR_DeleteSprite takes the id out again. No sprite is drawn here: the table, the list
 * and the switches are the state a renderer works from. SPR_InitSpriteSystem has to run first, as
 * it empties the table and loads the font that the text functions need.
 */
#include "engine/sprite.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/anime.h"
#include "engine/blit_indexed.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"

namespace kt {

Sprite Sprites[kSpriteCount];
// Holds each defined id once, in its first ActiveSpriteCount entries. An id is appended only when
// its used flag was clear, so the list cannot outgrow the table.
uint16_t ActiveSpriteList[kSpriteCount];
int32_t ActiveSpriteCount = 0;

uint32_t SpriteEnable = 1;
uint32_t SpriteDrawEnable = 1;
Rect SpriteClipRect = {0, 0, 640, 480};
Surface* SpriteSurface = nullptr;
uint8_t ScreenBright[3] = {kNeutral, kNeutral, kNeutral};
ImageRecord SmallFont = {};

namespace {

// Tests the range alone; an id that passes may still be undefined.
bool ValidId(int id) { return id >= 0 && id < kSpriteCount; }

// Both helpers drop the high bits without clamping: a brightness of 256 becomes 0, which is black,
// and a coordinate of 40000 becomes -25536.
uint8_t Byte(int v) { return static_cast<uint8_t>(v); }
int16_t Word(int v) { return static_cast<int16_t>(v); }

}  // namespace

// Clearing the used flags and the count together keeps table and list in step. The result tells
// only whether the font loaded; on 0 the rest of the sprite state is set up all the same.
int SPR_InitSpriteSystem(int fromPack, const char* pack, Surface* surface) {
  for (Sprite& s : Sprites) s.used = 0;
  for (SprAnime& a : SprAnimes) a.used = 0;
  ActiveSpriteCount = 0;
  SpriteSurface = surface;
  SpriteDrawEnable = 1;
  SpriteClipRect = {0, 0, 640, 480};
  ScreenBright[0] = ScreenBright[1] = ScreenBright[2] = kNeutral;
  DebugPrint("GraphicTable: %07d\n", static_cast<int>(sizeof GraphicTable));
  DebugPrint("Anime:\t\t%07d\n", static_cast<int>(sizeof Animes));
  DebugPrint("SprAnime:\t\t%07d\n", static_cast<int>(sizeof SprAnimes));
  DebugPrint("Sprite:\t\t%07d\n", static_cast<int>(sizeof Sprites));
  DebugPrint("MemorySize:\t%07d\n",
             static_cast<int>(sizeof GraphicTable + sizeof Animes + sizeof SprAnimes + sizeof Sprites));
  // Releases the font of an earlier initialisation before its record is filled again.
  FreeImage(&SmallFont);
  const int loaded = fromPack ? LoadPackBmp(pack, "dmoji.bmp", &SmallFont) : LoadBmpFile("grp\\dmoji.bmp", &SmallFont);
  SpriteEnable = 1;
  return loaded ? 1 : 0;
}

// Sprite animations go before the data slots, so none is still defined when its slot is released.
// Deleting them deletes their part sprites too.
void SPR_FreeSpriteSystem() {
  FreeImage(&SmallFont);
  for (int id = 0; id < kSprAnimeCount; ++id) SPR_DeleteSpriteAnime(id);
  for (int slot = 0; slot < kAnimeSlotCount; ++slot) SPR_FreeMsa(slot, 0);
}

void SPR_SetSpriteEnable(uint32_t value) { SpriteEnable = value; }
void SPR_SetSpriteDrawEnable(uint32_t value) { SpriteDrawEnable = value; }
uint32_t SPR_GetSpriteDrawEnable() { return SpriteDrawEnable; }
void SPR_SetSpriteClipRect(int left, int top, int right, int bottom) { SpriteClipRect = {left, top, right, bottom}; }
void SPR_SetSpriteSurface(Surface* surface) { SpriteSurface = surface; }

// A second definition of an id is reported but still takes the new position, graphic and disp;
// mode, brightness, pri, layer and the place in the list stay as they were.
void SPR_SetSprite2(int id, int x, int y, int z, int graphic, int disp) {
  if (!ValidId(id)) return;
  Sprite& s = Sprites[id];
  if (s.used) {
    ErrorPrint("スプライトの二重定義です(%d)\n", id);
  } else {
    // Only a new definition gets these defaults, so a mode, brightness, pri or layer set before
    // the id was defined is lost. The scaled size, colour and param are not reset.
    s.used = 1;
    s.mode = 0;
    s.r = s.g = s.b = kNeutral;
    s.pri = kNeutral;
    s.layer = kNeutral;
    ActiveSpriteList[ActiveSpriteCount++] = static_cast<uint16_t>(id);
  }
  s.x = Word(x);
  s.y = Word(y);
  s.z = Word(z);
  s.graphic = Word(graphic);
  s.disp = disp;
}

// Keeps the z of a sprite that is already defined; a new one starts at 0, not at the z left by an
// earlier use of the id.
void SPR_SetSprite(int id, int x, int y, int graphic, int disp) {
  if (!ValidId(id)) return;
  SPR_SetSprite2(id, x, y, Sprites[id].used ? Sprites[id].z : 0, graphic, disp);
}

void SPR_DeleteSprite(int id) {
  if (!ValidId(id) || !Sprites[id].used) return;
  for (int i = 0; i < ActiveSpriteCount; ++i) {
    if (ActiveSpriteList[i] != id) continue;
    Sprites[id].used = 0;
    // Closes the gap so that the remaining ids keep their definition order. With 5 entries and i =
    // 1, the 3 ids behind it move down one place; for the last entry nothing moves.
    std::memmove(&ActiveSpriteList[i], &ActiveSpriteList[i + 1],
                 sizeof ActiveSpriteList[0] * static_cast<size_t>(ActiveSpriteCount - i - 1));
    --ActiveSpriteCount;
    return;
  }
}

void SPR_SetSpritePos(int id, int x, int y) {
  if (!ValidId(id)) return;
  Sprites[id].x = Word(x);
  Sprites[id].y = Word(y);
}

void SPR_SetSpritePos2(int id, int x, int y, int z) {
  if (!ValidId(id)) return;
  SPR_SetSpritePos(id, x, y);
  Sprites[id].z = Word(z);
}

// The new mode replaces all earlier mode bits instead of adding to them, here and in the scale
// setters below.
void SPR_SetSpriteMode(int id, int mode, int scaledWidth, int scaledHeight, int colour, int param) {
  if (!ValidId(id)) return;
  Sprite& s = Sprites[id];
  s.mode = mode;
  s.scaledWidth = scaledWidth;
  s.scaledHeight = scaledHeight;
  s.colour = static_cast<uint16_t>(colour);
  s.param = Byte(param);
}

void SPR_SetSpriteScaleW(int id, int mode, int width) {
  if (!ValidId(id)) return;
  Sprites[id].mode = mode;
  Sprites[id].scaledWidth = width;
}

void SPR_SetSpriteScaleH(int id, int mode, int height) {
  if (!ValidId(id)) return;
  Sprites[id].mode = mode;
  Sprites[id].scaledHeight = height;
}

void SPR_SetSpriteScale(int id, int mode, int width, int height) {
  SPR_SetSpriteScaleW(id, mode, width);
  SPR_SetSpriteScaleH(id, mode, height);
}

// Also turns mode into kSprNoDraw alone, dropping any scaling or flip bits.
void SPR_SetSpriteParam(int id, int param) {
  if (!ValidId(id)) return;
  Sprites[id].mode = kSprNoDraw;
  Sprites[id].param = Byte(param);
}

void SPR_SetSpriteDisp(int id, int disp) {
  if (ValidId(id)) Sprites[id].disp = disp;
}

void SPR_SetSpriteGraphic(int id, int graphic) {
  if (ValidId(id)) Sprites[id].graphic = Word(graphic);
}

void SPR_SetSpriteBright(int id, int value) { SPR_SetSpriteBright2(id, value, value, value); }

void SPR_SetSpriteBright2(int id, int r, int g, int b) {
  if (!ValidId(id)) return;
  Sprites[id].r = Byte(r);
  Sprites[id].g = Byte(g);
  Sprites[id].b = Byte(b);
}

void SPR_SetSpritePri(int id, int pri) {
  if (ValidId(id)) Sprites[id].pri = Byte(pri);
}

int SPR_GetSpritePri(int id) { return ValidId(id) ? Sprites[id].pri : 0; }

void SPR_SetSpriteLayer(int id, int layer) {
  if (ValidId(id)) Sprites[id].layer = Byte(layer);
}

int SPR_GetSpriteLayer(int id) { return ValidId(id) ? Sprites[id].layer : 0; }

// Copies an undefined entry as well, so the caller has to look at used. For an id out of range,
// out is left untouched.
void SPR_GetSprite(int id, Sprite* out) {
  if (ValidId(id) && out) *out = Sprites[id];
}

void SPR_GetSpritePos(int id, int* x, int* y) {
  if (!ValidId(id)) return;
  if (x) *x = Sprites[id].x;
  if (y) *y = Sprites[id].y;
}

void SPR_GetSpriteGraphic(int id, int* graphic) {
  if (ValidId(id) && graphic) *graphic = Sprites[id].graphic;
}

int SPR_GetSpriteCount() { return ActiveSpriteCount; }

void SPR_SetScreenBright(int value) { SPR_SetScreenBright2(value, value, value); }

void SPR_SetScreenBright2(int r, int g, int b) {
  ScreenBright[0] = Byte(r);
  ScreenBright[1] = Byte(g);
  ScreenBright[2] = Byte(b);
}

void SPR_GetScreenBright(int* r, int* g, int* b) {
  if (r) *r = ScreenBright[0];
  if (g) *g = ScreenBright[1];
  if (b) *b = ScreenBright[2];
}

// ---------------------------------------------------------------- debug text

namespace {

constexpr int kSmallGlyph = 8;
constexpr int kSmallFirstX = 88;
constexpr uint8_t kSmallInkIndex = 10;

// The pitch counts pixels, not bytes. Glyphs are 8 pixels wide and start with the space at column
// 88: 'A' (65) is glyph 33 at column 352, and 'a' (97) also gives 33.
void DrawSmallLine(uint16_t* pixels, int x, int y, int pitch, int height, int step, const char* format, va_list args) {
  char text[128];
  std::vsnprintf(text, sizeof text, format, args);
  if (!SmallFont.pixels || !SmallFont.palette || SmallFont.height < kSmallGlyph) return;
  for (int k = 0; text[k]; ++k) {
    const int c = static_cast<uint8_t>(text[k]);
    const int glyph = c < 97 ? c - 32 : c - 64;
    const int sx = kSmallFirstX + kSmallGlyph * glyph;
    // Skips control characters and glyphs beyond the right edge of the font image. They still
    // leave a gap, as the x position depends on k.
    if (glyph < 0 || sx + kSmallGlyph > SmallFont.width) continue;
    BlitIndexed(pixels, x + step * k, y, pitch, height, kSmallGlyph, kSmallGlyph, SmallFont.pixels, sx, 0,
                SmallFont.width, SmallFont.palette, 0, nullptr);
  }
}

}  // namespace

void SPR_DrawSmallText(uint16_t* pixels, int x, int y, int pitch, int height, const char* format, ...) {
  va_list args;
  va_start(args, format);
  DrawSmallLine(pixels, x, y, pitch, height, 6, format, args);
  va_end(args);
}

void SPR_DrawSmallTextColor(uint16_t* pixels, int x, int y, int pitch, int height, uint16_t colour, const char* format,
                            ...) {
  // The palette is shared by all the small text, so the colour holds only until the line is drawn.
  if (SmallFont.palette) SmallFont.palette[kSmallInkIndex] = colour;
  va_list args;
  va_start(args, format);
  DrawSmallLine(pixels, x, y, pitch, height, 6, format, args);
  va_end(args);
  // Puts the ink back to full red, green and blue for later text. In a 5-6-5 format that is 31, 63
  // and 31, or 0xFFFF.
  if (SmallFont.palette)
    SmallFont.palette[kSmallInkIndex] = static_cast<uint16_t>(
        (31 << PixelFormat.redShift) | ((255 >> PixelFormat.greenLoss) << PixelFormat.greenShift) | 31);
}

void SPR_DrawSmallTextSurface(Surface* surface, int x, int y, const char* format, ...) {
  SurfaceDesc desc;
  if (LockSurface2(surface, &desc, 0) != 0) return;
  va_list args;
  va_start(args, format);
  // lPitch is in bytes while the drawing counts 16-bit pixels, so 1280 becomes 640.
  DrawSmallLine(static_cast<uint16_t*>(desc.lpSurface), x, y, desc.lPitch / 2, static_cast<int>(desc.dwHeight), 7,
                format, args);
  va_end(args);
  UnlockSurface(surface);
}

}  // namespace kt
