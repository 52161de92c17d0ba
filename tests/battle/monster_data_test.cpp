// The monster tables, the kind slots and their animations.
#include <cstring>

#include "tests/battle/monster_fixture.h"

namespace kt {
namespace {

using test::Bytes;
using test::MonsterKindDef;

// The tests write data files with WriteData or folder.Write, then run a loader and look at the
// global tables or the lookup functions over them. The write has to come before the load, since a
// table only changes when its loader runs.
class MonsterData_ : public test::MonsterFixture {};

MonsterKindDef Kind(const char* name, int hp) {
  MonsterKindDef k;
  k.name = name;
  k.stats.level = 1;
  k.stats.hp = k.stats.maxHp = hp;
  k.stats.strength = hp / 2;
  k.growthRow = 1;
  return k;
}

// Kind number i sits at index i - 1 and has 10 * i hit points, so a loaded record shows which kind
// it came from: a maxHp of 120 can only be kind 12.
std::vector<MonsterKindDef> Kinds(int n) {
  std::vector<MonsterKindDef> kinds;
  for (int i = 1; i <= n; ++i) kinds.push_back(Kind(("kind" + std::to_string(i)).c_str(), 10 * i));
  return kinds;
}

TEST_F(MonsterData_, EachTableKeepsItsCountWithinTheTableAndTheRecordsTheFileHolds) {
  using test::MonsterActionFile;
  struct Case {
    const char* what;
    Bytes file;
    uint32_t count;
  };
  std::vector<int> many(200, 1);
  Bytes shortCount = MonsterActionFile({1, 2});
  shortCount.resize(2);
  Bytes cut = MonsterActionFile({1, 2, 3});
  cut.resize(cut.size() - 1);  // the third record not whole
  // The stored count is the smallest of three: the count the file declares, the whole records that
  // follow it, and the table's 172. Declaring 9 with two records gives 2; declaring 100000 with
  // 200 records gives 172.
  const Case cases[] = {
      {"three records", MonsterActionFile({1, 2, 3}), 3},
      {"a count past the file", MonsterActionFile({1, 2}, 9), 2},
      {"a count past the table", MonsterActionFile(many, 100000), 172},
      {"a cut record", cut, 2},
      {"no whole count", shortCount, 0},
      {"an empty table", MonsterActionFile({}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("DAT/MnstrAct.dat", c.file);
    // A return of 1 means the file had content, not that it held records: the two-byte file and
    // the empty table return 1 as well.
    ASSERT_EQ(LoadMonsterActions(), 1);
    EXPECT_EQ(MonsterActionCount, c.count);
  }
  // One record more than the table holds, and a declared count higher still, so the cap of 300
  // decides.
  folder.Write("DAT/mnstr2.dat", test::MonsterPlacementFile(std::vector<test::MonsterPlacementDef>(301), 400));
  ASSERT_EQ(LoadMonsterPlacements(), 1);
  EXPECT_EQ(MonsterPlacementCount, 300u);
  folder.Write("DAT/MnstTech.dat", test::MonsterTechFile(std::vector<test::MonsterTechDef>(90), 90));
  ASSERT_EQ(LoadMonsterTechs(), 1);
  EXPECT_EQ(MonsterTechCount, 89u);
}

TEST_F(MonsterData_, AMissingTableStaysAsItWas) {
  folder.Write("DAT/MnstrAct.dat", test::MonsterActionFile({3, 1}));
  folder.Write("DAT/MnstTech.dat", test::MonsterTechFile({{"claw", 4, 0, 0, 0, 1, 3, 0}}));
  InitMonsters();
  ASSERT_EQ(MonsterActionCount, 2u);
  folder.Write("DAT/MnstrAct.dat", Bytes{});  // an empty file reads as none
  // The failed load returns 0 and leaves count and records alone, so both earlier categories can
  // still be looked up.
  EXPECT_EQ(LoadMonsterActions(), 0);
  EXPECT_EQ(MonsterActionCount, 2u);
  EXPECT_EQ(GetMonsterActionCategory(1), 3);
  EXPECT_EQ(GetMonsterActionCategory(2), 1);
  EXPECT_EQ(LoadMonsterPlacements(), 0);  // never written
  EXPECT_EQ(MonsterPlacementCount, 0u);
}

TEST_F(MonsterData_, ActionsAndTechniquesAreLookedUpOnlyAmongTheRecordsRead) {
  std::vector<int> categories(172, 1);
  categories[146] = 2;  // action 147
  std::vector<test::MonsterTechDef> techs(89);
  techs[3] = {"arrow", 4, 0, 0, 0, 1, 3, 0};
  // Technique numbers start at 40, so index 88 is technique 128, the last of the 89; 39 and 129
  // fall just outside.
  techs[88].range = 7;
  folder.Write("DAT/MnstrAct.dat", test::MonsterActionFile(categories));
  folder.Write("DAT/MnstTech.dat", test::MonsterTechFile(techs));
  InitMonsters();
  EXPECT_EQ(GetMonsterActionCategory(147), 2);
  EXPECT_EQ(GetMonsterActionCategory(172), 1);
  for (int n : {0, -1, 173, 9999}) EXPECT_EQ(GetMonsterActionCategory(n), 0) << n;
  ASSERT_NE(GetMonsterTechRecord(43), nullptr);
  EXPECT_EQ(GetMonsterTechRecord(43)->range, 4);
  EXPECT_EQ(GetMonsterTechRecord(43)->aiKind, 3);
  ASSERT_NE(GetMonsterTechRecord(128), nullptr);
  EXPECT_EQ(GetMonsterTechRecord(128)->range, 7);
  for (int n : {39, 129, 130, -40}) EXPECT_EQ(GetMonsterTechRecord(n), nullptr) << n;
  // Three records read: 43 is the fourth.
  folder.Write("DAT/MnstTech.dat", test::MonsterTechFile(std::vector<test::MonsterTechDef>(3)));
  // Technique 43 was found a moment ago; after this shorter load the lookup must follow the new
  // count, not the size of the table.
  LoadMonsterTechs();
  EXPECT_NE(GetMonsterTechRecord(42), nullptr);
  EXPECT_EQ(GetMonsterTechRecord(43), nullptr);
}

TEST_F(MonsterData_, APlacementLoadsItsKindsIntoTheirSlotsAndLeavesTheOthersEmpty) {
  // Two records carry the key 3, 2. The first one wins: slot 0 ends up with kind 12, not the 1 of
  // the later record.
  placements = {{0, 1, {1, 0, 0, 0, 0}, {}}, {3, 2, {12, 0, 7, 0, 0}, {4, 0, 2, 0, 0}}, {3, 2, {1, 1, 1, 1, 1}, {}}};
  WriteData(Kinds(12), {7, 12});
  InitMonsters();
  LoadFloorMonsterSet(3, 2);
  EXPECT_EQ(GetKindMonsterNo(0), 12);
  EXPECT_EQ(GetKindMonsterNo(2), 7);
  // An empty slot may hold 0 or a negative number, hence the comparison with <= 0.
  for (int k : {1, 3, 4}) EXPECT_LE(GetKindMonsterNo(k), 0) << k;
  EXPECT_EQ(FindKindSlot(7), 2);
  EXPECT_EQ(FindKindSlot(12), 0);
  // "mnst0110.msa" in body slot 6, "mnst0060.msa" in 10 (the fixture gives number n n % 3 extras)
  EXPECT_EQ(SPR_GetAnimeCount(6), 33 + 12 % 3);
  // Kind slot k keeps its body animations in slot 6 + 2k and starts its graphics at 1152 + 512k,
  // so slot 2 gives 10 and 2176. The next free graphic is one further because the body uses one
  // picture.
  EXPECT_EQ(SPR_GetAnimeCount(10), 33 + 7 % 3);
  EXPECT_EQ(SPR_GetAnimeCount(8), 0);
  EXPECT_EQ(Animes[6].firstGraphic, 1152);
  EXPECT_EQ(Animes[10].firstGraphic, 1152 + 1024);
  EXPECT_EQ(MonsterKindNextGraphic[2], 1152 + 1024 + 1);
  EXPECT_EQ(KindMonsterData[0].stats.maxHp, 120);
  EXPECT_STREQ(KindMonsterData[2].name, "kind7");
  // a floor without a record loads nothing
  LoadFloorMonsterSet(3, 3);
  EXPECT_EQ(GetKindMonsterNo(0), 12);
  FreeMonsters();
  EXPECT_EQ(SPR_GetAnimeCount(6), 0);
  EXPECT_EQ(GetKindMonsterNo(0), -1);
}

TEST_F(MonsterData_, FindKindSlotFindsTheLastSlot) {
  WriteData(Kinds(5), {5});
  LoadKinds({0, 0, 0, 0, 5});
  EXPECT_EQ(FindKindSlot(5), 4);
  // Kind 4 is in the data file but was not loaded, and only loaded slots are searched.
  EXPECT_EQ(FindKindSlot(4), -1);
}

TEST_F(MonsterData_, KindRecordsAreReadByNumberAndARecordTheFileCutsIsZeroed) {
  std::vector<MonsterKindDef> kinds = Kinds(3);
  kinds[1].aiType = 5;
  kinds[1].actions = {1, 0, 0, 0};
  Bytes file = test::MonsterKindFile(kinds);
  // Three kinds make four records, because number 0 also has one. Record n therefore starts at 4 +
  // 92n, which puts kind 2 at byte 188.
  ASSERT_EQ(file.size(), 4u + 4 * 92);
  WriteData(kinds, {});
  folder.Write("DAT/mnstr.dat", file);
  const int32_t numbers[5] = {2, 0, 0, 0, 0};
  ReadMonsterData(numbers);
  EXPECT_EQ(std::memcmp(&KindMonsterData[0], file.data() + 188, 92), 0);
  EXPECT_EQ(KindMonsterData[0].aiType, 5);
  // the file cut inside record 3: slot 1 is zeroed, slot 0 read again
  file.resize(4 + 3 * 92 + 40);
  folder.Write("DAT/mnstr.dat", file);
  // Stale values are planted in slots 1 and 4 so that zeroing shows. Record 3 has only 40 of its
  // 92 bytes left, and record 40 would start far past the end of the file.
  KindMonsterData[1].aiType = 9;
  const int32_t more[5] = {2, 3, 0, 0, 40};
  KindMonsterData[4].race = 3;
  ReadMonsterData(more);
  EXPECT_EQ(KindMonsterData[0].aiType, 5);
  EXPECT_EQ(KindMonsterData[1].aiType, 0);
  EXPECT_EQ(KindMonsterData[1].stats.maxHp, 0);
  EXPECT_EQ(KindMonsterData[4].race, 0);
  // a missing file keeps the records as they are
  std::remove((folder.path() + "/DAT/mnstr.dat").c_str());
  const int32_t other[5] = {1, 0, 0, 0, 0};
  // Kind 1 is requested for slot 0, yet the aiType of 5 from kind 2 must survive.
  ReadMonsterData(other);
  EXPECT_EQ(KindMonsterData[0].aiType, 5);
}

TEST_F(MonsterData_, AnActionVariantLoadedTwiceLoadsOnce) {
  WriteData(Kinds(2), {2}, {2});
  LoadKinds({0, 2});
  Monsters[3] = {};
  Monsters[3].active = 1;
  Monsters[3].kindSlot = 1;
  // The variant goes to animation slot 7 + 2k, here 9, next to the body's 8. Its graphics start at
  // MonsterKindNextGraphic, which loading it does not advance.
  LoadMonsterParts(3, 1);
  EXPECT_EQ(SPR_GetAnimeCount(9), 16);
  EXPECT_EQ(Animes[9].firstGraphic, MonsterKindNextGraphic[1]);
  EXPECT_EQ(MonsterKindSlots[1].variant, 1);
  // The file gone: a second request of the same variant keeps what is loaded.
  folder.Write("grpdata.pac", test::PackWriter().Build());
  LoadMonsterParts(3, 1);
  EXPECT_EQ(SPR_GetAnimeCount(9), 16);
  // Another variant is loaded (and here missing: the slot is empty, the variant recorded).
  LoadMonsterParts(3, 2);
  EXPECT_EQ(SPR_GetAnimeCount(9), 0);
  EXPECT_EQ(MonsterKindSlots[1].variant, 2);
  // An empty kind slot and a kind slot out of range load nothing.
  Monsters[3].kindSlot = 0;
  LoadMonsterParts(3, 1);
  EXPECT_EQ(SPR_GetAnimeCount(7), 0);
  Monsters[3].kindSlot = 7;
  LoadMonsterParts(3, 1);
  Monsters[3] = {};
}

TEST_F(MonsterData_, TheBossBattleLastsWhileSlotZeroHoldsMonster138) {
  WriteData(Kinds(138), {138});
  EXPECT_EQ(IsBossBattle(), 0);
  LoadKinds({0, 138});
  // Monster 138 in slot 1 does not count; only slot 0 is looked at.
  EXPECT_EQ(IsBossBattle(), 0);
  LoadKinds({138});
  EXPECT_EQ(IsBossBattle(), 1);
  EXPECT_EQ(IsBossBattle(), 1);
  FreeMonsters();
  EXPECT_EQ(IsBossBattle(), 0);
}

TEST_F(MonsterData_, AMissingBodyFileIsReportedAndItsKindRegistersWithoutPictures) {
  WriteData(Kinds(3), {1});
  LoadKinds({3, 1});
  EXPECT_EQ(GetKindMonsterNo(0), 3);
  EXPECT_EQ(SPR_GetAnimeCount(6), 0);
  // With no body loaded, the next graphic stays at the slot's base instead of moving past a
  // picture.
  EXPECT_EQ(MonsterKindNextGraphic[0], 1152);
  const int m = RegisterMonsterAt(0, 1, 40, 40, 0);
  ASSERT_GE(m, 0);
  UpdateMonsterSprites();
  UpdateMonsterSprites();
  EXPECT_EQ(Monsters[m].stats.maxHp, 30);
}

TEST_F(MonsterData_, InitMonstersEmptiesTheSlotsAndClearsThePlans) {
  WriteData(Kinds(2), {1});
  LoadKinds({1});
  MonsterPlan[5].action = 8;
  Monsters[5].active = 1;
  InitMonsters();
  // InitMonsters leaves 0 in an emptied slot, where FreeMonsters leaves -1; both mean empty.
  EXPECT_EQ(GetKindMonsterNo(0), 0);
  EXPECT_EQ(MonsterKindSlots[0].variant, -1);
  EXPECT_EQ(Monsters[5].active, 0u);
  EXPECT_EQ(MonsterPlan[5].action, -1);
  EXPECT_EQ(MonsterPlan[5].marker, 255);
  EXPECT_EQ(MonsterPlan[5].target, -1);
  EXPECT_EQ(MonsterActionCount, 3u);
  EXPECT_EQ(MonsterTechCount, 1u);
  // Plans are indexed 0 to 31, so these are the first numbers outside on either side.
  ClearMonsterPlan(32);  // outside: nothing
  ClearMonsterPlan(-1);
}

}  // namespace
}  // namespace kt
