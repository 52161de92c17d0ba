// Weapon attacks: the single attack in progress of a member, a monster or a technique.
#pragma once
#include <cstdint>

#include "battle/damage.h"

namespace kt {

struct WeaponAttackRecord {
  uint8_t active;
  uint8_t flightOffset;
  uint8_t side;
  uint8_t phase;  // 0 animation, 1 rewards, 2 level-up display, 3 closing
  int16_t attacker;  // character for sides 0 and 2, monster for 1 and 3
  int16_t direction;
  uint8_t fixedPosition;
  uint8_t kind;
  uint8_t reach;  // in cells of 4 map cells
  uint8_t returning;
  uint8_t piercing;
  uint8_t speed;
  uint8_t element;
  uint8_t returnPhase;  // 0 none, 1 going out, 2 coming back, 3 ended
  uint8_t returnStep;
  uint8_t turnFrame;
  int32_t projectileCount;
  int32_t hitFrames;  // commands of the attack animation that carry a hit type
  int32_t launchFrames[3];
  int32_t frame;
  int32_t length;  // the frame at which the animation phase ends; only grows
  int32_t baseLength;
  int32_t flightEnd;
  int32_t exp, gold, classExp;
  int32_t levelUpTimer;
};

constexpr int kAttackTargets = 32;

// The units an attack reaches, in order: unit id (-1 free), hit delay (frames after the launch
// at which a projectile reaches it), evade state (0 none, 1 will dodge, 2 dodging), instant kill.
struct AttackTargetListRecord {
  int16_t count;
  int16_t ids[kAttackTargets];
  int16_t delays[kAttackTargets];
  int16_t evade[kAttackTargets];
  int16_t instantKill[kAttackTargets];
};

extern WeaponAttackRecord WeaponAttack;
extern AttackTargetListRecord AttackTargets;
extern int32_t UnitDamageShown[32];  // by monster or character index, -1 none
extern uint32_t CriticalFlag;
extern uint32_t MissFlag;
extern uint32_t FlashFlag;

// Projectile sprites 203-210.
constexpr int kProjectileSprite = 203;
constexpr int kProjectileSprites = 8;

// Starts an attack: the targets along the attacker's facing, the critical, miss and dodges, and
// the swing sound. kind: 1 melee, 2 long melee, 3/7/11/15 projectiles (7 and 15 through every
// unit, 11 and 15 returning), 16 sweep.
void BeginAttack(int side, int attacker, int kind, int reach, int element);
// 1 on the frame at which the attack, its rewards and its hit effects have ended, else 0.
int UpdateAttack();
void CollectAttackTargets(int side, int attacker, int kind);
int RollCritical(int unused, int member);
void RollAttackOutcome(int member);
void RollEvasions();
int RollEvasion(int side, int attacker, int slot);
// unit -1: every entry.
void SetTargetEvade(int unit, int state);
// The evade state of the unit's entry, 0 when it is not a target.
int GetEvadeState(int unit);
// The entry of a unit in the target list, -1 none.
int FindAttackTargetEntry(int unit);
// Rescales the hit delays to delay x 256 / (speed x 16) + 1; 0 keeps them.
void SetAttackSpeed(int speed);
int GetMissFlag();
void SetTargetInstantKill(int unit, int value);
void AddAttackTarget(int side, int attacker, int unit);
void SetFixedAttackPosition(int flag);
// Clears the target list, the damage shown and the flags (part of the combat reset).
void ResetAttackState();

}  // namespace kt
