// Spells 15, 16 and 17 on the open test floor: the large area's hits, the instant death of the
// chosen monster with scripted draws, and the line struck from its far end.
#include "magic/spells_large.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include "battle/tactical_frame.h"
#include "magic/cast_target.h"
#include "maps/dungeon_renderer.h"
#include "tests/magic/effect_fixture.h"

namespace kt {
namespace {

using test::kLeaderX;
using test::kLeaderY;
namespace hl = platform::headless;

// Run plays the effect tick by tick and watches it from outside: when a monster's hit points first
// change, how many calls each phase takes, and which sprites appear. A test's hook can script the
// random draws just before a chosen call, which makes the instant deaths predictable. Monster
// kinds, the event battle and the cast are globals that TearDown puts back.
class SpellsLargeTest : public test::EffectFixture {
 protected:
  void SetUp() override {
    EffectFixture::SetUp();
    // 21 animations give the numbers 0 to 20. Number 20 is the beam's end piece that Run looks
    // for, so a shorter list would lack it.
    std::vector<test::EffectAnimeDef> animes(21, {4});
    const test::Bytes fx = test::EffectAnimations("fx.bmp", 8, 8, animes);
    for (const char* n : {"mag0140.msa", "mag0141.msa", "mag0142.msa", "mag0160.msa", "mag0161.msa", "mag0170.msa",
                          "mag0180.msa"})
      EffectFile(n, fx);
    HitEffects(4);
  }
  void TearDown() override {
    // The event battle and the boss number spare monsters from the death spells. Left set, they
    // would change the outcome of later tests.
    SetEventBattle(0);
    MonsterKindSlots[0].number = 0;
    MagicCast = {};
    EffectFixture::TearDown();
  }
  static void PartyCast(int spell, int facing = 4) {
    Cast(0, 0, spell, facing);
    EffectGraphicCount = 0;
  }

  struct Course {
    int ticks = 0;
    std::map<int, std::pair<int, int>> struck;  // monster -> phase, frame its HP fell
    std::map<int, int> phaseFrames;             // calls per phase
    std::vector<std::pair<int, int>> bursts;    // spell 15: the points of the bursts made
    int beamSlots = 0, beamEnd = -1;            // spell 17: beam pieces, the slot of the end piece
  };
  // The hook runs before each call with its phase and frame.
  static Course Run(const std::function<void(int, int)>& hook = nullptr, int limit = 2000) {
    Course c;
    std::vector<int> hp(kMonsterCount);
    // Hit points are compared with these starting values, and struck keeps just the first change
    // of each monster.
    for (int m = 0; m < kMonsterCount; ++m) hp[m] = Monsters[m].stats.hp;
    for (int t = 0; t < limit && MagicCast.state == kCastEffect; ++t) {
      ApplyMagicStateRequest();
      const int phase = MagicCast.phase, frame = MagicCast.frame;
      bool alive[17] = {};
      // Taken before the call, so that a slot found alive afterwards but not before counts as a
      // new burst.
      for (int s = 1; s <= 16; ++s) alive[s] = IsEffectSpriteAlive(s) && EffectSprite[s].used;
      // Runs after the state request is applied, so the hook sees the phase and frame the effect
      // is about to play and its script is in place for that call's draws.
      if (hook) hook(phase, frame);
      PlayMagicEffect();
      ++c.phaseFrames[phase];
      for (int m = 0; m < kMonsterCount; ++m)
        if (Monsters[m].stats.hp != hp[m] && !c.struck.count(m)) c.struck[m] = {phase, frame};
      if (MagicCast.spell == 15 && phase == 2)
        for (int s = 1; s <= 16; ++s)
          if (!alive[s] && EffectSprite[s].used && IsEffectSpriteAlive(s))
            c.bursts.push_back({EffectSprite[s].x >> 8, EffectSprite[s].y >> 8});
      // The beam is complete when phase 1 asks for the next phase, so its pieces are counted at
      // that moment, before the flush below. beamEnd stays -1 when no piece shows animation 20.
      if (MagicCast.spell == 17 && phase == 1 && MagicCast.phaseRequested) {
        for (int s = 0; s < 16; ++s)
          if (EffectSprite[s].used) {
            ++c.beamSlots;
            if (EffectSprite[s].animation == 20) c.beamEnd = s;
          }
      }
      if (MagicCast.stateRequested) {
        c.ticks = t + 1;
        break;
      }
      UpdateNumberPopups();
      UpdateDefeats();
      UpdateMagicNumbers();
      FlushEffectSprites();
      UpdateCameraScroll();
      ++MagicCast.frame;
      SPR_UpdateSpriteAnimes();
      hl::AdvanceTime(30);
    }
    return c;
  }
  static MonsterRecord& Target(int m, int x, int y, int race = 0) {
    MonsterRecord& r = Foe(m, x, y, 500);
    // The race belongs to monster kind 0 and not to the one monster, so the latest call to Target
    // decides it for all monsters of that kind.
    KindMonsterData[0].race = static_cast<uint8_t>(race);
    return r;
  }
  // Reads the monster's position for the cursor, so the monster must be placed first. The tests
  // call it after the cast.
  static void Choose(int m) {
    MagicCast.targets[0] = static_cast<int16_t>(m);
    MagicCast.targetCount = 1;
    int x = 0, y = 0;
    GetMonsterScreenPos(m, &x, &y);
    MagicCast.cursorX = x;
    MagicCast.cursorY = y;
  }
};

TEST_F(SpellsLargeTest, SpellSixteenKillsOnDrawsUpToNinety) {
  for (int draw : {0, 45, 90, 91, 99}) {
    SCOPED_TRACE(draw);
    Target(3, kLeaderX, kLeaderY - 12);
    PartyCast(16);
    Choose(3);
    Course c = Run([&](int phase, int frame) {
      // Scripted only for the call that decides, so that no earlier draw of the effect can use up
      // the value. Draw 90 still kills, 91 does not.
      if (phase == 1 && frame == 51) Script({draw});
    });
    ASSERT_GT(c.ticks, 0);
    // Together these two checks allow death or the full 500 points, nothing between: a failed draw
    // does no damage.
    EXPECT_EQ(Monsters[3].stats.hp <= 0, draw <= 90);
    EXPECT_EQ(Monsters[3].stats.hp == 500, draw > 90);
    if (draw <= 90) { EXPECT_EQ(c.struck.at(3), std::make_pair(1, 51)); }
    EXPECT_GT(c.phaseFrames[2], 0);
    EXPECT_EQ(c.phaseFrames[3], 18);
    // The recording of defeats must be switched on again by the end, whether the monster died or
    // not.
    EXPECT_EQ(GetDefeatRecording(), 1);
    for (const MagicNumberRecord& n : MagicNumber) EXPECT_EQ(n.used, 0);
    FreeEffectBanks(-1);
  }
}

TEST_F(SpellsLargeTest, ABossOrEventBattleOrARaceEightMonsterIsNeverKilled) {
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    // The boss is monster 0, found on the cells its map marks; the line crosses one of them.
    const int m = which == 0 ? 0 : 3;
    Target(m, kLeaderX, kLeaderY - 12, which == 2 ? 8 : 0);
    if (which == 0) {
      MonsterKindSlots[0].number = kBossMonsterNumber;
      Block(kLeaderX, kLeaderY - 12, 0x80);
    }
    if (which == 1) SetEventBattle(1);
    for (int spell : {16, 17}) {
      SCOPED_TRACE(spell);
      Monsters[m].stats.hp = 500;
      PartyCast(spell);
      Choose(m);
      // Draw 0 would kill an ordinary monster. It is scripted before every call, so survival can
      // only come from the exemption and not from a lucky draw.
      Course c = Run([&](int, int) { Script({0}); });
      ASSERT_GT(c.ticks, 0);
      // Entries hold the monster's number plus one, with 0 for an empty cell. The monster stands
      // 12 tiles up, the third cell of four tiles, hence index 2: the line did find it and still
      // spared it.
      if (spell == 17) { EXPECT_EQ(LineTargetList[2], m + 1); }
      EXPECT_EQ(c.struck.count(m), 0u);
      EXPECT_EQ(Monsters[m].stats.hp, 500);
      EXPECT_EQ(GetDefeatRecording(), 1);
      FreeEffectBanks(-1);
    }
    // Takes back the mark, the monster, the boss number and the event battle, so that the next
    // round tests its own exemption alone.
    Block(kLeaderX, kLeaderY - 12, 0);
    Monsters[m] = {};
    MonsterKindSlots[0].number = 0;
    SetEventBattle(0);
  }
}

TEST_F(SpellsLargeTest, SpellSeventeenStrikesTheLineFromItsFarEndEveryFourFrames) {
  for (int draw : {0, 70, 71}) {
    SCOPED_TRACE(draw);
    Target(2, kLeaderX, kLeaderY - 24);  // the sixth cell up
    Target(5, kLeaderX, kLeaderY - 4);   // the first
    PartyCast(17, 4);
    Course c = Run([&](int phase, int) {
      // Scripted anew before each call of phase 3, so both monsters are decided by the same draw:
      // 70 kills, 71 does not.
      if (phase == 3) Script({draw});
    });
    ASSERT_GT(c.ticks, 0);
    EXPECT_EQ(LineTargetList[5], 3);
    EXPECT_EQ(LineTargetList[0], 6);
    if (draw <= 70) {
      // The far monster falls in frame 0 and the near one in frame 4, not 20: the four empty cells
      // between them cost no time.
      EXPECT_EQ(c.struck.at(2), std::make_pair(3, 0));
      EXPECT_EQ(c.struck.at(5), std::make_pair(3, 4));
      EXPECT_LE(Monsters[2].stats.hp, 0);
      EXPECT_LE(Monsters[5].stats.hp, 0);
    } else {
      EXPECT_EQ(Monsters[2].stats.hp, 500);
      EXPECT_EQ(Monsters[5].stats.hp, 500);
    }
    // An unhindered beam fills all 16 slots and has no end piece.
    EXPECT_EQ(c.beamSlots, 16);
    EXPECT_EQ(c.beamEnd, -1);
    EXPECT_EQ(GetDefeatRecording(), 1);
    FreeEffectBanks(-1);
  }
}

TEST_F(SpellsLargeTest, AnEmptyLineGoesOnToThePopupsInOneFrame) {
  PartyCast(17, 4);
  Course c = Run();
  ASSERT_GT(c.ticks, 0);
  // With nobody in the line, the striking phase is over after a single call.
  EXPECT_EQ(c.phaseFrames[3], 1);
  EXPECT_GT(c.phaseFrames[5], 16);
}

TEST_F(SpellsLargeTest, AWallShortensTheBeamAndTheMonsterBehindItIsStillStruck) {
  Target(2, kLeaderX, kLeaderY - 16);  // the fourth cell, behind the wall
  // A row of six wall tiles, 9 tiles up, lies between the leader and the monster 16 tiles up.
  for (int x = kLeaderX - 2; x < kLeaderX + 4; ++x) FloorMap.attributes[(kLeaderY - 9) * test::kFloorSize + x] = 0x01;
  PartyCast(17, 4);
  Course c = Run([&](int phase, int) {
    if (phase == 3) Script({0});
  });
  ASSERT_GT(c.ticks, 0);
  EXPECT_GT(c.beamEnd, 0);
  EXPECT_LT(c.beamEnd, 15);
  // The pieces fill the slots from 0 up to the end piece without a gap. An end piece in slot 6
  // would mean 7 pieces.
  EXPECT_EQ(c.beamSlots, c.beamEnd + 1);
  EXPECT_LE(Monsters[2].stats.hp, 0);
}

TEST_F(SpellsLargeTest, InABossBattleTheLineKeepsTheFirstMonster) {
  Target(2, kLeaderX, kLeaderY - 8);
  Target(4, kLeaderX, kLeaderY - 16);
  Cast(0, 0, 17, 4);
  ScanTargetsInLine(4, 6);
  // Index 1 is the second cell, 8 tiles up, and holds monster 2 as 3. Index 3 is the fourth cell
  // and holds monster 4 as 5.
  EXPECT_EQ(LineTargetList[1], 3);
  EXPECT_EQ(LineTargetList[3], 5);
  // The boss stands where the map marks it, on the second and the fourth cell.
  MonsterKindSlots[0].number = kBossMonsterNumber;
  // The mark belongs on the corner tile of a cell, so both coordinates are rounded down to a
  // multiple of 4: 30 & ~3 gives 28.
  for (int dy : {8, 16}) FloorMap.attributes[((kLeaderY - dy) & ~3) * test::kFloorSize + (kLeaderX & ~3)] = 0x80;
  ScanTargetsInLine(4, 6);
  // The boss is monster 0 and so stored as 1. It covers two cells of the line but stays only in
  // the nearer one, so one cast cannot strike it twice.
  EXPECT_EQ(LineTargetList[1], 1);
  EXPECT_EQ(LineTargetList[3], 0);
  // A direction or a length of 9 is refused, and the list is emptied, not left with the targets of
  // the scan before.
  ScanTargetsInLine(9, 6);
  for (int32_t e : LineTargetList) EXPECT_EQ(e, 0);
  ScanTargetsInLine(4, 9);
  for (int32_t e : LineTargetList) EXPECT_EQ(e, 0);
}

TEST_F(SpellsLargeTest, AMonsterCastingTheDeathSpellsStrikesButKillsNothing) {
  for (int c = 0; c < 3; ++c) C(c).stats.hp = C(c).stats.maxHp = 300;
  for (int spell : {16, 17}) {
    SCOPED_TRACE(spell);
    // The caster stands six cells above the leader and faces 0, down towards the party. That puts
    // the leader at index 5 of the line.
    Target(4, kLeaderX, kLeaderY - 24).direction = 0;
    Target(1, kLeaderX + 8, kLeaderY);
    Cast(1, 4, spell, 0);
    EffectGraphicCount = 0;
    MagicCast.targets[0] = 0;
    MagicCast.targetCount = 1;
    // Even with the killing draw before every call, neither the members nor the monsters may lose
    // hit points.
    Course c = Run([&](int, int) { Script({0}); });
    ASSERT_GT(c.ticks, 0);
    if (spell == 17) { EXPECT_NE(LineTargetList[5], 0); }  // the leader, six cells down
    for (int m : {0, 1, 4}) EXPECT_EQ(c.struck.count(m), 0u) << m;
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(C(ch).stats.hp, 300);
    FreeEffectBanks(-1);
  }
}

TEST_F(SpellsLargeTest, SpellFifteenHitsEveryUnitOnceWithBurstsBelowTheTopAndBesideTheMiddle) {
  for (int seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    srand(static_cast<unsigned>(seed));
    // A round may place fewer monsters than the one before, so the old ones and their numbers are
    // removed first.
    for (MonsterRecord& m : Monsters) m = {};
    for (MagicNumberRecord& n : MagicNumber) n = {};
    const int k = 1 + rand() % 20;
    std::vector<int> cells;
    // The area is 11 by 9 cells. Cell 49 is column 5 of row 4, which is the leader's own place, so
    // no monster is put there.
    for (int i = 0; i < 99; ++i)
      if (i != 49) cells.push_back(i);
    // Shuffles only the first k entries, which gives k different cells, so no two monsters share a
    // place.
    for (int i = 0; i < k; ++i) std::swap(cells[i], cells[i + rand() % (cells.size() - i)]);
    for (int i = 0; i < k; ++i) Foe(i, kLeaderX - 20 + 4 * (cells[i] % 11), kLeaderY - 16 + 4 * (cells[i] / 11), 900);
    // The area reaches 20 tiles east of the leader. This monster stands one cell further and must
    // stay unhurt.
    Foe(30, kLeaderX + 24, kLeaderY, 900);
    PartyCast(15);
    Course c = Run();
    ASSERT_GT(c.ticks, 0);
    for (int i = 0; i < k; ++i) {
      int n = 0;
      // Counts the number records of one monster. Exactly one means it was neither missed nor hit
      // twice.
      for (const MagicNumberRecord& r : MagicNumber) n += r.used && r.unit == i;
      EXPECT_EQ(n, 1) << cells[i];
    }
    EXPECT_EQ(Monsters[30].stats.hp, 900);
    EXPECT_GE(c.bursts.size(), 10u);
    for (const auto& b : c.bursts) {
      EXPECT_TRUE(b.first < 288 || b.first > 352) << b.first;
      EXPECT_GE(b.second, 160);
    }
    for (const EffectSpriteRecord& e : EffectSprite) EXPECT_EQ(e.used, 0u);
    FreeEffectBanks(-1);
  }
}

}  // namespace
}  // namespace kt
namespace kt {
namespace {

TEST_F(SpellsLargeTest, AKilledMonsterFadesAndPaysThroughTheGains) {
  MonsterRecord& m = Target(3, kLeaderX, kLeaderY - 12);
  m.stats.exp = 40;
  m.stats.gold = 25;
  PartyCast(16);
  Choose(3);
  const Course c = Run([&](int phase, int frame) {
    if (phase == 1 && frame == 51) Script({0});
  });
  ASSERT_GT(c.ticks, 0);
  // When the effect ends, the monster is only dying. It is still to fade and pay out in the states
  // that follow.
  EXPECT_EQ(Monsters[3].action, kActionDying);
  bool gains = false;
  // Carries on from the state Run left requested and drives the whole cast until it finishes. The
  // state is sampled before each update, so the gains are noticed even if they last a single tick.
  for (int t = 0; t < 2000 && MagicCast.active && MagicCast.state != kCastFinished; ++t) {
    ApplyMagicStateRequest();
    gains = gains || MagicCast.state == kCastGains;
    UpdateMagicCast();
    UpdateMagicNumbers();
    SPR_UpdateSpriteAnimes();
    hl::AdvanceTime(30);
  }
  EXPECT_TRUE(gains);
  EXPECT_EQ(Monsters[3].active, 0);
  EXPECT_EQ(MagicCast.monsterDied, 1);
  EXPECT_EQ(MagicCast.expSum, 40);
  EXPECT_EQ(MagicCast.goldSum, 25);
  EXPECT_EQ(GetDefeatRecording(), 1);
}

}  // namespace
}  // namespace kt
