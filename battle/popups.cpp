#include "battle/popups.h"

#include "game/characters.h"
#include "game/party.h"

namespace kt {

NumberPopupRecord NumberPopups[kNumberPopups] = {};

int AddNumberPopup(int x, int y, int style, int value) {
  for (int i = 0; i < kNumberPopups; ++i) {
    if (NumberPopups[i].active) continue;
    NumberPopups[i] = {1, x, y, style, value};
    return i;
  }
  return -1;
}

void ClearNumberPopups() {
  for (NumberPopupRecord& p : NumberPopups) p = {};
}

// The popups do not move yet: they stay until cleared.
void UpdateNumberPopups() {}
void DrawNumberPopups(Surface*) {}
void UpdateDefeats() {}

// No fall animation yet: the member is down at once.
int UpdateMemberDeath(int fieldSlot) {
  if (fieldSlot < 0 || fieldSlot >= kFieldSlots || !FieldParty[fieldSlot].active) return 0;
  CharacterRecord* c = FindCharacter(static_cast<int>(FieldParty[fieldSlot].character));
  if (!c || c->action != kActionDying) return 0;
  c->action = kActionDown;
  return 1;
}

}  // namespace kt
