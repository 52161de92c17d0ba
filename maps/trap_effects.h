// Trap effects and damage floors: the sprung trap's sequence, the numbers it shows over the
// members, the damage floors with their flash and the tint of the chest and trap sprites.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kTrapNumbers = 6;

struct TrapNumberRecord {
  uint8_t kind;  // 0 free, 1 damage, 2 HP gain, 4 SP gain
  int32_t x, y;  // screen
  int32_t bounce;
  int32_t amount;  // -1 a missed damage
  int32_t frame;
};

extern TrapNumberRecord TrapNumber[kTrapNumbers];
// 0 none, 1 recorded, 2 bouncing, 3 waiting for dying members.
extern int32_t TrapNumberState;

// Scene state 20; nothing while no trap is sprung. For now the sprung trap only ends its turn:
// once its sprite animation has gone its block is cleared and the scene goes back to 0.
void RunTrap();
// The effect of the sprung trap's type from two draws, its grade, and "trap%02d.msa" with
// effect + grade into name (16 bytes at least).
int RollTrapEffect(char* name);
int GetTrapGrade();
// Number slot 0-2 over walking member slot, 3-5 its second number: kind 1 damage, 2 HP gain,
// 4 SP gain.
void AddTrapNumber(int kind, int slot, int amount);
int GetTrapNumberAmount(int slot);
int GetTrapNumberKind(int slot);
// The numbers' bounce; for now the numbers are let go at once.
void UpdateTrapNumbers();
void EnableDamageFloors(int flag);
int AreDamageFloorsEnabled();
// 1 when a walking member standing on a damage floor (event bits 0x400, 0x800) was hurt.
int CheckDamageFloors();
// After a step: poison, then the damage floors, with the screen's flash.
void ApplyStepDamage();
// Every tick before the step damage: the flash of the last tick ends.
void ClearStepDamageTint();
// Brightness of every on-screen set trap and chest in use.
void TintMapObjectSprites(int r, int g, int b);

}  // namespace kt
