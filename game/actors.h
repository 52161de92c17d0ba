// Actor registry and unit commands: the actor ids of event scripts and what they do to units.
#pragma once
#include <cstdint>

namespace kt {

// 1 while the walking party is shown.
extern uint32_t PartyDisp;

// The last request of each actor command, kept for the field actors and unit movement, and the
// answers of the queries until those take them over.
struct ActorRequestState {
  struct { int32_t id, partySlot, face, colour; char name[256]; } registerPartyActor;
  struct { int32_t id, npcAnimeSlot, face, colour; char name[256]; } registerNpc;
  struct { int32_t id, monsterKindSlot, parameter; } registerNpcNoName;
  struct { int32_t id, eventAnime; } registerEventSprite;
  struct { int32_t id; } unregisterActor;
  struct { int32_t id; } unregisterEventSprite;
  struct { int32_t id; } isActorRegistered;
  struct { int32_t id; } getUnitPos;
  struct { int32_t id, x, y, z, direction; } setUnitPos;
  struct { int32_t id, direction; } setUnitDir;
  struct { int32_t id, action; } setUnitMotion;
  struct { int32_t id, x, y, z, mode, speed, hasPath; char path[256]; } setUnitMove;
  struct { int32_t id, x, y, z, height, frames; } setUnitJump;
  struct { int32_t id, walkSteps, waitFrames, left, top, right, bottom, speed; } setUnitRandom;
  struct { int32_t id; } waitUnitMove;
  struct { int32_t id, frames, appear; } setUnitDel;
  struct { int32_t id, pattern; } setUnitEx;
  struct { int32_t id, pattern; } resetUnitEx;
  int32_t lineUpParty;  // requests made
  struct { int32_t x, y, z, direction; } placePartyLeader;
  struct { int32_t on; } loadPartyActorGraphics;
  struct { int32_t animeSlot, kind, number, letter; } loadActorGraphics;
  struct { int32_t k1, k2, k3, k4, k5; } loadEventMonsterGraphics;
  struct { int32_t a, b; } freeActorGraphics;
  struct { int32_t n, kind, level; } tintActorGraphic;
  struct { int32_t id, pattern; } setAnimeNo;
  struct { int32_t id, flags; } setAnimeMode;
  struct { int32_t id, priority; } setAnimePri;
  struct { int32_t id; } waitAnime;
  struct { int32_t id, on; } setAnimeDisp;
  struct { int32_t id, on; } setAnimeShadow;
  // Answers.
  int32_t registered;                            // IsActorRegistered
  struct { int32_t x, y, z, direction; } unitPos;  // GetUnitPos
  int32_t unitMoving;                            // WaitUnitMove
  int32_t animePlaying;                          // WaitAnime
};
extern ActorRequestState ActorRequests;

// Registration.
void RegisterPartyActor(int id, int partySlot, int face, const char* name, int colour);
void RegisterNpc(int id, int npcAnimeSlot, int face, const char* name, int colour);
void RegisterNpcNoName(int id, int monsterKindSlot, int parameter);
void RegisterEventSprite(int id, int eventAnime);
void UnregisterActor(int id);
void UnregisterEventSprite(int id);
int IsActorRegistered(int id);

// Unit commands (pixels; directions 0-7).
void GetUnitPos(int id, int32_t* x, int32_t* y, int32_t* z, int32_t* direction);
void SetUnitPos(int id, int x, int y, int z, int direction);
void SetUnitDir(int id, int direction);
void SetUnitMotion(int id, int action);
void SetUnitMove(int id, int x, int y, int z, int mode, int speed, char* path);
void SetUnitJump(int id, int x, int y, int z, int height, int frames);
void SetUnitRandom(int id, int16_t walkSteps, int16_t waitFrames, int left, int top, int right,
                   int bottom, int16_t speed);
int WaitUnitMove(int id);
void SetUnitDel(int id, int frames, int appear);
void SetUnitEx(int id, int pattern);
void ResetUnitEx(int id, int pattern);
void LineUpParty();
void PlacePartyLeader(int x, int y, int z, int direction);

// Graphics and animation.
void LoadPartyActorGraphics(int on);
void LoadActorGraphics(int animeSlot, int kind, int number, int letter);
void LoadEventMonsterGraphics(int k1, int k2, int k3, int k4, int k5);
void FreeActorGraphics(int a, int b);
void TintActorGraphic(int n, int kind, int level);
void SetAnimeNo(int id, int pattern);
void SetAnimeMode(int id, int flags);
void SetAnimePri(int id, int priority);
int WaitAnime(int id);
void SetAnimeDisp(int id, int on);
void SetAnimeShadow(int id, int on);
void SetPartyDisp(int on);
int GetPartyDisp();

}  // namespace kt
