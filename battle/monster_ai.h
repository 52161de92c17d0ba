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

// Every field of the monster's plan becomes -1 (the marker 255); a monster outside 0-31, nothing.
void ClearMonsterPlan(int monster);

// Scene states 3 (the monsters plan their moves), 6 (an attacker after a party step) and 12 (the
// monster phase).
void RunMonsterTurn();
// Plans of an attack, a technique or a spell.
int CountMonsterAttackPlans();
// The monster's plan by its allied flag and AI type; answers the think result.
int ThinkMonster(int monster);
// The action number of the kind's action slot 0-3; -1 for another slot.
int GetMonsterAttackNo(int slot, int kind);
// HP + amount up to the maximum; answers the HP added (0 for an inactive monster).
int HealMonster(int monster, int amount);

}  // namespace kt
