// Triggers, warps, doors and chests on event maps.
#pragma once
#include <cstdint>

namespace kt {

// Positions are half-cells of 8 pixels; boxes are inclusive.
constexpr int kAreaTriggerCount = 64;
constexpr int kTalkBindingCount = 64;
constexpr int kWarpPointCount = 64;
constexpr int kDoorCount = 32;
constexpr int kChestCount = 32;
constexpr int kDoorObjectBase = 256;  // door n is map object 256 + n

// Types: 1 step inside, 2 bump (the cell ahead), 3 examine (bump and decide), 4 bump with the
// box's cells blocked; 0 a free slot.
struct AreaTriggerRecord {
  int32_t x0, y0, z0, x1, y1, z1;  // z in the script's value times 16; x1, y1 made odd
  int32_t event;
  int32_t type;
};
extern AreaTriggerRecord AreaTrigger[kAreaTriggerCount];

// Indexed by NPC unit slot.
struct TalkBindingRecord {
  int32_t npcSlot, event;
  int32_t near;  // 0 talk with the decide button, 1 by coming near
  int32_t offsetX, offsetY;
  int32_t active;
  int32_t noTurn;  // 1: the NPC does not turn toward the leader
};
extern TalkBindingRecord TalkBinding[kTalkBindingCount];

struct WarpPointRecord {
  int16_t type, x0, y0, z0, x1, y1, z1, destX, destY, destZ;
  int16_t active, reserved, event;
  int16_t sound;  // sound effect number, 255 none
};
extern WarpPointRecord WarpPoint[kWarpPointCount];

struct DoorRecordEntry {
  int16_t type, x0, y0, z0, x1, y1, z1, destX, destY, destZ;
  int16_t active;
  int16_t animate;  // 1: the door object opens and closes
  int16_t event, sound;
};
extern DoorRecordEntry DoorRecord[kDoorCount];

struct ChestRecordEntry {
  int16_t x0, y0, z0, x1, y1, z1;
  int16_t active;
  int16_t item;  // -1 a gold chest
  int16_t flag;  // index into ChestOpenedFlags
  int16_t reserved;
  int32_t gold;
};
extern ChestRecordEntry ChestRecord[kChestCount];

// 1 = that chest of the field maps has been emptied; saved with the game.
constexpr int kChestFlagCount = 256;
extern uint8_t ChestOpenedFlags[kChestFlagCount];

// The machines: the event the last check found (0 none), the warp machine (kind 0 warp point, 1
// door; step 0 idle, 1-4), the chest machine (step 0 idle, 1 popup, 2 close) and the next chest slot.
extern int32_t LastTriggerEvent;
extern uint8_t WarpKind;
extern uint8_t WarpStep;
extern int16_t WarpIndex;
extern uint8_t ChestStep;
extern int16_t ChestIndex;
extern int16_t ChestTimer;
extern int32_t ChestCount;

// Registration; slots outside their tables are refused with a report.
void RegisterAreaTrigger(int slot, int x0, int y0, int z0, int x1, int y1, int z1, int event,
                         int type);
void ClearAreaTrigger(int slot);
// The talk commands name a registered NPC actor.
void SetTalkEvent(int id, int event, int near, int offsetX, int offsetY);
void ClearTalkEvent(int id);
void SetNpcNoTurn(int id, int flag);
void RegisterWarpPoint(int slot, int x0, int y0, int z0, int x1, int y1, int z1, int destX,
                       int destY, int destZ, int type, int event, int sound);
void RegisterDoor(int slot, int x, int y, int z, int destX, int destY, int destZ, int objectAnime,
                  int event, int animate, int sound);
void OpenDoorObject(int slot);
void CloseDoorObject(int slot);
void RegisterChest(int flag, int x, int y, int z, int item, int gold);
// Empties the area triggers, talk bindings, warp points, doors and chests of the map and
// returns the warp and chest machines to idle.
void ClearEventTables();
// The attribute layer over half-cells x0..x1, y0..y1 := value.
void FillAttrRect(int x0, int y0, int x1, int y1, int value);

// 1 when the leader at (px, py, pz) facing direction hits the box by the test of the type.
int TriggerHitTest(int direction, int px, int py, int pz, int type, int x0, int y0, int z0, int x1,
                   int y1, int z1);
// The player's walk: the leader's direction, half-cell position and height (pixels).
void CheckEventTriggers(int direction, int px, int py, int pz);
void CheckTalk(int direction, int px, int py, int pz);
// 1 when the step ahead would enter a trigger that blocks, a door or a chest.
int IsBlockedByEventObject(int direction, int px, int py, int pz);
// One idle frame of the warp and door machine: 1 in the frame in which a warp ends.
int UpdateWarp();
// One idle frame of the chest machine: 1 in the frame in which the chest is done.
int UpdateChests();

}  // namespace kt
