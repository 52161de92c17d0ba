#include "frontend/frontend.h"

#include "engine/utils.h"
#include "game/characters.h"
#include "game/party.h"
#include "maps/field_mode.h"

namespace kt {

namespace {

// The slot machine has no logic yet, so it closes in the frame in which it is first run.
struct SlotMachineStateRecord {
  int active;
  int machine;
  int coinsPerPlay;
};

SlotMachineStateRecord SlotMachine = {};

}  // namespace

HouseRoomsRecord HouseRooms = {};
int32_t SlotCoinRedraw = 0;

int RunEndingMode() { return 1; }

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

}  // namespace kt
