// Derived statistics of the characters (from record, class and equipment; nothing derived is
// stored), every change of HP and SP with the life bars of the walking party, tension, and
// equipping an item.
#pragma once
#include <cstdint>

namespace kt {

// Base statistics with the class bonus, capped at 999; 0 for an absent character.
int GetMaxHP(int character);
int GetMaxMP(int character);
int GetStrength(int character);
int GetDurability(int character);
int GetMagicPower(int character);

// The values the character will have in another class (class id, or -1 for its own).
int GetMaxHPForClass(int character, int classId);
int GetMaxMPForClass(int character, int classId);
int GetStrengthForClass(int character, int classId);
int GetDurabilityForClass(int character, int classId);
int GetMagicPowerForClass(int character, int classId);

// Combat values in 0-999. The With forms take trial equipment: -1 the equipped item, another
// negative id no item, 0 or more that item.
int GetAttack(int character);
int GetDefence(int character);
int GetMagic(int character);
int GetAttackWith(int character, int weapon, int armour, int accessory);
int GetDefenceWith(int character, int weapon, int armour, int accessory);
int GetMagicWith(int character, int weapon, int armour, int accessory);
// kind 0 attack, 1 defence, 2 magic; adds a forged item's level to forge.
int GetEquipBonus(int kind, int item, int* forge);

// HP and SP.
int DamageFieldMember(int fieldSlot, int n);
int DamageRosterMember(int rosterSlot, int n);
int DrainFieldMemberMP(int fieldSlot, int n);
int DrainRosterMemberMP(int rosterSlot, int n);
int SpendMP(int character, int n);
int HealFieldMemberHP(int fieldSlot, int n);
int HealCharacterHP(int character, int n);
int HealFieldMemberMP(int fieldSlot, int n);
int HealCharacterMP(int character, int n);
void ChangeCharacterHP(int character, int n);
void ChangeCharacterMP(int character, int n);

// Tension (character, or -1 for every member of the roster).
void RaiseTension(int character, int n);
void RaiseTensionBelow(int character, int limit, int n);
void LowerTension(int character, int n);
void AddTensionRaw(int character, int n);

// Equipment.
int CanEquipItem(int character, int item);
int EquipItem(int character, int item);

}  // namespace kt
