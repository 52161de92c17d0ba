/*
 * Exercises how experience is shared out, how levels and class levels rise, and how spells and
 * techs are learned. The tests write character records and the experience and learn tables
 * directly, call one rule, then read the same tables back. The fixture prepares five characters,
 * three of them walking, and the tests vary action, class or level to decide who takes part. Steps
 * within a test build on each other, because nothing resets the tables between them. The last test
 * also listens to the headless sound output for the clip that a level rise plays.
 */
#include "game/experience.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/sound.h"
#include "game/characters.h"
#include "game/party.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tests/game/character_fixture.h"
#include "tests/support/wav_writer.h"

namespace kt {
namespace {

// Characters 0-2 walk, 3 and 4 are in reserve, all at level 5. Each starts in class
// 1 + c % 3 (class slot 0 at class level 0).
class ExperienceTest : public test::CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    Load();
    for (int c = 0; c < 5; ++c) AddCharacter(c, 5);
    // JoinFieldParty answers the field slot it gave, so this also fixes character r in field slot
    // r.
    for (int r = 0; r < 3; ++r) ASSERT_EQ(JoinFieldParty(r), r);
  }
  static CharacterRecord& R(int c) { return CharacterTable[c]; }
};

TEST_F(ExperienceTest, ExperienceGoesToStandingMembersAndHalfToThoseOffTheField) {
  struct Case {
    const char* name;
    void (*share)();
    uint32_t gains[5];
  };
  // The odd amount shows that halves round down: 101 / 2 = 50. The killer takes the whole amount
  // even from reserve, and the walking members then get the half instead. Characters 2 and 4 gain
  // 0 because the loop marks them dying and down.
  const Case cases[] = {
      {"ShareExp", [] { ShareExp(101); }, {101, 101, 0, 50, 0}},
      {"ShareExpToKiller by a reserve", [] { ShareExpToKiller(3, 101); }, {50, 50, 0, 101, 0}},
      {"ShareExpToParty", [] { ShareExpToParty(0, 101); }, {101, 70, 0, 50, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    R(2).action = kActionDying;
    R(4).action = kActionDown;
    uint32_t before[5];
    // Experience piles up from case to case, so the gains are compared as differences from this
    // snapshot.
    for (int k = 0; k < 5; ++k) before[k] = R(k).stats.exp;
    c.share();
    for (int k = 0; k < 5; ++k) EXPECT_EQ(R(k).stats.exp - before[k], c.gains[k]) << k;
  }
  EXPECT_EQ(ShareExp(1), 0);
}

TEST_F(ExperienceTest, ALevelRisesOncePastTheTableAndOneLevelACall) {
  // Reaching the table value is not enough: 200 against 200 stays at level 5, and 201 rises.
  ExpTable[0][5] = 200;
  R(0).stats.exp = 200;
  // The nines show which entries CheckLevelUps writes: entries 0-4 become 0, while entry 5 keeps
  // its 9.
  int flags[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(CheckLevelUps(flags), 0);
  EXPECT_EQ(R(0).stats.level, 5);
  EXPECT_EQ(GetExpToNextLevel(0), 0);
  for (int c = 0; c < 5; ++c) EXPECT_EQ(flags[c], 0) << c;
  EXPECT_EQ(flags[5], 9);  // not in the company

  R(0).stats.exp = 201;
  const int tension = R(0).stats.tension;
  EXPECT_EQ(CheckLevelUps(flags), 1);
  EXPECT_EQ(R(0).stats.level, 6);
  EXPECT_EQ(flags[0], 1);
  EXPECT_EQ(flags[1], 0);
  EXPECT_EQ(R(0).stats.tension, tension + 10);
  EXPECT_EQ(GetExpToNextLevel(0), static_cast<int>(ExpTable[0][6]) - 201);

  // Far past several levels: one level a call, the callers ask again.
  R(1).stats.exp = ExpTable[1][8] + 1;
  EXPECT_EQ(CheckLevelUps(flags), 1);
  EXPECT_EQ(R(1).stats.level, 6);
  EXPECT_EQ(flags[0], 0);
  // The count starts at 1 for the rise to 6 above. Three more calls reach 7, 8 and 9, and the one
  // that answers 0 is not counted, which gives 4.
  int calls = 1;
  while (CheckLevelUps(flags)) ++calls;
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(R(1).stats.level, 9);
}

TEST_F(ExperienceTest, LevelsOutsideOneTo98NeverRise) {
  for (int level : {99, 0, 100, 255}) {
    SCOPED_TRACE(level);
    R(0).stats.level = static_cast<uint8_t>(level);
    // Experience near the 32-bit limit leaves the level as the only thing that can hold the rise
    // back.
    R(0).stats.exp = 0xFFFFFFF0u;
    const int16_t maxHp = R(0).stats.maxHp;
    int flags[8] = {};
    flags[0] = 7;
    EXPECT_EQ(CheckLevelUps(flags), 0);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(GetExpToNextLevel(0), 0);
    GrowOnLevelUp(0);
    EXPECT_EQ(R(0).stats.level, level);
    EXPECT_EQ(R(0).stats.maxHp, maxHp);
  }
}

// One level of character 0 in its starting class 1 (growth 1 each) after a change to class 3,
// which grows nothing: base + class growth + (draw - 1), five draws in order; HP and SP stay.
TEST_F(ExperienceTest, GrowthFollowsTheStartingClassNotTheCurrentOne) {
  R(0).classId = 2;
  // One below the limit of 999, so strength ends there whatever the third draw is. That is why
  // draws[2] is recorded but not compared.
  R(0).stats.strength = 998;
  const StatBlock before = R(0).stats;
  platform::SeedRandom(77);
  int draws[5];
  for (int& d : draws) d = platform::Random() % 3;
  // Seeding again replays the numbers recorded above, so GrowOnLevelUp must draw in the order HP,
  // SP, strength, durability, magic, with no other draw between. Each draw is 0 to 2, so it shifts
  // a gain by -1 to +1.
  platform::SeedRandom(77);
  GrowOnLevelUp(0);
  const StatBlock& after = R(0).stats;
  EXPECT_EQ(after.level, before.level + 1);
  EXPECT_EQ(after.maxHp, before.maxHp + 5 + 1 + draws[0] - 1);
  EXPECT_EQ(after.maxSp, before.maxSp + 2 + 1 + draws[1] - 1);
  EXPECT_EQ(after.strength, 999);
  EXPECT_EQ(after.durability, before.durability + 1 + 1 + draws[3] - 1);
  EXPECT_EQ(after.magic, before.magic + 1 + 1 + draws[4] - 1);
  EXPECT_EQ(after.hp, before.hp);
  EXPECT_EQ(after.sp, before.sp);
  // An absent character does not grow.
  R(7).stats.level = 3;
  GrowOnLevelUp(7);
  EXPECT_EQ(R(7).stats.level, 3);
}

TEST_F(ExperienceTest, ClassExperienceRaisesTheCurrentClassSlotAndTeachesItsEntries) {
  // Spell 0 of character 0 comes at class level 1 of its class 1.
  MagicLearnTable[0][0] = {kLearnable, 1, 0};
  TechLearnTable[0][0] = {kLearnable, 1, 0};
  ClassSlot& walker = R(0).classSlots[0];
  ClassSlot& reserve = R(3).classSlots[0];  // class 1 + 3 % 3 = 1, its current class
  walker.classExp = 990;
  // A class level costs 1000: 990 + 25 leaves 15 after the rise. The reserve gets 25 / 2 = 12 and
  // stays at 992, where the full 25 would have carried it over.
  reserve.classExp = 980;
  R(2).classSlots[0].classExp = 990;
  R(2).action = kActionDown;

  EXPECT_EQ(GainClassExp(25), 1);
  EXPECT_EQ(walker.classLevel, 1);
  EXPECT_EQ(walker.classExp, 15);
  EXPECT_EQ(reserve.classLevel, 0);
  EXPECT_EQ(reserve.classExp, 980 + 12);
  EXPECT_EQ(R(2).classSlots[0].classExp, 990);
  EXPECT_EQ(MagicLearnTable[0][0].flags, kLearnable | kLearned);
  EXPECT_EQ(TechLearnTable[0][0].flags, kLearnable | kLearned);

  // From class level 8 the rise to 9 leaves 0, and later gains are ignored.
  walker.classLevel = 8;
  walker.classExp = 999;
  reserve.classExp = 0;
  EXPECT_EQ(GainClassExp(1), 1);
  EXPECT_EQ(walker.classLevel, 9);
  EXPECT_EQ(walker.classExp, 0);
  // With the other characters down, the answer 0 below speaks for the walker alone.
  for (int c : {1, 3, 4}) R(c).action = kActionDown;
  EXPECT_EQ(GainClassExp(2000), 0);
  EXPECT_EQ(walker.classLevel, 9);
  EXPECT_EQ(walker.classExp, 0);

  // A character whose class is in none of its slots gains nothing.
  R(1).action = 0;
  R(1).classId = 20;
  const ClassSlot slots[6] = {R(1).classSlots[0], R(1).classSlots[1], R(1).classSlots[2],
                              R(1).classSlots[3], R(1).classSlots[4], R(1).classSlots[5]};
  GainClassExp(500);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(R(1).classSlots[k].classExp, slots[k].classExp) << k;
}

TEST_F(ExperienceTest, AGrantOnlyEntryIsLearnedByTheGrantAndOnlyOnce) {
  MagicLearnTable[0][3] = {kLearnByGrant, 1, 0};
  MagicLearnTable[0][4] = {0, 1, 0};
  TechLearnTable[0][127] = {kLearnable, 9, 9};
  // Class level 9 is well above the 1 that entry 3 asks for, so only its grant flag keeps
  // LearnClassSpells from teaching it.
  R(0).classSlots[0].classLevel = 9;
  LearnClassSpells(0);
  EXPECT_EQ(MagicLearnTable[0][3].flags, kLearnByGrant);
  EXPECT_EQ(LearnSpell(0, 3), 1);
  EXPECT_EQ(MagicLearnTable[0][3].flags, kLearnByGrant | kLearned);
  EXPECT_EQ(LearnSpell(0, 3), 0);
  EXPECT_EQ(LearnSpell(0, 4), 0);  // nothing to learn there
  EXPECT_EQ(MagicLearnTable[0][4].flags, 0);
  EXPECT_EQ(LearnTech(0, 127), 1);
  for (int bad : {-1, 48}) EXPECT_EQ(LearnSpell(0, bad), 0) << bad;
  EXPECT_EQ(LearnTech(0, 128), 0);
  EXPECT_EQ(LearnSpell(8, 0), 0);
  MagicLearnTable[6][0] = {kLearnable, 1, 0};
  EXPECT_EQ(LearnSpell(6, 0), 0);  // absent
  EXPECT_EQ(GetLevelBonus(-1), 0);
  EXPECT_EQ(GetLevelBonus(kLevelBonusCount), 0);
}

TEST_F(ExperienceTest, TheLevelUpSoundTakesSlotTwoOverWhatPlaysThere) {
  test::HeadlessSound sound;
  ASSERT_EQ(sound.started(), 1);
  folder.Write("WAV/132.wav", test::WavFile(1, 8000, 8, test::PatternBytes(4000, 3)));
  // This clip is four times as long as the level-up clip and has another byte pattern, so it is
  // still playing in slot 2 when the level rises, and the first 64 bytes heard tell the two apart.
  folder.Write("WAV/long.wav", test::WavFile(1, 8000, 8, test::PatternBytes(16000, 1)));
  ASSERT_EQ(LoadAndPlaySoundSlot(2, "WAV\\long.wav", 1), 1);
  test::HeadlessSound::Advance(10);
  R(0).stats.exp = ExpTable[0][5] + 1;
  int flags[8] = {};
  EXPECT_EQ(CheckLevelUps(flags), 1);
  test::HeadlessSound::Advance(100);
  ASSERT_TRUE(IsSoundSlotPlaying(2));
  const std::vector<uint8_t>& heard = platform::headless::SoundDelivered(platform::headless::SoundBufferSerial(SoundSlots[2]));
  const std::vector<uint8_t> clip = test::PatternBytes(4000, 3);
  ASSERT_GE(heard.size(), 64u);
  EXPECT_TRUE(std::equal(heard.begin(), heard.begin() + 64, clip.begin()));
}

}  // namespace
}  // namespace kt
