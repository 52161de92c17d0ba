/*
 * Plays out the end of a cast: numbers bounce off the units hit, hurt and dying poses are settled,
 * and rewards are shown and paid. UpdateMagicNumbers moves the numbers and calls
 * UpdateCastCasualties; when both have nothing left to do in the results state, it passes the cast
 * on to the gains state, or straight to finished if no monster was removed. UpdateMagicGains then
 * raises the entries DyingMonster left in MagicGain, pays the sums kept in MagicCast and steps
 * through the level-ups. The draw functions read the same records without advancing them.
 */
#include "magic/cast_results.h"

#include <algorithm>
#include <cstdlib>

#include "battle/combat_fx.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/digit_font.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/experience.h"
#include "game/items.h"
#include "game/party.h"
#include "magic/cast_streaks.h"
#include "magic/cast_target.h"
#include "magic/effect_sprites.h"
#include "magic/magic_cast.h"
#include "magic/magic_data.h"
#include "magic/screen_tint.h"

namespace kt {

MagicNumberRecord MagicNumber[kMagicNumberCount] = {};
MagicGainRecord MagicGain[kMagicGainCount] = {};
ImageRecord MagicMarkerPicture = {};

namespace {

constexpr int kDyingFade = 16;
constexpr int kBossFade = 33;
constexpr int kGainRise = 32;
constexpr int kClassExp = 200;
constexpr int kAdditive = 0x800;

// Even kinds have a party character as caster, odd ones a monster index; SpawnCastParticles tests
// the same bit.
bool PartyKind(int kind) { return (kind & 1) == 0; }

// The caster kinds whose spells strike the monsters.
bool MonsterTargets() { return MagicCast.casterKind == kCasterMember || MagicCast.casterKind == kCasterAlly; }

// The slot is range-checked before it indexes MonsterKindSlots, so a record without a valid slot
// simply does not count as the boss.
bool IsBoss(const MonsterRecord& r) {
  return r.kindSlot >= 0 && r.kindSlot < kKindSlotCount && MonsterKindSlots[r.kindSlot].number == kBossMonsterNumber;
}

// One frame of a monster struck down: the boss fades the screen and stays, any other fades out
// and is removed with its reward kept.
void DyingMonster(int m, int* done) {
  MonsterRecord& r = Monsters[m];
  const int id = kMonsterSpriteAnime + m;
  if (IsBossBattle() && IsBoss(r)) {
    ++r.actionTimer;
    // The tint drops by 4 a frame, reaches 0 on frame 25 and stays there until frame 33 ends the
    // fade.
    const int t = std::max(0, 100 - 4 * r.actionTimer);
    SetScreenTint(t, t, t);
    if (r.actionTimer < kBossFade) {
      *done = 0;
      return;
    }
    // The boss stays in the map; only its own gain entry goes.
    r.action = 0;
    // monsterDied and the two sums are left alone, so the boss by itself does not lead to the
    // gains state.
    MagicGain[m] = {};
    return;
  }
  // The timer must be 0 when the dying action starts, or the sprite keeps its normal mode and its
  // shadow while it fades.
  if (r.actionTimer == 0) {
    SPR_SetSpriteAnimeMode(id, kAdditive);
    SetMonsterShadow(m, 0);
  }
  ++r.actionTimer;
  // Brightness runs from 120 on the first frame to 0 on the 16th, the frame in which the monster
  // is removed.
  SPR_SetSpriteAnimeBright(id, std::max(0, 128 - 8 * r.actionTimer));
  if (r.actionTimer < kDyingFade) {
    *done = 0;
    return;
  }
  MagicGainRecord& g = MagicGain[m];
  g = {};
  g.used = 1;
  g.exp = static_cast<int32_t>(r.stats.exp);
  g.gold = static_cast<int32_t>(r.stats.gold);
  // The position is taken before RemoveMonster, because the reward numbers rise from it after the
  // monster is gone.
  GetMonsterScreenPos(m, &g.x, &g.y);
  MagicCast.monsterDied = 1;
  MagicCast.expSum += g.exp;
  MagicCast.goldSum += g.gold;
  RemoveMonster(m);
}

// The gains of phase 0: 1 while an entry still rises.
bool RaiseGains() {
  bool rising = false;
  for (MagicGainRecord& g : MagicGain) {
    if (!g.used || g.stage > 1) continue;
    // rise goes 2, 4, up to 32; the 17th call makes 34, which resets it and starts the next stage.
    // An entry so needs 34 calls to show its experience and then its gold.
    g.rise += 2;
    if (g.rise > kGainRise) {
      g.rise = 0;
      ++g.stage;
    }
    if (g.stage <= 1) rising = true;
  }
  return rising;
}

// Pays the sums DyingMonster gathered rather than the single entries, which serve the display and
// are cleared at the end.
void GrantGains() {
  SetEffectPhase(1);
  ShareExp(MagicCast.expSum);
  AddMoney(MagicCast.goldSum, 0);
  GainClassExp(kClassExp);
  if (PartyKind(MagicCast.casterKind)) {
    const MagicRecord* spell = GetMagicRecord(MagicCast.spell);
    const int character = CastCharacter();
    // The record holds the value one higher than the one passed on: 3 becomes 2, and 0 becomes -1.
    if (spell && character >= 0) ApplyMagicAttrChange(character, spell->attributeChange - 1);
  }
  for (MagicGainRecord& g : MagicGain) g = {};
}

}  // namespace

void InitMagic() {
  for (EffectSpriteRecord& e : EffectSprite) e.used = 0;
  ClearCastStreaks();
  ResetMagicCast();
  LoadMagicData();
  // Releasing the old picture first lets InitMagic run again without leaking it. A failed load
  // just prints a message; the marker and dot routines check for pixels and palette before they
  // draw.
  FreeImage(&MagicMarkerPicture);
  if (!LoadPackBmp("grpdata.pac", "grp005.bmp", &MagicMarkerPicture))
    ErrorPrint("grp005.bmp is missing\n");
}

void FreeMagic() { FreeImage(&MagicMarkerPicture); }

void DrawMagic(Surface* surface) {
  if (!MagicCast.active) return;
  DrawTargetMarkers(surface);
  DrawCastStreaks(surface);
  DrawMagicNumbers(surface);
  DrawMagicGains(surface);
  DrawMagicPrompt(surface);
}

// Whether unit counts as a monster or a character depends on the caster kind and the number's
// style. A member's damage (style 0) is placed on a monster and his healing (style 1) on a
// character; for a monster caster it is the other way round. A number outside the array is treated
// as style 0.
void GetMagicNumberPos(int unit, int number, int* x, int* y) {
  const int style = number >= 0 && number < kMagicNumberCount ? MagicNumber[number].style : 0;
  const bool lossStyle = style == 0 || style == 2;
  bool onMonster = true;
  switch (MagicCast.casterKind) {
    case kCasterMember: onMonster = lossStyle; break;
    case kCasterMonster:
    case kCasterMemberOnParty: onMonster = !lossStyle; break;
    default: break;
  }
  if (onMonster)
    GetMonsterScreenPos(unit, x, y);
  else
    GetCharScreenPos(unit, x, y);
}

void UpdateMagicNumbers() {
  if (!MagicCast.active) return;
  bool moved = false;
  for (int i = 0; i < kMagicNumberCount; ++i) {
    MagicNumberRecord& n = MagicNumber[i];
    if (!n.used || n.unit == -1 || n.finished) continue;
    moved = true;
    int x0 = 0, y0 = 0;
    GetMagicNumberPos(n.unit, i, &x0, &y0);
    const int h = n.height, f = n.frame;
    // v falls from h to 0 and climbs again, so v * v - h * h traces a parabola: with h = 8 the
    // number starts at 0, peaks 64 pixels up at frame 8 and is back down at frame 16. height must
    // not be 0, as 2 * h is a divisor.
    const int v = std::abs(h - f % (2 * h));
    n.x = n.side ? x0 - 32 + 2 * f : x0 - 32 - 2 * f;
    n.y = y0 - 24 + v * v - h * h;
    ++n.frame;
    if (n.frame % (2 * h) == 0) {
      n.height -= 2;
      if (n.height < 5) n.finished = 1;
    }
  }
  // A number that finishes in this call still counts as moved, so the state changes on a later
  // call at the earliest.
  const int casualtiesDone = UpdateCastCasualties();
  if (MagicCast.state == kCastResults && !moved && casualtiesDone)
    SetCastState(!MagicCast.monsterDied || IsMonsterRace() ? kCastFinished : kCastGains);
}

int UpdateCastCasualties() {
  const bool results = MagicCast.state == kCastResults;
  int done = results ? 1 : 0;
  if (MonsterTargets()) {
    for (int m = 0; m < kMonsterCount; ++m) {
      MonsterRecord& r = Monsters[m];
      if (!r.active || !results) continue;
      if (r.action == kActionHurt)
        r.action = 0;
      else if (r.action == kActionDying)
        DyingMonster(m, &done);
    }
  } else {
    for (int s = 0; s < kFieldSlots; ++s) {
      CharacterRecord* c = FieldParty[s].active ? FindCharacter(static_cast<int>(FieldParty[s].character)) : nullptr;
      if (!c || !c->present) continue;
      if (c->action == kActionHurt && results) c->action = 0;
      // A dying character holds the results state back; this loop just waits for the action to
      // change.
      if (c->action == kActionDying) done = 0;
    }
  }
  return done;
}

void UpdateMagicGains() {
  if (!MagicCast.active || MagicCast.state != kCastGains) return;
  if (!MonsterTargets()) {
    SetCastState(kCastFinished);
    return;
  }
  if (MagicCast.phase == 0) {
    if (!RaiseGains()) GrantGains();
    return;
  }
  // One round takes 17 calls, with gainStep going from 0 to 34 and back. CheckLevelUps is asked at
  // the start of each round, and the cast finishes when it returns 0.
  if (MagicCast.gainStep > kGainRise) MagicCast.gainStep = 0;
  if (MagicCast.gainStep == 0 && !CheckLevelUps(MagicCast.levelUps)) SetCastState(kCastFinished);
  MagicCast.gainStep = static_cast<uint8_t>(MagicCast.gainStep + 2);
}

void DrawMagicNumbers(Surface* surface) {
  SetNumberStyle(10, 3, 0, 7);
  SetNumberLayout(10, 3, 0);
  for (const MagicNumberRecord& n : MagicNumber)
    if (n.used && !n.finished) DrawBattleNumber(surface, n.x, n.y, n.style, n.value);
}

void DrawMagicGains(Surface* surface) {
  if (MagicCast.state != kCastGains) return;
  if (MagicCast.phase == 0) {
    for (const MagicGainRecord& g : MagicGain) {
      if (!g.used || g.stage > 1) continue;
      DrawBattleNumber(surface, g.x, g.y - 24 - g.rise, g.stage == 0 ? 6 : 7, g.stage == 0 ? g.exp : g.gold);
    }
    return;
  }
  for (int s = 0; s < kRosterSlots; ++s) {
    if (!Roster[s].used) continue;
    const int c = static_cast<int>(Roster[s].character);
    // The character number is checked against 8 before it indexes levelUps.
    if (c < 0 || c >= 8 || MagicCast.levelUps[c] != 1) continue;
    int x = 0, y = 0;
    GetCharScreenPos(c, &x, &y);
    DrawBattleNumber(surface, x, y - 24 - MagicCast.gainStep, 8, 0);
  }
}

}  // namespace kt
