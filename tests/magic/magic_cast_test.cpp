// The single spell cast: its starts and refusals, its states and requests, its end.
#include "magic/magic_cast.h"

#include <cstring>
#include <functional>
#include <vector>

#include "magic/cast_target.h"
#include "magic/effect_sprites.h"
#include "platform/clock.h"
#include "tests/magic/cast_fixture.h"

namespace kt {
namespace {

using test::kLeaderX;
using test::kLeaderY;
using test::MsaPart;
using test::MsaShow;
using test::MsaWriter;
namespace hl = platform::headless;

// Drives a spell cast through its calls and the global record MagicCast: a start fills the record
// or refuses, CastTick moves the cast through its states, and EndMagicCast answers 0 until the
// cast may finish. The tests write tables, statuses and sometimes MagicCast.state directly, then
// read back the record, the SP and the sprites. A running cast refuses another start, so the loops
// over cases call ResetMagicCast before starting the next one.
class MagicCastTest : public test::CastFixture {
 protected:
  void SetUp() override {
    CastFixture::SetUp();
    // Shapes 16 and 17 are defined so that a test can select 16 and then see whether a start
    // switched to 17.
    DefineCursorCells(16, 0, 0, 1, 0, 0, 1);
    DefineCursorCells(17, 0, 0, 1, 0, 0, 1);
  }
  // Returned by value, so it keeps the old contents while MagicCast changes.
  static MagicCastRecord Snapshot() { return MagicCast; }
  // Compares raw bytes, so a change in a field that no test names still counts as a difference.
  static bool SameRecord(const MagicCastRecord& a) { return std::memcmp(&a, &MagicCast, sizeof a) == 0; }
};

// Types 1, 2, 4 and 8 enter state 10 at once and pay on the spot: 50 SP less the cost of 7 leaves
// 43. Types 3, 5, 6 and 7 first wait in a state of their own, and the SP stays at 50 meanwhile.
TEST_F(MagicCastTest, ThePartysFirstStatePromptCostAndCursorFollowTheTargetType) {
  const struct {
    int type, state, prompt;
    bool paysAtStart, choiceCursor;
  } rows[] = {
      {1, 10, 0, true, false}, {2, 10, 0, true, false}, {3, 7, 2, false, true}, {4, 10, 0, true, false},
      {5, 4, 1, false, true},  {6, 5, 1, false, false}, {7, 9, 3, false, false}, {8, 10, 0, true, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.type);
    ResetMagicCast();
    // Put back to 16 for each row, because a type without a choice cursor is expected to leave the
    // shape alone.
    SelectCursorShape(16);
    C(0).stats.sp = 50;
    Spell(3, r.type, 7);
    ASSERT_EQ(StartMagicCast(0, 0, 3), 1);
    EXPECT_EQ(GetCastState(), r.state);
    EXPECT_EQ(GetMagicPromptId(), r.prompt);
    EXPECT_EQ(Sp(0), r.paysAtStart ? 43 : 50);
    EXPECT_EQ(CurrentCursorShape, r.choiceCursor ? 17 : 16);
    EXPECT_EQ(Shown(kCursorMarkAnime), r.state == 7 || r.state == 9);
    // The mark sprites and the prompt are cleared by hand, so that the next row's checks cannot be
    // met by what this row left behind.
    for (int id = kCursorMarkAnime; id <= kLastMarkAnime; ++id) SPR_DeleteSpriteAnime(id);
    SetMagicPromptId(0);
  }
  // A monster goes to its effect at once and pays nothing, whatever the type.
  for (int type = 1; type <= 8; ++type) {
    SCOPED_TRACE(type);
    ResetMagicCast();
    // 3 SP is less than the cost of 7, so the row shows both that a monster is not refused for
    // want of SP and that nothing is deducted.
    Foe(4, kLeaderX, Ahead(3)).stats.sp = 3;
    Spell(3, type, 7);
    ASSERT_EQ(StartMagicCast(1, 4, 3), 1);
    EXPECT_EQ(GetCastState(), 10);
    EXPECT_EQ(Monsters[4].stats.sp, 3);
    EXPECT_EQ(MagicCast.targetCount, 0);
  }
}

// The slot holds the spell number plus one: value 1 starts spell 0, and 22 stands for spell 21.
// The values 39 and 41 lie past the table's end, while 0 and -1 would give a negative spell
// number.
TEST_F(MagicCastTest, TheTalismanStartsItsSpellAndRefusesTheReviveSpellAndValuesOutsideTheTable) {
  const struct {
    int value, answer;
  } cases[] = {{1, 1}, {22, 0}, {39, 0}, {41, 0}, {0, 0}, {-1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ResetMagicCast();
    C(0).equipment[kTalismanSlot] = static_cast<int16_t>(c.value);
    EXPECT_EQ(CastTalismanSpell(0), c.answer);
    if (c.answer) { EXPECT_EQ(MagicCast.spell, 0); }
    EXPECT_EQ(MagicCast.active, c.answer);
  }
  ResetMagicCast();
  EXPECT_EQ(CastTalismanSpell(5), 0);  // an unused roster slot
  // With 40 spells counted, spell 38 passes the table's bound, so the refusal has to come from the
  // lack of a routine.
  MagicCount = 40;
  C(0).equipment[kTalismanSlot] = 39;  // spell 38: in the table, without a routine
  EXPECT_EQ(CastTalismanSpell(0), 0);
}

// Each case names a caster kind, a caster and a spell, and its arrange step sets up one reason to
// refuse. A refusal must leave no trace: the record stays the same byte for byte and no SP is
// taken.
TEST_F(MagicCastTest, EveryRefusalAnswersZeroAndLeavesTheRecordAsItWas) {
  const struct {
    const char* what;
    int kind, caster, spell;
    std::function<void()> arrange;
  } cases[] = {
      {"another cast", 0, 1, 0, [] { ASSERT_EQ(StartMagicCast(0, 0, 0), 1); }},
      {"a monster technique", 0, 0, 0, [] { StartMonsterTech(0, 40); }},
      {"spell 36 in an event battle", 0, 0, 36, [] { EventBattleFlag = 1; }},
      {"spell 36 in the boss battle", 0, 0, 36, [] { MonsterKindSlots[0].number = kBossMonsterNumber; }},
      {"spell 37 in an event battle", 0, 0, 37, [] { EventBattleFlag = 1; }},
      {"silence", 0, 0, 0, [] { SetStatus(kWhoCharacter, 0, 204, 1, 0); }},
      {"SP short", 0, 0, 0, [] { C(0).stats.sp = 4; }},
      {"a free roster slot", 0, 6, 0, [] {}},
      {"a spell outside the table", 0, 0, 38, [] {}},
      {"a spell without a routine", 0, 0, 38, [] { MagicCount = 40; }},
      {"target type 0", 0, 0, 2, [] { Spell(2, 0); }},
      {"target type 9", 0, 0, 2, [] { Spell(2, 9); }},
      {"a monster's type 9", 1, 4, 2, [] { Spell(2, 9); }},
      {"a silent monster", 1, 4, 0, [] { SetStatus(kWhoMonster, 4, 204, 1, 0); }},
      {"no such monster", 1, 7, 0, [] {}},
      {"caster kind 5", 5, 0, 0, [] {}},
  };
  // Everything an arrange step may have altered is put back first, so a case cannot be refused for
  // the reason of the one before it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResetMagicCast();
    ResetMonsterTech();
    EventBattleFlag = 0;
    MonsterKindSlots[0].number = 1;
    C(0).status = {};
    C(0).stats.sp = 50;
    Spell(2, 2);
    MagicCount = 38;
    Foe(4, kLeaderX, Ahead(3));
    c.arrange();
    // Taken after arrange, since the first case starts a real cast there. The refused second start
    // must leave that running cast, and the SP left after it, untouched.
    const MagicCastRecord before = Snapshot();
    const int sp = Sp(0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(StartMagicCast(c.kind, c.caster, c.spell), 0);
    const std::string reports = testing::internal::GetCapturedStderr();
    // The trailing space matters: the text picks out the three cases with a bad target type, whose
    // refusal must also name the file, the spell and the type.
    if (std::strstr(c.what, "type ")) {  // a fault of the record, reported against the table file
      EXPECT_NE(reports.find("DAT\\Magic.dat: spell 2 has target type "), std::string::npos) << reports;
    }
    EXPECT_TRUE(SameRecord(before));
    EXPECT_EQ(Sp(0), sp);
    // Selects the monster's bad type and the missing monster, which the aimed start must refuse as
    // well.
    if (c.kind == 1 && std::strcmp(c.what, "a silent monster") != 0) {  // the aimed start checks no cast
      EXPECT_EQ(StartMagicCastAt(c.kind, c.caster, kLeaderX, kLeaderY, c.spell), 0);
    }
    EXPECT_TRUE(SameRecord(before));
  }
  ResetMonsterTech();
  // Unsigned SP: 0xFFFF is plenty.
  ResetMagicCast();
  C(0).stats.sp = -1;
  EXPECT_EQ(CanCastMagic(0, 0, 0), 1);
  EXPECT_EQ(StartMagicCastAt(0, 0, kLeaderX, kLeaderY, 0), 0);  // a member cannot aim at a tile
}

// On other spells types 3, 5, 6 and 7 wait for a choice. The revive spell goes straight to state
// 10 without a prompt for all of these types and pays 9 of 50 SP once, so 41 remain both at the
// start and at the end.
TEST_F(MagicCastTest, TheReviveSpellStartsItsEffectAndPaysOnceWhateverItsType) {
  for (int type : {1, 5, 6, 3, 7}) {
    SCOPED_TRACE(type);
    ResetMagicCast();
    C(0).stats.sp = 50;
    Spell(kReviveSpell, type, 9);
    ASSERT_EQ(StartMagicCast(0, 0, kReviveSpell), 1);
    SetReviveTarget(2);
    EXPECT_EQ(GetCastState(), 10);
    EXPECT_EQ(GetMagicPromptId(), 0);
    EXPECT_EQ(Sp(0), 41);
    EXPECT_EQ(ReviveTarget, 2);
    int ended = 0;
    // The bound of 400 ticks keeps a cast that never finishes from hanging the test; ended would
    // then still be 0 and the check below fails.
    for (int i = 0; i < 400 && !ended; ++i) {
      CastTick();
      ended = EndMagicCast();
    }
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Sp(0), 41);
    EXPECT_EQ(ReviveTarget, -1);
  }
}

// A request is two-part: the wanted value and a flag that it is pending. The current state stays
// in force until the next tick applies the request, so the end still answers 0 in between.
TEST_F(MagicCastTest, RequestsOfTheRoutineApplyAtTheStartOfTheNextTickWithFrameZero) {
  ASSERT_EQ(StartMagicCast(0, 0, 0), 1);
  // The routine's frames until its last, which requests the results.
  for (int i = 0; i < 200 && !MagicCast.stateRequested; ++i) CastTick();
  EXPECT_EQ(GetCastState(), 10);
  EXPECT_EQ(MagicCast.stateRequested, 1);
  EXPECT_EQ(MagicCast.requestedState, 12);
  EXPECT_EQ(EndMagicCast(), 0);
  CastTick();
  EXPECT_EQ(GetCastState(), 12);
  EXPECT_EQ(MagicCast.frame, 1);  // 0 in the tick that entered it
  EXPECT_EQ(EndMagicCast(), 0);
  CastTick();
  EXPECT_EQ(GetCastState(), 14);
  // A phase request: the next application gives the phase at frame 0 and holds the caster.
  MagicCast.frame = 9;
  MagicCast.phaseRequested = 1;
  MagicCast.requestedPhase = 1;
  // Set to loop beforehand, so that the hold flag read below must come from applying the phase
  // request.
  SPR_SetSpriteAnimeFlags(0, kEndLoop);
  ApplyMagicStateRequest();
  EXPECT_EQ(MagicCast.phase, 1);
  EXPECT_EQ(MagicCast.frame, 0);
  int flags = 0;
  SPR_GetSpriteAnimeFlags(0, &flags);
  EXPECT_EQ(flags & kEndMask, kEndHold);
  // State 14 lets the cast end, and ending it also turns the caster's held animation back to
  // looping.
  EXPECT_EQ(EndMagicCast(), 1);
  SPR_GetSpriteAnimeFlags(0, &flags);
  EXPECT_EQ(flags & kEndMask, kEndLoop);
}

// State 14 answers 1 for each caster kind tried. State 11 answers 2 for a party member but 1 for
// monsters of kinds 1 and 3, so the caller can tell a player's cancel from a finished cast.
TEST_F(MagicCastTest, EndAnswersByStateThenFreesTheEffectSlotsAndBanks) {
  EXPECT_EQ(EndMagicCast(), 0);  // no cast
  const struct {
    int kind, caster, state, answer;
  } rows[] = {
      {0, 0, 1, 0}, {0, 0, 7, 0}, {0, 0, 10, 0}, {0, 0, 12, 0}, {0, 0, 13, 0},
      {0, 0, 14, 1}, {0, 0, 11, 2}, {1, 4, 14, 1}, {1, 4, 11, 1}, {3, 4, 11, 1},
  };
  // The smallest bank that can be shown: one image, one pattern and one animation, giving the end
  // something to free.
  MsaWriter w;
  w.AddImage("none.bmp");
  w.AddPattern({MsaPart(8, 8, 4, 4)});
  w.AddAnime({MsaShow(0, 4)});
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "kind " << r.kind << " state " << r.state);
    ResetMagicCast();
    Foe(4, kLeaderX, Ahead(3)).action = 17;
    SPR_SetSpriteAnime(kMonsterSpriteAnime + 4, 10, 10, kCommonMarksSlot, 0);
    C(0).action = 17;
    ASSERT_EQ(StartMagicCast(r.kind, r.caster, 0), 1);
    // The state is written straight into the record, which spares the test from playing a cast up
    // to each state.
    MagicCast.state = static_cast<uint8_t>(r.state);
    LoadAnimes(kEffectBankSlot + 1, w.Build(), kEffectFirstGraphic);
    SPR_SetSpriteAnime(kEffectSpriteAnime + 5, 10, 10, kEffectBankSlot + 1, 0);
    EffectSprite[5].used = 1;
    // Layer 7 differs from the 128 expected after the end, so the check proves that the layer was
    // reset.
    SPR_SetSpriteAnimeLayer(kMonsterSpriteAnime + 4, 7);
    ActingMember = 0;
    EXPECT_EQ(EndMagicCast(), r.answer);
    // An answer of 0 must leave the cast running, and the clean-up checks below do not apply.
    if (r.answer == 0) {
      EXPECT_TRUE(MagicCast.active);
      continue;
    }
    EXPECT_FALSE(MagicCast.active);
    EXPECT_EQ(GetCastState(), 0);
    EXPECT_FALSE(Shown(kEffectSpriteAnime + 5));
    EXPECT_EQ(EffectSprite[5].used, 0u);
    EXPECT_EQ(Animes[kEffectBankSlot + 1].animeCount, 0);
    EXPECT_EQ(SPR_GetSpriteAnimeLayer(kMonsterSpriteAnime + 4), 128);
    if (r.kind == 0) { EXPECT_EQ(C(0).action, 0); }
    if (r.kind != 0) { EXPECT_EQ(Monsters[4].action, 0); }
    EXPECT_EQ(ActingMember, r.answer == 2 ? -1 : 0);  // a cancel by slot 0 hands back to the leader
  }
}

// Other monsters go back to layer 128 when a cast ends. In the boss battle the sprite must keep
// layer 0.
TEST_F(MagicCastTest, TheEndLeavesTheBosssLayerAlone) {
  MonsterKindSlots[0].number = kBossMonsterNumber;
  Foe(4, kLeaderX, Ahead(3));
  SPR_SetSpriteAnime(kMonsterSpriteAnime + 4, 10, 10, kCommonMarksSlot, 0);
  SPR_SetSpriteAnimeLayer(kMonsterSpriteAnime + 4, 0);
  ASSERT_EQ(StartMagicCast(0, 0, 0), 1);
  MagicCast.state = 14;
  EXPECT_EQ(EndMagicCast(), 1);
  EXPECT_EQ(SPR_GetSpriteAnimeLayer(kMonsterSpriteAnime + 4), 0);
}

// The scan visits cells four tiles apart, three to each side of the aim. Monster 31 - n stands in
// cell n, so a list in cell order runs 31, 30 and so on down to 0, while a list in index order
// would run the other way.
TEST_F(MagicCastTest, ATileAimCollectsTheUnitsOfTheSevenBySevenCellsRowByRowUpTo32) {
  // 32 monsters in the first 32 cells of the area, the higher indices first.
  int n = 0;
  for (int dy = -3; dy <= 3 && n < 32; ++dy)
    for (int dx = -3; dx <= 3 && n < 32; ++dx, ++n) Foe(31 - n, kLeaderX + 4 * dx, Ahead(6) + 4 * dy);
  Monsters[31].stats.hp = 100;
  ASSERT_EQ(StartMagicCastAt(1, 31, kLeaderX, Ahead(6), 0), 1);
  EXPECT_EQ(MagicCast.state, 10);
  // a hostile monster's type-2 spell strikes the party: only the members count
  EXPECT_EQ(MagicCast.targetCount, 0);
  ResetMagicCast();
  Spell(0, 5);  // an own-side spell: the monsters
  ASSERT_EQ(StartMagicCastAt(1, 31, kLeaderX, Ahead(6), 0), 1);
  ASSERT_EQ(MagicCast.targetCount, 32);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(MagicCast.targets[i], 31 - i);
  int sx = 0, sy = 0;
  TileToScreen(kLeaderX, Ahead(6), &sx, &sy);
  EXPECT_EQ(MagicCast.cursorX, sx);
  EXPECT_EQ(MagicCast.cursorY, sy);
  // In the boss battle the 49 marked cells are 49 finds: 32 are kept.
  ResetMagicCast();
  MonsterKindSlots[0].number = kBossMonsterNumber;
  Spell(0, 2);
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) Block(kLeaderX + 4 * dx, Ahead(6) + 4 * dy, 0x80);
  // A member cannot start a cast aimed at a tile, so the cast is started normally and the
  // collection is called by itself.
  ASSERT_EQ(StartMagicCast(0, 0, 0), 1);
  CollectCastTargetsAt(kLeaderX, Ahead(6));
  EXPECT_EQ(MagicCast.targetCount, 32);
  // A monster's aim at the party takes the members of the cells.
  ResetMagicCast();
  MonsterKindSlots[0].number = 1;
  Spell(0, 2);
  ASSERT_EQ(StartMagicCastAt(1, 31, kLeaderX, kLeaderY, 0), 1);
  ASSERT_EQ(MagicCast.targetCount, 3);
  EXPECT_EQ(MagicCast.targets[0], 0);
  EXPECT_EQ(MagicCast.targets[2], 2);
}

// An aim off the map collects nobody even where its area would reach the party: from (-1, 5) the
// scan would touch column 3 and beyond. An aim on the map's corner still works, with the tiles off
// the map skipped.
TEST_F(MagicCastTest, ATileAimOffTheMapCollectsNobodyAndTheScanSkipsTilesOffTheMap) {
  // The party in the map's top-left cells, the caster far from them.
  ClearParty();
  for (int s = 0; s < 3; ++s) Place(s, s, 2, 3 + 4 * s);
  Foe(31, kLeaderX, kLeaderY);
  Spell(0, 4);
  const struct {
    int x, y, count;
  } rows[] = {{-1, -1, 0}, {-1, 5, 0}, {5, -1, 0}, {test::kFloorSize, 5, 0}, {5, test::kFloorSize, 0},
              {0, 0, 3},   {3, 3, 3}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "aim " << r.x << ", " << r.y);
    ResetMagicCast();
    ASSERT_EQ(StartMagicCastAt(1, 31, r.x, r.y, 0), 1);
    EXPECT_EQ(MagicCast.targetCount, r.count);
  }
  // On a map of 126 columns a member stands in the last cell, which reaches past the edge: the
  // scan's tile 126 is off the map and finds nobody, its tile 125 finds the member.
  Place(2, 2, 124, 60);
  MapSize.width = 126;
  // The scan's last column lies 12 tiles right of the aim, but here the next step decides: from
  // 122 it goes to 126, past the last column 125, and from 121 it lands on 125, where the member
  // is found.
  for (const auto& r : {std::pair{122, 0}, std::pair{121, 1}}) {
    SCOPED_TRACE(testing::Message() << "aim x " << r.first);
    ResetMagicCast();
    ASSERT_EQ(StartMagicCastAt(1, 31, r.first, 60, 0), 1);
    EXPECT_EQ(MagicCast.targetCount, r.second);
  }
  // MapSize is global, so the full width is restored for whatever runs next.
  MapSize.width = test::kFloorSize;
}

// Row order puts monster 6, two cells up, first, then 2 on the leader's left and 4 on the right.
// Types 3 and 4 leave out the caster, monster 4; type 5, an own-side spell, includes it.
TEST_F(MagicCastTest, AnAlliedMonstersTileAimCollectsMonstersAndLeavesItselfOutOfItsAttack) {
  // The ally and another monster beside the leader, a third two cells up.
  Foe(4, kLeaderX + 4, kLeaderY);
  Foe(2, kLeaderX - 4, kLeaderY);
  Foe(6, kLeaderX, Ahead(2));
  SetMonsterAllied(4, 1);
  const struct {
    int type;
    std::vector<int> targets;
  } rows[] = {{3, {6, 2}}, {4, {6, 2}}, {5, {6, 2, 4}}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.type);
    ResetMagicCast();
    Spell(0, r.type);
    ASSERT_EQ(StartMagicCastAt(3, 4, kLeaderX, kLeaderY, 0), 1);
    EXPECT_EQ(std::vector<int>(MagicCast.targets, MagicCast.targets + MagicCast.targetCount), r.targets);
  }
}

// 0x78 is the virtual key code of F9, and 0x80 is the bit that marks it as held.
TEST_F(MagicCastTest, HoldingF9WaitsHalfASecondEveryTick) {
  Spell(0, 3);
  ASSERT_EQ(StartMagicCast(0, 0, 0), 1);
  hl::Input().vk[0x78] = 0x80;
  const uint32_t before = platform::TimeMs();
  for (int i = 0; i < 3; ++i) CastTick();
  // Three ticks of 500 ms make 1500. The exact match also requires that nothing else in a tick
  // moves the clock.
  EXPECT_EQ(platform::TimeMs() - before, 1500u);
  hl::Input().vk[0x78] = 0;
  CastTick();
  EXPECT_EQ(platform::TimeMs() - before, 1500u);
}

// Unlike an end in state 14, which leaves ActingMember as it was, an abort sets it to -1, besides
// clearing the scene state and showing the cursor.
TEST_F(MagicCastTest, AbortEndsThePartysCastAndHandsTheTurnToTheMonsters) {
  ASSERT_EQ(StartMagicCast(0, 0, 0), 1);
  C(0).action = 17;
  SetSceneState(10);
  AbortMagicCast();
  EXPECT_FALSE(MagicCast.active);
  EXPECT_EQ(C(0).action, 0);
  EXPECT_EQ(GetSceneState(), 0);
  EXPECT_EQ(ActingMember, -1);
  EXPECT_EQ(CursorVisible, 1u);
}

}  // namespace
}  // namespace kt
