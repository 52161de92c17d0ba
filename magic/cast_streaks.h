// Streaks that converge on a point above the caster while a spell gathers power: glowing dots
// from near by and long additive lines from far away, drawn and advanced once a frame.
#pragma once
#include <cstdint>

#include "engine/display.h"

namespace kt {

constexpr int kCastStreakCount = 256;

struct CastStreakRecord {
  uint32_t used;
  int32_t centreX, centreY;
  int32_t radius;  // start distance from the centre
  int32_t tail;    // below 4 a dot, else a line of that length
  uint8_t angle;   // 256 steps a turn
  int32_t frame;   // frames drawn so far
  uint16_t value;  // stored, read by nothing
};

extern CastStreakRecord CastStreak[kCastStreakCount];
extern uint16_t CastStreakColourA, CastStreakColourB;

// Each operation has a second name, which the special techniques use.
void ClearCastStreaks();
void ClearStreakParticles();
void AddCastStreak(int centreX, int centreY, int radius, int tail, int angle, int value);
void AddStreakParticle(int centreX, int centreY, int radius, int tail, int angle, int value);
void SetCastStreakColours(uint16_t colourA, uint16_t colourB);
void SetStreakParticleColours(uint16_t colourA, uint16_t colourB);
void DrawCastStreaks(Surface* surface);
void DrawStreakParticles(Surface* surface);

// Two dots and two lines converging 64 pixels above a screen point; reseeds the generator.
void SpawnCastParticlesAt(int x, int y);
// The same above the caster.
void SpawnCastParticles();

}  // namespace kt
