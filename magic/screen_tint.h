// The screen tint: three percentages applied to the captured map tint and sprite brightness.
#pragma once
#include <cstdint>

namespace kt {

struct ScreenTintRecord {
  uint8_t baseMap[3];  // r, g, b tone bytes, 128 neutral
  uint8_t baseSprite[3];
  uint8_t currentMap[3];
  uint8_t currentSprite[3];
  int32_t percent[3];  // 100 unchanged, 0 black, up to 199 brighter
};

extern ScreenTintRecord ScreenTint;

// Each operation has a second name; the effect routines use the short ones.
void SetTint(int r, int g, int b);
void SetScreenTint(int r, int g, int b);
void GetScreenTint(int* r, int* g, int* b);
void ApplyScreenTint();
void SaveTintBase();
void SaveScreenTintBase();
void RestoreTintBase();
void RestoreScreenTintBase();

}  // namespace kt
