// The top-level mode machine, the game's start-up and shutdown, and the three game fonts.
#pragma once
#include <cstdint>

namespace kt {

// The current top-level mode, 0 at process start: 0 start-up, 1 opening, 2 title, 3 entry to
// a field map, 4 field, 5 world map, 6 entry to the tactical mode, 7 tactical, 11 ending,
// 12 quit, 13 waiting for the developer launcher.
extern uint32_t GameMode;

void RunGameMode();
uint32_t SetGameMode(uint32_t mode);
uint32_t GetGameMode();
void InitGame();
void ExitGame();
void ResetForDungeon();
void SetupGameFonts();

// Tests only: when set, told each call of the start-up, the shutdown, the tactical set-up and
// the modes' passes (as written, with its arguments) just before it is made.
extern void (*GameStepTrace)(const char* call);

}  // namespace kt
