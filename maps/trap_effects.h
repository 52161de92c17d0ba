// Trap effects and damage floors: the sprung trap's sequence, the numbers it shows over the
// members, the damage floors with their flash and the tint of the chest and trap sprites.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kTrapNumbers = 6;
constexpr int kTrapEffectSprite = 451;  // + walking member
constexpr int kTrapEffectSlot = 82;     // "trap%02d.msa"
constexpr int kTrapEffectFirstGraphic = 4736;
constexpr int kTrapEffectGraphicEnd = 4832;

struct TrapNumberRecord {
  uint8_t kind;  // 0 free, 1 damage, 2 HP gain, 4 SP gain
  int32_t x, y;  // screen
  int32_t bounce;
  int32_t amount;  // -1 a missed damage
  int32_t frame;
};

// The sprung trap's sequence: step 0 waits for the trap and rolls, step 1 plays the effect.
struct TrapSequenceRecord {
  int32_t step;
  int32_t effect;
  int32_t type;
  int32_t grade;       // kept when no grade entry matches the draw
  int32_t hitEffects;  // hit effects shown by this trap
};

// The 8 trap types' {effect, threshold} pairs: with r1 a draw of 100, the first pair whose
// threshold is at most r1 gives the effect.
struct TrapEffectPair {
  int effect, threshold;
};
extern const TrapEffectPair TrapEffectTable[8][6];
// {threshold, value}: with r2 a second draw, the first entry whose threshold is below r2 gives
// the grade (its index) and the value. Tables: HP recovery (percent of max HP), SP recovery
// (percent of max SP), element damage and gas (the grade).
struct TrapGradeEntry {
  int threshold, value;
};
extern const TrapGradeEntry TrapGradeTables[3][4];

extern TrapNumberRecord TrapNumber[kTrapNumbers];
// 0 none, 1 recorded, 2 bouncing, 3 waiting for dying members.
extern int32_t TrapNumberState;
extern TrapSequenceRecord TrapSequence;

// Scene state 20, once a tick; nothing while no trap is sprung. Next scene state 0 or 6 at its
// end (a game over set meanwhile stays).
void RunTrap();
// The effect of the sprung trap's type from two draws (r1, then r2), its grade, and
// "trap%02d.msa" with effect + grade into name (16 bytes at least).
int RollTrapEffect(char* name);
int GetTrapGrade();
// The percent of the last roll's grade (0 for effects without grades).
int GetTrapGradeValue();
// Number slot 0-2 over walking member slot, 3-5 its second number: kind 1 damage, 2 HP gain,
// 4 SP gain. A slot outside 0-5 is ignored.
void AddTrapNumber(int kind, int slot, int amount);
int GetTrapNumberAmount(int slot);
int GetTrapNumberKind(int slot);
// One frame of the numbers' bounce; then the wait for members that die of the trap.
void UpdateTrapNumbers();
void EnableDamageFloors(int flag);
int AreDamageFloorsEnabled();
// 1 when a walking member standing on a damage floor (event bits 0x400, 0x800) was hurt.
int CheckDamageFloors();
// The character hurt by a damage floor in field slot s this step, -1 none.
int GetFloorHurtMember(int s);
// After a step: poison, then the damage floors, with the screen's flash.
void ApplyStepDamage();
// Every tick before the step damage: the flash of the last tick ends.
void ClearStepDamageTint();
// 0 no flash, 1 and 2 the damage floors' (bit 0x400, 0x800), 3 poison's.
int GetStepDamageFlash();
// Brightness of every on-screen set trap and chest in use.
void TintMapObjectSprites(int r, int g, int b);

}  // namespace kt
