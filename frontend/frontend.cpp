#include "frontend/frontend.h"

#include "engine/input.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/save.h"
#include "game/settings.h"
#include "menus/menus.h"

namespace kt {

namespace {

// The open facility or slot machine. Neither has its logic yet, so each closes in the frame
// in which it is first run.
struct FacilityStateRecord {
  int active;
  int type;
  int variant;
  int step;
  int counter;
};

struct SlotMachineStateRecord {
  int active;
  int machine;
  int coinsPerPlay;
};

FacilityStateRecord Facility = {};
bool TitleKeysSet = false;
SlotMachineStateRecord SlotMachine = {};

}  // namespace

uint32_t Coins = kMaxCoins;
HouseRoomsRecord HouseRooms = {};
RaceRecord Race = {0, {-1, -1, -1, -1, -1}, {}, {}, 0, 0xFFFF, 0};

int RunOpeningMode() { return 1; }

// Until the title has its menu and windows, decide (button 1 or 3) starts a new game at once:
// an empty company, the saved state reset, character 0 at level 1 walking as the leader. The keys
// are the keyboard preset of the settings from the title's first pass.
int RunTitleMode() {
  if (!TitleKeysSet) {
    SetKeyConfig(static_cast<int>(SettingsBlock.KeyConfig));
    TitleKeysSet = true;
  }
  SnapshotKeyboard();
  ReadKeyboardHeld(&HeldInput);
  ReadKeyboardPressed(&PressedInput);
  if (!PressedInput.field[InputButton(1)] && !PressedInput.field[InputButton(3)]) return -1;
  TitleKeysSet = false;
  ClearParty();
  ResetGameState();
  AddCharacter(0, 1);
  JoinFieldParty(FindRosterSlot(0));
  RedrawLifeBars();
  return 3;
}

int RunEndingMode() { return 1; }

void OpenSettingsWindow() {}

int RunSettingsWindow() { return 0; }

int GetSystemWindowAnimLeft() { return 0; }

void DrawSettingsWindowInGame(Surface*) {}

void ResetFacility() { Facility = {}; }

void StartFacility(int type, int variant) { Facility = {1, type, variant, 0, 0}; }

int RunFacility() {
  if (!Facility.active) return 0;
  Facility.active = 0;
  return 1;
}

int GetFacilityDrawMode() { return 0; }

void DrawFacility(Surface*) {}

void StartSlotMachine(int machine, int coinsPerPlay) {
  SlotMachine = {};
  if (machine < 0 || machine > 2) {
    DebugPrint("StartSlotMachine: machine %d replaced by 0\n", machine);
    machine = 0;
  }
  if (coinsPerPlay < 1) {
    DebugPrint("StartSlotMachine: %d coins a play replaced by 1\n", coinsPerPlay);
    coinsPerPlay = 1;
  }
  SlotMachine = {1, machine, coinsPerPlay};
}

int RunSlotMachine() {
  SlotMachine.active = 0;
  return 1;
}

void DrawSlotMachineFrame(Surface*) {}

uint32_t GetCoins() { return Coins; }

void SetCoins(uint32_t n) { Coins = n; }

uint32_t AddCoins(uint32_t n) {
  uint64_t sum = static_cast<uint64_t>(Coins) + n;
  Coins = sum > kMaxCoins ? kMaxCoins : static_cast<uint32_t>(sum);
  return Coins;
}

// No character wears anything until the character records exist.
int CountEquippedItem(int) { return 0; }

int IsRaceRunning() { return Race.running; }

void SetRaceRunning(int flag) { Race.running = static_cast<int16_t>(flag); }

const int16_t* GetRaceRunners() { return Race.runners; }

void SetRaceWinner(int runner) { Race.winner = static_cast<uint16_t>(runner); }

int IsRaceBetWon() {
  if (Race.winner == 0xFFFF) return -1;
  return Race.betRunner == Race.winner ? 1 : 0;
}

int GetRacePayout() {
  switch (IsRaceBetWon()) {
    case -1: return Race.bet;
    case 1: {
      int place = Race.betRunner >= 0 && Race.betRunner < 5 ? Race.betRunner : 0;
      return Race.bet * Race.odds[place] / 10;
    }
    default: return 0;
  }
}

int GetRaceBet() { return Race.bet; }

}  // namespace kt
