// The support routines run on the real engine ticks: the brightness by frame, the fades and
// their ends, the party heal of the healing rain, the summon with its fade-in, the dimmed screen
// and the pulse's heights.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/tactical_frame.h"
#include "game/stats.h"
#include "game/status.h"
#include "magic/screen_tint.h"
#include "maps/weather.h"
#include "techniques/support_techs.h"
#include "tests/techniques/party_tech_fixture.h"

namespace kt::test {
namespace {

// Runs support techniques tick by tick and checks what they leave in shared state: the screen
// tint, sprite animation 228, the summon record, hit points, weather and popups. Each test fills a
// technique record with Tech, calls StartTech, then loads animations built in memory into the data
// slots, so the length of each show is known to the tick. Tick advances the technique once and
// TicksToDone repeats that up to a bound. Tests that loop over cases call AbortTech first, since
// the running technique is global and would carry over from the previous case.
class SupportTechs : public PartyTechFixture {
 protected:
  void SetUp() override {
    PartyTechFixture::SetUp();
    SetScreenTint(100, 100, 100);
    SupportSummon = {-1, 0, 0};
    SetEventBattle(0);
  }
  // A test that stops at a failed ASSERT can leave rain, a scripted battle or a dimmed screen
  // behind. They are cleared here, before the base fixture goes, so the next test starts from
  // known values.
  void TearDown() override {
    StartWeather(0);
    SetEventBattle(0);
    SupportSummon = {-1, 0, 0};
    SetScreenTint(100, 100, 100);
    // 30-32 reveal the minimap.
    for (ImageRecord& pic : DungeonView.minimap) FreeImage(&pic);
    DungeonView.revealAll = DungeonView.allMonsters = DungeonView.allChests = 0;
    PartyTechFixture::TearDown();
  }

  // Animation 0 of the data slot lasts the given ticks; a tagged frame after `tagAt` ticks.
  static void TargetAnime(int slot, int ticks, int tagAt = -1, int animes = 1) {
    MsaWriter w;
    w.AddImage("none.bmp");
    w.AddPattern({MsaPart(8, 8, 4, 4)});
    for (int a = 0; a < animes; ++a) {
      // With a tag the shows still add up to `ticks`: tagAt before it, 1 tagged, ticks - tagAt - 3
      // after it and 2 at the end. For 20 and 13 that is 13 + 1 + 4 + 2. `ticks` must exceed tagAt
      // + 3, or nothing is left for the third show.
      if (tagAt < 0)
        w.AddAnime({MsaShow(0, ticks)});
      else
        w.AddAnime({MsaShow(0, tagAt), MsaShow(0, 1, 1), MsaShow(0, ticks - tagAt - 3), MsaShow(0, 2)});
    }
    // The target side starts 64 graphics further on, so both slots can be loaded in one test
    // without sharing graphics.
    LoadAnimes(slot, w.Build(), slot == kTechTargetSlot ? kTechFirstGraphic + 64 : kTechFirstGraphic);
  }
  // A tactical tick as far as the routines see it: the technique, the numbers, the animations.
  static void Tick() {
    // The technique goes first: it sees the sprites as the previous tick left them, and a sprite
    // it starts is already advanced once within the same tick.
    TechTick();
    UpdateNumberPopups();
    SPR_UpdateSpriteAnimes();
  }
  static int Percent() { return ScreenTint.percent[0]; }
  // Ticks until state 16 (at most n): the whole-screen percentage after each tick.
  static std::vector<int> TicksToDone(int n = 200) {
    // The state is tested before each tick, so the tick that ends the technique still adds its
    // percentage and seen.back() is the screen as it was left. Reaching the bound is no failure
    // here, so callers check the state themselves. A technique already done gives an empty list.
    std::vector<int> seen;
    for (int i = 0; i < n && PartyTechState.state != kTechDone; ++i) {
      Tick();
      seen.push_back(Percent());
    }
    return seen;
  }
};

TEST_F(SupportTechs, SeventyDarkensPlaysAndEndsAtFrameFortyEight) {
  Tech(70, 1);
  ASSERT_EQ(StartTech(0, 70), 1);
  // Sixteen animations are needed because the routine picks one by direction: number 12 is
  // expected at tick 16, which a single animation could not supply.
  TargetAnime(1, 30, -1, 16);
  for (int k = 1; k <= 48; ++k) {
    SCOPED_TRACE(k);
    // Checked before each tick; together with the check after the loop this pins the end to tick
    // 48 exactly.
    ASSERT_NE(PartyTechState.state, kTechDone);
    Tick();
    // The curve is not symmetrical. It falls by 2 a tick from 98 at tick 1 to 70 at tick 15, holds
    // 70 through tick 32, jumps to 86 at tick 33 and climbs by 2 to reach 100 at tick 40, where
    // the cap keeps it.
    int want = 70;
    if (k < 16) want = 100 - 2 * k;
    if (k >= 33) want = std::min(100, 2 * k + 20);
    EXPECT_EQ(Percent(), want);
    if (k == 1) {
      EXPECT_EQ(C(0).action, kTechActionPlain);
      EXPECT_EQ(GetTechActorAnime(), 4);
    }
    if (k == 16) {
      EXPECT_EQ(SPR_GetSpriteAnimeNo(228), 12);  // direction 4 + 8, the actor's slot
      EXPECT_EQ(SprAnimes[228].dataSlot, 1);
    }
  }
  EXPECT_EQ(PartyTechState.state, kTechDone);
  EXPECT_EQ(GetStatus(kWhoCharacter, 0, 19), 1);
  EXPECT_EQ(C(0).action, kTechActionFinished);
  EXPECT_FALSE(SprAnimes[228].used);
  EXPECT_EQ(Animes[kTechTargetSlot].animeCount, 0);
}

// The fade swings the whole screen by the red of the fade colour and ends neutral.
TEST_F(SupportTechs, TheFadeSwingsTheScreenAndEndsAtOneHundred) {
  const struct {
    int style, peak;
  } cases[] = {{0, 106}, {2, 150}, {3, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    AbortTech();
    Tech(5, 1).style = static_cast<uint8_t>(c.style);
    TechTable[5].targetAnime = 1;
    ASSERT_EQ(StartTech(0, 5), 1);
    TargetAnime(kTechTargetSlot, 20);
    const std::vector<int> seen = TicksToDone();
    ASSERT_EQ(PartyTechState.state, kTechDone);
    int peak = 100;
    // The extreme is sought on the side the style swings to: the maximum for peaks above 100, the
    // minimum for style 3, which darkens to 50.
    for (int p : seen) peak = c.peak > 100 ? std::max(peak, p) : std::min(peak, p);
    EXPECT_EQ(peak, c.peak);
    EXPECT_EQ(seen.back(), 100);
    EXPECT_NEAR(static_cast<int>(seen.size()), 22, 2);  // about the animation's length
    EXPECT_EQ(ColourFades[0].active & 1, 0u);
    EXPECT_EQ(C(0).action, kTechActionFinished);
  }
}

// Every wait on the held target-side animation ends when its last show lasts one tick.
TEST_F(SupportTechs, AHeldAnimationWithAOneTickLastShowEndsEveryWait) {
  const struct {
    const char* name;
    int number, kind;
  } cases[] = {{"on the actor", 5, 1}, {"the summon", 41, 1}, {"dimmed", 89, 6}, {"pulsed", 26, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AbortTech();
    FreeMonsters();
    MonsterKindSlots[0].number = 3;
    Tech(c.number, c.kind).targetAnime = 1;
    ASSERT_EQ(StartTech(0, c.number), 1);
    MsaWriter w;
    w.AddImage("none.bmp");
    w.AddPattern({MsaPart(8, 8, 4, 4)});
    // Built by hand because a tagged animation from TargetAnime closes with a show of 2 ticks. A
    // wait that looks for the last show has just one tick here in which to notice it.
    w.AddAnime({MsaShow(0, 6), MsaShow(0, 1)});
    LoadAnimes(kTechTargetSlot, w.Build(), kTechFirstGraphic + 64);
    TicksToDone(300);
    EXPECT_EQ(PartyTechState.state, kTechDone);
  }
}

TEST_F(SupportTechs, AChosenMemberGetsTheAnimationAndTheEffect) {
  Tech(12, 3).targetAnime = 1;  // heals 20 percent
  ASSERT_EQ(StartTech(0, 12), 1);
  // Skips the choice of a target: the state is set to running directly and member 1 is entered as
  // the target, as if the player had picked it.
  PartyTechState.state = kTechRunning;
  AddTechTarget(kTechTargetMember, 1);
  TargetAnime(kTechTargetSlot, 10);
  C(1).stats.hp = 10;
  Tick();
  int x = 0, y = 0;
  GetCharScreenPos(1, &x, &y);
  ExpectAt(228, x, y);
  EXPECT_EQ(SPR_GetSpriteAnimeLayer(228), 200);
  TicksToDone();
  ASSERT_EQ(PartyTechState.state, kTechDone);
  EXPECT_GT(C(1).stats.hp, 10);
  EXPECT_EQ(C(1).action, kTechActionFinished);
}

TEST_F(SupportTechs, TheHealingRainHealsTheWholeRosterAndEndsAfterThePopups) {
  Reserve(3, 3);
  Tech(86, 4);
  ASSERT_EQ(StartTech(0, 86), 1);
  for (int c = 0; c < 4; ++c) C(c).stats.hp = 5;
  Tick();  // step 0
  int starts = 0;
  for (int c = 1; c <= 96; ++c) {
    SCOPED_TRACE(c);
    // Scripted right before the tick that heals, so the four recorded draws are those of the heal
    // and of nothing the rain did earlier.
    if (c == 70) Script({0, 1, 2, 3});
    const uint32_t wasOn = WeatherState.on;
    Tick();
    // Counts changes from off to on, so a routine that started the weather afresh after stopping
    // it would give more than one.
    if (!wasOn && WeatherState.on) ++starts;
    if (c == 5) {
      int r, g, b;
      GetScreenTint(&r, &g, &b);
      EXPECT_EQ(r, 105);
      EXPECT_EQ(g, 110);
      EXPECT_EQ(b, 105);
    }
    if (c == 70) {
      EXPECT_EQ(draws, (std::vector<int>{4, 4, 4, 4}));
      // The draw shifts the percentage: 0 gives 29, 3 gives 32. With a maximum of 50, member 0
      // would rise by 50 * 29 / 100 = 14, from 5 to 19. The fourth is the reserve character,
      // healed like the three in the field.
      for (int m = 0; m < 4; ++m) EXPECT_EQ(C(m).stats.hp, 5 + GetMaxHP(m) * (29 + m) / 100) << m;
      int numbers = 0;
      for (const NumberPopupRecord& p : NumberPopup) numbers += p.active ? 1 : 0;
      EXPECT_EQ(numbers, 4);
    }
    if (c < 96) { EXPECT_NE(PartyTechState.state, kTechDone); }
  }
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(WeatherState.on, 0u);
  // The numbers still rise: the end waits for them.
  if (!ArePopupsFinished()) { EXPECT_NE(PartyTechState.state, kTechDone); }
  for (int i = 0; i < 300 && PartyTechState.state != kTechDone; ++i) {
    Tick();
  }
  EXPECT_EQ(PartyTechState.state, kTechDone);
  EXPECT_EQ(ArePopupsFinished(), 1);
  EXPECT_EQ(Percent(), 100);
}

TEST_F(SupportTechs, TheSummonedAllyFadesInFromATaggedFrame) {
  MonsterKindSlots[0].number = 3;
  Tech(41, 1).targetAnime = 1;
  ASSERT_EQ(StartTech(0, 41), 1);
  TargetAnime(kTechTargetSlot, 40, 5);
  Tick();
  ASSERT_GE(SupportSummon.summonedMonster, 0);
  const int m = SupportSummon.summonedMonster;
  EXPECT_EQ(Monsters[m].allied, 1u);
  EXPECT_EQ(Monsters[m].x, C(0).x - 4);  // the first free neighbour: member 1 stands below
  EXPECT_EQ(Monsters[m].y, C(0).y + 4);
  EXPECT_EQ(SPR_GetSpriteAnimeLayer(228), 199);
  TargetAnime(1, 40);
  // The ally's sprite is given an animation loaded by the test and put in mode 0x800, the mode in
  // which the fade is watched below.
  SPR_SetSpriteAnime(kMonsterSpriteAnime + m, 10, 10, 1, 0);
  SPR_SetSpriteAnimeMode(kMonsterSpriteAnime + m, 0x800);
  std::vector<int> bright;
  for (int i = 0; i < 30 && SupportSummon.summonedMonster >= 0; ++i) {
    Tick();
    // Ticks before the tagged frame have brightness 0 and are left out, so the first entry is the
    // first step of the fade. Once the mode is back to 0 nothing more is recorded.
    if (SprAnimes[kMonsterSpriteAnime + m].mode == 0x800 && SprAnimes[kMonsterSpriteAnime + m].r) bright.push_back(SprAnimes[kMonsterSpriteAnime + m].r);
  }
  ASSERT_FALSE(bright.empty());
  EXPECT_EQ(bright.front(), 8);
  for (size_t i = 1; i < bright.size(); ++i) EXPECT_EQ(bright[i], std::min(128, bright[i - 1] + 8)) << i;
  EXPECT_EQ(SupportSummon.summonedMonster, -1);
  EXPECT_EQ(SprAnimes[kMonsterSpriteAnime + m].mode, 0);
  EXPECT_EQ(SPR_GetSpriteAnimeLayer(kMonsterSpriteAnime + m), 128);
  TicksToDone();
  EXPECT_EQ(PartyTechState.state, kTechDone);
}

// However its fade went, the summon ends with the ally drawn plainly at full brightness.
TEST_F(SupportTechs, TheSummonedAllyEndsPlainAndBrightWithoutAFullFade) {
  const struct {
    const char* name;
    int targetAnime;  // 0: no target-side animation
    int tagAt;
  } cases[] = {{"no target-side animation", 0, -1}, {"a tag 7 ticks before the end", 1, 13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AbortTech();
    FreeMonsters();
    MonsterKindSlots[0].number = 3;
    Tech(41, 1).targetAnime = static_cast<uint8_t>(c.targetAnime);
    ASSERT_EQ(StartTech(0, 41), 1);
    // A tag after 13 of 20 ticks leaves 7 ticks, at 8 a tick about 56 of the 128 needed. The full
    // brightness expected below therefore has to come from the technique's end, not from the fade.
    if (c.targetAnime) TargetAnime(kTechTargetSlot, 20, c.tagAt);
    Tick();
    const int m = SupportSummon.summonedMonster;
    ASSERT_GE(m, 0);
    TargetAnime(1, 40);
    SPR_SetSpriteAnime(kMonsterSpriteAnime + m, 10, 10, 1, 0);
    SPR_SetSpriteAnimeMode(kMonsterSpriteAnime + m, 0x800);
    // Starts the ally black, so that 128 at the end cannot simply be the value the sprite had
    // before.
    SPR_SetSpriteAnimeBright(kMonsterSpriteAnime + m, 0);
    TicksToDone();
    EXPECT_EQ(PartyTechState.state, kTechDone);
    const SprAnime& a = SprAnimes[kMonsterSpriteAnime + m];
    EXPECT_EQ(a.mode, 0);
    EXPECT_EQ(a.r, 128);
    EXPECT_EQ(SPR_GetSpriteAnimeLayer(kMonsterSpriteAnime + m), 128);
    EXPECT_EQ(SupportSummon.summonedMonster, -1);
  }
}

TEST_F(SupportTechs, AFurtherTaggedFrameRestartsTheSummonsFade) {
  MonsterKindSlots[0].number = 3;
  Tech(41, 1).targetAnime = 1;
  ASSERT_EQ(StartTech(0, 41), 1);
  MsaWriter w;
  w.AddImage("none.bmp");
  w.AddPattern({MsaPart(8, 8, 4, 4)});
  // The second tag comes 6 ticks after the first, well before the 16 steps of a full fade are
  // through; the 32 ticks after it are enough for a whole new one.
  w.AddAnime({MsaShow(0, 5), MsaShow(0, 1, 1), MsaShow(0, 6), MsaShow(0, 1, 1), MsaShow(0, 30), MsaShow(0, 2)});
  LoadAnimes(kTechTargetSlot, w.Build(), kTechFirstGraphic + 64);
  Tick();
  const int m = SupportSummon.summonedMonster;
  ASSERT_GE(m, 0);
  SPR_SetSpriteAnime(kMonsterSpriteAnime + m, 10, 10, kTechTargetSlot, 0);
  SPR_SetSpriteAnimeMode(kMonsterSpriteAnime + m, 0x800);
  SPR_SetSpriteAnimeBright(kMonsterSpriteAnime + m, 0);
  std::vector<int> bright;
  for (int i = 0; i < 40 && SupportSummon.summonedMonster >= 0; ++i) {
    Tick();
    // No test of the mode here, unlike in the fade test above: the tick that ends the fade must be
    // recorded too, as it brings the final 128.
    if (SprAnimes[kMonsterSpriteAnime + m].r) bright.push_back(SprAnimes[kMonsterSpriteAnime + m].r);
  }
  // 8, 16, ... up to the second tag, then 8 again and on to 128.
  const auto again = std::find(bright.begin() + 1, bright.end(), 8);
  ASSERT_NE(again, bright.end());
  EXPECT_GT(*(again - 1), 8);
  EXPECT_EQ(bright.back(), 128);
  // From 8 to 128 in steps of 8 makes 16 entries, so the restarted fade runs its full length.
  EXPECT_EQ(bright.end() - again, 16);
  EXPECT_EQ(SupportSummon.summonedMonster, -1);
}

TEST_F(SupportTechs, NoSummonInAFullScriptedOrBossBattleOrWithoutAFreeCellAndTheTechniqueEnds) {
  const struct {
    const char* name;
    int setup;
  } cases[] = {{"scripted", 0}, {"boss", 1}, {"full", 2}, {"no free cell", 3}, {"no animation", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AbortTech();
    for (MonsterRecord& r : Monsters) r = {};
    SetMonsterCount(0);
    MonsterKindSlots[0].number = c.setup == 1 ? kBossMonsterNumber : 3;
    SetEventBattle(c.setup == 0);
    // Every monster slot is taken, far from the party, so that the full table is what stops the
    // summon and not the cells beside the actor.
    if (c.setup == 2) {
      for (int m = 0; m < kMonsterCount; ++m) Foe(m, 100, 100 + m);
      SetMonsterCount(kMonsterCount);
    }
    // Cells lie 4 units apart, so these offsets are the eight neighbours of the actor's cell. They
    // are opened again at the end of the case, or the last case would find no room for its ally.
    if (c.setup == 3)
      for (int dy = -4; dy <= 4; dy += 4)
        for (int dx = -4; dx <= 4; dx += 4)
          if (dx || dy) Block(C(0).x + dx, C(0).y + dy, 1);
    SupportSummon.summonDone = 0;
    Tech(41, 1).targetAnime = c.setup == 4 ? 0 : 1;
    ASSERT_EQ(StartTech(0, 41), 1);
    if (c.setup != 4) TargetAnime(kTechTargetSlot, 12, 3);
    int before = 0;
    for (const MonsterRecord& r : Monsters) before += r.active ? 1 : 0;
    ::testing::internal::CaptureStderr();
    TicksToDone();
    const std::string reports = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(PartyTechState.state, kTechDone);
    const char* const kReports[] = {"no summon in a full, boss or scripted battle",
                                    "no summon in a full, boss or scripted battle",
                                    "no summon in a full, boss or scripted battle", "no free cell beside the actor"};
    // Case 4 does summon and has no entry in kReports, so it must not index the array.
    if (c.setup < 4) { EXPECT_NE(reports.find(kReports[c.setup]), std::string::npos) << reports; }
    int after = 0;
    for (const MonsterRecord& r : Monsters) after += r.active ? 1 : 0;
    EXPECT_EQ(after, before + (c.setup == 4 ? 1 : 0));  // without its animation it still summons
    if (c.setup == 3)
      for (int dy = -4; dy <= 4; dy += 4)
        for (int dx = -4; dx <= 4; dx += 4)
          if (dx || dy) Block(C(0).x + dx, C(0).y + dy, 0);
  }
}

TEST_F(SupportTechs, KindSixDimsToFortyWaitsForItsAnimationAndComesBack) {
  for (int withAnime = 1; withAnime >= 0; --withAnime) {
    SCOPED_TRACE(withAnime);
    AbortTech();
    Tech(89, 6).targetAnime = static_cast<uint8_t>(withAnime);
    ASSERT_EQ(StartTech(0, 89), 1);
    if (withAnime) TargetAnime(kTechTargetSlot, 10);
    const std::vector<int> seen = TicksToDone();
    ASSERT_EQ(PartyTechState.state, kTechDone);
    // Tick 1 still shows 100 and tick 16 shows 40. The lowest value is one step further, 100 - 4 *
    // 16 = 36, before the screen comes back.
    for (int f = 0; f < 16; ++f) EXPECT_EQ(seen[f], 100 - 4 * f) << f;
    int low = 100;
    for (int p : seen) low = std::min(low, p);
    EXPECT_EQ(low, 36);
    EXPECT_EQ(seen.back(), 100);
    // The animation's ticks are awaited between the two ramps.
    if (withAnime) { EXPECT_GE(seen.size(), 16u + 10u + 16u); }
    EXPECT_EQ(C(0).action, kTechActionFinished);
    EXPECT_FALSE(SprAnimes[228].used);
  }
}

TEST_F(SupportTechs, KindSevenShowsItsAnimationAtTheTechniquesHeight) {
  const struct {
    int tech, z;
  } cases[] = {{30, 72}, {31, 40}, {32, 40}, {28, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tech);
    AbortTech();
    Tech(c.tech, 7).targetAnime = 1;
    ASSERT_EQ(StartTech(0, c.tech), 1);
    TargetAnime(kTechTargetSlot, 16);
    Tick();
    // The height is set on the first tick already: 72 for technique 30, 40 for 31 and 32, and 0
    // for 28, which stays on the ground.
    EXPECT_EQ(SprAnimes[228].z, c.z);
    TicksToDone();
    EXPECT_EQ(PartyTechState.state, kTechDone);
    EXPECT_EQ(Percent(), 100);
  }
}

}  // namespace
}  // namespace kt::test
