// What a technique does to the game state apart from damage, by technique number: the effect
// of the technique as a whole and on one hit target, the heals and statuses on the group its
// kind names, and the roll of a status attack on a monster.
#pragma once

namespace kt {

void ApplyTechEffect();
void ApplyTechEffectOnTarget(int t);
void HealByPercent(int group, int percent);
void SetTechStatus(int group, int id, int extra);
// id -1: every status of 200-207.
void CureTechStatus(int group, int slot, int id);
int RollTechHit(int threshold, int monster);

}  // namespace kt
