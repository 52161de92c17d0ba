#include "game/actors.h"

#include <cstdio>

namespace kt {

uint32_t PartyDisp = 0;
ActorRequestState ActorRequests = {};

void RegisterPartyActor(int id, int partySlot, int face, const char* name, int colour) {
  auto& r = ActorRequests.registerPartyActor;
  r = {id, partySlot, face, colour, {}};
  std::snprintf(r.name, sizeof r.name, "%s", name ? name : "");
}

void RegisterNpc(int id, int npcAnimeSlot, int face, const char* name, int colour) {
  auto& r = ActorRequests.registerNpc;
  r = {id, npcAnimeSlot, face, colour, {}};
  std::snprintf(r.name, sizeof r.name, "%s", name ? name : "");
}

void RegisterNpcNoName(int id, int monsterKindSlot, int parameter) {
  ActorRequests.registerNpcNoName = {id, monsterKindSlot, parameter};
}

void RegisterEventSprite(int id, int eventAnime) { ActorRequests.registerEventSprite = {id, eventAnime}; }

void UnregisterActor(int id) { ActorRequests.unregisterActor = {id}; }

void UnregisterEventSprite(int id) { ActorRequests.unregisterEventSprite = {id}; }

int IsActorRegistered(int id) {
  ActorRequests.isActorRegistered = {id};
  return ActorRequests.registered;
}

void GetUnitPos(int id, int32_t* x, int32_t* y, int32_t* z, int32_t* direction) {
  ActorRequests.getUnitPos = {id};
  *x = ActorRequests.unitPos.x;
  *y = ActorRequests.unitPos.y;
  *z = ActorRequests.unitPos.z;
  *direction = ActorRequests.unitPos.direction;
}

void SetUnitPos(int id, int x, int y, int z, int direction) {
  ActorRequests.setUnitPos = {id, x, y, z, direction};
}

void SetUnitDir(int id, int direction) { ActorRequests.setUnitDir = {id, direction}; }

void SetUnitMotion(int id, int action) { ActorRequests.setUnitMotion = {id, action}; }

void SetUnitMove(int id, int x, int y, int z, int mode, int speed, char* path) {
  auto& r = ActorRequests.setUnitMove;
  r = {id, x, y, z, mode, speed, path ? 1 : 0, {}};
  std::snprintf(r.path, sizeof r.path, "%s", path ? path : "");
}

void SetUnitJump(int id, int x, int y, int z, int height, int frames) {
  ActorRequests.setUnitJump = {id, x, y, z, height, frames};
}

void SetUnitRandom(int id, int16_t walkSteps, int16_t waitFrames, int left, int top, int right,
                   int bottom, int16_t speed) {
  ActorRequests.setUnitRandom = {id, walkSteps, waitFrames, left, top, right, bottom, speed};
}

int WaitUnitMove(int id) {
  ActorRequests.waitUnitMove = {id};
  return ActorRequests.unitMoving;
}

void SetUnitDel(int id, int frames, int appear) { ActorRequests.setUnitDel = {id, frames, appear}; }

void SetUnitEx(int id, int pattern) { ActorRequests.setUnitEx = {id, pattern}; }

void ResetUnitEx(int id, int pattern) { ActorRequests.resetUnitEx = {id, pattern}; }

void LineUpParty() { ActorRequests.lineUpParty += 1; }

void PlacePartyLeader(int x, int y, int z, int direction) {
  ActorRequests.placePartyLeader = {x, y, z, direction};
}

void LoadPartyActorGraphics(int on) { ActorRequests.loadPartyActorGraphics = {on}; }

void LoadActorGraphics(int animeSlot, int kind, int number, int letter) {
  ActorRequests.loadActorGraphics = {animeSlot, kind, number, letter};
}

void LoadEventMonsterGraphics(int k1, int k2, int k3, int k4, int k5) {
  ActorRequests.loadEventMonsterGraphics = {k1, k2, k3, k4, k5};
}

void FreeActorGraphics(int a, int b) { ActorRequests.freeActorGraphics = {a, b}; }

void TintActorGraphic(int n, int kind, int level) { ActorRequests.tintActorGraphic = {n, kind, level}; }

void SetAnimeNo(int id, int pattern) { ActorRequests.setAnimeNo = {id, pattern}; }

void SetAnimeMode(int id, int flags) { ActorRequests.setAnimeMode = {id, flags}; }

void SetAnimePri(int id, int priority) { ActorRequests.setAnimePri = {id, priority}; }

int WaitAnime(int id) {
  ActorRequests.waitAnime = {id};
  return ActorRequests.animePlaying;
}

void SetAnimeDisp(int id, int on) { ActorRequests.setAnimeDisp = {id, on}; }

void SetAnimeShadow(int id, int on) { ActorRequests.setAnimeShadow = {id, on}; }

void SetPartyDisp(int on) { PartyDisp = static_cast<uint32_t>(on); }

int GetPartyDisp() { return static_cast<int>(PartyDisp); }

}  // namespace kt
