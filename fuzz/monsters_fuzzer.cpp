// The four monster tables read from game files: the three whole tables, then the kinds of every
// placement record read (their animations are missing) registered at their levels, hurt and
// freed; the counts must stay within their tables and the statistics within their rules.
#include <cstdint>
#include <cstdlib>

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/monster_input.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

const char* const kFiles[kt::fuzz::kMonsterInputParts] = {"DAT/mnstr.dat", "DAT/mnstr2.dat", "DAT/MnstrAct.dat",
                                                          "DAT/MnstTech.dat"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kt::fuzz::Prepare();
  const kt::fuzz::MonsterInput in = kt::fuzz::SplitMonsterInput(data, size);
  for (size_t i = 0; i < kt::fuzz::kMonsterInputParts; ++i)
    kt::fuzz::WriteGameFile(kFiles[i], in.part[i], in.size[i]);
  kt::MapSize = {};
  kt::InitMonsters();
  Check(kt::MonsterPlacementCount <= kt::kMonsterPlacementCount);
  Check(kt::MonsterActionCount <= kt::kMonsterActionCount);
  Check(kt::MonsterTechCount <= kt::kMonsterTechCount);
  for (int n = -2; n < 260; ++n) {
    const int c = kt::GetMonsterActionCategory(n);
    Check(c == 0 || (n >= 1 && static_cast<uint32_t>(n) <= kt::MonsterActionCount));
    if (const kt::MonsterTech* t = kt::GetMonsterTechRecord(n))
      Check(t >= kt::MonsterTechs && t < kt::MonsterTechs + kt::MonsterTechCount);
  }
  const uint32_t places = kt::MonsterPlacementCount < 8 ? kt::MonsterPlacementCount : 8;
  for (uint32_t p = 0; p < places; ++p) {
    const kt::MonsterPlacement& r = kt::MonsterPlacements[p];
    kt::LoadFloorMonsterSet(r.dungeon, r.floor);
    for (int k = 0; k < kt::kKindSlotCount; ++k) {
      const int m = kt::RegisterMonsterAt(k, r.kinds[k].level, 8 * k, 8, r.kinds[k].level);
      if (kt::GetKindMonsterNo(k) <= 0) {
        Check(m == -1);
        continue;
      }
      if (m < 0) continue;
      const kt::StatBlock& s = kt::Monsters[m].stats;
      Check(s.level >= 1 && s.level <= 99 && s.maxHp != 0 && s.hp == s.maxHp);
      kt::HurtMonsterFrom(m, s.hp / 2 + 1, k);
      kt::UpdateMonsterSprites();
      kt::LoadMonsterParts(m, 1 + k % 2);
    }
    Check(kt::GetMonsterCount() >= 0 && kt::GetMonsterCount() <= kt::kMonsterCount);
    kt::FreeMonsters();
  }
  kt::FreeMonsterSystem();
  kt::fuzz::EndRun();
  return 0;
}
