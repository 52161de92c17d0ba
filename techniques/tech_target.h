// The technique's target choice: a square of the floor for an attack (range marks, a cursor
// and a view that slides to the chosen square) or a walking member for a support technique
// (a prompt line and a blinking marker); the gatherers that turn squares into targets; and the
// technique module's draw entry after the sprites.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

constexpr int kTechCursorAnime = 578;
constexpr int kTechMarkAnime = 579;  // 579-603
constexpr int kTechLastMarkAnime = 603;

struct TechTargetRecord {
  int32_t cursorPlaced;
  int32_t lastSquareX, lastSquareY;  // -1 none
  int32_t squareX, squareY;  // the cursor's square, top-left screen corner
  int32_t slideX, slideY;
  int32_t promptShown;
  int32_t memberChoice;  // walking slot the keys point at, -1 none
};
extern TechTargetRecord TechTarget;

void SelectTechArea();
int IsInTechRange(int limit);
void SelectTechTarget();
int GatherMonstersInSquare(int x, int y, int r);
int GatherMonstersNearCell(int x, int y);
int GatherPartyInSquare(int x, int y, int r);
int IsTechPromptShown();
void DrawTechOverlay(Surface* surface);
void DrawTechMarkers(Surface* surface);
void DrawTechPrompt(Surface* surface);
void DrawTechPicture(Surface* surface);

// Range or area marks around a cell for steps -r..r, from sprite animation 579 at (cx, cy)
// + 64 per step, only on free steps and never past 603.
void PlaceTechMarks(int x, int y, int r, int cx, int cy);
// Sprite animations 578 to 578 + (2r + 1)^2, at most 603; from 579 when the cursor stays.
void DeleteTechMarks(int r, bool keepCursor);
// The offset in cells from the actor's step to the step of cell (cx, cy).
void TechAreaOffset(int cx, int cy, int ax, int ay, int area, int* ox, int* oy);
// As at program start.
void ResetTechTarget();

}  // namespace kt
