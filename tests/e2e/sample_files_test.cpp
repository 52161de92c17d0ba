// The files that the sample's tables and scripts name are all in the sample.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "engine/pack.h"
#include "game/characters.h"
#include "game/items.h"
#include "tests/e2e/sample_game.h"

namespace kt {
namespace {

bool InGraphicsPack(const std::string& name) {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  const bool found = ReadPackEntry("grpdata.pac", name.c_str(), &data, &size) > 0;
  std::free(data);
  return found;
}

// The graphic variants that character c's weapons select, as the game picks them: 0 without a
// weapon of a variant's type, else the first variant of the weapon's type.
std::set<int> WeaponVariantsOf(int c) {
  std::set<int> variants = {0};
  for (int id = 1; id < kItemTableSize; ++id) {
    ItemRecord item;
    GetItemData(id, &item);
    if (item.price == -1 || item.type < 6 || item.type > 18 || !(item.equipMask >> c & 1)) continue;
    for (int v = 0; v < 5; ++v)
      if (CharInitTable[c].weaponTypes[v] == static_cast<int>(item.type)) {
        variants.insert(v);
        break;
      }
  }
  return variants;
}

// Every technique the table gives an animation (the special ones' cut-ins aside) has its
// actor's file for each member of the sample party (characters 0-3) in each weapon variant its
// weapons select, and its target side's file.
TEST_F(SampleGame, EveryTechniqueAnimationTheTablesNameIsInThePack) {
  ASSERT_EQ(LoadCharacterTables(), 1);
  ASSERT_EQ(LoadItemData(), 1);
  std::vector<std::string> missing;
  for (int n = 0; n < static_cast<int>(TechCount); ++n) {
    const TechRecord& t = TechTable[n];
    if (t.kind == 2 && t.special) continue;
    char name[32];
    if (t.actorAnime)
      for (int c = 0; c < 4; ++c)
        for (int v : WeaponVariantsOf(c)) {
          std::snprintf(name, sizeof name, "tec%03d%1d%1d.msa", n, c, v);
          if (!InGraphicsPack(name)) missing.push_back(name);
        }
    if (t.targetAnime) {
      std::snprintf(name, sizeof name, "tec%03d90.msa", n);
      if (!InGraphicsPack(name)) missing.push_back(name);
    }
  }
  EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);
}

// Every script a sample script names ("scr_NNN", the edges' and doors' next maps) is in "SCR".
TEST_F(SampleGame, EveryScriptTheScriptsNameIsInTheFolder) {
  std::set<std::string> named, missing;
  for (const auto& entry : fs::directory_iterator(Game("SCR"))) {
    const std::vector<uint8_t> bytes = ReadBytes(entry.path());
    const std::string text(bytes.begin(), bytes.end());
    for (size_t at = text.find("scr_"); at != std::string::npos; at = text.find("scr_", at + 1))
      named.insert(text.substr(at, 7));
  }
  ASSERT_GE(named.size(), 4u);
  for (const std::string& name : named)
    if (!fs::exists(Game("SCR/" + name + ".scr"))) missing.insert(name);
  EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);
}

}  // namespace
}  // namespace kt
