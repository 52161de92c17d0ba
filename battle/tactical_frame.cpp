#include "battle/tactical_frame.h"

#include "battle/monster_data.h"
#include "engine/sprite.h"
#include "maps/dungeon_frame.h"

namespace kt {

uint32_t TacticalScene = 0;
uint32_t EventBattleFlag = 0;

namespace {
int DisplayMode = 0;
}  // namespace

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

void SetEventBattle(int on) { EventBattleFlag = on ? 1 : 0; }

void SetDisplayMode(int mode) {
  if (mode == 5 && IsBossBattle()) return;
  DisplayMode = mode;
}

int GetDisplayMode() { return DisplayMode; }

void SetDungeonTint(int r, int g, int b) {
  SetMapTint(r, g, b);
  SPR_SetScreenBright2(r, g, b);
}

}  // namespace kt
