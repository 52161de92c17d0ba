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

void DrawSettingsWindowInGame(Surface*) {}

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

}  // namespace kt
