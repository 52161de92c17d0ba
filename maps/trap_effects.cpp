#include "maps/trap_effects.h"

#include "game/characters.h"
#include "game/party.h"
#include "game/stats.h"
#include "maps/dungeon_generator.h"
#include "maps/map_file.h"

namespace kt {

TrapNumberRecord TrapNumber[kTrapNumbers] = {};
int32_t TrapNumberState = 0;

// Without the flash of the step damage: each bit of the cell under a member deals 2 HP, and a
// member who survives keeps the pose it had.
int CheckDamageFloors() {
  if (!FloorState.damageFloorsOn) return 0;
  int hurt = 0;
  for (const FieldPartySlot& f : FieldParty) {
    CharacterRecord* r = f.active ? FindCharacter(static_cast<int>(f.character)) : nullptr;
    if (!r) continue;
    const uint16_t e = GetMapEvent(r->x, r->y);
    const int n = ((e & 0x400) ? 2 : 0) + ((e & 0x800) ? 2 : 0);
    if (n == 0) continue;
    const int16_t action = r->action;
    DamageRosterMember(static_cast<int>(f.rosterSlot), n);
    if (r->stats.hp > 0) r->action = action;
    hurt = 1;
  }
  return hurt;
}

}  // namespace kt
