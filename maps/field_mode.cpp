#include "maps/field_mode.h"

#include "menus/menus.h"

namespace kt {

namespace {

uint32_t FieldSubState = 0;

}  // namespace

int16_t FieldHoldFlag = 0;
uint32_t KeyRepeat[14] = {};
ImageRecord WindowSkin = {};

int32_t RunFieldMode() { return -1; }

void SetLifeBarsVisible(int on) {
  if (IsMenuWindowOpen(kLifeBarMenu) != (on != 0 ? 1 : 0)) ToggleLifeBars();
}

void SetFieldSubState(int n) { FieldSubState = static_cast<uint32_t>(n); }

int GetFieldSubState() { return static_cast<int>(FieldSubState); }

void LoadWindowSkin() { LoadPackImage("grpdata.pac", "win.bmp", &WindowSkin); }

void FreeWindowSkin() { FreeImage(&WindowSkin); }

}  // namespace kt
