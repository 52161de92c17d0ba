// The sprite renderer: every defined sprite in drawing order (layer, y, z, pri, graphic) onto
// SpriteSurface, through the indexed blitter its draw key selects, toned by its own, its
// graphic's and the screen's brightness.
#pragma once
#include <cstdint>

#include "engine/anime.h"
#include "engine/sprite.h"

namespace kt {

// Set by each SPR_DrawSprites when ScreenBright is not neutral.
extern uint32_t ScreenBrightTinted;

void SPR_DrawSprites();
void SPR_DrawSprite(Sprite sprite, Graphic graphic);
void SPR_DrawSpriteAnimeNow(int id);

}  // namespace kt
