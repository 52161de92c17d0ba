#include "game/triggers.h"

namespace kt {

TriggerRequestState TriggerRequests = {};
uint8_t ChestOpenedFlags[kChestFlagCount] = {};

void RegisterAreaTrigger(int slot, int x0, int y0, int z0, int x1, int y1, int z1, int event,
                         int type) {
  TriggerRequests.registerAreaTrigger = {slot, x0, y0, z0, x1, y1, z1, event, type};
}

void ClearAreaTrigger(int slot) { TriggerRequests.clearAreaTrigger = {slot}; }

void SetTalkEvent(int id, int event, int near, int offsetX, int offsetY) {
  TriggerRequests.setTalkEvent = {id, event, near, offsetX, offsetY};
}

void ClearTalkEvent(int id) { TriggerRequests.clearTalkEvent = {id}; }

void SetNpcNoTurn(int id, int flag) { TriggerRequests.setNpcNoTurn = {id, flag}; }

void RegisterWarpPoint(int slot, int x0, int y0, int z0, int x1, int y1, int z1, int destX,
                       int destY, int destZ, int type, int event, int sound) {
  TriggerRequests.registerWarpPoint = {slot, x0, y0, z0, x1, y1, z1, destX, destY, destZ,
                                       type, event, sound};
}

void RegisterDoor(int slot, int x, int y, int z, int destX, int destY, int destZ, int objectAnime,
                  int event, int animate, int sound) {
  TriggerRequests.registerDoor = {slot, x, y, z, destX, destY, destZ, objectAnime, event, animate, sound};
}

void OpenDoorObject(int slot) { TriggerRequests.openDoorObject = {slot}; }

void CloseDoorObject(int slot) { TriggerRequests.closeDoorObject = {slot}; }

void RegisterChest(int flag, int x, int y, int z, int item, int gold) {
  TriggerRequests.registerChest = {flag, x, y, z, item, gold};
}

void ClearEventTables() { TriggerRequests = {}; }

// No trigger, warp, door, chest or talk binding is armed yet: nothing is hit.
void CheckEventTriggers(int, int, int, int) {}

void CheckTalk(int, int, int, int) {}

int IsBlockedByEventObject(int, int, int, int) { return 0; }

// No warp or chest is armed yet.
int UpdateWarp() { return 0; }

void UpdateChests() {}

}  // namespace kt
