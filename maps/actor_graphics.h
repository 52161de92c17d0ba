// Field actor graphics: animation banks, event graphics, units, event sprites, emotion marks.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kEventUnitCount = 64;

// The NPC units of the field map: NPC unit n is character 8 + n.
struct EventUnitRecord {
  uint32_t character;
  uint32_t monsterKind;  // monster kind slot + 1; 0 for an NPC animation
  uint32_t parameter;
  uint32_t active;
  int32_t priority;  // the sprite's layer is 128 + priority
};
extern EventUnitRecord EventUnit[kEventUnitCount];

// The last emotion-mark requests, kept until the field sprites take them over.
struct FeelMarkRequestState {
  int32_t loadFeelMarks;  // requests made
  int32_t freeFeelMarks;  // requests made
  struct { int32_t slot, id, dx, dz, animation, flags; } setFeel;
  struct { int32_t slot; } endFeel;
};
extern FeelMarkRequestState FeelMarkRequests;

// Graphics of the walking party (all 0: only the special poses) and of the event actors (all 0:
// only the per-event graphics; the map's NPCs and event sprites stay).
void FreePartyFieldGraphics(int all);
void FreeEventActors(int all);
// Both, whole: when the field mode ends.
void FreeAllFieldActors();

// Units.
void SetupPartyFieldUnits();
void ResetPartyOnMap();
void FreeNpcUnit(int n);
void FreeEventSprite(int n);

// Emotion marks.
void LoadFeelMarks();
void FreeFeelMarks();
void SetFeel(int slot, int id, int dx, int dz, int animation, int flags);
void EndFeel(int slot);

// Once per field frame: the sprites of the walking party, NPC units, event sprites and emotion
// marks at their units' screen positions.
void PlaceFieldSprites();

}  // namespace kt
