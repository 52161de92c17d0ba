/*
 * Turns hit codes into timed hit points and carries each from its impact to the flying number, the
 * target's reaction and the rewards. For techniques, BeginHitSequence sets the side and attacker,
 * SpawnHits books the points, and NextEffectFrame and UpdateHitSequences then have to run in step
 * until the latter returns 1. Weapon attacks spawn through SpawnWeaponHits but share the same
 * HitSequence slots. Sequences hold the single hits, while HitTarget gathers the sequences, the
 * damage total and the rewards of each target. ResetCombat empties both when a fight step is over.
 */
#include "battle/hit_sequences.h"

#include <algorithm>
#include <cstdlib>

#include "battle/combat_fx.h"
#include "battle/damage.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "battle/weapon_attack.h"
#include "engine/anime.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/experience.h"
#include "game/items.h"
#include "game/stats.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_view.h"
#include "platform/system.h"

namespace kt {

HitSequenceContextRecord HitSequenceContext = {};
HitSequenceRecord HitSequence[kHitSequences] = {};
HitTargetRecord HitTarget[kHitTargets] = {};
// Number of the next effect sprite, 0-15; ApplyHitPoint moves it on and wraps it.
int32_t HitEffectCounter = 0;
// Only its lowest bit is used, to send the numbers left and right in turn. Wrapping from 255 to 0
// keeps that alternation.
uint8_t BounceSideCounter = 0;
int LevelUpFlags[8] = {};
int32_t MonsterReactionCounter[32] = {};
int32_t MonsterDeathCounter[32] = {};
int32_t CharacterReactionCounter[32] = {};
// One counter shared by all characters, not one for each as with the arrays above.
int32_t CharacterHurtCounter = 0;

namespace {

constexpr int kActionDodge = 25;

// Distance offsets of point i of a sequence of n points (row n - 1).
constexpr int kSpreadLayout[8][8] = {
    {0},
    {-16, 16},
    {-16, 0, 16},
    {-24, -8, 8, 24},
    {-20, -8, 4, 16, 28},
    {-24, -16, -8, 0, 8, 16},
    {-24, -16, -8, 0, 4, 8, 16},
    {-28, -24, -20, -16, -12, -8, -4, 0},
};

bool ValidSequence(int s) { return s >= 0 && s < kHitSequences; }
bool ValidPoint(int p) { return p >= 0 && p < kHitPointsPerSequence; }

MonsterRecord* Monster(int m) { return m >= 0 && m < kMonsterCount ? &Monsters[m] : nullptr; }

// The attacker's direction, passed on when a monster is hurt; 0 when the attacker has no record.
int FacingOf(int side, int attacker) {
  if (AttackerIsMember(side)) {
    const CharacterRecord* c = FindCharacter(attacker);
    return c ? c->direction : 0;
  }
  const MonsterRecord* m = Monster(attacker);
  return m ? m->direction : 0;
}

// Moves a point by the pattern: x and the height z.
void ApplyPattern(int pattern, int o, int* x, int* z) {
  // Pattern 0 scatters each hit by -16 to 15 in both directions. Patterns 2-9 lay the hits on a
  // line, so three hits with pattern 8 land at x -16, 0 and +16, and with pattern 4 in the
  // opposite order. Others keep every hit on the centre.
  switch (pattern) {
    case 0: {
      const int r1 = platform::RandomMod(32);
      const int r2 = platform::RandomMod(32);
      *x += r1 - 16;
      *z += r2 - 16;
      break;
    }
    case 2: *z -= o; break;
    case 3: *x -= o; *z -= o; break;
    case 4: *x -= o; break;
    case 5: *x -= o; *z += o; break;
    case 6: *z += o; break;
    case 7: *x += o; *z += o; break;
    case 8: *x += o; break;
    case 9: *x += o; *z -= o; break;
    default: break;
  }
}

// The common part of both spawns: the sequence index, -1 none.
int Spawn(bool weaponPath, int side, int attacker, int target, int code, int frame, int element, int* lastFire) {
  *lastFire = 0;
  // Bits 12-15 of a code are zero when the command carries no hit; CountAnimeHits uses the same
  // test, so the two must stay alike.
  if (((code >> 12) & 15) == 0 || target == -1) return -1;
  int bx = 0, by = 0;
  GetSequenceTargetPos(side, target, &bx, &by);
  int s = 0;
  while (s < kHitSequences && (HitSequence[s].flags & 1)) ++s;
  // With all slots in use the hits are dropped and the caller gets -1.
  if (s == kHitSequences) return -1;
  HitSequenceRecord& q = HitSequence[s];
  q.flags = 1;
  q.side = static_cast<uint8_t>(side);
  q.target = target;
  if (weaponPath) {
    q.attacker = attacker;
    q.element = element;
  }
  q.evaded = 0;
  bool dodge = false;
  const int entry = FindAttackTargetEntry(target);
  if (entry >= 0 && AttackTargets.evade[entry] != 0) {
    dodge = true;
    // Moving from 1 to 2 starts the sway once. Later sequences on the same target still miss, but
    // do not restart the movement.
    if (AttackTargets.evade[entry] == 1) {
      AttackTargets.evade[entry] = 2;
      StartDodgeSway(side, target);
    }
  }
  // An elemental weapon clears bits 12-15 and sets bit 0 before decoding. The test for a hit at
  // the top has to come earlier, as it would fail on the changed code.
  if (weaponPath && element > 0) code = (code & 0x0FFF) | 1;
  HitCodeFields f = DecodeHitCode(code);
  // Limits the count to the spread: 6 hits over a spread of 4 become 4, while 3 stay 3. Both must
  // be non-zero because each is used as a divisor, and the count must not pass 8, the size of the
  // layout table.
  if (f.count * 10 / f.spread >= 10) f.count = f.spread;
  q.type = f.type;
  q.count = f.count;
  q.spread = f.spread;
  q.pattern = f.pattern;
  q.damageTotal = 0;
  q.unused = 0;
  q.exp = q.gold = q.classExp = 0;
  q.rewardTimer = 0;
  q.hitsApplied = 0;
  // Spacing of the hits in 1/256 frames, so that fractions are kept until each fire frame is
  // worked out. A spread of 8 with 3 hits gives 1365, and the hits fire 2, 7 and 12 frames after
  // the given frame.
  const int step = f.spread * 512 / f.count;
  for (int i = 0; i < f.count; ++i) {
    int x = bx, z = 32;
    const int o = kSpreadLayout[f.count - 1][i];
    ApplyPattern(f.pattern, o, &x, &z);
    const int fire = frame + 2 + step * i / 256;
    // A dodged sequence reports no last fire frame and gets a single point, which holds the place
    // for the miss mark.
    if (AddHitPoint(s, x, by, z, fire) >= 0 && !dodge) *lastFire = fire;
    if (dodge) {
      q.evaded = 1;
      break;
    }
  }
  return s;
}

}  // namespace

void GetSequenceTargetPos(int side, int target, int* x, int* y) {
  if (TargetIsMonster(side)) {
    GetMonsterScreenPos(target, x, y);
  } else {
    GetCharScreenPos(target, x, y);
  }
}

// Clears the sideways offset and the step counter, because StepDodgeSway moves the unit relative
// to where it stands and counts from zero.
void StartDodgeSway(int side, int target) {
  if (TargetIsMonster(side)) {
    MonsterRecord* m = Monster(target);
    if (!m) return;
    m->action = kActionDodge;
    MonsterReactionCounter[target] = 0;
    m->offsetX = 0;
  } else if (CharacterRecord* c = FindCharacter(target)) {
    c->action = kActionDodge;
    if (target < 32) CharacterReactionCounter[target] = 0;
    c->offsetX = 0;
  }
}

// Must come before SpawnHits: the side, attacker and frame stored here are read by the spawning,
// the damage and the reactions.
void BeginHitSequence(int side, int attacker) {
  HitSequenceContext.side = static_cast<uint32_t>(side);
  HitSequenceContext.attacker = attacker;
  HitSequenceContext.effectFrame = 0;
  HitSequenceContext.finished = 0;
  HitSequenceContext.levelUpWait = 0;
}

// A point fires only when this frame equals its fire frame, so the count has to go up by one
// between updates. A skipped value would leave the points due on it waiting.
int NextEffectFrame() { return ++HitSequenceContext.effectFrame; }
void SetEffectFrame(int value) { HitSequenceContext.effectFrame = value; }
int GetEffectFrame() { return HitSequenceContext.effectFrame; }

void SpawnHits(int code, int target) {
  int last = 0;
  const int side = static_cast<int>(HitSequenceContext.side);
  if (target >= kHitTargets) {
    ErrorPrint("SpawnHits: target %d is outside the hit targets\n", target);
    return;
  }
  const int s = Spawn(false, side, HitSequenceContext.attacker, target, code, HitSequenceContext.effectFrame, 0, &last);
  if (s < 0) return;
  HitTargetRecord& t = HitTarget[target];
  // Only the first sequence starts the target's phases; later ones join the list while it is
  // already running.
  if (t.sequenceCount == 0) t.phase = 1;
  if (t.sequenceCount < kHitSequences) t.sequences[t.sequenceCount] = s;
  // A total becomes visible at 9, so holding the timer to 8 lets the new hits add to it before it
  // appears.
  t.timer = std::clamp(t.timer, 0, 8);
  if (t.sequenceCount < kHitSequences) ++t.sequenceCount;
}

// Returns the frame of the last hit, or 0 when nothing was spawned or the target dodges.
int SpawnWeaponHits(int side, int attacker, int target, int code, int frame, int element) {
  int last = 0;
  Spawn(true, side, attacker, target, code, frame, element, &last);
  return last;
}

// Takes the first free point and returns its index, or -1 when the sequence is full or its number
// is invalid. Clearing the whole point puts it back to waiting, with its number's arc at the
// start.
int AddHitPoint(int sequence, int x, int y, int z, int frame) {
  if (!ValidSequence(sequence)) return -1;
  for (int i = 0; i < kHitPointsPerSequence; ++i) {
    HitPoint& p = HitSequence[sequence].points[i];
    if (p.flags & 1) continue;
    p = {};
    p.flags = 1;
    p.fireFrame = frame;
    p.x = x;
    p.y = y;
    p.z = z;
    p.arcHalf = 8;
    p.owner = static_cast<uint8_t>(sequence);
    return i;
  }
  return -1;
}

void AddWeaponHitPoint(int sequence, int x, int y, int z, int frame) { AddHitPoint(sequence, x, y, z, frame); }

void SetSequenceEvaded(int sequence, int flag) {
  if (ValidSequence(sequence) && (HitSequence[sequence].flags & 1))
    HitSequence[sequence].evaded = static_cast<uint8_t>(flag);
}

// One step of a number's bounce. With half-length 8 it rises 64 pixels by step 8 and falls back
// until step 16. The half-length then drops to 6 while the step keeps counting, so the second
// bounce ends at step 24, a multiple of 12, and the point is done. It drifts 2 pixels sideways per
// step.
void StepNumberArc(HitPoint& p, int tx, int ty, int rest) {
  const int L = p.arcHalf, s = p.arcStep;
  const int h = std::abs(L - s % (2 * L));
  p.numberX = PointBounceSide(p) ? tx - 32 + 2 * s : tx - 32 - 2 * s;
  p.numberY = ty + h * h - L * L - rest;
  ++p.arcStep;
  if (p.arcStep % (2 * L) == 0) {
    p.arcHalf -= 2;
    if (p.arcHalf <= 4) {
      SetPointPhase(p, 2);
      p.arcStep = 0;
      p.arcHalf = 8;
    }
  }
}

void FlyHitPoint(int sequence, int point) {
  if (!ValidSequence(sequence) || !ValidPoint(point)) return;
  const HitSequenceRecord& q = HitSequence[sequence];
  int tx = 0, ty = 0;
  // The target's place is read again at every step, so the number follows a unit that moves.
  GetSequenceTargetPos(q.side, q.target, &tx, &ty);
  StepNumberArc(HitSequence[sequence].points[point], tx, ty, 24);
}

// Sways out and back in steps of 10: offsets 10, 20, 30, 20, 10, 0, and the seventh call ends it
// and returns 1. In a boss battle the monster stays still and the end comes at the eighth call.
int StepDodgeSway(int side, int target) {
  if (TargetIsMonster(side)) {
    MonsterRecord* m = Monster(target);
    if (!m) return 0;
    const int n = ++MonsterReactionCounter[target];
    const bool boss = IsBossBattle() != 0;
    if (!boss) {
      if (n < 4) m->offsetX += 10;
      else if (n < 7) m->offsetX -= 10;
    }
    if (n < (boss ? 8 : 7)) return 0;
    m->action = 0;
    MonsterReactionCounter[target] = 0;
    m->offsetX = m->offsetY = 0;
    return 1;
  }
  CharacterRecord* c = FindCharacter(target);
  // The counters have 32 entries, so a character beyond them does not sway.
  if (!c || target >= 32) return 0;
  const int n = ++CharacterReactionCounter[target];
  if (n < 4) c->offsetX = static_cast<int16_t>(c->offsetX + 10);
  else if (n < 7) c->offsetX = static_cast<int16_t>(c->offsetX - 10);
  if (n < 7) return 0;
  c->action = 0;
  CharacterReactionCounter[target] = 0;
  c->offsetX = c->offsetY = 0;
  return 1;
}

// Moves one point on by a frame: phase 0 waits for its fire frame, 1 flies the number and 2 is
// done. Returns 1 once it is done, and also for invalid numbers so that nobody waits for them.
int ApplyHitPoint(int sequence, int point) {
  if (!ValidSequence(sequence) || !ValidPoint(point)) return 1;
  HitSequenceRecord& q = HitSequence[sequence];
  HitPoint& p = q.points[point];
  const int phase = PointPhase(p);
  if (phase >= 2) return 1;
  if (phase == 1) {
    FlyHitPoint(sequence, point);
    return 0;
  }
  if (HitSequenceContext.effectFrame != p.fireFrame) return 0;
  const int side = static_cast<int>(HitSequenceContext.side);
  const int attacker = HitSequenceContext.attacker;
  int damage = CalcDamage(side, attacker, q.target, q.element);
  // A weapon blow is shared among its hits: 100 over 3 hits gives 25600 / 3 / 256 = 33 each, and
  // the remainder is lost. Each hit has worked out its own damage, so the draws may differ.
  if (WeaponAttack.hitFrames >= 1) damage = damage * 256 / q.count / 256;
  if (CriticalFlag) {
    damage *= 2;
    SetScreenTint(199, 199, 199);
    FlashFlag = 1;
  }
  // Hit types count from 1 and effects from 0. The counter picks one of 16 sprites, so a
  // seventeenth effect replaces the first if that is still playing.
  PlayHitPointEffect(HitEffectCounter, &p, q.type - 1);
  HitEffectCounter = (HitEffectCounter + 1) % 16;
  p.damage = damage;
  SetPointPhase(p, 1);
  SetPointBounceSide(p, BounceSideCounter & 1);
  // The first step is taken at once, because the point is drawn from now on and its number has no
  // position until then.
  FlyHitPoint(sequence, point);
  if (TargetIsMonster(side)) {
    HurtMonsterFrom(q.target, damage, FacingOf(side, attacker));
  } else if (const CharacterRecord* c = FindCharacter(q.target)) {
    if (c->fieldSlot >= 0) DamageFieldMember(c->fieldSlot, damage);
  }
  ++q.hitsApplied;
  q.damageTotal += damage;
  if (q.target >= 0 && q.target < kHitTargets) HitTarget[q.target].damageShown += damage;
  ++BounceSideCounter;
  return 0;
}

// Returns 1 when a monster's dodge is over, 2 when a dying one has faded and left, and 0
// otherwise; characters always give 0.
int UpdateHitReaction(int target) {
  const int side = static_cast<int>(HitSequenceContext.side);
  if (TargetIsMonster(side)) {
    MonsterRecord* m = Monster(target);
    if (!m) return 0;
    if (m->action == kActionDodge) return StepDodgeSway(side, target);
    if (m->action != kActionDying) return 0;
    if (IsBossBattle()) {
      const int n = ++MonsterDeathCounter[target];
      // In a boss battle the dying monster is not removed here. The whole screen darkens by 4 per
      // step instead and stays at 0 from the 25th step on.
      const int v = std::max(0, 100 - 4 * n);
      SetScreenTint(v, v, v);
      return 0;
    }
    // Fades in 16 steps, from brightness 128 down to 8, and the monster is removed at the end of
    // the last one.
    SetMonsterBright(target, 128 - 8 * MonsterDeathCounter[target]);
    if (++MonsterDeathCounter[target] < 16) return 0;
    MonsterDeathCounter[target] = 0;
    // Copied before RemoveMonster, so the rewards do not depend on what that leaves in the record.
    const int exp = static_cast<int>(m->stats.exp), gold = static_cast<int>(m->stats.gold);
    SetMonsterShadow(target, 0);
    RemoveMonster(target);
    m->action = 0;
    // In this case no rewards are added, but the result is still 2, so the reward phases run all
    // the same.
    if (!IsMonsterRace()) {
      HitTargetRecord& t = HitTarget[target];
      for (int i = 0; i < t.sequenceCount && i < kHitSequences; ++i) {
        const int s = t.sequences[i];
        if (!ValidSequence(s)) continue;
        SetSequencePhase(HitSequence[s], 1);
        HitSequence[s].rewardTimer = 0;
      }
      t.exp += exp;
      t.gold += gold;
    }
    return 2;
  }
  CharacterRecord* c = FindCharacter(target);
  if (!c) return 0;
  if (c->action == kActionDodge) {
    StepDodgeSway(side, target);
  } else if (c->action == kActionHurt) {
    if (++CharacterHurtCounter >= 4) {
      c->action = 0;
      CharacterHurtCounter = 0;
    }
  }
  return 0;
}

// Advances every target by one frame: 1 hits landing, 2 reaction, 3 experience, 4 gold, 5 done.
// Returns 1 once when the hits are over and the records have been reset, so the caller must stop
// or begin a new sequence then.
int UpdateHitSequences() {
  int result = 0;
  for (int t = 0; t < kHitTargets; ++t) {
    HitTargetRecord& h = HitTarget[t];
    switch (h.phase) {
      case 1: {
        int lastDone = 0;
        const int n = std::min(h.sequenceCount, kHitSequences);
        for (int i = 0; i < n; ++i) {
          const int s = h.sequences[i];
          if (!ValidSequence(s)) continue;
          for (int p = 0; p < kHitPointsPerSequence; ++p) {
            if (!(HitSequence[s].points[p].flags & 1)) continue;
            const int done = ApplyHitPoint(s, p);
            // Only the newest sequence decides, and in it the last point in use, so the target
            // moves on when that point's number has finished flying.
            if (i == n - 1) lastDone = done;
          }
        }
        // Clears the running total at 23 so that hits landing later start a new one.
        if (h.sequenceCount > 0 && ++h.timer > 22) {
          h.timer = 0;
          h.damageShown = 0;
        }
        if (lastDone) {
          h.phase = 2;
          h.timer = 0;
        }
        break;
      }
      case 2: {
        const int r = UpdateHitReaction(t);
        if (r == 1) {
          h.phase = 0;
          h.timer = 0;
          HitSequenceContext.finished = 1;
        } else if (r == 2) {
          h.phase = 3;
          h.timer = 0;
        }
        break;
      }
      case 3:
        if (h.sequenceCount > 0) h.timer += 2;
        // The timer goes up by 2 and passes 32 at the 17th step. The experience is paid out only
        // then, after its number has been shown, and gold follows in the same way.
        if (h.timer > 32) {
          h.timer = 0;
          h.phase = 4;
          const int owner = GetMonsterOwner(t);
          if (owner >= 0) ShareExpToKiller(owner, h.exp);
          else ShareExp(h.exp);
        }
        break;
      case 4:
        if (h.sequenceCount > 0) h.timer += 2;
        if (h.timer > 32) {
          h.timer = 0;
          h.phase = 5;
          AddMoney(h.gold, 1);
          HitSequenceContext.finished = 1;
        }
        break;
      default:
        break;
    }
  }
  if (HitSequenceContext.finished) {
    if (HitSequenceContext.levelUpWait > 16) HitSequenceContext.levelUpWait = 0;
    // Level-ups are checked at wait 0 alone. While there are some, the wait runs to 17 and returns
    // to 0, so the next check comes 17 calls later; the reset happens at the first check that
    // finds none.
    if (HitSequenceContext.levelUpWait == 0 && !CheckLevelUps(LevelUpFlags)) {
      ResetCombat();
      // Without this the next call would report the end again at once.
      HitSequenceContext.finished = 0;
      result = 1;
      if (IsEventBattle() && GetMonsterCount() == 0) ResetMapActors();
    } else {
      ++HitSequenceContext.levelUpWait;
    }
  }
  return result;
}

// Counts the animation's commands that carry a hit; 0 when the animation has no commands.
int CountAnimeHits(int slot, int anime) {
  int n = 0;
  const MsaCommand* c = AnimeCommands(slot, anime, &n);
  if (!c) return 0;
  int hits = 0;
  for (int i = 0; i < n; ++i)
    if ((c[i].tag >> 12) & 15) ++hits;
  return hits;
}

int CountAnimeHitsPlayed(int spriteAnime, int slot, int anime) {
  int n = 0;
  const MsaCommand* c = AnimeCommands(slot, anime, &n);
  if (!c) return 0;
  const int current = SPR_GetSpriteAnimeIndex(spriteAnime);
  int hits = 0;
  // Stops before the sprite's current command, so that one is not yet counted as played.
  for (int i = 0; i < n && i < current; ++i)
    if ((c[i].tag >> 12) & 15) ++hits;
  return hits;
}

}  // namespace kt
