/*
 * Computes the characters' effective values and applies changes to their HP, MP, tension and
 * equipment. Maximums and combat values are not stored but worked out on demand from base stats,
 * class percentage and items, then held to kStatCap. Changes go to the character's record; when
 * the character walks on the field, the life bar's pending drain is adjusted too, which is why
 * roster calls hand walkers over to the field versions. Falling to 0 HP leads to the dying action
 * on the field and to the knocked out status off it.
 */
#include "game/stats.h"

#include <climits>
#include <cstdint>

#include "engine/sprite_anime.h"
#include "game/characters.h"
#include "game/items.h"
#include "game/party.h"
#include "game/status.h"
#include "menus/menus.h"

namespace kt {

namespace {

// The order matters: ClassBonus adds these numbers to kClassBonusHp to index the class values.
enum Stat { kHp, kSp, kStrength, kDurability, kMagic };

// The record of a present character, or null.
CharacterRecord* Present(int character) {
  CharacterRecord* r = FindCharacter(character);
  return r && r->present ? r : nullptr;
}

int Base(const CharacterRecord& r, Stat stat) {
  switch (stat) {
    case kHp: return r.stats.maxHp;
    case kSp: return r.stats.maxSp;
    case kStrength: return r.stats.strength;
    case kDurability: return r.stats.durability;
    default: return r.stats.magic;
  }
}

// ClassOfNumber is asked for one more than the classId kept in the record.
int ClassBonus(int classId, Stat stat) { return ClassOfNumber(classId + 1).values[kClassBonusHp + stat]; }

int Cap(int v) { return v > kStatCap ? kStatCap : v; }

// The base with a class's percentage, the part truncated toward zero.
int WithClassBonus(int base, int percent) { return Cap(base + base * percent / 100); }

// With a base of 45 and a class percentage of 15, the part is 675 / 100 = 6 and the result 51. A
// character who is not present gets 0.
int Derived(int character, Stat stat) {
  const CharacterRecord* r = Present(character);
  if (!r) return 0;
  return WithClassBonus(Base(*r, stat), ClassBonus(r->classId, stat));
}

// What Derived will answer once the character is of that class.
int ForClass(int character, int classId, Stat stat) {
  // Needs only a record, not presence, so values can be shown for a character outside the party. A
  // classId of -1 means the present class.
  const CharacterRecord* r = FindCharacter(character);
  if (!r) return 0;
  return WithClassBonus(Base(*r, stat), ClassBonus(classId == -1 ? r->classId : classId, stat));
}

// Combat value kind (0 attack, 1 defence, 2 magic) with the given items.
int Combat(int character, int kind, const int items[3]) {
  const CharacterRecord* r = Present(character);
  if (!r) return 0;
  const Stat stat = kind == 0 ? kStrength : kind == 1 ? kDurability : kMagic;
  const int bonus = kind == 0 ? r->stats.attackBonus : kind == 1 ? r->stats.defenceBonus : r->stats.magicBonus;
  int a = Base(*r, stat) + bonus;
  // The percentage covers base and permanent bonus but not equipment, which is added afterwards.
  // Strength 40, bonus 5 and 20 percent give 45 + 9 = 54; a weapon of 12 with forge level 2 makes
  // 68.
  a += a * ClassBonus(r->classId, stat) / 100;
  int forge = 0;
  for (int i = 0; i < 3; ++i) a += GetEquipBonus(kind, items[i], &forge);
  a += forge;
  // Item bonuses can be negative and outweigh the rest.
  if (a < 0) a = 0;
  return Cap(a);
}

int Equipped(int character, int kind) {
  const CharacterRecord* r = Present(character);
  if (!r) return 0;
  const int items[3] = {r->equipment[kWeaponSlot], r->equipment[kArmourSlot], r->equipment[kAccessorySlot]};
  return Combat(character, kind, items);
}

// Trial equipment: -1 the equipped item, another negative id none.
int With(int character, int kind, int weapon, int armour, int accessory) {
  const CharacterRecord* r = Present(character);
  if (!r) return 0;
  const int trial[3] = {weapon, armour, accessory};
  int items[3];
  // The loop index doubles as equipment slot number, so weapon, armour and accessory must be slots
  // 0, 1 and 2. Item 0 stands for an empty slot.
  for (int i = 0; i < 3; ++i) items[i] = trial[i] == -1 ? r->equipment[i] : trial[i] < 0 ? 0 : trial[i];
  return Combat(character, kind, items);
}

// The walking slot of a character, -1 when it does not walk.
int WalkingSlot(const CharacterRecord& r) {
  return r.fieldSlot >= 0 && r.fieldSlot < kFieldSlots && FieldParty[r.fieldSlot].active ? r.fieldSlot : -1;
}

// The record of an active field slot's present character, or null.
CharacterRecord* Walker(int fieldSlot) {
  if (fieldSlot < 0 || fieldSlot >= kFieldSlots || !FieldParty[fieldSlot].active) return nullptr;
  return Present(static_cast<int>(FieldParty[fieldSlot].character));
}

// The record of a used roster slot's character, or null.
CharacterRecord* Member(int rosterSlot) {
  if (rosterSlot < 0 || rosterSlot >= kRosterSlots || !Roster[rosterSlot].used) return nullptr;
  return FindCharacter(static_cast<int>(Roster[rosterSlot].character));
}

// The life bars skip a bar whose maximum is 0 themselves.
void Drain(int fieldSlot, int, int hp, int sp) { AddLifeBarDrain(fieldSlot, hp, sp); }

// Works by pointer distance, so the reference must be to an element of CharacterTable, not to a
// copy.
int Character(const CharacterRecord& r) { return static_cast<int>(&r - CharacterTable); }

// Answers the amount really added, 0 for a dying character, or n unchanged when the character is
// not present.
int Heal(int character, int n, bool sp) {
  CharacterRecord* r = Present(character);
  if (!r) return n;
  if (r->action >= kActionDying) return 0;
  int16_t& value = sp ? r->stats.sp : r->stats.hp;
  const int room = (sp ? GetMaxMP(character) : GetMaxHP(character)) - value;
  // At 90 of 100, healing 25 finds room for 10 and adds 10. The life bar is given this same
  // amount, so bar and record agree.
  const int h = n < room ? n : room;
  value = static_cast<int16_t>(value + h);
  const int s = WalkingSlot(*r);
  if (s >= 0) {
    if (sp)
      SubLifeBarDrain(s, 0, h);
    else
      SubLifeBarDrain(s, h, 0);
    RedrawLifeBars();
  }
  return h;
}

// Starts from the field slot and does not look at the action, so a dying walker is healed here,
// where Heal answers 0. An inactive slot answers n.
int HealSlot(int fieldSlot, int n, bool sp) {
  if (fieldSlot < 0 || fieldSlot >= kFieldSlots || !FieldParty[fieldSlot].active) return n;
  const int c = static_cast<int>(FieldParty[fieldSlot].character);
  CharacterRecord* r = FindCharacter(c);
  if (!r) return n;
  int16_t& value = sp ? r->stats.sp : r->stats.hp;
  const int room = (sp ? GetMaxMP(c) : GetMaxHP(c)) - value;
  const int h = n < room ? n : room;
  value = static_cast<int16_t>(value + h);
  if (sp)
    SubLifeBarDrain(fieldSlot, 0, h);
  else
    SubLifeBarDrain(fieldSlot, h, 0);
  RedrawLifeBars();
  return h;
}

// The wide parameter lets callers double or subtract any int without overflow; the clamp comes
// before the narrowing to a byte.
void SetTension(CharacterRecord& r, int64_t v) {
  r.stats.tension = static_cast<uint8_t>(v < 0 ? 0 : v > kTensionMax ? kTensionMax : v);
}

// Calls f for the character, or for every member of the roster with -1.
template <typename F>
void ForCharacters(int character, F f) {
  if (character != -1) {
    if (CharacterRecord* r = FindCharacter(character)) f(*r);
    return;
  }
  for (int slot = 0; slot < kRosterSlots; ++slot)
    if (CharacterRecord* r = Member(slot)) f(*r);
}

// Plain negation of INT_MIN would overflow.
int Negate(int n) { return n == INT_MIN ? INT_MAX : -n; }

// A member of the roster who stands: a walker heals or is hurt through its field slot, a member
// off the field changes within 0 and its maximum.
void Change(int character, int n, bool sp) {
  CharacterRecord* r = FindCharacter(character);
  if (!r || FindRosterSlot(character) < 0 || r->action >= kActionDying) return;
  const int s = WalkingSlot(*r);
  if (s >= 0) {
    // The sign picks the path: gains go through Heal, losses are turned positive for the field
    // calls, which also handle the life bar, the hurt reaction and death.
    if (n >= 0)
      Heal(character, n, sp);
    else if (sp)
      DrainFieldMemberMP(s, Negate(n));
    else
      DamageFieldMember(s, Negate(n));
    return;
  }
  int16_t& value = sp ? r->stats.sp : r->stats.hp;
  // Summed in 64 bits, since n can be close to the limits of int.
  const int64_t v = static_cast<int64_t>(value) + n, max = sp ? GetMaxMP(character) : GetMaxHP(character);
  value = static_cast<int16_t>(v > max ? max : v < 0 ? 0 : v);
}

}  // namespace

int GetMaxHP(int c) { return Derived(c, kHp); }
int GetMaxMP(int c) { return Derived(c, kSp); }
int GetStrength(int c) { return Derived(c, kStrength); }
int GetDurability(int c) { return Derived(c, kDurability); }
int GetMagicPower(int c) { return Derived(c, kMagic); }

int GetMaxHPForClass(int c, int classId) { return ForClass(c, classId, kHp); }
int GetMaxMPForClass(int c, int classId) { return ForClass(c, classId, kSp); }
int GetStrengthForClass(int c, int classId) { return ForClass(c, classId, kStrength); }
int GetDurabilityForClass(int c, int classId) { return ForClass(c, classId, kDurability); }
int GetMagicPowerForClass(int c, int classId) { return ForClass(c, classId, kMagic); }

int GetAttack(int c) { return Equipped(c, 0); }
int GetDefence(int c) { return Equipped(c, 1); }
int GetMagic(int c) { return Equipped(c, 2); }
int GetAttackWith(int c, int w, int ar, int ac) { return With(c, 0, w, ar, ac); }
int GetDefenceWith(int c, int w, int ar, int ac) { return With(c, 1, w, ar, ac); }
int GetMagicWith(int c, int w, int ar, int ac) { return With(c, 2, w, ar, ac); }

int GetEquipBonus(int kind, int item, int* forge) {
  ItemRecord rec = {};
  GetItemData(item, &rec);
  // Only types 6 to 21 are equipment. The zeroed record has type 0, so an item that GetItemData
  // leaves unfilled gives no bonus.
  if (rec.type < 6 || rec.type > 21 || rec.price == -1) return 0;
  int bonus = 0;
  switch (kind) {
    case 0: bonus = rec.attack + rec.attack2; break;
    case 1: bonus = rec.defence + rec.defence2; break;
    case 2: bonus = rec.magic + rec.magic2; break;
    default: return 0;
  }
  const int forged = FindForgedItem(item);
  if (forged >= 0 && forge) {
    // The forge level counts for attack on weapons, for defence on types 19 to 21, and for magic
    // on type 21 alone, which thus gains in both. It is added to *forge, so the caller sets that
    // to 0 before the first item.
    const bool counts = (kind == 0 && rec.type < 19) || (kind == 1 && rec.type >= 19) || (kind == 2 && rec.type == 21);
    if (counts) *forge += GetForgeLevel(forged);
  }
  return bonus;
}

// Answers 0 when HP stands at 0 after the hit and 1 otherwise, also when there was nobody to hurt
// or n is below 1.
int DamageFieldMember(int fieldSlot, int n) {
  CharacterRecord* r = Walker(fieldSlot);
  if (n < 1 || !r) return 1;
  const int c = Character(*r);
  // Limited to the HP left, so HP stops at exactly 0, which the test for death relies on, and the
  // bar drains no more than was lost.
  const int d = n < r->stats.hp ? n : r->stats.hp;
  r->stats.hp = static_cast<int16_t>(r->stats.hp - d);
  Drain(fieldSlot, c, d, 0);
  r->action = kActionHurt;
  r->hitReaction = 0;
  SPR_SetSpriteAnimeMode(fieldSlot, 0);
  LowerTension(c, 1);
  if (r->stats.hp != 0) return 1;
  r->action = kActionDying;
  // Comes on top of the point lost for the hit, so a fatal blow costs 20 in all: tension 25 drops
  // to 24, then to 5.
  LowerTension(c, 19);
  return 0;
}

int DamageRosterMember(int rosterSlot, int n) {
  CharacterRecord* r = Member(rosterSlot);
  if (!r) return 1;
  const int s = WalkingSlot(*r);
  // A walker needs the bar, the hurt action and the animation, so the field version takes over
  // with the same answer.
  if (s >= 0) return DamageFieldMember(s, n);
  if (n < 1 || !r->present) return 1;
  const int c = Character(*r);
  r->stats.hp = static_cast<int16_t>(r->stats.hp - (n < r->stats.hp ? n : r->stats.hp));
  if (r->stats.hp != 0) return 1;
  // Off the field no dying action is set, so the knocked out status is given directly. Only the 19
  // points of tension are lost, without the extra one for a hit.
  SetStatus(kWhoCharacter, c, kStatusKnockedOut, 1, 0);
  LowerTension(c, 19);
  return 0;
}

// Answers 0 when MP stands at 0 afterwards, even if it was empty before, and 1 otherwise or when
// nobody walks in the slot.
int DrainFieldMemberMP(int fieldSlot, int n) {
  CharacterRecord* r = Walker(fieldSlot);
  if (!r) return 1;
  const int d = n < r->stats.sp ? n : r->stats.sp;
  r->stats.sp = static_cast<int16_t>(r->stats.sp - d);
  Drain(fieldSlot, Character(*r), 0, d);
  return r->stats.sp == 0 ? 0 : 1;
}

int DrainRosterMemberMP(int rosterSlot, int n) {
  CharacterRecord* r = Member(rosterSlot);
  if (!r) return 1;
  const int s = WalkingSlot(*r);
  if (s >= 0) return DrainFieldMemberMP(s, n);
  if (!r->present) return 1;
  r->stats.sp = static_cast<int16_t>(r->stats.sp - (n < r->stats.sp ? n : r->stats.sp));
  return r->stats.sp == 0 ? 0 : 1;
}

// All or nothing: with too little MP nothing is taken and the answer is 0, unlike the drains,
// which take what is left.
int SpendMP(int character, int n) {
  CharacterRecord* r = Present(character);
  if (!r || r->stats.sp < n) return 0;
  r->stats.sp = static_cast<int16_t>(r->stats.sp - n);
  const int s = WalkingSlot(*r);
  if (s >= 0) Drain(s, character, 0, n);
  return 1;
}

int HealFieldMemberHP(int fieldSlot, int n) { return HealSlot(fieldSlot, n, false); }
int HealCharacterHP(int character, int n) { return Heal(character, n, false); }
int HealFieldMemberMP(int fieldSlot, int n) { return HealSlot(fieldSlot, n, true); }
int HealCharacterMP(int character, int n) { return Heal(character, n, true); }

void ChangeCharacterHP(int character, int n) { Change(character, n, false); }
void ChangeCharacterMP(int character, int n) { Change(character, n, true); }

void RaiseTension(int character, int n) {
  // Counts double: n = 5 raises by 10, while LowerTension takes single points.
  ForCharacters(character, [n](CharacterRecord& r) { SetTension(r, r.stats.tension + 2 * static_cast<int64_t>(n)); });
}

void RaiseTensionBelow(int character, int limit, int n) {
  ForCharacters(character, [limit, n](CharacterRecord& r) {
    // The limit is tested before the raise, not after, so the result may end above it.
    if (r.stats.tension < limit) SetTension(r, r.stats.tension + 2 * static_cast<int64_t>(n));
  });
}

void LowerTension(int character, int n) {
  ForCharacters(character, [n](CharacterRecord& r) { SetTension(r, r.stats.tension - static_cast<int64_t>(n)); });
}

// Single points with no stop at kTensionMax: the sum is kept modulo 256, so 250 plus 10 leaves 4.
// There is no roster loop for -1.
void AddTensionRaw(int character, int n) {
  if (CharacterRecord* r = FindCharacter(character)) r->stats.tension = static_cast<uint8_t>(r->stats.tension + n);
}

int CanEquipItem(int character, int item) {
  ItemRecord rec = {};
  GetItemData(item, &rec);
  // Bit n of the mask stands for character n; masking with 31 keeps the shift count within the
  // width of the value.
  return (rec.equipMask >> (character & 31)) & 1;
}

int EquipItem(int character, int item) {
  CharacterRecord* r = FindCharacter(character);
  if (!r || !CanEquipItem(character, item)) return 0;
  ItemRecord rec = {};
  GetItemData(item, &rec);
  int slot = -1;
  if (rec.type >= 6 && rec.type <= 18) slot = kWeaponSlot;
  if (rec.type == 19 || rec.type == 20) slot = kArmourSlot;
  if (rec.type == 21) slot = kAccessorySlot;
  if (slot < 0) return 0;
  const int old = r->equipment[slot];
  // The old item goes back to the inventory first; if that is refused, nothing has changed yet and
  // the equipment stays as it was.
  if (old > 0 && AddItem(0, old, 1, 1) != 1) return 0;
  const int removed = RemoveItem(0, item, 1, 1);
  if (removed != 1 && removed != 2) {
    // The new item could not be taken from the inventory, so the old one, still worn, is taken out
    // again and does not exist twice.
    if (old > 0) RemoveItem(0, old, 1, 1);
    return 0;
  }
  r->equipment[slot] = static_cast<int16_t>(item);
  return 1;
}

}  // namespace kt
