// The techniques subsystem as the rest of the game sees it: set-up and release, the single
// party technique, the single monster technique and their drawing.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/display.h"
#include "techniques/effect_primitives.h"
#include "techniques/monster_tech.h"
#include "techniques/monster_tech_effects.h"

namespace kt {

struct InputRecord;

// One technique of "DAT\Tech.dat"; the record's index is the technique number.
struct TechRecord {
  char name[17];
  uint8_t spCost;
  uint8_t style;
  uint8_t kind;  // 1-7
  uint8_t subKind;
  uint8_t unused15;
  int16_t range;  // steps of 4 cells
  int16_t area;   // steps of 4 cells
  uint16_t weaponKinds;  // bit t - 7 for a weapon of item type t
  uint8_t element;
  uint8_t unused1D[3];
  uint8_t special;
  uint8_t unused21;
  int16_t actorAnime;
  int16_t targetAnime;
  uint8_t rest[164];
};
static_assert(sizeof(TechRecord) == 202);
static_assert(offsetof(TechRecord, spCost) == 0x11);
static_assert(offsetof(TechRecord, range) == 0x16);
static_assert(offsetof(TechRecord, weaponKinds) == 0x1A);
static_assert(offsetof(TechRecord, special) == 0x20);
static_assert(offsetof(TechRecord, targetAnime) == 0x24);

constexpr int kMaxTechRecords = 128;

// The common marks "grp003.msa" (animation 0 range mark, 1 cursor mark).
constexpr int kCommonMarksSlot = 241;
constexpr int kCommonMarksGraphic = 5304;

void LoadTechCommonAnime();
void FreeTechCommonAnime();

// The party technique.
int IsTechRunning();
int GetTechId();
// Marks party technique n as running (0: none), for the blows that read it.
void SetRunningTech(int number);
int GetTechActorAnime();
int HandleTechInput(const InputRecord& held, const InputRecord& pressed);
void UpdateTech();
int EndTech();
void AbortTech();
int IsTechPromptShown();
void DrawTechBackdrop(Surface* surface);
void DrawTechOverlay(Surface* surface);

// Non-zero while a monster technique occupies its engine (running, or finished and not yet
// polled); spell casts are refused then.
int IsMonsterTechRunning();

}  // namespace kt
