// Sprite animations: one animation of a loaded data slot played at a position; animation n owns
// the sprites n x 16 .. n x 16 + 15, which the animation interpreter redefines every frame.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kSprAnimeCount = 1024;
constexpr int kSprAnimeParts = 16;
constexpr int kRepeatDepth = 16;

// flags: bits 0-1 the end action, then double speed, finished, paused; 0 freezes the animation.
constexpr uint16_t kEndNone = 0;
constexpr uint16_t kEndDelete = 1;
constexpr uint16_t kEndHold = 2;
constexpr uint16_t kEndLoop = 3;
constexpr uint16_t kEndMask = 3;
constexpr uint16_t kAnimeDoubleSpeed = 4;
constexpr uint16_t kAnimeFinished = 8;
constexpr uint16_t kAnimePaused = 16;

struct SprAnime {
  int16_t used;
  uint16_t disp;  // 0: not stepped
  int16_t x, y, z;
  uint8_t layer;
  uint8_t pri[kSprAnimeParts];
  int16_t dataSlot;
  int16_t animeNo;
  uint16_t flags;
  int16_t mode;
  uint8_t r, g, b;
  int32_t scaleX, scaleY;  // 256 = 1.0
  int16_t repeatDepth;
  int16_t repeatReturn[kRepeatDepth];
  int16_t repeatCount[kRepeatDepth];
  int32_t tick;  // ticks spent in the current command; 32 bits so that long runs never wrap
  int16_t commandIndex;
  int16_t spriteCount;  // sprites defined for the parts; -1 also means 16
};

extern SprAnime SprAnimes[kSprAnimeCount];

// The sprites a sprite animation has defined for its parts (-1, and anything past 16, count 16).
inline int PartSpriteCount(const SprAnime& a) {
  return a.spriteCount < 0 || a.spriteCount > kSprAnimeParts ? kSprAnimeParts : a.spriteCount;
}

void SPR_SetSpriteAnime(int id, int x, int y, int slot, int anime);
void SPR_SetSpriteAnime2(int id, int x, int y, int z, int slot, int anime);
void SPR_DeleteSpriteAnime(int id);
void SPR_ChangeSpriteAnime(int id, int x, int y, int anime);
void SPR_ChangeSpriteAnime2(int id, int x, int y, int z, int anime);
void SPR_SetSpriteAnimePos(int id, int x, int y, int z);
void SPR_GetSpriteAnime(int id, int* x, int* y, int* anime);
void SPR_GetSpriteAnime2(int id, int* x, int* y, int* z, int* anime);
void SPR_SetSpriteAnimeFlags(int id, int flags);
void SPR_GetSpriteAnimeFlags(int id, int* flags);
void SPR_SetSpriteAnimeDoubleSpeed(int id, int on);
int SPR_GetSpriteAnimeNo(int id);
void SPR_CopySpriteAnime(int id, int source);
void SPR_CopySpriteAnimeFull(int id, int source);
void SPR_SetSpriteAnimePri(int id, int pri);
void SPR_SetSpriteAnimePartPri(int id, int part, int pri);
void SPR_SetSpriteAnimeLayer(int id, int layer);
int SPR_GetSpriteAnimeLayer(int id);
void SPR_SetSpriteAnimeBright(int id, int value);
void SPR_SetSpriteAnimeBright2(int id, int r, int g, int b);
void SPR_RestartSpriteAnime(int id);
void SPR_SetSpriteAnimeNo(int id, int anime, int flags);
void SPR_SetSpriteAnimeData(int id, int slot);
void SPR_SetSpriteAnimeMode(int id, int mode);
void SPR_SetSpriteAnimeScale(int id, int scaleX, int scaleY);
void SPR_SetSpriteAnimeDisp(int id, int disp);
int SPR_IsSpriteAnimeFinished(int id);
int SPR_GetSpriteAnimePartCount(int id);
int SPR_GetSpriteAnimeSpriteId(int id, int part);
int SPR_GetSpriteAnimeIndex(int id);
int SPR_GetSpriteAnimeLength(int id);
int SPR_GetSpriteAnimeTick(int id);
// The tag (HitCode) of the command being shown, 0 when there is none.
int SPR_GetSpriteAnimeTag(int id);
int SPR_GetSpriteAnimeCommandCount(int id, int anime);

}  // namespace kt
