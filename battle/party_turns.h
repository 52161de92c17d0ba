// The walking party's turns in the tactical mode.
#pragma once
#include <cstdint>

namespace kt {

// Direction d (0 down, 1 down-left, 2 left, ... 7 down-right) as a step of one map cell.
inline constexpr int kDirDx[8] = {0, -1, -1, -1, 0, 1, 1, 1};
inline constexpr int kDirDy[8] = {1, 1, 0, -1, -1, -1, 0, 1};

// The step the player asked for: direction + 1 (0 none), turn in place only, run.
struct RequestedStepRecord {
  int32_t direction;
  uint32_t turnOnly;
  uint32_t run;
};

// What the acting member's action is.
constexpr int kAttackMelee = 0;
constexpr int kAttackPierce = 1;
constexpr int kAttackBow = 2;
constexpr int kAttackSpell = 3;
constexpr int kAttackTech = 4;

extern int32_t ActingMember;     // field slot acting; -1: the leader commands the whole party
extern uint32_t ActedFlags[3];   // by field slot, 1 once the member has acted this party turn
extern RequestedStepRecord RequestedStep;
extern int32_t AttackKind;       // -1 none yet
extern int32_t AttackTarget;     // the monster the command found ahead, -1 none
// Set at the end of every completed step: the next tick applies the step damage.
extern uint32_t StepDamageFlag;

// Ends the party's phase: scene state 12 (the monsters' phase), nobody acted, no acting member,
// no requested step.
void EndPartyPhase();

// 1, and scene state 30, when every active walking member has status 206 or every member of
// the roster is dying or down.
int CheckPartyWipe();

// A new party turn in that scene state: nobody acted, no acting member.
void BeginPartyTurn(int state);
// The commands of scene states 1, 2, 9 and 14; the executions of states 4, 10, 15, 17 and 18.
void FieldCommand();
void FieldExecute();
// The cell in front of the leader: 0 free, 1 blocked, 2 a monster, 3 stairs.
int CheckStepCell();
void StartPartyStep(int direction, int run);
void MovePartyStep();
void AdvancePartyStep(int speed);
// The direction from a follower to its first (1) or final (2) trail target, -1 there already.
int GetTrailDirection(int slot, int which);
// 1 member 2 walks one cell, 2 it catches up two cells at double speed.
int GetFollowMode();

// direction + 1, 0 none.
void SetStepDirection(int direction);
int GetStepDirection();
void SetTurnOnly(int flag);
void SetRunMode(int flag);
int GetTurnOnly();
int GetRunMode();

// Answers the previous acting member.
int SetActingMember(int slot);
int GetActingMember();
void NextActingMember();
void FocusFirstAbleMember();
void EndMemberTurn();
void SkipPartyTurns();
int CanAnyFieldMemberAct();

// 0 while the attack runs, 1 once it has ended.
int RunMeleeAttack();
int RunPierceAttack();
int RunBowAttack();

// Once a tick after the scene machine.
void EndPartyStep();

// 1 and the cell the member occupies or is about to occupy, 0 for an empty slot.
int GetMemberCell(int slot, int* x, int* y);
// Field slot + 1 of the member whose cell holds the cell of (x, y), 0 none.
int FindMemberAtCell(int x, int y);
// Field slot + 1 of the member whose body box holds (x, y), 0 none.
int FindMemberAt(int x, int y);
void GetCharScreenPos(int character, int* x, int* y);
void FaceDirection(int character, int direction);
// which: -1 every member with its portrait and the monsters, -2 without the monsters, -3 the
// menus' portraits, -4 the characters off the walking party, 0 or more one character.
void SetPartySpritesVisible(int which, int show);
// Every tick: the members' poses.
void UpdatePartySprites();

// Adds the occlusion pieces over the walking members to the view's draw list.
void AddPartyToDrawList(int* count);
// Each follower's trail targets become where it stands.
void ResetFollowerTrails();

}  // namespace kt
