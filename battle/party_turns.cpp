#include "battle/party_turns.h"

#include "battle/tactical_frame.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/status.h"

namespace kt {

int32_t ActingMember = -1;
uint32_t ActedFlags[3] = {};
RequestedStepRecord RequestedStep = {};

void EndPartyPhase() {
  SetSceneState(12);
  for (uint32_t& f : ActedFlags) f = 0;
  ActingMember = -1;
  RequestedStep = {};
}

int CheckPartyWipe() {
  bool allHelpless = true;
  for (const FieldPartySlot& f : FieldParty)
    if (f.active && !GetStatus(kWhoCharacter, static_cast<int>(f.character), 206)) allHelpless = false;
  bool allFallen = true;
  for (const RosterSlot& slot : Roster) {
    if (!slot.used) continue;
    const CharacterRecord* r = FindCharacter(static_cast<int>(slot.character));
    if (r && r->action < kActionDying) allFallen = false;
  }
  if (!allHelpless && !allFallen) return 0;
  SetSceneState(30);
  return 1;
}

}  // namespace kt
