// What a monster technique does beyond its damage: statuses on the party, statuses and heals on
// its user, summoned monsters.
#pragma once
#include <cstdint>

namespace kt {

// The monster the last summon created, -1 none pending.
extern int32_t SummonedMonster;

// The effect of the running technique's number.
void ApplyMonsterTechEffect();
// Tries a status on every party-side target of the running technique.
void InflictMonsterTechStatus(int chance, int id, int value, int extra);
// Heals a monster by percent of its maximum HP when the record aims at its user.
void HealMonsterByTech(int monster, int record, int percent);
// A monster of that number beside the user.
void SummonByTech(int user, int number);

}  // namespace kt
