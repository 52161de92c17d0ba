// The techniques that strike many units at once without a choice: the area attacks around the
// actor and the grid of members and monsters.
#pragma once
#include <cstdint>

namespace kt {

void RunAreaTech();
void RunTechKind5();

// The particles of the area attacks, shown as sprite animations 227 + i on layer 255.
struct AreaParticleRecord {
  uint32_t used;
  int16_t x, y, z;
  int16_t vx, vy, vz;
  int32_t slot;  // data slot - 32
  int32_t anime;
  uint32_t birthFrame;
};
constexpr int kAreaParticleCount = 80;
extern AreaParticleRecord* AreaParticles;  // null while no pool is held
extern int AreaParticleCapacity;

void AllocAreaParticles(int n);
void FreeAreaParticles();
void SpawnAreaParticle(int i, int x, int y, int z, int slot, int anime);
void KillAreaParticle(int i);
void SetAreaParticleVelocity(int i, int mask, int vx, int vy, int vz);
void GetAreaParticlePos(int i, int* x, int* y, int* z);
void StepAreaParticles();

}  // namespace kt
