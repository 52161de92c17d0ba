#include "battle/popups.h"

#include "battle/party_turns.h"
#include "engine/sprite_anime.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/status.h"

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

namespace {
uint8_t DeathCounter[kFieldSlots] = {};  // ticks of a walking member's dying fade
}  // namespace

int UpdateMemberDeath(int fieldSlot) {
  if (fieldSlot < 0 || fieldSlot >= kFieldSlots || !FieldParty[fieldSlot].active) return 0;
  const int c = static_cast<int>(FieldParty[fieldSlot].character);
  CharacterRecord* r = FindCharacter(c);
  if (!r || r->action != kActionDying) return 0;
  const int n = ++DeathCounter[fieldSlot];
  if (n == 8) {
    SPR_SetSpriteAnimeMode(fieldSlot, 0x800);
    SetMemberShadow(static_cast<int>(FieldParty[fieldSlot].rosterSlot), 0);
  }
  if (n >= 4) SPR_SetSpriteAnimeBright(fieldSlot, 144 - 4 * n);
  if (n < 32) return 0;
  SetStatus(kWhoCharacter, c, kStatusKnockedOut, 1, 0);
  r->action = kActionDown;
  DeathCounter[fieldSlot] = 0;
  CheckPartyWipe();
  ClearStatusWords(kWhoCharacter, c);
  SetStatus(kWhoCharacter, c, kStatusKnockedOut, 1, 0);
  ReplaceFallenMember(fieldSlot);
  return 1;
}

}  // namespace kt
