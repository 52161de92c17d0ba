#include "game/char_sprites.h"

#include "engine/sprite_anime.h"
#include "game/party.h"

namespace kt {

CharSpriteRequestState CharSpriteRequests = {};

void FreePartyGraphics() {}

void ClearShadowTables() {
  ++CharSpriteRequests.clearShadowTables;
  for (uint8_t& on : CharSpriteRequests.memberShadowOn) on = 0;
}

void LoadFieldMemberAnime(int character, int fieldSlot, int x, int y, int anime, int firstGraphic) {
  CharSpriteRequests.loadFieldMemberAnime = {character, fieldSlot, x, y, anime, firstGraphic};
  ++CharSpriteRequests.loads;
  if (fieldSlot < 0 || fieldSlot > 2) return;
  SPR_DeleteSpriteAnime(fieldSlot);
  SPR_SetSpriteAnime(fieldSlot, x, y, 2 * fieldSlot, anime);
}

void FreeFieldMemberAnime(int fieldSlot) {
  CharSpriteRequests.freeFieldMemberAnime = {fieldSlot};
  if (fieldSlot < 0 || fieldSlot > 2) return;
  if (FieldParty[fieldSlot].active) SetMemberShadow(static_cast<int>(FieldParty[fieldSlot].rosterSlot), 0);
  SPR_DeleteSpriteAnime(fieldSlot);
}

void SetMemberShadow(int rosterSlot, int on) {
  CharSpriteRequests.setMemberShadow = {rosterSlot, on};
  if (rosterSlot >= 0 && rosterSlot < 8) CharSpriteRequests.memberShadowOn[rosterSlot] = on ? 1 : 0;
}

}  // namespace kt
