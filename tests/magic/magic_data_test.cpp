// The spell and attribute-change tables, the affinities and the magic damage formula.
#include "magic/magic_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "game/characters.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "game/party.h"
#include "game/status.h"
#include "magic/magic_cast.h"
#include "platform/system.h"
#include "tests/support/table_writer.h"
#include "tests/support/temp_folder.h"

namespace kt {
namespace {

using test::MagicDef;

// Fills in the name alone and leaves the other fields at the defaults of MagicDef.
MagicDef Named(const char* name) {
  MagicDef m;
  m.name = name;
  return m;
}

// Character 0 in roster slot 0 (magic 200) and character 1 in roster slot 1 face monster 0 of
// kind slot 0 (magic 300). The affinities spread over the six groups on both sides.
class MagicData : public ::testing::Test {
 protected:
  // The tables are global, so they are emptied before anything is filled in. Mode 7 is not the
  // field mode 4, under which learned spells are counted differently.
  void SetUp() override {
    SetGameMode(7);
    Reset();
    for (int c = 0; c < 2; ++c) {
      Roster[c] = {1, static_cast<uint32_t>(c), -1};
      CharacterRecord& r = CharacterTable[c];
      r.present = 1;
      r.stats.magic = 200;
      r.stats.sp = 10;
      r.stats.maxSp = 100;
      r.stats.hp = r.stats.maxHp = 100;
      // -1 marks an empty slot, so no worn item resists a hit unless a test puts one on.
      for (int16_t& e : r.equipment) e = -1;
    }
    const int16_t party[6] = {8000, 6000, 5000, 4000, 2000, 0};
    std::memcpy(CharacterTable[0].elements, party, sizeof party);
    std::memcpy(CharacterTable[1].elements, party, sizeof party);
    // Bytes 78-83: groups 0, 1, 4, 3, 2, 5 read 1, 2, 3, 4, 5, 6, i.e. 0, 2000, 8000, 6000,
    // 4000, 10000 for groups 0-5.
    const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(KindMonsterData[0].affinity, bytes, 6);
    MonsterKindSlots[0].number = 1;
    Monsters[0].active = 1;
    Monsters[0].kindSlot = 0;
    Monsters[0].stats.magic = 300;
    // Spell i costs 10 + i for the first six spells, so a wrong spell's cost shows up as a wrong
    // number.
    for (int i = 0; i < 6; ++i) MagicTable[i].spCost = static_cast<int16_t>(10 + i);
    MagicCount = 38;
  }
  void TearDown() override {
    Reset();
    SetGameMode(0);
  }
  // Runs before and after each test, since the tables, the roster and the cast record are shared
  // by the whole program.
  static void Reset() {
    for (CharacterRecord& r : CharacterTable) r = {};
    ClearParty();
    for (MonsterRecord& m : Monsters) m = {};
    for (MonsterData& d : KindMonsterData) d = {};
    for (auto& k : MonsterKindSlots) k.number = 0;
    for (MagicRecord& s : MagicTable) s = {};
    for (MgcAttrRecord& a : MgcAttrTable) a = {};
    MagicCount = MgcAttrCount = 0;
    for (ItemRecord& i : ItemTable) i = {};
    ItemCount = 0;
    for (auto& row : MagicLearnTable)
      for (LearnEntry& e : row) e = {};
    ResetMagicCast();
    // An empty script and a null log stop a test from handing its scripted draws, or a pointer to
    // its local vector, to the next one.
    platform::ScriptRandomMod({});
    platform::SetRandomModLog(nullptr);
  }

  // One damage call with a scripted spread draw; the draw's n is B.
  static int Hit(int side, int caster, int spell, int target, int draw, int* b = nullptr) {
    // The generator keeps a pointer to this local vector, so the log has to be detached before the
    // function returns.
    std::vector<int> log;
    platform::SetRandomModLog(&log);
    platform::ScriptRandomMod({draw});
    const int x = CalcMagicDamage(side, caster, spell, target);
    platform::SetRandomModLog(nullptr);
    platform::ScriptRandomMod({});
    EXPECT_EQ(log.size(), 1u) << "one draw per call";
    // -1 stands for no draw, which no real base can equal.
    if (b) *b = log.empty() ? -1 : log.front();
    return x;
  }
  // The base is never returned by the damage call. It is read from the modulus of the logged draw,
  // and the damage itself is ignored.
  static int BaseOf(int side, int caster, int spell, int target) {
    int b = 0;
    Hit(side, caster, spell, target, 0, &b);
    return b;
  }

  test::TempGameFolder folder;
};

// Rows by element group, computed by hand: R = (Ac - At) / 200 + 100, B = P x R / D,
// X = B + (r mod B) / 4 - B / 8 for r mod B = 0 and B - 1.
struct Expect {
  // r is the percentage from the affinities, b the base, and low and high the damage at draws 0
  // and b - 1. For group 0 on side 0, b is 200 x 140 / 300 = 93; low is 93 - 11 = 82 and high is
  // 93 + 23 - 11 = 105, each division dropping its fraction.
  int r, b, low, high;
};
// Side 0: character 0 (P 200) on monster 0, D 300.
constexpr Expect kSide0[7] = {
    {140, 93, 82, 105},  // group 0: 8000 - 0
    {120, 80, 70, 89},   // group 1: 6000 - 2000
    {85, 56, 49, 62},    // group 2: 5000 - 8000
    {90, 60, 53, 67},    // group 3: 4000 - 6000
    {90, 60, 53, 67},    // group 4: 2000 - 4000
    {50, 33, 29, 37},    // group 5: 0 - 10000
    {110, 73, 64, 82},   // spells 18 and up: 0 - (-2000)
};
// Side 1: monster 0 (P 300) on roster slot 0, D 500.
constexpr Expect kSide1[7] = {
    {60, 36, 32, 40},    // group 0: 0 - 8000
    {80, 48, 42, 53},    // group 1: 2000 - 6000
    {115, 69, 61, 78},   // group 2: 8000 - 5000
    {110, 66, 58, 74},   // group 3: 6000 - 4000
    {110, 66, 58, 74},   // group 4: 4000 - 2000
    {150, 90, 79, 101},  // group 5: 10000 - 0
    {90, 54, 48, 61},    // spells 18 and up: -2000 - 0
};

// Three spells in a row share an element group, so spell 7 uses row 2. Spells from 18 on have no
// group and share row 6.
TEST_F(MagicData, EverySpellOfTheTableOnBothSidesWithTheLowestAndHighestSpread) {
  for (int spell = 0; spell < 38; ++spell) {
    const int row = spell < kElementGroupSpells ? spell / 3 : 6;
    for (int side : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "spell " << spell << " side " << side);
      const Expect& e = side == 0 ? kSide0[row] : kSide1[row];
      const int p = side == 0 ? 200 : 300, d = side == 0 ? 300 : 500;
      // Checks the hand-made row against its own formula first, so that a slip in the table is not
      // taken for a fault in the damage code.
      ASSERT_EQ(p * e.r / d, e.b);
      int b = 0;
      EXPECT_EQ(Hit(side, 0, spell, 0, 0, &b), e.low);
      EXPECT_EQ(b, e.b);
      // The draw is a remainder modulo the base, so b - 1 is the largest possible and gives the
      // highest damage.
      EXPECT_EQ(Hit(side, 0, spell, 0, e.b - 1), e.high);
    }
  }
}

// The affinity of 5000 against 0 gives 5000 / 200 + 100 = 125 percent, and 200 x 125 / 300 is 83.
// The spread takes off 83 / 8 = 10 and adds up to 82 / 4 = 20, hence 73 to 93.
TEST_F(MagicData, ThePartsExampleSpreadsFrom73To93) {
  CharacterTable[0].elements[0] = 5000;
  EXPECT_EQ(BaseOf(0, 0, 0, 0), 83);
  EXPECT_EQ(Hit(0, 0, 0, 0, 0), 73);
  EXPECT_EQ(Hit(0, 0, 0, 0, 82), 93);
}

// The base is raised to 1 before the draw, as the logged modulus shows. That keeps the modulus
// from being 0 and the damage from vanishing.
TEST_F(MagicData, NoPowerStillDealsOne) {
  CharacterTable[0].stats.magic = 0;
  int b = 0;
  EXPECT_EQ(Hit(0, 0, 18, 0, 0, &b), 1);
  EXPECT_EQ(b, 1);
}

// Spell 18 belongs to no group, so the plain case is 0 against -2000, or 110 percent. Each row
// then changes either the power or one affinity, and its expected base shows which factor moved.
TEST_F(MagicData, StatusesOfTheCasterAndOfCharacterZeroChangeThePowerAndTheAffinities) {
  struct Case {
    const char* what;
    int who, index, id, value, extra;
    int b;
  } cases[] = {
      {"status 4 at 0x10: 80 percent power", kWhoCharacter, 0, 4, 1, 0, 160 * 110 / 300},
      {"status 4 at 5: 120 percent power", kWhoCharacter, 0, 4, 0, 5, 240 * 110 / 300},
      {"207 on the caster halves its power", kWhoCharacter, 0, 207, 1, 0, 100 * 110 / 300},
      {"207 on the target: -2000 becomes -1000", kWhoMonster, 0, 207, 1, 0, 200 * 105 / 300},
      {"32 on character 0 halves both affinities", kWhoCharacter, 0, 32, 1, 0, 200 * 105 / 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Statuses are cleared for each case, or a halving from one row would carry into the next.
    for (MonsterRecord& m : Monsters) m.status = {};
    CharacterTable[0].status = {};
    SetStatus(c.who, c.index, c.id, c.value, c.extra);
    EXPECT_EQ(BaseOf(0, 0, 18, 0), c.b);
  }
  // Both: the halved -2000 is halved again.
  SetStatus(kWhoMonster, 0, 207, 1, 0);
  // Status 32 is still set from the last case. The target's -2000 becomes -1000 and then -500; 500
  // / 200 drops to 2, which gives 102 percent and a base of 68.
  EXPECT_EQ(BaseOf(0, 0, 18, 0), 200 * 102 / 300);
}

// The halving comes after the spread: 64 becomes 32. With no power the damage is 1, whose half
// would be 0, so it is held at 1.
TEST_F(MagicData, Status31OnCharacterZeroHalvesOnlyPartyCastersAndNeverBelowOne) {
  SetStatus(kWhoCharacter, 0, 31, 0, 3);
  EXPECT_EQ(Hit(0, 0, 18, 0, 0), 64 / 2);
  EXPECT_EQ(Hit(2, 0, 18, 1, 0), (50 - 6) / 2);  // member on member: R 100, D 400
  EXPECT_EQ(Hit(1, 0, 18, 0, 0), 48);             // a monster caster is not affected
  CharacterTable[0].stats.magic = 0;
  EXPECT_EQ(Hit(0, 0, 18, 0, 0), 1);
  EXPECT_EQ(Hit(2, 0, 18, 1, 0), 1);
}

// A stance is a set of bits. Bit 1 on the caster doubles the hit from 64 to 128, and bit 2 on the
// target brings it to 0, whichever side the target is on.
TEST_F(MagicData, StancesDoubleTheCastersHitAndWardTheTarget) {
  SetStatus(kWhoCharacter, 0, kStatusStance, 1, 1);  // bit 1
  EXPECT_EQ(Hit(0, 0, 18, 0, 0), 128);
  // The value -1 replaces the whole set with the last argument, here 0, so bit 1 is gone before
  // bit 0 is tried.
  SetStatus(kWhoCharacter, 0, kStatusStance, -1, 0);
  SetStatus(kWhoCharacter, 0, kStatusStance, 0, 1);  // bit 0 gives nothing here
  EXPECT_EQ(Hit(0, 0, 18, 0, 0), 64);
  SetStatus(kWhoMonster, 0, kStatusStance, 2, 1);  // bit 2 on the target
  EXPECT_EQ(Hit(0, 0, 18, 0, 0), 0);
  SetStatus(kWhoCharacter, 0, kStatusStance, 2, 1);
  EXPECT_EQ(Hit(1, 0, 18, 0, 0), 0);
}

// The two resistances add up: 30 and 20 take half of 48 and leave 24. 80 and 40 make 120, which is
// held to 100, so the damage stops at 0 and cannot turn negative.
TEST_F(MagicData, TheArmourAndTheAccessoryResistHeldTo100Percent) {
  // The count must exceed 445 for both item numbers used here to lie inside the table.
  ItemCount = 500;
  const struct {
    int armour, accessory, x;
  } cases[] = {{30, 20, 48 * 50 / 100}, {80, 40, 0}, {0, 0, 48}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.armour + c.accessory);
    ItemTable[416].magicResistance = static_cast<uint16_t>(c.armour);
    ItemTable[445].magicResistance = static_cast<uint16_t>(c.accessory);
    CharacterTable[0].equipment[kArmourSlot] = 416;
    CharacterTable[0].equipment[kAccessorySlot] = 445;
    EXPECT_EQ(Hit(1, 0, 18, 0, 0), c.x);
    // The same armour also protects against another member: the lowest hit of 44 with 50 percent
    // resisted leaves 22.
    EXPECT_EQ(Hit(2, 1, 18, 0, 0), c.armour + c.accessory >= 100 ? 0 : 44 * (100 - c.armour - c.accessory) / 100);
  }
  // A monster target wears nothing.
  EXPECT_EQ(Hit(0, 0, 18, 0, 0), 64);
}

// The cost returned is that of the spell in MagicCast, not of the spell passed to the damage call,
// which is 18 throughout. Spell 5 brings 10 SP to 25, even when the hit is warded to 0. Spell 0
// returns nothing, although it costs 10.
TEST_F(MagicData, AMemberUnderStatus13RegainsTheCostOfTheSpellBeingCast) {
  SetStatus(kWhoCharacter, 0, 13, 3, 0);
  const struct {
    const char* what;
    int active, spell, stance;
    int sp;
  } cases[] = {
      {"spell 5", 1, 5, 0, 10 + 15},
      {"spell 0", 1, 0, 0, 10},
      {"a hit of 0", 1, 5, 4, 10 + 15},
      {"no cast", 0, 5, 0, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CharacterTable[0].stats.sp = 10;
    // With -1 the last argument becomes the whole stance: 4 is bit 2, the ward, and 0 removes it
    // again for the next case.
    SetStatus(kWhoCharacter, 0, kStatusStance, -1, c.stance);
    MagicCast.active = static_cast<uint8_t>(c.active);
    MagicCast.spell = static_cast<uint8_t>(c.spell);
    const int x = Hit(1, 0, 18, 0, 0);
    EXPECT_EQ(x, c.stance ? 0 : 48);  // the damage is unchanged
    EXPECT_EQ(CharacterTable[0].stats.sp, c.sp);
  }
}

// The flag separates techniques from spells of the same number. Flagged 112 has a power of 300 and
// a base of 110, while plain 112 uses the caster's 200 and gives 73. Flagged 4 falls into group 1,
// just as spell 4 does.
TEST_F(MagicData, TechniquesUseTheLowBitsAsTheElementAndTechnique112ItsPower) {
  EXPECT_EQ(BaseOf(0, 0, kTechMagicFlag | 112, 0), 300 * 110 / 300);
  EXPECT_EQ(BaseOf(0, 0, 112, 0), 200 * 110 / 300);  // without the flag no power
  EXPECT_EQ(BaseOf(0, 0, kTechMagicFlag | 4, 0), kSide0[1].b);
  // Two draws are scripted because each of the two calls takes one. Both are 5, so the order in
  // which the calls run does not matter.
  platform::ScriptRandomMod({5, 5});
  EXPECT_EQ(CalcTechMagicDamage(0, 0, 4, 0), CalcMagicDamage(0, 0, 4, 0));
  platform::ScriptRandomMod({});
}

// One log covers all five calls. It must stay empty, because a needless draw would shift the
// results of later ones.
TEST_F(MagicData, ASideOutsideTheFourDealsNothingAndDrawsNothing) {
  std::vector<int> log;
  platform::SetRandomModLog(&log);
  for (int side : {-1, 4, 7}) EXPECT_EQ(CalcMagicDamage(side, 0, 0, 0), 0);
  EXPECT_EQ(CalcMagicDamage(0, 5, 0, 0), 0);   // an unused roster slot
  EXPECT_EQ(CalcMagicDamage(1, 40, 0, 0), 0);  // no such monster
  platform::SetRandomModLog(nullptr);
  EXPECT_TRUE(log.empty());
}

TEST_F(MagicData, AMissingCasterOrTargetDealsNothingWithoutADraw) {
  // Roster slot 5 is unused; monster indices stop at 31. Each row beside the same call with both
  // units there, which draws once.
  const struct {
    int side, caster, target;
  } rows[] = {{0, 5, 0}, {0, 0, 32}, {0, -1, 0}, {0, 0, -1}, {1, 32, 0}, {1, 0, 5},
              {2, 5, 1}, {2, 0, 5},  {3, 40, 0}, {3, 0, 32}, {3, -1, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "side " << r.side << " caster " << r.caster << " target " << r.target);
    std::vector<int> log;
    platform::SetRandomModLog(&log);
    EXPECT_EQ(CalcMagicDamage(r.side, r.caster, 0, r.target), 0);
    EXPECT_TRUE(log.empty());
    // Sides 0 and 2 have a party caster, sides 1 and 2 a party target; side 3 is monster on
    // monster. The valid range of an index depends on this, since the roster holds two members
    // here.
    const bool partyCaster = r.side == 0 || r.side == 2, partyTarget = r.side == 1 || r.side == 2;
    const bool casterThere = r.caster >= 0 && r.caster < (partyCaster ? 2 : kMonsterCount);
    const bool targetThere = r.target >= 0 && r.target < (partyTarget ? 2 : kMonsterCount);
    // Just the missing unit is replaced by index 0, so the zero above must come from its absence
    // and not from the rest of the call.
    EXPECT_GE(CalcMagicDamage(r.side, casterThere ? r.caster : 0, 0, targetThere ? r.target : 0), 1);
    EXPECT_EQ(log.size(), 1u);
    platform::SetRandomModLog(nullptr);
  }
}

// The last argument is a spell, not a group: spell 3 reads group 1 and spell 7 group 2. Without a
// group a character reads 0 and a monster -2000, which status 207 halves.
TEST_F(MagicData, AffinitiesByUnitAndGroup) {
  EXPECT_EQ(GetElementAffinity(0, 0, 3), 6000);
  EXPECT_EQ(GetElementAffinity(0, 0, 18), 0);
  EXPECT_EQ(GetElementAffinity(1, 0, 7), 8000);
  EXPECT_EQ(GetElementAffinity(1, 0, 30), -2000);
  SetStatus(kWhoMonster, 0, 207, 1, 0);
  EXPECT_EQ(GetElementAffinity(1, 0, 30), -1000);
}

// Five times -3 takes 10 down to -5, held at 0, and five times 2 takes 9995 to 10005, held at
// 10000. The valid rows are 0 to 7, so -1 and 8 change nothing.
TEST_F(MagicData, TheAttributeChangeAddsFiveTimesItsDeltasClampedAndIgnoresRowsNotRead) {
  folder.Write("DAT/MgcAttr.dat", test::MgcAttrFile({{-3, 2, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}, {}, {}, {}, {}, {}, {}}));
  ASSERT_EQ(LoadMagicData(), 1);
  ASSERT_EQ(MgcAttrCount, 8u);
  int16_t* e = CharacterTable[0].elements;
  e[0] = 10;
  e[1] = 9995;
  ApplyMagicAttrChange(0, 0);
  EXPECT_EQ(e[0], 0);
  EXPECT_EQ(e[1], 10000);
  EXPECT_EQ(e[2], 5000);
  for (int row : {-1, 8}) {  // attribute numbers 0 and 9
    ApplyMagicAttrChange(0, row);
    EXPECT_EQ(e[2], 5000);
  }
  ApplyMagicAttrChange(0, 1);
  EXPECT_EQ(e[2], 5005);
  // No value is checked here: the call merely has to return for a roster slot without a character.
  ApplyMagicAttrChange(5, 1);  // no record
}

// The count kept is the smallest of what the header claims, what the file holds in whole records
// and the table's 64 places. The load answers 1 even for a damaged file.
TEST_F(MagicData, TheTablesReadTheirRecordsAndKeepWhatTheFileHoldsWhole) {
  std::vector<MagicDef> spells;
  // 70 records are more than the table's 64. The number i doubles as the SP cost, which tells the
  // records apart later.
  for (int i = 0; i < 70; ++i) spells.push_back({"spell", i, 1, 2, 3, "text"});
  struct Case {
    const char* what;
    test::Bytes file;
    uint32_t count;
  };
  test::Bytes cut = test::MagicFile({Named("a"), Named("b"), Named("c")});
  // Losing five bytes leaves the third record incomplete, so two are kept.
  cut.resize(cut.size() - 5);
  const Case cases[] = {
      {"70 records", test::MagicFile(spells), 64},
      {"a count of 70 over 3 records", test::MagicFile({Named("a"), Named("b"), Named("c")}, 70), 3},
      {"truncated", cut, 2},
      {"two bytes", {1, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("DAT/Magic.dat", c.file);
    EXPECT_EQ(LoadMagicData(), 1);
    EXPECT_EQ(GetMagicCount(), static_cast<int>(c.count));
  }
  // The last case left the table with a count of 0, so a full file is loaded again for the checks
  // of the fields.
  folder.Write("DAT/Magic.dat", test::MagicFile(spells, 70));
  folder.Write("DAT/MgcAttr.dat", test::MgcAttrFile(std::vector<std::array<int, 6>>(9), 9));
  ASSERT_EQ(LoadMagicData(), 1);
  EXPECT_EQ(MgcAttrCount, 8u);
  // Spell 63 is the last one kept. Spell 64 was in the file but not stored, so its cost reads as
  // 0.
  EXPECT_EQ(GetMagicMpCost(63), 63);
  EXPECT_EQ(GetMagicMpCost(64), 0);
  EXPECT_EQ(GetMagicRecord(5)->targetType, 3);
  EXPECT_EQ(GetMagicRecord(5)->spellClass, 2);
  EXPECT_EQ(MagicTable[5].attributeChange, 1);
  char name[18];
  GetMagicName(2, name);
  EXPECT_STREQ(name, "spell");
  EXPECT_STREQ(MagicTable[2].description, "text");
}

// The spell values set by hand survive, because a missing file does not clear its table, and the
// load still answers 1.
TEST_F(MagicData, AMissingFileLeavesItsTableAndTheOtherIsStillRead) {
  MagicTable[0].spCost = 7;
  MagicCount = 1;
  folder.Write("DAT/MgcAttr.dat", test::MgcAttrFile({{1, 2, 3, 4, 5, 6}}));
  EXPECT_EQ(LoadMagicData(), 1);
  EXPECT_EQ(GetMagicMpCost(0), 7);
  EXPECT_EQ(MgcAttrCount, 1u);
  EXPECT_EQ(MgcAttrTable[0].deltas[5], 6);
}

TEST_F(MagicData, ANameWithoutATerminatorIsCutTo17Bytes) {
  folder.Write("DAT/Magic.dat", test::MagicFile({Named("ABCDEFGHIJKLMNOPQRSTU")}));
  ASSERT_EQ(LoadMagicData(), 1);
  char name[24];
  // The filler shows whether a terminator is written: without one the comparison would run on into
  // the x characters.
  std::memset(name, 'x', sizeof name);
  GetMagicName(0, name);
  EXPECT_STREQ(name, "ABCDEFGHIJKLMNOPQ");
  GetMagicName(1, name);  // outside the table
  EXPECT_STREQ(name, "");
}

// The learned flag decides, so spell 2, which is merely learnable, does not count, and neither
// does entry 40 beyond the table. In mode 4 with the second argument set, spells 0 and 3 drop out
// by class and spell 1 remains.
TEST_F(MagicData, CountsTheLeadersLearnedSpellsAndOnTheFieldOnlyClassTwo) {
  FieldParty[0] = {1, 1, 1};
  MagicTable[0].spellClass = 1;
  MagicTable[1].spellClass = 2;
  MagicTable[2].spellClass = 2;
  MagicTable[3].spellClass = 3;
  for (int i : {0, 1, 3}) MagicLearnTable[1][i].flags = kLearned | kLearnable;
  MagicLearnTable[1][2].flags = kLearnable;
  MagicLearnTable[1][40].flags = kLearned;  // outside a table of 38
  // -1 asks for the leader, here character 1. In mode 7 the class is ignored although the second
  // argument is set.
  EXPECT_EQ(CountLearnedSpells(-1, 1), 3);
  SetGameMode(4);
  EXPECT_EQ(CountLearnedSpells(-1, 1), 1);
  EXPECT_EQ(CountLearnedSpells(-1, 0), 3);
  EXPECT_EQ(CountLearnedSpells(2, 0), 0);  // an empty slot
}

}  // namespace
}  // namespace kt
