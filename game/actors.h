// Actor registry and unit commands: the actor ids of event scripts and what they do to units.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kActorCount = 128;     // ids 0-124 NPCs and event sprites, 125-127 the walking party
constexpr int kPartyActorId = 125;   // + field slot
constexpr int kNoSpeaker = 128;      // in message commands: nobody speaks
constexpr int kNpcSlotCount = 64;
constexpr int kEventSpriteSlotCount = 32;
constexpr int kActorNameSize = 36;

// Kinds of registry entries.
constexpr uint32_t kActorParty = 0;
constexpr uint32_t kActorNpc = 1;
constexpr uint32_t kActorEventSprite = 3;

struct ActorRecord {
  uint32_t used;
  char name[kActorNameSize];  // shown in the message window's name header
  uint32_t nameColour;
  uint32_t face;  // 256 none; the character for walking-party actors
  uint32_t slot;  // field slot 0-2, NPC unit 0-63 or event sprite 0-31, by kind
  uint32_t kind;
};
static_assert(sizeof(ActorRecord) == 56);

extern ActorRecord ActorRegistry[kActorCount];
extern uint8_t NpcSlotUsed[kNpcSlotCount];
extern uint8_t EventSpriteSlotUsed[kEventSpriteSlotCount];

// 1 while the walking party is shown.
extern uint32_t PartyDisp;

// The entry of an id, or null (with a report) for an id outside 0-127.
ActorRecord* GetActor(int id);
// Copies at most 35 bytes of a name, ending on a character boundary, and its terminator.
void CopyActorName(char (&destination)[kActorNameSize], const char* name);
// Every entry cleared, without releasing what the entries stand for.
void ClearActorRegistry();

// Registration.
void RegisterPartyActor(int id, int partySlot, int face, const char* name, int colour);
void RegisterNpc(int id, int npcAnimeSlot, int face, const char* name, int colour);
void RegisterNpcNoName(int id, int monsterKindSlot, int parameter);
void RegisterEventSprite(int id, int eventAnime);
void UnregisterActor(int id);
void UnregisterEventSprite(int id);
int IsActorRegistered(int id);
// The character an id stands for, or -1 (event sprites, free ids, members or units not there).
int ResolveActorId(int id);

// Unit commands (pixels; directions 0-7).
void GetUnitPos(int id, int32_t* x, int32_t* y, int32_t* z, int32_t* direction);
void SetUnitPos(int id, int x, int y, int z, int direction);
void SetUnitDir(int id, int direction);
void SetUnitMotion(int id, int action);
// Upper-cases the ASCII letters of the path in place.
void SetUnitMove(int id, int x, int y, int z, int mode, int speed, char* path);
void SetUnitJump(int id, int x, int y, int z, int height, int frames);
void SetUnitRandom(int id, int16_t walkSteps, int16_t waitFrames, int left, int top, int right,
                   int bottom, int16_t speed);
int WaitUnitMove(int id);
void SetUnitDel(int id, int frames, int appear);
void SetUnitEx(int id, int pattern);
void ResetUnitEx(int id, int pattern);
// Action state 0 for walking-party and NPC actors.
void ResetUnitAction(int id);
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
