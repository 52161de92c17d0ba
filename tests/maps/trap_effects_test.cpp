// The sprung trap's effects with scripted draws on a floor of the test's own: the effect and
// grade tables, the effect animation over each member, the numbers and their bounce, the
// statuses and minimap help at the end, the next scene state; and the damage floors of a step.
#include <functional>
#include <string>
#include <vector>

#include "battle/monster_actions.h"
#include "battle/monster_ai.h"
#include "battle/party_turns.h"
#include "game/stats.h"
#include "game/status.h"
#include "magic/screen_tint.h"
#include "maps/minimap.h"
#include "platform/system.h"
#include "tests/maps/dungeon_fixture.h"

namespace kt::test {
namespace {

// An effect: 12 ticks, its second frame (tick 4) tagged as a hit, its last shown to the end.
constexpr int kEffectTicks = 12;
Bytes EffectAnimation() {
  MsaWriter msa;
  msa.AddImage("box.bmp");
  msa.AddPattern({MsaPart(32, 32, 16, 32)});
  msa.AddPattern({MsaPart(32, 32, 16, 32, 32)});
  msa.AddAnime({MsaShow(0, 3), MsaShow(1, 1, 0x1000), MsaShow(0, 2), MsaShow(1, 3), MsaShow(0, 3)});
  return msa.Build();
}

constexpr int kTrapX = 42, kTrapY = 35;  // a block's standing cell

class TrapEffectsTest : public DungeonViewFixture {
 protected:
  void SetUp() override {
    DungeonViewFixture::SetUp();
    PackWriter grp = ChestAndTrapPack();
    if (effectFiles)
      for (int n = 0; n <= 22; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "trap%02d.msa", n);
        grp.AddEntry(name, EffectAnimation());
      }
    folder.Write("grpdata.pac", grp.Build());
    Load(MapLayers::Blank(100, 80));
    DungeonView.scrollX = 20;
    DungeonView.scrollY = 20;
    FloorState.sprungTrap = -1;
    FloorState.damageFloorsOn = 1;
    TrapSequence = {};
    LoadTrapGraphics();
    for (int s = 0; s < 3; ++s) {
      CharacterRecord& c = CharacterTable[s];
      c = {};
      c.present = 1;
      c.stats.level = 1;
      c.stats.hp = 40;
      c.stats.maxHp = 100;
      c.stats.sp = 10;
      c.stats.maxSp = 50;
      for (int16_t& e : c.equipment) e = -1;
      c.x = static_cast<int16_t>(kTrapX + 4 * s);
      c.y = kTrapY;
      c.fieldSlot = static_cast<int16_t>(s);
      FieldParty[s] = {1, static_cast<uint32_t>(s), static_cast<uint32_t>(s)};
      Roster[s] = {1, static_cast<uint32_t>(s), s};
    }
    for (auto& p : MonsterPlan) p = {};
    ASSERT_EQ(GetMaxHP(0), 100);
    ASSERT_EQ(GetMaxMP(0), 50);
  }
  void TearDown() override {
    platform::ScriptRandomMod({});
    ClearTraps();
    SPR_FreeMsa(kTrapEffectSlot, 0);
    for (auto& r : CharacterTable) r = {};
    for (auto& r : Roster) r = {};
    for (auto& p : MonsterPlan) p = {};
    for (auto& n : TrapNumber) n = {0, 0, 0, 8, 0, 0};
    TrapSequence = {};
    FloorState.sprungTrap = -1;
    SetScreenTint(100, 100, 100);
    DungeonViewFixture::TearDown();
  }

  // A trap of the type sprung under the leader, its draws scripted from the first roll on.
  void Spring(int type, const std::vector<int>& draws) {
    AddTrap(kTrapX, kTrapY, type);
    ASSERT_EQ(StepOnTrap(kTrapX, kTrapY), 1);
    SetSceneState(20);
    platform::ScriptRandomMod(draws);
  }
  // Ticks of the trap's scene as the frame runs them (the handler, then the animations) until the
  // scene state leaves 20 or stop says so: the ticks run.
  template <typename Stop>
  int RunUntil(Stop stop, int limit = 400) {
    for (int t = 1; t <= limit; ++t) {
      RunTrap();
      SPR_UpdateSpriteAnimes();
      if (GetSceneState() != 20 || stop()) return t;
    }
    return -1;
  }
  int RunToEnd() {
    return RunUntil([] { return false; });
  }
  static int Hp(int c) { return CharacterTable[c].stats.hp; }

  bool effectFiles = true;
};

TEST_F(TrapEffectsTest, TheTypeAndFirstDrawGiveTheEffectAndTheSecondTheGrade) {
  const struct {
    int type, r1, r2, effect, grade, value;
    const char* name;
  } cases[] = {
      {0, 80, 61, 0, 0, 10, "trap00.msa"},  // HP recovery
      {0, 75, 60, 0, 1, 25, "trap01.msa"},
      {0, 90, 30, 0, 2, 50, "trap02.msa"},
      {0, 99, 10, 0, 3, 100, "trap03.msa"},
      {0, 60, 51, 4, 0, 15, "trap04.msa"},  // SP recovery
      {1, 70, 16, 4, 1, 40, "trap05.msa"},
      {6, 85, 1, 4, 2, 65, "trap06.msa"},
      {2, 60, 50, 7, 0, 0, "trap07.msa"},  // status recovery, ungraded
      {4, 64, 99, 8, 0, 0, "trap08.msa"},  // full recovery
      {0, 59, 99, 9, 0, 0, "trap09.msa"},  // spikes
      {4, 10, 99, 10, 0, 0, "trap10.msa"},  // binding floor
      {0, 39, 81, 11, 0, 0, "trap11.msa"},  // element damage
      {5, 40, 80, 11, 1, 1, "trap12.msa"},
      {3, 30, 41, 11, 2, 2, "trap13.msa"},
      {0, 20, 21, 11, 3, 3, "trap14.msa"},
      {1, 39, 81, 16, 0, 0, "trap16.msa"},  // gas
      {7, 30, 21, 16, 3, 3, "trap19.msa"},
      {0, 5, 99, 21, 0, 0, "trap21.msa"},  // all monsters on the minimap
      {6, 10, 99, 22, 0, 0, "trap22.msa"},  // the whole minimap
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FloorTrap[0] = {2, 1, kTrapX, kTrapY, static_cast<uint8_t>(c.type)};
    FloorState.sprungTrap = 0;
    platform::ScriptRandomMod({c.r1, c.r2});
    char name[16] = {};
    EXPECT_EQ(RollTrapEffect(name), c.effect);
    EXPECT_EQ(GetTrapGrade(), c.grade);
    EXPECT_EQ(GetTrapGradeValue(), c.value);
    EXPECT_EQ(std::string(name), c.name);
  }

  // Types 4 and 7 never give 22: their fourth pair has the threshold 10 and comes first.
  for (int type = 0; type < 8; ++type)
    for (int r1 = 0; r1 < 100; ++r1) {
      FloorTrap[0].type = static_cast<uint8_t>(type);
      platform::ScriptRandomMod({r1, 50});
      const int effect = RollTrapEffect(nullptr);
      if (type == 4 || type == 7) {
        EXPECT_NE(effect, 22) << type << " " << r1;
      }
      if (r1 < 10) {
        EXPECT_EQ(effect, 21) << type << " " << r1;
      }
    }
}

TEST_F(TrapEffectsTest, ADrawBelowEveryGradeKeepsTheLastTrapsGradeWithThisTablesValue) {
  FloorTrap[0] = {2, 1, kTrapX, kTrapY, 1};
  FloorState.sprungTrap = 0;
  char name[16] = {};
  const struct {
    int type, r1, r2, grade, value;
    const char* name;
  } rolls[] = {
      {1, 25, 50, 2, 2, "trap18.msa"},  // gas of grade 2
      {1, 25, 15, 2, 2, "trap18.msa"},  // gas again, 15 below every threshold: grade 2 stays
      {0, 80, 0, 2, 50, "trap02.msa"},  // HP recovery keeps it with the HP table's 50 %
      {0, 99, 5, 3, 100, "trap03.msa"},
      {1, 70, 0, 3, 0, "trap07.msa"},  // SP recovery keeps grade 3, whose value is 0
      {2, 65, 99, 0, 0, "trap07.msa"},  // status recovery: no grade
      {1, 25, 20, 0, 0, "trap16.msa"},  // a gas kept at 0
  };
  for (const auto& r : rolls) {
    SCOPED_TRACE(r.name);
    FloorTrap[0].type = static_cast<uint8_t>(r.type);
    platform::ScriptRandomMod({r.r1, r.r2});
    RollTrapEffect(name);
    EXPECT_EQ(GetTrapGrade(), r.grade);
    EXPECT_EQ(GetTrapGradeValue(), r.value);
    EXPECT_EQ(std::string(name), r.name);
  }
}

TEST_F(TrapEffectsTest, AHealingTrapWaitsForItsSwitchPlaysOnEveryMemberAndBouncesItsNumbers) {
  // type 0, r1 80: HP recovery; r2 40: grade 1, 25 %
  Spring(0, {80, 40});
  ASSERT_EQ(SprAnimes[kTrapSprite].animeNo, 1);
  RunTrap();  // the switch still plays
  EXPECT_EQ(TrapSequence.step, 0);
  EXPECT_EQ(SprAnimes[kTrapEffectSprite].used, 0);
  const int waited = RunUntil([] { return TrapSequence.step == 1; });
  EXPECT_GE(waited, 4);
  EXPECT_EQ(SprAnimes[kTrapSprite].used, 0);
  EXPECT_EQ(TrapSequence.effect, 0);
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    const SprAnime& a = SprAnimes[kTrapEffectSprite + s];
    EXPECT_EQ(a.used, 1);
    EXPECT_EQ(a.dataSlot, kTrapEffectSlot);
    EXPECT_EQ(a.flags & kEndMask, kEndHold);
    int x = 0, y = 0;
    GetCharScreenPos(s, &x, &y);
    EXPECT_EQ(a.x, x);
    EXPECT_EQ(a.y, y);
    EXPECT_EQ(GetTrapNumberKind(s), 2);
    EXPECT_EQ(GetTrapNumberAmount(s), 25);
    EXPECT_EQ(GetTrapNumberKind(s + 3), 0);
  }
  EXPECT_EQ(SPR_GetAnimeCount(kTrapEffectSlot), 1);
  EXPECT_EQ(TrapNumberState, 1);

  // HP changes once the effect has played, and the numbers bounce from that tick on.
  int sx = 0, sy = 0;
  GetCharScreenPos(0, &sx, &sy);
  std::vector<int> xs, ys;
  int hpAtBounce = -1;
  RunUntil([&] {
    if (TrapNumberState != 2) return false;
    if (hpAtBounce < 0) hpAtBounce = Hp(1);
    if (TrapNumber[0].kind == 0) return true;
    xs.push_back(TrapNumber[0].x);
    ys.push_back(TrapNumber[0].y);
    return false;
  });
  EXPECT_EQ(hpAtBounce, 65);
  EXPECT_EQ(Hp(0), 65);
  EXPECT_EQ(SprAnimes[kTrapEffectSprite].used, 0);
  // a bounce of height 8 (16 frames), then 6 (7 frames shown); at height 4 the number has gone
  ASSERT_EQ(xs.size(), 23u);
  const std::vector<int> lift = {0,   -15, -28, -39, -48, -55, -60, -63, -64, -63, -60, -55,
                                 -48, -39, -28, -15, -32, -35, -36, -35, -32, -27, -20};
  for (size_t f = 0; f < xs.size(); ++f) {
    EXPECT_EQ(xs[f], sx - 32 + 2 * static_cast<int>(f)) << f;
    EXPECT_EQ(ys[f], sy - 24 + lift[f]) << f;
  }
  EXPECT_EQ(TrapNumber[0].bounce, 8);

  // the turn goes on with a status turn when no monster attacks
  SetStatus(kWhoCharacter, 0, 2, 1, 10);
  const int turns = GetStatus(kWhoCharacter, 0, 2);
  RunToEnd();
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_NE(GetStatus(kWhoCharacter, 0, 2), turns);
  EXPECT_EQ(TrapNumberState, 0);
  EXPECT_EQ(GetSprungTrap(), -1);
  EXPECT_EQ(FloorTrap[0].state, 2);  // the record stays sprung
  EXPECT_EQ(GetMapAttr(kTrapX, kTrapY), 0);
  EXPECT_EQ(GetMapAttr(kTrapX - 2, kTrapY - 3), 0);
  EXPECT_EQ(SPR_GetAnimeCount(kTrapEffectSlot), 0);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(SprAnimes[kTrapEffectSprite + s].used, 0);
  EXPECT_EQ(StepOnTrap(kTrapX, kTrapY), 2);
}

TEST_F(TrapEffectsTest, SpikesMissEachMemberOnADrawOf20OrBelowAndHitOnTheTaggedFrame) {
  // type 0, r1 50: spikes; the members' draws 20, 21, 0 in member order
  CharacterTable[2].stats.maxHp = 70;
  Spring(0, {50, 99, 20, 21, 99});
  RunUntil([] { return TrapSequence.step == 1; });
  EXPECT_EQ(TrapSequence.effect, 9);
  EXPECT_EQ(GetTrapNumberKind(0), 1);
  EXPECT_EQ(GetTrapNumberAmount(0), -1);
  EXPECT_EQ(GetTrapNumberAmount(1), 30);
  EXPECT_EQ(GetTrapNumberAmount(2), 21);  // 30 % of its base
  int hitsAt = -1;
  const int applied = RunUntil([&] {
    if (hitsAt < 0 && TrapSequence.hitEffects > 0) hitsAt = TrapNumberState;
    return TrapNumberState == 2;
  });
  EXPECT_GT(applied, 0);
  EXPECT_EQ(hitsAt, 1);  // during the effect, before the damage
  EXPECT_EQ(TrapSequence.hitEffects, 2);  // the tagged frame once for each member hit
  EXPECT_EQ(Hp(0), 40);
  EXPECT_EQ(Hp(1), 10);
  EXPECT_EQ(Hp(2), 19);
  EXPECT_EQ(TrapNumber[0].kind, 1);  // the miss mark bounces too
  RunToEnd();
  EXPECT_EQ(GetSceneState(), 0);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(CharacterTable[s].action, 0);  // out of the hurt pose
}

TEST_F(TrapEffectsTest, FullRecoveryFillsHpAndSpFromTwoNumbersPerMember) {
  SetStatus(kWhoCharacter, 1, 200, 1, 0);
  SetStatus(kWhoCharacter, 2, 205, 1, 0);
  Spring(4, {62, 0});  // type 4, r1 62: full recovery
  RunUntil([] { return TrapSequence.step == 1; });
  EXPECT_EQ(TrapSequence.effect, 8);
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(GetTrapNumberKind(s), 2);
    EXPECT_EQ(GetTrapNumberAmount(s), 100);
    EXPECT_EQ(GetTrapNumberKind(s + 3), 4);
    EXPECT_EQ(GetTrapNumberAmount(s + 3), 50);
  }
  RunToEnd();
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(Hp(s), 100);
    EXPECT_EQ(CharacterTable[s].stats.sp, 50);
  }
  EXPECT_EQ(GetStatus(kWhoCharacter, 1, 200), 0);
  EXPECT_EQ(GetStatus(kWhoCharacter, 2, 205), 0);
}

TEST_F(TrapEffectsTest, TheLastingEffectsAtTheEnd) {
  const struct {
    const char* what;
    int type;
    std::vector<int> draws;  // r1, r2, then the end's draws
    int status;              // given to (or cleared from) the members
    bool given[3];
  } cases[] = {
      {"status recovery clears", 2, {62, 0}, 203, {false, false, false}},
      {"binding above 20", 1, {45, 0, 20, 21, 90}, 207, {false, true, true}},
      {"gas grade 0 poisons", 1, {25, 90}, 200, {true, true, true}},
      {"gas grade 1", 1, {25, 61}, 202, {true, true, true}},
      {"gas grade 2", 1, {25, 41}, 204, {true, true, true}},
      {"gas grade 3", 1, {25, 21}, 205, {true, true, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int s = 0; s < 3; ++s) {
      for (int id = 200; id <= 207; ++id) SetStatus(kWhoCharacter, s, id, 0, 0);
      if (c.status == 203) SetStatus(kWhoCharacter, s, 203, 1, 0);
    }
    for (auto& t : FloorTrap) t = {};
    Spring(c.type, c.draws);
    RunToEnd();
    EXPECT_EQ(GetSceneState(), 0);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(GetStatus(kWhoCharacter, s, c.status) != 0, c.given[s]) << s;
  }
}

TEST_F(TrapEffectsTest, MinimapHelpAndTheMonstersTurnAfterTheTrap) {
  InitReductionMap();
  Spring(0, {5, 0});  // all monsters on the minimap
  RunToEnd();
  EXPECT_EQ(DungeonView.allMonsters, 1);
  EXPECT_EQ(DungeonView.visited[0][0], 0);

  for (auto& t : FloorTrap) t = {};
  MonsterPlan[0].action = 8;  // a monster's attack waits: its turn follows, no status turn
  SetStatus(kWhoCharacter, 0, 2, 1, 10);
  const int turns = GetStatus(kWhoCharacter, 0, 2);
  Spring(0, {15, 0});  // the whole minimap
  RunToEnd();
  EXPECT_EQ(DungeonView.visited[0][0], 1);
  EXPECT_EQ(GetSceneState(), 6);
  EXPECT_EQ(GetStatus(kWhoCharacter, 0, 2), turns);
}

TEST_F(TrapEffectsTest, AMemberKilledByTheTrapHoldsTheTurnUntilItHasFallenAndAGameOverStays) {
  CharacterTable[1].stats.hp = 5;
  Spring(0, {50, 99, 21, 21, 21});  // spikes hit everyone
  RunUntil([] { return TrapNumberState == 3; });
  ASSERT_EQ(TrapNumberState, 3);
  EXPECT_EQ(Hp(1), 0);
  EXPECT_EQ(CharacterTable[1].action, kActionDying);
  EXPECT_EQ(GetSceneState(), 20);
  SetSceneState(30);  // a game over meanwhile
  int ticks = 0;
  for (; ticks < 100 && TrapNumberState == 3; ++ticks) {
    RunTrap();
    SPR_UpdateSpriteAnimes();
  }
  EXPECT_GE(ticks, 30);  // the fall takes its 32 frames
  EXPECT_EQ(CharacterTable[1].action, kActionDown);
  EXPECT_EQ(GetSprungTrap(), -1);
  EXPECT_EQ(GetSceneState(), 30);
}

TEST_F(TrapEffectsTest, NumbersGoToTheirOwnSlotsAndOthersAreIgnored) {
  AddTrapNumber(1, 4, 7);
  EXPECT_EQ(TrapNumberState, 1);
  AddTrapNumber(2, 1, 9);
  EXPECT_EQ(GetTrapNumberAmount(4), 7);
  EXPECT_EQ(GetTrapNumberAmount(1), 9);
  EXPECT_EQ(GetTrapNumberAmount(0), 0);
  for (int slot : {-1, 6, 1000}) {
    AddTrapNumber(2, slot, 5);
    EXPECT_EQ(GetTrapNumberKind(slot), 0);
  }
  EXPECT_EQ(GetTrapNumberAmount(4), 7);
  // a new set of numbers starts clean
  TrapNumberState = 0;
  AddTrapNumber(4, 3, 2);
  EXPECT_EQ(GetTrapNumberKind(4), 0);
  EXPECT_EQ(GetTrapNumberKind(1), 0);
  EXPECT_EQ(GetTrapNumberKind(3), 4);
}

// The status-recovery trap (type 2, r1 62) with an effect animation of the test's own: the ticks
// from the effect's start to the end of the sequence.
class TrapEffectEndingTest : public TrapEffectsTest {
 protected:
  void UseEffect(const std::vector<MsaCommandDef>& commands) {
    MsaWriter msa;
    msa.AddImage("box.bmp");
    msa.AddPattern({MsaPart(32, 32, 16, 32)});
    msa.AddPattern({MsaPart(32, 32, 16, 32, 32)});
    msa.AddAnime(commands);
    folder.Write("grpdata.pac", ChestAndTrapPack().AddEntry("trap07.msa", msa.Build()).Build());
  }
  int SpringAndRun(const std::function<void(int)>& each = nullptr) {
    for (auto& t : FloorTrap) t = {};
    Spring(2, {62, 0});
    if (RunUntil([] { return TrapSequence.step == 1; }) < 0) return -2;
    EXPECT_EQ(TrapSequence.effect, 7);
    int t = 0;
    return RunUntil([&] {
      if (each) each(++t);
      return false;
    });
  }
};

TEST_F(TrapEffectEndingTest, TheEffectEndsWhenItsLastFrameShowsWhateverCommandEndsIt) {
  const struct {
    const char* what;
    std::vector<MsaCommandDef> commands;
    int ticks;
  } cases[] = {
      // the finished flag: the last show's tick before its end
      {"last show of 3", {MsaShow(0, 3), MsaShow(1, 1), MsaShow(0, 2), MsaShow(1, 3), MsaShow(0, 3)}, 11},
      {"stop after a one-tick show", {MsaShow(0, 3), MsaShow(1, 3), MsaShow(0, 1), MsaStop()}, 7},
      // no finished flag ever: the last frame shows once the last command is reached
      {"stop after a longer show", {MsaShow(0, 3), MsaShow(1, 3), MsaShow(0, 3), MsaShow(1, 3), MsaStop()}, 12},
      {"one-tick show after a longer show", {MsaShow(0, 3), MsaShow(1, 3), MsaShow(0, 3), MsaShow(1, 3), MsaShow(0, 1)},
       12},
      {"a single one-tick show", {MsaShow(1, 1)}, 1},
      {"a single stop", {MsaStop()}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UseEffect(c.commands);
    EXPECT_EQ(SpringAndRun(), c.ticks);
    EXPECT_EQ(GetSceneState(), 0);
    EXPECT_EQ(GetSprungTrap(), -1);
    EXPECT_EQ(SprAnimes[kTrapEffectSprite].used, 0);
  }
}

TEST_F(TrapEffectEndingTest, AnEffectThatNeverEndsIsGivenUpFarPastItsLengthAndReported) {
  const std::vector<MsaCommandDef> playing = {MsaShow(0, 3), MsaShow(1, 1), MsaShow(0, 2), MsaShow(1, 3),
                                              MsaShow(0, 3)};
  const struct {
    const char* what;
    std::vector<MsaCommandDef> commands;
    std::function<void(int)> each;  // run after each tick of the effect
  } cases[] = {
      // a block that jumps to itself: the animation stands at command 4, tick 0
      {"endless empty block", {MsaShow(0, 3), MsaShow(1, 3), MsaShow(0, 3), MsaRepeat(0), MsaRepeatEnd()}, nullptr},
      {"endless shows", {MsaShow(0, 3), MsaRepeat(0), MsaShow(1, 2), MsaShow(0, 2), MsaRepeatEnd(), MsaStop()}, nullptr},
      {"frozen", playing, [](int t) { if (t == 4) SPR_SetSpriteAnimeFlags(kTrapEffectSprite, 0); }},
      {"paused", playing, [](int t) { if (t == 4) SPR_SetSpriteAnimeFlags(kTrapEffectSprite, kEndHold | kAnimePaused); }},
      {"hidden", playing, [](int t) { if (t == 4) SPR_SetSpriteAnimeDisp(kTrapEffectSprite, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UseEffect(c.commands);
    ::testing::internal::CaptureStderr();
    const int ticks = SpringAndRun(c.each);
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_GT(ticks, 3 * kEffectTicks);
    EXPECT_LT(ticks, 400);
    EXPECT_EQ(GetSceneState(), 0);
    EXPECT_EQ(GetSprungTrap(), -1);
    EXPECT_EQ(SprAnimes[kTrapEffectSprite].used, 0);
    EXPECT_NE(report.find("RunTrap: sprite animation 451 did not end"), std::string::npos) << report;
  }
}

TEST_F(TrapEffectsTest, AHiddenSwitchHoldsTheEffectOnlyUntilItsWaitIsGivenUp) {
  Spring(2, {62, 0});
  SetTrapSpritesVisible(-1, 0);  // never stepped again, as under a cut-in
  ::testing::internal::CaptureStderr();
  const int waited = RunUntil([] { return TrapSequence.step == 1; });
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_GT(waited, 40);
  EXPECT_NE(report.find("RunTrap: sprite animation 419 did not end"), std::string::npos) << report;
  EXPECT_EQ(TrapSequence.effect, 7);
  EXPECT_GT(RunToEnd(), 0);
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_EQ(GetSprungTrap(), -1);
}

class TrapWithoutFilesTest : public TrapEffectsTest {
 protected:
  void SetUp() override {
    effectFiles = false;
    TrapEffectsTest::SetUp();
  }
};

TEST_F(TrapWithoutFilesTest, AMissingEffectOrSwitchAnimationEndsTheTrapAll) {
  // no "trap%02d.msa": the effect has no data and counts as played
  Spring(0, {80, 70});
  EXPECT_GT(RunToEnd(), 0);
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_EQ(Hp(0), 50);

  // no "switch.msa" either: the trap's own animation has nothing to play
  for (auto& t : FloorTrap) t = {};
  SPR_FreeMsa(kTrapAnimeSlot, 0);
  Spring(0, {50, 0, 50, 50, 50});
  EXPECT_GT(RunToEnd(), 0);
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_EQ(Hp(0), 20);
}

// A step of the walking party through the turn machine as the tactical frame runs it: the
// handlers, then the frame's update of the step damage, then the step's end.
class DamageFloorStepTest : public TrapEffectsTest {
 protected:
  void Tick() {
    // 2, 3 and 4 chain on, 5 ends the tick
    for (int guard = 0; guard < 5; ++guard) {
      const int state = GetSceneState();
      if (state == 2) FieldCommand();
      else if (state == 3) RunMonsterTurn();
      else if (state == 4) FieldExecute();
      else if (state == 5) RunMonsterActions();
      if (state == 5 || GetSceneState() == state) break;
    }
    ClearStepDamageTint();
    if (StepDamageFlag) ApplyStepDamage();
    EndPartyStep();
  }
  void Floor(int x, int y, uint16_t bits) {
    for (int r = y - 3; r <= y; ++r)
      for (int c = x - 2; c <= x + 1; ++c) FloorMap.events[static_cast<size_t>(r) * FloorMap.width + c] = bits;
  }
};

TEST_F(DamageFloorStepTest, AStepOntoADamageFloorCostsTwiceItsDamageAndFlashesOneTick) {
  const struct {
    uint16_t bits;
    int cost, r, g, b;
  } cases[] = {{0x400, 4, 199, 100, 199}, {0x800, 4, 199, 60, 60}, {0xC00, 8, 199, 60, 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    for (int s = 0; s < 3; ++s) {
      CharacterTable[s].x = static_cast<int16_t>(kTrapX);
      CharacterTable[s].y = static_cast<int16_t>(kTrapY + 4 * s);
      CharacterTable[s].stats.hp = 40;
      FollowerTrail[s] = {kTrapX, kTrapY + 4 * s, kTrapX, kTrapY + 4 * s};
    }
    for (size_t i = 0; i < FloorMap.cells; ++i) FloorMap.events[i] = 0;
    Floor(kTrapX, kTrapY - 4, c.bits);
    SetStepDirection(4 + 1);  // up
    SetSceneState(2);
    std::vector<int> flashes;
    int r = 0, g = 0, b = 0;
    for (int t = 0; t < 12; ++t) {
      Tick();
      flashes.push_back(GetStepDamageFlash());
      if (GetStepDamageFlash()) GetScreenTint(&r, &g, &b);
    }
    EXPECT_EQ(CharacterTable[0].y, kTrapY - 4);
    EXPECT_EQ(Hp(0), 40 - c.cost);
    EXPECT_EQ(Hp(1), 40);  // member 1 stepped onto the leader's former cell
    int shown = 0;
    for (int f : flashes) shown += f != 0;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(r, c.r);
    EXPECT_EQ(g, c.g);
    EXPECT_EQ(b, c.b);
    EXPECT_EQ(CharacterTable[0].action, 0);  // no hurt pose for a survivor
  }
}

TEST_F(DamageFloorStepTest, TheFloorsFlashWinsOverPoisonsAndSwitchedOffFloorsDoNothing) {
  SetStatus(kWhoCharacter, 0, kStatusPoison, 1, 0);
  SetStatus(kWhoCharacter, 0, kStatusPoisonSteps, 4, 0);  // its fifth step hurts
  Floor(kTrapX, kTrapY, 0x800);
  StepDamageFlag = 1;
  Tick();
  int r = 0, g = 0, b = 0;
  GetScreenTint(&r, &g, &b);
  EXPECT_EQ(GetStepDamageFlash(), 2);
  EXPECT_EQ(g, 60);
  EXPECT_EQ(Hp(0), 37);  // the floor's 2 and the poison's 1
  EXPECT_EQ(GetFloorHurtMember(0), 0);
  EXPECT_EQ(GetFloorHurtMember(1), -1);
  Tick();
  EXPECT_EQ(GetStepDamageFlash(), 0);
  GetScreenTint(&r, &g, &b);
  EXPECT_EQ(g, 100);

  SetStatus(kWhoCharacter, 0, kStatusPoison, 0, 0);
  EnableDamageFloors(0);
  const int hp = Hp(0);
  StepDamageFlag = 1;
  Tick();
  EXPECT_EQ(Hp(0), hp);
  EXPECT_EQ(GetStepDamageFlash(), 0);
  EnableDamageFloors(1);
}

}  // namespace
}  // namespace kt::test
