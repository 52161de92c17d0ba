// Number popups over the units and the defeats of monsters and members: the HP changes of
// spells, techniques and special events with their numbers, the fades of the units they kill
// and the experience and gold rising where those stood.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

constexpr int kNumberPopups = 32;
constexpr int kDefeatSequences = 40;  // 0-31 monsters, 32 + character for the playable ones

struct NumberPopupRecord {
  uint32_t active;
  int32_t style;  // the number style: 0-4 bounce, 5 static, 6-8 rising
  int32_t x, y;   // the anchor
  int32_t value;  // -1 the miss mark
  int32_t shownX, shownY;
  int32_t bounceSide;
  int32_t arcHalf, arcStep;
  int32_t delay;
};
extern NumberPopupRecord NumberPopup[kNumberPopups];

struct DefeatSequenceRecord {
  uint32_t active;
  int32_t kind;  // 0 character, 1 monster
  int32_t step;  // 0 fade, 1 experience, 2 gold, 3 end
  int32_t timer;
  int32_t unit;
  int32_t unused5;
  int32_t x, y;
  int32_t exp, gold;
  int32_t unused10;
};
extern DefeatSequenceRecord DefeatSequence[kDefeatSequences];
extern uint32_t PopupsMoving;
extern uint32_t DefeatActive;
extern uint32_t DefeatsEnabled;
extern uint32_t DefeatRecording;
extern uint32_t TopEffectCounter;
// Its low bit is the side the next popup bounces to.
extern uint8_t PopupBounceCounter;

// The popup index, -1 when all are active.
int AddNumberPopup(int x, int y, int style, int value);
void ClearNumberPopups();
void SetNumberPopupDelay(int popup, int frames);
// Every tactical frame and every drawn frame; nothing while no popup moves.
void UpdateNumberPopups();
void DrawNumberPopups(Surface* surface);
int IsPopupActive();
void SetPopupActive(int flag);

// kind 0 damage, 1 heal, 4 instant kill (amount 1 kills), others only the popup; x or y -1 the
// unit's screen position; effect -1 no hit effect.
void DamageMonster(int monster, int x, int y, int kind, int effect, int amount);
void DamagePartyMember(int rosterSlot, int x, int y, int kind, int effect, int amount);

void ResetDefeats();
void EnableDefeats(int flag);
int IsDefeatActive();
void SetDefeatRecording(int flag);
int GetDefeatRecording();
// 1 when no popup moves and no defeat is active.
int ArePopupsFinished();
// Every tactical frame: fades, rewards and their popups.
void UpdateDefeats();
// The same without rewards (special events).
void UpdateDefeatsNoReward();
// One frame of a character's defeat entry (32 + character): the member's fall, then the end.
void UpdateMemberDefeat(int entry);
// 1 on the frame the member of that field slot has fallen.
int UpdateMemberDeath(int fieldSlot);
// Bit n: the character of field slot n is present and dying.
int GetDyingMembers();

}  // namespace kt
