/*
 * Works out the damage of one physical blow and applies the side effects of the members' weapons.
 * CalcDamageFormula reads both units' values for the given side, bends them by status, element,
 * tension and stance, caps the result and then lets the weapon, a running technique and the
 * target's stance change it. A calculation is not free of effects: it takes random numbers and,
 * for a member hitting a monster, may heal the member or set a status. It should therefore run
 * once per blow and not as a preview.
 */
#include "battle/damage.h"

#include <algorithm>

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/tactical_frame.h"
#include "game/characters.h"
#include "game/stats.h"
#include "game/status.h"
#include "platform/system.h"
#include "techniques/party_tech.h"

namespace kt {

namespace {

// The kStatus values are status ids for GetStatus, while the kStance values are bits inside the
// single stance status, so several stances can be tested in one word.
constexpr int kStatusHalved = 207;
constexpr int kStatusPartyElements = 32;
constexpr int kStatusAttack = 2;
constexpr int kStatusDefence = 3;
constexpr int kStatusCounter = 11;
constexpr int kStanceGather = 1;
constexpr int kStanceIronWall = 4;
constexpr int kStanceLastStand = 8;

// One unit of a blow: its record kind and index.
struct Unit {
  int who;
  int index;
};

CharacterRecord* Character(int c) { return FindCharacter(c); }
// Null for a number outside the monster table; the callers then count the missing values as 0.
MonsterRecord* Monster(int m) { return m >= 0 && m < kMonsterCount ? &Monsters[m] : nullptr; }

int Stance(const Unit& u) { return GetStatus(u.who, u.index, kStatusStance); }

// Packed status words: bit 4 the lowered form, bits 0-3 the raised one.
bool Lowered(int packed) { return (packed & 0x10) != 0; }
// The lowered bit wins over the raised ones: 0x03 is raised, but 0x13 is lowered.
bool Raised(int packed) { return !Lowered(packed) && (packed & 0x0F) != 0; }

// The affinity byte of element e (1-6) in a kind record: bytes 78, 79, 82, 81, 80, 83.
constexpr int kAffinityIndex[7] = {-1, 0, 1, 4, 3, 2, 5};

// Element 0 gives the neutral 5000, which leaves the damage at 100 percent when both sides have
// it. An unknown element or character gives 0.
int CharacterElement(int c, int element) {
  if (element == 0) return 5000;
  if (element > 6 || element < 0) return 0;
  const CharacterRecord* r = Character(c);
  return r ? r->elements[element - 1] : 0;
}

int MonsterElement(int m, int element) {
  if (element == 0) return 5000;
  if (element > 6 || element < 0) return 0;
  // Turns the affinity byte into the characters' scale in steps of 2000, so a byte of 3 becomes (3
  // - 1) * 2000 = 4000.
  const MonsterData* d = GetMonsterKindData(m);
  return d ? (d->affinity[kAffinityIndex[element]] - 1) * 2000 : 0;
}

struct Inputs {
  int a = 0, ta = 0, d = 0, td = 0, atkE = 0, defE = 0;
};

// Both indexes are looked up as character and as monster, but only the records that fit the side
// are used, since the same number can name one of each. A missing record or an unknown side leaves
// zeros.
Inputs ReadInputs(int side, int attacker, int target, int element) {
  Inputs in;
  const CharacterRecord* ca = Character(attacker);
  const CharacterRecord* ct = Character(target);
  const MonsterRecord* ma = Monster(attacker);
  const MonsterRecord* mt = Monster(target);
  switch (side) {
    case kSideMember:
      in.a = GetAttack(attacker);
      in.ta = ca ? ca->stats.tension : 0;
      in.d = mt ? mt->stats.durability : 0;
      in.td = mt ? mt->stats.tension : 0;
      in.atkE = CharacterElement(attacker, element);
      in.defE = MonsterElement(target, element);
      break;
    case kSideMonster:
      in.a = ma ? ma->stats.strength : 0;
      in.ta = ma ? ma->stats.tension : 0;
      in.d = GetDefence(target);
      in.td = ct ? ct->stats.tension : 0;
      in.atkE = MonsterElement(attacker, element);
      in.defE = CharacterElement(target, element);
      break;
    case kSideMemberOnMember:
      in.a = GetAttack(attacker);
      in.ta = ca ? ca->stats.tension : 0;
      in.d = GetDefence(target);
      in.td = ct ? ct->stats.tension : 0;
      in.atkE = CharacterElement(attacker, element);
      in.defE = CharacterElement(target, element);
      break;
    case kSideMonsterOnMonster:
      in.a = ma ? ma->stats.strength : 0;
      in.ta = ma ? ma->stats.tension : 0;
      in.d = mt ? mt->stats.durability : 0;
      in.td = mt ? mt->stats.tension : 0;
      in.atkE = MonsterElement(attacker, element);
      in.defE = MonsterElement(target, element);
      break;
    default:
      break;
  }
  return in;
}

// A weapon's effect on the monster it hits.
enum class Effect { Race, Status, HealHp, HealSp };
// One effect of one weapon. The chance matters for Status entries alone; the other kinds take
// effect on each blow that reaches them.
struct WeaponEffect {
  int weapon;
  Effect effect;
  int value;   // the race, the status, the heal
  int chance;  // percent of a status
};
constexpr WeaponEffect kWeaponEffects[] = {
    {174, Effect::Race, 3, 0},     {176, Effect::Status, 202, 19}, {184, Effect::Race, 4, 0},
    {188, Effect::HealHp, 3, 0},   {189, Effect::Race, 7, 0},      {214, Effect::Status, 207, 19},
    {215, Effect::Race, 7, 0},     {227, Effect::Status, 202, 19}, {228, Effect::Status, 205, 19},
    {229, Effect::Status, 201, 19}, {231, Effect::Race, 7, 0},     {241, Effect::Status, 200, 29},
    {243, Effect::Status, 202, 39}, {245, Effect::Race, 2, 0},     {246, Effect::Status, 206, 19},
    {247, Effect::Status, 203, 29}, {249, Effect::HealSp, 1, 0},   {250, Effect::Race, 7, 0},
    {251, Effect::Race, 3, 0},     {274, Effect::Race, 4, 0},      {275, Effect::Race, 7, 0},
    {290, Effect::Status, 204, 9},  {291, Effect::Status, 205, 9},  {292, Effect::Race, 3, 0},
    {303, Effect::Status, 200, 14}, {310, Effect::Race, 7, 0},     {312, Effect::Race, 3, 0},
    {313, Effect::Race, 5, 0},     {323, Effect::Status, 202, 19}, {324, Effect::Status, 204, 19},
    {330, Effect::Status, 207, 19}, {331, Effect::Status, 200, 19}, {342, Effect::Status, 17, 19},
    {348, Effect::Status, 207, 9},  {349, Effect::Race, 4, 0},
};

}  // namespace

int CalcDamage(int side, int attacker, int target, int element) {
  return CalcDamageFormula(side, attacker, target, element);
}

int CalcDamageFormula(int side, int attacker, int target, int element) {
  Inputs in = ReadInputs(side, attacker, target, element);
  const bool memberAttacks = AttackerIsMember(side);
  const Unit atk{memberAttacks ? kWhoCharacter : kWhoMonster, attacker};
  const Unit tgt{TargetIsMonster(side) ? kWhoMonster : kWhoCharacter, target};

  // Halves the attacker's attack and element here and the target's defence and element below. The
  // weapon table can set this same status, 207, on a monster.
  if (GetStatus(atk.who, atk.index, kStatusHalved)) {
    in.a >>= 1;
    in.atkE >>= 1;
  }
  if (GetStatus(tgt.who, tgt.index, kStatusHalved)) {
    in.d >>= 1;
    in.defE >>= 1;
  }
  // Read from character 0 but applied to both units, whoever attacks. It halves the distance from
  // 100 percent: elements 8000 against 4000 give 140 percent without it and 120 with it.
  if (GetStatus(kWhoCharacter, 0, kStatusPartyElements)) {
    in.atkE /= 2;
    in.defE /= 2;
  }
  // Percent from the elements: 8000 against 4000 gives (8000 + 5000 + 1000) * 100 / 10000 = 140.
  // Two neutral values of 5000 give 100.
  const int attr = (in.atkE + 5000 + (5000 - in.defE)) * 100 / 10000;

  if (memberAttacks) {
    // A member in this stance adds the own defence to the attack; in return, a monster's blow
    // against a unit in it meets no defence at all.
    if (Stance(atk) & kStanceLastStand) in.a += GetDefence(attacker);
  } else if (side == kSideMonster || side == kSideMonsterOnMonster) {
    if (Stance(tgt) & kStanceLastStand) in.d = 0;
    if (GetStatus(tgt.who, tgt.index, kStatusCounter)) in.d = in.d * 70 / 100;
  }

  // Tension scales the attack: 100 gives 100 percent and 300 gives 150, plus a draw of 0-4. Attack
  // and defence draw separately, and in this order, before the weapon effect takes its own draw.
  const int drawA = platform::RandomMod(5);
  int a = in.a * ((in.ta + 300) * 100 / 400 + drawA) / 100;
  const int drawD = platform::RandomMod(5);
  int d = in.d * ((in.td + 300) * 100 / 400 + drawD) / 100 / 2;

  // The gather stance doubles the attack and replaces the attack status, so a raised attack does
  // not multiply on top of it and a lowered one does not weaken it.
  if (Stance(atk) & kStanceGather) {
    a *= 2;
  } else {
    const int s = GetStatus(atk.who, atk.index, kStatusAttack);
    if (Lowered(s)) a = a * 50 / 100;
    else if (Raised(s)) a = a * 150 / 100;
  }
  const int s = GetStatus(tgt.who, tgt.index, kStatusDefence);
  if (Lowered(s)) d = d * 50 / 100;
  else if (Raised(s)) d = d * 150 / 100;

  // The defence was already halved above and is halved again here. Attack 100 against defence 80,
  // with tension 100, draws of 0 and neutral elements, gives (100 - 40 / 2) / 2 = 40. A result of
  // zero or less becomes 1.
  int damage = ((a - d / 2) / 2) * attr / 100;
  damage = std::min(damage, 999);
  if (damage <= 0) damage = 1;
  // The cap of 999 comes before this step, so the bonuses can pass it: 999 against a matching race
  // becomes 1498.
  if (side == kSideMember) damage = ApplyWeaponEffect(attacker, target, damage);
  if (memberAttacks && IsTechRunning()) {
    const int t = GetTechId();
    if (t == 43 || t == 45) damage = damage * 140 / 100;
    else if (t == 44 || t == 46) damage = damage * 210 / 100;
  }
  // Comes last so that no bonus can undo it. A weapon's heal or status from the step above has
  // already happened by then.
  if (Stance(tgt) & kStanceIronWall) damage = 0;
  return damage;
}

// Returns the damage unchanged in event and boss battles, during a technique, or when either unit
// is missing or inactive. With several hit points it runs for each of them, so a healing weapon
// heals at every hit.
int ApplyWeaponEffect(int member, int monster, int damage) {
  const CharacterRecord* c = Character(member);
  const MonsterRecord* m = Monster(monster);
  if (!c || !c->present || !m || !m->active) return damage;
  if (IsEventBattle() || IsBossBattle() || IsTechRunning()) return damage;
  const int weapon = c->equipment[kWeaponSlot];
  for (const WeaponEffect& e : kWeaponEffects) {
    if (e.weapon != weapon) continue;
    switch (e.effect) {
      case Effect::Race: {
        const MonsterData* d = GetMonsterKindData(monster);
        if (d && d->race == e.value) damage = damage * 15 / 10;
        break;
      }
      case Effect::Status: {
        const int draw = platform::RandomMod(100);
        // A chance of 19 needs a draw above 80, which 81-99 meet: 19 of the 100 values.
        if (draw > 100 - e.chance - 1) SetStatus(kWhoMonster, monster, e.value, 1, 0);
        break;
      }
      case Effect::HealHp:
        HealCharacterHP(member, e.value);
        break;
      case Effect::HealSp:
        HealCharacterMP(member, e.value);
        break;
    }
    // The weapon has been found, so the search ends; a second entry for the same weapon would have
    // no effect.
    break;
  }
  return damage;
}

int CalcDamageOld(int side, int attacker, int target) {
  int a = 0, ta = 0, d = 0, td = 0;
  if (side == kSideMember) {
    const CharacterRecord* c = Character(attacker);
    const MonsterRecord* m = Monster(target);
    a = GetAttack(attacker);
    ta = c ? c->stats.tension : 0;
    d = m ? m->stats.durability : 0;
    td = m ? m->stats.tension : 0;
  } else if (side == kSideMonster) {
    const MonsterRecord* m = Monster(attacker);
    const CharacterRecord* c = Character(target);
    a = m ? m->stats.strength : 0;
    ta = m ? m->stats.tension : 0;
    d = GetDefence(target);
    td = c ? c->stats.tension : 0;
  } else {
    return 0;
  }
  const int drawA = platform::RandomMod(8);
  const int scaledA = a * (ta / 200 + 100 + drawA) / 100;
  const int drawD = platform::RandomMod(8);
  const int scaledD = d * (td / 200 + 100 + drawD) / 100;
  int damage = std::min(scaledA - scaledD, 999);
  // A blow that does not get through the defence deals 0 or 1 at random, which takes a third draw.
  if (damage < 1) damage = platform::RandomMod(2);
  return damage;
}

int GetElementAttackOffset(int character, int element) {
  // Needs its own test because CharacterElement gives 5000 for element 0, which would come out as
  // a large offset.
  if (element == 0) return 0;
  return CharacterElement(character, element) - 50;
}

int GetElementGuardOffset(int character, int element) {
  if (element == 0) return 0;
  return 50 - CharacterElement(character, element);
}

}  // namespace kt
