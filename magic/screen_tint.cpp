/*
 * Scales a saved map tone and sprite brightness by three percentages and hands the results to the
 * renderer. SaveTintBase has to come first, to capture the tones in force; SetTint then only
 * stores percentages, and ApplyScreenTint makes them visible. Each application starts from the
 * base, so repeated calls do not add up.
 */
#include "magic/screen_tint.h"

#include "engine/sprite.h"
#include "maps/dungeon_frame.h"

namespace kt {

ScreenTintRecord ScreenTint = {
    {128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {100, 100, 100}};

namespace {

// A product past 255 (a bright base under a flash) stays white instead of wrapping to a dark colour.
uint8_t Tone(int base, int percent) {
  // A base of 128 at 199 percent gives 254; 200 at 150 percent would be 300 and is held at 255.
  const long long v = static_cast<long long>(base) * percent / 100;
  return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

void SetTint(int r, int g, int b) {
  ScreenTint.percent[0] = r;
  ScreenTint.percent[1] = g;
  ScreenTint.percent[2] = b;
}

void SetScreenTint(int r, int g, int b) { SetTint(r, g, b); }

void GetScreenTint(int* r, int* g, int* b) {
  if (r) *r = ScreenTint.percent[0];
  if (g) *g = ScreenTint.percent[1];
  if (b) *b = ScreenTint.percent[2];
}

void ApplyScreenTint() {
  for (int c = 0; c < 3; ++c) {
    ScreenTint.currentMap[c] = Tone(ScreenTint.baseMap[c], ScreenTint.percent[c]);
    ScreenTint.currentSprite[c] = Tone(ScreenTint.baseSprite[c], ScreenTint.percent[c]);
  }
  SetSceneTint(ScreenTint.currentMap[0], ScreenTint.currentMap[1], ScreenTint.currentMap[2]);
  SPR_SetScreenBright2(ScreenTint.currentSprite[0], ScreenTint.currentSprite[1], ScreenTint.currentSprite[2]);
}

void SaveTintBase() {
  int r = 128, g = 128, b = 128;
  GetMapTint(&r, &g, &b);
  // The current tone is set along with the base, so the two agree until the next ApplyScreenTint.
  ScreenTint.baseMap[0] = ScreenTint.currentMap[0] = static_cast<uint8_t>(r);
  ScreenTint.baseMap[1] = ScreenTint.currentMap[1] = static_cast<uint8_t>(g);
  ScreenTint.baseMap[2] = ScreenTint.currentMap[2] = static_cast<uint8_t>(b);
  SPR_GetScreenBright(&r, &g, &b);
  ScreenTint.baseSprite[0] = ScreenTint.currentSprite[0] = static_cast<uint8_t>(r);
  ScreenTint.baseSprite[1] = ScreenTint.currentSprite[1] = static_cast<uint8_t>(g);
  ScreenTint.baseSprite[2] = ScreenTint.currentSprite[2] = static_cast<uint8_t>(b);
}

void SaveScreenTintBase() { SaveTintBase(); }

// Only the output goes back to the base. The percentages stay, so a later ApplyScreenTint tints
// the screen again.
void RestoreTintBase() {
  const ScreenTintRecord& t = ScreenTint;
  SetSceneTint(t.baseMap[0], t.baseMap[1], t.baseMap[2]);
  SPR_SetScreenBright2(t.baseSprite[0], t.baseSprite[1], t.baseSprite[2]);
}

void RestoreScreenTintBase() { RestoreTintBase(); }

}  // namespace kt
