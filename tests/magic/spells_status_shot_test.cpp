// The status shots and the drain of spells 27-31, 33 and 35 on the open test floor: the roll,
// the miss mark, the SP moved with its two numbers, and the course of the shot.
#include "magic/spells_status_shot.h"

#include <string>
#include <vector>

#include "battle/monster_data.h"
#include "battle/popups.h"
#include "game/party.h"
#include "game/status.h"
#include "platform/headless/headless.h"
#include "tests/magic/effect_fixture.h"

namespace kt {
namespace {

using test::kLeaderX;
using test::kLeaderY;
namespace hl = platform::headless;

// Fixture for the shots and the drain. The drain counter and the popups are global and are reset
// before each test, and the scripted random draws and the battle flag are dropped after it, so
// that no test inherits another's.
class SpellsStatusShotTest : public test::EffectFixture {
 protected:
  void SetUp() override {
    EffectFixture::SetUp();
    DrainNumberCounter = 0;
    ClearNumberPopups();
    for (int spell : {27, 28, 29, 30, 31, 33, 35}) {
      char name[16];
      std::snprintf(name, sizeof name, "mag%04d.msa", (spell + 1) * 10);
      // All seven spells get the same three short animations, since these tests look at the
      // outcome of a shot and not at its pictures.
      EffectFile(name, test::EffectAnimations("fx.bmp", 8, 8, {{4}, {4}, {6}}));
    }
  }
  void TearDown() override {
    platform::ScriptRandomMod({});
    EventBattleFlag = 0;
    MagicCast = {};
    EffectFixture::TearDown();
  }
  // A popup with the value -1 is the miss mark.
  static bool MissShown() {
    for (const NumberPopupRecord& p : NumberPopup)
      if (p.active && p.value == -1) return true;
    return false;
  }
  // The effect until state 12 is asked for, the draws scripted as the flight begins (the
  // gathering draws its own); the ticks.
  int Run(std::vector<int> flightDraws = {}, int limit = 400) {
    for (int t = 0; t < limit && MagicCast.state == kCastEffect; ++t) {
      ApplyMagicStateRequest();
      // Scripting the draws any earlier would let the gathering use them up, and the roll for the
      // status would then get a different value.
      if (MagicCast.phase == 2 && MagicCast.frame == 0) Script(flightDraws);
      PlayMagicEffect();
      if (MagicCast.stateRequested) return t + 1;
      FlushEffectSprites();
      ++MagicCast.frame;
      SPR_UpdateSpriteAnimes();
      hl::AdvanceTime(30);
    }
    // Zero means the limit was reached without a request, so callers assert a result above 0
    // before they look at the outcome.
    return 0;
  }
};

TEST_F(SpellsStatusShotTest, TheStatusLandsForDrawsAboveFifty) {
  Foe(4, kLeaderX, Ahead(2), 100);
  // The values stand on both sides of the limit: 50 still fails and 51 is the first to land.
  for (int draw : {0, 20, 50, 51, 99}) {
    SCOPED_TRACE(draw);
    SetStatus(kWhoMonster, 4, 204, 0, 0);
    Cast(0, 0, 27);
    Script({draw});
    EXPECT_EQ(TryInflictStatus(4, 204, 1, 0), draw > 50 ? 1 : 0);
    EXPECT_EQ(GetStatus(kWhoMonster, 4, 204) != 0, draw > 50);
  }
}

TEST_F(SpellsStatusShotTest, EachShotHitsTheMonsterAheadAndLandsOrShowsTheMiss) {
  // Statuses 202 to 205 land above 50, while 2 and 3 already land above 20: for spell 33 a draw of
  // 20 misses and 21 lands. The stored 26 is a lowering of 10 turns, 16 for the lowering plus 10.
  const struct {
    int spell, status, draw;
    bool lands;
    int stored;  // the status value read back when it lands
  } rows[] = {{27, 204, 51, true, 1},  {27, 204, 50, false, 0}, {28, 205, 99, true, 1}, {29, 203, 70, true, 1},
              {30, 202, 60, true, 1},  {33, 2, 20, false, 0},   {33, 2, 21, true, 26},  {35, 3, 0, false, 0},
              {35, 3, 99, true, 26}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.spell << " " << r.draw);
    Foe(4, kLeaderX, Ahead(1), 100);
    SetStatus(kWhoMonster, 4, r.status, 0, 0);
    ClearNumberPopups();
    Spell(r.spell, 2);
    Cast(0, 0, r.spell, 4);
    ASSERT_GT(Run({r.draw}), 0);
    // Statuses 2 and 3 hold direction and turns in one value and are compared exactly; for the
    // others it is enough that something is set.
    if (r.status == 2 || r.status == 3) {
      EXPECT_EQ(GetStatus(kWhoMonster, 4, r.status), r.lands ? r.stored : 0);
    } else {
      EXPECT_EQ(GetStatus(kWhoMonster, 4, r.status) != 0, r.lands);
    }
    EXPECT_EQ(MissShown(), !r.lands);
    EXPECT_EQ(MagicCast.requestedState, kCastResults);
    FreeEffectBanks(-1);
  }
}

TEST_F(SpellsStatusShotTest, AMonstersSilenceFallsOnTheCharacterWalkingInTheSlotHit) {
  // Character 2 walks in slot 0, character 0 in slot 2.
  Place(0, 2, kLeaderX, kLeaderY);
  Place(2, 0, kLeaderX, kLeaderY + 8);
  MonsterRecord& m = Foe(4, kLeaderX, kLeaderY - 12);
  m.direction = 0;
  Spell(27, 2);
  Cast(1, 4, 27, 0);
  ASSERT_GT(Run({75}), 0);
  EXPECT_NE(GetStatus(kWhoCharacter, 2, 204), 0);
  EXPECT_EQ(GetStatus(kWhoCharacter, 0, 204), 0);
  // The silenced member's spells are refused, the other's are not.
  MagicCast = {};
  EXPECT_EQ(CanCastMagic(kCasterMember, 2, 0), 0);
  EXPECT_EQ(CanCastMagic(kCasterMember, 0, 0), 1);
  // So is the silenced member's talisman (roster slot 0), not the other's (slot 2).
  for (int c : {2, 0}) CharacterTable[c].equipment[kTalismanSlot] = 1;
  EXPECT_EQ(CastTalismanSpell(0), 0);
  EXPECT_EQ(MagicCast.active, 0);
  EXPECT_EQ(CastTalismanSpell(2), 1);
  EXPECT_EQ(CastCharacter(), 0);
}

TEST_F(SpellsStatusShotTest, InAScriptedBattleALandedShotSetsNothingAndShowsNoMark) {
  // A draw of 90 is well above 50, so the roll succeeds and there is no miss to mark, yet the flag
  // keeps the status from being set.
  EventBattleFlag = 1;
  Foe(4, kLeaderX, Ahead(1), 100);
  Spell(27, 2);
  Cast(0, 0, 27, 4);
  ASSERT_GT(Run({90}), 0);
  EXPECT_EQ(GetStatus(kWhoMonster, 4, 204), 0);
  EXPECT_FALSE(MissShown());
}

// The same landing draw out of the boss battle sets the silence; in it, nothing and no mark.
TEST_F(SpellsStatusShotTest, InTheBossBattleALandedShotSetsNothingAndShowsNoMark) {
  // The kind number is global, so it is kept here and put back at the end of each pass, after the
  // checks that depend on it.
  const auto kind = MonsterKindSlots[0].number;
  for (bool boss : {false, true}) {
    SCOPED_TRACE(boss ? "the boss battle" : "a battle on the floor");
    Foe(4, kLeaderX, Ahead(1), 100);
    SetStatus(kWhoMonster, 4, 204, 0, 0);
    ClearNumberPopups();
    if (boss) MonsterKindSlots[0].number = kBossMonsterNumber;
    Spell(27, 2);
    Cast(0, 0, 27, 4);
    ASSERT_GT(Run({90}), 0);
    EXPECT_EQ(GetStatus(kWhoMonster, 4, 204) != 0, !boss);
    EXPECT_FALSE(MissShown());
    MonsterKindSlots[0].number = kind;
    FreeEffectBanks(-1);
  }
}

TEST_F(SpellsStatusShotTest, TheDrainMovesAtMostEightSPLimitedByTheTarget) {
  // The amount moved is the smaller of the draw and the target's SP: a draw of 8 against 5 SP
  // moves 5. With 0 SP nothing moves, but both numbers are still made, with the value 0.
  const struct {
    int draw, targetSp, moved;
  } rows[] = {{8, 50, 8}, {3, 50, 3}, {8, 5, 5}, {4, 0, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.draw);
    for (MagicNumberRecord& n : MagicNumber) n = {};
    Foe(4, kLeaderX, Ahead(2), 100);
    Monsters[4].stats.sp = static_cast<int16_t>(r.targetSp);
    C(0).stats.sp = 10;
    C(0).stats.maxSp = 100;
    Cast(0, 0, 31);
    Script({r.draw});
    DrainMagicPoints(0, 4);
    EXPECT_EQ(Monsters[4].stats.sp, r.targetSp - r.moved);
    EXPECT_EQ(C(0).stats.sp, 10 + r.moved);
    // The caster's gain is the first number and the target's loss the second, on opposite sides
    // and with the same value.
    EXPECT_EQ(MagicNumber[0].style, kMagicNumberSpGain);
    EXPECT_EQ(MagicNumber[0].unit, 0);
    EXPECT_EQ(MagicNumber[0].value, r.moved);
    EXPECT_EQ(MagicNumber[1].style, kMagicNumberSpLoss);
    EXPECT_EQ(MagicNumber[1].unit, 4);
    EXPECT_EQ(MagicNumber[1].value, r.moved);
    EXPECT_NE(MagicNumber[0].side, MagicNumber[1].side);
  }
}

TEST_F(SpellsStatusShotTest, AMonstersDrainIsCappedAtItsMaximumAndAMemberWithoutSPIsSafe) {
  MonsterRecord& m = Foe(4, kLeaderX, Ahead(3), 100);
  // 18 + 7 would be 25, so the monster stops at its maximum of 20, while the member still loses
  // the full 7.
  m.stats.sp = 18;
  m.stats.maxSp = 20;
  const int c = static_cast<int>(FieldParty[1].character);
  C(c).stats.sp = 30;
  Cast(1, 4, 31, 0);
  Script({7});
  DrainMagicPoints(4, 1);
  EXPECT_EQ(C(c).stats.sp, 23);
  EXPECT_EQ(m.stats.sp, 20);
  EXPECT_EQ(MagicNumber[0].value, 7);  // the gain shows the whole amount
  // The drain is given the party slot, 1, but the number carries the character walking in it.
  EXPECT_EQ(MagicNumber[1].unit, c);
  // A member with no SP at all.
  C(c).stats.sp = C(c).stats.maxSp = 0;
  Script({8});
  DrainMagicPoints(4, 1);
  EXPECT_EQ(C(c).stats.sp, 0);
  // The numbers are not cleared between the two drains, so the second pair takes places 2 and 3,
  // the loss being the later one.
  EXPECT_EQ(MagicNumber[3].value, 0);
}

TEST_F(SpellsStatusShotTest, AShotWithNothingInLineEndsWithNoNumber) {
  Spell(27, 2);
  Cast(0, 0, 27, 4);
  // With no target there is no roll, so neither a number nor a miss mark may appear.
  ASSERT_GT(Run(), 0);
  for (const MagicNumberRecord& n : MagicNumber) EXPECT_EQ(n.used, 0);
  EXPECT_FALSE(MissShown());
}

}  // namespace
}  // namespace kt
