// Triggers, warps, doors and chests on event maps.
#pragma once
#include <cstdint>

namespace kt {

// The last registration of each kind, kept for the trigger, warp and chest machines.
struct TriggerRequestState {
  struct { int32_t id, flag; } setNpcNoTurn;
  struct { int32_t slot, x0, y0, z0, x1, y1, z1, event, type; } registerAreaTrigger;
  struct { int32_t slot; } clearAreaTrigger;
  struct { int32_t id, event, near, offsetX, offsetY; } setTalkEvent;
  struct { int32_t id; } clearTalkEvent;
  struct {
    int32_t slot, x0, y0, z0, x1, y1, z1, destX, destY, destZ, type, event, sound;
  } registerWarpPoint;
  struct {
    int32_t slot, x, y, z, destX, destY, destZ, objectAnime, event, animate, sound;
  } registerDoor;
  struct { int32_t slot; } openDoorObject;
  struct { int32_t slot; } closeDoorObject;
  struct { int32_t flag, x, y, z, item, gold; } registerChest;
};
extern TriggerRequestState TriggerRequests;

// 1 = that chest of the field maps has been emptied; saved with the game.
constexpr int kChestFlagCount = 256;
extern uint8_t ChestOpenedFlags[kChestFlagCount];

void RegisterAreaTrigger(int slot, int x0, int y0, int z0, int x1, int y1, int z1, int event,
                         int type);
void ClearAreaTrigger(int slot);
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
// Empties the area triggers, talk bindings, warp points, doors and chests of the map.
void ClearEventTables();
// The player's walk: the leader's direction, half-cell position and height (pixels).
void CheckEventTriggers(int direction, int px, int py, int pz);
void CheckTalk(int direction, int px, int py, int pz);
// 1 when the step ahead would enter a door, an object or a chest.
int IsBlockedByEventObject(int direction, int px, int py, int pz);
// One idle frame of the warp and door machine: 1 in the frame in which a warp ends.
int UpdateWarp();
// One idle frame of the chest machine.
void UpdateChests();

}  // namespace kt
