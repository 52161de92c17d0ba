// Weapon attacks: the single attack in progress of a member, a monster or a technique.
#pragma once
#include <cstdint>

namespace kt {

// Who attacks whom.
constexpr int kSideMember = 0;   // a member hits monsters
constexpr int kSideMonster = 1;  // a monster hits members

struct WeaponAttackRecord {
  uint8_t active;
  uint8_t flightOffset;
  uint8_t side;
  uint8_t phase;  // 0 animation, 1 rewards, 2 level-up display, 3 closing
  int16_t attacker;  // character for sides 0 and 2, monster for 1 and 3
  int16_t direction;
  uint8_t fixedPosition;
  uint8_t kind;
  uint8_t reach;
  uint8_t returning;
  uint8_t piercing;
  uint8_t speed;
  uint8_t element;
  uint8_t returnPhase;
  uint8_t returnStep;
  uint8_t turnFrame;
  int32_t projectileCount;
  int32_t hitFrames;
  int32_t launchFrames[3];
  int32_t frame;
  int32_t length;
  int32_t baseLength;
  int32_t flightEnd;
  int32_t exp, gold, classExp;
  int32_t levelUpTimer;
};

extern WeaponAttackRecord WeaponAttack;

// Starts an attack: the attack record takes side, attacker, its facing, kind, reach and element.
void BeginAttack(int side, int attacker, int kind, int reach, int element);
// 1 on the frame at which the attack has ended, else 0.
int UpdateAttack();

}  // namespace kt
