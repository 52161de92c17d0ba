// The tactical mode's scene sequences (leaving the dungeon, a facility, the monster race, game
// over, the return to the title, the countdown event), the countdown marks and the debug overlay.
#pragma once
#include <cstdint>

#include "engine/bmp.h"
#include "engine/display.h"

namespace kt {

// "gameover.bmp", shown in display mode 99.
extern ImageRecord GameOverPicture;

// A debug panel of the overlay: kind 0 system, 1 map, 2 menu window, 3 monsters.
struct DebugPanelRecord {
  uint32_t used;
  uint32_t kind;
  int32_t y;
};
constexpr int kDebugPanels = 6;
extern DebugPanelRecord DebugPanels[kDebugPanels];

// Scene states 24, 25, 26, 28, 30, 32 and 33; each ends the tick.
void LeaveDungeonScene();
void RunFacilityScene();
void StartMonsterRace();
void EndMonsterRace();
void GameOver();
void ReturnToTitle();
void RunSpecialEvent();

// Display mode 0: the status-900 countdown over the walking members.
void DrawCountdownMarks(Surface* surface);
void DrawGameOverPicture(Surface* surface);

// The debug keys '1'-'4' (only in the debug mode), the panels and their drawing.
void PollTacticalDebugKeys();
void ToggleDebugPanel(int kind);
void DrawDebugOverlay(Surface* surface);
void DrawDebugSystemPanel(Surface* surface, int y);

}  // namespace kt
