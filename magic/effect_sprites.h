// The effect sprites of the running spell: 128 slots shown as sprite animations 227 and up,
// steered in 24.8 fixed point, the effect banks their animations load into, the hit tests and
// hits of the effect, its power level and its colour ramps.
#pragma once
#include <cstdint>

namespace kt {

constexpr int kEffectSpriteCount = 128;
constexpr int kEffectSpriteAnime = 227;  // + slot
constexpr int kEffectBankCount = 16;
constexpr int kEffectBankSlot = 32;        // + bank: animation data slots 32-47
constexpr int kEffectFirstGraphic = 3712;  // the banks' GraphicTable entries from here
constexpr int kEffectGraphicEnd = 4192;    // the floor's map objects from here
constexpr int kEffectNameMax = 83;
constexpr int kEffectSoundFirst = 5;  // sound slots 5-15 belong to the routine
constexpr int kEffectSoundLast = 15;

struct EffectSpriteRecord {
  uint32_t used;
  int32_t x, y;  // screen pixels x 256
  int32_t z;     // pixels
  int32_t animation;
};

extern EffectSpriteRecord EffectSprite[kEffectSpriteCount];
// GraphicTable entries the banks of this cast have taken.
extern int32_t EffectGraphicCount;
// Hits registered since the start; bit 0 the side of the next number.
extern int32_t MagicHitCounter;

// Loading and slots. LoadEffect answers the parts loaded.
int LoadEffect(int bank, const char* format, ...) __attribute__((format(printf, 2, 3)));
void SetEffectSprite2(int slot, int x, int y, int z, int bank, int animation);
void SetEffectSprite2OnFrame(int frame, int slot, int x, int y, int z, int bank, int animation);
void SetEffectSpriteOnUnit(int slot, int unit, int z, int bank, int animation);
void DeleteEffectSprite(int frame, int slot);
// flags: 1 once then delete, 2 once and hold, 3 loop, 5 once at double speed then delete.
void SetEffectAnimeMode(int slot, int flags);
// 1 when the slot's animation shows its last frame (also once it is gone, or holds a final
// stop, or the phase has waited kEffectWaitFrames frames); option bit 0 then frees the slot, bit 1
// requests the phase.
int WaitEffectAnimeEnd(int slot, int options, int phase);
// The longest a phase waits for an animation's end: an animation that never ends (an endless
// loop of commands of no ticks) does not hold the cast for ever.
constexpr int kEffectWaitFrames = 900;
// A wait past the bound is reported once a slot; freeing all the slots (a cast's end) forgets
// the reports.
void ForgetEffectWaitReports();
int EffectSpriteExists(int slot);
int IsEffectSpriteAlive(int slot);
// Whether any of the slots first-last is alive.
bool AnyEffectSpriteAlive(int first, int last);

// Moving.
void SetEffectPos(int slot, int x, int y);
void SetEffectPos2(int slot, int x, int y, int z);
void GetEffectPos(int slot, int* x, int* y);
void MoveEffectSprite(int slot, int dx, int dy);
void SetEffectMove(int from, int to, int slot, int dx, int dy);
void SetEffectSpritePri(int slot, int pri);
void SetEffectSpriteLayer(int slot, int layer);
// Once a frame after the effect routine: every slot in use shows at its position.
void FlushEffectSprites();

// Phases, positions and hits.
void SetEffectPhase(int phase);
void GetCasterPos(int* x, int* y);
// Walking-party slot (caster kinds 1, 2) or monster index (0, 3) under the sprite, -1 none.
int GetEffectHitUnit(int slot);
// The map attribute under the sprite, 0 when the cell does not stop it.
int GetEffectHitWall(int slot);
void AddMagicHit(int unit);
int GetMagicPowerLevel();
void RampEffectColor(int from, int to, int r0, int g0, int b0, int dr, int dg, int db);

// How every effect routine ends: its sprites freed, the tint neutral, the results requested,
// its sounds freed.
void EndEffectRoutine();

}  // namespace kt
