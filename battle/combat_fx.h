// Combat numbers, hit effects and the combat reset: the sheet of combat labels, the twelve
// hit-effect animations, the number styles and the per-frame drawing of all combat numbers.
#pragma once
#include <cstdint>

#include "engine/bmp.h"
#include "engine/display.h"

namespace kt {

struct HitPoint;

constexpr int kHitEffectCount = 12;
constexpr int kHitEffectSlot = 16;        // + effect
constexpr int kHitEffectGraphic = 4848;   // the effects' graphics, one after the other
constexpr int kHitEffectSprite = 211;     // + n, 16 of them
constexpr int kTopEffectSprite = 578;     // + n, 16 of them
constexpr int kHitEffectSprites = 16;

extern ImageRecord BattleIcons;
extern int32_t HitEffectGraphicCount;

void LoadBattleGraphics();
void FreeBattleGraphics();
void LoadHitEffects();
void FreeHitEffects();
// Empties the hit sequences, the hit targets, the attack's target list, the damage shown and the
// critical and miss flags.
void ResetCombat();
uint32_t GetCombatResetCount();

// Hit effect e (0-11) as sprite animation 211 + n (PlayHitEffectOnTop: 578 + n over everything),
// deleted at its end; effects outside 0-11 show nothing.
void PlayHitEffect(int n, int x, int y, int z, int effect);
// At a hit point; the effect's length in ticks.
int PlayHitPointEffect(int n, const HitPoint* point, int effect);
void PlayHitEffectOnTop(int n, int x, int y, int z, int effect);
// 1 when a sprite animation is gone or finished, or shows an empty data slot (it never steps).
int IsSpriteAnimeDone(int id);

// A number or label: styles 0-3 a number (white, green, purple, blue), 4 the instant-kill
// label, 5 the damage total, 6 experience, 7 gold, 8 the level-up label; -1 the miss mark.
void DrawBattleNumber(Surface* surface, int x, int y, int style, int value);
// Every drawn tactical frame: the numbers of the attack or the technique hits.
void DrawCombatNumbers(Surface* surface);
// The technique overlay's form: totals and rewards, and the level-up marks.
void DrawHitNumbers(Surface* surface);
void DrawSequenceNumbers(Surface* surface, int sequence);
void DrawLevelUpMarks(Surface* surface);

// A one-entry record that nothing reads.
void ClearHitReserve();
void SetHitReserve(int a, int b);

}  // namespace kt
