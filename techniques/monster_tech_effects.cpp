/*
 * Looks up the running technique's number in a table and applies what its row asks for: a status
 * tried on the party, a status on the user, a heal or a summon. ApplyMonsterTechEffect takes the
 * number, user and targets from MonsterTechState and hands the row's values to the function for
 * that kind of effect. A summon leaves the new monster's index in SummonedMonster, where the
 * running sequence can pick it up to fade the monster in.
 */
#include "techniques/monster_tech_effects.h"

#include "battle/monster_ai.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/popups.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/status.h"
#include "maps/dungeon_renderer.h"
#include "maps/map_file.h"
#include "platform/system.h"
#include "techniques/monster_tech.h"

namespace kt {

int32_t SummonedMonster = -1;

namespace {

constexpr int kSummonedNumber = 12;
constexpr int kWardStatus = 9999;
constexpr int kWardBit = 4;

enum class Effect : uint8_t { Party, User, Heal, Summon };

struct EffectRow {
  uint8_t number;
  Effect effect;
  int16_t status;  // Heal: the percent; Summon: the monster number
  // A percentage that the Party branch reads; the other three kinds leave it unused and hold 0.
  int8_t chance;
  int8_t value;
  int8_t extra;
};

// Searched from the top and left at the first match, so a second row for the same number would
// have no effect. A number without a row does nothing here.
constexpr EffectRow kEffects[] = {
    {40, Effect::Party, 20, 50, 1, 10},
    {41, Effect::Party, 200, 70, 1, 0},
    {42, Effect::Party, 202, 70, 1, 0},
    {45, Effect::Summon, kSummonedNumber, 0, 0, 0},
    {46, Effect::User, 0, 0, 1, 0},
    {48, Effect::Party, 200, 80, 1, 0},
    {52, Effect::Summon, kSummonedNumber, 0, 0, 0},
    {53, Effect::Party, 201, 60, 1, 0},
    {54, Effect::Party, 206, 60, 1, 0},
    {55, Effect::Party, 206, 50, 1, 0},
    {64, Effect::Party, 206, 50, 1, 0},
    {67, Effect::Party, 207, 50, 1, 0},
    {69, Effect::Party, 206, 15, 1, 0},
    {70, Effect::Party, 201, 30, 1, 0},
    {73, Effect::User, 7, 0, 1, 0},
    {74, Effect::Heal, 20, 0, 0, 0},
    {75, Effect::Heal, 50, 0, 0, 0},
    {76, Effect::User, 3, 0, 0, 15},
    {77, Effect::User, 2, 0, 0, 15},
    {78, Effect::User, 4, 0, 0, 15},
    {81, Effect::Party, 206, 15, 1, 0},
    {82, Effect::Party, 201, 15, 1, 0},
    {87, Effect::Party, 206, 15, 1, 0},
    {90, Effect::Party, 201, 15, 1, 0},
    {94, Effect::Heal, 30, 0, 0, 0},
    {98, Effect::Party, 202, 60, 1, 0},
    {99, Effect::Party, 206, 60, 1, 0},
    {100, Effect::Party, 201, 60, 1, 0},
    {108, Effect::Party, 201, 70, 1, 0},
    {109, Effect::Party, 206, 60, 1, 0},
    {110, Effect::Party, 204, 50, 1, 0},
    {112, Effect::Party, 200, 40, 1, 0},
};

// One move in each direction: down, down-left, left, up-left, up, up-right, right, down-right.
constexpr int kMoveX[8] = {0, -4, -4, -4, 0, 4, 4, 4};
constexpr int kMoveY[8] = {4, 4, 0, -4, -4, -4, 0, 4};

void ShowMiss(int slot) {
  int cx = 0, cy = 0, sx = 0, sy = 0;
  GetMemberCell(slot, &cx, &cy);
  TileToScreen(cx, cy, &sx, &sy);
  AddNumberPopup(sx, sy, 0, -1);
}

}  // namespace

void ApplyMonsterTechEffect() {
  const MonsterTechStateRecord& t = MonsterTechState;
  for (const EffectRow& row : kEffects) {
    if (row.number != t.number) continue;
    switch (row.effect) {
      case Effect::Party: InflictMonsterTechStatus(row.chance, row.status, row.value, row.extra); break;
      case Effect::User: SetStatus(kWhoMonster, t.user, row.status, row.value, row.extra); break;
      case Effect::Heal: HealMonsterByTech(t.user, t.number - 40, row.status); break;
      case Effect::Summon: SummonByTech(t.user, row.status); break;
    }
    return;
  }
}

// Handles the targets one by one, so a status can land on one member and miss another. With chance
// 70 and no resistance the draw must exceed 30. A slot whose character differs from the one in
// partySnapshot is skipped without a miss popup; a failed draw or the ward bit shows one.
void InflictMonsterTechStatus(int chance, int id, int value, int extra) {
  const MonsterTechStateRecord& t = MonsterTechState;
  for (int k = 0; k < t.targetCount && k < kMaxMonsterTechTargets; ++k) {
    const int slot = t.targets[k];
    // A self-aimed record holds a monster index here.
    if (slot < 0 || slot >= kMonsterTechSnapshot) continue;
    const int c = static_cast<int>(FieldParty[slot].character);
    if (c != t.partySnapshot[slot] || c < 0 || c >= kCharacterCount) continue;
    const int r = id == 206 ? CharacterTable[c].elements[1] * 100 / 400 : 0;
    const int x = platform::RandomMod(100);
    const bool lands = x > 100 - (chance * 100 - r) / 100;
    if (lands && !(GetStatus(kWhoCharacter, c, kWardStatus) & kWardBit)) {
      SetStatus(kWhoCharacter, c, id, value, extra);
      continue;
    }
    ShowMiss(slot);
  }
}

// The record comes in as the technique number less 40 and is turned back here: technique 74
// arrives as 34. A quarter of 300 maximum HP asks for 75, but the popup shows what HealMonster
// returns.
void HealMonsterByTech(int monster, int record, int percent) {
  if (monster < 0 || monster >= kMonsterCount) return;
  const MonsterTech* tech = GetMonsterTechRecord(record + 40);
  if (!tech || tech->aiKind != 1) return;
  const int n = HealMonster(monster, Monsters[monster].stats.maxHp * percent / 100);
  int x = 0, y = 0;
  GetMonsterScreenPos(monster, &x, &y);
  AddNumberPopup(x, y, 1, n);
}

// Tries the eight neighbours from down round to down-right and takes the first free one. Walls are
// read at the cell rounded down to a multiple of four, so 13 is looked up as 12. With no free
// neighbour, or a kind that is not loaded, SummonedMonster keeps its value.
void SummonByTech(int user, int number) {
  if (user < 0 || user >= kMonsterCount) return;
  const int s = FindKindSlot(number);
  if (s < 0) return;
  const MonsterRecord& u = Monsters[user];
  for (int d = 0; d < 8; ++d) {
    const int x = u.x + kMoveX[d], y = u.y + kMoveY[d];
    // Cells off the map read as walls.
    if (FindMemberAtCell(x, y) || FindMonsterAt(x, y) || GetMapAttr(x & ~3, y & ~3) != 0) continue;
    const int m = RegisterMonster(s, u.stats.level, x, y);
    SummonedMonster = m < 0 ? -1 : m;
    return;
  }
}

}  // namespace kt
