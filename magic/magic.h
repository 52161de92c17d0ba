// The magic subsystem's set-up, release and drawing, and the monster AI's spell aims; the
// cast, its target choice and the spell table have their own modules.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/bmp.h"
#include "engine/display.h"
#include "magic/cast_target.h"
#include "magic/magic_cast.h"
#include "magic/magic_data.h"

namespace kt {

// "grp005.bmp": the blinking markers and the streak dots.
extern ImageRecord MagicMarkerPicture;

void InitMagic();
void FreeMagic();
void DrawMagic(Surface* surface);
int FindSpellTargetAmongParty(int monster, int spell, int* x, int* y, int* direction);
int FindSpellTargetAmongMonsters(int monster, int spell, int* x, int* y, int* direction);

}  // namespace kt
