#include "battle/weapon_attack.h"

#include "battle/monsters.h"
#include "game/characters.h"

namespace kt {

WeaponAttackRecord WeaponAttack = {};

void BeginAttack(int side, int attacker, int kind, int reach, int element) {
  WeaponAttack = {};
  WeaponAttack.active = 1;
  WeaponAttack.side = static_cast<uint8_t>(side);
  WeaponAttack.attacker = static_cast<int16_t>(attacker);
  WeaponAttack.kind = static_cast<uint8_t>(kind);
  WeaponAttack.reach = static_cast<uint8_t>(reach);
  WeaponAttack.element = static_cast<uint8_t>(element);
  WeaponAttack.returning = (kind & 8) ? 1 : 0;
  WeaponAttack.speed = 16;
  WeaponAttack.flightEnd = -1;
  for (int32_t& f : WeaponAttack.launchFrames) f = -1;
  if (side == kSideMember || side == 2) {
    if (const CharacterRecord* c = FindCharacter(attacker)) WeaponAttack.direction = c->direction;
  } else if (attacker >= 0 && attacker < kMonsterCount) {
    WeaponAttack.direction = static_cast<int16_t>(Monsters[attacker].direction);
  }
}

// No targets, hits or rewards yet: the attack ends at once and its attacker stands again.
int UpdateAttack() {
  if (!WeaponAttack.active) return 1;
  const int a = WeaponAttack.attacker;
  if (WeaponAttack.side == kSideMember || WeaponAttack.side == 2) {
    if (CharacterRecord* c = FindCharacter(a)) c->action = 0;
  } else if (a >= 0 && a < kMonsterCount) {
    Monsters[a].action = 0;
  }
  WeaponAttack.active = 0;
  return 1;
}

}  // namespace kt
