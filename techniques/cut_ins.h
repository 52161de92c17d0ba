// The special techniques' cut-in scenes: the cut-in display, the full-view picture and its
// layout, and the scenes of the special strikes.
#pragma once
#include <cstdint>

#include "engine/bmp.h"

namespace kt {

// Picture layouts: 0 none, 1 the 576x448 picture, 2 its 256x192 part at (160, 128), 3 the
// picture added with saturation.
struct TechCutInRecord {
  ImageRecord picture;  // 8-bit
  uint16_t tonedPalette[256];
  int32_t layout;
  int32_t bossCameraStep;
};
extern TechCutInRecord TechCutIn;

void RunSpecialTech();
void EnterCutInScene(int enter, int hideOthers);
void LoadCutInBackdrop();
// The picture freed and its layout none.
void FreeCutInPicture();

}  // namespace kt
