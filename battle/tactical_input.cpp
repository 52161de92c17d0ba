/*
 * Turns one tick of pad, keyboard or mouse input into orders for the acting party member. An order
 * is a step direction (1-8, 0 none), a run or turn-only flag or a facing, together with a scene
 * state: 1 for a turn, 2 for a step, 9 for an attack or talisman spell, 19 for an opened chest.
 * The pad path hands its input to an active menu or technique first, while the mouse path gives no
 * order when one is busy. The mouse path also depends on the previous tick, so each way out of it
 * stores the buttons.
 */
#include "battle/tactical_input.h"

#include <cstdlib>

#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/mouse.h"
#include "game/characters.h"
#include "game/items.h"
#include "game/party.h"
#include "game/settings.h"
#include "game/status.h"
#include "magic/magic_cast.h"
#include "maps/chests_traps.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "menus/menus.h"
#include "platform/system.h"
#include "techniques/party_tech.h"

namespace kt {

namespace {

constexpr uint32_t kKeyLeftShift = 0x2A;
constexpr uint32_t kKeyRightShift = 0x36;
constexpr int kStatusConfused = 203;

// The pointer between ticks.
int32_t PreviousLeft = 0, PreviousRight = 0;
int32_t PreviousDx = 0, PreviousDy = 0;
// Set once the left button has stayed down for two ticks in the dead zone around the member;
// cleared when the button is up.
int32_t TurnMode = 0;
int32_t ChestUnderPointer = 0;  // chest index + 1

int ActingSlot() { return ActingMember < 0 ? 0 : ActingMember; }

// Answers -1 for a slot out of range, an inactive slot or a character FindCharacter does not know.
// SlotRecord passes that -1 on, so its callers test the record for null.
int SlotCharacter(int slot) {
  if (slot < 0 || slot >= kFieldSlots || !FieldParty[slot].active) return -1;
  return FindCharacter(static_cast<int>(FieldParty[slot].character)) ? static_cast<int>(FieldParty[slot].character) : -1;
}

CharacterRecord* SlotRecord(int slot) { return FindCharacter(SlotCharacter(slot)); }

bool Confused(int character) { return character >= 0 && GetStatus(kWhoCharacter, character, kStatusConfused); }

int Sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

int DirectionOf(int dx, int dy) {
  for (int d = 0; d < 8; ++d)
    if (kDirDx[d] == dx && kDirDy[d] == dy) return d;
  return -1;
}

bool Button(const InputRecord& r, int n) { return r.field[InputButton(n)] != 0; }

// The reach of a character's weapon in cells: byte 77 of its record, 1 without a weapon.
int WeaponReach(const CharacterRecord& c) {
  if (c.equipment[kWeaponSlot] <= 0) return 1;
  ItemRecord item;
  GetItemData(c.equipment[kWeaponSlot], &item);
  return item.values[2];
}

// The monster under the pointer's tile within the member's reach: its index, -1 none.
int MonsterInReach(const CharacterRecord& m, int tx, int ty) {
  const int n = FindMonsterAt(tx, ty);
  if (n <= 0 || n > kMonsterCount) return -1;
  const MonsterRecord& r = Monsters[n - 1];
  const int reach = WeaponReach(m);
  // Four map units make a cell and the division drops the rest: a difference of 7 counts as 1 and
  // passes a reach of 1, while 8 counts as 2 and fails. The axes are tested apart, so a diagonal
  // neighbour is as near as a straight one.
  if (std::abs(r.x - m.x) / 4 > reach || std::abs(r.y - m.y) / 4 > reach) return -1;
  return n - 1;
}

// The direction of the pointer from the member (1-8 as a requested step, 0 on the member).
int PointerDirection(int* dx, int* dy) {
  // Positive offsets mean the pointer is left of or above the member, so this dead zone reaches
  // further upwards. Clearing both offsets makes any two positions inside it compare equal in
  // MouseFieldControl.
  if (-2 < *dx && *dx < 3 && -2 < *dy && *dy < 6) {
    *dx = *dy = 0;
    return 0;
  }
  // An axis is dropped when twice its offset is less than the other's. Offsets 6 and 2 give 2 * 2
  // < 6, so d = 2 and the answer is 3; offsets 4 and 3 drop neither, so d = 3 and the answer is 4.
  const int a = std::abs(*dx), b = std::abs(*dy);
  int d;
  if (*dx >= 1 && *dy >= 1)
    d = 2 * a < b ? 4 : 2 * b < a ? 2 : 3;
  else if (*dx >= 1)
    d = 2 * a < b ? 0 : 2 * b < a ? 2 : 1;
  else if (*dy >= 1)
    d = 2 * a < b ? 4 : 2 * b < a ? 6 : 5;
  else
    d = 2 * a < b ? 0 : 2 * b < a ? 6 : 7;
  return d + 1;
}

void Remember(int left, int right, int dx, int dy) {
  PreviousLeft = left;
  PreviousRight = right;
  PreviousDx = dx;
  PreviousDy = dy;
}

}  // namespace

// The record comes by value, so out may be the caller's own record: the swaps read the untouched
// copy and need no temporary. Outside KeyMode 1, or with a PadConfig other than 1 or 2, the
// buttons stay as they are.
void RemapPadButtons(InputRecord record, InputRecord* out) {
  if (!out) return;
  for (int i = 0; i < kInputFields; ++i) out->field[i] = record.field[i];
  if (SettingsBlock.KeyMode != 1) return;
  const auto& f = record.field;
  auto b = [&](int n) -> uint32_t& { return out->field[InputButton(n)]; };
  if (SettingsBlock.PadConfig == 1) {
    b(1) = f[InputButton(3)];
    b(3) = f[InputButton(1)];
    b(4) = f[InputButton(6)];
    b(6) = f[InputButton(4)];
  } else if (SettingsBlock.PadConfig == 2) {
    b(3) = f[InputButton(6)];
    b(4) = f[InputButton(3)];
    b(6) = f[InputButton(4)];
  }
}

void ReadRemappedPad(InputRecord* held, InputRecord* pressed) {
  InputRecord padHeld = {}, padPressed = {};
  ReadPadHeld(&padHeld);
  ReadPadPressed(&padPressed);
  RemapPadButtons(padHeld, held);
  RemapPadButtons(padPressed, pressed);
}

void ApplyPadLayout(const InputRecord& record, InputRecord* out) { RemapPadButtons(record, out); }

int GetPointerTurnMode() { return TurnMode; }

// Needs scene state 0, so a step requested earlier in the same tick (state 2) wins over the
// button.
void DecideInFront(int, int pressed) {
  if (!pressed || GetSceneState() != 0) return;
  const CharacterRecord* leader = SlotRecord(0);
  if (!leader) return;
  const int d = leader->direction & 7;
  // Clearing the low two bits gives the cell's corner before one cell is added: x = 14 with a
  // table step of 1 becomes 12 + 4 = 16.
  const int tx = (leader->x & ~3) + kDirDx[d] * 4, ty = (leader->y & ~3) + kDirDy[d] * 4;
  if (TestMapAttrAll(0x40, tx, ty) && OpenChestAt(tx, ty) == 1)
    SetSceneState(19);
  else
    SetSceneState(9);
}

void PadFieldControl() {
  const int slot = ActingSlot();
  const int character = SlotCharacter(slot);
  const int rosterSlot = slot < kFieldSlots && FieldParty[slot].active ? static_cast<int>(FieldParty[slot].rosterSlot) : -1;
  InputRecord held = {}, pressed = {};
  ApplyPadLayout(HeldInput, &held);
  ApplyPadLayout(PressedInput, &pressed);

  switch (GetControlBusy()) {
    case 1:
      if (UpdateMenuInput(held, pressed)) SetStepDirection(0);
      return;
    case 2:
      HandleTechInput(held, pressed);
      return;
    case 3:
      return;
    default:
      break;
  }

  const bool up = held.field[kInputUp], down = held.field[kInputDown];
  const bool left = held.field[kInputLeft], right = held.field[kInputRight];
  int d = -1;
  if (up)
    d = left ? 3 : right ? 5 : 4;
  else if (down)
    d = left ? 1 : right ? 7 : 0;
  else if (left)
    d = 2;
  else if (right)
    d = 6;
  if (d >= 0) SetStepDirection(d + 1);

  if (GetStepDirection() != 0) {
    if (slot == 0 && Confused(character)) SetStepDirection(platform::RandomMod(8) + 1);
    SetSceneState(2);
  }

  DecideInFront(held.field[InputButton(1)], pressed.field[InputButton(1)]);
  // Has to follow DecideInFront, which sets state 9: a confused member then strikes in a random
  // direction.
  if (GetSceneState() == 9 && Confused(character)) FaceDirection(character, platform::RandomMod(8));
  if (GetSceneState() == 19) return;

  if (Button(held, 2) || IsKeyDown(kKeyLeftShift) || IsKeyDown(kKeyRightShift)) {
    if (slot == 0) {
      if (!IsMenuWindowOpen(3)) SetRunMode(1);
    } else {
      SkipPartyTurns();
    }
  }

  if (Button(pressed, 3) && CastTalismanSpell(rosterSlot)) SetSceneState(9);

  // Turning replaces a state set above. With button 4 up, members 1 and 2 turn instead of
  // stepping, and an ActingMember of 0 loses its step request. A negative ActingMember then meets
  // none of these branches, so its state 2 stands.
  if (Button(held, 4)) {
    SetTurnOnly(1);
    SetSceneState(1);
  } else if ((ActingMember == 1 || ActingMember == 2) && GetStepDirection() != 0) {
    SetTurnOnly(1);
    SetSceneState(1);
  } else if (ActingMember == 0) {
    SetStepDirection(0);
    if (GetSceneState() == 2) SetSceneState(0);
  }

  if (Button(pressed, 5) && !IsMenuWindowOpen(0) && !IsMenuWindowOpen(2)) OpenHotKeyMenu(2);
  if (Button(pressed, 6) && !IsMenuWindowOpen(0)) OpenMenu(0);

  if (slot == 0) {
    if (Button(pressed, 7)) RotatePartyAndRefresh(0);
    if (Button(pressed, 8)) RotatePartyAndRefresh(1);
  }
}

void MouseFieldControl(int mouseX, int mouseY) {
  int left = GetMouseButton(1) ? 1 : 0;
  const int right = GetMouseButton(2) ? 1 : 0;
  const int slot = ActingSlot();
  CharacterRecord* m = SlotRecord(slot);
  // The buttons are still recorded, so one pressed while busy does not count as a fresh press
  // afterwards.
  if (GetControlBusy() != 0 || GetSceneState() != 0 || !m) {
    Remember(left, right, PreviousDx, PreviousDy);
    return;
  }
  const int character = SlotCharacter(slot);

  if (right) {
    OpenMenu(0);
    left = 0;
  }

  const DungeonViewRecord& v = DungeonView;
  // Offsets are in units of 16 pixels. A member at x = 40 with scrollX 20 and mouseX 112 gives 20
  // - 5 = 15: the pointer is to the left, and far.
  int dx = m->x - v.scrollX - ((mouseX - 32) >> 4);
  int dy = m->y - v.scrollY - ((mouseY - 16) >> 4);
  const int p = PointerDirection(&dx, &dy);
  const int a = std::abs(dx), b = std::abs(dy);
  const bool far = a > 9 || b > 7;

  if (TurnMode || p == 0)
    SelectCursorShape(kCursorPointer);
  else
    SelectCursorShape((far ? kCursorRunArrow : 0) + p - 1);

  int tx = 0, ty = 0;
  ScreenToTile(mouseX, mouseY, &tx, &ty);
  const bool leaderCommands = ActingMember <= 0;
  const CharacterRecord* leader = SlotRecord(0);

  if (!left) {
    if (p >= 1) {
      if (MonsterInReach(*m, tx, ty) >= 0) {
        SelectCursorShape(kCursorAttack);
      } else if (!PreviousLeft && leaderCommands && leader) {
        ChestUnderPointer = FindMapObjectAt(0, tx, ty);
        int cx = 0, cy = 0;
        if (ChestUnderPointer > 0 && GetChestPos(ChestUnderPointer - 1, &cx, &cy) &&
            std::abs(cx - leader->x) < 5 && std::abs(cy - leader->y) < 5)
          SelectCursorShape(kCursorChest);
      } else if (!leaderCommands) {
        SelectCursorShape(kCursorAttack);
      }
    }
    TurnMode = 0;
    Remember(left, right, dx, dy);
    return;
  }

  // A fresh press on a monster in reach attacks at once, even inside the dead zone. The signs of
  // the cell offsets give the facing: differences of 8 and 4 units become (1, 1), a diagonal.
  if (!PreviousLeft) {
    const int target = MonsterInReach(*m, tx, ty);
    if (target >= 0) {
      const MonsterRecord& r = Monsters[target];
      int d = DirectionOf(Sign((r.x - m->x) / 4), Sign((r.y - m->y) / 4));
      if (Confused(character)) d = platform::RandomMod(8);
      if (d >= 0) FaceDirection(character, d);
      SetSceneState(9);
      Remember(left, right, dx, dy);
      return;
    }
  }

  if (TurnMode && p >= 1) {
    SetStepDirection(p);
    SetTurnOnly(1);
    SetSceneState(1);
  } else if (!TurnMode && PreviousLeft && dx == PreviousDx && dy == PreviousDy && p == 0) {
    TurnMode = 1;
  }

  if (!TurnMode && p >= 1) {
    if (leaderCommands && leader) {
      // Chests are looked up on a fresh press alone, so a held button keeps the leader walking. A
      // press on a neighbouring chest turns the leader to it, or opens it if already faced; a
      // chest further off gets no order.
      const int chest = PreviousLeft ? 0 : FindMapObjectAt(0, tx, ty);
      int cx = 0, cy = 0;
      if (chest > 0 && GetChestPos(chest - 1, &cx, &cy)) {
        if (std::abs(cx - leader->x) < 5 && std::abs(cy - leader->y) < 5) {
          const int d = DirectionOf(Sign((cx - leader->x) / 4), Sign((cy - leader->y) / 4));
          if (d >= 0 && (leader->direction & 7) == d) {
            SetStepDirection(0);
            if (OpenChestAt(tx, ty) == 1) SetSceneState(19);
          } else if (d >= 0) {
            FaceDirection(SlotCharacter(0), d);
          }
        }
      } else {
        SetStepDirection(p);
        if (far) SetRunMode(1);
        if (slot == 0 && Confused(character)) SetStepDirection(platform::RandomMod(8) + 1);
        SetSceneState(2);
      }
    } else {
      FaceDirection(character, Confused(character) ? platform::RandomMod(8) : p - 1);
      SetStepDirection(0);
      SetSceneState(9);
    }
  }
  Remember(left, right, dx, dy);
}

}  // namespace kt
