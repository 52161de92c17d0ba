/*
 * Checks the numbers derived from a character's record and the calls that change it: capped
 * statistics, combat values, damage, healing, tension and equipment. StatsTest puts characters 0
 * to 4 into the roster and the first three into the field party at the matching slots, so one
 * number serves as character and as slot. Tests write straight into CharacterTable through R, make
 * a call and read the record back. EquipmentTest builds on that setup with its own item table,
 * since combat values add equipment and forge levels. Percentages are cut toward zero before they
 * are added, which the expected numbers rely on.
 */
#include "game/stats.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/sprite_anime.h"
#include "game/characters.h"
#include "game/items.h"
#include "game/party.h"
#include "game/status.h"
#include "tests/game/character_fixture.h"
#include "tests/support/item_writer.h"

namespace kt {
namespace {

// Characters 0-2 walk, 3 and 4 are in reserve, all at level 1; class 1 is +10% max HP, class 2
// -15%, 5%, 20%, -10%, 0%, class 3 +20% on everything.
class StatsTest : public test::CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    Load();
    for (int c = 0; c < 5; ++c) AddCharacter(c, 1);
    for (int r = 0; r < 3; ++r) ASSERT_EQ(JoinFieldParty(r), r);
  }
  static CharacterRecord& R(int c) { return CharacterTable[c]; }
};

TEST_F(StatsTest, DerivedStatisticsAddTheSignedClassPercentageAndCapAt999) {
  // classId counts from 0, so 2 is the class 3 of the comment above. 900 + 180 is 1080, capped at
  // 999.
  R(3).classId = 2;  // +20%
  R(3).stats.maxHp = 900;
  EXPECT_EQ(GetMaxHP(3), 999);
  R(3).classId = 1;  // -15%
  // 15% of 10 is 1.5, cut to 1, so 9 is left; cutting the result instead would give 8.
  R(3).stats.maxHp = 10;
  EXPECT_EQ(GetMaxHP(3), 9);
  EXPECT_EQ(GetMaxHPForClass(3, -1), 9) << "another class's value as the class will give it";
  EXPECT_EQ(GetMaxHPForClass(3, 2), 12);
  EXPECT_EQ(GetMaxHPForClass(3, 0), 11);
  R(3).stats.strength = 10;
  R(3).stats.durability = 15;
  R(3).stats.magic = 1200;
  EXPECT_EQ(GetStrength(3), 12);
  EXPECT_EQ(GetDurability(3), 14);  // 15 - 1
  EXPECT_EQ(GetDurabilityForClass(3, -1), 14);
  EXPECT_EQ(GetMagicPower(3), 999);
  EXPECT_EQ(GetMaxMP(3), 22);  // 21 + 5%
  // An absent character derives nothing, except for another class.
  R(3).present = 0;
  EXPECT_EQ(GetMaxHP(3), 0);
  EXPECT_EQ(GetStrength(3), 0);
  EXPECT_EQ(GetAttack(3), 0);
  // An absent character's strength of 10 still gives 12 through the ForClass call, where class -1
  // stands for its own.
  EXPECT_EQ(GetStrengthForClass(3, -1), 12);
  EXPECT_EQ(GetMaxHP(72), 0);
  EXPECT_EQ(GetMaxHPForClass(-1, -1), 0);
}

TEST_F(StatsTest, CombatValuesAddBonusAndPercentageAndStayInsideTheirRange) {
  struct Case {
    int strength, attackBonus, classId, attack;
  };
  const Case cases[] = {
      {10, 1, 0, 11},       // class 1 has no strength percentage
      {10, 5, 1, 18},       // 15 + 20%
      {-20, 2, 0, 0},       // negative becomes 0
      {1200, 0, 0, 999},    // capped
      {900, 0, 2, 999},
  };
  // 10 + 5 with 20% is 18, so the percentage covers the bonus too; 10 with 20% plus 5 would be 17.
  // For -20 + 2 the negative sum ends at 0.
  for (const Case& c : cases) {
    R(3).stats.strength = static_cast<int16_t>(c.strength);
    R(3).stats.attackBonus = static_cast<int16_t>(c.attackBonus);
    R(3).classId = static_cast<uint8_t>(c.classId);
    EXPECT_EQ(GetAttack(3), c.attack) << c.strength << " " << c.classId;
    EXPECT_EQ(GetAttackWith(3, -1, -1, -1), c.attack);
    // In the With calls -1 keeps the piece the character wears and -2 leaves the slot empty; the
    // two agree here because equipment adds nothing for character 3.
    EXPECT_EQ(GetAttackWith(3, -2, -5, 0), c.attack);
  }
  R(3).classId = 1;
  R(3).stats.durability = 20;
  R(3).stats.defenceBonus = 10;
  EXPECT_EQ(GetDefence(3), 27);  // 30 - 10%
  R(3).stats.magic = 7;
  R(3).stats.magicBonus = 3;
  EXPECT_EQ(GetMagic(3), 10);
  int forge = 0;
  EXPECT_EQ(GetEquipBonus(0, 0, &forge), 0);
  EXPECT_EQ(GetEquipBonus(1, -1, &forge), 0);
  EXPECT_EQ(forge, 0);
}

TEST_F(StatsTest, DamageOnAWalkingMemberHurtsItAndAtZeroLeavesItDying) {
  R(1).stats.hp = 30;
  R(1).stats.tension = 25;
  // A leftover animation mode and hit reaction, so that the checks below can see the hit clear
  // them.
  SPR_SetSpriteAnimeMode(1, 0x800);
  R(1).hitReaction = 7;
  // The answer is 1 while the member stands and 0 when the hit brings it to zero. An ordinary hit
  // costs 1 tension.
  EXPECT_EQ(DamageFieldMember(1, 10), 1);
  EXPECT_EQ(R(1).stats.hp, 20);
  EXPECT_EQ(R(1).action, kActionHurt);
  EXPECT_EQ(R(1).hitReaction, 0u);
  EXPECT_EQ(R(1).stats.tension, 24);
  EXPECT_EQ(SprAnimes[1].mode, 0);
  EXPECT_EQ(DamageFieldMember(1, 50), 0);
  EXPECT_EQ(R(1).stats.hp, 0);
  EXPECT_EQ(R(1).action, kActionDying);
  EXPECT_EQ(R(1).stats.tension, 4);  // -1, then -19
  R(1).stats.hp = 30;
  R(1).stats.tension = 5;
  EXPECT_EQ(DamageFieldMember(1, 50), 0);
  EXPECT_EQ(R(1).stats.tension, 0);
  // Nothing for no damage, a bad slot or an empty one.
  R(1).stats.hp = 30;
  R(1).action = 0;
  // Slot 1 is tried with no damage, slots 3 and -1 with 5. The answer 1 therefore means not
  // fallen, not that someone was hit.
  for (int slot : {1, 3, -1}) EXPECT_EQ(DamageFieldMember(slot, slot == 1 ? 0 : 5), 1);
  EXPECT_EQ(R(1).stats.hp, 30);
  EXPECT_EQ(R(1).action, 0);
  LeaveFieldParty(2);
  EXPECT_EQ(DamageFieldMember(2, 5), 1);
}

TEST_F(StatsTest, DamageOffTheFieldKnocksOutAtZero) {
  R(3).stats.hp = 20;
  R(3).stats.tension = 30;
  EXPECT_EQ(DamageRosterMember(3, 5), 1);
  EXPECT_EQ(R(3).stats.hp, 15);
  EXPECT_EQ(R(3).action, 0);
  // Off the field a hit costs no tension and sets no hurt action; only the fall takes 19, so 30
  // becomes 11 below.
  EXPECT_EQ(R(3).stats.tension, 30);
  EXPECT_EQ(DamageRosterMember(3, 50), 0);
  EXPECT_EQ(R(3).stats.hp, 0);
  EXPECT_EQ(R(3).action, kActionDown);
  EXPECT_EQ(GetStatus(kWhoCharacter, 3, kStatusKnockedOut), 1);
  EXPECT_EQ(R(3).stats.tension, 11);
  // A walking member of the roster is damaged as a field member.
  R(0).stats.hp = 4;
  EXPECT_EQ(DamageRosterMember(0, 9), 0);
  EXPECT_EQ(R(0).action, kActionDying);
  EXPECT_EQ(DamageRosterMember(6, 9), 1);
  EXPECT_EQ(DamageRosterMember(-1, 9), 1);
}

TEST_F(StatsTest, SpIsDrainedAndSpentOnlyWhenThereIsEnough) {
  R(0).stats.sp = 9;
  // Spending is all or nothing: 10 from 9 takes nothing. Draining below differs: 4 from 2 takes
  // the 2 and answers 0.
  EXPECT_EQ(SpendMP(0, 10), 0);
  EXPECT_EQ(R(0).stats.sp, 9);
  EXPECT_EQ(SpendMP(0, 9), 1);
  EXPECT_EQ(R(0).stats.sp, 0);
  EXPECT_EQ(SpendMP(0, 0), 1);
  R(0).present = 0;
  EXPECT_EQ(SpendMP(0, 0), 0);
  R(0).present = 1;

  R(1).stats.sp = 6;
  EXPECT_EQ(DrainFieldMemberMP(1, 4), 1);
  EXPECT_EQ(R(1).stats.sp, 2);
  EXPECT_EQ(DrainFieldMemberMP(1, 4), 0);
  EXPECT_EQ(R(1).stats.sp, 0);
  R(4).stats.sp = 3;
  EXPECT_EQ(DrainRosterMemberMP(4, 1), 1);
  EXPECT_EQ(DrainRosterMemberMP(4, 10), 0);
  EXPECT_EQ(R(4).stats.sp, 0);
  EXPECT_EQ(DrainRosterMemberMP(7, 1), 1);  // a free roster slot
}

TEST_F(StatsTest, HealingFillsUpToTheMaximumAndAnswersWhatItAdded) {
  const int max = GetMaxHP(1);
  R(1).stats.hp = static_cast<int16_t>(max - 5);
  EXPECT_EQ(HealCharacterHP(1, 3), 3);
  EXPECT_EQ(HealCharacterHP(1, 10), 2);
  EXPECT_EQ(R(1).stats.hp, max);
  R(1).stats.hp = 1;
  EXPECT_EQ(HealFieldMemberHP(1, 4), 4);
  EXPECT_EQ(R(1).stats.hp, 5);
  R(3).stats.sp = 0;
  EXPECT_EQ(HealCharacterMP(3, 100), GetMaxMP(3));
  R(2).stats.sp = 0;
  EXPECT_EQ(HealFieldMemberMP(2, 2), 2);
  // A dying character heals nothing; an absent one or an empty slot answers the amount.
  R(1).stats.hp = 0;
  R(1).action = kActionDying;
  // A dying character answers 0, yet an absent one below answers the full 10, so the answer alone
  // does not prove that anyone was healed.
  EXPECT_EQ(HealCharacterHP(1, 10), 0);
  EXPECT_EQ(HealCharacterMP(1, 10), 0);
  EXPECT_EQ(R(1).stats.hp, 0);
  EXPECT_EQ(HealCharacterHP(6, 10), 10);
  EXPECT_EQ(HealCharacterHP(99, 10), 10);
  LeaveFieldParty(2);
  EXPECT_EQ(HealFieldMemberHP(2, 7), 7);
  EXPECT_EQ(HealFieldMemberMP(-1, 7), 7);
}

TEST_F(StatsTest, ChangesOfHpAndSpGoThroughTheFieldForWalkersAndAreClampedOffIt) {
  R(3).stats.hp = 20;
  // Unlike DamageRosterMember, this change stops at 0 HP without knocking the character out.
  ChangeCharacterHP(3, -50);
  EXPECT_EQ(R(3).stats.hp, 0);
  EXPECT_EQ(R(3).action, 0);  // still standing
  ChangeCharacterHP(3, 10000);
  EXPECT_EQ(R(3).stats.hp, GetMaxHP(3));
  ChangeCharacterHP(3, INT_MIN);
  EXPECT_EQ(R(3).stats.hp, 0);
  R(3).stats.sp = 1;
  ChangeCharacterMP(3, 4);
  EXPECT_EQ(R(3).stats.sp, 5);
  ChangeCharacterMP(3, -9);
  EXPECT_EQ(R(3).stats.sp, 0);

  R(0).stats.hp = 10;
  ChangeCharacterHP(0, -3);
  EXPECT_EQ(R(0).stats.hp, 7);
  EXPECT_EQ(R(0).action, kActionHurt);
  R(0).action = 0;
  ChangeCharacterHP(0, 1000);
  EXPECT_EQ(R(0).stats.hp, GetMaxHP(0));
  // INT_MIN has no positive counterpart in an int, so turning this loss into an amount of damage
  // cannot be a plain negation. The walker must still end at 0 and dying.
  ChangeCharacterHP(0, INT_MIN);
  EXPECT_EQ(R(0).stats.hp, 0);
  EXPECT_EQ(R(0).action, kActionDying);
  ChangeCharacterHP(0, 5);  // no longer standing
  EXPECT_EQ(R(0).stats.hp, 0);
  R(1).stats.sp = 8;
  ChangeCharacterMP(1, -3);
  EXPECT_EQ(R(1).stats.sp, 5);

  // Only members of the roster change.
  R(6).present = 1;
  R(6).stats.hp = 3;
  ChangeCharacterHP(6, 5);
  EXPECT_EQ(R(6).stats.hp, 3);
}

TEST_F(StatsTest, TensionRisesByTwiceTheAmountWithinItsRange) {
  R(0).stats.tension = 195;
  // 195 + 2 * 5 would be 205; the cap is 200. LowerTension takes its amount once, not doubled.
  RaiseTension(0, 5);
  EXPECT_EQ(R(0).stats.tension, 200);
  R(0).stats.tension = 5;
  LowerTension(0, 19);
  EXPECT_EQ(R(0).stats.tension, 0);
  RaiseTension(0, -3);
  EXPECT_EQ(R(0).stats.tension, 0);

  for (int c = 0; c < 5; ++c) R(c).stats.tension = static_cast<uint8_t>(10 * c);
  R(6).stats.tension = 10;  // not in the roster
  RaiseTension(-1, 3);
  for (int c = 0; c < 5; ++c) EXPECT_EQ(R(c).stats.tension, 10 * c + 6) << c;
  EXPECT_EQ(R(6).stats.tension, 10);
  // The limit is compared first: 6 and 16 lie below 20 and gain 2, 26 stays.
  RaiseTensionBelow(-1, 20, 1);
  EXPECT_EQ(R(0).stats.tension, 8);
  EXPECT_EQ(R(1).stats.tension, 18);
  EXPECT_EQ(R(2).stats.tension, 26);
  LowerTension(-1, 20);
  EXPECT_EQ(R(0).stats.tension, 0);
  EXPECT_EQ(R(4).stats.tension, 26);

  R(2).stats.tension = 195;
  // Neither doubled nor capped: 195 + 10 is 205, above the 200 that RaiseTension keeps.
  AddTensionRaw(2, 10);
  EXPECT_EQ(R(2).stats.tension, 205);
}

TEST_F(StatsTest, EquippingRefusesWhatCannotBeEquipped) {
  const int16_t before[4] = {R(0).equipment[0], R(0).equipment[1], R(0).equipment[2], R(0).equipment[3]};
  for (int item : {0, -1, 3, 511, 600}) {
    EXPECT_EQ(CanEquipItem(0, item), 0) << item;
    EXPECT_EQ(EquipItem(0, item), 0) << item;
  }
  EXPECT_EQ(EquipItem(-5, 3), 0);
  EXPECT_EQ(EquipItem(80, 3), 0);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(R(0).equipment[k], before[k]);
}


// Items 1 (sword, type 6), 2 (axe, type 7), 3 (armour, 19), 4 (ring, 21), 5 (a herb, type 1),
// 6 (a sword only character 1 may hold), 7 (a missing item, price -1, type 6); 199 a forgeable
// sword and 239 a forgeable ring. Character 0 holds the sword, the armour and the ring.
class EquipmentTest : public StatsTest {
 protected:
  void SetUp() override {
    StatsTest::SetUp();
    std::vector<test::ItemRow> rows(240);
    auto item = [&](int id, uint32_t type, int attack, int defence, int magic, uint32_t mask = 0xFF) {
      test::ItemRow& r = rows[id];
      r.name = "물건";
      r.type = type;
      r.price = 10;
      r.attack = static_cast<int16_t>(attack);
      // Each item also carries half its attack as a second part, so an attack of 8 counts 12 in
      // all, and 1 counts 1 because 1 / 2 is 0.
      r.attack2 = static_cast<int16_t>(attack / 2);
      r.defence = static_cast<int16_t>(defence);
      r.magic = static_cast<int16_t>(magic);
      r.magic2 = 1;
      r.equipMask = mask;
    };
    item(1, 6, 8, 0, 0);
    item(2, 7, 20, 0, 0);
    item(3, 19, 2, 6, 0);
    item(4, 21, 0, 2, 3);
    item(5, 1, 50, 0, 0);
    // Mask 0x02 has only bit 1 set, the bit of character 1; the default 0xFF lets character 0 hold
    // the others.
    item(6, 6, 4, 0, 0, 0x02);
    item(7, 6, 30, 0, 0);
    rows[7].price = -1;
    item(199, 7, 10, 0, 0);
    item(239, 21, 1, 1, 1);
    folder.Write("DAT/item.dat", test::ItemTableFile(rows));
    ResetItems();
    for (ForgedItem& f : ForgedItemTable) f.level = 0;
    CharacterRecord& r = CharacterTable[0];
    r.equipment[kWeaponSlot] = 1;
    r.equipment[kArmourSlot] = 3;
    r.equipment[kAccessorySlot] = 4;
    r.stats.strength = 10;
    r.stats.attackBonus = 0;
    r.classId = 1;  // +20% strength, -10% durability
  }
  void TearDown() override {
    // The forge table is global, so levels set by a test must not reach the next one.
    for (ForgedItem& f : ForgedItemTable) f.level = 0;
  }
  static const int16_t* Equipment() { return CharacterTable[0].equipment; }
};

TEST_F(EquipmentTest, CombatValuesAddTheEquipmentAndTheForgeLevels) {
  // 12 from strength, then sword 8 + 4, armour 2 + 1.
  EXPECT_EQ(GetAttack(0), 12 + 12 + 3);
  // Axe 2 in place of the sword counts 20 + 10; -1 keeps armour 3 with its 2 + 1.
  EXPECT_EQ(GetAttackWith(0, 2, -1, -1), 12 + 30 + 3);
  EXPECT_EQ(GetAttackWith(0, -2, -2, -2), 12);
  EXPECT_EQ(GetAttackWith(0, 5, -2, -2), 12);   // a herb is no weapon
  EXPECT_EQ(GetAttackWith(0, 7, -2, -2), 12);   // a missing item counts nothing
  EXPECT_EQ(GetAttackWith(0, 500, -2, -2), 12);
  int forge = 0;
  // The first argument picks the value: 0 attack, 1 defence, 2 magic. Ring 4 gives 3 + 1 magic.
  EXPECT_EQ(GetEquipBonus(2, 4, &forge), 4);
  EXPECT_EQ(GetEquipBonus(3, 4, &forge), 0);
  EXPECT_EQ(forge, 0);

  ForgedItemTable[0].level = 3;  // item 199
  ForgedItemTable[1].level = 2;  // item 239
  EXPECT_EQ(GetAttackWith(0, 199, -2, -2), 12 + 15 + 3);
  EXPECT_EQ(GetAttackWith(0, 199, -2, 239), 12 + 15 + 3 + 1);  // the ring's level is no attack
  // 9 + 2 is 11, less 1.1 cut to 1 is 10; ring 239 adds 1 and its level 2, while the sword's level
  // stays out of defence.
  EXPECT_EQ(GetDefenceWith(0, 199, -2, 239), 10 + 1 + 2);  // durability 9 + 2 - 10%
  EXPECT_EQ(GetMagicWith(0, -2, -2, 239), 7 + 3 + 2 + 2);
  forge = 0;
  // The level comes back through forge, apart from the bonus, and only for the value the piece
  // counts toward.
  EXPECT_EQ(GetEquipBonus(1, 199, &forge), 0);
  EXPECT_EQ(forge, 0);
  EXPECT_EQ(GetEquipBonus(0, 199, &forge), 15);
  EXPECT_EQ(forge, 3);
}

TEST_F(EquipmentTest, EquippingOverAnotherPutsTheOldOneBackIntoTheBag) {
  AddItem(0, 2, 1, 0);
  EXPECT_EQ(CanEquipItem(0, 2), 1);
  EXPECT_EQ(EquipItem(0, 2), 1);
  EXPECT_EQ(Equipment()[kWeaponSlot], 2);
  EXPECT_EQ(CountItem(0, 2), 0);
  EXPECT_EQ(CountItem(0, 1), 1);
  // Into an empty slot nothing comes back.
  CharacterTable[0].equipment[kAccessorySlot] = -1;
  AddItem(0, 239, 2, 0);
  EXPECT_EQ(EquipItem(0, 239), 1);
  EXPECT_EQ(Equipment()[kAccessorySlot], 239);
  EXPECT_EQ(CountItem(0, 239), 1);
  EXPECT_EQ(GetBagSize(0), 2);
  // 0 stands for an empty slot as well as -1, so no item 0 may reach the bag.
  CharacterTable[0].equipment[kArmourSlot] = 0;
  AddItem(0, 3, 1, 0);
  EXPECT_EQ(EquipItem(0, 3), 1);
  EXPECT_EQ(CountItem(0, 0), 0);
}

TEST_F(EquipmentTest, AForgedWeaponEquippedCountsItsLevelForAttackAlone) {
  ForgedItemTable[0].level = 3;  // item 199
  // Read while sword 1 is still held; neither sword adds defence or magic, so both must stay the
  // same.
  const int defence = GetDefence(0), magic = GetMagic(0);
  AddItem(0, 199, 1, 0);
  ASSERT_EQ(EquipItem(0, 199), 1);
  EXPECT_EQ(CountItem(0, 1), 1);  // the sword came back
  EXPECT_EQ(GetAttack(0), 12 + 15 + 3 + 3);
  EXPECT_EQ(GetDefence(0), defence);
  EXPECT_EQ(GetMagic(0), magic);
}

TEST_F(EquipmentTest, ASwapThatWouldLoseOrMakeAnItemIsRefused) {
  struct Case {
    const char* name;
    int item;
    std::function<void()> prepare;
  };
  const Case cases[] = {
      {"not in the bag", 2, [] {}},
      {"not equipment", 5, [] { AddItem(0, 5, 1, 0); }},
      {"not for this character", 6, [] { AddItem(0, 6, 1, 0); }},
      {"the bag holds 99 of the old weapon", 2,
       [] {
         AddItem(0, 2, 1, 0);
         AddItem(0, 1, 99, 0);
       }},
      {"the bag is full", 2,
       [] {
         AddItem(0, 2, 1, 0);
         // The fillers are items 10 to 189, so sword 1 finds no stack to join and needs a new one.
         for (int i = 1; i < kBagStacks; ++i) ItemBag[0].stacks[i] = {0, 10 + i % 180, 1};
         ItemBag[0].used = kBagStacks;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The equipment is not set again: sword 1 stays in hand from case to case because each swap is
    // refused.
    ResetItems();
    c.prepare();
    ItemBagRecord bag;
    // A byte copy keeps padding too, so memcmp compares like with like.
    std::memcpy(&bag, &ItemBag[0], sizeof bag);
    EXPECT_EQ(EquipItem(0, c.item), 0);
    EXPECT_EQ(Equipment()[kWeaponSlot], 1);
    EXPECT_EQ(std::memcmp(&bag, &ItemBag[0], sizeof bag), 0);
  }
}

}  // namespace
}  // namespace kt
