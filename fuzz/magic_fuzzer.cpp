// The spell and attribute-change tables: both files read as the start reads them, then every
// accessor for every spell number around the table, the attribute change of every row around
// those read, and the damage of every spell on every side, with a member and a monster present.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "battle/monsters.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/magic_input.h"
#include "game/characters.h"
#include "game/party.h"
#include "magic/magic_data.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::Prepare();
  const kt::fuzz::MagicFiles files = kt::fuzz::SplitMagicFiles(data, size);
  kt::fuzz::WriteGameFile("DAT/Magic.dat", files.spells, files.spellsSize);
  kt::fuzz::WriteGameFile("DAT/MgcAttr.dat", files.rows, files.rowsSize);
  kt::LoadMagicData();
  Check(kt::GetMagicCount() >= 0 && kt::GetMagicCount() <= kt::kMagicTableSize);
  Check(kt::MgcAttrCount <= static_cast<uint32_t>(kt::kMgcAttrTableSize));

  // One member (roster slot 0, character 0) and one monster (index 0), as the damage reads them.
  kt::CharacterRecord& c = kt::CharacterTable[0];
  c = kt::CharacterRecord{};
  c.present = 1;
  c.stats.magic = 40;
  c.stats.sp = 500;
  for (int16_t& e : c.elements) e = 5000;
  for (int16_t& e : c.equipment) e = -1;
  kt::Roster[0] = {};
  kt::Roster[0].used = 1;
  kt::Roster[0].character = 0;
  kt::Monsters[0] = {};
  kt::Monsters[0].active = 1;
  kt::Monsters[0].stats.magic = 30;

  char name[18];
  for (int spell = -1; spell <= kt::kMagicTableSize; ++spell) {
    kt::GetMagicName(spell, name);
    Check(std::strlen(name) < sizeof name);
    kt::GetMagicMpCost(spell);
    kt::GetElementAffinity(0, 0, spell);
    kt::GetElementAffinity(1, 0, spell);
    for (int side = -1; side <= 4; ++side) Check(kt::CalcMagicDamage(side, 0, spell, 0) >= 0);
  }
  kt::CalcTechMagicDamage(0, 0, kt::kTechMagicFlag + 4, 0);
  kt::CountLearnedSpells(-1, 1);
  for (int row = -1; row <= kt::kMgcAttrTableSize; ++row) {
    kt::ApplyMagicAttrChange(0, row);
    for (int g = 0; g < 6; ++g) Check(c.elements[g] >= 0 && c.elements[g] <= 10000);
  }
  kt::Monsters[0] = {};
  kt::Roster[0] = {};
  c = kt::CharacterRecord{};
  kt::fuzz::EndRun();
  return 0;
}
