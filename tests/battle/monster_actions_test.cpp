#include "battle/monster_actions.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle/hit_sequences.h"
#include "battle/popups.h"
#include "engine/anime.h"
#include "engine/sprite_render.h"
#include "engine/utils.h"
#include "game/stats.h"
#include "game/status.h"
#include "magic/cast_results.h"
#include "magic/magic_cast.h"
#include "magic/screen_tint.h"
#include "techniques/effect_primitives.h"
#include "techniques/monster_tech.h"
#include "tests/battle/combat_fixture.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/pack_writer.h"

namespace kt::test {
namespace {

constexpr int kUp = 4, kRight = 6, kDown = 0;
constexpr int kHit = 0x1001;  // type 1, one point, spread 1, pattern 1

// Monsters of kind slot 0 on the open floor, with the sprite system up, the monster technique
// and the cast idle, and a frame that runs the turn machine and then the display update's parts
// that carry monster actions on.
class MonsterActions : public CombatFixture {
 protected:
  void SetUp() override {
    CombatFixture::SetUp();
    ASSERT_EQ(StartSpriteSystem(), 1);
    ResetMonsterTech();
    InitMagic();
    SetScreenTint(100, 100, 100);
    MonsterTurnIndex = 0;
    MonsterActionStarted = 0;
    for (int32_t& c : MonsterStepCounter) c = 0;
    for (MonsterPlanRecord& p : MonsterPlan) p = {};
    for (int m = 0; m < kMonsterCount; ++m) ClearMonsterPlan(m);
    MonsterTechCount = 0;
    MonsterActionCount = 0;
    MonsterKindSlots[0].number = 1;
    KindMonsterData[0].actions[0] = 1;
    ClearNumberPopups();
  }
  void TearDown() override {
    ResetMonsterTech();
    InitMagic();
    SetScreenTint(100, 100, 100);
    for (MonsterTech& t : MonsterTechs) t = {};
    MonsterTechCount = 0;
    MonsterActionCount = 0;
    MonsterTurnIndex = 0;
    MonsterActionStarted = 0;
    for (int32_t& c : MonsterStepCounter) c = 0;
    StopSpriteSystem();
    CombatFixture::TearDown();
  }

  // Monster m planned (and, as the turn controller hands it over, started) with an action.
  static MonsterRecord& Planned(int m, int x, int y, int action, int direction, int kind = 1, int target = -1,
                                int slot = 0) {
    MonsterRecord& r = Foe(m, x, y, 100);
    MonsterPlanRecord& p = MonsterPlan[m];
    ClearMonsterPlan(m);
    p.done = 0;
    p.action = action;
    p.direction = static_cast<uint32_t>(direction);
    p.executionKind = static_cast<uint32_t>(kind);
    p.target = target;
    p.actionSlot = static_cast<uint32_t>(slot);
    r.action = action;
    r.direction = direction;
    r.actionSlot = slot;
    SPR_DeleteSpriteAnime(kMonsterSpriteAnime + m);
    SPR_SetSpriteAnime(kMonsterSpriteAnime + m, 200, 200, 7, direction);
    return r;
  }
  // Monster m standing with nothing to do: asleep, so that no think gives it a plan.
  static void Idle(int m, int x, int y) {
    Foe(m, x, y, 100);
    ClearMonsterPlan(m);
    SetStatus(kWhoMonster, m, 201, 1, 5);
  }
  static void Technique(int number, int range, int flags, int element, int animation = 0) {
    MonsterTech& t = MonsterTechs[number - 40];
    t = {};
    t.range = static_cast<uint8_t>(range);
    t.projectileFlags = static_cast<uint8_t>(flags);
    t.element = static_cast<uint8_t>(element);
    t.animation = static_cast<uint8_t>(animation);
    if (MonsterTechCount < static_cast<uint32_t>(number - 39)) MonsterTechCount = static_cast<uint32_t>(number - 39);
  }
  // The attack animations of kind slot 0's action variant (data slot 7): one per direction.
  static void MonsterAttackAnime(const std::vector<MsaCommandDef>& attack) { LoadAnimes(7, AttackAnimes(attack), 1200); }

  // One tactical frame: the scene states, then what the display update runs of the fight.
  static void Frame() {
    Tick();
    UpdatePartySprites();
    UpdateMonsterSprites();
    UpdateMagicCast();
    UpdateHitSequences();
    UpdateNumberPopups();
    UpdateMonsterTech();
    UpdateDefeats();
    SPR_UpdateSpriteAnimes();
  }
  // Frames until the scene state is s: the frames taken, -1 never within n.
  static int FramesUntil(int s, int n = 400) {
    for (int f = 1; f <= n; ++f) {
      Frame();
      if (GetSceneState() == s) return f;
    }
    return -1;
  }
};

// A step takes 8 frames (4 while the leader runs): a cell on every sixteenth unit, the half-way
// offset between; a monster off the screen takes the whole step in its first frame.
TEST_F(MonsterActions, AStepTakesEightFramesFourWhileTheLeaderRunsAndOneOffTheScreen) {
  struct Case {
    const char* name;
    int x, leaderAction;
    std::vector<int> xs;  // x after each frame
  };
  const int x0 = kLeaderX + 8;
  const Case cases[] = {
      {"walking", x0, 4, {x0, x0 + 1, x0 + 1, x0 + 2, x0 + 2, x0 + 3, x0 + 3, x0 + 4}},
      {"the leader runs", x0, 5, {x0 + 1, x0 + 2, x0 + 3, x0 + 4}},
      {"off the screen", DungeonView.scrollX + 41, 4, {DungeonView.scrollX + 45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MonsterRecord& m = Planned(0, c.x, kLeaderY, 4, kRight);
    C(0).action = static_cast<int16_t>(c.leaderAction);
    std::vector<int> xs;
    for (int f = 0; f < 12 && m.action == 4; ++f) {
      SetSceneState(5);
      RunMonsterActions();
      EXPECT_EQ(GetSceneState(), 4);
      xs.push_back(m.x);
      if (xs.size() == 1 && c.leaderAction == 4 && c.x == x0) { EXPECT_EQ(m.offsetX, 8); }  // half-way
    }
    EXPECT_EQ(xs, c.xs);
    EXPECT_EQ(m.y, kLeaderY);
    EXPECT_EQ(m.offsetX, 0);
    EXPECT_EQ(MonsterPlan[0].done, 1u);
    EXPECT_EQ(MonsterPlan[0].action, -1);
    EXPECT_EQ(MonsterStepCounter[0], 0);
  }
  // A diagonal step moves both axes on the same units.
  MonsterRecord& m = Planned(0, x0, kLeaderY, 4, 7);
  C(0).action = 4;
  for (int f = 0; f < 2; ++f) {
    SetSceneState(5);
    RunMonsterActions();
  }
  EXPECT_EQ(m.x, x0 + 1);
  EXPECT_EQ(m.y, kLeaderY + 1);
  C(0).action = 0;
}

// The member in the cell counters on a draw above 50; the test clears a pending counter first
// and draws only for a member in counter stance.
TEST_F(MonsterActions, CounterStanceOnADrawOf51Not50) {
  struct Case {
    const char* name;
    int slot, status;
    std::vector<int> script;
    int answer;
    size_t draws;
  };
  const Case cases[] = {
      {"51 counters", 1, 11, {51}, 1, 1},
      {"50 does not", 1, 11, {50}, 0, 1},
      {"no stance, no draw", 1, 0, {99}, 0, 0},
      {"nobody in the cell", -1, 11, {99}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Party(3);
    if (c.status) SetStatus(kWhoCharacter, 1, c.status, 1, 0);
    CounterState = {1, 11, 2, 6};
    Script(c.script);
    const int y = c.slot >= 0 ? kLeaderY + 4 * c.slot : kLeaderY - 8;
    EXPECT_EQ(CheckCounterStance(kLeaderX + 1, y - 1, 12), c.answer);
    EXPECT_EQ(draws.size(), c.draws);
    EXPECT_EQ(CounterState.active, static_cast<uint32_t>(c.answer));
    if (c.answer) {
      EXPECT_EQ(CounterState.status, 11u);
      EXPECT_EQ(CounterState.fieldSlot, 1u);
      EXPECT_EQ(CounterState.resumeState, 12u);
    }
  }
}

// After the monster's attack the member in counter stance turns to it and strikes back; then
// the phase the monster was in goes on.
TEST_F(MonsterActions, TheCounteringMemberTurnsAndStrikesBackInBothPhases) {
  for (int phase : {7, 13}) {
    SCOPED_TRACE(phase);
    Party(1);
    C(0).direction = kDown;
    SetStatus(kWhoCharacter, 0, 11, 1, 0);
    // The monster stands above the leader and strikes down at it.
    MonsterRecord& m = Planned(0, kLeaderX, kLeaderY - 4, 8, kDown);
    Script({51});
    ASSERT_EQ(CheckCounterStance(kLeaderX, kLeaderY, phase == 7 ? 6 : 12), 1);
    platform::ScriptRandomMod({});
    MonsterTurnIndex = 0;
    SetSceneState(phase);
    EXPECT_GT(FramesUntil(14), 0);
    EXPECT_EQ(C(0).direction, (m.direction + 4) & 7);
    EXPECT_EQ(MonsterPlan[0].done, 1u);
    EXPECT_EQ(MonsterTurnIndex, 1);
    Frame();
    EXPECT_EQ(GetSceneState(), 15);
    EXPECT_EQ(WeaponAttack.side, kSideMember);
    EXPECT_EQ(WeaponAttack.attacker, 0);
    EXPECT_EQ(WeaponAttack.direction, kUp);
    EXPECT_EQ(AttackTargets.ids[0], 0);  // the monster
    EXPECT_GE(FramesUntil(0), 1);        // the counter ends, the phase resumes and ends
    EXPECT_EQ(CounterState.active, 0u);
  }
}

// The monster phase passes monsters without a plan within one frame; the mover takes its 8; its
// end removes status 7, ticks the statuses and focuses the first able member.
TEST_F(MonsterActions, TheMonsterPhasePassesIdleMonstersInOneFrameAndTheMoverInEight) {
  Party(3);
  SetStatus(kWhoCharacter, 0, 202, 1, 5);  // the leader cannot act: member 1 gets the focus
  SetStatus(kWhoCharacter, 1, 7, 1, 0);
  SetStatus(kWhoCharacter, 2, 2, 1, 10);
  Regroup(3);
  for (int m = 1; m <= 5; ++m) Idle(m, kLeaderX + 4 * m, kLeaderY - 12);
  // The mover is handed over by the turn controller; the idle ones follow it.
  MonsterRecord& mover = Planned(0, kLeaderX + 8, kLeaderY - 8, 4, kRight);
  MonsterTurnIndex = 0;
  SetSceneState(13);
  int frames = 0;
  while (GetSceneState() == 13 && frames < 20) {
    RunMonsterActions();
    ++frames;
  }
  EXPECT_EQ(frames, 8);
  EXPECT_EQ(mover.x, kLeaderX + 12);
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_EQ(MonsterTurnIndex, 0);
  EXPECT_EQ(GetStatus(kWhoCharacter, 1, 7), 0);
  EXPECT_EQ(GetStatus(kWhoCharacter, 2, 2), 25);  // a status turn
  EXPECT_EQ(ActingMember, 1);
  for (int m = 1; m <= 5; ++m) EXPECT_EQ(MonsterPlan[m].action, -1);
}

// Monsters with nothing planned or a plan already done pass; with none active the phase ends at
// once.
TEST_F(MonsterActions, AMonsterPhaseOfIdleMonstersEndsInItsFirstFrame) {
  Party(1);
  for (int m = 0; m < 5; ++m) Idle(m, kLeaderX + 4 * m, kLeaderY - 12);
  Monsters[2].active = 0;
  MonsterTurnIndex = 0;
  SetSceneState(13);
  RunMonsterActions();
  EXPECT_EQ(GetSceneState(), 0);
}

// The ranged technique's attack: kind from the projectile flags, reach from the range (two more
// for records 57-61 and 63), element; execution kind 10 starts no attack.
TEST_F(MonsterActions, TheRangedTechniqueTakesItsAttackFromTheTechniqueRecord) {
  struct Case {
    const char* name;
    int number, range, flags, element, executionKind;
    bool attack;
    int kind, reach;
  };
  const Case cases[] = {
      {"record 58 reaches two further", 98, 3, 0, 2, 2, true, 3, 5},
      {"record 57", 97, 3, 1, 0, 3, true, 7, 5},
      {"record 61", 101, 2, 2, 0, 2, true, 11, 4},
      {"record 63", 103, 2, 3, 0, 2, true, 15, 4},
      {"record 56 as it stands", 96, 3, 0, 0, 2, true, 3, 3},
      {"record 62 as it stands", 102, 3, 0, 0, 2, true, 3, 3},
      {"flags past 3 are taken as 3", 44, 4, 9, 0, 2, true, 15, 4},
      {"a plain attack number: the defaults", 5, 0, 0, 0, 2, true, 3, 4},
      {"execution kind 10", 43, 3, 0, 0, 10, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMonsterTech();
    WeaponAttack = {};
    if (c.number >= 40) Technique(c.number, c.range, c.flags, c.element);
    KindMonsterData[0].actions[1] = static_cast<uint16_t>(c.number);
    Planned(0, kLeaderX, kLeaderY - 12, 8, kDown, c.executionKind, -1, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunMonsterRangedTech(0), 0);
    const std::string reports = testing::internal::GetCapturedStderr();
    if (c.flags > 3) {
      EXPECT_NE(reports.find("DAT\\MnstTech.dat: technique 44: projectile flags 9, taken as 3\n"), std::string::npos)
          << reports;
    }
    EXPECT_EQ(MonsterActionStarted, 1u);
    EXPECT_EQ(WeaponAttack.active, c.attack ? 1 : 0);
    if (c.attack) {
      EXPECT_EQ(WeaponAttack.kind, c.kind);
      EXPECT_EQ(WeaponAttack.reach, c.reach);
      EXPECT_EQ(WeaponAttack.element, c.element);
      EXPECT_EQ(WeaponAttack.side, kSideMonster);
    }
    int frames = 0;
    while (!RunMonsterRangedTech(0) && frames < 300) {
      UpdateMonsterTech();
      SPR_UpdateSpriteAnimes();
      ++frames;
    }
    EXPECT_LT(frames, 300);
    if (!c.attack) { EXPECT_EQ(frames, 2); }  // the plain sequence ends on its first tick, seen on the next
    EXPECT_EQ(MonsterActionStarted, 0u);
    EXPECT_EQ(Monsters[0].action, 0);
    EXPECT_EQ(MonsterPlan[0].action, -1);
    EXPECT_EQ(MonsterPlan[0].done, 1u);
  }
}

// A monster's blow through the plain sequence: the member takes the hurt pose, loses HP and its
// number shows; the technique ends only once the numbers have stopped.
TEST_F(MonsterActions, AMonstersBlowLandsThroughThePlainSequence) {
  Party(1);
  C(0).stats.hp = C(0).stats.maxHp = 80;
  MonsterAttackAnime({MsaShow(0, 2), MsaShow(0, 2, kHit), MsaShow(0, 2)});
  MonsterRecord& m = Planned(0, kLeaderX, kLeaderY - 4, 8, kDown, 1, 0);
  m.stats.strength = 40;
  HitEffects(10);
  MonsterTurnIndex = 0;
  SetSceneState(13);
  bool hurt = false;
  int shown = -1, frames = 0;
  for (; frames < 300 && GetSceneState() == 13; ++frames) {
    Frame();
    if (C(0).action == kActionHurt) hurt = true;
    shown = std::max(shown, UnitDamageShown[0]);
  }
  EXPECT_TRUE(hurt);
  EXPECT_LT(C(0).stats.hp, 80);
  EXPECT_EQ(shown, 80 - C(0).stats.hp);
  EXPECT_GT(frames, 6);
  EXPECT_NE(GetSceneState(), 13);
  EXPECT_EQ(MonsterPlan[0].done, 1u);

  // The engine waits for a moving number.
  StartMonsterTech(0, 1);
  UpdateMonsterTech();
  EXPECT_EQ(EndMonsterTech(), 0);  // the end is requested, and taken on the next tick
  UpdateMonsterTech();
  SetPopupActive(1);
  EXPECT_EQ(EndMonsterTech(), 0);
  SetPopupActive(0);
  EXPECT_EQ(EndMonsterTech(), 1);
  EXPECT_EQ(EndMonsterTech(), 0);
}

// A blow that fells the last member standing ends the monster phase in the game-over state.
TEST_F(MonsterActions, MonstersWipingThePartyReachTheGameOverState) {
  Party(1);
  C(0).stats.hp = 1;
  MonsterAttackAnime({MsaShow(0, 2), MsaShow(0, 2, kHit), MsaShow(0, 2)});
  MonsterRecord& m = Planned(0, kLeaderX, kLeaderY - 4, 8, kDown, 1, -1);
  m.stats.strength = 60;
  HitEffects(4);
  Idle(1, kLeaderX + 8, kLeaderY - 12);
  MonsterTurnIndex = 0;
  SetSceneState(13);
  EXPECT_GE(FramesUntil(30), 1);
  EXPECT_EQ(C(0).stats.hp, 0);
}

// The party wiped in a scripted battle by monster 1's blow: the game over's reset of the battle
// leaves no monster's turn behind, and in the next scripted battle monster 0 thinks and acts in
// the first monster phase.
TEST_F(MonsterActions, AfterAWipeInAScriptedBattleTheNextBattlesMonsterPhaseBeginsAtMonster0) {
  Party(1);
  C(0).stats.hp = 1;
  MonsterAttackAnime({MsaShow(0, 2), MsaShow(0, 2, kHit), MsaShow(0, 2)});
  HitEffects(4);
  Idle(0, kLeaderX + 8, kLeaderY - 12);  // it has had its turn
  MonsterRecord& m = Planned(1, kLeaderX, kLeaderY - 4, 8, kDown, 1, -1);
  m.stats.strength = 60;
  EventBattleFlag = 1;
  MonsterTurnIndex = 1;
  SetSceneState(13);
  ASSERT_GE(FramesUntil(30), 1);
  ResetMapActors();  // how the game over ends a scripted battle
  ASSERT_EQ(EventBattleFlag, 0u);
  EXPECT_EQ(MonsterTurnIndex, 0);

  // The next scripted battle: monster 0 stands in front of the leader.
  Party(1);
  EventBattleFlag = 1;
  MonsterKindSlots[0].number = 1;
  KindMonsterData[0].aiType = 1;
  MonsterAttackAnime({MsaShow(0, 2), MsaShow(0, 2, kHit), MsaShow(0, 2)});
  HitEffects(4);
  Foe(0, kLeaderX, kLeaderY - 4, 100).direction = kDown;
  SPR_SetSpriteAnime(kMonsterSpriteAnime, 200, 200, 7, kDown);
  ClearMonsterPlan(0);
  SetSceneState(12);
  Tick();
  EXPECT_EQ(GetSceneState(), 13);  // monster 0 has planned and acts
  EXPECT_EQ(MonsterTurnIndex, 0);
  EXPECT_NE(MonsterPlan[0].action, -1);
  EventBattleFlag = 0;
}

// The party wiped by monster 0's technique blow while the technique still runs: the game over's
// freeing of the monsters takes the started action with it, so in the next fight the monster
// attacking in the step phase starts its own technique and the turn goes on.
TEST_F(MonsterActions, AfterAWipeMidTechniqueTheNextFightsAttackerStartsItsTechnique) {
  Party(1);
  C(0).stats.hp = 1;
  MonsterAttackAnime({MsaShow(0, 2), MsaShow(0, 2, kHit), MsaShow(0, 2)});
  HitEffects(4);
  MonsterRecord& m = Planned(0, kLeaderX, kLeaderY - 4, 8, kDown, 1, 0);
  m.stats.strength = 60;
  MonsterTurnIndex = 0;
  SetSceneState(13);
  ASSERT_GE(FramesUntil(30), 1);
  ASSERT_EQ(MonsterActionStarted, 1u);  // the wipe ended the phase before the action
  FreeMonsterSystem();  // how the game over's rebuild ends the fight

  // The next fight: monster 0 above the leader strikes in the step phase.
  Party(1);
  MonsterKindSlots[0].number = 1;
  KindMonsterData[0].actions[0] = 1;
  MonsterAttackAnime({MsaShow(0, 2), MsaShow(0, 2, kHit), MsaShow(0, 2)});
  HitEffects(4);
  Planned(0, kLeaderX, kLeaderY - 4, 8, kDown, 1, 0);
  MonsterTurnIndex = 0;
  SetSceneState(7);
  Frame();
  EXPECT_EQ(MonsterTechState.user, 0);  // its technique runs
  EXPECT_GE(FramesUntil(0), 1);
  EXPECT_EQ(MonsterPlan[0].done, 1u);
}

// Plans that name nothing to run end at once and the phase goes on: an execution kind without a
// routine, a running action slot outside 0-3, a technique past the records read, a cast that
// does not exist.
TEST_F(MonsterActions, BadPlansEndTheirActionAndThePhaseGoesOn) {
  struct Case {
    const char* name;
    int action, executionKind, slot, number;
  };
  const Case cases[] = {
      {"execution kind 6", 8, 6, 0, 1},
      {"execution kind 12", 8, 12, 0, 1},
      {"slot 4", 8, 0, 4, 1},
      {"technique 129 past the records", 8, 0, 0, 129},
      {"technique 129, ranged", 8, 2, 0, 129},
      {"technique 129, with a target", 8, 1, 0, 129},
      {"a cast that was never started", 17, 0, 0, 148},
  };
  Technique(43, 4, 0, 0);
  for (int phase : {7, 13}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (phase == 7 ? " (step phase)" : " (monster phase)"));
      Party(1);
      ResetMonsterTech();
      KindMonsterData[0].actions[0] = static_cast<uint16_t>(c.number);
      Planned(0, kLeaderX + 8, kLeaderY - 12, c.action, kDown, c.executionKind, 0, c.slot);
      Monsters[0].actionSlot = c.slot;
      MonsterTurnIndex = 0;
      SetSceneState(phase);
      const int frames = FramesUntil(0, 5);
      EXPECT_GE(frames, 1);
      EXPECT_LE(frames, 2);  // handed on through the turn controller's state 6 or 12
      EXPECT_EQ(MonsterPlan[0].action, -1);
      EXPECT_EQ(Monsters[0].action, 0);
      EXPECT_EQ(WeaponAttack.active, 0);
      EXPECT_EQ(MonsterActionStarted, 0u);
    }
  }
  EXPECT_EQ(GetRunningActionNo(31), -1);  // inactive
}

// The green pulse of a technique shown with its name: up to 164 and back, then the effect and the
// end of the action with the technique's engine free again.
TEST_F(MonsterActions, TheNamedTechniquePulsesGreenAndEnds) {
  Party(1);
  Technique(60, 1, 0, 0);
  KindMonsterData[0].actions[0] = 60;
  Planned(0, kLeaderX, kLeaderY - 4, 8, kDown, 9, 0);
  EXPECT_EQ(ShowMonsterTechName(0), 0);
  int calls = 0, highest = 0;
  while (calls < 100) {
    ++calls;
    UpdateMonsterTech();
    const int done = ShowMonsterTechName(0);
    int r = 0, g = 0, b = 0;
    GetScreenTint(&r, &g, &b);
    highest = std::max(highest, g);
    if (done) break;
  }
  EXPECT_EQ(calls, 32);
  EXPECT_EQ(highest, 164);
  int r = 0, g = 0, b = 0;
  GetScreenTint(&r, &g, &b);
  EXPECT_EQ(g, 100);
  EXPECT_EQ(TechPulse.direction, -1);
  EXPECT_EQ(MonsterPlan[0].action, -1);
  EXPECT_EQ(EndMonsterTech(), 0);  // already ended: the next technique may start
}

// A technique shown with its name whose animation never ends (its own, or the monster's pose
// when it has none) ends after its bound of ticks with a report, as if the animation had ended.
TEST_F(MonsterActions, TheNamedTechniqueOfALoopingPoseEndsAfterItsBound) {
  Party(1);
  MsaWriter w;
  w.AddImage("none.bmp");
  w.AddPattern({MsaPart(8, 8, 4, 4)});
  for (int i = 0; i < 8; ++i) w.AddAnime({MsaShow(0, 2), MsaRepeat(0), MsaShow(0, 2), MsaRepeatEnd()});
  for (const int animation : {0, 1}) {
    SCOPED_TRACE(animation);
    ResetMonsterTech();
    MonsterAttackAnime({MsaShow(0, 2), MsaRepeat(0), MsaShow(0, 2), MsaRepeatEnd()});
    LoadAnimes(kMonsterTechAnimeSlot, w.Build(), kMonsterTechFirstGraphic);
    Technique(60, 1, 0, 0, animation);
    KindMonsterData[0].actions[0] = 60;
    Planned(0, kLeaderX, kLeaderY - 4, 8, kDown, 9, 0);
    testing::internal::CaptureStderr();
    int calls = 0;
    for (; calls < kMaxMonsterTechTicks + 200; ++calls) {
      UpdateMonsterTech();
      if (ShowMonsterTechName(0)) break;
      SPR_UpdateSpriteAnimes();
    }
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_GE(calls, kMaxMonsterTechTicks - 1);
    EXPECT_LE(calls, kMaxMonsterTechTicks + 1);
    EXPECT_NE(report.find("technique 60"), std::string::npos) << report;
    EXPECT_NE(report.find("1800 ticks"), std::string::npos) << report;
    EXPECT_EQ(MonsterPlan[0].action, -1);
    EXPECT_EQ(SprAnimes[kMonsterTechSprite].used, 0);
    EXPECT_EQ(IsMonsterTechRunning(), 0);
    int r = 0, g = 0, b = 0;
    GetScreenTint(&r, &g, &b);
    EXPECT_EQ(g, 100);
  }
}

// A beam whose user's pose carries no hit frame begins once the monster's attack has ended,
// though the attack's end leaves the user in a standing pose that loops for ever.
TEST_F(MonsterActions, ABeamWhosePoseHasNoHitFrameBeginsWhenTheAttackEnds) {
  Party(1);
  MsaWriter standing;
  standing.AddImage("none.bmp");
  standing.AddPattern({MsaPart(8, 8, 4, 4)});
  for (int i = 0; i < 24; ++i) standing.AddAnime({MsaShow(0, 2), MsaRepeat(0), MsaShow(0, 2), MsaRepeatEnd()});
  LoadAnimes(6, standing.Build(), 1100);
  MonsterAttackAnime({MsaShow(0, 2), MsaShow(0, 2), MsaShow(0, 2)});
  for (const int number : {97, 118}) {
    SCOPED_TRACE(number);
    ResetMonsterTech();
    WeaponAttack = {};
    ClearEffectPrimitive(-1);
    Technique(number, 3, 0, 0);
    KindMonsterData[0].actions[1] = static_cast<uint16_t>(number);
    Planned(0, kLeaderX, kLeaderY - 12, 8, kDown, 2, -1, 1);
    bool drawn = false;
    int frames = 0;
    for (; frames < 600 && !RunMonsterRangedTech(0); ++frames) {
      UpdateMonsterSprites();
      UpdateMonsterTech();
      SPR_UpdateSpriteAnimes();
      for (const EffectPrimitiveRecord& p : EffectPrimitive) drawn = drawn || p.used;
    }
    EXPECT_LT(frames, 600);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(MonsterPlan[0].action, -1);
  }
}

// The technique's own animation: "tec%03d90.msa" of its animation byte - 1, into slot 32 from
// graphic 3712; none for byte 0 or a number the table does not hold.
TEST_F(MonsterActions, ATechniquesAnimationLoadsIntoSlot32) {
  MsaWriter w;
  w.AddImage("tec_i.bmp");
  w.AddPattern({MsaPart(8, 8, 4, 4)});
  w.AddAnime({MsaShow(0, 3)});
  PackWriter pack;
  pack.AddEntry("tec00490.msa", w.Build());
  pack.AddEntry("tec_i.bmp", MakeBmp8(8, 8, std::vector<uint8_t>(64, 3), std::vector<Rgb>(256, {10, 200, 10})));
  folder.Write("grpdata.pac", pack.Build());
  SPR_FreeMsa(kMonsterTechAnimeSlot, 1);
  Technique(45, 1, 0, 0, 0);
  LoadMonsterTechAnimation(45);
  EXPECT_EQ(Animes[kMonsterTechAnimeSlot].animeCount, 0);
  LoadMonsterTechAnimation(200);
  EXPECT_EQ(Animes[kMonsterTechAnimeSlot].animeCount, 0);
  Technique(45, 1, 0, 0, 5);
  LoadMonsterTechAnimation(45);
  EXPECT_EQ(Animes[kMonsterTechAnimeSlot].animeCount, 1);
  EXPECT_EQ(Animes[kMonsterTechAnimeSlot].firstGraphic, kMonsterTechFirstGraphic);

  // The action's graphics by its category: the technique's animation comes with a technique.
  SPR_FreeMsa(kMonsterTechAnimeSlot, 1);
  MonsterActionCount = 45;
  kt::MonsterActions[45 - 1].category = 3;
  KindMonsterData[0].actions[2] = 45;
  Planned(0, kLeaderX, kLeaderY - 4, 8, kDown, 0, -1, 2);
  LoadActionParts(0);
  EXPECT_EQ(Animes[kMonsterTechAnimeSlot].animeCount, 1);
  EXPECT_EQ(MonsterKindSlots[0].variant, 2);
  SPR_FreeMsa(kMonsterTechAnimeSlot, 1);
  kt::MonsterActions[45 - 1].category = 0;
}

}  // namespace
}  // namespace kt::test
