/*
 * Runs one weapon attack of a member or a monster, from choosing its targets to paying out the
 * rewards. BeginAttack fills the shared WeaponAttack record, collects the targets and rolls their
 * fate; UpdateAttack is then called until it returns 1. Phase 0 plays the animation and spawns
 * hits, phase 1 pays out, phase 2 shows level-ups and phase 3 closes. Entry i of AttackTargets and
 * entry i of HitSequence are handled as the same target. The attack lasts until its frame reaches
 * a length that hits, deaths and flights keep pushing out. ResetAttackState clears the flags and
 * instant-kill marks that BeginAttack leaves standing.
 */
#include "battle/weapon_attack.h"

#include <algorithm>

#include "battle/combat_fx.h"
#include "battle/hit_sequences.h"
#include "battle/monster_actions.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/anime.h"
#include "engine/sound.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/experience.h"
#include "game/items.h"
#include "game/party.h"
#include "game/stats.h"
#include "game/status.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "platform/system.h"
#include "techniques/party_tech.h"

namespace kt {

WeaponAttackRecord WeaponAttack = {};
AttackTargetListRecord AttackTargets = {};
// Damage total per unit number during the attack; -1 means no hit has landed, which differs from a
// landed hit of 0.
int32_t UnitDamageShown[32] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                               -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
uint32_t CriticalFlag = 0;
// Set by the rolls; BeginAttack then marks the whole target list as evading in place of the single
// evasion rolls.
uint32_t MissFlag = 0;
// Set when a hit brightens the screen, so that the next animation tick puts the tint back to 100.
uint32_t FlashFlag = 0;

namespace {

constexpr int kActionAttack = 8;
constexpr int kActionCritical = 10;
constexpr int kActionDodge = 25;
constexpr int kLoopSoundSlot = 4;
constexpr int kHitSoundSlot = 5;
// Distances of a returning weapon per tick, slowing towards the turn and walked backwards on the
// way home. After one launch it goes out by entries 0 to 15, 174 in all, then back by entries 16
// to 0 and twice more by entry 0, 208 in all. Starting 48 ahead of the attacker, it ends 14 ahead.
constexpr int kReturnSteps[18] = {16, 16, 16, 16, 16, 16, 16, 16, 8, 8, 8, 8, 4, 4, 4, 2, 2, 1};

// Outlives the active flag: once the attack is over, UpdateAttack keeps returning 0 on this flag
// until the hit effects have finished.
uint32_t AnimeDoneFlag = 0;

bool MemberSide(int side) { return AttackerIsMember(side); }
// Gives null for a number outside the monster table, so callers test the pointer instead of the
// range.
MonsterRecord* Monster(int m) { return m >= 0 && m < kMonsterCount ? &Monsters[m] : nullptr; }
int TargetWho(int side) { return TargetIsMonster(side) ? kWhoMonster : kWhoCharacter; }

// The attacker's sprite animation, -1 none.
int AttackerSprite() {
  const WeaponAttackRecord& w = WeaponAttack;
  if (MemberSide(w.side)) {
    const CharacterRecord* c = FindCharacter(w.attacker);
    return c && c->fieldSlot >= 0 ? c->fieldSlot : -1;
  }
  return Monster(w.attacker) ? kMonsterAnime + w.attacker : -1;
}

// The kind slot and action slot of a monster, both checked.
bool MonsterSlots(int m, int* kind, int* action) {
  const MonsterRecord* r = Monster(m);
  if (!r || r->kindSlot < 0 || r->kindSlot >= kKindSlotCount) return false;
  *kind = r->kindSlot;
  *action = r->actionSlot >= 0 && r->actionSlot < 4 ? r->actionSlot : 0;
  return true;
}

// The data slot and number of the attacker's attack (projectile: its projectile) animation.
bool AttackerAnime(bool projectile, int* slot, int* anime) {
  const WeaponAttackRecord& w = WeaponAttack;
  const int d = w.direction & 7;
  if (MemberSide(w.side)) {
    const CharacterRecord* c = FindCharacter(w.attacker);
    if (!c || c->fieldSlot < 0) return false;
    *slot = c->fieldSlot * 2 + 1;
    // A member's projectile animations are the last eight of the slot, one per direction: with 24
    // animations, direction 3 gives 19. The fixed position uses animation 0 whatever the
    // direction.
    if (projectile) *anime = d - 8 + SPR_GetAnimeCount(*slot);
    else *anime = w.fixedPosition ? 0 : d;
    return true;
  }
  int k = 0, a = 0;
  if (!MonsterSlots(w.attacker, &k, &a)) return false;
  *slot = k * 2 + 7;
  *anime = d + (projectile ? KindMonsterData[k].projectileAnimeBase[a] : KindMonsterData[k].attackAnimeBase[a]);
  return true;
}

// Leaves the cell at 0, 0 when the attacker can't be found.
void AttackerCell(int* x, int* y) {
  const WeaponAttackRecord& w = WeaponAttack;
  *x = *y = 0;
  if (MemberSide(w.side)) {
    if (const CharacterRecord* c = FindCharacter(w.attacker)) {
      *x = c->x;
      *y = c->y;
    }
  } else if (const MonsterRecord* m = Monster(w.attacker)) {
    *x = m->x;
    *y = m->y;
  }
}

// Extends the attack but never shortens it, so hits, deaths and flights can each ask for the time
// they need in any order.
void Grow(int n) { WeaponAttack.length = std::max(WeaponAttack.length, n); }

// Returns the new entry's index, or -1 when the list is full. It leaves instantKill as it was. A
// delay of -1 never comes due for a projectile, because the frame has already passed the launch
// frame when delays are compared.
int AppendTarget(int unit, int delay) {
  AttackTargetListRecord& t = AttackTargets;
  if (t.count >= kAttackTargets) return -1;
  const int i = t.count++;
  t.ids[i] = static_cast<int16_t>(unit);
  t.delays[i] = static_cast<int16_t>(delay);
  t.evade[i] = 0;
  return i;
}

// The character of a member found at a cell, -1 none.
int MemberAt(int fieldSlotPlusOne) {
  // The argument is a field slot plus one, so 0 stands for an empty cell.
  if (fieldSlotPlusOne <= 0 || fieldSlotPlusOne > kFieldSlots) return -1;
  const FieldPartySlot& f = FieldParty[fieldSlotPlusOne - 1];
  return f.active ? static_cast<int>(f.character) : -1;
}

bool MonsterImmuneToKills(int m) {
  const MonsterData* d = GetMonsterKindData(m);
  return d && d->bodyKind >= 23;
}

// A unit that can't be found reports action 0, which FirePoint treats as still able to be hit.
int UnitAction(int side, int unit) {
  if (TargetIsMonster(side)) {
    const MonsterRecord* m = Monster(unit);
    return m ? m->action : 0;
  }
  const CharacterRecord* c = FindCharacter(unit);
  return c ? c->action : 0;
}

// Advances the dodge, hurt or death of one target while its sequence is in phase 0. The index must
// suit both the target list and HitSequence, since a death writes its reward into the sequence.
void UpdateAttackReaction(int entry) {
  WeaponAttackRecord& w = WeaponAttack;
  const int unit = AttackTargets.ids[entry];
  if (unit < 0 || unit >= 32) return;
  if (TargetIsMonster(w.side)) {
    MonsterRecord* m = Monster(unit);
    if (!m || !m->active) return;
    if (m->action == kActionDodge) {
      StepDodgeSway(w.side, unit);
    } else if (m->action == kActionHurt) {
      if (IsSpriteAnimeDone(kMonsterAnime + unit)) m->action = 0;
    } else if (m->action == kActionDying && w.frame >= w.baseLength - 1) {
      // The fade waits for the attacker's own animation to reach its last frame, and the counter
      // per monster carries it over the ticks.
      HitSequenceRecord& q = HitSequence[entry];
      int& n = MonsterDeathCounter[unit];
      if (IsBossBattle()) {
        // The first fade tick reserves 32 frames; otherwise the attack could end with the screen
        // half dark.
        if (n == 0) Grow(w.frame + 32);
        ++n;
        // The whole screen darkens from 96 on the first tick to 0 on the 25th, and stays black
        // until the 32nd.
        const int v = std::max(0, 100 - 4 * n);
        SetScreenTint(v, v, v);
        if (n >= 32) {
          n = 0;
          m->action = 0;
          SetSequencePhase(q, 1);
          q.rewardTimer = 0;
          // A boss battle drops the whole attack's rewards, including those of targets that died
          // earlier, so UpdateAttack goes from phase 1 straight to phase 3. The boss is not
          // removed here.
          w.exp = w.gold = w.classExp = 0;
        }
        return;
      }
      if (n == 0) Grow(w.frame + 16);
      // Brightness falls from 128 by 8 a tick, down to 8 on the 16th, and then the monster is
      // removed.
      SetMonsterBright(unit, 128 - 8 * n);
      if (++n < 16) return;
      n = 0;
      // Copied before RemoveMonster, so the payout doesn't depend on what the removal leaves in
      // the record.
      const int exp = static_cast<int>(m->stats.exp), gold = static_cast<int>(m->stats.gold);
      SetMonsterShadow(unit, 0);
      RemoveMonster(unit);
      m->action = 0;
      // Deaths in a monster race pay nothing and start no reward display.
      if (!IsMonsterRace()) {
        SetSequencePhase(q, 1);
        q.rewardTimer = 0;
        q.exp = exp;
        q.gold = gold;
        q.classExp = 20;
        w.exp += exp;
        w.gold += gold;
        w.classExp += 20;
        // The reward timer needs 33 further ticks to pass 32, and 34 frames leave room for them.
        Grow(w.frame + 34);
      }
    }
    return;
  }
  CharacterRecord* c = FindCharacter(unit);
  if (!c) return;
  if (c->action == kActionDodge) {
    StepDodgeSway(w.side, unit);
  } else if (c->action == kActionHurt && c->fieldSlot >= 0) {
    if (IsSpriteAnimeDone(c->fieldSlot)) c->action = 0;
  }
}

// Counts from 0, so the 33rd call moves the sequence to phase 2, which RunReactions no longer
// touches.
void StepRewardTimer(int i) {
  HitSequenceRecord& q = HitSequence[i];
  if (++q.rewardTimer > 32) SetSequencePhase(q, 2);
}

// Returns the attacker to action 0 and its usual drawing priority once its own animation is over.
// The attack itself may go on much longer for flights and deaths.
void EndAttackPose() {
  WeaponAttackRecord& w = WeaponAttack;
  if (w.frame < w.baseLength - 1) return;
  if (MemberSide(w.side)) {
    // A returning weapon in flight holds the pose; one never thrown does not.
    if (w.returning && (w.returnPhase == 1 || w.returnPhase == 2)) return;
    CharacterRecord* c = FindCharacter(w.attacker);
    if (!c || c->fieldSlot < 0) return;
    c->action = 0;
    SPR_SetSpriteAnimeFlags(c->fieldSlot, kEndLoop);
    for (int p = 0; p < 2; ++p) SPR_SetSpriteAnimePartPri(c->fieldSlot, p, 128 - c->fieldSlot);
    return;
  }
  MonsterRecord* m = Monster(w.attacker);
  if (!m) return;
  m->action = 0;
  SPR_SetSpriteAnimeFlags(kMonsterAnime + w.attacker, kEndLoop);
  for (int p = 0; p < 2; ++p) SPR_SetSpriteAnimePartPri(kMonsterAnime + w.attacker, p, 128);
}

// Phase 0 sequences react to the hit and phase 1 sequences show their reward. Entries past the
// target count are left alone.
void RunReactions(int entries) {
  for (int i = 0; i < entries && i < AttackTargets.count; ++i) {
    const int phase = SequencePhase(HitSequence[i]);
    if (phase == 0) UpdateAttackReaction(i);
    else if (phase == 1) StepRewardTimer(i);
  }
}

// The spawned hits report their last frame, and the attack is lengthened to it so that they can
// still fire.
void SpawnHitsFromTag(int code, int unit, int element) {
  if (unit == -1) return;
  const WeaponAttackRecord& w = WeaponAttack;
  const int last = SpawnWeaponHits(w.side, w.attacker, unit, code, w.frame, element);
  Grow(last);
}

// The HitCode of the attacker's sprite at the first tick of its command, 0 otherwise.
int AttackerTag() {
  const int s = AttackerSprite();
  // A command may last several ticks; answering only at tick 0 keeps one hit tag from spawning its
  // hits again on each of them.
  if (s < 0 || SPR_GetSpriteAnimeTick(s) != 0) return 0;
  return SPR_GetSpriteAnimeTag(s);
}

// The end of the animation phase: 1 when the attack is done. A melee strike on a monster (sides
// 0 and 3) goes on to the rewards; the other kinds do for the even sides.
int EndOfAnimation() {
  WeaponAttackRecord& w = WeaponAttack;
  const bool rewards = w.kind == 1 ? TargetIsMonster(w.side) : (w.side & 1) == 0;
  if (!rewards) {
    w.active = 0;
    return 1;
  }
  // The attack stays active, and UpdateAttack handles phase 1 later in the same call.
  w.phase = 1;
  return 0;
}

// Melee (1 entry), long melee (2) and sweep (3).
int UpdateStrike(int spawnEntries) {
  WeaponAttackRecord& w = WeaponAttack;
  // Bits 12 to 15 of the tag mark a hit command. Entries without a target pass -1, which spawns
  // nothing.
  const int tag = AttackerTag();
  if ((tag >> 12) & 15)
    for (int e = 0; e < spawnEntries; ++e)
      SpawnHitsFromTag(tag, e < AttackTargets.count ? AttackTargets.ids[e] : -1, w.element);
  EndAttackPose();
  RunReactions(w.kind == 1 ? 1 : kAttackTargets);
  // Advanced after spawning, so the hits are timed from the old frame while ApplyWeaponHits
  // compares against the new one.
  ++w.frame;
  return w.frame >= w.length ? EndOfAnimation() : 0;
}

// Moves along the attack direction at unchanged height; a negative distance brings the projectile
// back.
void ProjectileStep(int p, int distance) {
  int x = 0, y = 0, z = 0, anime = 0;
  const int d = WeaponAttack.direction & 7;
  SPR_GetSpriteAnime2(kProjectileSprite + p, &x, &y, &z, &anime);
  SPR_SetSpriteAnimePos(kProjectileSprite + p, x + kDirDx[d] * distance, y + kDirDy[d] * distance, z);
}

void MoveProjectiles() {
  WeaponAttackRecord& w = WeaponAttack;
  const int n = std::min(w.projectileCount, 3);
  if (!w.returning) {
    if (w.frame == w.flightOffset + w.reach * 4) return;
    for (int p = 0; p < n; ++p) {
      // A launch frame of -1 marks a projectile that has already struck or was never thrown.
      if (w.launchFrames[p] < 0) continue;
      // For straight flight, flightEnd counts from the launch: with reach 3 and no target it is
      // 10, so a projectile launched on frame 6 is deleted on frame 16.
      if (w.frame < w.launchFrames[p] + w.flightEnd) ProjectileStep(p, w.speed);
      else SPR_DeleteSpriteAnime(kProjectileSprite + p);
    }
    return;
  }
  if (w.returnPhase == 0 || w.returnPhase == 3) return;
  // For a returning weapon flightEnd is an absolute frame, set at the launch, unlike the offset
  // used for straight flight.
  if (w.frame == w.flightEnd) {
    for (int p = 0; p < kProjectileSprites; ++p) SPR_DeleteSpriteAnime(kProjectileSprite + p);
    w.returnPhase = 3;
    StopSoundSlot(kLoopSoundSlot);
    return;
  }
  const int step = std::clamp<int>(w.returnStep, 0, 17);
  for (int p = 0; p < n; ++p) {
    if (w.launchFrames[p] < 0) continue;
    ProjectileStep(p, w.returnPhase == 1 ? kReturnSteps[step] : -kReturnSteps[step]);
  }
  // The step climbs on the way out and falls on the way back, so the weapon slows before the turn
  // and speeds up after it. The way back stays at entry 0 once it gets there.
  if (w.returnPhase == 1) w.returnStep = static_cast<uint8_t>(std::min(w.returnStep + 1, 17));
  else if (w.returnStep > 0) --w.returnStep;
}

void LaunchProjectiles() {
  WeaponAttackRecord& w = WeaponAttack;
  const int tag = AttackerTag();
  if (!((tag >> 12) & 15)) return;
  // Three launch frames are tracked, so a fourth hit command of the animation is reported and
  // dropped.
  if (w.projectileCount >= 3) {
    ErrorPrint("attack animation: a hit-tagged command past the third launches nothing\n");
    return;
  }
  const int p = w.projectileCount;
  int x = 0, y = 0, z = 0;
  if (MemberSide(w.side)) {
    GetCharScreenPos(w.attacker, &x, &y);
    if (const CharacterRecord* c = FindCharacter(w.attacker)) z = c->z;
  } else {
    GetMonsterScreenPos(w.attacker, &x, &y);
    if (const MonsterRecord* m = Monster(w.attacker)) z = m->z;
  }
  const int d = w.direction & 7;
  int slot = 0, anime = 0;
  if (AttackerAnime(true, &slot, &anime)) {
    SPR_DeleteSpriteAnime(kProjectileSprite + p);
    // The projectile starts 48 ahead of the attacker in the attack direction, at the attacker's
    // height.
    SPR_SetSpriteAnime2(kProjectileSprite + p, x + kDirDx[d] * 48, y + kDirDy[d] * 48, z, slot, anime);
  }
  if (MemberSide(w.side) && !w.returning && LoadSoundSlot(kLoopSoundSlot, "WAV\\103.wav"))
    PlaySoundSlot(kLoopSoundSlot, 0);
  w.launchFrames[p] = w.frame;
  if (w.returning) {
    w.returnPhase = 1;
    w.returnStep = 0;
    // Launched on frame 6, the weapon turns on frame 23 and is gone on frame 42. The turn frame is
    // held in one byte, hence the cap at 255.
    w.turnFrame = static_cast<uint8_t>(std::min(w.frame + 17, 255));
    w.flightEnd = w.frame + 36;
  }
  // The last target is struck at launch frame + delay + 1, so the attack must last at least that
  // long.
  if (AttackTargets.count > 0) Grow(w.frame + 1 + AttackTargets.delays[AttackTargets.count - 1]);
  ++w.projectileCount;
}

// The HitCode a projectile strikes with; the splash flag of a monster's technique.
int ProjectileCode(int* splash, int* action) {
  const WeaponAttackRecord& w = WeaponAttack;
  *splash = 0;
  *action = 0;
  // 4097 is 1 * 4096 + 1: hit kind 1 in bits 12 to 15, the same layout as the animation tags.
  if (MemberSide(w.side)) return 4097;
  int k = 0, a = 0;
  if (!MonsterSlots(w.attacker, &k, &a)) return 1;
  *action = KindMonsterData[k].actions[a];
  const MonsterTech* t = GetMonsterTechRecord(*action);
  if (!t) return 1;
  *splash = t->splash;
  // An element takes precedence over the hit type: element 2 gives (2 + 4) * 4096 + 1 = 24577.
  return t->element ? (t->element + 4) * 4096 + 1 : t->hitType * 4096 + 1;
}

// Spreads a monster's hit to members on the eight cells around the one struck. Each becomes a
// target entry of its own, so that it gets hits and reactions like a direct target; a full list
// ends the spread.
void SplashProjectileHit(int member, int action, int code) {
  (void)action;
  const CharacterRecord* c = FindCharacter(member);
  if (!c) return;
  for (int d = 0; d < 8; ++d) {
    const int other = MemberAt(FindMemberAt(c->x + kDirDx[d] * 4, c->y + kDirDy[d] * 4));
    if (other < 0 || other == member) continue;
    const int delay = d < AttackTargets.count ? AttackTargets.delays[d] : -1;
    if (AppendTarget(other, delay) < 0) {
      ErrorPrint("SplashProjectileHit: the target list is full\n");
      return;
    }
    SpawnHitsFromTag(code, other, WeaponAttack.element);
  }
}

int UpdateRangedAttack() {
  WeaponAttackRecord& w = WeaponAttack;
  // Moving before launching leaves a new projectile at its starting point for its first tick.
  MoveProjectiles();
  if (w.frame < w.baseLength) LaunchProjectiles();
  ++w.frame;
  EndAttackPose();
  RunReactions(kAttackTargets);
  if (w.returning && w.frame == w.turnFrame) w.returnPhase = 2;
  const int n = std::min(w.projectileCount, 3);
  for (int p = 0; p < n; ++p) {
    for (int e = 0; e < AttackTargets.count && w.launchFrames[p] >= 0; ++e) {
      // Launched on frame 6 at a target two cells away, delay 4 * 2 - 2 = 6, the projectile
      // strikes when the advanced frame is 13.
      if (w.frame != w.launchFrames[p] + AttackTargets.delays[e] + 1) continue;
      int splash = 0, action = 0;
      const int code = ProjectileCode(&splash, &action);
      const int unit = AttackTargets.ids[e];
      SpawnHitsFromTag(code, unit, w.element);
      if (splash && !MemberSide(w.side) && !TargetIsMonster(w.side)) SplashProjectileHit(unit, action, code);
      Grow(w.frame + w.baseLength);
      // A projectile that neither pierces nor returns is used up by its first hit. Clearing the
      // launch frame also ends the loop over targets, so entries just added by the splash are not
      // struck by it again.
      if (!w.piercing && w.returnPhase == 0) {
        w.launchFrames[p] = -1;
        SPR_DeleteSpriteAnime(kProjectileSprite + p);
      }
    }
  }
  if (w.frame <= w.length) return 0;
  // Clears the whole sprite range, including projectiles still in flight when the time runs out.
  for (int p = 0; p < kProjectileSprites; ++p) SPR_DeleteSpriteAnime(kProjectileSprite + p);
  return EndOfAnimation();
}

void PlayHitSound(int effect) {
  const WeaponAttackRecord& w = WeaponAttack;
  const char* file = nullptr;
  // Returning weapons and those with a reach of 3 or more share one sound, whatever the effect.
  // Otherwise an effect without a file plays the slot as it stands.
  if ((!w.returning && w.reach >= 3) || w.returning) {
    file = "WAV\\099.wav";
  } else {
    static constexpr const char* kByEffect[12] = {
        "WAV\\093.wav", "WAV\\094.wav", "WAV\\096.wav", "WAV\\097.wav", nullptr, "WAV\\108.wav",
        "WAV\\110.wav", "WAV\\115.wav", "WAV\\093.wav", "WAV\\119.wav", "WAV\\093.wav", "WAV\\082.wav"};
    if (effect >= 0 && effect < 12) file = kByEffect[effect];
  }
  if (file) LoadSoundSlot(kHitSoundSlot, file);
  PlaySoundSlot(kHitSoundSlot, 0);
}

// The target's offset is taken off its position, so the number's arc ends at the place without it.
void FlyWeaponHitPoint(HitSequenceRecord& q, HitPoint& p) {
  int tx = 0, ty = 0;
  GetSequenceTargetPos(q.side, q.target, &tx, &ty);
  if (TargetIsMonster(q.side)) {
    if (const MonsterRecord* m = Monster(q.target)) {
      tx -= m->offsetX;
      ty -= m->offsetY;
    }
  } else if (const CharacterRecord* c = FindCharacter(q.target)) {
    tx -= c->offsetX;
    ty -= c->offsetY;
  }
  StepNumberArc(p, tx, ty, 8);
}

int WeaponAttribute(int member) {
  const CharacterRecord* c = FindCharacter(member);
  if (!c) return 0;
  ItemRecord item;
  GetItemData(c->equipment[kWeaponSlot], &item);
  return item.attribute;
}

int TargetMaxHp(int side, int unit) {
  if (TargetIsMonster(side)) {
    const MonsterRecord* m = Monster(unit);
    return m ? m->stats.maxHp : 0;
  }
  return GetMaxHP(unit);
}

// Lands one hit: picks effect and sound, works out the damage, starts the flying number and takes
// the hit points. An evaded hit still flies a number with damage 0 but leaves before anything is
// applied.
void FirePoint(HitSequenceRecord& q, int index) {
  WeaponAttackRecord& w = WeaponAttack;
  HitPoint& p = q.points[index];
  // Later hits of a combo are dropped once the target is dying, so it is not hurt again during its
  // fade.
  if (UnitAction(q.side, q.target) >= kActionDying) {
    p.flags = 0;
    return;
  }
  int damage = 0;
  if (q.evaded) {
    if (LoadSoundSlot(kHitSoundSlot, "WAV\\103.wav")) PlaySoundSlot(kHitSoundSlot, 0);
    Grow(w.frame + 32);
  } else {
    int effect;
    // The attack's element comes first, then the weapon's attribute, both shifted by 4, and last
    // the hit type. Element 3 gives effect 7.
    if (q.element > 0) {
      effect = q.element + 4;
    } else if (MemberSide(q.side)) {
      const int a = WeaponAttribute(q.attacker);
      effect = a ? a + 4 : q.type;
    } else {
      effect = q.type - 1;
    }
    PlayHitSound(effect);
    damage = CalcDamage(q.side, q.attacker, q.target, q.element);
    // The damage is divided over the hit frames of the animation, rounding down: 100 over 3 frames
    // gives 33 a hit, and a critical then doubles each to 66.
    if (w.hitFrames >= 1) damage = damage * 256 / w.hitFrames / 256;
    p.numberStyle = 0;
    if (CriticalFlag) {
      damage *= 2;
      SetScreenTint(199, 199, 199);
      FlashFlag = 1;
    }
    // An instant kill replaces the divided and doubled damage with the target's full maximum hit
    // points, so one hit is enough.
    const int entry = FindAttackTargetEntry(q.target);
    if (entry >= 0 && AttackTargets.instantKill[entry]) {
      damage = TargetMaxHp(q.side, q.target);
      SetScreenTint(199, 199, 199);
      FlashFlag = 1;
      p.numberStyle = 4;
    }
    const int length = PlayHitPointEffect(HitEffectCounter, &p, effect);
    Grow(w.frame + std::max(32, length));
    // Sixteen effect sprites are used in turn, the same sixteen HitEffectsEnded waits for.
    HitEffectCounter = (HitEffectCounter + 1) % 16;
  }
  p.damage = damage;
  SetPointPhase(p, 1);
  // Successive numbers bounce to opposite sides to stay readable; the first side is drawn at
  // random.
  if (index > 0) {
    SetPointBounceSide(p, !PointBounceSide(q.points[index - 1]));
  } else {
    const int draw = platform::RandomMod(2);
    SetPointBounceSide(p, (w.frame + HitEffectCounter + draw) % 2);
  }
  FlyWeaponHitPoint(q, p);
  if (q.evaded) return;
  if (TargetIsMonster(q.side)) {
    HurtMonsterFrom(q.target, damage, w.direction);
  } else if (const CharacterRecord* c = FindCharacter(q.target)) {
    if (c->fieldSlot >= 0) DamageFieldMember(c->fieldSlot, damage);
  }
  ++q.hitsApplied;
  q.damageTotal += damage;
  if (q.target >= 0 && q.target < 32) {
    // The -1 is lifted to 0 first, or the total would come out one too low.
    if (UnitDamageShown[q.target] < 0) UnitDamageShown[q.target] = 0;
    UnitDamageShown[q.target] += damage;
  }
}

// Starts hits due on exactly this frame and moves numbers already flying. It must run after the
// kind's update, which spawns hits and advances the frame.
void ApplyWeaponHits() {
  for (HitSequenceRecord& q : HitSequence) {
    if (!(q.flags & 1)) continue;
    for (int i = 0; i < kHitPointsPerSequence; ++i) {
      HitPoint& p = q.points[i];
      if (!(p.flags & 1)) continue;
      const int phase = PointPhase(p);
      if (phase == 0 && p.fireFrame == WeaponAttack.frame) FirePoint(q, i);
      else if (phase == 1) FlyWeaponHitPoint(q, p);
    }
  }
}

bool HitEffectsEnded() {
  for (int n = 0; n < 16; ++n)
    if (!IsSpriteAnimeDone(kHitEffectSprite + n)) return false;
  return true;
}

int RunKindUpdate() {
  switch (WeaponAttack.kind) {
    case 2: return UpdateStrike(2);
    case 16: return UpdateStrike(3);
    case 3: case 7: case 11: case 15: return UpdateRangedAttack();
    default: return UpdateStrike(1);
  }
}

}  // namespace

// Returns the first entry of a unit listed more than once, or -1.
int FindAttackTargetEntry(int unit) {
  for (int i = 0; i < AttackTargets.count && i < kAttackTargets; ++i)
    if (AttackTargets.ids[i] == unit) return i;
  return -1;
}

void ResetAttackState() {
  AttackTargetListRecord& t = AttackTargets;
  for (int i = 0; i < kAttackTargets; ++i) {
    t.ids[i] = -1;
    t.delays[i] = -1;
    t.evade[i] = 0;
    t.instantKill[i] = 0;
  }
  t.count = 0;
  for (int32_t& d : UnitDamageShown) d = -1;
  WeaponAttack.fixedPosition = 0;
  CriticalFlag = 0;
  MissFlag = 0;
}

// Prepares an attack in a fixed order: direction and animation length, then reach and flight
// settings, then targets, then the rolls over those targets. The length is taken first because the
// target search may extend it.
void BeginAttack(int side, int attacker, int kind, int reach, int element) {
  WeaponAttackRecord& w = WeaponAttack;
  w.active = 1;
  w.flightOffset = 0;
  w.side = static_cast<uint8_t>(side);
  w.phase = 0;
  w.attacker = static_cast<int16_t>(attacker);
  if (MemberSide(side)) {
    const CharacterRecord* c = FindCharacter(attacker);
    w.direction = static_cast<int16_t>(c ? c->direction & 7 : 0);
  } else {
    const MonsterRecord* m = Monster(attacker);
    w.direction = static_cast<int16_t>(m ? m->direction & 7 : 0);
  }
  int slot = 0, anime = 0;
  if (AttackerAnime(false, &slot, &anime)) {
    w.baseLength = w.length = SPR_GetAnimeLength(slot, anime);
    // FirePoint later divides the damage by this count; with 0 it stays whole.
    w.hitFrames = CountAnimeHits(slot, anime);
  } else {
    w.baseLength = w.length = 0;
    w.hitFrames = 0;
  }

  AttackTargets.count = 0;
  for (int i = 0; i < kAttackTargets; ++i) {
    AttackTargets.ids[i] = -1;
    AttackTargets.delays[i] = -1;
    AttackTargets.evade[i] = 0;
  }
  for (int32_t& f : w.launchFrames) f = -1;
  w.exp = w.gold = w.classExp = 0;
  w.projectileCount = 0;

  switch (kind) {
    // Kinds 1, 2 and 16 set their own reach and ignore the one passed in.
    case 1: w.reach = 1; w.piercing = 0; w.returning = 0; break;
    case 2: w.reach = 2; w.piercing = 1; w.returning = 0; break;
    case 3: w.reach = static_cast<uint8_t>(reach); w.piercing = 0; w.returning = 0; break;
    case 7: w.reach = static_cast<uint8_t>(reach); w.piercing = 1; w.returning = 0; break;
    case 11: w.reach = static_cast<uint8_t>(reach); w.piercing = 0; w.returning = 1; break;
    case 15: w.reach = static_cast<uint8_t>(reach); w.piercing = 1; w.returning = 1; break;
    case 16: w.reach = 1; w.piercing = 0; w.returning = 0; break;
    default:
      ErrorPrint("BeginAttack: attack kind %d is unknown; it strikes as a melee attack\n", kind);
      kind = 1;
      w.reach = 1;
      w.piercing = 0;
      w.returning = 0;
      break;
  }
  w.kind = static_cast<uint8_t>(kind);
  w.returnPhase = 0;
  w.returnStep = 0;
  w.turnFrame = 255;
  // Neither turn nor end is known yet; the target search or the launch sets the end of the flight.
  w.flightEnd = -1;
  w.speed = 16;
  w.element = static_cast<uint8_t>(element);
  w.frame = 0;
  w.levelUpTimer = 0;
  AnimeDoneFlag = 0;

  CollectAttackTargets(side, attacker, kind);
  if (MemberSide(side)) {
    RollAttackOutcome(attacker);
    // A missed attack is dodged by every target; otherwise each target rolls for itself.
    if (MissFlag) SetTargetEvade(-1, 1);
    else RollEvasions();
  }
  // The member in the active counter evades the monster's attack outright.
  if (side == kSideMonster && CounterState.active && CounterState.fieldSlot < kFieldSlots &&
      FieldParty[CounterState.fieldSlot].active)
    SetTargetEvade(static_cast<int>(FieldParty[CounterState.fieldSlot].character), 1);
  if (side == kSideMonster || side == kSideMonsterOnMonster) {
    const int who = TargetWho(side);
    for (int i = 0; i < AttackTargets.count; ++i) {
      const int u = AttackTargets.ids[i];
      // Status 19 dodges one monster attack and is used up by it.
      if (!GetStatus(who, u, 19)) continue;
      AttackTargets.evade[i] = 1;
      SetStatus(who, u, 19, 0, 0);
    }
  }
  if (MemberSide(side)) {
    if (w.returning) {
      if (LoadSoundSlot(kLoopSoundSlot, "WAV\\102.wav")) PlaySoundSlot(kLoopSoundSlot, 1);
    } else if (reach < 3 && !IsTechRunning()) {
      const int t = GetTechId();
      if (!(t >= 47 && t <= 49) && !(t >= 56 && t <= 60) && LoadSoundSlot(kLoopSoundSlot, "WAV\\024b.wav"))
        PlaySoundSlot(kLoopSoundSlot, 0);
    }
  }
}

void CollectAttackTargets(int side, int attacker, int kind) {
  WeaponAttackRecord& w = WeaponAttack;
  int ax = 0, ay = 0;
  AttackerCell(&ax, &ay);
  const int d = w.direction & 7;
  const int excluded = side == kSideMonsterOnMonster ? attacker : -1;
  if (kind == 16) {
    // A sweep takes the cell ahead and the two beside it: facing 6 it looks at directions 6, 7 and
    // 5.
    for (int turn : {0, 1, 7}) {
      const int dd = (d + turn) & 7;
      const int m = FindMonsterAtCell(excluded, ax + kDirDx[dd] * 4, ay + kDirDy[dd] * 4);
      if (m >= 0) AppendTarget(m, 1);
    }
  } else {
    const bool memberReturning = MemberSide(side) && w.returning;
    // A monster attacking members also searches its own cell; the other sides start one cell
    // ahead.
    for (int n = side == kSideMonster ? 0 : 1; n <= w.reach; ++n) {
      const int cx = ax + kDirDx[d] * 4 * n, cy = ay + kDirDy[d] * 4 * n;
      if (side == kSideMember && kind >= 3 && kind <= 15 && GetMapWallAttr(cx, cy)) {
        // A wall shortens the reach before the flight is worked out below, so the projectile stops
        // there too.
        w.reach = static_cast<uint8_t>(n);
        break;
      }
      int unit = -1;
      if (TargetIsMonster(side)) unit = FindMonsterAtCell(excluded, cx, cy);
      else unit = MemberAt(FindMemberAtCell(cx, cy));
      if (unit < 0) continue;
      // A projectile covers one cell in 4 ticks at the starting speed of 16. A target three cells
      // away gets delay 10, or 9 for a member's returning weapon.
      AppendTarget(unit, memberReturning ? 4 * n - 3 : 4 * n - 2);
      if (!w.piercing) break;
    }
  }
  const bool found = AttackTargets.count > 0;
  if (found) {
    if (MemberSide(side)) {
      RaiseTensionBelow(attacker, 100, 1);
      if (CriticalFlag) RaiseTension(attacker, 3);
    } else {
      RaiseMonsterTensionBelow(attacker, 100, 1);
      if (CriticalFlag) RaiseMonsterTension(attacker, 3);
    }
    if (w.piercing && w.returning) {
      Grow(w.baseLength + 36);
    } else if (w.piercing) {
      // A piercing projectile flies its full reach past its targets, for reach 5 until offset 18;
      // one that doesn't pierce stops at the target's delay.
      w.flightEnd = w.reach * 4 - 2;
      Grow(w.flightEnd);
    } else {
      w.flightEnd = AttackTargets.delays[AttackTargets.count - 1];
    }
  } else if (w.returning) {
    Grow(w.baseLength + 36);
  } else {
    w.flightEnd = kind == 16 ? w.reach * 4 - 3 : w.reach * 4 - 2;
    Grow(w.flightEnd);
  }
}

// Returns 1 for a critical and sets CriticalFlag, but does not clear an earlier one. It may also
// set or clear MissFlag.
int RollCritical(int, int member) {
  CharacterRecord* c = FindCharacter(member);
  if (!c) return 0;
  const int weapon = c->equipment[kWeaponSlot];
  ItemRecord item;
  GetItemData(weapon, &item);
  int chance = 5;
  // Weapon 185 adds its own critical value only while specialWeapon is set.
  if (weapon != 185 || c->specialWeapon) chance += item.critical;
  int l = 0;
  // Class numbers in the slots are one above classId; without a matching slot the level stays 0
  // and no class bonus applies.
  for (const ClassSlot& s : c->classSlots)
    if (s.classNumber == c->classId + 1) {
      l = s.classLevel;
      break;
    }
  if (l > 0) {
    switch (c->classId) {
      case 3: chance += 2 * l; break;
      case 12: chance += 16 + 2 * l; break;
      case 19: chance += 32 + 2 * l; break;
      case 22: chance += weapon <= 0 ? 10 * (l - 1) : 2 * l - 2; break;
      default: break;
    }
  }
  chance = std::min(chance, 75);
  const int draw = platform::RandomMod(100);
  // The draw must exceed 100 - chance: a chance of 31 needs 70 to 99, which is 30 draws in 100.
  // The cap of 75 leaves 74.
  int critical = draw > 100 - chance ? 1 : 0;
  // Weapon 190 and technique 47 replace the normal roll with all or nothing: 51 to 99 is a
  // critical, the rest a miss.
  if (weapon == 190 || (IsTechRunning() && GetTechId() == 47)) {
    critical = 0;
    const int second = platform::RandomMod(100);
    if (second > 50) critical = 1;
    else MissFlag = 1;
  }
  if (critical) CriticalFlag = 1;
  // Status 18 cancels a miss but does not turn it into a critical.
  if (GetStatus(kWhoCharacter, member, 18)) MissFlag = 0;
  return critical;
}

void RollAttackOutcome(int member) {
  CharacterRecord* c = FindCharacter(member);
  if (!c) return;
  const int state = c->action;
  // Only the plain attack and actions 20 to 24 roll here, and the latter go no further than
  // technique 47's roll.
  if (state != kActionAttack && (state < 20 || state > 24)) return;
  if (IsTechRunning() && GetTechId() == 47) {
    const int draw = platform::RandomMod(100);
    if (draw > 50) CriticalFlag = 1;
    else MissFlag = 1;
  }
  if (state != kActionAttack) return;
  c->action = static_cast<int16_t>(RollCritical(0, member) ? kActionCritical : kActionAttack);
  const int weapon = c->equipment[kWeaponSlot];
  if (weapon != 230 && weapon != 242) return;
  const int draw = platform::RandomMod(100);
  // At level 50 the draw must exceed 90 - 5 = 85, so 14 draws in 100 kill instantly.
  if (draw <= 90 - c->stats.level / 10) return;
  CriticalFlag = 0;
  MissFlag = 0;
  c->action = kActionAttack;
  // One immune target spares the whole list, and the attack goes on as a plain one.
  for (int i = 0; i < AttackTargets.count; ++i)
    if (MonsterImmuneToKills(AttackTargets.ids[i])) return;
  for (int i = 0; i < AttackTargets.count; ++i) AttackTargets.instantKill[i] = 1;
  c->action = kActionCritical;
}

int RollEvasion(int side, int, int slot) {
  if (slot < 0 || slot >= kAttackTargets) return 0;
  const int draw = platform::RandomMod(100);
  // Draws 96 to 99 dodge, 4 in 100.
  int dodge = draw > 95 ? 1 : 0;
  const int who = TargetWho(side), unit = AttackTargets.ids[slot];
  // Any of these statuses prevents the dodge; techniques 53 and 54 can leave 206 and 201 on a
  // monster.
  for (int id : {201, 202, 206})
    if (GetStatus(who, unit, id)) dodge = 0;
  AttackTargets.evade[slot] = static_cast<int16_t>(dodge);
  return dodge;
}

void RollEvasions() {
  for (int i = 0; i < AttackTargets.count; ++i)
    if (RollEvasion(WeaponAttack.side, WeaponAttack.attacker, i)) Grow(WeaponAttack.baseLength + 13);
}

// Unit -1 addresses all current targets, so the list must be collected first.
void SetTargetEvade(int unit, int state) {
  for (int i = 0; i < AttackTargets.count; ++i)
    if (unit == -1 || AttackTargets.ids[i] == unit) AttackTargets.evade[i] = static_cast<int16_t>(state);
}

int GetEvadeState(int unit) {
  const int i = FindAttackTargetEntry(unit);
  return i >= 0 ? AttackTargets.evade[i] : 0;
}

void SetAttackSpeed(int speed) {
  if (speed <= 0) {
    ErrorPrint("SetAttackSpeed: speed %d keeps the hit delays\n", speed);
    return;
  }
  WeaponAttack.speed = static_cast<uint8_t>(speed);
  // Rescales the delays for the new speed: at speed 32 a delay of 6 becomes 6 * 256 / 512 + 1 = 4.
  // It works on the current values, so repeated calls add up; BeginAttack must come first, as it
  // sets the delays and speed 16.
  for (int i = 0; i < AttackTargets.count; ++i)
    AttackTargets.delays[i] = static_cast<int16_t>(AttackTargets.delays[i] * 256 / (speed * 16) + 1);
}

int GetMissFlag() { return static_cast<int>(MissFlag); }

void SetTargetInstantKill(int unit, int value) {
  for (int i = 0; i < AttackTargets.count; ++i) {
    if (unit != -1 && AttackTargets.ids[i] != unit) continue;
    // Monsters immune to kills get 0 whatever value is asked for.
    const bool immune = TargetIsMonster(WeaponAttack.side) && MonsterImmuneToKills(AttackTargets.ids[i]);
    AttackTargets.instantKill[i] = static_cast<int16_t>(immune ? 0 : value);
  }
}

void AddAttackTarget(int side, int attacker, int unit) {
  // The entry has no strike time for projectiles, but it does roll its own evasion.
  const int i = AppendTarget(unit, -1);
  if (i >= 0) RollEvasion(side, attacker, i);
}

// Must be set after ResetAttackState, which clears it, and before BeginAttack, which measures the
// animation it selects.
void SetFixedAttackPosition(int flag) { WeaponAttack.fixedPosition = static_cast<uint8_t>(flag ? 1 : 0); }

// Advances the attack by one tick and returns 1 when nothing is left to wait for. Several phases
// can pass in one call, as each is tested in turn.
int UpdateAttack() {
  WeaponAttackRecord& w = WeaponAttack;
  if (!w.active && !AnimeDoneFlag) return 1;
  if (w.active && w.phase == 0) {
    if (FlashFlag) {
      SetScreenTint(100, 100, 100);
      FlashFlag = 0;
    }
    AnimeDoneFlag = RunKindUpdate() ? 1 : 0;
  }
  if (w.active && w.phase == 1) {
    if (w.exp) {
      // A monster fighting for an owner gives its experience to that owner's side of the sharing;
      // without an owner it is shared normally.
      const int owner = w.side == kSideMonsterOnMonster ? GetMonsterOwner(w.attacker) : -1;
      if (owner >= 0) ShareExpToKiller(owner, w.exp);
      else ShareExp(w.exp);
      AddMoney(w.gold, 1);
      w.phase = 2;
    } else {
      w.phase = 3;
    }
    w.levelUpTimer = 0;
  }
  if (w.active && w.phase == 2) {
    // After a level-up the timer runs from 1 to 17 before the next check, so successive level-ups
    // come 17 ticks apart.
    if (w.levelUpTimer > 16) w.levelUpTimer = 0;
    if (w.levelUpTimer > 0) ++w.levelUpTimer;
    else if (CheckLevelUps(LevelUpFlags)) w.levelUpTimer = 1;
    else w.phase = 3;
  }
  if (w.active && w.phase == 3) {
    // Closes on the 17th tick of this phase, once the level-up checks have found nothing more.
    if (++w.levelUpTimer >= 17) {
      GainClassExp(w.classExp);
      ResetCombat();
      w.active = 0;
      w.phase = 0;
      AnimeDoneFlag = 1;
      if (IsEventBattle() && GetMonsterCount() == 0) ResetMapActors();
    }
  }
  // Runs in the reward phases too, so numbers still in flight finish their arcs although the
  // attack frame stands still.
  ApplyWeaponHits();
  if (!AnimeDoneFlag || !HitEffectsEnded()) return 0;
  if (MemberSide(w.side) && IsTechRunning()) {
    const int t = GetTechId();
    const int target = HitSequence[0].target;
    if (t == 53 || t == 54) {
      // Techniques 53 and 54 leave their status on the first sequence's target with draws 81 to
      // 99, rolled once as the attack ends.
      const int draw = platform::RandomMod(100);
      if (draw > 80) SetStatus(kWhoMonster, target, t == 53 ? 206 : 201, 1, 0);
    }
  }
  AnimeDoneFlag = 0;
  return 1;
}

}  // namespace kt
