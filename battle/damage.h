// The physical damage formula and the special effects of the members' weapons.
#pragma once
#include <cstdint>

namespace kt {

// Who hits whom. The attacker is a character for sides 0 and 2 and a monster for 1 and 3; the
// target a monster for sides 0 and 3 and a character for 1 and 2.
enum CombatSide : int {
  kSideMember = 0,            // a member hits a monster
  kSideMonster = 1,           // a monster hits a member
  kSideMemberOnMember = 2,    // a member hits a member
  kSideMonsterOnMonster = 3,  // a monster hits a monster
};

inline bool AttackerIsMember(int side) { return side == 0 || side == 2; }
inline bool TargetIsMonster(int side) { return side == 0 || side == 3; }

// The damage one blow of the attacker deals to the target with an element (0 none, 1-6).
int CalcDamage(int side, int attacker, int target, int element);
int CalcDamageFormula(int side, int attacker, int target, int element);
// The damage after the member's weapon effect on that monster.
int ApplyWeaponEffect(int member, int monster, int damage);

// An earlier, simpler form of the formula for sides 0 and 1.
int CalcDamageOld(int side, int attacker, int target);
// A character's element value minus 50 (0 for element 0), and 50 minus it.
int GetElementAttackOffset(int character, int element);
int GetElementGuardOffset(int character, int element);

}  // namespace kt
