#include "frontend/frontend.h"

#include "engine/utils.h"
#include "game/characters.h"
#include "game/party.h"
#include "maps/field_mode.h"

namespace kt {

HouseRoomsRecord HouseRooms = {};

void DrawSettingsWindowInGame(Surface*) {}

// Weapon, armour and accessory of every character in the roster.
int CountEquippedItem(int item) {
  if (item < 1) return 0;  // -1 marks an empty slot
  int n = 0;
  for (const RosterSlot& slot : Roster) {
    if (!slot.used) continue;
    const CharacterRecord* r = FindCharacter(static_cast<int>(slot.character));
    if (!r) continue;
    for (int k = kWeaponSlot; k <= kAccessorySlot; ++k)
      if (r->equipment[k] == item) ++n;
  }
  return n;
}

}  // namespace kt
