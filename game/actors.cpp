#include "game/actors.h"

#include <cstdio>
#include <cstring>

#include "engine/utils.h"
#include "game/characters.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "maps/actor_graphics.h"
#include "maps/event_map.h"
#include "maps/unit_movement.h"

namespace kt {

ActorRecord ActorRegistry[kActorCount] = {};
uint8_t NpcSlotUsed[kNpcSlotCount] = {};
uint8_t EventSpriteSlotUsed[kEventSpriteSlotCount] = {};
uint32_t PartyDisp = 0;
ActorRequestState ActorRequests = {};

ActorRecord* GetActor(int id) {
  if (id >= 0 && id < kActorCount) return &ActorRegistry[id];
  DebugPrint("actor id %d out of range (0-127)\n", id);
  return nullptr;
}

void CopyActorName(char (&destination)[kActorNameSize], const char* name) {
  size_t n = 0;
  while (name && name[n] != 0) {
    const size_t length = static_cast<uint8_t>(name[n]) >= 0x80 && name[n + 1] != 0 ? 2 : 1;
    if (n + length > kActorNameSize - 1) break;
    n += length;
  }
  if (n) std::memcpy(destination, name, n);
  destination[n] = 0;
}

void ClearActorRegistry() { std::memset(ActorRegistry, 0, sizeof ActorRegistry); }

void RegisterPartyActor(int id, int partySlot, int face, const char* name, int colour) {
  ActorRecord* a = GetActor(id);
  if (!a) return;
  if (a->used) {
    DebugPrintWnd(nullptr, "ID　다중등록　금지．등록을　해제해　주십시오．");
    return;
  }
  if (partySlot < 0 || partySlot > 2) {
    DebugPrint("RegisterPartyActor: field slot %d out of range (0-2)\n", partySlot);
    return;
  }
  a->used = 1;
  a->kind = kActorParty;
  a->slot = static_cast<uint32_t>(partySlot);
  a->face = static_cast<uint32_t>(face);
  a->nameColour = static_cast<uint32_t>(colour);
  CopyActorName(a->name, name);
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

void UnregisterActor(int id) {
  ActorRecord* a = GetActor(id);
  if (!a || !a->used) return;
  if (a->kind == kActorParty || a->kind == kActorNpc) {
    const int character = ResolveActorId(id);
    if (character < 0) return;
    ClearUnitMovement(character);
    CharacterRecord* r = FindCharacter(character);
    if (r && r->action < kActionDying) r->action = 0;
  }
  if (a->kind == kActorNpc && a->slot < kNpcSlotCount) {
    FreeNpcUnit(static_cast<int>(a->slot));
    NpcSlotUsed[a->slot] = 0;
  } else if (a->kind == kActorEventSprite && a->slot < kEventSpriteSlotCount) {
    FreeEventSprite(static_cast<int>(a->slot));
    EventSpriteSlotUsed[a->slot] = 0;
  }
  a->used = 0;
  a->face = 0;
  a->slot = 0;
  a->kind = 0;
}

void UnregisterEventSprite(int id) { ActorRequests.unregisterEventSprite = {id}; }

int IsActorRegistered(int id) {
  const ActorRecord* a = GetActor(id);
  return a ? static_cast<int>(a->used) : 0;
}

int ResolveActorId(int id) {
  if (id < 0 || id >= kActorCount) return -1;
  const ActorRecord& a = ActorRegistry[id];
  if (!a.used) return -1;
  if (a.kind == kActorParty) {
    if (a.slot < kFieldSlots && FieldParty[a.slot].active) return static_cast<int>(FieldParty[a.slot].character);
    DebugPrintWnd(nullptr, "ＰＣ가　등록되지　않았습니다．[%d]", id);
  } else if (a.kind == kActorNpc) {
    if (a.slot < kNpcSlotCount && EventUnit[a.slot].active) return static_cast<int>(EventUnit[a.slot].character);
    DebugPrintWnd(nullptr, "ＮＰＣ가　등록되지　않았습니다．[%d]", id);
  }
  return -1;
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

// Only the field has a trail to line the party up on.
void LineUpParty() {
  if (GetGameMode() != 4) return;
  ResetLeaderTrail();
  UpdateFollowers();
}

void ResetUnitAction(int) {}

// The view's centre (288, 240) falls on the 16-pixel cell that holds (x, y); a scroll past the
// 32-bit range wraps.
void PlacePartyLeader(int x, int y, int z, int direction) {
  SetFieldScroll(static_cast<int32_t>(int64_t{x & ~15} - 288), static_cast<int32_t>(int64_t{y & ~15} - 240), z);
  if (CharacterRecord* leader = FieldMember(0)) leader->direction = static_cast<int16_t>(direction);
  ResetLeaderTrail();
  UpdateFollowers();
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
