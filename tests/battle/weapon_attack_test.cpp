#include "battle/weapon_attack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/sound.h"
#include "game/experience.h"
#include "game/items.h"
#include "game/stats.h"
#include "game/status.h"
#include "magic/screen_tint.h"
#include "tests/battle/combat_fixture.h"
#include "tests/support/wav_writer.h"

namespace kt::test {
namespace {

using Attacks = CombatFixture;

constexpr int kUp = 4, kDown = 0;
constexpr int kHit = 0x1001;  // type 1, one point, spread 1, pattern 1 (no offset)

TEST_F(Attacks, CriticalChances) {
  struct Case {
    const char* name;
    int weapon, critical, classId, classLevel, status;
    std::vector<int> script;
    int wantCritical, wantMiss;
    size_t wantDraws;
  };
  const Case cases[] = {
      {"base 5: 95 is not critical", 20, 0, 0, 0, 0, {95}, 0, 0, 1},
      {"base 5: 96 is", 20, 0, 0, 0, 0, {96}, 1, 0, 1},
      {"base 5: 99 is", 20, 0, 0, 0, 0, {99}, 1, 0, 1},
      {"class 12 at class level 3: 73 is not", 20, 0, 12, 3, 0, {73}, 0, 0, 1},
      {"class 12 at class level 3: 74 is", 20, 0, 12, 3, 0, {74}, 1, 0, 1},
      {"a chance of 85 is capped at 75: 25 is not", 20, 80, 0, 0, 0, {25}, 0, 0, 1},
      {"capped at 75: 26 is", 20, 80, 0, 0, 0, {26}, 1, 0, 1},
      {"class 3 at class level 0 has no bonus", 20, 0, 3, 0, 0, {95}, 0, 0, 1},
      {"weapon 190: the second draw 51 is critical", 190, 0, 0, 0, 0, {99, 51}, 1, 0, 2},
      {"weapon 190: 50 misses", 190, 0, 0, 0, 0, {99, 50}, 0, 1, 2},
      {"status 18 never misses", 190, 0, 0, 0, 18, {0, 50}, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Party(1);
    Weapon(c.weapon, 6, 1, 0);
    ItemTable[c.weapon].critical = static_cast<uint16_t>(c.critical);
    C(0).equipment[kWeaponSlot] = static_cast<int16_t>(c.weapon);
    C(0).classId = static_cast<uint8_t>(c.classId);
    C(0).classSlots[0] = {static_cast<uint8_t>(c.classId + 1), static_cast<uint8_t>(c.classLevel), 0};
    if (c.status) SetStatus(kWhoCharacter, 0, c.status, 1, 0);
    CriticalFlag = MissFlag = 0;
    Script(c.script);
    EXPECT_EQ(RollCritical(0, 0), c.wantCritical);
    EXPECT_EQ(CriticalFlag, static_cast<uint32_t>(c.wantCritical));
    EXPECT_EQ(MissFlag, static_cast<uint32_t>(c.wantMiss));
    EXPECT_EQ(draws.size(), c.wantDraws);
  }
}

TEST_F(Attacks, DodgesAreDrawnForEveryTargetAndStatusesForbidThem) {
  for (int status : {0, 201, 202, 206}) {
    SCOPED_TRACE(status);
    Party(1);
    for (auto& m : Monsters) m = {};
    Foe(0, kLeaderX, Ahead(1));
    Foe(1, kLeaderX, Ahead(2));
    if (status) SetStatus(kWhoMonster, 0, status, 1, 0);
    C(0).direction = kUp;
    C(0).action = 0;  // no critical roll
    Script({96, 95});
    BeginAttack(kSideMember, 0, 2, 2, 0);
    EXPECT_EQ(draws, (std::vector<int>{100, 100}));
    EXPECT_EQ(GetEvadeState(0), status ? 0 : 1);
    EXPECT_EQ(GetEvadeState(1), 0);
    EXPECT_EQ(GetEvadeState(5), 0);  // not a target
    EXPECT_EQ(WeaponAttack.length, status ? 6 : 13);  // a dodge lengthens to base + 13
    ResetCombat();
  }
}

TEST_F(Attacks, TargetsAlongTheFacing) {
  struct Case {
    const char* name;
    int side, kind, reach;
    std::vector<std::pair<int, int>> monsters;  // cells
    bool wall;
    std::vector<int> wantIds, wantDelays;
    int wantReach;
  };
  const int x = kLeaderX;
  const Case cases[] = {
      {"kind 2 through two monsters", 0, 2, 2, {{x, Ahead(1)}, {x, Ahead(2)}}, false, {0, 1}, {2, 6}, 2},
      {"a member's shot stops at the first monster", 0, 3, 4, {{x, Ahead(2)}, {x, Ahead(3)}}, false, {0}, {6}, 4},
      {"a shot through every unit", 0, 7, 4, {{x, Ahead(2)}, {x, Ahead(3)}}, false, {0, 1}, {6, 10}, 4},
      {"a wall stops a member's shot", 0, 3, 4, {{x, Ahead(3)}}, true, {}, {}, 2},
      {"a wall does not stop a melee", 0, 1, 1, {{x, Ahead(1)}}, true, {0}, {2}, 1},
      {"a returning weapon reaches at 4n - 3", 0, 11, 4, {{x, Ahead(3)}}, false, {0}, {9}, 4},
      {"the sweep takes the three cells in front", 0, 16, 1,
       {{x, Ahead(1)}, {x + 4, Ahead(1)}, {x - 4, Ahead(1)}, {x + 4, kLeaderY}}, false, {0, 1, 2}, {1, 1, 1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Party(1);
    for (auto& m : Monsters) m = {};
    for (size_t i = 0; i < c.monsters.size(); ++i) Foe(static_cast<int>(i), c.monsters[i].first, c.monsters[i].second);
    std::memset(FloorMap.attributes, 0, FloorMap.cells);
    if (c.wall) Block(x, Ahead(2), 0x01);
    C(0).direction = kUp;
    C(0).action = 0;
    platform::ScriptRandomMod({0, 0, 0, 0});
    BeginAttack(kSideMember, 0, c.kind, c.reach, 0);
    std::vector<int> ids, delays;
    for (int i = 0; i < AttackTargets.count; ++i) {
      ids.push_back(AttackTargets.ids[i]);
      delays.push_back(AttackTargets.delays[i]);
    }
    EXPECT_EQ(ids, c.wantIds);
    EXPECT_EQ(delays, c.wantDelays);
    EXPECT_EQ(WeaponAttack.reach, c.wantReach);
    EXPECT_EQ(C(0).stats.tension, c.wantIds.empty() ? 0 : 2);  // the attacker's tension rises
    ResetCombat();
  }
  // A monster's line ignores walls and starts at its own cell.
  Party(1);
  for (auto& m : Monsters) m = {};
  Foe(0, kLeaderX, Ahead(3)).direction = kDown;
  Block(kLeaderX, Ahead(2), 0x01);
  BeginAttack(kSideMonster, 0, 3, 4, 0);
  ASSERT_EQ(AttackTargets.count, 1);
  EXPECT_EQ(AttackTargets.ids[0], 0);  // character 0
  EXPECT_EQ(AttackTargets.delays[0], 10);
}

TEST_F(Attacks, AnUnknownKindStrikesAsMeleeAndSpeedZeroKeepsTheDelays) {
  Party(1);
  Foe(0, kLeaderX, Ahead(1));
  C(0).direction = kUp;
  BeginAttack(kSideMember, 0, 19, 5, 0);
  EXPECT_EQ(WeaponAttack.kind, 1);
  EXPECT_EQ(WeaponAttack.reach, 1);
  ASSERT_EQ(AttackTargets.count, 1);
  SetAttackSpeed(0);
  EXPECT_EQ(AttackTargets.delays[0], 2);
  EXPECT_EQ(WeaponAttack.speed, 16);
  SetAttackSpeed(8);
  EXPECT_EQ(AttackTargets.delays[0], 2 * 256 / 128 + 1);
  int frames = 0;
  while (!UpdateAttack() && frames < 200) ++frames;
  EXPECT_LT(frames, 200);
}

// A member's kill, end to end: the hit at its tagged frame, the fade, the removal, the rewards,
// the level-up display, the class experience and the reset; the answer waits for the effects.
TEST_F(Attacks, AMembersKillEndToEnd) {
  ASSERT_EQ(StartSpriteSystem(), 1);
  HeadlessSound sound;
  folder.Write("WAV/132.wav", WavFile(1, 8000, 8, PatternBytes(400, 1)));
  Party(1);
  C(0).direction = kUp;
  C(0).action = 8;
  C(0).stats.strength = 200;
  C(0).stats.tension = 100;
  C(0).classId = 2;
  C(0).classSlots[0] = {3, 1, 0};
  ExpTable[0][1] = 10;  // 11 experience make level 2, and no more
  for (int l = 2; l < kExpLevels; ++l) ExpTable[0][l] = 1000;
  MonsterRecord& m = Foe(0, kLeaderX, Ahead(1), 30);
  m.stats.exp = 20;
  m.stats.gold = 7;
  MemberAttackAnime({MsaShow(0, 2), MsaShow(0, 2, kHit), MsaShow(0, 2)});
  HitEffects(40);
  Script({99, 0, 0, 0, 0});  // no critical, no dodge, the blow's two draws, the bounce side
  BeginAttack(kSideMember, 0, 1, 1, 0);
  EXPECT_EQ(WeaponAttack.baseLength, 6);
  EXPECT_EQ(WeaponAttack.hitFrames, 1);
  int hitFrame = -1, removedFrame = -1, rewardFrame = -1, levelFrame = -1, doneFrame = -1;
  bool labelShown = false;
  for (int f = 0; f < 300 && doneFrame < 0; ++f) {
    if (AttackFrame()) doneFrame = f;
    if (hitFrame < 0 && Monsters[0].action == 28) hitFrame = WeaponAttack.frame;
    if (removedFrame < 0 && !Monsters[0].active) removedFrame = f;
    if (rewardFrame < 0 && Gold == 7) rewardFrame = f;
    if (WeaponAttack.phase == 2 && LevelUpFlags[0]) labelShown = true;
    if (levelFrame < 0 && C(0).stats.level == 2) levelFrame = f;
  }
  EXPECT_EQ(hitFrame, 4);  // the tagged command starts at frame 2, the point fires at 2 + 2
  EXPECT_EQ(removedFrame, 20);  // 16 frames of fading from frame 5 (base length - 1)
  EXPECT_GT(rewardFrame, removedFrame + 32);  // the experience and gold rise first
  EXPECT_EQ(C(0).stats.exp, 20u);
  EXPECT_EQ(Gold, 7u);
  EXPECT_EQ(levelFrame, rewardFrame);
  EXPECT_TRUE(labelShown);
  EXPECT_NE(SoundSlots[2], nullptr);  // the level-up sound
  EXPECT_EQ(C(0).classSlots[0].classExp, 20);
  EXPECT_GE(doneFrame, rewardFrame + 16 + 17);
  EXPECT_EQ(HitSequence[0].flags, 0u);  // reset
  EXPECT_EQ(UnitDamageShown[0], -1);
  EXPECT_EQ(WeaponAttack.active, 0);
  for (uint32_t& e : ExpTable[0]) e = 0;
  StopSpriteSystem();
}

TEST_F(Attacks, ALongMeleeStrikesBothMonstersAndTheLastKillEndsAScriptedBattle) {
  ASSERT_EQ(StartSpriteSystem(), 1);
  Party(1);
  C(0).direction = kUp;
  C(0).stats.strength = 200;
  C(0).stats.tension = 100;
  for (uint32_t& e : ExpTable[0]) e = 100000;
  Foe(0, kLeaderX, Ahead(1), 20);
  Foe(1, kLeaderX, Ahead(2), 20);
  MemberAttackAnime({MsaShow(0, 2), MsaShow(0, 2, kHit), MsaShow(0, 2)});
  HitEffects(4);
  EventBattleFlag = 1;
  BeginAttack(kSideMember, 0, 2, 2, 0);
  int done = -1;
  for (int f = 0; f < 300 && done < 0; ++f)
    if (AttackFrame()) done = f;
  EXPECT_GE(done, 0);
  EXPECT_EQ(Monsters[0].active, 0u);
  EXPECT_EQ(Monsters[1].active, 0u);
  EXPECT_EQ(C(0).classSlots[0].classExp, 0);  // no class slot of its class
  EXPECT_EQ(EventBattleFlag, 0u);  // the last kill ended the scripted battle
  for (uint32_t& e : ExpTable[0]) e = 0;
  StopSpriteSystem();
}

// The leader's blow ends a scripted battle, in its own action or in a counter attack: the
// battle's reset begins a fresh party turn, and the end of the blow keeps it. In the next scripted
// battle the leader steps at once and the first press acts.
TEST_F(Attacks, AScriptedBattleEndedByAMembersBlowLeavesTheNextOneAFreshTurn) {
  ASSERT_EQ(StartSpriteSystem(), 1);
  for (uint32_t& e : ExpTable[0]) e = 100000;
  for (int blowState : {10, 15}) {
    SCOPED_TRACE(blowState == 10 ? "the leader's action" : "a counter attack");
    Party(3);
    C(0).direction = kUp;
    C(0).stats.strength = 200;
    C(0).stats.tension = 100;
    Foe(0, kLeaderX, Ahead(1), 20);
    MemberAttackAnime({MsaShow(0, 2), MsaShow(0, 2, kHit), MsaShow(0, 2)});
    HitEffects(4);
    EventBattleFlag = 1;
    C(0).action = 8;
    AttackKind = kAttackMelee;
    if (blowState == 15) {
      CounterState = {1, 11, 0, 12};  // back to the monster phase afterwards
      ActingMember = 0;
    }
    SetSceneState(blowState);
    for (int f = 0; f < 400 && GetSceneState() == blowState; ++f) {
      FieldExecute();
      if (C(0).action == 0 && SprAnimes[0].used && SPR_GetSpriteAnimeNo(0) < 16) SPR_ChangeSpriteAnime(0, 100, 100, 16);
      SPR_UpdateSpriteAnimes();
    }
    ASSERT_EQ(EventBattleFlag, 0u);  // the kill ended the battle
    EXPECT_EQ(WeaponAttack.active, 0);
    EXPECT_EQ(GetSceneState(), 0);
    CounterState = {};

    // The next scripted battle, as an event script's battle command starts it.
    EventBattleFlag = 1;
    SetupDungeonMode();
    ASSERT_EQ(GetSceneState(), 29);
    ResumeControl();
    EXPECT_EQ(ActingMember, -1);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(ActedFlags[s], 0u) << s;
    SetStepDirection(kUp + 1);
    SetSceneState(2);
    Tick();
    EXPECT_EQ(GetSceneState(), 4);
    EXPECT_EQ(C(0).offsetY, -8);  // the walk's first frame
    for (int t = 0; t < 7; ++t) Tick();
    EXPECT_EQ(C(0).y, kLeaderY - 4);
    ASSERT_EQ(GetSceneState(), 0);
    SetSceneState(9);  // the action button
    Tick();
    EXPECT_EQ(GetSceneState(), 10);
    EXPECT_EQ(ActingMember, 0);
    EXPECT_EQ(WeaponAttack.active, 1);
    FinishAttack();
    FieldExecute();  // the camera wait
    DisplayMode = -1;
    EventBattleFlag = 0;
  }
  for (uint32_t& e : ExpTable[0]) e = 0;
  StopSpriteSystem();
}

// An allied monster's kill (side 3): a melee kill passes through the rewards, its experience to
// the owner first when a member summoned the monster; a projectile's kill ends without them.
TEST_F(Attacks, AnAlliedMonstersMeleeKillIsRewardedAndItsShotsAreNot) {
  ASSERT_EQ(StartSpriteSystem(), 1);
  for (uint32_t& e : ExpTable[0]) e = 100000;  // no level rises
  for (uint32_t& e : ExpTable[1]) e = 100000;
  struct Case {
    const char* name;
    int kind, owner;
    uint32_t exp0, exp1, gold;
  };
  const Case cases[] = {
      {"melee, summoned by member 0", 1, 0, 20, 10, 7},
      {"melee, allied by a technique", 1, -1, 20, 20, 7},
      {"projectile", 3, 0, 0, 0, 0},
  };
  constexpr int kLeft = 2;
  // The ally's action: a shot of hit type 1 (technique 40), which the melee kind does not read.
  KindMonsterData[0].actions[0] = 40;
  MonsterTechs[0] = {};
  MonsterTechs[0].hitType = 1;
  MonsterTechCount = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCombat();  // as the monster phase does before each action
    Party(2);
    C(0).stats.exp = C(1).stats.exp = 0;
    Gold = 0;
    KindMonsterData[0].affinity[0] = 1;
    MonsterRecord& victim = Foe(0, kLeaderX + 4, Ahead(3), 1);
    victim.stats.exp = 20;
    victim.stats.gold = 7;
    MonsterRecord& ally = Foe(1, kLeaderX + 8, Ahead(3));
    ally.direction = kLeft;
    ally.allied = 1;
    ally.stats.strength = 100;
    MonsterOwner[1] = c.owner;
    LoadAnimes(7, AttackAnimes({MsaShow(0, 2), MsaShow(0, 2, kHit), MsaShow(0, 2)}), 1200);
    SPR_DeleteSpriteAnime(kMonsterSpriteAnime + 1);
    SPR_SetSpriteAnime(kMonsterSpriteAnime + 1, 200, 200, 7, kLeft);
    HitEffects(4);
    BeginAttack(kSideMonsterOnMonster, 1, c.kind, 3, 0);
    int done = -1;
    for (int f = 0; f < 400 && done < 0; ++f) {
      if (UpdateAttack()) done = f;
      if (ally.action == 0 && WeaponAttack.frame >= WeaponAttack.baseLength &&
          SPR_GetSpriteAnimeNo(kMonsterSpriteAnime + 1) < 16)
        SPR_ChangeSpriteAnime(kMonsterSpriteAnime + 1, 200, 200, 16);
      SPR_UpdateSpriteAnimes();
    }
    EXPECT_GE(done, 0);
    EXPECT_EQ(victim.active, 0u);
    EXPECT_EQ(C(0).stats.exp, c.exp0);
    EXPECT_EQ(C(1).stats.exp, c.exp1);
    EXPECT_EQ(Gold, c.gold);
  }
  for (uint32_t& e : ExpTable[0]) e = 0;
  for (uint32_t& e : ExpTable[1]) e = 0;
  MonsterTechs[0] = {};
  MonsterTechCount = 0;
  StopSpriteSystem();
}

// Twenty points in one attack: the hit-effect sprites wrap at 16 and never reach sprite 227.
TEST_F(Attacks, TwentyHitPointsStayOnTheSixteenEffectSprites) {
  ASSERT_EQ(StartSpriteSystem(), 1);
  Party(1);
  C(0).direction = kUp;
  Foe(0, kLeaderX, Ahead(1), 30000);
  C(0).stats.strength = 8;  // 3 a blow, 1 a point over the 3 hit frames
  const int ten = 0x1000 | (7 << 9) | (9 << 4) | 1;  // 8 points over spread 10
  MemberAttackAnime({MsaShow(0, 1, ten), MsaShow(0, 1, ten), MsaShow(0, 1, 0x1000 | (3 << 9) | (3 << 4) | 1)});
  HitEffects(200);
  Script({0, 0});  // no critical, no dodge
  BeginAttack(kSideMember, 0, 1, 1, 0);
  int done = -1, most = 0;
  for (int f = 0; f < 600 && done < 0; ++f) {
    if (AttackFrame()) done = f;
    EXPECT_EQ(SprAnimes[227].used, 0);
    most = std::max(most, static_cast<int>(HitEffectCounter));
  }
  EXPECT_GE(done, 0);
  EXPECT_LT(most, 16);
  EXPECT_EQ(Monsters[0].stats.hp, 30000 - 20);
  StopSpriteSystem();
}

// The same virtual start gives the same fight: every draw from the generator, twice.
TEST_F(Attacks, ASeededFightIsReproducible) {
  ASSERT_EQ(StartSpriteSystem(), 1);
  auto fight = [this] {
    Party(1);
    for (auto& m : Monsters) m = {};
    C(0).direction = kUp;
    C(0).action = 8;
    C(0).stats.strength = 150;
    C(0).stats.tension = 50;
    Foe(0, kLeaderX, Ahead(1), 400, 30);
    MemberAttackAnime({MsaShow(0, 2), MsaShow(0, 2, 0x1000 | (2 << 9) | (3 << 4)), MsaShow(0, 2)});
    HitEffects(4);
    platform::SeedRandom(4242);
    std::vector<int> trace;
    BeginAttack(kSideMember, 0, 1, 1, 0);
    for (int f = 0; f < 120; ++f) {
      AttackFrame();
      trace.push_back(Monsters[0].stats.hp);
      for (const HitPoint& p : HitSequence[0].points) {
        if (!(p.flags & 1)) continue;
        trace.push_back(p.x);
        trace.push_back(p.z);
        trace.push_back(p.numberX);
      }
    }
    return trace;
  };
  const std::vector<int> first = fight();
  EXPECT_LT(Monsters[0].stats.hp, 400);  // it was hit
  EXPECT_EQ(fight(), first);
  StopSpriteSystem();
}

TEST_F(Attacks, TheAnswerWaitsForTheHitEffects) {
  ASSERT_EQ(StartSpriteSystem(), 1);
  Party(1);
  C(0).direction = kUp;
  Foe(0, kLeaderX, Ahead(1), 900);
  MemberAttackAnime({MsaShow(0, 1, kHit)});
  HitEffects(120);  // longer than the attack's 32-frame hold
  Script({0, 0, 0, 0});
  BeginAttack(kSideMember, 0, 1, 1, 0);
  int done = -1;
  for (int f = 0; f < 400 && done < 0; ++f)
    if (AttackFrame()) done = f;
  EXPECT_GE(done, 120);
  EXPECT_EQ(WeaponAttack.active, 0);
  StopSpriteSystem();
}

TEST_F(Attacks, ADodgeShowsOnePointAndTheMissMark) {
  ASSERT_EQ(StartSpriteSystem(), 1);
  HeadlessSound sound;
  folder.Write("WAV/103.wav", WavFile(1, 8000, 8, PatternBytes(400, 1)));
  Party(1);
  C(0).direction = kUp;
  MonsterRecord& m = Foe(0, kLeaderX, Ahead(1), 100);
  MemberAttackAnime({MsaShow(0, 2), MsaShow(0, 2, 0x1000 | (2 << 9) | (3 << 4) | 1), MsaShow(0, 2)});
  HitEffects(4);
  Script({96});
  BeginAttack(kSideMember, 0, 1, 1, 0);
  EXPECT_EQ(AttackTargets.evade[0], 1);
  AttackFrame();
  AttackFrame();
  AttackFrame();  // the tag: one point only, and the sway starts
  EXPECT_EQ(m.offsetX, 10);
  EXPECT_EQ(HitSequence[0].evaded, 1);
  EXPECT_EQ(AttackTargets.evade[0], 2);
  EXPECT_EQ(m.action, 25);
  int points = 0;
  for (const HitPoint& p : HitSequence[0].points) points += p.flags & 1;
  EXPECT_EQ(points, 1);
  std::vector<int> sway;
  for (int f = 0; f < 8; ++f) {
    AttackFrame();
    sway.push_back(m.offsetX);
  }
  EXPECT_EQ(sway, (std::vector<int>{20, 30, 20, 10, 0, 0, 0, 0}));
  EXPECT_EQ(m.stats.hp, 100);  // no damage
  EXPECT_EQ(m.action, 0);
  EXPECT_EQ(PointPhase(HitSequence[0].points[0]), 1);  // the miss mark bounces
  EXPECT_NE(SoundSlots[5], nullptr);                    // "WAV\103.wav", the only sound there is
  EXPECT_GE(WeaponAttack.length, 4 + 32);
  StopSpriteSystem();
}

TEST_F(Attacks, AReturningWeaponTurnsAtSeventeenAndIsGoneAtThirtySix) {
  ASSERT_EQ(StartSpriteSystem(), 1);
  HeadlessSound sound;
  folder.Write("WAV/102.wav", WavFile(1, 8000, 8, PatternBytes(200, 1)));
  Party(1);
  C(0).direction = kUp;
  MemberAttackAnime({MsaShow(0, 2), MsaShow(0, 2, kHit), MsaShow(0, 2)});
  HitEffects(4);
  BeginAttack(kSideMember, 0, 11, 4, 0);
  EXPECT_EQ(AttackTargets.count, 0);
  EXPECT_EQ(WeaponAttack.length, 6 + 36);
  EXPECT_TRUE(IsSoundSlotPlaying(4));
  int launch = -1, turn = -1, gone = -1, done = -1;
  int farthest = 1000, farthestFrame = -1;
  for (int f = 0; f < 200 && done < 0; ++f) {
    HeadlessSound::Advance(30);
    const int frame = WeaponAttack.frame;
    if (AttackFrame()) done = f;
    if (launch < 0 && WeaponAttack.launchFrames[0] >= 0) launch = WeaponAttack.launchFrames[0];
    if (turn < 0 && WeaponAttack.returnPhase == 2) turn = frame;
    if (launch >= 0 && gone < 0 && !SprAnimes[kProjectileSprite].used) {
      gone = frame;
      EXPECT_FALSE(IsSoundSlotPlaying(4));
    }
    if (SprAnimes[kProjectileSprite].used && SprAnimes[kProjectileSprite].y < farthest) {
      farthest = SprAnimes[kProjectileSprite].y;
      farthestFrame = frame;
    }
    if (gone < 0 && launch >= 0) {
      EXPECT_TRUE(IsSoundSlotPlaying(4)) << frame;
    }
  }
  EXPECT_EQ(launch, 2);
  // The last outward step is taken in the frame whose counter reaches the turn frame, launch + 17.
  EXPECT_EQ(turn, launch + 16);
  EXPECT_EQ(farthestFrame, launch + 16);
  EXPECT_EQ(gone, launch + 36);
  EXPECT_GE(done, 0);
  EXPECT_EQ(C(0).action, 0);
  StopSpriteSystem();
}

TEST_F(Attacks, FiveHitTaggedCommandsLaunchThreeProjectiles) {
  ASSERT_EQ(StartSpriteSystem(), 1);
  Party(1);
  C(0).direction = kUp;
  Foe(0, kLeaderX, Ahead(3), 999);
  C(0).stats.strength = 200;
  std::vector<MsaCommandDef> five;
  for (int i = 0; i < 5; ++i) five.push_back(MsaShow(0, 1, kHit));
  MemberAttackAnime(five);
  HitEffects(2);
  platform::ScriptRandomMod({0, 0});
  BeginAttack(kSideMember, 0, 7, 4, 0);
  int done = -1, most = 0;
  for (int f = 0; f < 400 && done < 0; ++f) {
    if (AttackFrame()) done = f;
    most = std::max(most, WeaponAttack.projectileCount);
  }
  EXPECT_GE(done, 0);
  EXPECT_EQ(most, 3);
  int spawned = 0;
  for (const HitTargetRecord& t : HitTarget) spawned += t.sequenceCount;
  EXPECT_EQ(spawned, 0);  // reset at the end
  EXPECT_LT(Monsters[0].stats.hp, 999);
  StopSpriteSystem();
}

TEST_F(Attacks, WithoutAnAttackAnimationOrHitEffectsTheAttackEnds) {
  ASSERT_EQ(StartSpriteSystem(), 1);
  Party(1);
  C(0).direction = kUp;
  Foe(0, kLeaderX, Ahead(1), 50);
  for (int e = 0; e < kHitEffectCount; ++e) SPR_FreeMsa(kHitEffectSlot + e, 1);
  for (int kind : {1, 2, 3, 11, 16}) {
    SCOPED_TRACE(kind);
    SPR_FreeMsa(1, 1);
    BeginAttack(kSideMember, 0, kind, 3, 0);
    int done = -1;
    for (int f = 0; f < 200 && done < 0; ++f)
      if (AttackFrame()) done = f;
    EXPECT_GE(done, 0);
  }
  // A hit effect on an empty slot is defined and never steps: the wait takes it as finished.
  MemberAttackAnime({MsaShow(0, 2, kHit)});
  BeginAttack(kSideMember, 0, 1, 1, 0);
  int done = -1;
  for (int f = 0; f < 200 && done < 0; ++f)
    if (AttackFrame()) done = f;
  EXPECT_GE(done, 0);
  EXPECT_LT(Monsters[0].stats.hp, 50);
  StopSpriteSystem();
}

}  // namespace
}  // namespace kt::test
