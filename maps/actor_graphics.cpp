#include "maps/actor_graphics.h"

#include "game/characters.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/party.h"

namespace kt {

EventUnitRecord EventUnit[kEventUnitCount] = {};
FeelMarkRequestState FeelMarkRequests = {};

// No event graphics are loaded yet.
void FreePartyFieldGraphics(int) {}

void FreeEventActors(int) {}

void FreeAllFieldActors() {
  FreePartyFieldGraphics(1);
  FreeEventActors(1);
}

// Walking member s is drawn from bank 2s and stands on 8 x 4 half-cells.
void SetupPartyFieldUnits() {
  if (GetGameMode() != 4) return;
  for (int slot = 0; slot < kFieldSlots; ++slot)
    if (CharacterRecord* member = FieldMember(slot)) {
      member->animeSlot = static_cast<int16_t>(2 * slot);
      member->footWidth = 8;
      member->footHeight = 4;
    }
  RegisterPartyActors();
}

void ResetPartyOnMap() {
  RefreshFieldPartySprites();
  SetupPartyFieldUnits();
}

void FreeNpcUnit(int n) {
  if (n >= 0 && n < kEventUnitCount) EventUnit[n].active = 0;
}

void FreeEventSprite(int) {}

void LoadFeelMarks() { FeelMarkRequests.loadFeelMarks += 1; }

void FreeFeelMarks() { FeelMarkRequests.freeFeelMarks += 1; }

void SetFeel(int slot, int id, int dx, int dz, int animation, int flags) {
  FeelMarkRequests.setFeel = {slot, id, dx, dz, animation, flags};
}

void EndFeel(int slot) { FeelMarkRequests.endFeel = {slot}; }

// The units' sprites are not placed from their positions yet.
void PlaceFieldSprites() {}

}  // namespace kt
