/*
 * Plays the long cut-in techniques as seven phases: a rush out of the dungeon view, an arc around
 * the targets, a short approach, the technique's own sequence, the fade of the picture, the return
 * and the closing tint. RunSpecialSequence picks the phase, and phase 3 hands over to one
 * RunSequence function until that calls EndSequence. Positions live in CutInSequence and pass from
 * one phase to the next, so every phase must leave the actor and the targets where the next one
 * expects them. A boss battle has one fixed monster position, and most steps therefore skip the
 * separate target sprites.
 */
#include "techniques/cut_in_sequences.h"

#include <algorithm>

#include "battle/damage.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/popups.h"
#include "battle/tactical_frame.h"
#include "engine/blit.h"
#include "engine/sprite_anime.h"
#include "game/characters.h"
#include "game/sound_wrappers.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_renderer.h"
#include "platform/system.h"
#include "techniques/cut_ins.h"
#include "techniques/party_tech.h"
#include "techniques/support_techs.h"
#include "techniques/tech_visuals.h"

namespace kt {

CutInSequenceRecord CutInSequence = {};

namespace {

constexpr int kFirstSprite = 228;
constexpr int kBossX = 160, kBossY = 272;

PartyTechStateRecord& S() { return PartyTechState; }
CutInSequenceRecord& Q() { return CutInSequence; }

bool Boss() { return IsBossBattle() != 0; }

int Cos(int a) { return SineTable[(a & 255) + 64]; }
int Sin(int a) { return SineTable[a & 255]; }
int Draw(int n) { return platform::RandomMod(n); }

CharacterRecord* Actor() { return FindCharacter(S().actor); }

void SetActorAction(int action) {
  if (CharacterRecord* a = Actor()) a->action = static_cast<int16_t>(action);
}

// Data slot with the body pictures of the actor, used for trails; -1 when the actor has no slot.
int BodySlot() {
  const int slot = TechActorSlot();
  return slot >= 0 ? 2 * slot : -1;
}

// The bounds on kindSlot keep a monster without loaded kind data from yielding a slot number; it
// gets -1.
int MonsterBodySlot(int m) {
  return m >= 0 && Monsters[m].kindSlot >= 0 && Monsters[m].kindSlot < kKindSlotCount ? 2 * Monsters[m].kindSlot + kKindBodyData : -1;
}

// Entry i in use with a monster that is still active.
bool Live(int i) {
  const SequenceTargetRecord& t = Q().targets[i];
  return t.active && t.monster >= 0 && t.monster < kMonsterCount && Monsters[t.monster].active;
}

// A boss has a single sprite animation, so the target entries are not visited in that case.
void SetLayers(int layer) {
  const int slot = TechActorSlot();
  if (slot >= 0) SPR_SetSpriteAnimeLayer(slot, layer);
  if (Boss()) {
    SPR_SetSpriteAnimeLayer(kMonsterSpriteAnime, layer);
    return;
  }
  for (const SequenceTargetRecord& t : Q().targets)
    if (t.active) SPR_SetSpriteAnimeLayer(kMonsterSpriteAnime + t.monster, layer);
}

// The actor's opening of a sequence: its forced animation, action state 24, its end action.
void Arm(int forced, int flags) {
  S().forcedActorAnime = forced;
  SetActorAction(24);
  const int slot = TechActorSlot();
  if (slot >= 0) SPR_SetSpriteAnimeFlags(slot, flags);
}

// Takes a target entry, not a monster index. In a boss battle the damage is shown at the fixed
// boss position whatever the entry holds.
void Hit(int i, int amount, int effect) {
  const SequenceTargetRecord& t = Q().targets[i];
  if (!t.active) return;
  DamageMonster(t.monster, Boss() ? kBossX : t.x, Boss() ? kBossY : t.y, 0, effect, amount);
}

int Weapon(int m, int element) { return CalcDamage(0, S().actor, m, element); }

// The sub-steps are reset before the phase changes, so that the next routine using them starts
// from the beginning.
void EndSequence() {
  ResetTechSubStep();
  GoToTechPhase(4);
}

// Common tail of the sequences that count with cutInFrames. Trails step after the frame's new
// positions were set, and the counter rises last, so a sequence sees one value throughout its
// frame.
void Finish() {
  StepTrails();
  PlaceSequenceSprites(1);
  ++S().cutInFrames;
}

// A sprite animation showing animation 1 of the actor's technique file, defined afresh.
void ShowEffect(int id, int x, int y, int layer, int flags) {
  const int techSlot = TechAnimeSlot();
  SPR_DeleteSpriteAnime(id);
  // Without a technique file nothing is shown, but the old animation under this id is already
  // gone.
  if (techSlot < 0) return;
  SPR_SetSpriteAnime(id, x, y, techSlot, 1);
  SPR_SetSpriteAnimeLayer(id, layer);
  SPR_SetSpriteAnimeFlags(id, flags);
}

void StartTrailOn(int t, int first, int x, int y, int length, int colour) {
  StartTrail(t, first, x, y, TechAnimeSlot(), 1);
  SetTrailLength(t, length);
  SetTrailColour(t, colour);
}

// ---------------------------------------------------------------- projectiles

void ResetProjectiles(int count) {
  CutInSequenceRecord& q = Q();
  q.projectileCount = count;
  q.shots = q.launched = 0;
  q.framesSinceHit = 0;
  q.lastTagCommand = -1;
  for (int i = 0; i < kSequenceProjectiles; ++i) {
    SequenceProjectileRecord& p = q.projectiles[i];
    q.sprite[i] = kFirstSprite + i;
    q.trail[i] = -1;
    p = {};
    p.x = static_cast<int16_t>(q.x - 24);
    p.y = static_cast<int16_t>(q.y - 16);
  }
}

void EndProjectile(int i) {
  CutInSequenceRecord& q = Q();
  q.projectiles[i].active = 0;
  SPR_DeleteSpriteAnime(q.sprite[i]);
  StopTrail(q.trail[i]);
}

// Projectile i aimed at target entry t, shown as sprite animation id and followed by a trail.
void Launch(int i, int t, int id, int trail, int spread) {
  CutInSequenceRecord& q = Q();
  SequenceProjectileRecord& p = q.projectiles[i];
  const SequenceTargetRecord& g = q.targets[t];
  p.active = 1;
  p.hit = 0;
  p.target = static_cast<uint8_t>(t);
  p.x = static_cast<int16_t>(q.x - 24);
  p.y = static_cast<int16_t>(q.y - 16);
  // A spread of 5 gives -2 to 2 angle steps, any other value 0 or 1.
  const int jitter = spread == 5 ? Draw(5) - 2 : Draw(2);
  // Aims 16 above the target's point, the middle of the box that Reached tests. The cast wraps the
  // sum, so 255 + 2 becomes 1.
  p.angle = static_cast<uint8_t>(GetDirection256(p.x, p.y, g.x, g.y - 16) + jitter);
  q.sprite[i] = id;
  q.trail[i] = trail;
  ShowEffect(id, p.x, p.y, 200, kEndLoop);
}

// The box is 64 wide and 64 high. A flight step of 24 is shorter than that, so a projectile
// heading straight for the target cannot jump over it.
bool Reached(const SequenceProjectileRecord& p) {
  const SequenceTargetRecord& g = Q().targets[p.target];
  return p.x > g.x - 32 && p.x < g.x + 32 && p.y > g.y - 48 && p.y < g.y + 16;
}

// Moves projectile i one frame; answers 1 when it reached its target (and is spent), 0 else.
int Fly(int i) {
  CutInSequenceRecord& q = Q();
  SequenceProjectileRecord& p = q.projectiles[i];
  if (!p.active) return 0;
  // Angle 128 points straight left and moves x by -24 a frame, which is the way from the actor to
  // the targets.
  p.x = static_cast<int16_t>(p.x + 24 * Cos(p.angle) / 4096);
  p.y = static_cast<int16_t>(p.y + 24 * Sin(p.angle) / 4096);
  SPR_SetSpriteAnimePos(q.sprite[i], p.x, p.y, 0);
  SetTrailParams(q.trail[i], 3, p.x, p.y, 0, 0);
  // Leaving the view on the left ends the projectile as a miss. The test comes before Reached, so
  // nothing is hit at a negative x.
  if (p.x < 0) {
    EndProjectile(i);
    return 0;
  }
  if (!Reached(p)) return 0;
  p.hit = 1;
  EndProjectile(i);
  return 1;
}

// Stays silent while the count is 0. The count is passed by address, so PlayHitCountSound can
// change it and thereby affect later hits in the same frame.
void HitSound() {
  CutInSequenceRecord& q = Q();
  if (q.framesSinceHit != 0) PlayHitCountSound(&q.framesSinceHit);
}

void Hit97(int p) {
  const CutInSequenceRecord& q = Q();
  const SequenceProjectileRecord& r = q.projectiles[p];
  HitSound();
  // The division by 10 comes first and rounds down: a weapon damage of 237 gives 23 * 15 / 10 =
  // 34, about 15 percent for each projectile.
  if (q.targets[r.target].active) Hit(r.target, Weapon(q.targets[r.target].monster, 0) / 10 * 15 / 10, 0);
}

template <typename OnHit>
void FlyAll(OnHit onHit) {
  for (int p = 0; p < Q().projectileCount; ++p)
    if (Fly(p)) onHit(p);
}

// ---------------------------------------------------------------- the common frame

void Rush(int f, int* cue) {
  CutInSequenceRecord& q = Q();
  PartyTechStateRecord& s = S();
  const int slot = TechActorSlot();
  if (f == 0) {
    EnterCutInScene(1, 1);
    ResetTechSubStep();
    if (slot >= 0) SPR_SetSpriteAnimeLayer(slot, 255);
    GetCharScreenPos(s.actor, &q.x, &q.y);
    const CharacterRecord* a = Actor();
    q.facing = a ? a->direction & 7 : 0;
    // Cleared entries hold monster -1. An entry whose target is no monster stays so, which keeps
    // entry i lined up with technique target i.
    for (SequenceTargetRecord& t : q.targets) t = {0, -1, 0, 0};
    const int n = std::min(std::clamp(s.targetCount, 0, kMaxTechTargets), kSequenceTargets);
    q.count = n;
    for (int i = 0; i < n; ++i) {
      const int m = TechTargetMonster(i);
      if (m < 0) continue;
      SequenceTargetRecord& t = q.targets[i];
      t.active = 1;
      t.monster = static_cast<int16_t>(m);
      GetMonsterScreenPos(m, &t.x, &t.y);
      // The first entry takes the fixed boss position already here; Approach later gives it to all
      // entries.
      if (Boss() && i == 0) {
        t.x = kBossX;
        t.y = kBossY;
      }
    }
    ResetTrails();
    // Each trail gets its own block of 16 sprite ids: 228 for the actor, 244 for the first target,
    // 260 for the second.
    if (slot >= 0) StartTrail(0, kFirstSprite, q.x, q.y, BodySlot(), q.facing);
    for (int i = 0; i < kSequenceTargets; ++i) {
      const SequenceTargetRecord& t = q.targets[i];
      if (!t.active) continue;
      if (!Boss()) {
        StartTrail(i + 1, kFirstSprite + 16 * (i + 1), t.x, t.y, MonsterBodySlot(t.monster),
                   SPR_GetSpriteAnimeNo(kMonsterSpriteAnime + t.monster));
        SPR_SetSpriteAnimeLayer(kMonsterSpriteAnime + t.monster, 255);
      }
    }
    if (Boss()) SPR_SetSpriteAnimeLayer(kMonsterSpriteAnime, 255);
    q.arcAngle = 192;
    *cue = 1;
  }
  ClearDrawList();
  // Actor and targets run apart by 24 pixels a frame, out through opposite sides of the view.
  q.x += 24;
  SetTrailParams(0, 3, q.x, q.y, 0, 0);
  for (int i = 0; i < kSequenceTargets; ++i) {
    SequenceTargetRecord& t = q.targets[i];
    if (!t.active || Boss()) continue;
    t.x -= 24;
    SetTrailParams(i + 1, 3, t.x, t.y, 0, 0);
  }
  StepTrails();
  // Dims from 100 to 58 in eight frames.
  if (f < 8 && !Boss()) SetTechBrightness(100 - 6 * f);
  if (f > 32) {
    // The actor's circle is centred at 8, 272. Arc adds an offset to this centre each frame.
    q.centreX = q.x = 8;
    q.centreY = q.y = 272;
    const CharacterRecord* a = Actor();
    const int cx = (a ? a->x : 0) + s.areaOffsetX, cy = (a ? a->y : 0) + s.areaOffsetY;
    if (!Boss())
      for (SequenceTargetRecord& t : q.targets) {
        if (!t.active) continue;
        const MonsterRecord& r = Monsters[t.monster];
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if ((r.x & ~3) == ((cx + 4 * dx) & ~3) && (r.y & ~3) == ((cy + 4 * dy) & ~3)) {
              t.x = 640 + 64 * dx;
              t.y = 272 + 64 * dy;
            }
      }
    q.arcAngle = 192;
    LoadCutInBackdrop();
    GoToTechPhase(1);
  }
  if (slot >= 0) PlaceTechSprite(slot, q.x, q.y, q.facing);
  for (const SequenceTargetRecord& t : q.targets)
    if (t.active && !Boss()) PlaceTechSprite(kMonsterSpriteAnime + t.monster, t.x, t.y, 7);
}

void Arc(int f, int* cue) {
  CutInSequenceRecord& q = Q();
  const int slot = TechActorSlot();
  if (f == 0) ClearDrawList();
  // An ellipse with half axes 568 and 192. The start angle 192 gives an offset of 0, -192, which
  // puts the actor at 8, 80.
  const int ox = 568 * Cos(q.arcAngle) / 4096, oy = 192 * Sin(q.arcAngle) / 4096;
  q.x = q.centreX + ox;
  q.y = q.centreY + oy;
  const int facing = FacingOf(ox, oy);
  // A negative answer means that the offset has no facing, so the last one is kept.
  if (facing >= 0) q.facing = facing;
  if (slot >= 0) PlaceTechSprite(slot, q.x, q.y, q.facing);
  SetTrailParams(0, 3, q.x, q.y, 0, 0);
  // The targets ride on the opposite point of the ellipse: 192 + 128 wraps to 64, an offset of 0,
  // 192.
  const uint8_t back = static_cast<uint8_t>(q.arcAngle + 128);
  q.offsetX = 568 * Cos(back) / 4096;
  q.offsetY = 192 * Sin(back) / 4096;
  if (!Boss()) {
    const int targetFacing = FacingOf(q.offsetX, q.offsetY);
    for (int i = 0; i < kSequenceTargets; ++i) {
      const SequenceTargetRecord& t = q.targets[i];
      if (!t.active) continue;
      const int id = kMonsterSpriteAnime + t.monster;
      PlaceTechSprite(id, t.x + q.offsetX, t.y + q.offsetY, targetFacing >= 0 ? targetFacing : 7);
      if (q.arcAngle != 24) SetTrailParams(i + 1, 3, t.x + q.offsetX, t.y + q.offsetY, 0, 0);
    }
  }
  q.arcAngle = StepArcAngle(q.arcAngle);
  StepTrails();
  if (f == 38) {
    // Until now the arc offset was added just for drawing. Here it goes into the stored positions,
    // since the later phases use t.x and t.y directly.
    if (!Boss())
      for (SequenceTargetRecord& t : q.targets) {
        if (!t.active) continue;
        t.x += q.offsetX;
        t.y += q.offsetY;
      }
    GoToTechPhase(2);
    *cue = 2;
  }
}

void Approach(int f) {
  CutInSequenceRecord& q = Q();
  const int slot = TechActorSlot();
  if (f > 11) {
    SetLayers(252);
    for (int t = 0; t < kTrailCount; ++t) StopTrail(t);
    // All entries get the boss position, so projectiles aimed at any of them fly to the same
    // point.
    if (Boss())
      for (SequenceTargetRecord& t : q.targets) {
        t.x = kBossX;
        t.y = kBossY;
      }
    GoToTechPhase(3);
  }
  StepTrails();
  if (slot >= 0) PlaceTechSprite(slot, q.x, q.y, 3);
  for (const SequenceTargetRecord& t : q.targets)
    if (t.active && !Boss()) PlaceTechSprite(kMonsterSpriteAnime + t.monster, t.x, t.y, 7);
}

void FadePicture(int f) {
  CutInSequenceRecord& q = Q();
  PartyTechStateRecord& s = S();
  const int slot = TechActorSlot();
  if (f == 0) {
    for (int t = 0; t < kTrailCount; ++t) StopTrail(t);
    // Removes what the sequence left on screen, including projectiles still in flight, before new
    // trails claim the ids.
    for (int id = kTechSpriteFirst; id <= kTechSpriteLast; ++id) SPR_DeleteSpriteAnime(id);
    if (slot >= 0) SPR_SetSpriteAnimeLayer(slot, 255);
    SetActorAction(kTechActionFinished);
    s.forcedActorAnime = 3;
    if (slot >= 0) SPR_SetSpriteAnimeData(slot, BodySlot());
    if (slot >= 0) {
      StartTrail(0, kFirstSprite, q.x, q.y, BodySlot(), 3);
      SetTrailColour(0, 0);
    }
    // Live is asked here instead of active, because monsters may have been defeated during the
    // sequence.
    if (!Boss())
      for (int i = 0; i < kSequenceTargets; ++i) {
        if (!Live(i)) continue;
        const SequenceTargetRecord& t = q.targets[i];
        SPR_SetSpriteAnimeLayer(kMonsterSpriteAnime + t.monster, 255);
        StartTrail(i + 1, kFirstSprite + 16 * (i + 1), t.x, t.y, MonsterBodySlot(t.monster), 0);
      }
    q.tone = 128;
  }
  // A layout of 0 means the picture is gone. The fade sets it at frame 8, when the tone reaches 0,
  // and the next frame then moves on; with no picture from the start the phase ends at once.
  if (TechCutIn.layout == 0) {
    GoToTechPhase(5);
  } else {
    const int tone = std::max(0, 128 - 16 * f);
    q.tone = static_cast<uint8_t>(tone);
    SetCutInTone(tone);
    if (tone == 0) {
      TechCutIn.layout = 0;
      ShowMapObjectSprites(1);
      SetDisplayMode(4);
    }
  }
  if (slot >= 0) PlaceTechSprite(slot, q.x, q.y, s.forcedActorAnime);
  for (int i = 0; i < kSequenceTargets; ++i)
    if (Live(i) && !Boss()) PlaceTechSprite(kMonsterSpriteAnime + q.targets[i].monster, q.targets[i].x, q.targets[i].y, 0);
}

void Return(int f) {
  CutInSequenceRecord& q = Q();
  PartyTechStateRecord& s = S();
  const int slot = TechActorSlot();
  if (f == 0) {
    s.forcedActorAnime = 0;
    if (CharacterRecord* a = Actor()) a->direction = 0;
    for (int t = 0; t < kTrailCount; ++t) StopTrail(t);
  }
  int realX = 0, realY = 0;
  if (f < 16) {
    q.x += 24;
    for (SequenceTargetRecord& t : q.targets)
      if (t.active) t.x -= 24;
  } else if (f == 16) {
    GetCharScreenPos(s.actor, &realX, &realY);
    q.x = 640;
    q.y = realY;
    for (SequenceTargetRecord& t : q.targets) {
      if (!t.active) continue;
      GetMonsterScreenPos(t.monster, &realX, &realY);
      t.x = 0;
      t.y = realY;
    }
  } else {
    GetCharScreenPos(s.actor, &realX, &realY);
    // Comes in by 32 a frame and stops exactly at the real position: from 640 to 320 takes ten
    // frames.
    if (q.x > realX) q.x = std::max(realX, q.x - 32);
    for (SequenceTargetRecord& t : q.targets) {
      if (!t.active) continue;
      GetMonsterScreenPos(t.monster, &realX, &realY);
      if (t.x < realX) t.x = std::min(realX, t.x + 32);
    }
  }
  if (f > 63) {
    GoToTechPhase(6);
    SetActorAction(kTechActionFinished);
  }
  StepTrails();
  if (slot >= 0) PlaceTechSprite(slot, q.x, q.y, 0);
  for (int i = 0; i < kSequenceTargets; ++i)
    if (Live(i) && !Boss()) PlaceTechSprite(kMonsterSpriteAnime + q.targets[i].monster, q.targets[i].x, q.targets[i].y, 0);
}

void Close(int f) {
  // Reaches 128 at frame 16. In a boss battle the scene is not tinted, but the phase lasts just as
  // long.
  const int tint = std::min(128, 8 * f);
  if (!Boss()) SetSceneTint(tint, tint, tint);
  if (tint >= 128) {
    FinishTechRoutine(kTechDone);
    TechCutIn.layout = 0;
    EnterCutInScene(0, 0);
    // The scene has been left here, so the actor must not be placed any more.
    return;
  }
  const int slot = TechActorSlot();
  if (slot >= 0) PlaceTechSprite(slot, Q().x, Q().y, 0);
}

}  // namespace

// Keep in step with the switch in RunSpecialSequence: a number accepted here without a case there
// plays the rush and the arc and then ends without an attack.
bool IsSequenceTech(int t) { return (t >= 94 && t <= 98) || t == 105 || t == 110; }

// Runs one frame and answers a cue for the caller: 1 in the first frame of the rush, 2 in the last
// frame of the arc, otherwise 0.
int RunSpecialSequence() {
  PartyTechStateRecord& s = S();
  const int f = s.phaseFrame;
  int cue = 0;
  switch (s.phase) {
    case 0: Rush(f, &cue); break;
    case 1: Arc(f, &cue); break;
    case 2: Approach(f); break;
    case 3:
      SetCutInTone(128);
      switch (s.techId) {
        case 94: RunSequence94(); break;
        case 95: RunSequence95(); break;
        case 96: RunSequence96(); break;
        case 97: RunSequence97(); break;
        case 98: RunSequence98(); break;
        case 105: RunSequence105(); break;
        case 110: RunSequence110(); break;
        default: EndSequence(); break;
      }
      break;
    case 4: FadePicture(f); break;
    case 5: Return(f); break;
    case 6: Close(f); break;
    default: break;
  }
  return cue;
}

void PlaceSequenceSprites(int doIt) {
  if (!doIt) return;
  const CutInSequenceRecord& q = Q();
  const int slot = TechActorSlot();
  if (slot >= 0) PlaceTechSprite(slot, q.x, q.y, S().forcedActorAnime);
  if (Boss()) {
    // The boss picture is placed at another point than kBossX, kBossY, which serve for aiming and
    // damage.
    PlaceTechSprite(kMonsterSpriteAnime, 152, 432, 7);
    return;
  }
  for (const SequenceTargetRecord& t : q.targets)
    if (t.active) PlaceTechSprite(kMonsterSpriteAnime + t.monster, t.x, t.y, 7);
}

// Two blades that cross the view four times.
void RunSequence95() {
  PartyTechStateRecord& s = S();
  CutInSequenceRecord& q = Q();
  TakeTechSubStep();
  const int g = s.cutInFrames, slot = TechActorSlot();
  switch (s.cutInStep) {
    case 0:
      Arm(0, kEndHold);
      q.lastTagCommand = -1;
      s.pendingCutInStep = 1;
      break;
    case 1:
      // An actor animation that ends (or is missing) without a tagged frame releases them too.
      if (slot < 0 || TakeTaggedFrame(slot, 0xFFFF, &q.lastTagCommand) || IsTechAnimeDone(slot)) {
        q.bladeX[0] = q.x;
        q.bladeY[0] = q.y;
        // The second blade waits far outside the view until frame 10.
        q.bladeX[1] = q.bladeY[1] = -999;
        ShowEffect(kFirstSprite, q.bladeX[0], q.bladeY[0], 255, kEndLoop);
        ShowEffect(kFirstSprite + 1, q.bladeX[1], q.bladeY[1], 255, kEndLoop);
        StartTrail(0, 247, q.bladeX[0], q.bladeY[0], TechAnimeSlot(), 1);
        StartTrail(1, 267, q.bladeX[1], q.bladeY[1], TechAnimeSlot(), 1);
        s.pendingCutInStep = 2;
      }
      break;
    case 2: {
      if (g == 0) ResetDefeats();
      // Blade 0 first flies up and to the left, then drops in from above at frame 17. Each jump to
      // a new start is written before the movement of that frame, so the order of these blocks
      // matters.
      if (g < 15) {
        q.bladeX[0] -= 48;
        q.bladeY[0] -= 32;
      }
      if (g == 10) {
        // Blade 1 rises diagonally in eight steps from -64, 448 to 320, 64, and from frame 29
        // crosses level at height 144.
        q.bladeX[1] = -64;
        q.bladeY[1] = 448;
      }
      if (g >= 10 && g <= 17) {
        q.bladeX[1] += 48;
        q.bladeY[1] -= 48;
      }
      if (g == 17) {
        q.bladeX[0] = 128;
        q.bladeY[0] = -64;
      }
      if (g >= 16 && g <= 31) q.bladeY[0] += 48;
      if (g == 28) {
        q.bladeX[1] = -64;
        q.bladeY[1] = 144;
      }
      if (g >= 29 && g <= 43) q.bladeX[1] += 48;
      for (int b = 0; b < 2; ++b) {
        SPR_SetSpriteAnimePos(kFirstSprite + b, q.bladeX[b], q.bladeY[b], 0);
        SetTrailParams(b, 3, q.bladeX[b], q.bladeY[b], 0, 0);
      }
      if (g == 10 || g == 14 || g == 19 || g == 31) {
        PlaySe(g == 10 || g == 19 ? "097" : "096");
        // Four strikes of 30 percent each add up to 120 percent: a weapon damage of 200 gives four
        // times 60.
        for (int i = 0; i < kSequenceTargets; ++i)
          if (q.targets[i].active) Hit(i, Weapon(q.targets[i].monster, 0) * 15 / 50, 3);
        EnableDefeats(1);
      }
      if (g == 31) FlashCutInPicture();
      if (g == 41) EndSequence();
      break;
    }
    default: break;
  }
  Finish();
}

// Three bolts, one strike on every target.
void RunSequence96() {
  PartyTechStateRecord& s = S();
  CutInSequenceRecord& q = Q();
  const int f = s.phaseFrame;
  static constexpr int kBoltSprite = 347;
  static constexpr int kBoltTrailSprite[3] = {228, 247, 267};
  static constexpr int kBoltDy[3] = {-32, -80, 16};
  if (f == 0) {
    Arm(0, kEndHold);
    for (int& b : q.boltShown) b = 0;
  }
  for (int b = 0; b < 3; ++b) {
    // The position of a bolt is kept nowhere but in its sprite animation, which is read back and
    // moved on. A bolt stands still in the frame that creates it.
    if (q.boltShown[b]) {
      int x = 0, y = 0, anime = 0;
      SPR_GetSpriteAnime(kBoltSprite + b, &x, &y, &anime);
      SPR_SetSpriteAnimePos(kBoltSprite + b, x - 24, y - 16, 0);
      SetTrailParams(b, 3, x - 24, y - 16, 0, 0);
    } else if ((b == 0 && f == 16) || (b > 0 && f == 18)) {
      const int x = q.x - 48, y = q.y + kBoltDy[b];
      ShowEffect(kBoltSprite + b, x, y, 255, kEndLoop);
      StartTrailOn(b, kBoltTrailSprite[b], x, y, kTrailImages, 1);
      q.boltShown[b] = 1;
    }
  }
  // The strike is bound to the frame, not to the bolts: the first one has then moved 12 times, 288
  // left and 192 up.
  if (f == 28) {
    PlaySe("108");
    FlashCutInPicture();
    ResetDefeats();
    for (int i = 0; i < kSequenceTargets; ++i)
      if (q.targets[i].active) Hit(i, Weapon(q.targets[i].monster, 1) * 15 / 10, 5);
    EnableDefeats(1);
  }
  if (f == 50) EndSequence();
  StepTrails();
  PlaceSequenceSprites(1);
}

// A volley of up to 20 projectiles; the 13th firing sends one at every target at once.
void RunSequence97() {
  PartyTechStateRecord& s = S();
  CutInSequenceRecord& q = Q();
  TakeTechSubStep();
  const int g = s.cutInFrames, slot = TechActorSlot();
  if (s.cutInStep == 0) {
    Arm(0, kEndHold);
    SetLayers(200);
    ResetProjectiles(kSequenceProjectiles);
    ResetDefeats();
    s.pendingCutInStep = 1;
  } else if (s.cutInStep == 1) {
    ++q.framesSinceHit;
    if (slot >= 0 && TakeTaggedFrame(slot, 0xFFFF, &q.lastTagCommand)) {
      // shots counts tagged frames and launched counts projectiles. They differ from here on,
      // because this firing can launch several, and a shot without a living target launches none.
      if (q.shots == 12) {
        for (int i = 0; i < q.count && q.launched < q.projectileCount; ++i) {
          if (!Live(i)) continue;
          const int p = q.launched++;
          Launch(p, i, kFirstSprite + p, 13 + i, 5);
          // Single shots 0 to 11 use trails 1 to 12 with two sprites each, 260 to 283. The volley
          // therefore begins at trail 13 and sprite 284, with eight sprites per target.
          StartTrailOn(13 + i, 284 + 8 * i, q.projectiles[p].x, q.projectiles[p].y, 8, Draw(3));
        }
      } else if (q.launched < q.projectileCount && q.count > 0) {
        int pick = Draw(q.count);
        // Moves on from the random pick to the next living target with wrap-around. The step limit
        // ends the search when none is left.
        for (int steps = 0; !Live(pick) && steps < kSequenceTargets; ++steps) pick = (pick + 1) % q.count;
        if (Live(pick)) {
          const int p = q.launched++;
          Launch(p, pick, kFirstSprite + p, q.shots + 1, 5);
          StartTrailOn(q.shots + 1, 260 + 2 * q.shots, q.projectiles[p].x, q.projectiles[p].y, 2, 0);
        }
      }
      ++q.shots;
    }
    // Runs after the launch, so a new projectile already moves in its first frame.
    FlyAll(Hit97);
    if (g == 77) {
      FlashCutInPicture();
      EnableDefeats(1);
    }
    if (g == 93) EndSequence();
  }
  Finish();
}

// Three weaving projectiles, then one strike on every target.
void RunSequence98() {
  PartyTechStateRecord& s = S();
  CutInSequenceRecord& q = Q();
  TakeTechSubStep();
  const int g = s.cutInFrames, slot = TechActorSlot();
  if (s.cutInStep == 0) {
    q.weave = 0;
    Arm(0, kEndHold);
    SetLayers(200);
    ResetProjectiles(3);
    // Must follow ResetProjectiles, which clears the angles. 152 lies between left (128) and up
    // (192), so the projectiles climb to the left.
    for (int p = 0; p < 3; ++p) q.projectiles[p].angle = 152;
    s.pendingCutInStep = 1;
  } else if (s.cutInStep == 1) {
    if (slot >= 0 && TakeTaggedFrame(slot, 0xFFFF, &q.lastTagCommand) && q.launched < 3) {
      // The first tagged frame sends projectile 0, the second sends 1 and 2 together.
      const int first = q.launched, last = q.launched == 0 ? 1 : 3;
      for (int p = first; p < last; ++p) {
        SequenceProjectileRecord& r = q.projectiles[p];
        r.active = 1;
        q.sprite[p] = kFirstSprite + p;
        q.trail[p] = p == 0 ? 1 : -1;
        ShowEffect(q.sprite[p], r.x, r.y, 200, kEndLoop);
        if (p == 0) StartTrailOn(1, 231, r.x, r.y, kTrailImages, 2);
      }
      q.launched = last;
    }
    for (int p = 0; p < 3; ++p) {
      SequenceProjectileRecord& r = q.projectiles[p];
      if (!r.active) continue;
      int y = r.y + 16 * Sin(r.angle) / 4096;
      // The weave changes the vertical speed. Projectiles 1 and 2 are half a turn apart, so they
      // swing in opposite directions, and a step of 32 closes the wave every 8 frames.
      if (p == 1) y += 24 * Sin(q.weave) / 4096;
      if (p == 2) y += 24 * Sin(q.weave + 128) / 4096;
      r.x = static_cast<int16_t>(r.x + 24 * Cos(r.angle) / 4096);
      r.y = static_cast<int16_t>(y);
      SPR_SetSpriteAnimePos(q.sprite[p], r.x, r.y, 0);
      SetTrailParams(q.trail[p], 3, r.x, r.y, 0, 0);
      if (r.x < -64) EndProjectile(p);
    }
    q.weave += 32;
    // The projectiles carry no damage of their own; every target is struck at this frame wherever
    // they are.
    if (g == 56) {
      PlaySe("096");
      ResetDefeats();
      for (int i = 0; i < q.count; ++i) {
        if (!q.targets[i].active) continue;
        const int m = q.targets[i].monster;
        int x = 0, y = 0;
        // Shows the damage at the monster's place on the map view, unlike Hit, which uses the
        // position in the entry.
        GetMonsterScreenPos(m, &x, &y);
        if (Boss()) {
          x = kBossX;
          y = kBossY;
        }
        DamageMonster(m, x, y, 0, Boss() ? 3 : 0, Weapon(m, 0) * 15 / 10);
      }
      FlashCutInPicture();
    }
    if (g == 72) EnableDefeats(1);
    // Waits for the popups, so the sequence has no fixed length after frame 72.
    if (g > 72 && ArePopupsFinished()) EndSequence();
  }
  Finish();
}

// Ten projectiles at the first target.
void RunSequence105() {
  PartyTechStateRecord& s = S();
  CutInSequenceRecord& q = Q();
  TakeTechSubStep();
  const int g = s.cutInFrames, slot = TechActorSlot();
  if (s.cutInStep == 0) {
    // The looping animation brings its tagged frames round again for all ten shots; the last shot
    // switches it to hold.
    Arm(2, kEndLoop);
    SetLayers(200);
    ResetProjectiles(10);
    ResetDefeats();
    s.pendingCutInStep = 1;
  } else if (s.cutInStep == 1) {
    ++q.framesSinceHit;
    if (slot >= 0 && TakeTaggedFrame(slot, 0xFFFF, &q.lastTagCommand) && q.shots < 10) {
      const int shot = q.shots++;
      if (q.targets[0].active) {
        // Five sprite ids serve ten shots: shot 5 takes over the id of shot 0. Trail numbers are
        // not shared.
        Launch(shot, 0, kFirstSprite + shot % 5, shot + 1, 2);
        StartTrailOn(shot + 1, 276 + 8 * (shot % 5), q.projectiles[shot].x, q.projectiles[shot].y, 8, 0);
      }
      if (shot == 9) SPR_SetSpriteAnimeFlags(slot, kEndHold);
    }
    for (int p = 0; p < q.projectileCount; ++p)
      if (Fly(p)) {
        HitSound();
        // Thirty percent per hit: with a weapon damage of 200 ten hits of 60 make 600. Target 0 is
        // valid here, as nothing is launched while it is inactive.
        Hit(0, Weapon(q.targets[0].monster, 0) * 30 / 100, 0);
        // The flash and the defeats wait for the last projectile, so the target is not taken away
        // under the earlier hits.
        if (p == 9) {
          FlashCutInPicture();
          EnableDefeats(1);
        }
      }
    if (g > 92 && !IsDefeatActive()) EndSequence();
  }
  Finish();
}

// Projectiles at the first target, doubled against race 7.
void RunSequence110() {
  PartyTechStateRecord& s = S();
  CutInSequenceRecord& q = Q();
  TakeTechSubStep();
  const int g = s.cutInFrames, slot = TechActorSlot();
  if (s.cutInStep == 0) {
    Arm(0, kEndHold);
    SetLayers(200);
    ResetProjectiles(10);
    ResetDefeats();
    StopTrail(0);
    StopTrail(1);
    s.pendingCutInStep = 1;
  } else if (s.cutInStep == 1) {
    ++q.framesSinceHit;
    if (slot >= 0 && TakeTaggedFrame(slot, 0xFFFF, &q.lastTagCommand) && q.shots < 10) {
      const int shot = q.shots++;
      if (q.targets[0].active) {
        // Each shot has its own sprite here, 228 to 237, and its own trail from 276 on in steps of
        // 8.
        Launch(shot, 0, kFirstSprite + shot, shot + 1, 2);
        StartTrailOn(shot + 1, 276 + 8 * shot, q.projectiles[shot].x, q.projectiles[shot].y, kTrailImages, 0);
      }
    }
    for (int p = 0; p < q.projectileCount; ++p)
      if (Fly(p)) {
        const int m = q.targets[0].monster;
        const MonsterData* k = GetMonsterKindData(m);
        // Without kind data the factor stays 1. A weapon damage of 120 becomes 240 against race 7.
        const int damage = Weapon(m, 0) * (k && k->race == 7 ? 2 : 1);
        Hit(0, damage, 0);
        FlashCutInPicture();
        EnableDefeats(1);
        HitSound();
      }
    // Both conditions must hold, so popups still open after frame 79 prolong the sequence.
    if (g > 79 && ArePopupsFinished()) EndSequence();
  }
  Finish();
}

// A dash, then one slash on every target.
void RunSequence94() {
  PartyTechStateRecord& s = S();
  CutInSequenceRecord& q = Q();
  TakeTechSubStep();
  const int g = s.cutInFrames;
  if (s.cutInStep == 0) {
    q.savedX = q.x;
    q.savedY = q.y;
    Arm(1, kEndHold);
    SetLayers(255);
    ResetDefeats();
    StopTrail(0);
    StartTrail(0, kFirstSprite, q.x, q.y, TechAnimeSlot(), 1);
    s.pendingCutInStep = 1;
  } else if (s.cutInStep == 1) {
    // Thirteen steps carry the actor 312 left and 208 up. The move stays in q.x and q.y, so
    // FadePicture and Return go on from the new place.
    if (g < 13) {
      q.x -= 24;
      q.y -= 16;
    }
    // The dash is over: the trail is started afresh with animation 0 of the technique file in
    // place of animation 1.
    if (g == 12) {
      s.forcedActorAnime = 0;
      StopTrail(0);
      StartTrail(0, kFirstSprite, q.x, q.y, TechAnimeSlot(), 0);
      SetTrailColour(0, 1);
    }
    SetTrailParams(0, 3, q.x, q.y, 0, 0);
    if (g == 16) {
      PlaySe("097");
      // One strike of one and a half times the weapon damage, rounded down: 33 becomes 49.
      for (int i = 0; i < q.count; ++i)
        if (q.targets[i].active) Hit(i, Weapon(q.targets[i].monster, 0) * 15 / 10, 3);
      FlashCutInPicture();
      EnableDefeats(1);
    }
    if (g == 32) EndSequence();
  }
  Finish();
}

}  // namespace kt
