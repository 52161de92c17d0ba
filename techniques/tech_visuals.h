// The technique routines' visual kit: scene tints by mask, ten colour fades that swing between
// two colours, eight afterimage groups of sprite animations, an angle in 256 steps, and the
// backdrop the tactical render draws before the sprites.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

constexpr int kColourFadeCount = 10;
constexpr int kEffectGroupCount = 8;
constexpr int kEffectGroupEntries = 16;
constexpr int kEffectGroupSprite = 578;  // + 16 x group + entry

// Colours as blue, green, red, 0.
struct FadeColour {
  uint8_t b, g, r, zero;
};

struct ColourFadeRecord {
  uint32_t active;  // bit 0 while running
  FadeColour from, to, current;
  int32_t frames;
  uint32_t flags;  // bit 0 running backwards, bit 7 a run ended this step
  int32_t counter;
};
extern ColourFadeRecord ColourFades[kColourFadeCount];

// By a technique's fade colour index: red, green, blue, 128 neutral.
struct TechFadeColour {
  uint8_t r, g, b;
};
extern const TechFadeColour TechFadeColours[8];

struct AfterimageEntry {
  uint8_t used;
  int16_t dx, dy;
  uint8_t age;
};
struct EffectGroupRecord {
  uint8_t flags;  // 0 free; bit 7 afterimages held in place
  uint8_t capacity;
  int16_t source;
  AfterimageEntry* entries;
};
extern EffectGroupRecord EffectGroups[kEffectGroupCount];

void TintTechScene(int mask, int r, int g, int b);
void TintPartySprites(int mask, int r, int g, int b);
void TintMonsterSprites(int r, int g, int b);
void MakeColour(FadeColour* destination, int r, int g, int b);
void StartColourFade(int n, const FadeColour& from, const FadeColour& to, int frames);
void StepColourFades();
int GetColourFade(int n, int* r, int* g, int* b);
int ApplyColourFade(int mask, int n);
// Every fade slot inactive.
void StopColourFades();
void AllocEffectGroup(int g, int a, int b);
void FreeEffectGroup(int g);
void HoldEffectGroup(int g);
void StepEffectSpriteGroups();
int GetDirection256(int x0, int y0, int x1, int y1);
void DrawTechBackdrop(Surface* surface);
void CaptureSceneLayers(Surface* surface);
void DrawTechSpritesNow();

// The backdrop's step: 0 idle, 1 capture, 2 draw, 3 release.
void SetTechBackdropStep(int step);
int GetTechBackdropStep();

}  // namespace kt
