/*
 * Fills fixed-size records for four monster tables from plain structs, each value at its byte
 * offset. The placement, action and technique tables go through MakeTable with an optional count
 * override, while the kind table is put together here because it has no count and starts with an
 * empty record.
 */
#include "tests/support/monster_writer.h"

namespace kt::test {

TableRecord MonsterKindRecord(const MonsterKindDef& k) {
  // Bytes 84, 86 and 89 to 91 get no field below.
  TableRecord r(kMonsterKindBytes);
  r.Text(0, k.name.c_str(), 17);
  r.U8(17, static_cast<uint32_t>(k.bodyKind)).U8(18, static_cast<uint32_t>(k.race));
  PutStats(r, 20, k.stats);
  r.U8(60, static_cast<uint32_t>(k.growthRow));
  // Each slot is spread over three arrays: slot 2 has its action at 66, its attack base at 72 and
  // its projectile base at 76.
  for (int s = 0; s < 4; ++s) {
    r.I16(62 + 2 * s, k.actions[s]);
    r.U8(70 + s, static_cast<uint32_t>(k.attackBase[s])).U8(74 + s, static_cast<uint32_t>(k.projectileBase[s]));
  }
  for (int e = 0; e < 6; ++e) r.U8(78 + e, static_cast<uint32_t>(k.affinity[e]));
  r.U8(85, static_cast<uint32_t>(k.aiType));
  r.U8(87, static_cast<uint32_t>(k.techData[0])).U8(88, static_cast<uint32_t>(k.techData[1]));
  return r;
}

Bytes MonsterKindFile(const std::vector<MonsterKindDef>& kinds) {
  // The header and record 0 are 96 zero bytes, which puts monster n at 4 + 92 * n without any
  // adjustment by one.
  Bytes out(4 + kMonsterKindBytes, 0);
  for (const MonsterKindDef& k : kinds) {
    const TableRecord r = MonsterKindRecord(k);
    out.insert(out.end(), r.bytes.begin(), r.bytes.end());
  }
  return out;
}

Bytes MonsterPlacementFile(const std::vector<MonsterPlacementDef>& placements, int64_t countField) {
  std::vector<TableRecord> records;
  for (const MonsterPlacementDef& p : placements) {
    TableRecord r(kMonsterPlacementBytes);
    r.I16(0, p.dungeon).I16(2, p.floor);
    // Number and level alternate, four bytes a slot; the last pair at 20 and 22 ends the 24-byte
    // record.
    for (int k = 0; k < 5; ++k) r.I16(4 + 4 * k, p.numbers[k]).I16(6 + 4 * k, p.levels[k]);
    records.push_back(r);
  }
  return MakeTable(records, countField);
}

Bytes MonsterActionFile(const std::vector<int>& categories, int64_t countField) {
  std::vector<TableRecord> records;
  for (int c : categories) records.push_back(TableRecord(kMonsterActionBytes).U8(17, static_cast<uint32_t>(c)));
  return MakeTable(records, countField);
}

Bytes MonsterTechFile(const std::vector<MonsterTechDef>& techniques, int64_t countField) {
  std::vector<TableRecord> records;
  for (const MonsterTechDef& t : techniques) {
    TableRecord r(kMonsterTechBytes);
    // The name takes bytes 0 to 17, and seven one-byte fields fill the rest up to byte 24.
    r.Text(0, t.name.c_str(), 18);
    r.U8(18, static_cast<uint32_t>(t.range)).U8(19, static_cast<uint32_t>(t.splash));
    r.U8(20, static_cast<uint32_t>(t.projectileFlags)).U8(21, static_cast<uint32_t>(t.element));
    r.U8(22, static_cast<uint32_t>(t.hitType)).U8(23, static_cast<uint32_t>(t.aiKind));
    r.U8(24, static_cast<uint32_t>(t.animation));
    records.push_back(r);
  }
  return MakeTable(records, countField);
}

}  // namespace kt::test
