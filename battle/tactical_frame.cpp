#include "battle/tactical_frame.h"

namespace kt {

uint32_t TacticalScene = 0;
uint32_t EventBattleFlag = 0;

void DungeonFrame() {}
void SetupDungeonMode() {}
void FreeDungeonMode() {}

int SetSceneState(int state) {
  const int previous = static_cast<int>(TacticalScene);
  TacticalScene = static_cast<uint32_t>(state);
  return previous;
}

int GetSceneState() { return static_cast<int>(TacticalScene); }

int IsEventBattle() { return EventBattleFlag ? 1 : 0; }

void SetEventBattle(int flag) { EventBattleFlag = flag ? 1 : 0; }

}  // namespace kt
