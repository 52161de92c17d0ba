// The special techniques that strike every monster of the chosen area in one cut-in scene: the
// rush, the arc with the targets three by three, the close-up, each technique's own blades,
// bolts or volleys, and the return.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kSequenceTargets = 9;
constexpr int kSequenceProjectiles = 20;

struct SequenceTargetRecord {
  int16_t active;
  int16_t monster;
  int32_t x, y;  // where the monster is drawn during the scene
};

struct SequenceProjectileRecord {
  uint8_t active;
  int16_t x, y;
  uint8_t angle;   // 256 a turn
  uint8_t target;  // index into the sequence targets
  uint8_t hit;
};

struct CutInSequenceRecord {
  int32_t x, y;  // the sequence point, where the actor is drawn
  int32_t centreX, centreY;
  int32_t facing;
  uint8_t arcAngle;
  uint8_t tone;
  int32_t offsetX, offsetY;  // the targets' last arc offset
  SequenceTargetRecord targets[kSequenceTargets];
  SequenceProjectileRecord projectiles[kSequenceProjectiles];
  int32_t sprite[kSequenceProjectiles];  // each projectile's sprite animation
  int32_t trail[kSequenceProjectiles];   // and its trail, -1 none
  int32_t count;            // entries of the target list that take part, at most 9
  int32_t projectileCount;  // entries of the running volley: 20, 3 or 10
  int32_t shots;            // firings so far
  int32_t launched;         // projectiles in flight or spent
  int32_t weave;
  int32_t framesSinceHit;
  int32_t lastTagCommand;  // the tagged command that fired last, -1 none
  int32_t bladeX[2], bladeY[2];
  int32_t boltShown[3];
  int32_t savedX, savedY;
};
extern CutInSequenceRecord CutInSequence;

// Techniques 94-98, 105 and 110.
bool IsSequenceTech(int technique);
// One frame; the voice cue for the next frame (0 none, 1 the launch sound, 2 the voice).
int RunSpecialSequence();
void PlaceSequenceSprites(int doIt);
void RunSequence94();
void RunSequence95();
void RunSequence96();
void RunSequence97();
void RunSequence98();
void RunSequence105();
void RunSequence110();

}  // namespace kt
