/*
 * Checks how status values are packed into the status block of a character or monster, and what
 * follows from storing, aging and clearing them. Stores go through SetStatus, which for some ids
 * also changes the action state, the icon sprites or the order of the walkers. TickStatusTurns and
 * TickPoisonSteps then age what is stored, and the tests read it back with GetStatus or straight
 * from the block. The party, monsters, sprites and scene state are globals, so the fixture sets up
 * the party and first monster before each test, and several loops zero a character's block between
 * cases.
 */
#include "game/status.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/monster_data.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/sprite_anime.h"
#include "game/characters.h"
#include "game/party.h"
#include "tests/game/character_fixture.h"

namespace kt {
namespace {

// Characters 0-2 walk (A, B, C in field slots 0-2), character 3 is a reserve; monster 0 stands.
class StatusTest : public test::CharacterTest {
 protected:
  void SetUp() override {
    CharacterTest::SetUp();
    Load();
    for (int c = 0; c < 4; ++c) AddCharacter(c, 5);
    // Each character must land in the slot of its own number, because the tests use one number for
    // both: character 1 gets the status and Icon(1) is read.
    for (int r = 0; r < 3; ++r) ASSERT_EQ(JoinFieldParty(r), r);
    Monsters[0].active = 1;
    // The position matters later: the monster's icon is expected at the same x of 300.
    SPR_SetSpriteAnime(kMonsterAnime, 300, 200, 0, 0);
  }
  // Icon sprites lie one per field slot from kMemberIconAnime on. Icon number 0 is a real icon
  // (status 200), so an unused sprite has to be reported as -1.
  static int Icon(int fieldSlot) {
    const SprAnime& a = SprAnimes[kMemberIconAnime + fieldSlot];
    return a.used ? a.animeNo : -1;
  }
  // Takes a sprite index. A walking member's sprite index equals its field slot, so tests pass the
  // slot itself, or kMonsterAnime for the monster. Flags of 0 mean the figure is held still,
  // kEndLoop that it moves.
  static int Flags(int anime) { return SprAnimes[anime].flags; }
  // The characters of field slots 0-2.
  static std::vector<int> Walkers() {
    std::vector<int> w;
    // An empty slot becomes -1, so the result keeps one entry per slot and positions can be
    // compared.
    for (const FieldPartySlot& f : FieldParty) w.push_back(f.active ? static_cast<int>(f.character) : -1);
    return w;
  }
};

TEST_F(StatusTest, SetStatusPacksEachIdIntoItsPlace) {
  // One store and the exact bits it must leave: raw is the field's content before shifting, and
  // also what GetStatus returns.
  struct Case {
    int id, value, extra;
    int word;  // 0-5, or 6 + byte index
    int shift;
    uint32_t raw;
  };
  // Status 2 with value 1 and extra 10 gives 16 + 10 = 26; with value 3 and extra 20 only the
  // lowest bit and low four bits count, giving 16 + 4 = 20. Status 9 gives 2 x 4 + 3 = 11, and
  // status 1000 cuts 300 to its low eight bits, 44. Status 201 holds 52 for value 1, and for value
  // 2 it holds 104 cut to six bits, 40.
  const Case cases[] = {
      {0, 3, 0, 0, 0, 1},      {1, 1, 0, 0, 1, 1},       {2, 1, 10, 0, 2, 26},   {3, 0, 7, 0, 7, 7},
      {6, 1, 15, 0, 22, 31},   {2, 3, 20, 0, 2, 20},     {8, 1, 0, 0, 28, 1},    {9, 2, 3, 1, 0, 11},
      {11, 1, 2, 1, 4, 18},    {12, 1, 3, 1, 9, 35},     {13, 21, 0, 1, 15, 5},  {16, 1, 5, 6 + 4, 0, 37},
      {17, 2, 1, 6 + 12, 0, 65}, {18, 1, 0, 2, 4, 1},    {20, 9, 7, 2, 6, 7},    {21, 0, 6, 2, 10, 2},
      {30, 1, 4, 2, 12, 20},   {50, 1, 3, 2, 27, 19},    {51, 0, 9, 3, 0, 9},    {100, 19, 0, 3, 5, 3},
      // Status 50 is value x 16 + extra in its five bits: a large extra carries into the sign,
      // which a sign-and-duration field keeps apart.
      {50, 0, 20, 2, 27, 20},  {50, 2, 5, 2, 27, 5},     {51, 0, 20, 3, 0, 4},   {2, 0, 20, 0, 2, 4},
      {150, 1, 1, 3, 13, 0},   {201, 1, 0, 3, 24, 52},   {202, 1, 0, 4, 0, 42},  {203, 1, 0, 4, 6, 47},
      {201, 2, 0, 3, 24, 40},  {206, 1, 0, 4, 14, 1},    {1000, 300, 0, 4, 17, 44}, {1001, 255, 0, 5, 0, 255},
      {1005, 4, 0, 5, 8, 4},   {900, 1, 2, 5, 12, 18},   {9998, 0, 0, 5, 22, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    CharacterRecord& r = CharacterTable[3];
    // Starting from zero lets the checks below attribute every set bit to this one store.
    std::memset(&r.status, 0, sizeof r.status);
    SetStatus(kWhoCharacter, 3, c.id, c.value, c.extra);
    if (c.word < 6) {
      // All six words are compared, so a store that spills into a neighbouring field or word fails
      // too.
      uint32_t expected[6] = {};
      expected[c.word] = c.raw << c.shift;
      for (int w = 0; w < 6; ++w) EXPECT_EQ(r.status.words[w], expected[w]) << "word " << w;
    } else {
      EXPECT_EQ(r.status.bytes[c.word - 6], c.raw);
    }
    EXPECT_EQ(GetStatus(kWhoCharacter, 3, c.id), static_cast<int>(c.raw));
  }
}

TEST_F(StatusTest, IdsOutsideTheTableAndUnitsOutsideTheirTablesStoreNothing) {
  const CharacterRecord before = CharacterTable[3];
  // These ids lie in gaps between known ones or beyond them. A store must be dropped and a read
  // must give 0.
  for (int id : {10, 22, 29, 33, 49, 52, 209, 999, -1}) {
    SetStatus(kWhoCharacter, 3, id, 1, 5);
    EXPECT_EQ(GetStatus(kWhoCharacter, 3, id), 0) << id;
  }
  EXPECT_EQ(std::memcmp(&before, &CharacterTable[3], sizeof before), 0);
  // Indexes 72 and 32 are refused, as are negative ones, and so is a unit kind other than
  // character or monster. The calls through to ClearAllStatus have no result to check; they must
  // simply return.
  SetStatus(kWhoCharacter, 72, 2, 1, 5);
  SetStatus(kWhoCharacter, -1, 2, 1, 5);
  SetStatus(kWhoMonster, 32, 2, 1, 5);
  SetStatus(2, 0, 2, 1, 5);
  EXPECT_EQ(GetStatus(kWhoCharacter, 72, 2), 0);
  EXPECT_EQ(GetStatus(kWhoMonster, -1, 2), 0);
  ClearStatusWords(kWhoMonster, 40);
  ClearAllStatus(kWhoCharacter, 100);
}

// Value -1 replaces the whole eight-bit mask with extra; a value from 0 to 7 ORs extra in, shifted
// to that bit. So 5 gains bit 3 and becomes 13, and 3 shifted by 7 is 0x180, of which only 0x80
// fits, giving 0x8D.
TEST_F(StatusTest, TheStanceMaskIsReplacedOrGainsOneBit) {
  SetStatus(kWhoCharacter, 3, kStatusStance, -1, 5);
  EXPECT_EQ(GetStatus(kWhoCharacter, 3, kStatusStance), 5);
  SetStatus(kWhoCharacter, 3, kStatusStance, 3, 1);
  EXPECT_EQ(GetStatus(kWhoCharacter, 3, kStatusStance), 13);
  SetStatus(kWhoCharacter, 3, kStatusStance, 7, 3);  // only bit 7 is kept
  EXPECT_EQ(GetStatus(kWhoCharacter, 3, kStatusStance), 0x8D);
  // Bit numbers outside 0-7 must be refused before any shift, since shifting a 32-bit value by 32
  // or more, or by a negative count, is undefined in C++.
  for (int bit : {8, 31, 32, 40, -2}) SetStatus(kWhoCharacter, 3, kStatusStance, bit, 1);
  EXPECT_EQ(GetStatus(kWhoCharacter, 3, kStatusStance), 0x8D);
  SetStatus(kWhoCharacter, 3, kStatusStance, -1, 0x1FF);
  EXPECT_EQ(GetStatus(kWhoCharacter, 3, kStatusStance), 255);
  // The argument is a mask of bits to drop, not a bit number: 0xFF without 0x0C leaves 0xF3.
  ClearStanceBits(3, 4 | 8);
  EXPECT_EQ(GetStatus(kWhoCharacter, 3, kStatusStance), 0xF3);
  // The mask takes bits 23-30 of the last word.
  EXPECT_EQ(CharacterTable[3].status.words[5], 0xF3u << 23);
}

// Statuses 14 and 15 exclude each other: storing one zeroes the other, whichever came first.
TEST_F(StatusTest, StoresWithSideEffects) {
  SetStatus(kWhoCharacter, 3, 15, 9, 0);
  SetStatus(kWhoCharacter, 3, 14, 4, 0);
  EXPECT_EQ(GetStatus(kWhoCharacter, 3, 15), 0);
  SetStatus(kWhoCharacter, 3, 15, 2, 0);
  EXPECT_EQ(GetStatus(kWhoCharacter, 3, 14), 0);
  EXPECT_EQ(GetStatus(kWhoCharacter, 3, 15), 2);

  // Poison starts its step count afresh only when it begins.
  SetStatus(kWhoCharacter, 3, kStatusPoisonSteps, 3, 0);
  SetStatus(kWhoCharacter, 3, kStatusPoison, 1, 0);
  EXPECT_EQ(GetStatus(kWhoCharacter, 3, kStatusPoisonSteps), 0);
  SetStatus(kWhoCharacter, 3, kStatusPoisonSteps, 3, 0);
  SetStatus(kWhoCharacter, 3, kStatusPoison, 1, 0);
  EXPECT_EQ(GetStatus(kWhoCharacter, 3, kStatusPoisonSteps), 3);

  SetStatus(kWhoCharacter, 3, kStatusKnockedOut, 1, 0);
  EXPECT_EQ(CharacterTable[3].action, kActionDown);
  SetStatus(kWhoCharacter, 3, kStatusKnockedOut, 0, 0);
  EXPECT_EQ(CharacterTable[3].action, 0);
  // The action state follows the value, the stored bit only its lowest bit.
  SetStatus(kWhoCharacter, 3, kStatusKnockedOut, 2, 0);
  EXPECT_EQ(CharacterTable[3].action, kActionDown);
  EXPECT_EQ(GetStatus(kWhoCharacter, 3, kStatusKnockedOut), 0);
  SetStatus(kWhoCharacter, 3, kStatusKnockedOut, -1, 0);
  EXPECT_EQ(CharacterTable[3].action, kActionDown);
  EXPECT_EQ(GetStatus(kWhoCharacter, 3, kStatusKnockedOut), 1);
  SetStatus(kWhoCharacter, 3, kStatusKnockedOut, 0, 0);
  EXPECT_EQ(CharacterTable[3].action, 0);
  SetStatus(kWhoMonster, 0, kStatusKnockedOut, 1, 0);
  EXPECT_EQ(Monsters[0].action, kActionDown);

  // The renewal status sets 203 to its full 47 at once, without waiting for a turn, and the icon
  // appears with it.
  SetStatus(kWhoCharacter, 1, kStatusRenew203, 1, 0);
  EXPECT_EQ(GetStatus(kWhoCharacter, 1, 203), 47);
  EXPECT_EQ(Icon(1), 3);
}

// Traces the raw value turn by turn. A signed field counts 26 down to 16, sign with no duration
// left, and only the next turn clears it. A low-four field goes 19, 18, 17 and then straight to 0,
// dropping the upper part with the last count. Status 9 loses two a turn: 7, 5, 0.
TEST_F(StatusTest, WalkingMembersCountDownByTheirRules) {
  struct Case {
    const char* name;
    int id, value, extra;
    std::vector<int> after;  // the field after each turn
  };
  const Case cases[] = {
      {"signed, sign set", 2, 1, 10, {25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 0}},
      {"signed, sign clear", 2, 0, 3, {2, 1, 0, 0}},
      {"signed, sign set, no duration", 6, 1, 0, {0}},
      {"twice a turn", 9, 1, 3, {5, 0}},
      {"twice a turn, one left", 9, 2, 1, {0}},
      {"low four", 11, 1, 3, {18, 17, 0}},
      {"low four 50", 50, 0, 2, {1, 0}},
      {"low four 51", 51, 1, 1, {0}},
      {"down to zero", 13, 3, 0, {2, 1, 0, 0}},
      {"status byte", 16, 1, 3, {34, 33, 0}},
      {"held", 17, 1, 3, {35, 35}},
      {"held 12", 12, 0, 5, {5, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Zeroing removes the previous case's status, which the following ticks would otherwise keep
    // aging.
    std::memset(&CharacterTable[1].status, 0, sizeof(StatusBlock));
    SetStatus(kWhoCharacter, 1, c.id, c.value, c.extra);
    for (size_t turn = 0; turn < c.after.size(); ++turn) {
      TickStatusTurns();
      EXPECT_EQ(GetStatus(kWhoCharacter, 1, c.id), c.after[turn]) << "turn " << turn + 1;
    }
  }
  // The reserve does not count down.
  SetStatus(kWhoCharacter, 3, 2, 1, 10);
  TickStatusTurns();
  EXPECT_EQ(GetStatus(kWhoCharacter, 3, 2), 26);
}

// The stored value carries the duration: 52 is 32 + 20, 42 is 32 + 10 and 47 is 32 + 15. Statuses
// 201 and 202 also freeze the member's sprite until they end, while 203 leaves it moving.
TEST_F(StatusTest, TheIconStatusesLastTwentyTenAndFifteenTurns) {
  struct Case {
    int id, turns;
  };
  for (const Case& c : {Case{201, 20}, Case{202, 10}, Case{203, 15}}) {
    SCOPED_TRACE(c.id);
    std::memset(&CharacterTable[2].status, 0, sizeof(StatusBlock));
    // The memset bypasses SetStatus, so the icons have to be brought in line with the emptied
    // block by hand.
    RefreshStatusIcons();
    SetStatus(kWhoCharacter, 2, c.id, 1, 0);
    // Read after the store, because a stopping status can move the member to another slot.
    const int s = CharacterTable[2].fieldSlot;
    ASSERT_GE(s, 0);
    EXPECT_EQ(Icon(s), c.id - 200);
    EXPECT_EQ(Flags(s), c.id == 203 ? kEndLoop : 0);
    // Runs one turn fewer than the duration, so the checks after it see the last turn on which the
    // status still holds.
    for (int turn = 1; turn < c.turns; ++turn) TickStatusTurns();
    EXPECT_NE(GetStatus(kWhoCharacter, 2, c.id), 0);
    EXPECT_EQ(Icon(s), c.id - 200);
    TickStatusTurns();
    EXPECT_EQ(GetStatus(kWhoCharacter, 2, c.id), 0);
    EXPECT_EQ(Icon(s), -1);
    EXPECT_EQ(Flags(s), kEndLoop);
  }
}

// A newly set status takes over the icon even when a higher one is active: 203 replaces 204. Only
// when the shown status ends does the highest remaining id decide, here 204 and then 200.
TEST_F(StatusTest, AnEndedIconGivesWayToTheHighestStillSet) {
  SetStatus(kWhoCharacter, 2, 204, 1, 0);
  SetStatus(kWhoCharacter, 2, 200, 1, 0);
  SetStatus(kWhoCharacter, 2, 203, 1, 0);
  EXPECT_EQ(Icon(2), 3);
  SetStatus(kWhoCharacter, 2, 203, 0, 0);
  EXPECT_EQ(Icon(2), 4);
  SetStatus(kWhoCharacter, 2, 204, 0, 0);
  EXPECT_EQ(Icon(2), 0);
  SetStatus(kWhoCharacter, 2, 200, 0, 0);
  EXPECT_EQ(Icon(2), -1);
  // A character off the field shows nothing.
  SetStatus(kWhoCharacter, 3, 205, 1, 0);
  for (int s = 0; s < 3; ++s) EXPECT_NE(Icon(s), 5);
}

// The stopped member trades places with the last walker, so 0, 1, 2 becomes 2, 1, 0 and the middle
// one stays put. Icons and sprite flags are kept per slot and must follow their characters.
TEST_F(StatusTest, AStoppingIconMovesTheMemberBehindTheOthersWithTheirIcons) {
  SetStatus(kWhoCharacter, 1, 200, 1, 0);  // B poisoned in slot 1
  SetStatus(kWhoCharacter, 2, 204, 1, 0);  // C silenced in slot 2
  ASSERT_EQ(Icon(1), 0);
  ASSERT_EQ(Icon(2), 4);
  SetStatus(kWhoCharacter, 0, 201, 1, 0);  // A stops
  EXPECT_EQ(Walkers(), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(CharacterTable[0].fieldSlot, 2);
  EXPECT_EQ(Icon(2), 1);
  EXPECT_EQ(Flags(2), 0);
  EXPECT_EQ(Icon(0), 4);
  EXPECT_EQ(Icon(1), 0);
  EXPECT_EQ(Flags(0), kEndLoop);
  EXPECT_EQ(CanCharacterAct(0), 0);
  EXPECT_EQ(CanCharacterAct(1), 1);
  // Twenty turns later the member moves again, where it now stands.
  for (int turn = 0; turn < 20; ++turn) TickStatusTurns();
  EXPECT_EQ(Icon(2), -1);
  EXPECT_EQ(Flags(2), kEndLoop);
  EXPECT_EQ(CanCharacterAct(0), 1);
}

// Walkers and reserves both lose HP. The return value tells whether this was a damaging step and
// is not a total: two characters lose HP on step 5, yet it is 1.
TEST_F(StatusTest, PoisonTakesOneHpOnEveryFifthStepOnly) {
  SetStatus(kWhoCharacter, 1, kStatusPoison, 1, 0);  // walking
  SetStatus(kWhoCharacter, 3, kStatusPoison, 1, 0);  // in reserve
  const int hp1 = CharacterTable[1].stats.hp, hp3 = CharacterTable[3].stats.hp;
  const int hp0 = CharacterTable[0].stats.hp;
  for (int step = 1; step <= 15; ++step) {
    const int lost = TickPoisonSteps();
    EXPECT_EQ(lost, step % 5 == 0 ? 1 : 0) << step;
    EXPECT_EQ(CharacterTable[1].stats.hp, hp1 - step / 5) << step;
    EXPECT_EQ(CharacterTable[3].stats.hp, hp3 - step / 5) << step;
    EXPECT_EQ(CharacterTable[1].action, 0) << step;
  }
  EXPECT_EQ(CharacterTable[0].stats.hp, hp0);
  // The step that takes the last HP leaves the member dying.
  CharacterTable[1].stats.hp = 1;
  // The 15 steps above ended on a multiple of five, so exactly five more bring the next loss.
  for (int step = 0; step < 5; ++step) TickPoisonSteps();
  EXPECT_EQ(CharacterTable[1].stats.hp, 0);
  EXPECT_EQ(CharacterTable[1].action, kActionDying);
}

// The first pass makes the monster the boss, the second sets the scripted battle flag; either one
// alone must block stores and clears.
TEST_F(StatusTest, TheBossAndScriptedBattlesLeaveMonsterRecordsByteForByte) {
  // A status stored while it is still allowed gives ClearAllStatus something to erase, so a clear
  // that slipped through would show.
  SetStatus(kWhoMonster, 0, 2, 1, 4);
  ASSERT_EQ(GetStatus(kWhoMonster, 0, 2), 20);
  for (int battle = 0; battle < 2; ++battle) {
    MonsterKindSlots[0].number = battle == 0 ? kBossMonsterNumber : 3;
    EventBattleFlag = battle == 1;
    MonsterRecord before;
    // Copying bytes takes any padding along, which a struct assignment need not do and which the
    // memcmp below would compare.
    std::memcpy(&before, &Monsters[0], sizeof before);
    SetStatus(kWhoMonster, 0, 202, 1, 0);
    SetStatus(kWhoMonster, 0, kStatusKnockedOut, 1, 0);
    ClearAllStatus(kWhoMonster, 0);
    EXPECT_EQ(std::memcmp(&before, &Monsters[0], sizeof before), 0) << battle;
    EXPECT_EQ(SprAnimes[kMonsterIconAnime].used, 0);
  }
  // With both conditions lifted the same store works again, showing that they were what blocked
  // it.
  MonsterKindSlots[0].number = 3;
  EventBattleFlag = 0;
  SetStatus(kWhoMonster, 0, 202, 1, 0);
  EXPECT_EQ(GetStatus(kWhoMonster, 0, 202), 42);
  EXPECT_EQ(SprAnimes[kMonsterIconAnime].animeNo, 2);
  EXPECT_EQ(SprAnimes[kMonsterIconAnime].x, 300);
  EXPECT_EQ(Flags(kMonsterAnime), 0);
}

// Status 2 is signed for members but low-four here: 19, 18, 17, 0, with no turn spent at 16.
// Status 9, counted twice a turn for members, stays at 7.
TEST_F(StatusTest, MonstersCountDownByTheirOwnRules) {
  SetStatus(kWhoMonster, 0, 2, 1, 3);   // low four for monsters
  SetStatus(kWhoMonster, 0, 11, 0, 2);
  SetStatus(kWhoMonster, 0, 14, 2, 0);
  SetStatus(kWhoMonster, 0, 16, 0, 2);
  SetStatus(kWhoMonster, 0, 9, 1, 3);   // not counted for monsters
  SetStatus(kWhoMonster, 0, 202, 1, 0);
  Monsters[1].status = Monsters[0].status;  // inactive: not counted
  const int after2[3] = {18, 17, 0};
  for (int turn = 0; turn < 3; ++turn) {
    TickStatusTurns();
    EXPECT_EQ(GetStatus(kWhoMonster, 0, 2), after2[turn]) << turn;
  }
  EXPECT_EQ(GetStatus(kWhoMonster, 0, 11), 0);
  EXPECT_EQ(GetStatus(kWhoMonster, 0, 14), 0);
  EXPECT_EQ(GetStatus(kWhoMonster, 0, 16), 0);
  EXPECT_EQ(GetStatus(kWhoMonster, 0, 9), 7);
  EXPECT_EQ(GetStatus(kWhoMonster, 1, 2), 19);
  // Three turns have passed; seven more complete the ten of status 202, after which the icon goes
  // and the monster moves again.
  for (int turn = 3; turn < 10; ++turn) TickStatusTurns();
  EXPECT_EQ(GetStatus(kWhoMonster, 0, 202), 0);
  EXPECT_EQ(SprAnimes[kMonsterIconAnime].used, 0);
  EXPECT_EQ(Flags(kMonsterAnime), kEndLoop);
}

// Statuses 30 and 32 age only on character 0, walking or not: 18 goes to 17 and then 0, while the
// same 18 on character 1 stays.
TEST_F(StatusTest, PartyWideStatusesCountOnCharacterZeroAndRenewalsHoldEveryTurn) {
  SetStatus(kWhoCharacter, 0, 30, 1, 2);
  SetStatus(kWhoCharacter, 0, 32, 0, 1);
  SetStatus(kWhoCharacter, 1, 30, 1, 2);  // on others they stay
  LeaveFieldParty(0);                     // character 0 need not walk
  ASSERT_EQ(CharacterTable[0].fieldSlot, -1);
  TickStatusTurns();
  EXPECT_EQ(GetStatus(kWhoCharacter, 0, 30), 17);
  EXPECT_EQ(GetStatus(kWhoCharacter, 0, 32), 0);
  TickStatusTurns();
  EXPECT_EQ(GetStatus(kWhoCharacter, 0, 30), 0);
  EXPECT_EQ(GetStatus(kWhoCharacter, 1, 30), 18);

  SetStatus(kWhoCharacter, 3, kStatusRenew203, 1, 0);  // in reserve
  // Thirty turns is twice what a plain 203 lasts on a walker, yet the value is still full.
  for (int turn = 0; turn < 30; ++turn) TickStatusTurns();
  EXPECT_EQ(GetStatus(kWhoCharacter, 3, 203), 47);
}

// Counts 18, 17, 16, 15 and then rests at 15. The scene changes only on the step from 16 to 15, so
// the event cannot start again on later turns.
TEST_F(StatusTest, TheCountdownEventRunsOutIntoSceneThirtyThree) {
  SetStatus(kWhoCharacter, 1, kStatusCountdownEvent, 1, 2);
  const int after[5] = {17, 16, 15, 15, 15};
  for (int turn = 0; turn < 5; ++turn) {
    // Resetting the scene before each turn shows which turn requested it.
    SetSceneState(0);
    TickStatusTurns();
    EXPECT_EQ(GetStatus(kWhoCharacter, 1, kStatusCountdownEvent), after[turn]) << turn;
    EXPECT_EQ(GetSceneState(), turn == 2 ? 33 : 0) << turn;
  }
}

// Two separate rules lead to scene 30. Status 206 on all three walkers is enough even with a
// healthy reserve, whereas fallen members count only when the reserve has fallen too.
TEST_F(StatusTest, ThePartyIsWipedOutWhenNoWalkerCanActOrEveryMemberHasFallen) {
  SetSceneState(0);
  for (int c = 0; c < 2; ++c) SetStatus(kWhoCharacter, c, 206, 1, 0);
  TickStatusTurns();
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_EQ(CheckPartyWipe(), 0);
  SetStatus(kWhoCharacter, 2, 206, 1, 0);
  TickStatusTurns();
  EXPECT_EQ(GetSceneState(), 30);

  for (int c = 0; c < 3; ++c) SetStatus(kWhoCharacter, c, 206, 0, 0);
  SetSceneState(0);
  // Writing the action directly leaves the status bits clear, so only the rule about fallen
  // members is tested here.
  for (int c = 0; c < 3; ++c) CharacterTable[c].action = kActionDown;
  EXPECT_EQ(CheckPartyWipe(), 0);  // the reserve stands
  // A dying member counts as fallen just like one that is down.
  CharacterTable[3].action = kActionDying;
  EXPECT_EQ(CheckPartyWipe(), 1);
  EXPECT_EQ(GetSceneState(), 30);
}

// ClearAllStatus is selective but reaches both words and bytes. ClearStatusWords is the opposite:
// it zeroes all six words, icon statuses included, and leaves the bytes alone, so status 17 keeps
// its 32.
TEST_F(StatusTest, ClearingKeepsTheIconStatusesKnockOutAndStance) {
  const int kept[] = {200, 201, 202, 203, 204, 205, 206, 207, 208, 9998, 9999};
  const int cleared[] = {0, 2, 9, 11, 12, 13, 16, 17, 20, 30, 50, 51, 100, 1000, 1001, 1005, 900};
  for (int id : kept) SetStatus(kWhoCharacter, 3, id, 1, 1);
  for (int id : cleared) SetStatus(kWhoCharacter, 3, id, 1, 1);
  ClearAllStatus(kWhoCharacter, 3);
  for (int id : kept) EXPECT_NE(GetStatus(kWhoCharacter, 3, id), 0) << id;
  for (int id : cleared) EXPECT_EQ(GetStatus(kWhoCharacter, 3, id), 0) << id;

  SetStatus(kWhoCharacter, 1, 205, 1, 0);
  SetStatus(kWhoCharacter, 1, 17, 1, 0);
  ClearStatusWords(kWhoCharacter, 1);
  for (uint32_t w : CharacterTable[1].status.words) EXPECT_EQ(w, 0u);
  EXPECT_EQ(GetStatus(kWhoCharacter, 1, 17), 32);  // the bytes stay
  EXPECT_EQ(Icon(1), -1);
}

// Modes 1 and 3 revive with 1 HP, and mode 2 cures without reviving. Status 207 yields only to
// mode 3, and modes 0 and 4 change nothing.
TEST_F(StatusTest, CuresClearTheIconStatusesAndTheFirstModeRevives) {
  auto afflict = [](int c) {
    for (int id = 200; id <= 207; ++id)
      if (id != 201 && id != 202) SetStatus(kWhoCharacter, c, id, 1, 0);
  };
  struct Case {
    int mode;
    bool revives, cures207, cures;
  };
  for (const Case& k : {Case{1, true, false, true}, Case{2, false, false, true}, Case{3, true, true, true},
                        Case{4, false, false, false}, Case{0, false, false, false}}) {
    SCOPED_TRACE(k.mode);
    // Everything is set again for each mode, since the one before may have cured or revived the
    // character.
    afflict(3);
    SetStatus(kWhoCharacter, 3, kStatusKnockedOut, 1, 0);
    CharacterTable[3].stats.hp = 0;
    CureCharacterStatus(3, k.mode);
    EXPECT_EQ(CharacterTable[3].action, k.revives ? 0 : kActionDown);
    EXPECT_EQ(CharacterTable[3].stats.hp, k.revives ? 1 : 0);
    EXPECT_EQ(GetStatus(kWhoCharacter, 3, 207), k.cures207 ? 0 : 1);
    EXPECT_EQ(GetStatus(kWhoCharacter, 3, 206), k.cures ? 0 : 1);
    EXPECT_EQ(GetStatus(kWhoCharacter, 3, 200), k.cures ? 0 : 1);
  }
}

}  // namespace
}  // namespace kt
