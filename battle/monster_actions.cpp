#include "battle/monster_actions.h"

#include "battle/monster_ai.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/status.h"

namespace kt {

CounterStateRecord CounterState = {};
uint32_t MonsterActionStarted = 0;

namespace {

// The end of the monster phase: a new party turn.
void EndMonsterPhase() {
  TickStatusTurns();
  for (const FieldPartySlot& f : FieldParty)
    if (f.active) SetStatus(kWhoCharacter, static_cast<int>(f.character), 7, 0, 0);
  FocusFirstAbleMember();
  SetSceneState(0);
  MonsterTurnIndex = 0;
}

}  // namespace

// No monster acts yet: every phase ends as on a floor without monsters.
void RunMonsterActions() {
  switch (GetSceneState()) {
    case 5:
      SetSceneState(4);
      break;
    case 7:
      MonsterTurnIndex = 0;
      SetSceneState(0);
      FocusFirstAbleMember();
      TickStatusTurns();
      break;
    case 13:
      EndMonsterPhase();
      break;
    default:
      DebugPrint("RunMonsterActions in scene state %d\n", GetSceneState());
      break;
  }
}

// No monster moves or acts yet.
int StepMonsterMove(int) { return 2; }
int GetRunningActionNo(int) { return -1; }
int CheckCounterStance(int, int, int) {
  CounterState.active = 0;
  return 0;
}
void LoadActionParts(int) {}
void LoadMonsterTechAnimation(int) {}
void FollowMonsterWithCamera(int) {}

}  // namespace kt
