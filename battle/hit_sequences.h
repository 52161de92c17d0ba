// Hit sequences: the hits an attack or a technique deals, frame by frame. A HitCode (the tag of
// an animation command) names the hit type (bits 12-15, 0 none), the count - 1 (bits 9-11), the
// spread - 1 (bits 4-8, the points spread over 2 x spread frames) and the pattern (bits 0-3).
#pragma once
#include <cstdint>

namespace kt {

constexpr int kHitSequences = 32;
constexpr int kHitPointsPerSequence = 16;
constexpr int kHitTargets = 32;

// The tag word of an animation command, read as above.
using HitCode = uint16_t;

struct HitCodeFields {
  int type, count, spread, pattern;
};
inline HitCodeFields DecodeHitCode(int code) {
  return {(code >> 12) & 15, ((code >> 9) & 7) + 1, ((code >> 4) & 31) + 1, code & 15};
}

struct HitSequenceContextRecord {
  uint32_t side;
  int32_t attacker;
  int32_t effectFrame;  // the frame counter against which technique hit points fire
  uint32_t finished;
  int32_t levelUpWait;
};

// flags: bit 0 in use; bits 1-6 phase (0 waiting for its frame, 1 number flying, 2 done); bit 7
// the bounce side (0 left, 1 right).
struct HitPoint {
  uint32_t flags;
  int32_t fireFrame;
  int32_t x, y, z;  // the effect is drawn at y - z
  int32_t numberX, numberY;
  int32_t arcHalf;
  int32_t damage;
  int32_t arcStep;
  int32_t numberStyle;  // 0 normal, 4 instant kill
  uint8_t owner;
};

// flags: bit 0 in use; bits 1-7 phase (0 hits running, 1 reward display, 2 done).
struct HitSequenceRecord {
  uint32_t flags;
  uint8_t side;
  int32_t attacker;
  int32_t target;
  int32_t element;
  uint8_t evaded;
  int32_t type, count, spread, pattern;
  int32_t damageTotal;
  int32_t unused;
  int32_t exp, gold, classExp;
  int32_t rewardTimer;
  int32_t hitsApplied;
  HitPoint points[kHitPointsPerSequence];
};

// By the target's unit index (monster, or character for member targets).
struct HitTargetRecord {
  int32_t sequenceCount;
  int32_t phase;  // 0 idle, 1 hits running, 2 reaction, 3 experience, 4 gold, 5 rewards done
  int32_t sequences[kHitSequences];
  int32_t damageShown;
  int32_t exp, gold;
  int32_t timer;
};

extern HitSequenceContextRecord HitSequenceContext;
extern HitSequenceRecord HitSequence[kHitSequences];
extern HitTargetRecord HitTarget[kHitTargets];
// The next hit-effect sprite (0-15) and the bounce side of the next technique number.
extern int32_t HitEffectCounter;
extern uint8_t BounceSideCounter;
// The characters whose level rose at the last check.
extern int LevelUpFlags[8];

// The units' reaction counters (dodge sway, dying fade), beside their records; a shared counter
// of a hurt character.
extern int32_t MonsterReactionCounter[32];
extern int32_t MonsterDeathCounter[32];
extern int32_t CharacterReactionCounter[32];
extern int32_t CharacterHurtCounter;

inline int SequencePhase(const HitSequenceRecord& s) { return static_cast<int>((s.flags >> 1) & 0x7F); }
inline void SetSequencePhase(HitSequenceRecord& s, int p) {
  s.flags = (s.flags & 1u) | (static_cast<uint32_t>(p & 0x7F) << 1);
}
inline int PointPhase(const HitPoint& p) { return static_cast<int>((p.flags >> 1) & 0x3F); }
inline void SetPointPhase(HitPoint& p, int phase) {
  p.flags = (p.flags & ~0x7Eu) | (static_cast<uint32_t>(phase & 0x3F) << 1);
}
inline int PointBounceSide(const HitPoint& p) { return (p.flags >> 7) & 1; }
inline void SetPointBounceSide(HitPoint& p, int side) {
  p.flags = (p.flags & ~0x80u) | (side ? 0x80u : 0u);
}

// Starts the context of a technique's hits (sequences and targets are not cleared).
void BeginHitSequence(int side, int attacker);
int NextEffectFrame();
void SetEffectFrame(int value);
int GetEffectFrame();
// Spawns one sequence of a HitCode against a target for the context's side.
void SpawnHits(int code, int target);
// One sequence of a weapon attack against its own frame counter: the fire frame of the last
// point spawned (0 nothing spawned, or a dodge).
int SpawnWeaponHits(int side, int attacker, int target, int code, int frame, int element);
// The point index, -1 when all 16 are in use.
int AddHitPoint(int sequence, int x, int y, int z, int frame);
void AddWeaponHitPoint(int sequence, int x, int y, int z, int frame);
void SetSequenceEvaded(int sequence, int flag);
// Every tactical frame: 1 on the frame at which the sequences have finished, else 0.
int UpdateHitSequences();
// 1 when the technique hit point is done.
int ApplyHitPoint(int sequence, int point);
void FlyHitPoint(int sequence, int point);
// 0 while the reaction runs, 1 ended, 2 the target was defeated and removed.
int UpdateHitReaction(int target);
// Commands of an animation whose tag has a hit type; the same before a sprite animation's
// current command.
int CountAnimeHits(int slot, int anime);
int CountAnimeHitsPlayed(int spriteAnime, int slot, int anime);

// One frame of a bouncing number at a target position resting rest pixels above it; phase 2 at
// the end of the second arc.
void StepNumberArc(HitPoint& p, int tx, int ty, int rest);
// One frame of a dodging unit's sway: 1 when it has ended (the unit stands again).
int StepDodgeSway(int side, int target);
// The start of a dodge: action state 25, reaction counter and sway 0 (monster or character).
void StartDodgeSway(int side, int target);
// The screen position of a sequence's target.
void GetSequenceTargetPos(int side, int target, int* x, int* y);

}  // namespace kt
