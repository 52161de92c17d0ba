// The four monster tables of "DAT" for fixtures: kinds by number, floor placements, action
// categories and techniques, on the table writer.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/table_writer.h"

namespace kt::test {

// A 92-byte record of "DAT\mnstr.dat".
struct MonsterKindDef {
  std::string name;
  int bodyKind = 0, race = 0;
  StatDef stats;  // level 1
  int growthRow = 1;
  std::array<int, 4> actions = {};
  std::array<int, 4> attackBase = {}, projectileBase = {};
  std::array<int, 6> affinity = {};
  int aiType = 1;
  std::array<int, 2> techData = {};
};
constexpr size_t kMonsterKindBytes = 92;
TableRecord MonsterKindRecord(const MonsterKindDef& k);
// A 4-byte header, the unused record 0, then kinds[i] as monster number i + 1.
Bytes MonsterKindFile(const std::vector<MonsterKindDef>& kinds);

// A 24-byte record of "DAT\mnstr2.dat": the five kind slots' numbers (0 none) and levels.
struct MonsterPlacementDef {
  int dungeon = 0, floor = 0;
  std::array<int, 5> numbers = {}, levels = {};
};
constexpr size_t kMonsterPlacementBytes = 24;
Bytes MonsterPlacementFile(const std::vector<MonsterPlacementDef>& placements, int64_t countField = -1);

// "DAT\MnstrAct.dat": 18-byte records, record n - 1 of action n with its category (1 melee,
// 2 spell, 3 technique) at byte 17.
constexpr size_t kMonsterActionBytes = 18;
Bytes MonsterActionFile(const std::vector<int>& categories, int64_t countField = -1);

// A 25-byte record of "DAT\MnstTech.dat"; record n - 40 of technique n.
struct MonsterTechDef {
  std::string name;
  int range = 1, splash = 0, projectileFlags = 0, element = 0, hitType = 0, aiKind = 1, animation = 0;
};
constexpr size_t kMonsterTechBytes = 25;
Bytes MonsterTechFile(const std::vector<MonsterTechDef>& techniques, int64_t countField = -1);

}  // namespace kt::test
