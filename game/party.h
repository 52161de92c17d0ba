// The roster (up to eight characters in the order of joining) and the walking party (up to
// three of them; field slot 0 is the leader), with the links between both tables and the
// character records. Positions are map cells of the dungeon view.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kRosterSlots = 8;
constexpr int kFieldSlots = 3;

struct RosterSlot {
  uint32_t used;
  uint32_t character;  // -1 none
  int32_t fieldSlot;   // 0-2, -1 when the character does not walk
};
static_assert(sizeof(RosterSlot) == 12);

struct FieldPartySlot {
  uint32_t active;
  uint32_t character;   // -1 none
  uint32_t rosterSlot;  // -1 none
};
static_assert(sizeof(FieldPartySlot) == 12);

// The two cells of a follower's step: the one it heads for first and the one it ends on (the
// same but when it catches up two cells).
struct FollowerTrailRecord {
  int32_t toX, toY;
  int32_t fromX, fromY;
};

extern RosterSlot Roster[kRosterSlots];
extern FieldPartySlot FieldParty[kFieldSlots];
extern FollowerTrailRecord FollowerTrail[kFieldSlots];  // entries 1 and 2 are used
extern const int MemberGraphicBase[kFieldSlots];
extern uint32_t NewMemberMask;   // fade-in of replacements, a bit per field slot
extern int32_t NewMemberStep;    // 0-16

int FindRosterSlot(int character);
int FieldMemberRosterSlot(int fieldSlot);
int JoinFieldParty(int rosterSlot);
int JoinFieldPartyAt(int rosterSlot, int x, int y, int direction);
int LeaveFieldParty(int fieldSlot);
int ReplaceFallenMember(int fieldSlot);
void FadeInNewMembers();
uint32_t GetNewMemberMask();
void RemoveFromRoster(int rosterSlot);
int SwapPartyOrder(int a, int forceA, int b, int forceB);
void RotateFieldParty(int direction);
void MoveMemberBack(int fieldSlot);
void RotatePartyAndRefresh(int direction);
void MoveFallenMemberBack(int fieldSlot);
void RefreshFieldParty();
void RefreshFieldPartySprites();
int CanFieldMemberSwap(int character);

// Empties both tables (start-up and new game).
void ClearParty();

}  // namespace kt
