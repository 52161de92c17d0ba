// The sprite table: retained screen sprites addressed by id, the list of defined sprites in
// definition order, the sprite system's switches, and the small 8x8 debug text.
#pragma once
#include <cstdint>

#include "engine/bmp.h"
#include "engine/display.h"

namespace kt {

constexpr int kSpriteCount = 16896;
constexpr int kFirstDirectSprite = 16384;  // ids below belong sixteen apiece to the sprite animations

// Draw-mode bits (the renderer ORs in the graphic's flags).
constexpr int kSprOpaque = 1;
constexpr int kSprScaled = 2;
constexpr int kSprNoDraw = 4;
constexpr int kSprFlipH = 8;
constexpr int kSprFlipV = 0x10;
constexpr int kSprSilhouette = 0x20;
constexpr int kSprHalf = 0x100;
constexpr int kSprAdd = 0x800;
constexpr int kSprSub = 0x1000;
constexpr int kSprShadow = 0x2000;

// Brightness factors: 128 unchanged, 0 black, 255 white.
constexpr uint8_t kNeutral = 128;
// Layers from here up are not reached by ScreenBright.
constexpr int kUntintedLayer = 200;

struct Sprite {
  uint16_t used;
  int16_t x, y;  // hot spot on the ground
  int16_t z;     // drawn z pixels higher
  int16_t graphic;
  int32_t disp;  // 0 hides it (it stays defined and sorted)
  int32_t mode;
  int32_t scaledWidth, scaledHeight;
  uint16_t colour;  // silhouette and shadow colour
  uint8_t r, g, b;
  uint8_t param;
  uint8_t pri;
  uint8_t layer;
};

extern Sprite Sprites[kSpriteCount];
extern uint16_t ActiveSpriteList[kSpriteCount];
extern int32_t ActiveSpriteCount;

extern uint32_t SpriteEnable;
extern uint32_t SpriteDrawEnable;
extern Rect SpriteClipRect;
extern Surface* SpriteSurface;
extern uint8_t ScreenBright[3];
extern ImageRecord SmallFont;

int SPR_InitSpriteSystem(int fromPack, const char* pack, Surface* surface);
void SPR_FreeSpriteSystem();
void SPR_SetSpriteEnable(uint32_t value);
void SPR_SetSpriteDrawEnable(uint32_t value);
uint32_t SPR_GetSpriteDrawEnable();
void SPR_SetSpriteClipRect(int left, int top, int right, int bottom);
void SPR_SetSpriteSurface(Surface* surface);

void SPR_SetSprite(int id, int x, int y, int graphic, int disp);
void SPR_SetSprite2(int id, int x, int y, int z, int graphic, int disp);
void SPR_DeleteSprite(int id);
void SPR_SetSpritePos(int id, int x, int y);
void SPR_SetSpritePos2(int id, int x, int y, int z);
void SPR_SetSpriteMode(int id, int mode, int scaledWidth, int scaledHeight, int colour, int param);
void SPR_SetSpriteScaleW(int id, int mode, int width);
void SPR_SetSpriteScaleH(int id, int mode, int height);
void SPR_SetSpriteScale(int id, int mode, int width, int height);
void SPR_SetSpriteParam(int id, int param);
void SPR_SetSpriteDisp(int id, int disp);
void SPR_SetSpriteGraphic(int id, int graphic);
void SPR_SetSpriteBright(int id, int value);
void SPR_SetSpriteBright2(int id, int r, int g, int b);
void SPR_SetSpritePri(int id, int pri);
int SPR_GetSpritePri(int id);
void SPR_SetSpriteLayer(int id, int layer);
int SPR_GetSpriteLayer(int id);
void SPR_GetSprite(int id, Sprite* out);
void SPR_GetSpritePos(int id, int* x, int* y);
void SPR_GetSpriteGraphic(int id, int* graphic);
int SPR_GetSpriteCount();
void SPR_SetScreenBright(int value);
void SPR_SetScreenBright2(int r, int g, int b);
void SPR_GetScreenBright(int* r, int* g, int* b);

// Debug text, at most 127 characters, lower case shown as upper case.
void SPR_DrawSmallText(uint16_t* pixels, int x, int y, int pitch, int height, const char* format, ...)
    __attribute__((format(printf, 6, 7)));
void SPR_DrawSmallTextColor(uint16_t* pixels, int x, int y, int pitch, int height, uint16_t colour, const char* format,
                            ...) __attribute__((format(printf, 7, 8)));
void SPR_DrawSmallTextSurface(Surface* surface, int x, int y, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

}  // namespace kt
