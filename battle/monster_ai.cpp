#include "battle/monster_ai.h"

#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/utils.h"
#include "game/status.h"

namespace kt {

MonsterPlanRecord MonsterPlan[32] = {};
int32_t MonsterTurnIndex = 0;

void ClearMonsterPlan(int monster) {
  if (monster < 0 || monster >= 32) return;
  MonsterPlanRecord& p = MonsterPlan[monster];
  p.marker = 0xFF;
  p.done = p.executionKind = p.direction = p.actionSlot = p.spell = 0xFFFFFFFFu;
  p.action = p.unused = p.target = p.healTarget = p.aimX = p.aimY = p.aimDirection = -1;
}

// No monster thinks yet: every phase passes as on a floor without monsters.
void RunMonsterTurn() {
  switch (GetSceneState()) {
    case 3:
      SetSceneState(4);
      break;
    case 6:
      MonsterTurnIndex = 0;
      SetSceneState(0);
      FocusFirstAbleMember();
      TickStatusTurns();
      break;
    case 12:
      MonsterTurnIndex = 0;
      SetSceneState(0);
      TickStatusTurns();
      break;
    default:
      DebugPrint("RunMonsterTurn in scene state %d\n", GetSceneState());
      break;
  }
}

int CountMonsterAttackPlans() {
  int n = 0;
  for (const MonsterPlanRecord& p : MonsterPlan)
    if (p.action == 8 || p.action == 10 || p.action == 17) ++n;
  return n;
}

// No monster thinks yet.
int ThinkMonster(int monster) {
  ClearMonsterPlan(monster);
  return 0;
}

int GetMonsterAttackNo(int, int) { return -1; }

int HealMonster(int, int) { return 0; }

}  // namespace kt
