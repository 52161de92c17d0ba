/*
 * Runs two families of battle techniques frame by frame, each as a small state machine over the
 * phase and frame counters in PartyTechState. Phase 0 prepares tint, grid and scratch state, phase
 * 1 shows the effect and deals the damage, and phase 2 brings the tint back and marks the
 * technique done. RunAreaTech pairs a visual (falling particles, a whirl or impacts) with a
 * separate damage timer, and Area.done tells when the visual and the popups let phase 1 end.
 * RunTechKind5 works on the scanned grid of units and keeps its progress in Grid. The particle
 * pool is held from phase 0 until EndArea.
 */
#include "techniques/area_techs.h"

#include <cstdlib>

#include "battle/damage.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/popups.h"
#include "engine/anime.h"
#include "engine/blit.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/sound_wrappers.h"
#include "game/status.h"
#include "magic/cast_target.h"
#include "magic/effect_sprites.h"
#include "magic/magic_data.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_renderer.h"
#include "maps/map_file.h"
#include "platform/system.h"
#include "techniques/party_tech.h"
#include "techniques/support_techs.h"
#include "techniques/tech_effects.h"
#include "techniques/tech_visuals.h"

namespace kt {

AreaParticleRecord* AreaParticles = nullptr;
int AreaParticleCapacity = 0;

namespace {

constexpr int kFirstSprite = 227;
constexpr int kWhirlSlots = 32;
constexpr int kImpactDraws = 64;
constexpr int kGridCells = kTargetGridColumns * kTargetGridRows;
constexpr int kProjectileSprite = 291;

PartyTechStateRecord& S() { return PartyTechState; }

// Scratch state of the running area technique, zeroed in phase 0. The visual raises done, and
// living particles or open popups clear it again. The arrays belong to Whirl, where a spin of 0
// marks a slot that was not used yet.
struct AreaState {
  int nextTarget, paceAccumulator, hitTwiceFlip, done, hitCount;
  uint32_t angle[kWhirlSlots];
  int spin[kWhirlSlots], radius[kWhirlSlots];
} Area;

// mark has two meanings: Sparks flags grid cells already shown, while Projectiles flags target
// entries whose projectile is still in flight.
struct GridState {
  int gridCount, shown;
  uint8_t wobble;
  int mark[kGridCells];
} Grid;

int R(int n) { return platform::RandomMod(n); }
void Tint(int r, int g, int b) { SetScreenTint(r, g, b); }
// Angles have 256 steps to the circle. The index reaches 255 + 64 = 319, so SineTable must run a
// quarter turn past one full period.
int Cos(int a) { return SineTable[(a & 255) + 64]; }
int Sin(int a) { return SineTable[a & 255]; }

// Timing row of one technique: hits start at frame from, period frames cover one hit per target,
// and defeats are enabled at defeatsFrom. A negative from switches PaceHits off, as for 81, which
// GridHit serves.
struct Pacing {
  int tech, from, period, effect, defeatsFrom;
};
constexpr Pacing kPacing[] = {{63, 49, 64, 6, 120}, {82, 49, 64, 6, 120}, {80, 33, 24, 7, 104},
                              {83, 49, 48, 7, 104}, {84, 33, 64, 9, 104}, {85, 33, 64, 9, 104},
                              {81, -1, 0, 5, 120}};

const Pacing* PacingOf(int t) {
  for (const Pacing& p : kPacing)
    if (p.tech == t) return &p;
  return nullptr;
}

int RosterSlotOfActor() { return FindRosterSlot(S().actor); }

int Damage(int t, int m) {
  switch (t) {
    case 63: return CalcTechMagicDamage(0, RosterSlotOfActor(), 5, m);
    case 82: return CalcDamage(0, S().actor, m, 2);
    // Scales each hit to 25 to 59 percent, because PaceHits strikes every target of 80 twice.
    case 80: return CalcDamage(0, S().actor, m, 7) * (25 + R(35)) / 100;
    case 83: return CalcDamage(0, S().actor, m, 3);
    case 84: return CalcTechMagicDamage(0, RosterSlotOfActor(), 8, m);
    case 85: return CalcTechMagicDamage(0, RosterSlotOfActor(), 9, m);
    case 81: return CalcTechMagicDamage(0, RosterSlotOfActor(), 2, m);
    default: return 0;
  }
}

// Counts its own calls in routineCounter, which phase 0 sets back to 0. The counter runs on across
// phases, so the cues at 10 and 100 do not depend on phase changes.
void Sounds() {
  const int t = S().techId, c = S().routineCounter;
  if (c == 10) {
    switch (t) {
      case 63: case 82: PlaySe("112"); break;
      case 80: case 83: PlaySe("164"); break;
      case 81: PlaySeChannel(15, "108", 1); PlaySeChannel(14, "085", 1); break;
      case 84: PlaySeChannel(15, "165", 1); PlaySeChannel(14, "082", 1); break;
      case 85: PlaySeChannel(15, "120", 1); break;
      default: break;
    }
  }
  if (c == 100) {
    StopSeChannel(15);
    StopSeChannel(14);
  }
  if (t == 85 && S().phase == 1 && S().phaseFrame == 80) StopSeChannel(15);
  ++S().routineCounter;
}

// Fades over 16 frames, the dimmed channels from 100 to 70 and the raised ones from 100 to 115,
// then leaves the tint alone.
void PhaseOneTint(int t, int f) {
  if (f >= 16) return;
  switch (t) {
    case 63: case 82: Tint(100 - 2 * f, 100 - 2 * f, 100 + f); break;
    case 80: case 83: Tint(100 - 2 * f, 100 + f, 100 - 2 * f); break;
    case 84: case 85: Tint(100 + f, 100 - 2 * f, 100 + f); break;
    case 81: Tint(100 + f, 100 - 2 * f, 100 - 2 * f); break;
    default: break;
  }
}

// Starts at 68 and 116, the values that PhaseOneTint would reach at frame 16, and runs back
// towards 100. EndArea sets the exact 100.
void PhaseTwoTint(int t, int f) {
  if (f >= 16) return;
  switch (t) {
    case 63: case 82: Tint(68 + 2 * f, 68 + 2 * f, 116 - f); break;
    case 80: case 83: Tint(68 + 2 * f, 116 - f, 68 + 2 * f); break;
    case 81: Tint(116 - f, 68 + 2 * f, 68 + 2 * f); break;
    case 85: Tint(116 - f, 68 + 2 * f, 116 - f); break;
    default: break;  // 84 keeps its tint
  }
}

int TargetMonster(int i) {
  if (i < 0 || i >= S().targetCount || i >= kMaxTechTargets || S().targetKind[i] != kTechTargetMonster) return -1;
  const int m = S().targetIndex[i];
  return m >= 0 && m < kMonsterCount ? m : -1;
}

// Spreads the hits evenly by adding the target count every frame and hitting whenever a full
// period has gathered. With 4 targets and a period of 64 the sum grows by 4, so technique 63 hits
// at frames 64, 80, 96 and 112.
void PaceHits(int t, int f) {
  const Pacing* p = PacingOf(t);
  if (!p || p->from < 0 || f < p->from) return;
  AreaState& a = Area;
  const int count = S().targetCount;
  if (a.nextTarget >= count) return;
  a.paceAccumulator += count;
  if (a.paceAccumulator <= p->period - 1) return;
  a.paceAccumulator -= p->period;
  const int m = TargetMonster(a.nextTarget);
  // A monster that is no longer active still uses up its turn, so the rhythm of the others stays
  // the same.
  if (m >= 0 && Monsters[m].active) {
    DamageMonster(m, -1, -1, 0, p->effect, Damage(t, m));
    SetPopupActive(1);
    ++a.hitCount;
  }
  // The flip keeps nextTarget in place after the first hit and lets it advance after the second.
  if (t == 80) {
    a.hitTwiceFlip ^= 1;
    if (a.hitTwiceFlip) return;
  }
  ++a.nextTarget;
}

// Particles below the ground die (81: with an impact where they fell); any living one keeps
// the technique waiting.
void SettleParticles(int t) {
  // Assume that all have landed; one living particle below takes it back.
  Area.done = 1;
  for (int i = 0; i < AreaParticleCapacity; ++i) {
    AreaParticleRecord& p = AreaParticles[i];
    if (!p.used) continue;
    if (p.z < 0) {
      if (t == 81) {
        // Technique 81 uses particle indices below 40, thus sprites 227 to 266, so the impacts
        // from 267 on do not collide with them.
        SPR_SetSpriteAnime2(267 + i, p.x, p.y, 0, kTechTargetSlot, 1);
        SPR_SetSpriteAnimeLayer(267 + i, 255);
        SPR_SetSpriteAnimeFlags(267 + i, kEndDelete);
      }
      KillAreaParticle(i);
      continue;
    }
    Area.done = 0;
  }
}

void Rain(int t, int f) {
  if (f >= 9 && f <= 119) {
    if (t == 81) {
      // Steps of 3 modulo 40 visit all 40 indices before one repeats. A drop falls from 480 at 32
      // a frame and dies 16 frames after its spawn, so its index is free again in time.
      const int i = (3 * f) % 40;
      const int x = 64 + R(1056);
      const int y = R(480);
      SpawnAreaParticle(i, x, y, 480, 1, 0);
      SetAreaParticleVelocity(i, 7, -32, 0, -32);
    } else {
      for (int k = 0; k < 3; ++k) {
        // Three consecutive indices a frame go round the pool of 80 in about 27 frames, longer
        // than the 16 a particle lives.
        const int i = (3 * f + k) % kAreaParticleCount;
        const int x = 64 + R(1056);
        const int anime = R(3) + (t == 63 ? 1 : 0);
        SpawnAreaParticle(i, x, 480, 480, 1, anime);
        SetAreaParticleVelocity(i, 7, -32, 0, -32);
      }
    }
  }
  if (f >= 9) SettleParticles(t);
}

// 81: from f = 91 the first filled cell, row by row, each frame.
void GridHit(int f) {
  if (f < 91) return;
  for (int r = 0; r < kTargetGridRows; ++r)
    for (int c = 0; c < kTargetGridColumns; ++c) {
      const int v = GetTargetGridCell(c, r);
      if (!v) continue;
      // Cells hold the monster index plus one, and 0 means empty.
      const int m = v - 1;
      if (m >= 0 && m < kMonsterCount && Monsters[m].active) {
        int x = 0, y = 0;
        GetMonsterScreenPos(m, &x, &y);
        DamageMonster(m, x, y, 0, 5, Damage(81, m));
        SetPopupActive(1);
      }
      // Cleared even when the monster is gone, otherwise the scan would stop at this cell again in
      // the next frame.
      ClearTargetGridCell(c, r);
      ++Area.hitCount;
      return;
    }
}

void Whirl(int t, int f) {
  const int slots = t == 80 ? 32 : 16;
  AreaState& a = Area;
  if (f >= 8)
    for (int s = 0; s < slots; ++s) {
      // A slot with a spin was used before and is not filled again. Each free slot has one chance
      // in four, and the break allows one new sprite a frame at most.
      if (EffectSpriteExists(s) || a.spin[s] != 0) continue;
      if (R(4) != 0) continue;
      a.radius[s] = 80 + R(240);
      a.angle[s] = static_cast<uint32_t>(R(256));
      a.spin[s] = 8 + R(8);
      SPR_SetSpriteAnime(kFirstSprite + s, 320, 240, kTechTargetSlot, 0);
      SPR_SetSpriteAnimeFlags(kFirstSprite + s, kEndLoop);
      SPR_SetSpriteAnimeLayer(kFirstSprite + s, 255);
      break;
    }
  for (int s = 0; s < slots; ++s) {
    if (!EffectSpriteExists(s)) continue;
    // A spin of 8 to 15 makes a full turn in 32 to about 17 frames.
    a.angle[s] = (a.angle[s] + static_cast<uint32_t>(a.spin[s])) % 256;
    const int ang = static_cast<int>(a.angle[s]);
    const int x = 320 - a.radius[s] * Cos(ang) / 4096, y = 240 - a.radius[s] * Sin(ang) / 4096;
    SPR_ChangeSpriteAnime2(kFirstSprite + s, x, y, 0, t == 80 ? (ang / 32 + 4) % 8 : 0);
    // From frame 81 the circles widen by 16 a frame, which drives the sprites outwards.
    if (f >= 81) a.radius[s] += 16;
  }
  a.done = 1;
}

// Impacts on random screen steps whose tile is no wall; a bound of draws, then none this frame.
void Impacts(int f) {
  Area.done = 1;
  if (f % 3 != 0 || f >= 80) return;
  // The bound keeps the frame from hanging where the whole view is wall.
  for (int tries = 0; tries < kImpactDraws; ++tries) {
    const int x = 320 + 64 * (R(11) - 5);
    const int y = 240 + 64 * (R(9) - 4);
    int tx = 0, ty = 0;
    ScreenToTile(x, y, &tx, &ty);
    if (GetMapWallAttr(tx, ty) != 0) continue;
    // Frames 0 to 78 in steps of 3 give the ids 227 to 253, so no impact replaces an earlier one.
    const int id = kFirstSprite + (f / 3) % 32;
    SPR_SetSpriteAnime(id, x, y, kTechTargetSlot, 0);
    SPR_SetSpriteAnimeLayer(id, 255);
    SPR_SetSpriteAnimeFlags(id, kEndDelete);
    return;
  }
  ErrorPrint("technique %d: no free step for an impact in %d draws\n", S().techId, kImpactDraws);
}

void EndArea() {
  PartyTechStateRecord& s = S();
  s.state = kTechDone;
  s.step = 0;
  ApplyTechEffect();
  SPR_DeleteSpriteAnime(228);
  SPR_FreeMsa(kTechTargetSlot, 1);
  Tint(100, 100, 100);
  FreeAreaParticles();
  Area.done = 0;
}

// Grid values 1 to 3 stand for field party slot v - 1, values from 4 on for monster v - 4. A
// member who is not active leaves the position at 0, 0.
void ShowOverUnit(int id, int v) {
  int x = 0, y = 0;
  if (v < 4) {
    if (v - 1 >= 0 && v - 1 < kFieldSlots && FieldParty[v - 1].active)
      GetCharScreenPos(static_cast<int>(FieldParty[v - 1].character), &x, &y);
  } else {
    GetMonsterScreenPos(v - 4, &x, &y);
  }
  SPR_SetSpriteAnime(id, x, y, kTechTargetSlot, 0);
  SPR_SetSpriteAnimeLayer(id, 255);
  SPR_SetSpriteAnimeFlags(id, kEndDelete);
}

void Sparks(int f) {
  GridState& g = Grid;
  if (g.shown < g.gridCount && f % 3 != 0) {
    int cell = R(kGridCells);
    // Probes onwards from a random cell with wrap-around, so a filled, unmarked cell is found in
    // one pass if there is one.
    for (int n = 0; n < kGridCells; ++n, cell = (cell + 1) % kGridCells) {
      if (g.mark[cell] || !TargetGrid[cell]) continue;
      g.mark[cell] = 1;
      if (kFirstSprite + g.shown <= kTechSpriteLast) ShowOverUnit(kFirstSprite + g.shown, TargetGrid[cell]);
      PlaySe("018");
      ++g.shown;
      break;
    }
  }
  if (g.shown < g.gridCount) return;
  // Wait until the last spark has played out before the status is cleared.
  for (int i = 0; i < g.shown; ++i)
    if (kFirstSprite + i <= kTechSpriteLast && !IsTechAnimeDone(kFirstSprite + i)) return;
  GoToTechPhase(2);
  // Clears the status of every present roster character and every active monster, not just of the
  // units that got a spark.
  for (int c = 0; c < kRosterSlots; ++c)
    if (CharacterTable[c].present) ClearAllStatus(kWhoCharacter, c);
  for (int m = 0; m < kMonsterCount; ++m)
    if (Monsters[m].active) ClearAllStatus(kWhoMonster, m);
}

void Projectiles(int f) {
  PartyTechStateRecord& s = S();
  GridState& g = Grid;
  if (f == 16) {
    // The target list is rebuilt from the grid with one entry per monster cell, so that entry i,
    // mark[i] and sprite 291 + i belong together.
    ClearTechTargets();
    for (int cell = 0; cell < kGridCells; ++cell) {
      const int v = TargetGrid[cell];
      if (v < 4) continue;
      if (s.targetCount >= kMaxTechTargets) {
        ErrorPrint("technique %d: more than %d monster cells, the rest get no projectile\n", s.techId, kMaxTechTargets);
        break;
      }
      const int i = s.targetCount;
      AddTechTarget(kTechTargetMonster, v - 4);
      SPR_SetSpriteAnime(kProjectileSprite + i, 320, 240, kTechTargetSlot, 0);
      g.mark[i] = 1;
    }
  }
  if (f < 16) return;
  int ax = 0, ay = 0;
  GetCharScreenPos(s.actor, &ax, &ay);
  bool flying = false;
  for (int i = 0; i < s.targetCount && i < kMaxTechTargets; ++i) {
    if (!g.mark[i]) continue;
    const int m = s.targetIndex[i];
    int mx = 0, my = 0;
    GetMonsterScreenPos(m, &mx, &my);
    const int a = GetDirection256(ax, ay, mx, my);
    // The distance grows by 8 pixels a frame from frame 16 on: at frame 26 it is (52 - 32) * 4 =
    // 80. The last bit is cleared to keep the offset even.
    int x = ax + (((2 * f - 32) * Cos(a) >> 10) & ~1);
    int y = ay + (((2 * f - 32) * Sin(a) >> 10) & ~1);
    if (x < mx - 16 || x > mx + 16 || y < my - 16 || y > my + 16) {
      // The swing of up to 12 pixels is added after the arrival test, so it moves the picture
      // without changing when the projectile hits.
      const int w = 12 * Sin(g.wobble) >> 12;
      if (a == 64 || a == 192)
        x += w;
      else
        y += w;
      SPR_SetSpriteAnimePos(kProjectileSprite + i, x, y, 0);
      flying = true;
      continue;
    }
    g.mark[i] = 0;
    SPR_DeleteSpriteAnime(kProjectileSprite + i);
    // Draws 0 to 50 strike with an amount of 0; the other 49 in 100 apply the technique's effect
    // instead.
    if (R(100) < 51)
      DamageMonster(m, mx, my, 4, 1, 0);
    else
      ApplyTechEffectOnTarget(3 + m);
  }
  g.wobble = static_cast<uint8_t>(g.wobble + 12);
  // Without targets nothing flies, so the phase is held until frame 32 has passed.
  if (s.targetCount == 0 ? f > 32 : !flying) GoToTechPhase(2);
}

}  // namespace

// Drops a pool still held before taking a new one. calloc leaves every entry unused, and a failed
// allocation gives capacity 0, which turns the other particle calls into no-ops.
void AllocAreaParticles(int n) {
  FreeAreaParticles();
  if (n <= 0) return;
  AreaParticles = static_cast<AreaParticleRecord*>(std::calloc(static_cast<size_t>(n), sizeof(AreaParticleRecord)));
  AreaParticleCapacity = AreaParticles ? n : 0;
}

void FreeAreaParticles() {
  std::free(AreaParticles);
  AreaParticles = nullptr;
  AreaParticleCapacity = 0;
}

// Does nothing when the index is out of range or its particle still lives. Velocity starts at 0,
// so SetAreaParticleVelocity has to follow for it to move.
void SpawnAreaParticle(int i, int x, int y, int z, int slot, int anime) {
  if (i < 0 || i >= AreaParticleCapacity || AreaParticles[i].used) return;
  AreaParticleRecord& p = AreaParticles[i];
  p = {};
  p.used = 1;
  p.x = static_cast<int16_t>(x);
  p.y = static_cast<int16_t>(y);
  p.z = static_cast<int16_t>(z);
  p.slot = slot;
  p.anime = anime;
  p.birthFrame = S().phaseFrame;
  SPR_SetSpriteAnime2(kFirstSprite + i, x, y, z, slot + 32, anime);
  SPR_SetSpriteAnimeLayer(kFirstSprite + i, 255);
}

void KillAreaParticle(int i) {
  if (i < 0 || i >= AreaParticleCapacity) return;
  AreaParticles[i].used = 0;
  SPR_DeleteSpriteAnime(kFirstSprite + i);
}

// Mask bits 1, 2 and 4 select vx, vy and vz; a mask of 5 changes vx and vz and keeps vy.
void SetAreaParticleVelocity(int i, int mask, int vx, int vy, int vz) {
  if (i < 0 || i >= AreaParticleCapacity || !AreaParticles[i].used) return;
  AreaParticleRecord& p = AreaParticles[i];
  if (mask & 1) p.vx = static_cast<int16_t>(vx);
  if (mask & 2) p.vy = static_cast<int16_t>(vy);
  if (mask & 4) p.vz = static_cast<int16_t>(vz);
}

// Leaves the outputs untouched for an index outside the pool, so callers should preset them.
void GetAreaParticlePos(int i, int* x, int* y, int* z) {
  if (i < 0 || i >= AreaParticleCapacity) return;
  const AreaParticleRecord& p = AreaParticles[i];
  if (x) *x = p.x;
  if (y) *y = p.y;
  if (z) *z = p.z;
}

void StepAreaParticles() {
  for (int i = 0; i < AreaParticleCapacity; ++i) {
    AreaParticleRecord& p = AreaParticles[i];
    if (!p.used) continue;
    p.x = static_cast<int16_t>(p.x + p.vx);
    p.y = static_cast<int16_t>(p.y + p.vy);
    p.z = static_cast<int16_t>(p.z + p.vz);
    SPR_ChangeSpriteAnime2(kFirstSprite + i, p.x, p.y, p.z, p.anime);
  }
}

void RunAreaTech() {
  PartyTechStateRecord& s = S();
  Sounds();
  const int t = s.techId, f = s.phaseFrame;
  switch (s.phase) {
    case 0: {
      s.routineCounter = 0;
      AllocAreaParticles(kAreaParticleCount);
      SaveScreenTintBase();
      Tint(100, 100, 100);
      const int slot = TechActorSlot();
      if (slot >= 0) SPR_SetSpriteAnimeFlags(slot, kEndHold);
      if (const CharacterRecord* a = FindCharacter(s.actor)) ScanTargetGrid(1, a->x, a->y);
      Area = {};
      GoToTechPhase(1);
      break;
    }
    case 1: {
      if (f == 0) ResetDefeats();
      PhaseOneTint(t, f);
      switch (t) {
        case 63: case 82: Rain(t, f); break;
        case 81:
          Rain(t, f);
          GridHit(f);
          break;
        case 80: case 83: Whirl(t, f); break;
        case 84: case 85: Impacts(f); break;
        default:
          if (f == 0) ErrorPrint("technique %d has no area visuals: it ends\n", t);
          Area.done = 1;
          break;
      }
      PaceHits(t, f);
      if (const Pacing* p = PacingOf(t))
        if (f == p->defeatsFrom) EnableDefeats(1);
      // Has to come after the visual, which may just have raised done, and before the phase test
      // below.
      if (!ArePopupsFinished()) Area.done = 0;
      StepAreaParticles();
      if (f > 120 && Area.done) GoToTechPhase(2);
      break;
    }
    case 2:
      // Also covers a technique without a pacing row, whose defeats were not enabled in phase 1.
      if (f == 0) EnableDefeats(1);
      PhaseTwoTint(t, f);
      if (f > 15) EndArea();
      break;
    default: break;
  }
}

// Runs techniques 23, 67 and 68. The effects are applied within phase 1 by Sparks or Projectiles,
// so the end only restores tint, layer and sprites.
void RunTechKind5() {
  PartyTechStateRecord& s = S();
  TakeTechSubStep();
  if (s.routineCounter == 10) {
    if (s.techId == 23) PlaySe("018");
    if (s.techId == 67 || s.techId == 68) PlaySe("122");
  }
  ++s.routineCounter;
  const int t = s.techId, f = s.phaseFrame;
  switch (s.phase) {
    case 0: {
      s.routineCounter = 0;
      ResetDefeats();
      SaveScreenTintBase();
      Tint(100, 100, 100);
      const int slot = TechActorSlot();
      if (slot >= 0) {
        SPR_SetSpriteAnimeFlags(slot, kEndHold);
        SPR_SetSpriteAnimeLayer(slot, 255);
      }
      Grid = {};
      // Must follow the reset of Grid. Without an actor the count stays 0 and Sparks ends in its
      // first frame.
      if (const CharacterRecord* a = FindCharacter(s.actor)) Grid.gridCount = ScanTargetGrid(2, a->x, a->y);
      GoToTechPhase(1);
      break;
    }
    case 1:
      if (f < 16) Tint(100 - 2 * f, 100 - 2 * f, 100 - 2 * f);
      if (t == 23) {
        Sparks(f);
      } else if (t == 67 || t == 68) {
        Projectiles(f);
      } else {
        if (f == 0) ErrorPrint("technique %d of kind 5 has no case: it ends\n", t);
        GoToTechPhase(2);
      }
      break;
    case 2:
      if (f < 16) {
        Tint(68 + 2 * f, 68 + 2 * f, 68 + 2 * f);
        break;
      }
      s.state = kTechDone;
      s.step = 0;
      SPR_DeleteSpriteAnime(228);
      SPR_FreeMsa(kTechTargetSlot, 1);
      Tint(100, 100, 100);
      if (TechActorSlot() >= 0) SPR_SetSpriteAnimeLayer(TechActorSlot(), 128);
      s.routineCounter = 0;
      break;
    default: break;
  }
}

}  // namespace kt
