// The company on the sample data: the character tables as the start-up read them, characters
// joining at their levels, walking, poison and the replacement of a fallen member, done from the
// first pass of the title of a running game, where a new game will do it.
#include <gtest/gtest.h>

#include <string>

#include "battle/tactical_frame.h"
#include "engine/anime.h"
#include "engine/sprite_anime.h"
#include "game/characters.h"
#include "game/party.h"
#include "game/stats.h"
#include "game/status.h"
#include "platform/system.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

// The values of one character as the sample tables give them.
struct Expected {
  const char* name;
  int classId, level;
  uint32_t exp;
  int maxHp, maxSp, strength, durability, magic;  // derived
  int attack, defence, magicValue;                // without equipment
};

struct Seen {
  std::string name;
  int classId, level;
  uint32_t exp;
  int hp, sp, maxHp, maxSp, strength, durability, magic;
  int attack, defence, magicValue;
  int fieldSlot, rosterSlot;
};

Seen Look(int c) {
  const CharacterRecord& r = CharacterTable[c];
  return {r.name,        r.classId,         r.stats.level,     r.stats.exp,          r.stats.hp,
          r.stats.sp,    GetMaxHP(c),       GetMaxMP(c),       GetStrength(c),       GetDurability(c),
          GetMagicPower(c), GetAttackWith(c, -2, -2, -2), GetDefenceWith(c, -2, -2, -2),
          GetMagicWith(c, -2, -2, -2), r.fieldSlot, FindRosterSlot(c)};
}

TEST_F(SampleGame, CharactersJoinWalkSufferPoisonAndAReserveReplacesTheFallen) {
  bool acted = false;
  int iconSlotParts = 0, iconFirstGraphic = 0;
  std::string names[8];
  Seen seen[4] = {};
  uint8_t spells0[5] = {}, techs0[3] = {};
  int walkers[3] = {}, hpBeforePoison = 0, hpAfterPoison = 0;
  int afterFall[3] = {}, fallenAction = 0, fadeMaskAfter16 = 0, fadeMaskAfter17 = -1, sceneAfterFade = 0;
  int brightness[17] = {};
  log.onStep = [&](const std::string& step) {
    if (step != "RunTitleMode" || acted) return;
    acted = true;
    iconSlotParts = Animes[kStatusIconSlot].animeCount;
    iconFirstGraphic = Animes[kStatusIconSlot].firstGraphic;
    for (int c = 0; c < 8; ++c) names[c] = CharInitTable[c].name;

    FormSampleCompany();
    for (int c = 0; c < 4; ++c) seen[c] = Look(c);
    for (int i = 0; i < 5; ++i) spells0[i] = MagicLearnTable[0][i].flags;
    for (int i = 0; i < 3; ++i) techs0[i] = TechLearnTable[0][i].flags;
    for (int s = 0; s < 3; ++s) walkers[s] = static_cast<int>(FieldParty[s].character);

    // Fifteen steps poisoned.
    SetStatus(kWhoCharacter, 1, kStatusPoison, 1, 0);
    hpBeforePoison = CharacterTable[1].stats.hp;
    for (int step = 0; step < 15; ++step) TickPoisonSteps();
    hpAfterPoison = CharacterTable[1].stats.hp;

    // The last walker falls: dying, then down, then replaced.
    DamageFieldMember(2, 9999);
    fallenAction = CharacterTable[2].action;
    SetStatus(kWhoCharacter, 2, kStatusKnockedOut, 1, 0);
    ReplaceFallenMember(2);
    for (int s = 0; s < 3; ++s) afterFall[s] = static_cast<int>(FieldParty[s].character);
    SetSceneState(0);
    for (int step = 0; step < 17; ++step) {
      FadeInNewMembers();
      brightness[step] = SprAnimes[2].r;
      if (step == 15) fadeMaskAfter16 = static_cast<int>(GetNewMemberMask());
    }
    fadeMaskAfter17 = static_cast<int>(GetNewMemberMask());
    sceneAfterFade = GetSceneState();
  };
  EXPECT_EQ(Play(test::AtTitle("at 400 close\n")), 0);
  ASSERT_TRUE(acted);

  // Start-up read the tables and the status icons.
  EXPECT_GT(iconSlotParts, 0);
  EXPECT_EQ(iconFirstGraphic, kStatusIconGraphic);
  const char* const sampleNames[8] = {"아린", "도윤", "세라", "하준", "미르", "누리", "가온", "다솜"};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(names[c], sampleNames[c]) << c;

  // Worked from the sample tables with the generator seeded at 2024: character c starts in class
  // c + 1; its growth draws follow in the order of joining.
  const Expected expected[4] = {
      {"아린", 0, 1, 0, 68, 21, 14, 11, 8, 16, 12, 8},
      {"도윤", 1, 5, 192, 102, 50, 19, 23, 24, 22, 25, 25},
      {"세라", 2, 10, 2304, 182, 49, 60, 44, 15, 65, 45, 17},
      {"하준", 3, 20, 16790, 192, 164, 47, 49, 109, 49, 51, 112},
  };
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    const Expected& e = expected[c];
    const Seen& s = seen[c];
    EXPECT_EQ(s.name, e.name);
    EXPECT_EQ(s.classId, e.classId);
    EXPECT_EQ(s.level, e.level);
    EXPECT_EQ(s.exp, e.exp);
    EXPECT_EQ(s.maxHp, e.maxHp);
    EXPECT_EQ(s.maxSp, e.maxSp);
    EXPECT_EQ(s.hp, e.maxHp);
    EXPECT_EQ(s.sp, e.maxSp);
    EXPECT_EQ(s.strength, e.strength);
    EXPECT_EQ(s.durability, e.durability);
    EXPECT_EQ(s.magic, e.magic);
    EXPECT_EQ(s.attack, e.attack);
    EXPECT_EQ(s.defence, e.defence);
    EXPECT_EQ(s.magicValue, e.magicValue);
    EXPECT_EQ(s.rosterSlot, c);
    EXPECT_EQ(s.fieldSlot, c < 3 ? c : -1);
  }
  // Character 0 knows its first spell from the start and the second by its class level 3; the
  // third waits for class level 6, the fourth for a grant.
  EXPECT_EQ(spells0[0], 0x81);
  EXPECT_EQ(spells0[1], 0x81);
  EXPECT_EQ(spells0[2], 0x01);
  EXPECT_EQ(spells0[3], 0x02);
  EXPECT_EQ(spells0[4], 0x00);
  EXPECT_EQ(techs0[0], 0x81);
  EXPECT_EQ(techs0[1], 0x81);
  EXPECT_EQ(techs0[2], 0x01);
  EXPECT_EQ(walkers[0], 0);
  EXPECT_EQ(walkers[1], 1);
  EXPECT_EQ(walkers[2], 2);

  EXPECT_EQ(hpBeforePoison - hpAfterPoison, 3);

  EXPECT_EQ(fallenAction, kActionDying);
  EXPECT_EQ(afterFall[0], 0);
  EXPECT_EQ(afterFall[1], 1);
  EXPECT_EQ(afterFall[2], 3);
  for (int step = 0; step < 16; ++step) EXPECT_EQ(brightness[step], 8 * step) << step;
  EXPECT_EQ(brightness[16], 128);
  EXPECT_EQ(fadeMaskAfter16, 4);
  EXPECT_EQ(fadeMaskAfter17, 0);
  EXPECT_EQ(sceneAfterFade, 13);
  EXPECT_EQ(GetGameMode(), 2u);
  EXPECT_TRUE(platform::headless::MessageBoxLog().empty()) << platform::headless::MessageBoxLog()[0];
}

}  // namespace
}  // namespace kt
