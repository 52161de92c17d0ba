// The spells' tables; the spells' pictures and effect animations join "grpdata.pac" here.
#include "tools/sample_data/magic.h"

namespace kt::sample {

namespace {

// "DAT\Magic.dat": the 38 spells, index = effect routine. Spells 0-17 are six element groups
// of three tiers (attribute numbers 1-6), then recovery, cures, status shots and support.
Bytes MagicTable() {
  struct Spell {
    const char* name;
    int cost, attr, kind, target;
  };
  const Spell spells[38] = {
      {"불꽃", 4, 1, 1, 2},    {"불기둥", 8, 1, 1, 3},  {"화염폭풍", 16, 1, 1, 4}, {"얼음", 4, 2, 1, 2},
      {"빙벽", 8, 2, 1, 3},    {"눈보라", 16, 2, 1, 4}, {"번개", 4, 3, 1, 2},     {"천둥", 8, 3, 1, 3},
      {"뇌우", 16, 3, 1, 4},   {"바람", 4, 4, 1, 2},    {"돌풍", 8, 4, 1, 3},     {"폭풍", 16, 4, 1, 4},
      {"돌", 4, 5, 1, 2},      {"바위", 8, 5, 1, 3},    {"지진", 16, 5, 1, 4},    {"섬광", 20, 6, 1, 4},
      {"즉사", 24, 6, 1, 7},   {"광선", 20, 6, 1, 2},   {"치유", 5, 0, 2, 5},     {"전체치유", 12, 0, 2, 6},
      {"회복", 8, 0, 2, 5},    {"소생", 20, 0, 2, 5},   {"해독", 3, 0, 2, 5},     {"마비해제", 3, 0, 2, 5},
      {"각성", 3, 0, 2, 5},    {"정신", 3, 0, 2, 5},    {"정화", 6, 0, 2, 5},     {"독침", 5, 7, 1, 2},
      {"마비", 6, 8, 1, 2},    {"수면", 6, 7, 1, 2},    {"혼란", 6, 8, 1, 2},     {"침묵", 6, 7, 1, 2},
      {"강화", 8, 0, 2, 5},    {"흡수", 8, 8, 1, 2},    {"탈출", 10, 0, 2, 5},    {"흡혈", 8, 7, 1, 2},
      {"결계", 12, 0, 3, 8},   {"귀환", 10, 0, 2, 8},
  };
  std::vector<Record> records;
  for (const Spell& s : spells) {
    Record r(168);
    r.Text(0x00, s.name, 18);
    r.I16(0x12, s.cost).U8(0x14, static_cast<uint32_t>(s.attr)).I32(0x18, s.kind).I32(0x1C, s.target);
    r.Text(0x25, "마법 설명", 131);
    records.push_back(r);
  }
  return Table(records);
}

// "DAT\MgcAttr.dat": eight attribute changes, each raising its own group and lowering another.
Bytes MagicAttributeTable() {
  std::vector<Record> rows;
  for (int j = 0; j < 8; ++j) {
    Record r(16);
    r.I16(2 + 2 * (j % 6), 2);
    r.I16(2 + 2 * ((j + 3) % 6), -1);
    rows.push_back(r);
  }
  return Table(rows);
}

}  // namespace

bool WriteMagicTables() {
  bool ok = MakeFolder(g_root + "/DAT");
  ok = ok && WriteFile("DAT/Magic.dat", MagicTable());
  ok = ok && WriteFile("DAT/MgcAttr.dat", MagicAttributeTable());
  return ok;
}

void AddMagicPictures(kt::test::PackWriter&, const std::vector<Rgb>&) {}

}  // namespace kt::sample
