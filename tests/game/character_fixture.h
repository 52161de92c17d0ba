// A small set of the six character files, written with the table writer, and a test base that
// loads it into a fresh game state.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/tactical_frame.h"
#include "engine/sprite_anime.h"
#include "game/char_sprites.h"
#include "game/characters.h"
#include "game/party.h"
#include "maps/dungeon_view.h"
#include "platform/system.h"
#include "tests/support/table_writer.h"
#include "tests/support/temp_folder.h"

namespace kt::test {

// Character c: class 1 + c % 3, level-1 max HP 50 + c, max SP 20, strength 10, durability 8,
// magic 6, bonuses 1, 2, 3, tension 40; growth 5, 2, 2, 1, 1; equipment 5, 6, 7; class slot k
// at class level k % 4.
inline CharDef FixtureCharacter(int c) {
  static const char* const names[8] = {"하나", "두리", "세찬", "네온", "다섯", "여섯", "일곱", "여덟"};
  CharDef d;
  d.name = names[c % 8];
  d.classNumber = 1 + c % 3;
  d.specialWeapon = c == 0 ? 1 : 0;
  d.base.level = 1;
  d.base.hp = d.base.maxHp = 50 + c;
  d.base.sp = d.base.maxSp = 20;
  d.base.attackBonus = 1;
  d.base.defenceBonus = 2;
  d.base.magicBonus = 3;
  d.base.strength = 10;
  d.base.durability = 8;
  d.base.magic = 6;
  d.base.tension = 40;
  d.growth.maxHp = 5;
  d.growth.maxSp = 2;
  d.growth.strength = 2;
  d.growth.durability = 1;
  d.growth.magic = 1;
  d.elements = {1, 2, 3, 4, 5, 6, 7};
  d.equipment = {5, 6, 7, -1};
  for (int k = 0; k < 6; ++k) d.classSlots[k] = {9, k % 4, 123};
  d.weaponTypes = {6, 7, 8, 9, 10};
  return d;
}

// Class 1 grows everything by 1 with +10% max HP; class 2 grows max HP by 2 and strength by 1
// with -15%, 5%, 20%, -10%, 0%; class 3 grows nothing with +20% on everything.
inline std::vector<ClassDef> FixtureClasses() {
  return {{}, {{1, 1, 1, 1, 1}, {10, 0, 0, 0, 0}}, {{2, 0, 1, 0, 0}, {-15, 5, 20, -10, 0}}, {{}, {20, 20, 20, 20, 20}}};
}

// Slot k of character c holds class 1 + (c + k) % 3, so slot 0 is the starting class.
inline std::vector<std::array<int, 6>> FixtureClassSlots() {
  std::vector<std::array<int, 6>> slots;
  for (int c = 0; c < 8; ++c) {
    std::array<int, 6> s;
    for (int k = 0; k < 6; ++k) s[k] = 1 + (c + k) % 3;
    slots.push_back(s);
  }
  return slots;
}

struct CharacterFiles {
  std::vector<CharDef> characters;
  std::vector<ClassDef> classes = FixtureClasses();
  std::vector<std::array<int, 6>> classSlots = FixtureClassSlots();
  std::vector<TechDef> techniques = {TechDef{}, TechDef{}};
  std::vector<std::vector<LearnDef>> spells;
  uint32_t spellEntries = 0;
  std::vector<std::vector<LearnDef>> techs;
  uint32_t techEntries = 0;

  CharacterFiles() {
    for (int c = 0; c < 8; ++c) characters.push_back(FixtureCharacter(c));
  }
  void Write(const TempGameFolder& folder) const {
    folder.Write("DAT/Char.dat", CharFile(characters));
    folder.Write("DAT/Class.dat", ClassFile(classes));
    folder.Write("DAT/ClssChng.dat", ClassSlotFile(classSlots));
    folder.Write("DAT/Tech.dat", TechFile(techniques));
    folder.Write("DAT/MgcLarn.dat", LearnFile(spells, spellEntries));
    folder.Write("DAT/TechLarn.dat", LearnFile(techs, techEntries));
  }
};

// Every table this module and its neighbours keep, back to zero.
inline void ResetGameState() {
  std::memset(CharacterTable, 0, sizeof CharacterTable);
  std::memset(Monsters, 0, sizeof Monsters);
  std::memset(SprAnimes, 0, sizeof SprAnimes);
  for (MonsterKindSlot& k : MonsterKindSlots) k.number = 0;
  ClearParty();
  NewMemberMask = 0;
  NewMemberStep = 0;
  TacticalScene = 0;
  EventBattleFlag = 0;
  DungeonView = {};
  ClearShadowTables();
}

class CharacterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    platform::SeedRandom(1);
  }
  void Load() {
    files.Write(folder);
    LoadCharacterData();
  }

  TempGameFolder folder;
  CharacterFiles files;
};

}  // namespace kt::test
