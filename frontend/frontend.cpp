#include "frontend/frontend.h"

#include "engine/utils.h"
#include "game/characters.h"
#include "game/party.h"
#include "maps/field_mode.h"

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
SlotMachineStateRecord SlotMachine = {};

}  // namespace

uint32_t Coins = kMaxCoins;
HouseRoomsRecord HouseRooms = {};
RaceRecord Race = {0, {-1, -1, -1, -1, -1}, {}, {}, 0, 0xFFFF, 0};

int RunEndingMode() { return 1; }

void DrawSettingsWindowInGame(Surface*) {}

void ResetFacility() { Facility = {}; }

void StartFacility(int type, int variant) {
  Facility = {1, type, variant, 0, 0};
  SetFieldSubState(1);
}

// The facility closes in its first frame and gives the field back.
int RunFacility() {
  if (!Facility.active) return 0;
  Facility.active = 0;
  SetFieldSubState(0);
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
  SetFieldSubState(3);
}

// The machine is left in its first frame.
int RunSlotMachine() {
  SlotMachine.active = 0;
  SetFieldSubState(0);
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

// Weapon, armour and accessory of every character in the roster.
int CountEquippedItem(int item) {
  if (item < 1) return 0;  // -1 marks an empty slot
  int n = 0;
  for (const RosterSlot& slot : Roster) {
    if (!slot.used) continue;
    const CharacterRecord* r = FindCharacter(static_cast<int>(slot.character));
    if (!r) continue;
    for (int k = kWeaponSlot; k <= kAccessorySlot; ++k)
      if (r->equipment[k] == item) ++n;
  }
  return n;
}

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
