/*
 * Holds the current map's area triggers, talk bindings, warp points, doors and chests, tests the
 * leader's position against them and runs what they set off. CheckEventTriggers either starts an
 * event or locks walking and sets WarpStep or ChestStep to 1; UpdateWarp and UpdateChests then
 * carry these two machines on, one step per call, and unlock walking at the end. CheckTalk starts
 * the events of NPCs, and IsBlockedByEventObject uses the same bump test to stop the leader.
 * ClearEventTables empties the tables and stops both machines.
 */
#include "game/triggers.h"

#include <cstdio>
#include <cstring>

#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/actors.h"
#include "game/characters.h"
#include "game/choice.h"
#include "game/ev_map_commands.h"
#include "game/event_glue.h"
#include "game/sound_wrappers.h"
#include "maps/actor_graphics.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "maps/field_render.h"
#include "maps/unit_movement.h"

namespace kt {

AreaTriggerRecord AreaTrigger[kAreaTriggerCount] = {};
TalkBindingRecord TalkBinding[kTalkBindingCount] = {};
WarpPointRecord WarpPoint[kWarpPointCount] = {};
DoorRecordEntry DoorRecord[kDoorCount] = {};
ChestRecordEntry ChestRecord[kChestCount] = {};
// Indexed by a chest's flag, not by its record, and kept by ClearEventTables, so an opened chest
// is still open when it is registered again.
uint8_t ChestOpenedFlags[kChestFlagCount] = {};

// The event found by the previous check, or 0; it keeps a trigger from firing again while the
// leader stays on it.
int32_t LastTriggerEvent = 0;
// 0 makes WarpIndex a warp point, 1 a door.
uint8_t WarpKind = 0;
// 0 idle. Without an event the steps run 1, 2, 4, 3; with one they run 1, 2, 3.
uint8_t WarpStep = 0;
int16_t WarpIndex = 0;
uint8_t ChestStep = 0;
int16_t ChestIndex = 0;
// Counts the calls of UpdateChests while the popup is open; 0 means the popup has still to be
// shown.
int16_t ChestTimer = 0;
int32_t ChestCount = 0;

namespace {

constexpr int kNoSound = 255;
constexpr int kChestClosed = 0;  // animations of the chest bank
constexpr int kChestOpening = 1;
constexpr int kDoorClosed = 0;   // door object states
constexpr int kDoorOpen = 2;

int16_t I16(int v) { return static_cast<int16_t>(v); }

bool InTable(int slot, int count, const char* what) {
  if (slot >= 0 && slot < count) return true;
  ErrorPrint("%s: slot %d outside 0-%d\n", what, slot, count - 1);
  return false;
}

// The name is padded to three digits: sound 7 plays "007".
void PlayNumberedSe(int sound) {
  if (sound == kNoSound) return;
  char name[16];
  std::snprintf(name, sizeof name, "%03d", sound);
  PlaySe(name);
}

// The binding of a registered NPC actor, or null with a report.
TalkBindingRecord* BindingOf(int id, const char* what) {
  const ActorRecord* a = id >= 0 && id < kActorCount ? &ActorRegistry[id] : nullptr;
  if (!a || !a->used || a->kind != kActorNpc || a->slot >= static_cast<uint32_t>(kTalkBindingCount)) {
    ErrorPrint("%s: actor %d is not a registered NPC\n", what, id);
    return nullptr;
  }
  return &TalkBinding[a->slot];
}

// The leader's footprint in half-cells.
void LeaderFootprint(int* w, int* h) {
  const CharacterRecord* leader = FieldMember(0);
  *w = leader ? leader->footWidth : 0;
  *h = leader ? leader->footHeight : 0;
}

// The half-cell one step ahead; false for a direction outside 0-7.
bool StepAhead(int direction, int px, int py, int* qx, int* qy) {
  if (direction < 0 || direction > 7) return false;
  *qx = px + StepDirection[direction][0];
  *qy = py + StepDirection[direction][1];
  return true;
}

// The bump box test of types 2 and 4 (its bounds are uneven on purpose).
int BumpHit(int direction, int px, int py, int pz, int x0, int y0, int z0, int x1, int y1, int z1) {
  int qx, qy, w, h;
  if (!StepAhead(direction, px, py, &qx, &qy)) return 0;
  LeaderFootprint(&w, &h);
  // With a footprint of 2 by 2 and a box from x 10 to 11, the step may land on 8, 9 or 10. Heights
  // compare in units of 8, so pz 40 counts as 5.
  const int fw = w / 2, fh = h / 2, zc = pz / 8;
  return x0 - fw - 1 <= qx && qx < x1 + fw - 1 && y0 - fh - 1 <= qy && qy < y1 + fh - 1 && z0 <= zc && zc <= z1;
}

void StartWarp(int kind, int index) {
  // Lock value 1 belongs to the warp and chest machines and stays until they finish; events take
  // 2.
  FieldState.WalkLock = 1;
  WarpKind = static_cast<uint8_t>(kind);
  WarpStep = 1;
  WarpIndex = I16(index);
}

// Takes a door's or warp point's event as the check's event.
void TakeEvent(int event, int* taken) {
  *taken = event;
  if (event != LastTriggerEvent) FieldState.WalkLock = 2;
}

}  // namespace

void RegisterAreaTrigger(int slot, int x0, int y0, int z0, int x1, int y1, int z1, int event,
                         int type) {
  if (!InTable(slot, kAreaTriggerCount, "RegisterAreaTrigger")) return;
  AreaTriggerRecord& t = AreaTrigger[slot];
  // Heights from a script may be any value: scaled with the 32-bit wrap, never an overflow.
  const auto scaled = [](int z) { return static_cast<int32_t>(static_cast<uint32_t>(z) * 16u); };
  // The far corner is rounded to the odd half-cell, so 6 and 7 both become 7 and the box covers
  // whole cells. Type 0 would mean an empty slot and is stored as 1.
  t = {x0, y0, scaled(z0), (x1 / 2) * 2 + 1, (y1 / 2) * 2 + 1, scaled(z1), event, type == 0 ? 1 : type};
  // Type 4 also writes its rectangle into the map attributes; ClearAreaTrigger sets it back to 0.
  if (t.type == 4) FillMapAttrRect(x0, y0, x1, y1, 255);
}

void ClearAreaTrigger(int slot) {
  if (!InTable(slot, kAreaTriggerCount, "ClearAreaTrigger")) return;
  AreaTriggerRecord& t = AreaTrigger[slot];
  if (t.type == 4) FillMapAttrRect(t.x0, t.y0, t.x1, t.y1, 0);
  t.type = 0;
}

// Each NPC has one binding, so a second call replaces the first, but a noTurn set earlier is
// carried over.
void SetTalkEvent(int id, int event, int near, int offsetX, int offsetY) {
  TalkBindingRecord* b = BindingOf(id, "SetTalkEvent");
  if (!b) return;
  const int slot = static_cast<int>(ActorRegistry[id].slot);
  *b = {slot, event, near, offsetX, offsetY, 1, b->noTurn};
}

void ClearTalkEvent(int id) {
  if (TalkBindingRecord* b = BindingOf(id, "ClearTalkEvent")) b->active = 0;
}

void SetNpcNoTurn(int id, int flag) {
  if (TalkBindingRecord* b = BindingOf(id, "SetNpcNoTurn")) b->noTurn = flag;
}

// The lowest bit of destZ is dropped, so 5 is stored as 4.
void RegisterWarpPoint(int slot, int x0, int y0, int z0, int x1, int y1, int z1, int destX,
                       int destY, int destZ, int type, int event, int sound) {
  if (!InTable(slot, kWarpPointCount, "RegisterWarpPoint")) return;
  WarpPoint[slot] = {I16(type), I16(x0),    I16(y0),         I16(z0),   I16(x1),     I16(y1),
                     I16(z1),   I16(destX), I16(destY),      I16(destZ & ~1), 1,     0,
                     I16(event), I16(sound)};
}

void RegisterDoor(int slot, int x, int y, int z, int destX, int destY, int destZ, int objectAnime,
                  int event, int animate, int sound) {
  if (!InTable(slot, kDoorCount, "RegisterDoor")) return;
  AddDoorObject(kDoorObjectBase + slot, kMapObjectSlot, x / 2, y / 2, objectAnime);
  SetMapObjectState(kDoorObjectBase + slot, kDoorClosed);
  // The bump box lies up and to the left of the given point: x 10, y 20 gives 9-10 by 18-19, while
  // the object stands in cell 5, 10.
  DoorRecord[slot] = {2,          I16(x - 1), I16(y - 2),      I16(z),    I16(x),       I16(y - 1),
                      I16(z),     I16(destX), I16(destY),      I16(destZ & ~1), 1,      I16(animate),
                      I16(event), I16(sound)};
}

// Changes only the picture and starts no warp. A later CheckEventTriggers that reaches the door
// without a hit shows it closed again.
void OpenDoorObject(int slot) {
  if (InTable(slot, kDoorCount, "OpenDoorObject")) SetMapObjectState(kDoorObjectBase + slot, kDoorOpen);
}

void CloseDoorObject(int slot) {
  if (!InTable(slot, kDoorCount, "CloseDoorObject")) return;
  RestartMapObjectAnime(kDoorObjectBase + slot);
  SetMapObjectState(kDoorObjectBase + slot, kDoorClosed);
}

// The chest object stands in the cell of a unit on the chest's half-cell, so that its two
// blocked cells lie under its box.
void RegisterChest(int flag, int x, int y, int z, int item, int gold) {
  // Both checks come before the count goes up, so a refused chest uses no record.
  if (ChestCount >= kChestCount) {
    ErrorPrint("RegisterChest: more than %d chests\n", kChestCount);
    return;
  }
  if (flag < 0 || flag >= kChestFlagCount) {
    ErrorPrint("RegisterChest: flag %d outside 0-%d\n", flag, kChestFlagCount - 1);
    return;
  }
  const int n = ChestCount++;
  // For x 10, y 20 the box is 8-11 by 20-21, the object's cell is 6, 11 and the sprite stands at
  // 96, 176.
  ChestRecord[n] = {I16(x - 2), I16(y), I16(z), I16(x + 1), I16(y + 1), I16(z), 1, I16(item), I16(flag), 0, gold};
  // An opened chest gets the opening animation, held at its end. Its record stays active, so it
  // still blocks and can still be examined.
  const int animation = ChestOpenedFlags[flag] ? kChestOpening : kChestClosed;
  AddChestObject(n, kEventObjectSlot, x / 2 + 1, y / 2 + 1, animation);
  SPR_SetSpriteAnime2(kEventObjectSprite + n, 8 * x + 16, 8 * y + 16, z, kEventObjectSlot, animation);
  SPR_SetSpriteAnimeFlags(kEventObjectSprite + n, kEndHold);
}

// A machine that is stopped here gives the walk back: the map its record named is gone.
void ClearEventTables() {
  // All zeros means empty: type 0 for an area trigger, active 0 for the other tables.
  std::memset(AreaTrigger, 0, sizeof AreaTrigger);
  std::memset(TalkBinding, 0, sizeof TalkBinding);
  std::memset(WarpPoint, 0, sizeof WarpPoint);
  std::memset(DoorRecord, 0, sizeof DoorRecord);
  std::memset(ChestRecord, 0, sizeof ChestRecord);
  ChestCount = 0;
  // Only lock 1 is released, since 2 was set for an event and not by these machines.
  if ((WarpStep != 0 || ChestStep != 0) && FieldState.WalkLock == 1) FieldState.WalkLock = 0;
  WarpStep = 0;
  ChestStep = 0;
  ChestTimer = 0;
}

void FillAttrRect(int x0, int y0, int x1, int y1, int value) { FillMapAttrRect(x0, y0, x1, y1, value); }

// Type 1 hits while the leader stands inside the box, edges included. Types 2 and 4 hit on a step
// against it, type 3 only with the decide button as well; another type never hits.
int TriggerHitTest(int direction, int px, int py, int pz, int type, int x0, int y0, int z0, int x1,
                   int y1, int z1) {
  const int zc = pz / 8;
  switch (type) {
    case 1:
      return x0 <= px && px <= x1 && y0 <= py && py <= y1 && z0 <= zc && zc <= z1;
    case 2:
    case 4:
      return BumpHit(direction, px, py, pz, x0, y0, z0, x1, y1, z1);
    case 3:
      return IsDecidePressed() && BumpHit(direction, px, py, pz, x0, y0, z0, x1, y1, z1);
    default:
      return 0;
  }
}

// Goes through areas, warp points, doors and chests in that order and takes the first hit of each
// table. The tables do not exclude each other, so an event from a later table replaces one from an
// earlier table.
void CheckEventTriggers(int direction, int px, int py, int pz) {
  int event = 0;
  for (const AreaTriggerRecord& t : AreaTrigger) {
    if (t.type == 0 || !TriggerHitTest(direction, px, py, pz, t.type, t.x0, t.y0, t.z0, t.x1, t.y1, t.z1))
      continue;
    TakeEvent(t.event, &event);
    break;
  }
  for (int i = 0; i < kWarpPointCount; ++i) {
    const WarpPointRecord& w = WarpPoint[i];
    if (!w.active || !TriggerHitTest(direction, px, py, pz, w.type, w.x0, w.y0, w.z0, w.x1, w.y1, w.z1)) continue;
    PlayNumberedSe(w.sound);
    StartWarp(0, i);
    // A warp point with an event still runs the warp machine, but UpdateWarp then neither fades
    // nor moves the leader.
    if (w.event != 0) TakeEvent(w.event, &event);
    break;
  }
  for (int i = 0; i < kDoorCount; ++i) {
    const DoorRecordEntry& d = DoorRecord[i];
    if (!d.active) continue;
    if (!TriggerHitTest(direction, px, py, pz, d.type, d.x0, d.y0, d.z0, d.x1, d.y1, d.z1)) {
      // Doors the leader is not bumping are closed again; the loop ends at the first hit, so doors
      // after it are not touched in this check.
      SetMapObjectState(kDoorObjectBase + i, kDoorClosed);
      continue;
    }
    if (d.animate) {
      PlayNumberedSe(d.sound);
      SetMapObjectState(kDoorObjectBase + i, kDoorOpen);
    }
    // A door with an event leaves the passage to that event and does not start the warp machine.
    if (d.event == 0)
      StartWarp(1, i);
    else
      TakeEvent(d.event, &event);
    break;
  }
  for (int i = 0; i < ChestCount && i < kChestCount; ++i) {
    const ChestRecordEntry& c = ChestRecord[i];
    // Chests have no type of their own and are tested as type 3, so they need the decide button.
    if (!c.active || !TriggerHitTest(direction, px, py, pz, 3, c.x0, c.y0, c.z0, c.x1, c.y1, c.z1)) continue;
    SetEventObjectState(i, kChestOpening, kEndHold);
    FieldState.WalkLock = 1;
    ChestStep = 1;
    ChestIndex = I16(i);
    break;
  }
  // An event starts once: on the next check it equals LastTriggerEvent and is skipped, and after a
  // check without an event it can start again.
  if (event != 0 && event != LastTriggerEvent) StartEvent(event);
  LastTriggerEvent = event;
}

// Looks for the first active binding whose present NPC is in reach and starts its event; later
// bindings are not tried.
void CheckTalk(int direction, int px, int py, int pz) {
  int qx, qy, lw, lh;
  // Without a valid direction the leader's own position is tested in place of the step ahead.
  if (!StepAhead(direction, px, py, &qx, &qy)) qx = px, qy = py;
  LeaderFootprint(&lw, &lh);
  for (const TalkBindingRecord& b : TalkBinding) {
    if (!b.active || b.npcSlot < 0 || b.npcSlot >= kEventUnitCount || !EventUnit[b.npcSlot].active) continue;
    const int character = static_cast<int>(EventUnit[b.npcSlot].character);
    CharacterRecord* npc = FindCharacter(character);
    if (!npc || !npc->present) continue;
    int hw, hh, tx, ty;
    if (b.near == 0) {
      if (!IsDecidePressed()) continue;
      hw = npc->footWidth / 2 + lw / 2;
      hh = npc->footHeight / 2 + lh / 2;
      tx = qx, ty = qy;
    } else {
      // A near binding needs no button and measures from where the leader stands, with the
      // leader's full footprint plus the binding's offsets as reach.
      hw = lw + b.offsetX;
      hh = lh + b.offsetY;
      tx = px, ty = py;
    }
    // The limits themselves do not count: with hw 3 and the NPC at x 50, tx may be 48 to 52. The
    // heights must differ by less than 72.
    if (!(npc->x - hw < tx && tx < npc->x + hw && npc->y - hh < ty && ty < npc->y + hh && npc->z - 72 < pz &&
          pz < npc->z + 72))
      continue;
    FieldState.WalkLock = 2;
    // Only the first talk notes the partner, halts its movement and turns it to the leader; while
    // TalkPartnerTurned is set this is not repeated.
    if (b.near == 0 && !TalkPartnerTurned) {
      TalkPartner = character;
      TalkPartnerTurned = 1;
      SuspendUnitMovement(character, GetMovementRecord(character));
      if (!b.noTurn) npc->direction = static_cast<int16_t>(Direction4(npc->x, npc->y, px, py));
    }
    StartEvent(b.event);
    return;
  }
}

// Type 1 areas can be walked over, so they are left out. The decide button plays no part: a type 3
// object blocks even when it is not being used.
int IsBlockedByEventObject(int direction, int px, int py, int pz) {
  for (const AreaTriggerRecord& t : AreaTrigger)
    if (t.type >= 2 && t.type <= 4 && BumpHit(direction, px, py, pz, t.x0, t.y0, t.z0, t.x1, t.y1, t.z1)) return 1;
  for (const WarpPointRecord& w : WarpPoint)
    if (w.active && w.type >= 2 && w.type <= 4 && BumpHit(direction, px, py, pz, w.x0, w.y0, w.z0, w.x1, w.y1, w.z1))
      return 1;
  for (const DoorRecordEntry& d : DoorRecord)
    if (d.active && (d.type == 2 || d.type == 3) && BumpHit(direction, px, py, pz, d.x0, d.y0, d.z0, d.x1, d.y1, d.z1))
      return 1;
  for (const ChestRecordEntry& c : ChestRecord)
    if (c.active && BumpHit(direction, px, py, pz, c.x0, c.y0, c.z0, c.x1, c.y1, c.z1)) return 1;
  return 0;
}

// Answers 1 only on the call that finishes the warp and unlocks walking, 0 on the others.
int UpdateWarp() {
  if (WarpStep == 0) return 0;
  const bool door = WarpKind == 1;
  if (WarpIndex < 0 || WarpIndex >= (door ? kDoorCount : kWarpPointCount)) {
    WarpStep = 0;
    return 0;
  }
  int event, destX, destY, destZ;
  if (door) {
    const DoorRecordEntry& d = DoorRecord[WarpIndex];
    event = d.event, destX = d.destX, destY = d.destY, destZ = d.destZ;
  } else {
    const WarpPointRecord& w = WarpPoint[WarpIndex];
    event = w.event, destX = w.destX, destY = w.destY, destZ = w.destZ;
  }
  switch (WarpStep) {
    case 1:
      if (event == 0) FadeScreen(0, 0, 0, door ? 10 : 8);
      WarpStep = 2;
      return 0;
    case 2:
      // With an event the leader is not moved here: the break leads to the common end, and the
      // warp finishes in this same call.
      if (event != 0) {
        WarpStep = 3;
        break;
      }
      // The leader is moved only after the first fade has ended, so the jump is not seen.
      if (IsFading()) return 0;
      if (door) RestartMapObjectAnime(kDoorObjectBase + WarpIndex);
      FadeScreen(128, 128, 128, 8);
      WarpStep = 4;
      return 0;
    case 4: {
      const CharacterRecord* leader = FieldMember(0);
      // Half-cells become positions by a factor of 8, and the height is taken off y: destination
      // 20, 30, 4 gives 160, 208, 32. The leader keeps its direction.
      PlacePartyLeader(destX * 8, destY * 8 - destZ * 8, destZ * 8, leader ? leader->direction : 0);
      WarpStep = 3;
      return 0;
    }
    default:
      break;
  }
  // Without an event walking stays locked until the second fade has ended too.
  if (event == 0 && IsFading()) return 0;
  FieldState.WalkLock = 0;
  WarpStep = 0;
  return 1;
}

// Shows what the chest holds, waits for a button and then finishes; answers 1 only on the
// finishing call.
int UpdateChests() {
  if (ChestStep != 1 && ChestStep != 2) {
    ChestTimer = 0;
    return 0;
  }
  if (ChestIndex < 0 || ChestIndex >= kChestCount) {
    ChestStep = 0;
    return 0;
  }
  const ChestRecordEntry& c = ChestRecord[ChestIndex];
  uint8_t& flag = ChestOpenedFlags[static_cast<uint8_t>(c.flag)];
  if (ChestStep == 1) {
    // Only the first call opens the popup and settles the contents; later calls just wait.
    if (ChestTimer == 0) {
      // A chest opened before gives nothing new and shows the popup for item 0.
      if (flag)
        ShowItemFound(0, 1);
      else if (c.item == -1) {
        flag = 1;
        ShowGoldFound(c.gold, 1);
      } else if (ShowItemFound(c.item, 1)) {
        // The flag is set only when ShowItemFound reports success; otherwise the chest stays
        // unopened and can be tried again.
        flag = 1;
      }
    }
    ++ChestTimer;
    // Buttons count from the sixteenth call on, so the press that opened the chest does not close
    // the popup at once.
    if (ChestTimer > 15 && (IsCancelPressed() || IsDecidePressed())) {
      CloseFoundPopup();
      ChestTimer = 0;
      ChestStep = 2;
    }
    return 0;
  }
  // If the contents were not taken, the chest goes back to its closed picture.
  if (!flag) {
    SetEventObjectState(ChestIndex, kChestClosed, kEndHold);
    SPR_RestartSpriteAnime(kEventObjectSprite + ChestIndex);
  }
  FieldState.WalkLock = 0;
  ChestStep = 0;
  return 1;
}

}  // namespace kt
