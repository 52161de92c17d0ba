#include "battle/party_turns.h"

#include "battle/tactical_frame.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/status.h"
#include "engine/sprite_anime.h"
#include "maps/dungeon_renderer.h"
#include "maps/dungeon_view.h"

namespace kt {

int32_t ActingMember = -1;
uint32_t ActedFlags[3] = {};
RequestedStepRecord RequestedStep = {};
uint32_t StepDamageFlag = 0;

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

void BeginPartyTurn(int state) {
  SetSceneState(state);
  for (uint32_t& f : ActedFlags) f = 0;
  ActingMember = -1;
}

void AddPartyToDrawList(int* count) {
  if (!count) return;
  const int scene = GetSceneState();
  const DungeonViewRecord& v = DungeonView;
  for (int s = 0; s < kFieldSlots; ++s) {
    const FieldPartySlot& f = FieldParty[s];
    if (!f.active || f.character >= static_cast<uint32_t>(kCharacterCount)) continue;
    if (s == 0 && (scene == 17 || scene == 18 || scene == 22)) continue;
    const CharacterRecord& r = CharacterTable[f.character];
    if (!r.present || r.x < v.scrollX - 18 || r.x > v.scrollX + 54 || r.y < v.scrollY - 14 || r.y > v.scrollY + 42)
      continue;
    for (int k = 0, n = SPR_GetSpriteAnimePartCount(s); k < n; ++k)
      *count = DrawUnitSpriteOccluded(SPR_GetSpriteAnimeSpriteId(s, k), *count, r.x, r.y, r.offsetX, r.offsetY);
  }
}

void ResetFollowerTrails() {
  for (int s = 1; s < kFieldSlots; ++s) {
    const FieldPartySlot& f = FieldParty[s];
    if (!f.active || f.character >= static_cast<uint32_t>(kCharacterCount)) continue;
    const CharacterRecord& r = CharacterTable[f.character];
    FollowerTrail[s] = {r.x, r.y, r.x, r.y};
  }
}

// Not built yet: the party's turn machine.
void FieldCommand() {}
void FieldExecute() {}
int CheckStepCell() { return 1; }
void StartPartyStep(int, int) {}
void MovePartyStep() {}
void AdvancePartyStep(int) {}
int GetTrailDirection(int, int) { return 0; }
int GetFollowMode() { return 1; }
void SetStepDirection(int direction) { RequestedStep.direction = direction; }
int GetStepDirection() { return RequestedStep.direction; }
void SetTurnOnly(int flag) { RequestedStep.turnOnly = flag ? 1 : 0; }
void SetRunMode(int flag) { RequestedStep.run = flag ? 1 : 0; }
int GetTurnOnly() { return static_cast<int>(RequestedStep.turnOnly); }
int GetRunMode() { return static_cast<int>(RequestedStep.run); }
int SetActingMember(int slot) {
  const int previous = ActingMember;
  ActingMember = slot;
  return previous;
}
int GetActingMember() { return ActingMember; }
void NextActingMember() {}
void FocusFirstAbleMember() {}
void EndMemberTurn() {}
void SkipPartyTurns() {}
int CanAnyFieldMemberAct() { return 1; }
int RunMeleeAttack() { return 1; }
int RunPierceAttack() { return 1; }
int RunBowAttack() { return 1; }
void EndPartyStep() {}
int GetMemberCell(int slot, int* x, int* y) {
  if (slot < 0 || slot >= kFieldSlots || !FieldParty[slot].active ||
      FieldParty[slot].character >= static_cast<uint32_t>(kCharacterCount))
    return 0;
  const CharacterRecord& r = CharacterTable[FieldParty[slot].character];
  if (x) *x = r.x;
  if (y) *y = r.y;
  return 1;
}
int FindMemberAtCell(int, int) { return 0; }
int FindMemberAt(int, int) { return 0; }
void GetCharScreenPos(int, int* x, int* y) {
  if (x) *x = 0;
  if (y) *y = 0;
}
void FaceDirection(int, int) {}
void SetPartySpritesVisible(int, int) {}
void UpdatePartySprites() {}

}  // namespace kt
