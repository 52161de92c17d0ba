/*
 * Drives the battle's number popups, the damage calls that create them and the defeats that
 * follow, one update call per simulated frame. Damage changes hit points, puts a popup in the
 * shared NumberPopup table and, on a kill, starts an entry in DefeatSequence. Those entries wait
 * until EnableDefeats is called, then fade the fallen and, on the rewarding path, grant experience
 * and gold with popups of their own. The tables are global, so tests clear or restore what they
 * change.
 */
#include "battle/popups.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/experience.h"
#include "game/items.h"
#include "game/party.h"
#include "game/status.h"
#include "tests/battle/combat_fixture.h"

namespace kt::test {
namespace {

using Popups = CombatFixture;

// Frames each popup style stays: bounces end once the step has reached 24, rises after 17
// updates, the damage total never.
TEST_F(Popups, StylesBounceRiseOrStay) {
  struct Case {
    int style;
    int wantFrames;  // -1 never ends
  };
  for (const Case& c : {Case{0, 24}, Case{4, 24}, Case{5, -1}, Case{6, 17}, Case{8, 17}}) {
    SCOPED_TRACE(c.style);
    ClearNumberPopups();
    const int i = AddNumberPopup(200, 300, c.style, 12);
    ASSERT_EQ(i, 0);
    int frames = 0;
    int highest = 0;
    // The cap of 100 ends the loop for a style that never finishes, so 100 frames stands for -1
    // below.
    while (NumberPopup[i].active && frames < 100) {
      UpdateNumberPopups();
      highest = std::max(highest, 300 - NumberPopup[i].shownY);
      ++frames;
    }
    EXPECT_EQ(frames, c.wantFrames < 0 ? 100 : c.wantFrames);
    if (c.style <= 4) {
      EXPECT_EQ(highest, 88);
    }
    if (c.style >= 6) {
      EXPECT_EQ(highest, 32);
    }
    UpdateNumberPopups();  // the update after the last move finds nothing moving
    EXPECT_EQ(ArePopupsFinished(), c.wantFrames < 0 ? 0 : 1);
  }
  ClearNumberPopups();
  // Fills every slot; with none free, the next add must return -1 and not overwrite a live popup.
  for (int i = 0; i < kNumberPopups; ++i) AddNumberPopup(0, 0, 0, i);
  EXPECT_EQ(AddNumberPopup(0, 0, 0, 99), -1);
}

TEST_F(Popups, MonsterHpChanges) {
  Party(1);
  MonsterRecord& m = Foe(0, kLeaderX, Ahead(1), 100);
  m.stats.hp = 80;
  // The fourth argument 1 heals here: 80 + 50 would pass the maximum of 100, so 20 is added. The
  // -1, -1 position places the popup at the monster's own screen position.
  DamageMonster(0, -1, -1, 1, -1, 50);
  EXPECT_EQ(m.stats.hp, 100);
  EXPECT_EQ(NumberPopup[0].value, 20);  // what was added
  EXPECT_EQ(NumberPopup[0].style, 1);
  int mx = 0, my = 0;
  GetMonsterScreenPos(0, &mx, &my);
  EXPECT_EQ(NumberPopup[0].x, mx);
  EXPECT_EQ(NumberPopup[0].y, my);

  // An instant kill in the boss battle misses.
  ClearNumberPopups();
  MonsterKindSlots[0].number = kBossMonsterNumber;
  DamageMonster(0, 10, 20, 4, -1, 1);
  EXPECT_EQ(NumberPopup[0].value, -1);
  EXPECT_EQ(m.stats.hp, 100);
  EXPECT_EQ(DefeatActive, 0u);
  MonsterKindSlots[0].number = 1;
  ClearNumberPopups();
  DamageMonster(0, 10, 20, 4, -1, 1);
  EXPECT_EQ(NumberPopup[0].value, 0);
  EXPECT_EQ(m.stats.hp, 0);
  EXPECT_EQ(DefeatSequence[0].active, 1u);
  EXPECT_EQ(DefeatActive, 1u);
  MonsterKindSlots[0].number = 0;

  // The effect's offset draws x, then y.
  Foe(1, kLeaderX, Ahead(2), 100);
  Script({5, 7});
  DamageMonster(1, 100, 100, 0, 3, 10);
  EXPECT_EQ(draws, (std::vector<int>{48, 32}));
  EXPECT_EQ(TopEffectCounter, 1u);
}

TEST_F(Popups, ThreeKillsFadeTogetherAndGrantEachReward) {
  Party(1);
  for (uint32_t& e : ExpTable[0]) e = 100000;
  C(0).classId = 0;
  C(0).classSlots[0] = {1, 0, 0};
  for (int m = 0; m < 3; ++m) {
    MonsterRecord& r = Foe(m, kLeaderX + 4 * m, Ahead(1), 10);
    r.stats.exp = 10 * (m + 1);
    r.stats.gold = m + 1;
  }
  for (int m = 0; m < 3; ++m) DamageMonster(m, -1, -1, 0, -1, 50);
  // Three kills still give 1: this is a flag, not a count of defeats.
  EXPECT_EQ(DefeatActive, 1u);
  UpdateDefeats();  // held until enabled
  EXPECT_EQ(DefeatSequence[0].timer, 0);
  EnableDefeats(1);
  std::vector<int> removedAt(3, -1);
  int expPopups = 0, goldPopups = 0, f = 0;
  for (; f < 200 && DefeatActive; ++f) {
    UpdateDefeats();
    for (int m = 0; m < 3; ++m)
      if (removedAt[m] < 0 && !Monsters[m].active) removedAt[m] = f;
    for (const NumberPopupRecord& p : NumberPopup) {
      // Counting must come before UpdateNumberPopups: a popup is at arcStep 0 only until its first
      // update, so each is counted once.
      if (!p.active || p.arcStep != 0) continue;
      expPopups += p.style == 6;
      goldPopups += p.style == 7;
    }
    UpdateNumberPopups();
  }
  EXPECT_EQ(removedAt, (std::vector<int>{15, 15, 15}));  // the 16th frame
  // The three rewards add up: 10 + 20 + 30 experience and 1 + 2 + 3 gold.
  EXPECT_EQ(C(0).stats.exp, 60u);
  EXPECT_EQ(Gold, 6u);
  EXPECT_EQ(C(0).classSlots[0].classExp, 600);
  EXPECT_EQ(expPopups, 3);
  EXPECT_EQ(goldPopups, 3);
  EXPECT_EQ(f, 16 + 25 + 25 + 1 + 1);  // fade, experience, gold, the end, the empty pass
  for (uint32_t& e : ExpTable[0]) e = 0;
}

TEST_F(Popups, AMembersFall) {
  ASSERT_EQ(StartSpriteSystem(), 1);
  Party(1);
  Reserve(1, 5);
  MemberAttackAnime({MsaShow(0, 2)});
  C(0).action = kActionDying;
  EXPECT_EQ(GetDyingMembers(), 1);
  std::vector<int> bright;
  int fell = -1;
  for (int f = 1; f <= 40 && fell < 0; ++f) {
    if (UpdateMemberDeath(0)) fell = f;
    // Frames are counted from 1 but the vector from 0, so frame 4 is bright[3].
    bright.push_back(SprAnimes[0].r);
  }
  EXPECT_EQ(bright[3], 128);   // frame 4
  EXPECT_EQ(bright[11], 96);   // frame 12
  EXPECT_EQ(fell, 32);
  EXPECT_NE(GetStatus(kWhoCharacter, 0, kStatusKnockedOut), 0);
  EXPECT_EQ(C(0).action, kActionDown);
  EXPECT_EQ(FieldParty[0].character, 5u);  // the reserve steps in
  EXPECT_EQ(GetDyingMembers(), 0);
  StopSpriteSystem();
}

TEST_F(Popups, AMemberKilledByASpellFallsThroughTheDefeatWithoutRewards) {
  ASSERT_EQ(StartSpriteSystem(), 1);
  Party(1);
  MemberAttackAnime({MsaShow(0, 2)});
  C(0).stats.hp = 5;
  DamagePartyMember(0, -1, -1, 0, -1, 30);
  EXPECT_EQ(C(0).action, kActionDying);
  // Member 0 uses entry 32 of the same table that holds monster 0's defeat at entry 0.
  EXPECT_EQ(DefeatSequence[32].active, 1u);
  EnableDefeats(1);
  int f = 0;
  // Watches the entry itself, because DefeatActive stays set on this path and could not end the
  // loop.
  while (DefeatSequence[32].active && f < 100) {
    UpdateDefeatsNoReward();
    ++f;
  }
  EXPECT_EQ(f, 32);
  EXPECT_EQ(C(0).action, kActionDown);
  EXPECT_EQ(ArePopupsFinished(), 0);  // the run without rewards keeps the defeat active
  StopSpriteSystem();
}

}  // namespace
}  // namespace kt::test
