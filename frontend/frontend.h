// The front end and the towns as the rest of the game sees them: the opening, title and ending
// modes, the settings window, town facilities, the slot machine, coins, the house and the
// monster race.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/display.h"

namespace kt {

// Top-level modes 1, 2 and 11.
int RunOpeningMode();
int RunTitleMode();
int RunEndingMode();
// The opening, title and their windows back to their state at the program's start.
void ResetFrontEndScenes();

// The settings window in the field.
void OpenSettingsWindow();
int RunSettingsWindow();
int GetSystemWindowAnimLeft();
void DrawSettingsWindowInGame(Surface* surface);

// Town facilities (types 0-11).
void ResetFacility();
void StartFacility(int type, int variant);
int RunFacility();
int GetFacilityDrawMode();
void DrawFacility(Surface* surface);

// The slot machine.
void StartSlotMachine(int machine, int coinsPerPlay);
int RunSlotMachine();
void DrawSlotMachineFrame(Surface* surface);

// Casino coins.
constexpr uint32_t kMaxCoins = 999999;
extern uint32_t Coins;
uint32_t GetCoins();
void SetCoins(uint32_t n);
uint32_t AddCoins(uint32_t n);
int CountEquippedItem(int item);

// The party's house: 7 rooms, then the house level.
struct HouseRoom {
  int16_t kind;   // -1 no room, 0 empty, 1-6 the room kind
  int16_t level;  // 1-3
};
struct HouseRoomsRecord {
  HouseRoom rooms[7];
  uint16_t houseLevel;
};
static_assert(sizeof(HouseRoomsRecord) == 30);
static_assert(offsetof(HouseRoomsRecord, houseLevel) == 28);
extern HouseRoomsRecord HouseRooms;

// The monster race.
struct RaceRecord {
  int16_t running;
  int16_t runners[5];  // monster ids, -1 for an empty place
  int16_t strength[5];
  int16_t odds[5];  // payout factor x 10
  int16_t betRunner;
  uint16_t winner;  // 0xFFFF no winner
  int16_t bet;
};
extern RaceRecord Race;
int IsRaceRunning();
void SetRaceRunning(int flag);
const int16_t* GetRaceRunners();
void SetRaceWinner(int runner);
int IsRaceBetWon();
int GetRacePayout();
int GetRaceBet();

}  // namespace kt
