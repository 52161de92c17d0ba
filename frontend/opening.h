// The opening (top-level mode 1): the logo, then the picture sequence to CD track 2, and its skip.
#pragma once
#include <cstdint>

namespace kt {

extern uint32_t OpeningNextFrame;

// Top-level mode 1, one pass: 0 while the opening runs and before its next frame time, 1 once
// it has ended.
int RunOpeningMode();
int UpdateOpeningMode();
int UpdateOpening();
void LoadOpeningPicture(int scene, int variant, int slot);
void DrawOpeningFrame();
void DrawOpening(uint16_t* pixels);

}  // namespace kt
