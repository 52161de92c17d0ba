// The spells' tables; the spells' pictures and effect animations join "grpdata.pac" here.
#include "tools/sample_data/magic.h"

namespace kt::sample {

namespace {

// "DAT\Magic.dat": a few spells (name, cost, class, target type, description).
Bytes MagicTable() {
  struct Spell {
    const char* name;
    int cost, attr, kind, target;
  };
  const Spell spells[] = {{"불꽃", 4, 1, 1, 2}, {"불기둥", 8, 1, 1, 3}, {"화염폭풍", 16, 1, 1, 4},
                          {"치유", 5, 0, 2, 5}, {"정화", 6, 0, 2, 6}};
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

// "DAT\MgcAttr.dat": one attribute change, +1 on element group 0.
Bytes MagicAttributeTable() {
  Record r(16);
  r.I16(2, 1);
  return Table({r});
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
