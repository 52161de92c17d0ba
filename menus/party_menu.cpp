#include "menus/party_menu.h"

#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/sprite_render.h"
#include "game/characters.h"
#include "game/party.h"
#include "magic/cast_target.h"
#include "menus/item_menu.h"
#include "menus/item_use.h"
#include "menus/menu_window.h"

namespace kt {

// Not drawn yet: the toggle refuses every opening, so the menu under it keeps the input.

void TogglePartyMenu() { RefuseMenuOpening(kPartyMenu); }

void UpdatePartyStatus() {}

void UpdatePartyMenuInput(const InputRecord&, const InputRecord&) {}

void DrawPartyMenu(Surface*) {}

namespace {

// The spell menu's choice of a fallen member to revive.
bool InReviveChoice() {
  return MenuStack.current == kSpellCastMenu && MenuWindow[kSpellCastMenu].open && MenuWindow[kSpellCastMenu].STATE == 2;
}

bool ItemPortraitsShown() {
  return MenuStack.current == kItemMenu && MenuWindow[kItemMenu].STATE > 1 && ItemMenuState.portraits;
}

// The members' sprites 538 + character drawn onto the surface at once.
void DrawMemberSpritesNow(Surface* surface) {
  if (!surface) return;
  Surface* const saved = SpriteSurface;
  SPR_SetSpriteSurface(surface);
  for (const RosterSlot& slot : Roster)
    if (slot.used && slot.character < static_cast<uint32_t>(kPlayableCount))
      SPR_DrawSpriteAnimeNow(kItemPortraitAnime + static_cast<int>(slot.character));
  SPR_SetSpriteSurface(saved);
}

}  // namespace

void DrawMenuPartySprites(Surface* surface) {
  if (InReviveChoice()) DrawMemberSpritesNow(surface);
}

void DrawPartyDetail(Surface* surface) {
  if (InReviveChoice()) DrawBlinkMarker(surface, 108 + 64 * MenuWindow[kSpellCastMenu].PRM1, 440);
}

void PlaceMenuPartySprites() {
  if (!ItemPortraitsShown() && !InReviveChoice()) return;
  for (int r = 0; r < kRosterSlots; ++r) {
    if (!Roster[r].used || Roster[r].character >= static_cast<uint32_t>(kPlayableCount)) continue;
    const int anime = kItemPortraitAnime + static_cast<int>(Roster[r].character);
    SPR_ChangeSpriteAnime(anime, 108 + 64 * r, 432, 0);
  }
}

void DrawItemPortraits(Surface* surface) {
  if (ItemPortraitsShown()) DrawMemberSpritesNow(surface);
}

}  // namespace kt
