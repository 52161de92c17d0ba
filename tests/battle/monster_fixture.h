// Monster kinds of the test's own in a game folder: "DAT\mnstr.dat" with the kinds asked for,
// the other three tables, and a "grpdata.pac" whose "mnst%03d%c.msa" files carry the body's 24
// poses (standing and walking looped, hurt and dying once) and the segment animation 32, and an
// action variant's attack poses; the sprite system up and an open floor of W x H cells.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/monster_ai.h"
#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "engine/anime.h"
#include "engine/sprite_anime.h"
#include "game/characters.h"
#include "game/party.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_view.h"
#include "maps/map_file.h"
#include "platform/system.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/monster_writer.h"
#include "tests/support/msa_writer.h"
#include "tests/support/temp_folder.h"

namespace kt::test {

// Animations of frames of one 16 x 16 part each: looped, or shown once (the last show lasts long
// enough for the finished flag to be seen).
inline std::vector<MsaCommandDef> Looped(int pattern) {
  return {MsaRepeat(0), MsaShow(pattern, 4), MsaShow(pattern, 4), MsaRepeatEnd()};
}
inline std::vector<MsaCommandDef> Once(int pattern) { return {MsaShow(pattern, 3), MsaShow(pattern, 3)}; }

// A body: 0-15 looped, 16-23 once, 24-31 looped, 32 the segment; extra animations after.
inline Bytes BodyMsa(int extra = 0) {
  MsaWriter msa;
  msa.AddImage("mnst_i.bmp");
  msa.AddPattern({MsaPart(16, 16, 8, 15)});
  for (int a = 0; a < 33 + extra; ++a) msa.AddAnime(a >= 16 && a < 24 ? Once(0) : Looped(0));
  return msa.Build();
}
// An action variant of count animations shown once.
inline Bytes ActionMsa(int count) {
  MsaWriter msa;
  msa.AddImage("mnst_i.bmp");
  msa.AddPattern({MsaPart(16, 16, 8, 15)});
  for (int a = 0; a < count; ++a) msa.AddAnime(Once(0));
  return msa.Build();
}

inline std::string KindFile(int number, char variant) {
  char name[24];
  std::snprintf(name, sizeof name, "mnst%03d%c.msa", number - 1, variant);
  return name;
}

class MonsterFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160, kHeight = 96;

  // Kinds numbered 1..; a body msa for each number in bodies, a melee variant for each in melee.
  void WriteData(const std::vector<MonsterKindDef>& kinds, const std::vector<int>& bodies,
                 const std::vector<int>& melee = {}) {
    folder.Write("DAT/mnstr.dat", MonsterKindFile(kinds));
    folder.Write("DAT/mnstr2.dat", MonsterPlacementFile(placements));
    folder.Write("DAT/MnstrAct.dat", MonsterActionFile({1, 2, 3}));
    folder.Write("DAT/MnstTech.dat", MonsterTechFile({{"a", 4, 0, 0, 0, 1, 3, 0}}));
    PackWriter pack;
    pack.AddEntry("mnst_i.bmp", MakeBmp8(16, 16, std::vector<uint8_t>(256, 5), std::vector<Rgb>(256, {200, 40, 40})));
    for (int n : bodies) pack.AddEntry(KindFile(n, '0'), BodyMsa(n % 3));
    for (int n : melee) pack.AddEntry(KindFile(n, '1'), ActionMsa(16));
    folder.Write("grpdata.pac", pack.Build());
  }

  void SetUp() override {
    ASSERT_EQ(StartSpriteSystem(), 1);
    platform::SetRandomModLog(nullptr);
    platform::ScriptRandomMod({});
    FreeMonsterSystem();
    for (MonsterData& d : KindMonsterData) d = {};
    ClearParty();
    for (CharacterRecord& r : CharacterTable) r = {};
    MapSize = {kWidth, kHeight};
    FloorMap = {};
    FloorMap.width = kWidth;
    FloorMap.height = kHeight;
    FloorMap.cells = kWidth * kHeight;
    FloorMap.attributes = static_cast<uint8_t*>(std::calloc(FloorMap.cells, 1));
    FloorMap.events = static_cast<uint16_t*>(std::calloc(FloorMap.cells, 2));
    DungeonView = {};
    DungeonView.scrollX = 0;
    DungeonView.scrollY = 0;
  }
  void TearDown() override {
    platform::SetRandomModLog(nullptr);
    platform::ScriptRandomMod({});
    FreeMonsterSystem();
    for (MonsterData& d : KindMonsterData) d = {};
    MonsterPlacementCount = MonsterActionCount = MonsterTechCount = 0;
    std::free(FloorMap.attributes);
    std::free(FloorMap.events);
    FloorMap = {};
    MapSize = {};
    DungeonView = {};
    StopSpriteSystem();
  }

  // Loads the numbers into the kind slots as a floor or a script does.
  static void LoadKinds(std::vector<int32_t> numbers) {
    numbers.resize(5, 0);
    LoadMonsterGraphics(numbers.data());
  }

  TempGameFolder folder;
  std::vector<MonsterPlacementDef> placements;
};

}  // namespace kt::test
