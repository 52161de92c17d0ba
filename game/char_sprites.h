// Character sprites.
#pragma once
#include <cstdint>

namespace kt {

void FreePartyGraphics();

// Member animations and shadows: the last request of each call, kept until the sprites are
// built.
struct CharSpriteRequestState {
  struct { int32_t character, fieldSlot, x, y, anime, firstGraphic; } loadFieldMemberAnime;
  struct { int32_t fieldSlot; } freeFieldMemberAnime;
  struct { int32_t rosterSlot, on; } setMemberShadow;
  int32_t loads;           // LoadFieldMemberAnime calls made
  int32_t clearShadowTables;  // requests made
  uint8_t memberShadowOn[8];  // by roster slot
};
extern CharSpriteRequestState CharSpriteRequests;

void ClearShadowTables();
// Defines sprite animation fieldSlot at (x, y) over data slot 2 x fieldSlot.
void LoadFieldMemberAnime(int character, int fieldSlot, int x, int y, int anime, int firstGraphic);
void FreeFieldMemberAnime(int fieldSlot);
void SetMemberShadow(int rosterSlot, int on);

}  // namespace kt
