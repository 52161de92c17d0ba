// Monster AI: the monsters' turn controller and their plans.
#pragma once
#include <cstdint>

namespace kt {

struct MonsterPlanRecord {
  uint8_t marker;
  uint32_t done;
  int32_t action;  // -1 none, 4 move, 8 melee or technique, 17 spell
  uint32_t executionKind;
  uint32_t direction;
  int32_t unused;
  int32_t target;
  uint32_t actionSlot;
  uint32_t spell;
  int32_t healTarget;
  int32_t aimX, aimY;
  int32_t aimDirection;
};

extern MonsterPlanRecord MonsterPlan[32];
extern int32_t MonsterTurnIndex;

// A unit a target finder found: a field slot or a monster index, its direction from the
// searching monster and its distance in cells.
struct TargetCandidateRecord {
  int32_t word;
  int32_t unit;
  int32_t direction;
  int32_t distance;
};
constexpr int kTargetCandidates = 3;
extern TargetCandidateRecord TargetCandidate[kTargetCandidates];

// The healer's scan: [row][column] of the cells -3..3, -4..4 steps round it, -1 none.
constexpr int kWoundedColumns = 9, kWoundedRows = 7;
extern int16_t WoundedGrid[kWoundedRows][kWoundedColumns];
// The turns between two directions: min(|a - b|, 8 - |a - b|).
extern const int32_t DirectionDistance[8][8];
// Casts started in this phase; moves planned.
extern int32_t MonsterSpellCount;
extern int32_t MonsterMoveCount;

// What the planners ask of magic and techniques; tests may answer in their place.
struct MonsterAiQueries {
  int (*findSpellTargetAmongParty)(int monster, int spell, int* x, int* y, int* direction);
  int (*findSpellTargetAmongMonsters)(int monster, int spell, int* x, int* y, int* direction);
  int (*isMonsterTechPointless)(int monster, int record);
};
extern MonsterAiQueries MonsterAiAsks;

// Every field of the monster's plan becomes -1 (the marker 255); a monster outside 0-31, nothing.
void ClearMonsterPlan(int monster);

// Scene states 3 (the monsters plan their moves), 6 (an attacker after a party step) and 12 (the
// monster phase).
void RunMonsterTurn();
// The monster's plan by its allied flag and AI type; answers the think result.
int ThinkMonster(int monster);
// Mode 0 normal, 2 cautious (only moves, and flees, when weak).
int ThinkMonsterCommon(int monster, int mode);
// The healer.
int ThinkMonsterType2(int monster);
int ThinkFleeing(int monster);
// A monster fighting for the party.
int ThinkAlliedMonster(int monster, int mode);

// A melee on target candidate c with action slot slot.
void PlanMeleeAttack(int monster, int candidate, int slot);
// A move chosen by ChooseMoveDir, or no plan when there is none.
void PlanMonsterMove(int monster, int mode);
void PlanAlliedMove(int monster);
// The slot that finds a member beside the monster attacks it; -1 nobody beside it.
int AttackAdjacentMember(int monster);

// Target finders: the number of TargetCandidate entries filled (at most 3).
// Kind 0 members one step away, 1 one or two steps away, 2 along the eight lines.
int FindPartyTargets(int kind, int monster);
// Members along the eight lines from the monster's raised row, up to range cells away.
int FindLineTargets(int monster, int range);
// Other monsters beside the monster's raised row (kind 0).
int FindAdjacentMonsters(int kind, int monster);
// The same for a monster on screen.
int FindMonstersAround(int monster);
// The nearest other active monster, -1 none.
int FindNearestMonster(int monster);
// Fills WoundedGrid; the number of wounded monsters in it.
int ScanWoundedMonsters(int monster);
// The cone (down, left or up) holding the most members, -1 none.
int ChooseBreathDirection(int monster);

// Moves: the direction when the step is allowed, else -1.
int CheckMoveDir(int monster, int direction);
// Mode 4 flees; mode 2 flees below 30 percent HP; otherwise a wander, or the chase once provoked.
int ChooseMoveDir(int monster, int mode);
int FleeFromLeader(int monster);

// Plans of an attack, a technique or a spell.
int CountMonsterAttackPlans();
// The action number of action slot 0-3 of kind slot kind; -1 for another slot or kind.
int GetMonsterAttackNo(int slot, int kind);
// HP + amount up to the maximum; answers the HP added (0 for an inactive monster).
int HealMonster(int monster, int amount);

}  // namespace kt
