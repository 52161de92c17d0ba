/*
 * Flies five bolts through one phase machine: RunBolt picks a table row and its kept state by
 * member number and runs one step a frame. Phase 0 gathers, 1 shows the flash and sends the bolt,
 * 2 moves it and looks for a unit, then a wall. A hit turns the bolt's slot into the burst, which
 * phase 4 usually awaits; a miss ends through phase 3. Spell 9 adds phase 99 to let the flash
 * finish first, and spell 3 adds phase 5 to let a sound finish.
 */
#include "magic/spells_projectile.h"

#include "battle/combat_fx.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/display.h"
#include "engine/sound.h"
#include "engine/sprite_anime.h"
#include "game/party.h"
#include "magic/cast_streaks.h"
#include "magic/effect_helpers.h"
#include "magic/effect_sprites.h"
#include "magic/magic_cast.h"
#include "magic/screen_tint.h"

namespace kt {

namespace {

constexpr int kFlashSlot = 0;
constexpr int kBoltSlot = 1;
constexpr int kStep = 16;
constexpr int kLastMove = 24;  // phase frames 0-24 move the bolt
constexpr int kMissEnd = 8;
constexpr int kGatherEnd = 24;
constexpr int kLastStreakFrame = 8;
constexpr int kTopLayer = 255;

struct Rgb8 {
  int r, g, b;
};

// One bolt: its file, streak colours, sounds in slots 5 on and whether the tint base is taken.
struct BoltMember {
  int spell;
  const char* file;
  Rgb8 colourA, colourB;
  // Entry i goes to sound slot 5 + i. Rows with fewer than five leave null pointers, at which the
  // loading loop stops, so no gap is allowed.
  const char* sounds[5];
  bool saveTint;
};

constexpr BoltMember kMembers[5] = {
    {0, "mag0010.msa", {248, 64, 0}, {248, 255, 0}, {"WAV\\104.wav", "WAV\\108.wav", "WAV\\108b.wav", "WAV\\023.wav"}, true},
    {3, "mag0040.msa", {0, 64, 248}, {0, 255, 248}, {"WAV\\104.wav", "WAV\\110.wav", "WAV\\111.wav"}, false},
    {6, "mag0070.msa", {0, 255, 64}, {0, 255, 248}, {"WAV\\104.wav", "WAV\\115.wav", "WAV\\116.wav", "WAV\\066.wav"}, false},
    {9, "mag0100.msa", {64, 64, 0}, {248, 255, 0},
     {"WAV\\104.wav", "WAV\\019.wav", "WAV\\047.wav", "WAV\\082.wav", "WAV\\046.wav"}, true},
    {12, "mag0130.msa", {248, 0, 248}, {248, 128, 248}, {"WAV\\104.wav", "WAV\\119.wav", "WAV\\120.wav"}, true},
};

// The values a routine keeps for the running cast.
struct BoltState {
  int power;
  int x, y;  // the caster's screen position; the bolt's at a wall hit
  int lastHit;
};

BoltState Bolts[5] = {};

using effect_helpers::Once;

// A unit's screen position for the hit flashes: a monster for the party's bolts, a walking
// member's character for the monsters'.
void UnitScreenPos(int unit, int* x, int* y) {
  if (MagicCast.casterKind == kCasterMember || MagicCast.casterKind == kCasterAlly) {
    GetMonsterScreenPos(unit, x, y);
  } else if (unit >= 0 && unit < kFieldSlots && FieldParty[unit].active) {
    // For a slot that is out of range or not active, x and y keep the caller's values, 0 in
    // UnitHit.
    GetCharScreenPos(static_cast<int>(FieldParty[unit].character), x, y);
  }
}

void Gather(const BoltMember& m, BoltState& s) {
  const int frame = MagicCast.frame;
  if (frame == 0) {
    s.power = GetMagicPowerLevel();
    s.lastHit = -1;
    SetCastStreakColours(MakeColor(m.colourA.r, m.colourA.g, m.colourA.b),
                         MakeColor(m.colourB.r, m.colourB.g, m.colourB.b));
    LoadEffect(0, "%s", m.file);
    SetBackBufferMode(2);
    if (m.saveTint) SaveTintBase();
    SetTint(100, 100, 100);
    for (int i = 0; i < 5 && m.sounds[i]; ++i) LoadSoundSlot(5 + i, m.sounds[i]);
    Once(5);
  }
  if (frame <= kLastStreakFrame) SpawnCastParticles();
  // The two-step release of spell 9 is asked for one frame later, and again every frame.
  if (m.spell == 9 ? frame > kGatherEnd : frame == kGatherEnd) SetEffectPhase(1);
}

void Release(const BoltMember& m, BoltState& s) {
  SetEffectSprite2(kFlashSlot, s.x, s.y, 16, 0, 0);
  SetEffectAnimeMode(kFlashSlot, 1);
  if (m.spell == 9) {
    SPR_SetSpriteAnimeLayer(kEffectSpriteAnime + kFlashSlot, kTopLayer);
    Once(6);
    SetEffectPhase(99);
    return;
  }
  // Animation 0 is the flash, 1-3 the bolt at power 0-2 and 4 the burst; spell 0 has a burst for
  // each power, 4-6.
  SetEffectSprite2(kBoltSlot, s.x, s.y, 16, 0, s.power + 1);
  if (m.spell == 0) {
    Once(8);
    PlaySoundSlot(7, 1);
  } else {
    Once(6);
  }
  SetEffectPhase(2);
}

// Spell 9: the bolt leaves once the flash has ended.
void AfterFlash(BoltState& s) {
  if (!WaitEffectAnimeEnd(kFlashSlot, 1, 0)) return;
  SetEffectSprite2(kBoltSlot, s.x, s.y, 16, 0, s.power + 1);
  SPR_SetSpriteAnimeLayer(kEffectSpriteAnime + kBoltSlot, kTopLayer);
  SetEffectPhase(2);
  Once(7);
}

void UnitHit(const BoltMember& m, BoltState& s, int unit, int dx, int dy) {
  const int burst = m.spell == 0 ? s.power + 4 : 4;
  int ux = 0, uy = 0;
  switch (m.spell) {
    case 0:
      FreeEffectSprites(kBoltSlot);
      SetEffectSpriteOnUnit(kBoltSlot, unit, 0, 0, burst);
      AddMagicHit(unit);
      // Slot 7 holds the flight sound that Release started for this spell.
      StopSoundSlot(7);
      Once(6);
      SetEffectPhase(4);
      break;
    case 3:
      FreeEffectSprites(kBoltSlot);
      SetEffectSpriteOnUnit(kBoltSlot, unit, 0, 0, burst);
      SetEffectPhase(4);
      AddMagicHit(unit);
      UnitScreenPos(unit, &ux, &uy);
      PlayHitEffect(0, ux, uy, 0, 6);
      Once(6);
      Once(7);
      break;
    case 6:
      FreeEffectSprites(kBoltSlot);
      SetEffectSpriteOnUnit(kBoltSlot, unit, 0, 0, burst);
      SetEffectPhase(4);
      AddMagicHit(unit);
      Once(7);
      break;
    case 9: {
      int bx = 0, by = 0;
      // Read before the slot is freed. The flash goes by the bolt's next step, not by the unit's
      // own position as for spells 3 and 12.
      GetEffectPos(kBoltSlot, &bx, &by);
      PlayHitEffect(0, (bx >> 8) + dx, (by >> 8) + dy + 48, 0, 8);
      FreeEffectSprites(kBoltSlot);
      SetEffectSpriteOnUnit(kBoltSlot, unit, 0, 0, burst);
      AddMagicHit(unit);
      SetEffectPhase(4);
      Once(8);
      break;
    }
    default:
      FreeEffectSprites(kBoltSlot);
      SetEffectSpriteOnUnit(kBoltSlot, unit, 0, 0, burst);
      UnitScreenPos(unit, &ux, &uy);
      PlayHitEffect(0, ux, uy, 0, 9);
      AddMagicHit(unit);
      SetEffectPhase(4);
      Once(7);
      break;
  }
}

// The burst one step beyond the bolt, 48 pixels lower with z 48 so that it shows at that step.
void WallHit(const BoltMember& m, BoltState& s, int dx, int dy) {
  // Overwrites the caster's position in the state, which RunBolt fetches anew on the next call.
  // Positions come in 1/256 pixel: 81920 becomes 320.
  GetEffectPos(kBoltSlot, &s.x, &s.y);
  s.x >>= 8;
  s.y >>= 8;
  FreeEffectSprites(kBoltSlot);
  SetEffectSprite2(kBoltSlot, s.x + dx, s.y + dy + 48, 48, 0, m.spell == 0 ? s.power + 4 : 4);
  switch (m.spell) {
    case 0:
      StopSoundSlot(7);
      Once(6);
      SetEffectPhase(4);
      break;
    case 3:
      Once(6);
      Once(7);
      // Spell 3 leaves by the miss phase here, so a wall burst gets 8 frames and its animation is
      // not awaited.
      SetEffectPhase(3);
      break;
    case 6:
      SetEffectPhase(4);
      Once(8);
      break;
    case 9:
      SetEffectAnimeMode(kBoltSlot, 1);
      SPR_SetSpriteAnimeLayer(kEffectSpriteAnime + kBoltSlot, kTopLayer);
      SetEffectPhase(4);
      Once(9);
      break;
    default:
      SetEffectPhase(4);
      Once(7);
      break;
  }
}

void Flight(const BoltMember& m, BoltState& s) {
  // Brings a facing outside 0-7 into range, negative ones too: -1 gives 7 and 9 gives 1, so the
  // direction tables are not overrun.
  const int facing = ((MagicCast.casterFacing % 8) + 8) % 8;
  const int dx = kDirDx[facing] * kStep, dy = kDirDy[facing] * kStep;
  SetEffectMove(0, kLastMove, kBoltSlot, dx, dy);
  s.lastHit = GetEffectHitUnit(kBoltSlot);
  // The move for this frame has been made, so both tests come after it. The unit is asked first:
  // when a unit and a wall are both met, the unit takes the hit.
  if (s.lastHit >= 0) {
    UnitHit(m, s, s.lastHit, dx, dy);
  } else if (GetEffectHitWall(kBoltSlot) != 0) {
    WallHit(m, s, dx, dy);
  } else if (MagicCast.frame > kLastMove) {
    // A bolt that met nothing has made 25 steps, in frames 0-24, and goes at frame 25.
    FreeEffectSprites(kBoltSlot);
    SetEffectPhase(3);
  }
}

void RunBolt(int member) {
  const BoltMember& m = kMembers[member];
  BoltState& s = Bolts[member];
  // Fetched every frame, so flash and bolt start where the caster stands at release.
  GetCasterPos(&s.x, &s.y);
  switch (MagicCast.phase) {
    case 0: Gather(m, s); break;
    case 1:
      Release(m, s);
      if (m.spell == 9) AfterFlash(s);
      break;
    case 99: AfterFlash(s); break;
    case 2: Flight(m, s); break;
    case 3:
      if (MagicCast.frame >= kMissEnd) EndEffectRoutine();
      break;
    case 4:
      if (m.spell == 3) {
        // Spell 3 does not end here; phase 5 does that once sound slot 7, started with the burst,
        // is silent.
        WaitEffectAnimeEnd(kBoltSlot, 3, 5);
      } else if (WaitEffectAnimeEnd(kBoltSlot, 0, 0)) {
        EndEffectRoutine();
      }
      break;
    case 5:
      if (!IsSoundSlotPlaying(7)) EndEffectRoutine();
      break;
    default: break;
  }
}

}  // namespace

void MagicEffect0010() { RunBolt(0); }
void MagicEffect0040() { RunBolt(1); }
void MagicEffect0070() { RunBolt(2); }
void MagicEffect0100() { RunBolt(3); }
void MagicEffect0130() { RunBolt(4); }

}  // namespace kt
