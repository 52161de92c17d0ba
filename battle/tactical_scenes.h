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
// The y of the next panel opened, and per kind the slot + 1 that shows it (0 not shown).
extern int32_t DebugPanelNextY;
extern int32_t DebugPanelOfKind[4];

// The countdown event's animation: a data slot and a graphic range of its own.
constexpr int kCountdownAnimeSlot = 242;
constexpr int kCountdownFirstGraphic = 960;
constexpr int kCountdownGraphicEnd = 1152;
constexpr int kCountdownSprite = 227;
constexpr int kCountdownAnime = 3;
// The tint the countdown event leaves behind.
constexpr int kCountdownEndTint = 96;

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
