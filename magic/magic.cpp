#include "magic/magic.h"

#include "engine/utils.h"
#include "magic/cast_streaks.h"
#include "magic/effect_sprites.h"

namespace kt {

ImageRecord MagicMarkerPicture = {};

void InitMagic() {
  for (EffectSpriteRecord& e : EffectSprite) e.used = 0;
  ClearCastStreaks();
  ResetMagicCast();
  LoadMagicData();
  FreeImage(&MagicMarkerPicture);
  if (!LoadPackBmp("grpdata.pac", "grp005.bmp", &MagicMarkerPicture))
    DebugPrintWnd(nullptr, "grp005.bmp is missing\n");
}

void FreeMagic() { FreeImage(&MagicMarkerPicture); }

void DrawMagic(Surface* surface) {
  if (!MagicCast.active) return;
  DrawTargetMarkers(surface);
  DrawCastStreaks(surface);
  DrawMagicPrompt(surface);
}

int FindSpellTargetAmongParty(int, int, int*, int*, int*) { return 0; }

int FindSpellTargetAmongMonsters(int, int, int*, int*, int*) { return 0; }

}  // namespace kt
