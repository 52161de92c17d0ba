// The melee and weapon-style routines on the real ticks: the rolls with scripted draws, the
// instant death's fade, the theft and its message, the dimming, the ring's beams, the weapon
// attack with the technique's reach, and styles without a case.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/weapon_attack.h"
#include "game/choice.h"
#include "game/items.h"
#include "game/status.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_renderer.h"
#include "techniques/melee_techs.h"
#include "tests/techniques/party_tech_fixture.h"

namespace kt::test {
namespace {

// Drives the routines without the choice of a target: a test fills a technique record and places
// monsters, RunOn starts the technique on them, Script fixes the random draws, and Tick or ToState
// moves time on. The animations are tiny files built in memory, so their lengths are known to the
// tick.
class MeleeTechs : public PartyTechFixture {
 protected:
  static constexpr int kPotion = 11, kBlade = 12;

  void SetUp() override {
    PartyTechFixture::SetUp();
    // The dimming tests compare absolute percentages, so each test has to start from the full 100.
    SetScreenTint(100, 100, 100);
    MeleeTechState = {};
    WeaponTechState = {};
    // The two names end differently, one in a vowel and one in a consonant, so the theft message
    // needs a different object particle for each (를 and 을). Changing a name can change the
    // expected text.
    std::strcpy(ItemTable[kPotion].name, "해독제");
    std::strcpy(ItemTable[kBlade].name, "검");
    ItemTable[kPotion].type = ItemTable[kBlade].type = 1;
  }
  void TearDown() override {
    // The popup and the item table are global, so a theft's message or the two test items would
    // otherwise reach the next test.
    HidePopup();
    ItemTable[kPotion] = {};
    ItemTable[kBlade] = {};
    SetScreenTint(100, 100, 100);
    PartyTechFixture::TearDown();
  }

  // The technique runs first, so popups and sprites it makes are there for the updates that follow
  // in the same tick. Defeats are not updated here; tests that need them call UpdateDefeats
  // themselves.
  static void Tick() {
    TechTick();
    UpdateNumberPopups();
    SPR_UpdateSpriteAnimes();
  }
  // Technique n (kind 2, sub-kind 3) running on the given monsters, past its choice.
  static void RunOn(int n, std::initializer_list<int> monsters) {
    // The technique's record must be filled and its monsters placed before this call. The state is
    // set to running by hand, and the target list is emptied first so that it holds just the given
    // monsters. An empty list gives a technique without a target.
    ASSERT_EQ(StartTech(0, n), 1);
    PartyTechState.state = kTechRunning;
    ClearTechTargets();
    for (int m : monsters) AddTechTarget(kTechTargetMonster, m);
  }
  // Builds the given number of identical animations, each showing one 8 x 8 part for the given
  // ticks. The target slot's graphics start 64 further on, so that both slots can be loaded at
  // once without sharing a first graphic.
  static void Anime(int slot, int ticks, int animes = 1) {
    MsaWriter w;
    w.AddImage("none.bmp");
    w.AddPattern({MsaPart(8, 8, 4, 4)});
    for (int a = 0; a < animes; ++a) w.AddAnime({MsaShow(0, ticks)});
    LoadAnimes(slot, w.Build(), slot == kTechTargetSlot ? kTechFirstGraphic + 64 : kTechFirstGraphic);
  }
  // Returns the ticks spent. Running out of its n ticks is not reported as a failure, so callers
  // check the state afterwards.
  static int ToState(int state, int n = 300) {
    int i = 0;
    for (; i < n && PartyTechState.state != state; ++i) Tick();
    return i;
  }
  // Technique n running on monster 0 with a 26-tick target-side animation and an actor
  // animation of actorTicks held at its end (0: none).
  static void RunAgainstALongTargetSide(int n, int actorTicks) {
    Tech(n, 2, 3).targetAnime = 1;
    RunOn(n, {0});
    Anime(kTechTargetSlot, 26);
    // Removing sprite animation 0 first is what makes actorTicks 0 the case of a missing actor
    // animation. Otherwise the new one is held on its end instead of disappearing.
    SPR_DeleteSpriteAnime(0);
    if (actorTicks > 0) {
      Anime(1, actorTicks);
      SPR_SetSpriteAnime(0, 320, 240, 1, 0);
      SPR_SetSpriteAnimeFlags(0, kEndHold);
    }
  }
};

TEST_F(MeleeTechs, TheScreenDimsOnlyForSeventyTwoToSeventyNine) {
  // The dimming looks at the running technique's number, so setting that is enough and nothing has
  // to be started.
  SetRunningTech(74);
  // Frame 0 leaves 100 percent, frame 6 reaches 70, and the return value turns 1 on that last
  // frame.
  for (int f = 0; f <= 6; ++f) {
    EXPECT_EQ(StepTechScreenDim(f, 0), f == 6 ? 1 : 0) << f;
    EXPECT_EQ(ScreenTint.percent[0], 100 - 5 * f) << f;
  }
  // The way back is counted from frame 12 and follows five percent a frame: 12 gives 60, 20 gives
  // 100. It therefore begins below the 70 where the way down stopped.
  for (int f = 0; f <= 8; ++f) {
    EXPECT_EQ(StepTechScreenDim(f + 12, 1), f == 8 ? 1 : 0) << f;
    EXPECT_EQ(ScreenTint.percent[2], 60 + 5 * f) << f;
  }
  SetScreenTint(100, 100, 100);
  // A technique outside the range reports the dimming as finished at once, even on frame 3, and
  // leaves the tint alone.
  SetRunningTech(21);
  EXPECT_EQ(StepTechScreenDim(3, 0), 1);
  EXPECT_EQ(ScreenTint.percent[0], 100);
}

// The roll of phase 0 per technique, race and draw.
TEST_F(MeleeTechs, TheRollsPerTechnique) {
  // A draw has to exceed its threshold: 33 lands at 51 and fails at 50, 36 lands at 1 and fails at
  // 0. The rows that fail with a draw of 99 are decided by the race, yet the draw is still used
  // up, which matters to any script of several draws. For 21 the style decides alone and nothing
  // is drawn.
  const struct {
    int tech, style, race, draw, want;
    bool drawn;
  } cases[] = {
      {33, 0, 0, 51, 1, true}, {33, 0, 0, 50, 0, true},  {33, 0, 1, 99, 0, true}, {34, 0, 8, 99, 0, true},
      {34, 0, 2, 99, 1, true}, {36, 0, 0, 1, 1, true},   {36, 0, 0, 0, 0, true},  {38, 0, 3, 81, 1, true},
      {38, 0, 2, 99, 0, true}, {39, 0, 2, 81, 1, true},  {39, 0, 3, 99, 0, true}, {78, 0, 0, 80, 0, true},
      {27, 0, 0, 51, 1, true}, {21, 1, 0, 0, 1, false},  {21, 2, 0, 0, 1, false}, {21, 3, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tech << " race " << c.race << " draw " << c.draw);
    AbortTech();
    Tech(c.tech, 2, 3).style = static_cast<uint8_t>(c.style);
    KindMonsterData[0].race = static_cast<uint8_t>(c.race);
    Foe(0, kLeaderX, Ahead(1));
    RunOn(c.tech, {0});
    Script({c.draw});
    Tick();  // phase -1
    Tick();  // phase 0
    EXPECT_EQ(MeleeTechState.result[0], c.want);
    // The list holds the limit each roll asked for, not the value it got: a single roll out of
    // 100, or no roll.
    EXPECT_EQ(draws, c.drawn ? std::vector<int>{100} : std::vector<int>{});
  }
}

// A status that landed is applied when the technique ends, also when the actor's animation
// ends long before the target-side one, or is missing.
TEST_F(MeleeTechs, ALandedStatusStaysWhateverTheActorsAnimationLasts) {
  const struct {
    const char* name;
    int actorTicks;  // 0: no actor animation
  } cases[] = {{"a 40-tick actor animation", 40}, {"a 4-tick actor animation", 4}, {"no actor animation", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AbortTech();
    Foe(0, kLeaderX, Ahead(1));
    // Cleared for each row, since a status left by the row before would satisfy the last check.
    SetStatus(kWhoMonster, 0, 16, 0, 0);
    RunAgainstALongTargetSide(33, c.actorTicks);
    // 60 lies above the threshold of 50 for technique 33, so the status lands and only the
    // animation lengths differ between the rows.
    Script({60});
    ToState(kTechDone);
    EXPECT_EQ(PartyTechState.state, kTechDone);
    EXPECT_NE(GetStatus(kWhoMonster, 0, 16), 0);
  }
  SetStatus(kWhoMonster, 0, 16, 0, 0);
}

TEST_F(MeleeTechs, InstantDeathFadesAndRemovesTheRaceThreeMonster) {
  KindMonsterData[0].race = 3;
  Foe(0, kLeaderX, Ahead(1));
  Tech(38, 2, 3).targetAnime = 1;
  RunOn(38, {0});
  Anime(kTechTargetSlot, 4);
  // The monster needs a sprite here, because the fade is read from that sprite's colour.
  SPR_SetSpriteAnime(kMonsterSpriteAnime, 100, 100, kCommonMarksSlot, 0);
  Monsters[0].stats.gold = 9;
  SetMoney(100);
  Script({99});
  std::vector<int> bright;
  for (int i = 0; i < 200 && PartyTechState.state != kTechDone; ++i) {
    Tick();
    // The defeat is recorded by the technique but advanced separately, so the loop has to step
    // both.
    UpdateDefeats();
    const SprAnime& a = SprAnimes[kMonsterSpriteAnime];
    // A result of -1 together with mode 0x800 marks the frames of the fade. Other frames are left
    // out, so that the list holds the fading brightness alone.
    if (a.mode == 0x800 && MeleeTechState.result[0] == -1) bright.push_back(a.r);
  }
  EXPECT_EQ(PartyTechState.state, kTechDone);
  EXPECT_EQ(Monsters[0].active, 0u);
  ASSERT_GE(bright.size(), 2u);
  for (size_t i = 1; i < bright.size(); ++i) EXPECT_EQ(bright[i], bright[i - 1] - 8) << i;
  // The recorded defeat runs to its end and pays the gold once.
  for (int i = 0; i < 200; ++i) UpdateDefeats();
  // 100 held before plus the monster's 9.
  EXPECT_EQ(GetMoney(), 109u);
}

// A death that landed fades the monster out and removes it before the technique ends, also
// when the actor's animation ends long before the target-side one, or is missing. A miss
// after the actor's end ends silently, as the status attacks' misses do.
TEST_F(MeleeTechs, ALandedDeathStaysWhateverTheActorsAnimationLasts) {
  const struct {
    const char* name;
    int actorTicks;  // 0: no actor animation
    int race;        // 3 lands, 2 misses
    int misses;      // miss popups seen
  } cases[] = {
      {"a 40-tick actor animation", 40, 3, 0}, {"a 4-tick actor animation", 4, 3, 0}, {"no actor animation", 0, 3, 0},
      {"a miss, 40-tick actor animation", 40, 2, 1}, {"a miss, 4-tick actor animation", 4, 2, 0},
      {"a miss, no actor animation", 0, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AbortTech();
    KindMonsterData[0].race = static_cast<uint8_t>(c.race);
    Foe(0, kLeaderX, Ahead(1));
    SPR_SetSpriteAnime(kMonsterSpriteAnime, 100, 100, kCommonMarksSlot, 0);
    // The target side lasts 26 ticks, so 40 actor ticks outlast it, while 4 end well before it.
    RunAgainstALongTargetSide(38, c.actorTicks);
    Script({99});
    std::vector<int> bright;
    int misses = 0;
    for (int i = 0; i < 300 && PartyTechState.state != kTechDone; ++i) {
      Tick();
      UpdateDefeats();
      const SprAnime& a = SprAnimes[kMonsterSpriteAnime];
      if (a.mode == 0x800 && MeleeTechState.result[0] == -1) bright.push_back(a.r);
      // A popup stays active over many ticks; counting it only while arcStep is 1 counts each miss
      // once. The value -1 marks a miss.
      for (const NumberPopupRecord& p : NumberPopup) misses += p.active && p.value == -1 && p.arcStep == 1 ? 1 : 0;
    }
    EXPECT_EQ(PartyTechState.state, kTechDone);
    EXPECT_EQ(misses, c.misses);
    if (c.race == 3) {
      EXPECT_EQ(Monsters[0].active, 0u);
      // the fade seen from 120 down to 8; its sixteenth frame removes the monster
      EXPECT_EQ(bright.size(), 15u);
      for (size_t i = 0; i < bright.size(); ++i) EXPECT_EQ(bright[i], 120 - 8 * static_cast<int>(i)) << i;
    } else {
      EXPECT_EQ(Monsters[0].active, 1u);
      EXPECT_TRUE(bright.empty());
    }
    // Lets a recorded defeat run out before the next row puts a new monster in the same place.
    for (int i = 0; i < 200; ++i) UpdateDefeats();
  }
}

TEST_F(MeleeTechs, InstantDeathOnAnotherRaceShowsAMissAndTheMonsterStays) {
  KindMonsterData[0].race = 2;
  Foe(0, kLeaderX, Ahead(1));
  Tech(38, 2, 3).targetAnime = 1;
  RunOn(38, {0});
  Anime(kTechTargetSlot, 4);
  // Even the high draw of 99 cannot land the death on race 2, so the miss comes from the race and
  // not from the roll.
  Script({99});
  int misses = 0;
  for (int i = 0; i < 200 && PartyTechState.state != kTechDone; ++i) {
    Tick();
    for (const NumberPopupRecord& p : NumberPopup) misses += p.active && p.value == -1 && p.arcStep == 1 ? 1 : 0;
  }
  EXPECT_EQ(PartyTechState.state, kTechDone);
  EXPECT_EQ(Monsters[0].active, 1u);
  EXPECT_EQ(misses, 1);
}

TEST_F(MeleeTechs, TheTheftByThresholdWithItsLungeItemAndMessage) {
  // The last draw of a won theft picks the item. In the first row 0 fails the phase-0 roll, 71
  // beats the threshold of 70, and 10 picks the first steal item, where 80 would pick the second.
  // Status 30 lowers the threshold to 40. When phase 0 already wins with 60, no theft roll
  // follows, so the next draw is the item's.
  const struct {
    const char* name;
    bool status30;
    std::vector<int> draws;  // phase 0's roll, then the theft's
    int item;                // 0 no win
    const char* message;
  } cases[] = {
      {"first item", false, {0, 71, 10}, kPotion, "<c3해독제>를　훔쳤다！"},
      {"second item", false, {0, 80, 80}, kBlade, "<c3검>을　훔쳤다！"},
      {"lost at 70", false, {0, 70}, 0, nullptr},
      {"status 30 wins at 41", true, {0, 41, 0}, kPotion, "<c3해독제>를　훔쳤다！"},
      {"status 30 lost at 40", true, {0, 40}, 0, nullptr},
      {"the phase-0 roll wins", false, {60, 10}, kPotion, "<c3해독제>를　훔쳤다！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AbortTech();
    HidePopup();
    // Empties the bag of both items, so that the counts below show this row's theft alone.
    for (int b = 0; b < 2; ++b) RemoveItem(0, kPotion + b, 99, 0);
    SetStatus(kWhoCharacter, 0, 30, c.status30 ? 1 : 0, c.status30 ? 5 : 0);
    KindMonsterData[0].stealItems[0] = kPotion;
    KindMonsterData[0].stealItems[1] = kBlade;
    Foe(0, kLeaderX, Ahead(2));
    Tech(27, 2, 3);
    RunOn(27, {0});
    Script(c.draws);
    // Taken before the first tick, because the lunge moves the character itself and the end must
    // bring it back here.
    const int homeX = C(0).x, homeY = C(0).y;
    Tick();
    Tick();  // phase 0: turned toward the bat, up
    EXPECT_EQ(GetTechActorAnime(), 4 + 8);
    Tick();  // phase 6, f = 0
    ASSERT_EQ(PartyTechState.phase, 6);
    // Frame 0 has already run, so these ticks take phase 6 through frame 16, by which the theft is
    // decided and the actor stands at the far point of the lunge.
    for (int f = 1; f <= 16; ++f) Tick();
    EXPECT_EQ(C(0).x, homeX);
    EXPECT_EQ(C(0).y, homeY - 2);  // the lunge
    EXPECT_EQ(MeleeTechState.theftWins, c.item ? 1 : 0);
    EXPECT_EQ(CountItem(0, kPotion), c.item == kPotion ? 1 : 0);
    EXPECT_EQ(CountItem(0, kBlade), c.item == kBlade ? 1 : 0);
    if (c.item) {
      EXPECT_EQ(FoundPopup.active, 1u);
      EXPECT_STREQ(FoundPopup.text, c.message);
      for (int i = 0; i < 15; ++i) Tick();
      EXPECT_EQ(PartyTechState.phase, 6);  // the window is not ready yet
      // The technique waits on the window's counter, which the test moves on by hand; without this
      // it would stay in phase 6.
      FoundPopup.counter = 5;
    } else {
      // A single look at one moment, so no arcStep condition is needed to avoid counting a popup
      // twice.
      int misses = 0;
      for (const NumberPopupRecord& p : NumberPopup) misses += p.active && p.value == -1 ? 1 : 0;
      EXPECT_EQ(misses, 1);
    }
    ToState(kTechDone);
    EXPECT_EQ(PartyTechState.state, kTechDone);
    EXPECT_EQ(C(0).x, homeX);
    EXPECT_EQ(C(0).y, homeY);
    EXPECT_EQ(FoundPopup.active, 0u);
  }
  SetStatus(kWhoCharacter, 0, 30, 0, 0);
}

TEST_F(MeleeTechs, ATheftEvenWithAFullBagShowsItsMessage) {
  // Fills the bag until an add is refused. The item numbers run from 20 to 419, so the two steal
  // items are never among them.
  for (int s = 0; s < 600; ++s)
    if (AddItem(0, 20 + s % 400, 99, 0) != 1) break;
  KindMonsterData[0].stealItems[0] = kPotion;
  Foe(0, kLeaderX, Ahead(2));
  Tech(27, 2, 3);
  RunOn(27, {0});
  Script({0, 90, 0});
  // One tick for phase -1, one for phase 0 and seventeen for frames 0 to 16 of phase 6. The draw
  // of 90 wins the theft and the following 0 picks the first item.
  for (int i = 0; i < 19; ++i) Tick();
  EXPECT_EQ(FoundPopup.active, 1u);
  EXPECT_STREQ(FoundPopup.text, "<c3해독제>를　훔쳤다！");
}

TEST_F(MeleeTechs, StealItemsThatNameNoItemEndAsAMiss) {
  for (int bad : {0}) {
    SCOPED_TRACE(bad);
    AbortTech();
    KindMonsterData[0].stealItems[0] = static_cast<uint16_t>(bad);
    Foe(0, kLeaderX, Ahead(2));
    Tech(27, 2, 3);
    RunOn(27, {0});
    // The theft itself is won with 90. It is the item number 0 that turns it into a miss, with a
    // report on the error stream and no message window.
    Script({0, 90, 0});
    ::testing::internal::CaptureStderr();
    ToState(kTechDone);
    const std::string reports = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(PartyTechState.state, kTechDone);
    EXPECT_EQ(FoundPopup.active, 0u);
    EXPECT_NE(reports.find("steal item " + std::to_string(bad) + " is no item"), std::string::npos) << reports;
  }
}

TEST_F(MeleeTechs, WithNoTargetTheTheftDoesNotTurnAndTheTechniqueEnds) {
  Tech(27, 2, 3);
  RunOn(27, {});
  ::testing::internal::CaptureStderr();
  ToState(kTechDone);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("no target: no theft"), std::string::npos);
  EXPECT_EQ(PartyTechState.state, kTechDone);
  // No target means no direction to turn to, so no actor animation was ever chosen.
  EXPECT_EQ(GetTechActorAnime(), -1);
}

// 72-79: down to 70 percent, back from 60 in nine frames.
TEST_F(MeleeTechs, TheDimmedTechniquesSwingTheScreen) {
  Foe(0, kLeaderX, Ahead(1));
  Tech(74, 2, 3);
  RunOn(74, {0});
  std::vector<int> seen;
  for (int i = 0; i < 100 && PartyTechState.state != kTechDone; ++i) {
    Tick();
    // Recorded after every tick, so the list also holds the frames where the tint rests between
    // the two swings.
    seen.push_back(ScreenTint.percent[0]);
  }
  EXPECT_EQ(PartyTechState.state, kTechDone);
  const std::vector<int> down = {100, 95, 90, 85, 80, 75, 70};
  const std::vector<int> up = {60, 65, 70, 75, 80, 85, 90, 95, 100};
  // Looks for the whole run as neighbouring entries: a skipped or repeated step within a swing
  // makes the search fail, while the frames around it do not matter.
  auto find = [&](const std::vector<int>& run) {
    return std::search(seen.begin(), seen.end(), run.begin(), run.end()) != seen.end();
  };
  EXPECT_TRUE(find(down));
  EXPECT_TRUE(find(up));
  EXPECT_EQ(seen.back(), 100);
}

TEST_F(MeleeTechs, StylesWithoutACaseOrAnimationStillEnd) {
  // The third row asks for a target-side animation that was never loaded, and the technique must
  // not wait for it.
  const struct {
    const char* name;
    int style, targetAnime;
  } cases[] = {{"style 0", 0, 0}, {"style 7", 7, 0}, {"style 1 without its file", 1, 1}, {"style 4", 4, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AbortTech();
    Foe(0, kLeaderX, Ahead(1));
    TechRecord& t = Tech(21, 2, 3);
    t.style = static_cast<uint8_t>(c.style);
    t.targetAnime = static_cast<uint8_t>(c.targetAnime);
    RunOn(21, {0});
    ::testing::internal::CaptureStderr();
    ToState(kTechDone);
    const std::string reports = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(PartyTechState.state, kTechDone);
    // Only styles 0 and 7 may produce the report; 1 and 4 must end without it.
    const bool outside = c.style < 1 || c.style > 4;
    EXPECT_EQ(reports.find("outside 1-4") != std::string::npos, outside) << reports;
  }
}

TEST_F(MeleeTechs, AWeaponStyleTechniqueEndsInStateFifteenAndUsesItsReach) {
  // In the first four rows the larger of the technique's range and the weapon's reach wins: 3 over
  // 1 for technique 47, 4 over 1 for 42. Technique 48 is different and keeps 1 although the weapon
  // reaches 3.
  const struct {
    int tech, range, weaponReach, wantReach, wantKind;
  } cases[] = {{47, 3, 1, 3, 3}, {42, 1, 4, 4, 3}, {49, 2, 1, 2, 7}, {55, 2, 1, 2, 7}, {48, 1, 3, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tech);
    AbortTech();
    Weapon(kSword, 7, c.weaponReach, 0);
    Tech(c.tech, 2, 2, c.range);
    ASSERT_EQ(StartTech(0, c.tech), 1);
    // Unlike in RunOn, the state is not set by hand: this sub-kind is running straight after its
    // start, without a choice of target.
    ASSERT_EQ(PartyTechState.state, kTechRunning);
    Tick();
    Tick();
    Tick();  // phase 4: the attack starts
    EXPECT_EQ(WeaponTechState.attackRunning, 1);
    EXPECT_EQ(WeaponAttack.reach, c.wantReach);
    EXPECT_EQ(WeaponAttack.kind, c.wantKind);
    // The routine alone: its end is state 15, which the engine's tick turns into 16 once the
    // hit sequences are over.
    for (int i = 0; i < 400 && PartyTechState.state == kTechRunning; ++i) RunTechSubKind2();
    EXPECT_EQ(PartyTechState.state, kTechWaitHits);
    EXPECT_EQ(C(0).action, kTechActionFinished);
    Tick();
    EXPECT_EQ(PartyTechState.state, kTechDone);
  }
}

TEST_F(MeleeTechs, TheRingsBeamsStrikeAtFourDistancesAlongTheFacing) {
  int ax = 0, ay = 0;
  GetCharScreenPos(0, &ax, &ay);
  // Monsters under the points 64 and 192 pixels above the actor.
  for (int n : {2, 6}) {
    // The points lie 32 pixels apart, and each monster's index is the number of its point: 2 at 64
    // pixels, 6 at 192. The pixel position is turned back into a tile because monsters are placed
    // by tile.
    int tx = 0, ty = 0;
    ScreenToTile(ax, ay - 32 * n, &tx, &ty);
    Foe(n, tx, ty, 500);
  }
  Tech(69, 2, 2).targetAnime = 1;
  ASSERT_EQ(StartTech(0, 69), 1);
  Anime(kTechTargetSlot, 8, 2);
  std::vector<int> hits;
  for (int i = 0; i < 400 && PartyTechState.state == kTechRunning; ++i) {
    const int before2 = Monsters[2].stats.hp, before6 = Monsters[6].stats.hp;
    // Read before the tick, so they name the frame that this tick runs and not the one after it.
    const int phase = PartyTechState.phase, f = PartyTechState.phaseFrame;
    Tick();
    // Packs monster, phase and frame into one number: 2112 is monster 2 in phase 1 at frame 12.
    // Every change of hit points adds an entry, so a second strike on the same monster would break
    // the comparison at the end.
    if (Monsters[2].stats.hp != before2) hits.push_back(100 * phase + f + 2000);
    if (Monsters[6].stats.hp != before6) hits.push_back(100 * phase + f + 6000);
  }
  // The loop stops as soon as the technique is no longer running, and either of these two states
  // counts as a proper end.
  EXPECT_EQ(PartyTechState.state == kTechWaitHits || PartyTechState.state == kTechDone, true);
  // f counts from 0 of phase 1: the second point at f = 12, the sixth at f = 36.
  EXPECT_EQ(hits, (std::vector<int>{2000 + 100 + 12, 6000 + 100 + 36}));
}

}  // namespace
}  // namespace kt::test
