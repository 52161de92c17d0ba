/*
 * Drives the party's half of the field turn through its scene states and checks what each tick or
 * call leaves behind. A request in state 2 becomes a step in state 4, a command in state 9 becomes
 * an attack in state 10, and both lead on to the monsters' part or back to state 0, where the next
 * command is awaited. Most tests set the scene state by hand, run Tick or FieldCommand and
 * FieldExecute in that order, and read the shared globals ActingMember, ActedFlags and
 * WeaponAttack. A block is 4 x 4 map cells, the length of one step.
 */
#include "battle/party_turns.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle/popups.h"
#include "engine/sprite_anime.h"
#include "game/stats.h"
#include "tests/battle/turns_fixture.h"
#include "tests/support/msa_writer.h"

namespace kt::test {
namespace {

using Turns = PartyTurnsFixture;

// Directions run around the circle from down through left, up and right; 7, down-right, is written
// as a number where it is needed.
constexpr int kUp = 4, kDown = 0, kLeft = 2, kRight = 6, kUpLeft = 3, kUpRight = 5, kDownLeft = 1;

// The direction is stored as d + 1 because 0 means that no step is asked for. State 2 makes the
// next tick test and begin the step.
void Request(int d, bool run = false) {
  SetStepDirection(d + 1);
  SetRunMode(run ? 1 : 0);
  SetSceneState(2);
}

TEST_F(Turns, AWalkTakesEightTicksACellAndARunFourWithTheFollowersOnTheFormerCells) {
  for (bool run : {false, true}) {
    SCOPED_TRACE(run ? "running" : "walking");
    Party(3);
    // The view is placed 14 cells above the leader so that the scroll at the end can be compared
    // with the four cells walked.
    DungeonView.scrollY = kLeaderY - 14;
    Request(kUp, run);
    std::vector<int> leaderY, m1Y;
    // State 0 ends the loop, but it is not looked at before the first tick. The number of rows
    // collected is then the length of the step in ticks.
    for (int t = 0; t < 8 && (t == 0 || GetSceneState() != 0); ++t) {
      Tick();
      leaderY.push_back(C(0).y);
      m1Y.push_back(C(1).y);
      if (t == 0) {  // the request, the monsters' plans and the first frame of the walk in one tick
        EXPECT_EQ(GetSceneState(), 4);
        EXPECT_EQ(C(0).action, run ? 5 : 4);
        EXPECT_EQ(C(1).action, run ? 5 : 4);
      }
    }
    const int ticks = run ? 4 : 8;
    ASSERT_EQ(static_cast<int>(leaderY.size()), ticks);
    EXPECT_EQ(GetSceneState(), 0);
    // One map cell every 16 sub-units: every second tick walking, every tick running.
    for (int t = 0; t < ticks; ++t) {
      // Walking, ticks 1 to 8 give 0, 1, 1, 2, 2, 3, 3, 4 cells; running, ticks 1 to 4 give 1 to
      // 4. The follower keeps its distance of four cells on every tick.
      const int cells = run ? t + 1 : (t + 1) / 2;
      EXPECT_EQ(leaderY[t], kLeaderY - cells) << "tick " << t + 1;
      EXPECT_EQ(m1Y[t], kLeaderY + 4 - cells) << "tick " << t + 1;
    }
    EXPECT_EQ(C(0).x, kLeaderX);
    EXPECT_EQ(C(2).y, kLeaderY + 4);  // member 2 on member 1's former cell
    EXPECT_EQ(GetFollowMode(), 1);
    // The view has moved up by the same four cells as the leader.
    EXPECT_EQ(DungeonView.scrollY, kLeaderY - 14 - 4);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(C(s).action, 0);
    EXPECT_EQ(GetStepDirection(), 0);
    for (uint32_t f : ActedFlags) EXPECT_EQ(f, 0u);  // the step was the whole party's turn
  }
}

// Member 2 stands 12 cells behind the leader instead of 8, so it has 8 cells to cover in the 8
// ticks of a walk. Follow mode 2 marks this catching up; a closed line has mode 1.
TEST_F(Turns, AFollowerTwoBlocksBehindCatchesUpInOneStep) {
  ClearParty();
  Member(0, 0, kLeaderX, kLeaderY);
  Member(1, 1, kLeaderX, kLeaderY + 4);
  Member(2, 2, kLeaderX, kLeaderY + 12);
  Request(kUp);
  std::vector<int> m2Y;
  for (int t = 0; t < 8; ++t) {
    Tick();
    m2Y.push_back(C(2).y);
    if (t == 0) {
      EXPECT_EQ(GetFollowMode(), 2);
    }
  }
  EXPECT_EQ(GetSceneState(), 0);
  // Two map cells... one a tick at double speed: first towards the leader's former cell, in the
  // second half towards member 1's.
  for (int t = 0; t < 8; ++t) EXPECT_EQ(m2Y[t], kLeaderY + 12 - (t + 1)) << "tick " << t + 1;
  // 12 - 8 = 4: the line is closed again, with one block between each two members.
  EXPECT_EQ(C(2).y, kLeaderY + 4);
  EXPECT_EQ(C(1).y, kLeaderY);
  int x = 0, y = 0;
  ASSERT_EQ(GetMemberCell(2, &x, &y), 1);
  EXPECT_EQ(y, kLeaderY + 4);
}

// A refused step is over within a single tick. The leader still turns to face the wall, but the
// request is dropped and no acted flag is set, so the monsters get no turn from it.
TEST_F(Turns, ARefusedStepTurnsTheLeaderAndCostsNoTurn) {
  C(0).direction = kDown;
  Block(kLeaderX, kLeaderY - 4, 0x01);
  Request(kUp);
  Tick();
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_EQ(C(0).direction, kUp);
  EXPECT_EQ(C(0).y, kLeaderY);
  EXPECT_EQ(C(0).action, 0);
  EXPECT_EQ(GetStepDirection(), 0);
  EXPECT_EQ(ActingMember, -1);
  for (uint32_t f : ActedFlags) EXPECT_EQ(f, 0u);
}

// CheckStepCell answers 0 for a free cell, 1 for a blocked one, 2 for a monster and 3 for stairs.
// Only stairs change the scene state, to 17 or 18, and the same number is kept as the pending
// floor change.
TEST_F(Turns, TheCellInFrontDecidesTheStep) {
  struct Case {
    const char* name;
    int direction;
    int dungeon;
    int dx, dy;  // the block set, in blocks from the leader's
    uint8_t attr;
    bool monster;
    int want;
    int wantScene;  // after the test
  };
  // A diagonal step also tests the two blocks beside it, so a wall at one corner is enough to
  // refuse it. The trap attribute is decided before monsters are looked for, hence 0 with a
  // monster on it. Attribute 0x04 is a way out only in dungeon 20 and for some directions;
  // elsewhere it is a wall.
  const Case cases[] = {
      {"free", kUp, 0, 0, -1, 0x00, false, 0, 2},
      {"a monster", kUp, 0, 0, -1, 0x00, true, 2, 2},
      {"a chest", kUp, 0, 0, -1, 0x40, false, 1, 2},
      {"a trap", kUp, 0, 0, -1, 0x80, false, 0, 2},
      {"a trap over a monster", kUp, 0, 0, -1, 0x80, true, 0, 2},
      {"a wall", kLeft, 0, -1, 0, 0x01, false, 1, 2},
      {"wall bit 0x08", kRight, 0, 1, 0, 0x08, false, 1, 2},
      {"a corner wall beside a diagonal", kUpLeft, 0, -1, 0, 0x01, false, 1, 2},
      {"a corner 0x04 beside a diagonal", kUpRight, 0, 0, -1, 0x04, false, 1, 2},
      {"a corner 0x02 is no wall", kUpRight, 0, 0, -1, 0x02, false, 0, 2},
      {"up stairs going up", kUp, 0, 0, -1, 0x10, false, 3, 17},
      {"down stairs going up-right", kUpRight, 0, 1, -1, 0x20, false, 3, 18},
      {"stairs going down are a floor", kDown, 0, 0, 1, 0x10, false, 0, 2},
      {"dungeon 20: up onto 0x04", kUp, 20, 0, -1, 0x04, false, 3, 17},
      {"dungeon 20: left onto 0x04", kLeft, 20, -1, 0, 0x04, false, 3, 18},
      {"dungeon 20: up-left onto 0x04 is the way down", kUpLeft, 20, -1, -1, 0x04, false, 3, 18},
      {"dungeon 20: down onto 0x04 is a wall", kDown, 20, 0, 1, 0x04, false, 1, 2},
      {"another dungeon: up onto 0x04 is a wall", kUp, 3, 0, -1, 0x04, false, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Attributes, monsters and the pending change are cleared for each case, since a block left
    // from the last one could decide this one.
    std::memset(FloorMap.attributes, 0, FloorMap.cells);
    for (auto& m : Monsters) m = {};
    DungeonView.dungeon = c.dungeon;
    SetPendingFloorChange(0);
    Block(kLeaderX + 4 * c.dx, kLeaderY + 4 * c.dy, c.attr);
    // The monster is put in the direction of the step, whatever block the case marks.
    if (c.monster) PutMonster(0, kLeaderX + 4 * kDirDx[c.direction], kLeaderY + 4 * kDirDy[c.direction]);
    SetSceneState(2);
    SetStepDirection(c.direction + 1);
    EXPECT_EQ(CheckStepCell(), c.want);
    EXPECT_EQ(GetSceneState(), c.wantScene);
    EXPECT_EQ(GetPendingFloorChange(), c.want == 3 ? c.wantScene : 0);
  }
}

TEST_F(Turns, TheMapEdgeAndCellsOffTheMapBlock) {
  struct Case {
    const char* name;
    int direction, scrollX, scrollY;
    int want;
  };
  // The view must be able to scroll along with the step, so its position alone can refuse a step
  // on free floor. Each limit is tested on its two sides where it matters: right is refused at
  // width - 18 and allowed at width - 19. One blocked axis refuses a diagonal.
  const Case cases[] = {
      {"left at scroll x 0", kLeft, 0, 20, 1},
      {"left at scroll x 1", kLeft, 1, 20, 0},
      {"right past width - 19", kRight, kFloorSize - 18, 20, 1},
      {"right at width - 19", kRight, kFloorSize - 19, 20, 0},
      {"up at scroll y 0", kUp, 20, 0, 1},
      {"down past height - 15", kDown, 20, kFloorSize - 14, 1},
      {"down-left at scroll x 0", kDownLeft, 0, 20, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DungeonView.scrollX = c.scrollX;
    DungeonView.scrollY = c.scrollY;
    SetStepDirection(c.direction + 1);
    EXPECT_EQ(CheckStepCell(), c.want);
  }
  // A leader at the floor's corner: the cells beyond read as walls.
  DungeonView.scrollX = DungeonView.scrollY = 20;
  C(0).x = 2;
  C(0).y = 1;
  SetStepDirection(kUp + 1);
  EXPECT_EQ(CheckStepCell(), 1);
  SetStepDirection(kLeft + 1);
  EXPECT_EQ(CheckStepCell(), 1);
}

// The weapon's class picks the action and the attack asked of the weapon code.
TEST_F(Turns, TheWeaponTypeGivesTheAttackKindAndTheAttackRequest) {
  struct Case {
    const char* name;
    int weapon;   // item id, -1 none
    uint32_t type;
    int reach, flags, element;
    int status;   // of the member, 0 none
    int monsterCells;  // a monster so many blocks ahead, 0 none
    int wantKind;      // AttackKind
    int wantAction;    // after the command
    int wantAttack, wantReach;
  };
  // Action 8 is an attack with something to aim at and 9 a swing at nothing; projectile weapons
  // use 8 even with an empty field. For types 10 and 18 the attack number is 3 + 4 x flags: 0
  // gives 3, 1 gives 7, 2 gives 11, and flags 7, taken as 3, give 15. Status 14 adds one to a
  // bow's reach of 4 and status 15 adds two.
  const Case cases[] = {
      {"no weapon swings at nothing", -1, 0, 0, 0, 0, 0, 0, 0, 9, 1, 1},
      {"a sword at a monster ahead", 20, 6, 1, 0, 3, 0, 1, 0, 8, 1, 1},
      {"item 187 sweeps", 187, 6, 1, 0, 0, 0, 1, 0, 8, 16, 1},
      {"a spear reaches two blocks", 21, 14, 2, 0, 0, 0, 2, 1, 8, 2, 2},
      {"a spear with nothing ahead", 21, 14, 2, 0, 0, 0, 0, 1, 9, 2, 2},
      {"a sword does not reach two blocks", 20, 6, 1, 0, 0, 0, 2, 0, 9, 1, 1},
      {"a bow", 22, 10, 4, 1, 5, 0, 0, 2, 8, 7, 4},
      {"a bow under status 14", 22, 10, 4, 0, 0, 14, 0, 2, 8, 3, 5},
      {"a bow under status 15", 22, 10, 4, 0, 0, 15, 0, 2, 8, 3, 6},
      {"a returning weapon", 23, 9, 3, 1, 0, 0, 0, 2, 8, 15, 3},
      {"projectile flags 7 are taken as 3", 22, 10, 4, 7, 0, 0, 0, 2, 8, 15, 4},
      {"type 18", 24, 18, 2, 2, 0, 0, 0, 2, 8, 11, 2},
      {"type 17", 25, 17, 2, 0, 0, 0, 0, 1, 9, 2, 2},
      {"an unknown type 3 strikes as melee", 26, 3, 1, 0, 0, 0, 0, 0, 9, 1, 1},
      {"an unknown type 40 strikes as melee", 26, 40, 1, 0, 0, 0, 0, 0, 9, 1, 1},
      {"a weapon past the item table", 400, 14, 2, 0, 0, 0, 1, 0, 8, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Party(1);
    for (auto& m : Monsters) m = {};
    C(0).direction = kUp;
    // Ids -1 and 400 have no row in the item table, so nothing may be written for them.
    if (c.weapon > 0 && c.weapon < kItemTableSize) Weapon(c.weapon, c.type, c.reach, c.flags, c.element);
    // Row 299 is made a spear with reach 2. If an id past the table were cut down to the last row,
    // the attack would come out as 2 with reach 2 instead of the plain 1 and 1.
    if (c.weapon == 400) Weapon(299, 14, 2, 0);  // the last row read stays unused
    C(0).equipment[kWeaponSlot] = static_cast<int16_t>(c.weapon);
    if (c.status) SetStatus(kWhoCharacter, 0, c.status, 1, 3);
    if (c.monsterCells) PutMonster(0, kLeaderX, kLeaderY - 4 * c.monsterCells);
    // A value that no case expects shows that the command sets AttackKind itself, also when it is
    // 0.
    AttackKind = 4;  // stale from an earlier action
    SetSceneState(9);
    FieldCommand();
    EXPECT_EQ(GetSceneState(), 10);
    EXPECT_EQ(ActingMember, 0);
    EXPECT_EQ(AttackKind, c.wantKind);
    EXPECT_EQ(C(0).action, c.wantAction);
    // The target is the monster's index, 0 here. A projectile without a monster in the case also
    // has action 8, so the second condition keeps its target at -1.
    EXPECT_EQ(AttackTarget, c.wantAction == 8 && c.monsterCells ? 0 : -1);

    // FieldCommand only chose the action; the first FieldExecute hands it to the weapon code,
    // which is where WeaponAttack is filled.
    FieldExecute();  // the attack begins
    EXPECT_EQ(WeaponAttack.active, 1);
    EXPECT_EQ(WeaponAttack.side, kSideMember);
    EXPECT_EQ(WeaponAttack.attacker, 0);
    EXPECT_EQ(WeaponAttack.direction, kUp);
    EXPECT_EQ(WeaponAttack.kind, c.wantAttack);
    EXPECT_EQ(WeaponAttack.reach, c.wantReach);
    EXPECT_EQ(WeaponAttack.element, c.weapon == 400 ? 0 : c.element);
    FinishAttack();  // it ends: the member stands, has acted, and the camera is awaited
    EXPECT_EQ(C(0).action, 0);
    EXPECT_EQ(ActedFlags[0], 1u);
    // The turn does not pass on with the end of the attack: state 10 stays until the camera has
    // settled and FieldExecute runs again.
    EXPECT_EQ(GetSceneState(), 10);
    UpdateCameraScroll();  // the camera is back on the leader
    FieldExecute();        // a single member: the monster phase follows each of its actions
    EXPECT_EQ(GetSceneState(), 12);
    EXPECT_EQ(ActingMember, -1);
    // The flag set a moment ago is cleared on entering the monster phase, so the next party turn
    // starts with nobody marked.
    EXPECT_EQ(ActedFlags[0], 0u);
  }
}

TEST_F(Turns, ABossBattleSkipsTheTestForATargetAndACounterAttackRunsTheWeaponPath) {
  Party(1);
  // No monster is placed, so by the rule for ordinary battles this would be a swing, action 9. The
  // boss's number in a kind slot is enough to make it action 8.
  MonsterKindSlots[0].number = kBossMonsterNumber;
  SetSceneState(9);
  FieldCommand();
  EXPECT_EQ(C(0).action, 8);  // no swing at nothing in the boss battle
  FieldExecute();
  FinishAttack();
  UpdateCameraScroll();
  FieldExecute();
  EXPECT_EQ(GetSceneState(), 12);
  // The kind slot is a global; left set, it would keep the boss rule on for the counter-attack
  // below.
  MonsterKindSlots[0].number = 0;

  Party(3);
  // The 2 comes back as the acting member and the 12 as the scene state after the attack.
  CounterState = {1, 11, 2, 12};
  SetSceneState(14);
  FieldCommand();
  EXPECT_EQ(GetSceneState(), 15);
  EXPECT_EQ(ActingMember, 2);
  EXPECT_EQ(C(2).action, 8);
  FieldExecute();
  EXPECT_EQ(WeaponAttack.attacker, 2);
  FinishAttack();
  // Unlike an ordinary attack, no camera wait and no second FieldExecute are needed here to leave
  // the attack.
  EXPECT_EQ(GetSceneState(), 12);  // back to where the monster phase was
  EXPECT_EQ(ActingMember, -1);
}

// The stance bits last for one action: 0x30 from the previous one is dropped, and status 7 is used
// up and turned into bit 0x04. Both happen when the attack ends, not when it is commanded.
TEST_F(Turns, OneActionStatusesBecomeStanceBitsWhenTheActionIsDone) {
  Party(1);
  SetStatus(kWhoCharacter, 0, kStatusStance, -1, 0x30);  // bits of the previous action
  SetStatus(kWhoCharacter, 0, 7, 1, 0);
  SetSceneState(9);
  FieldCommand();
  FieldExecute();
  FinishAttack();
  EXPECT_EQ(GetStatus(kWhoCharacter, 0, 7), 0);
  EXPECT_EQ(GetStatus(kWhoCharacter, 0, kStatusStance), 0x04);
}

// Leader first, then each able member; members who cannot act are passed over; after the last
// the monster phase, then a new party turn.
TEST_F(Turns, TheMembersActInTurnAndTheMonstersFollow) {
  struct Case {
    const char* name;
    int status[3];
    std::vector<int> order;  // acting members in turn (-1 the leader commanding)
  };
  const Case cases[] = {
      {"all able", {0, 0, 0}, {-1, 1, 2}},
      {"member 1 asleep", {0, 201, 0}, {-1, 2}},
      {"member 2 knocked out", {0, 0, 206}, {-1, 1}},
      {"both followers helpless", {0, 202, 206}, {-1}},
      {"the leader helpless", {201, 0, 0}, {1, 2}},
      {"the leader and member 1 helpless", {202, 201, 0}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Party(3);
    for (int s = 0; s < 3; ++s)
      if (c.status[s]) SetStatus(kWhoCharacter, s, c.status[s], 1, 5);
    Regroup(3);
    BeginPartyTurn(0);
    // With a helpless leader the first command belongs to another member, so the focus must be set
    // and the camera let settle before the first order is read.
    FocusFirstAbleMember();
    while (DungeonView.cameraActive) UpdateCameraScroll();
    std::vector<int> order;
    // Four rounds for three members leave room to catch one who is asked twice, and the state test
    // ends the loop at the monster phase.
    for (int action = 0; action < 4 && GetSceneState() == 0; ++action) {
      order.push_back(ActingMember);
      SetSceneState(9);
      // The limit of 200 ticks turns an action that never finishes into a failed comparison
      // instead of a hang.
      for (int t = 0; t < 200 && GetSceneState() != 0 && GetSceneState() != 12; ++t) Tick();
    }
    EXPECT_EQ(order, c.order);
    // The monster phase on a floor without monsters gives a new party turn.
    EXPECT_EQ(GetSceneState(), 12);
    Tick();
    EXPECT_EQ(GetSceneState(), 0);
    EXPECT_EQ(ActingMember, -1);
    for (uint32_t f : ActedFlags) EXPECT_EQ(f, 0u);
  }
  // Nobody able: the frame's helpless test ends the phase.
  Party(3);
  for (int s = 0; s < 3; ++s) SetStatus(kWhoCharacter, s, 206, 1, 0);
  EXPECT_EQ(CanAnyFieldMemberAct(), 0);
  // Taking the status from one member is enough to make the party able to act again.
  SetStatus(kWhoCharacter, 2, 206, 0, 0);
  EXPECT_EQ(CanAnyFieldMemberAct(), 1);
}

TEST_F(Turns, TheMonsterPhaseEndsWithTheFirstAbleMember) {
  Party(3);
  SetStatus(kWhoCharacter, 0, 202, 1, 5);
  SetStatus(kWhoCharacter, 1, 7, 1, 0);
  Regroup(3);
  // State 13 with no monster left to act ends the phase at once. The leader cannot act, so it is
  // marked as having acted and member 1 gets the command.
  SetSceneState(13);
  RunMonsterActions();
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_EQ(ActingMember, 1);
  EXPECT_EQ(ActedFlags[0], 1u);
  EXPECT_EQ(GetStatus(kWhoCharacter, 1, 7), 0);  // the walking members lose status 7
  EXPECT_EQ(DungeonView.cameraActive, 1u);       // the camera goes to member 1
}

TEST_F(Turns, SkippingEndsThePartyPhaseAndClearsTheStances) {
  Party(3);
  ActingMember = 1;
  ActedFlags[0] = 1;
  // 0x0D has the bits 0x01, 0x04 and 0x08. Skipping takes 0x04 and 0x08 from members who have not
  // acted yet and leaves 0x01, so 0x0D becomes 0x01. The leader, already marked, keeps all three.
  for (int s = 0; s < 3; ++s) SetStatus(kWhoCharacter, s, kStatusStance, -1, 0x0D);
  // A direction still stored would be taken for a request in the next party turn, so skipping has
  // to clear it.
  SetStepDirection(3);
  SkipPartyTurns();
  EXPECT_EQ(GetSceneState(), 12);
  EXPECT_EQ(ActingMember, -1);
  EXPECT_EQ(ActedFlags[0], 0u);
  EXPECT_EQ(GetStepDirection(), 0);
  EXPECT_EQ(GetStatus(kWhoCharacter, 0, kStatusStance), 0x0D);  // the leader had acted
  EXPECT_EQ(GetStatus(kWhoCharacter, 1, kStatusStance), 0x01);
  EXPECT_EQ(GetStatus(kWhoCharacter, 2, kStatusStance), 0x01);
  EXPECT_EQ(DungeonView.cameraActive, 1u);  // back to the leader
}

TEST_F(Turns, TheEndOfAStepTicksAStatusTurnAndHealsTheWearersOfItem442) {
  Party(2);
  // Character 5 is in the roster but not on the field. It wears the item as well, to show that the
  // healing goes over the whole roster and not just the walking members.
  Reserve(2, 5);
  C(0).equipment[kAccessorySlot] = 442;
  C(5).equipment[kAccessorySlot] = 442;
  C(0).stats.hp = 10;
  C(5).stats.hp = 20;
  C(1).stats.hp = 30;
  SetStatus(kWhoCharacter, 0, 2, 1, 10);
  SetStatus(kWhoCharacter, 1, kStatusStance, -1, 0x0C);
  Request(kUp);
  EXPECT_EQ(TicksUntil(0), 8);
  EXPECT_EQ(StepDamageFlag, 1u);
  // One HP for each finished step. Member 1 wears no such item and stays at 30.
  EXPECT_EQ(C(0).stats.hp, 11);
  EXPECT_EQ(C(5).stats.hp, 21);  // also a member who does not walk
  EXPECT_EQ(C(1).stats.hp, 30);
  EXPECT_EQ(GetStatus(kWhoCharacter, 0, 2), 25);  // one status turn
  EXPECT_EQ(GetStatus(kWhoCharacter, 1, kStatusStance), 0);
  Tick();
  // The flag stands for one tick only, so whatever reads it must do so in the tick the step ends.
  EXPECT_EQ(StepDamageFlag, 0u);

  // With a monster's attack planned the step gives the monsters' attacks, without a status turn.
  MonsterPlan[3].action = 8;
  Request(kUp);
  for (int t = 0; t < 7; ++t) Tick();
  EXPECT_EQ(GetSceneState(), 4);
  Tick();
  EXPECT_EQ(GetSceneState(), 6);
  // The status value is the same as after the first step, while the item has healed again: healing
  // belongs to the step, the status turn to the end of the round.
  EXPECT_EQ(GetStatus(kWhoCharacter, 0, 2), 25);
  EXPECT_EQ(C(0).stats.hp, 12);
  // The plan is withdrawn so that the monsters' turn finds nothing to do and ends within one tick.
  MonsterPlan[3].action = 0;
  Tick();  // the monsters' turn, none acting
  EXPECT_EQ(GetSceneState(), 0);
}

// The attribute 0x80 lets the step through and the trap's record at the same cells makes it
// spring. The trap goes off when the walk ends, on tick 8, not when the step is asked for.
TEST_F(Turns, AStepOntoASetTrapSpringsIt) {
  Party(1);
  Block(kLeaderX, kLeaderY - 4, 0x80);
  FloorTrap[0] = {1, 1, static_cast<int16_t>(kLeaderX), static_cast<int16_t>(kLeaderY - 4), 2};
  Request(kUp);
  EXPECT_EQ(TicksUntil(20, 8), 8);
  EXPECT_EQ(FloorTrap[0].state, 2);
  EXPECT_EQ(GetSprungTrap(), 0);
}

TEST_F(Turns, StairsTakeTheLeaderDownAndFadeOut) {
  Party(3);
  Block(kLeaderX, kLeaderY - 4, 0x20);
  Request(kUp);
  Tick();
  // The state is already 18 on the first tick, but the leader still walks the full step: with the
  // 7 ticks below that makes the usual 8 before the fade in state 22.
  EXPECT_EQ(GetSceneState(), 18);
  EXPECT_EQ(GetPendingFloorChange(), 18);
  EXPECT_EQ(TicksUntil(22, 8), 7);
  EXPECT_EQ(C(0).y, kLeaderY - 4);
}

TEST_F(Turns, TurningInPlaceOnlyTurns) {
  Party(3);
  ActingMember = 2;
  SetStepDirection(kRight + 1);
  SetSceneState(1);
  FieldCommand();  // without the turn flag state 1 holds
  // State 1 waits with the direction already given; only the turn flag completes it. The member
  // who turns is the acting one, not the leader.
  EXPECT_EQ(GetSceneState(), 1);
  SetTurnOnly(1);
  C(2).unitData = 9;
  FieldCommand();
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_EQ(C(2).direction, kRight);
  EXPECT_EQ(C(2).unitData, 0u);  // the animation counter restarts
  EXPECT_EQ(C(2).x, kLeaderX);
  EXPECT_EQ(GetStepDirection(), 0);
}

// A wipe is judged by the members on the field. One of them standing is enough to prevent it, a
// reserve is not.
TEST_F(Turns, PartyWipe) {
  Party(2);
  Reserve(2, 5);
  SetStatus(kWhoCharacter, 0, 206, 1, 0);
  EXPECT_EQ(CheckPartyWipe(), 0);
  SetStatus(kWhoCharacter, 1, 206, 1, 0);
  EXPECT_EQ(CheckPartyWipe(), 1);  // even with a reserve standing
  EXPECT_EQ(GetSceneState(), 30);
  SetSceneState(0);
  SetStatus(kWhoCharacter, 0, 206, 0, 0);
  SetStatus(kWhoCharacter, 1, 206, 0, 0);
  // With the statuses gone, the dying and down actions alone must count as fallen, or the party
  // would go on during the death animation.
  for (int c : {0, 1, 5}) C(c).action = c == 5 ? kActionDown : kActionDying;
  EXPECT_EQ(CheckPartyWipe(), 1);
}

TEST_F(Turns, AFallenMemberIsReplacedByAReserveThatFadesIn) {
  Party(2);
  Reserve(2, 5);
  C(1).action = kActionDying;
  C(1).stats.hp = 0;
  int ticks = 0;
  // UpdatePartySprites counts the dying time itself; after 32 calls it lays the member down, sets
  // the knocked-out status and brings in the reserve.
  for (; ticks < 40 && C(1).action == kActionDying; ++ticks) UpdatePartySprites();
  EXPECT_EQ(ticks, 32);
  EXPECT_EQ(C(1).action, kActionDown);
  EXPECT_NE(GetStatus(kWhoCharacter, 1, kStatusKnockedOut), 0);
  EXPECT_EQ(FieldParty[1].character, 5u);
  EXPECT_NE(GetNewMemberMask(), 0u);
  EXPECT_NE(GetSceneState(), 30);
  // State 31 is set by hand in place of the frame's own check. Each FadeInNewMembers call is one
  // frame of the fade; the 17th ends it and passes to state 13.
  SetSceneState(31);  // the frame's replacement check
  int fade = 0;
  for (; fade < 40 && GetSceneState() == 31; ++fade) FadeInNewMembers();
  EXPECT_EQ(GetSceneState(), 13);
  EXPECT_EQ(fade, 17);
}

// Screen positions of the poses, with the lunge of an attack.
TEST_F(Turns, PosesAndLunges) {
  ASSERT_EQ(StartSpriteSystem(), 1);
  Party(1);
  SPR_SetSpriteAnime(0, 0, 0, 0, 0);
  struct Case {
    const char* name;
    int action, direction;
    int wantSlot, wantAnime;
    std::vector<int> pushX, pushY;  // the first ticks' offsets from the plain position
  };
  const std::vector<int> none(8, 0);
  // The animation is the direction plus a row: 8 for walking and the critical hit, 16 for casting
  // and lying down. Attacks and casting come from data slot 1. The lunge starts on the sixth tick
  // and stays at its full length; upward it is 4 and then 8 pixels, down-right 8 and then 16 on
  // both axes.
  const Case cases[] = {
      {"standing", 0, kUp, 0, kUp, none, none},
      {"walking", 4, kLeft, 0, kLeft + 8, none, none},
      {"attacking up", 8, kUp, 1, kUp, none, {0, 0, 0, 0, 0, -4, -8, -8}},
      {"attacking down-right", 9, 7, 1, 7, {0, 0, 0, 0, 0, 8, 16, 16}, {0, 0, 0, 0, 0, 8, 16, 16}},
      {"attacking left: no lunge", 8, kLeft, 1, kLeft, none, none},
      {"critical", 10, kDown, 1, kDown + 8, none, none},
      {"casting", 17, kUp, 1, kUp + 16, none, none},
      {"down", 29, kUp, 0, kUp + 16, none, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    C(0).action = 0;
    // One update while standing is needed between the cases. Without it an attack would go on from
    // the count of the one before, and its first ticks would already be pushed.
    UpdatePartySprites();  // the lunge counter restarts
    C(0).action = static_cast<int16_t>(c.action);
    C(0).direction = static_cast<int16_t>(c.direction);
    // A map cell is 16 pixels, with a fixed margin of 32 across and 16 down. Only the difference
    // from this point is compared.
    const int plainX = (kLeaderX - DungeonView.scrollX) * 16 + 32, plainY = (kLeaderY - DungeonView.scrollY) * 16 + 16;
    for (int t = 0; t < 8; ++t) {
      UpdatePartySprites();
      int x = 0, y = 0, anime = 0;
      SPR_GetSpriteAnime(0, &x, &y, &anime);
      EXPECT_EQ(x - plainX, c.pushX[t]) << "tick " << t + 1;
      EXPECT_EQ(y - plainY, c.pushY[t]) << "tick " << t + 1;
      EXPECT_EQ(anime, c.wantAnime);
    }
    EXPECT_EQ(SprAnimes[0].dataSlot, c.wantSlot);
  }
  int x = 0, y = 0;
  GetCharScreenPos(0, &x, &y);
  EXPECT_EQ(x, (kLeaderX - DungeonView.scrollX) * 16 + 32);
  StopSpriteSystem();
}

TEST_F(Turns, MembersAreFoundByCellAndByBody) {
  Party(3);
  // Both lookups answer the slot + 1 and 0 for nobody. The first takes the whole 4 x 4 block, the
  // second the body box, which reaches 2 cells left and 3 up but not 2 to the right.
  EXPECT_EQ(FindMemberAtCell(kLeaderX + 1, kLeaderY + 2), 1);
  EXPECT_EQ(FindMemberAtCell(kLeaderX, kLeaderY + 4), 2);
  EXPECT_EQ(FindMemberAtCell(kLeaderX + 4, kLeaderY), 0);
  EXPECT_EQ(FindMemberAt(kLeaderX - 2, kLeaderY - 3), 1);
  EXPECT_EQ(FindMemberAt(kLeaderX + 2, kLeaderY), 0);
  // A walking member counts for the block ahead, although its position has not changed yet;
  // otherwise two units could plan to enter the same one.
  C(0).action = 4;  // walking: the cell it enters
  C(0).direction = kUp;
  int x = 0, y = 0;
  ASSERT_EQ(GetMemberCell(0, &x, &y), 1);
  EXPECT_EQ(y, kLeaderY - 4);
  // Null pointers are allowed, for a caller who only asks whether the slot is filled.
  EXPECT_EQ(GetMemberCell(2, nullptr, nullptr), 1);
  ClearParty();
  EXPECT_EQ(GetMemberCell(0, &x, &y), 0);
}

}  // namespace
}  // namespace kt::test
