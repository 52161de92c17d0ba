#include "frontend/frontend.h"

#include "engine/input.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/save.h"
#include "game/settings.h"
#include "maps/field_mode.h"
#include "menus/menus.h"

namespace kt {

namespace {

// The slot machine has no logic yet, so it closes in the frame in which it is first run.
struct SlotMachineStateRecord {
  int active;
  int machine;
  int coinsPerPlay;
};

bool TitleKeysSet = false;
SlotMachineStateRecord SlotMachine = {};

}  // namespace

HouseRoomsRecord HouseRooms = {};
int32_t SlotCoinRedraw = 0;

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

// No system window is open: its frame is 0, so nine frames of its animation are left and the
// scene behind must still be drawn.
int GetSystemWindowAnimLeft() { return 9; }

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
