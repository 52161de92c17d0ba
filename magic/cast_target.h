// The cast's target choice: one member, the whole party, a place or a monster, with the cursor
// on 64-pixel screen cells around the caster, the range marks, the blinking markers and the
// prompt line; and the unit grids the spell and technique routines fill around a point.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

struct InputRecord;

// Prompt ids.
constexpr int kPromptCharacter = 1;
constexpr int kPromptPlace = 2;
constexpr int kPromptMonster = 3;

// Sprite animations of the marks, from the common marks animation.
constexpr int kCursorMarkAnime = 578;
constexpr int kRangeMarkAnime = 579;  // 579-603
constexpr int kLastMarkAnime = 603;
constexpr int kCursorRange = 128;

// TargetGrid: 9 x 7 cells around a tile, cell (c, r) for tile (x - 16 + 4c, y - 12 + 4r).
constexpr int kTargetGridColumns = 9, kTargetGridRows = 7;
// PlaceTargetGrid: 5 x 5 around the cursor's tile; CasterTargetGrid: 11 x 9 around the caster.
constexpr int kPlaceGridSide = 5;
constexpr int kCasterGridColumns = 11, kCasterGridRows = 9;

extern int32_t TargetGrid[kTargetGridColumns * kTargetGridRows];
extern int32_t PlaceTargetGrid[kPlaceGridSide * kPlaceGridSide];
extern int32_t CasterTargetGrid[kCasterGridColumns * kCasterGridRows];
// The frames the member's marker and the blinking marker have been drawn: their blink phase.
extern int32_t MarkerCounter, BlinkCounter;

void RunCastTargetState();
// One frame of each choice: a place (state 7), a monster (9), a member (4), the party (5).
void SelectMagicPlace(const InputRecord& pressed);
void SelectMagicTargetMonster(const InputRecord& pressed);
void SelectMagicTargetMember(const InputRecord& pressed);
void SelectMagicTargetAllParty(const InputRecord& pressed);
int MoveMagicCursor(int range);
int GetMagicPromptId();
void DrawMagicPrompt(Surface* surface);
// A prompt line at (32, 448) in font style 1, blue with a gradient to white.
void DrawPromptLine(Surface* surface, const char* text);
void DrawTargetMarkers(Surface* surface);
// A blinking marker whose bottom centre lies 56 pixels above (x, y).
void DrawBlinkMarker(Surface* surface, int x, int y);
void AddMagicRangeMarks(int* count);
int ScanTargetGrid(int side, int x, int y);
int GetTargetGridCell(int c, int r);
void ClearTargetGridCell(int c, int r);
void ScanTargetsAroundPoint();
void ScanTargetsAroundCaster();

// For the cast's start: the prompt, the choice's own state cleared, the range and cursor marks.
void SetMagicPromptId(int id);
void ResetCastTarget();
void CreateMagicRangeMarks();

}  // namespace kt
