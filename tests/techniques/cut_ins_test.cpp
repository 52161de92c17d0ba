// The special techniques' cut-ins on real state: the afterimage trails, the arc's steps, the hit
// sounds and voices on the headless mixer, the strike's split and factors, the slash's roll,
// and every cut-in technique run from its start to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "battle/tactical_frame.h"
#include "engine/sound.h"
#include "game/characters.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "magic/cast_streaks.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_renderer.h"
#include "maps/field_mode.h"
#include "menus/menu_window.h"
#include "platform/sound.h"
#include "techniques/cut_in_sequences.h"
#include "techniques/cut_ins.h"
#include "techniques/streak_techs.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/wav_writer.h"
#include "tests/techniques/cut_in_fixture.h"

namespace kt::test {
namespace {

using CutIns = CutInFixture;

TEST_F(CutIns, AfterimageKShowsThePointOfKFramesAgo) {
  ResetTrails();
  StartTrail(0, 300, 10, 20, kCommonMarksSlot, 0);
  for (int k = 0; k < 16; ++k) {
    const SprAnime& a = SprAnimes[300 + k];
    ASSERT_TRUE(a.used) << k;
    EXPECT_EQ(a.disp, 0) << k;
    EXPECT_EQ(a.layer, 215 - k) << k;
    EXPECT_EQ(a.mode, 0x800) << k;
    EXPECT_EQ(a.r, (16 - k) * 32 / 15) << k;
    EXPECT_EQ(a.b, (16 - k) * 128 / 15) << k;
  }
  for (int step = 1; step <= 3; ++step) {
    SetTrailParams(0, 3, 10 + 8 * step, 20 + 4 * step, 0, 0);
    StepTrails();
  }
  // After three steps the head (34, 32) is past point 0; images 0-2 show the last three heads.
  StepTrails();
  const int wantX[] = {34, 26, 18};
  for (int k = 0; k < 3; ++k) {
    int x = 0, y = 0, anime = 0;
    SPR_GetSpriteAnime(300 + k, &x, &y, &anime);
    EXPECT_EQ(x, wantX[k]) << k;
    EXPECT_EQ(SprAnimes[300 + k].disp, 1) << k;
  }
  EXPECT_EQ(SprAnimes[303].disp, 0);  // no point yet
  // A head that stands still repeats its point: the repeats are hidden.
  StepTrails();
  EXPECT_EQ(SprAnimes[300].disp, 1);
  EXPECT_EQ(SprAnimes[301].disp, 0);
  StopTrail(0);
  for (int k = 0; k < 16; ++k) EXPECT_FALSE(SprAnimes[300 + k].used) << k;
  EXPECT_EQ(TechTrails[0].firstSprite, -1);
}

TEST_F(CutIns, TrailColoursAndTheMendedLimits) {
  ResetTrails();
  StartTrail(2, 250, 0, 0, kCommonMarksSlot, 0);
  SetTrailLength(2, 8);
  for (int c = 0; c < 4; ++c) {
    SetTrailColour(2, c);
    for (int k = 0; k < 8; ++k) {
      const SprAnime& a = SprAnimes[250 + k];
      const int main = 128 * (8 - k) / 7, low = 32 * (8 - k) / 7;
      const int want[4][3] = {{low, low, main}, {main, low, low}, {low, main, low}, {low, low, low}};
      EXPECT_EQ(a.r, want[c][0]) << c << " " << k;
      EXPECT_EQ(a.g, want[c][1]) << c << " " << k;
      EXPECT_EQ(a.b, want[c][2]) << c << " " << k;
    }
  }
  // Trails 16 and up do nothing; no afterimage is defined past sprite animation 354.
  StartTrail(16, 230, 0, 0, kCommonMarksSlot, 0);
  EXPECT_FALSE(SprAnimes[230].used);
  SPR_SetSpriteAnime(355, 0, 0, kCommonMarksSlot, 0);
  StartTrail(3, 348, 0, 0, kCommonMarksSlot, 0);
  for (int id = 348; id <= 354; ++id) EXPECT_TRUE(SprAnimes[id].used) << id;
  EXPECT_EQ(SprAnimes[355].mode, 0);  // the map object keeps its own sprite
  StopTrail(3);
  EXPECT_TRUE(SprAnimes[355].used);
  SPR_DeleteSpriteAnime(355);
}

TEST_F(CutIns, TheArcReachesTwentyFour) {
  std::vector<int> seen;
  uint8_t a = 192;
  for (int i = 0; i < 100 && a != 24; ++i) {
    a = StepArcAngle(a);
    seen.push_back(a);
  }
  ASSERT_EQ(a, 24);
  EXPECT_EQ(seen[seen.size() - 2], 23);
  EXPECT_EQ(StepArcAngle(24), 24);
  EXPECT_EQ(StepArcAngle(100), 100);
}

TEST_F(CutIns, TheFacingFollowsTheSignsOfTheMove) {
  EXPECT_EQ(FacingOf(0, 5), 1);    // down: direction 0
  EXPECT_EQ(FacingOf(-3, 0), 3);   // left: direction 2
  EXPECT_EQ(FacingOf(4, -4), 6);   // up and right: direction 5
  EXPECT_EQ(FacingOf(0, 0), -1);
}

// The sounds that are playing, told apart by the first bytes of their files.
class CutInSounds : public CutInFixture {
 protected:
  void SetUp() override {
    CutInFixture::SetUp();
    for (size_t i = 0; i < names.size(); ++i)
      folder.Write("WAV/" + names[i] + ".wav", WavFile(1, 8000, 8, PatternBytes(8000, 11 + static_cast<uint32_t>(i))));
  }
  std::vector<std::string> Playing() {
    std::vector<std::string> out;
    for (int c = 0; c < kSoundSlotCount; ++c) {
      if (!IsSoundSlotPlaying(c) || !SoundSlots[c]) continue;
      platform::SoundLock lock;
      if (!platform::LockSoundBuffer(SoundSlots[c], 0, 8, &lock)) continue;
      std::vector<uint8_t> head(lock.part1, lock.part1 + std::min<uint32_t>(lock.size1, 8));
      platform::UnlockSoundBuffer(SoundSlots[c], lock);
      for (size_t i = 0; i < names.size(); ++i) {
        const std::vector<uint8_t> p = PatternBytes(8000, 11 + static_cast<uint32_t>(i));
        if (std::equal(head.begin(), head.end(), p.begin())) out.push_back(names[i]);
      }
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  void Silence() {
    for (int c = 0; c < kSoundSlotCount; ++c) StopSeChannel(c);
  }
  std::vector<std::string> names = {"093", "094", "095", "162", "105", "abl0203", "abl0000", "115", "abl0205"};
  HeadlessSound sound;
};

TEST_F(CutInSounds, TheHitSoundByTheFramesSinceTheLastHit) {
  ASSERT_EQ(sound.started(), 1);
  const struct {
    int frames;
    std::vector<std::string> want;
  } rows[] = {{3, {"093", "094"}}, {7, {"094"}}, {10, {"095"}}};
  for (const auto& r : rows) {
    Silence();
    int counter = r.frames;
    PlayHitCountSound(&counter);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(Playing(), r.want) << r.frames;
  }
}

// Character 2's technique 106: "162" the frame after cue 1, the voice the frame after cue 2,
// also with the voice setting off; character 1 has no clip and nothing is heard.
TEST_F(CutInSounds, TheVoiceNamesTheTechniqueOnTheFrameAfterItsCue) {
  ASSERT_EQ(sound.started(), 1);
  char name[16];
  GetTechVoiceName(106, 2, name, sizeof name);
  EXPECT_STREQ(name, "abl0203");
  GetTechVoiceName(106, 1, name, sizeof name);
  EXPECT_STREQ(name, "abl0199");
  for (int character : {2, 1}) {
    SCOPED_TRACE(character);
    AbortTech();
    Silence();
    SettingsBlock.VoiceSwitch = 0;
    FieldParty[0].character = static_cast<uint32_t>(character);
    C(character) = C(0);
    C(character).fieldSlot = 0;
    C(character).present = 1;
    Foe(0, kLeaderX, Ahead(2), 30000);
    MonsterSprite(0);
    TechRecord& t = Tech(106, 2, 3, 2, 0);
    t.special = 1;
    ASSERT_EQ(StartTech(character, 106), 1);
    PartyTechState.state = kTechRunning;
    ClearTechTargets();
    AddTechTarget(kTechTargetMonster, 0);
    bool launch = false, voice = false, cue2Seen = false;
    for (int i = 0; i < 200 && !cue2Seen; ++i) {
      const int cue = CutInState.voiceCue;
      Silence();
      Tick();
      const std::vector<std::string> p = Playing();
      if (cue == 1) launch = std::find(p.begin(), p.end(), "162") != p.end();
      if (cue == 2) {
        cue2Seen = true;
        voice = std::find(p.begin(), p.end(), "abl0203") != p.end();
        if (character == 1) { EXPECT_TRUE(p.empty()); }
      }
    }
    EXPECT_TRUE(launch);
    EXPECT_TRUE(cue2Seen);
    EXPECT_EQ(voice, character == 2);
    SettingsBlock.VoiceSwitch = 1;
    AbortTech();
    EnterCutInScene(0, 0);
    FieldParty[0].character = 0;
  }
}

// Character 2's 111: "162" after the gathering's first frame, the voice once, after its frame 10.
TEST_F(CutInSounds, TheStreakTechniqueNamesItselfOnce) {
  ASSERT_EQ(sound.started(), 1);
  FieldParty[0].character = 2;
  C(2) = C(0);
  C(2).fieldSlot = 0;
  C(2).present = 1;
  Foe(0, kLeaderX, Ahead(2), 30000);
  MonsterSprite(0);
  TechRecord& t = Tech(111, 2, 4);
  t.special = 1;
  ASSERT_EQ(StartTech(2, 111), 1);
  PartyTechState.state = kTechRunning;
  ClearTechTargets();
  AddTechTarget(kTechTargetMonster, 0);
  std::vector<int> voice, launch;
  for (int i = 0; i < 600 && PartyTechState.state == kTechRunning; ++i) {
    const int c = PartyTechState.cutInStep == 0 ? PartyTechState.cutInFrames : -1;  // the frame this tick runs
    Silence();
    Tick();
    const std::vector<std::string> p = Playing();
    if (std::find(p.begin(), p.end(), "abl0205") != p.end()) voice.push_back(c);
    if (std::find(p.begin(), p.end(), "162") != p.end()) launch.push_back(c);
  }
  EXPECT_EQ(voice, std::vector<int>{11});
  EXPECT_EQ(launch, std::vector<int>{1});
  AbortTech();
  EnterCutInScene(0, 0);
  FieldParty[0].character = 0;
}

// Technique 99 (factor 2.3) over three hit frames: two hits of damage / 3 + draw - 3, the last of
// twice damage / 3.
TEST_F(CutIns, TheStrikeSplitsItsDamageOverTheHitFrames) {
  Foe(0, kLeaderX, Ahead(2), 30000, 0);
  MonsterSprite(0);
  Script({0, 0});
  const int damage = CalcDamage(0, 0, 0, 0) * 23 / 10;
  ASSERT_GT(damage / 3, 3);
  StartOn(99, 3, {0});
  TechFile({3, 6, 9}, 12);
  // Each hit draws the two of the formula, then the split's draw, then the hit's own.
  Script({0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  std::vector<int> hits;
  int hp = Hp(0);
  for (int i = 0; i < 1500 && PartyTechState.state == kTechRunning; ++i) {
    std::vector<uint32_t> before;
    for (const NumberPopupRecord& p : NumberPopup) before.push_back(p.active);
    Tick();
    if (Hp(0) != hp) hits.push_back(hp - Hp(0));
    hp = Hp(0);
    for (int k = 0; k < kNumberPopups; ++k)
      if (NumberPopup[k].active && !before[static_cast<size_t>(k)]) {
        EXPECT_EQ(NumberPopup[k].x, 288);
        EXPECT_EQ(NumberPopup[k].y, 224);
      }
  }
  EXPECT_EQ(hits, (std::vector<int>{damage / 3 + 1, damage / 3 - 3, 2 * (damage / 3)}));
  EXPECT_EQ(PartyTechState.state, kTechDone);
}

TEST_F(CutIns, AWeakHitNeverHealsAndASingleHitDealsTwiceTheWhole) {
  Foe(0, kLeaderX, Ahead(2), 30000, 999);
  MonsterSprite(0);
  StartOn(103, 3, {0});
  TechFile({2, 5}, 8);
  Script({0, 0, 0, 0, 0});
  int hp = Hp(0);
  RunToEnd();
  EXPECT_LE(Hp(0), hp);
  AbortTech();
  Foe(0, kLeaderX, Ahead(2), 30000, 0);
  MonsterSprite(0);
  Script({0, 0});
  const int whole = CalcDamage(0, 0, 0, 0);
  StartOn(103, 3, {0});
  TechFile({4}, 8);
  Script({0, 0});
  hp = Hp(0);
  RunToEnd();
  EXPECT_EQ(hp - Hp(0), 2 * whole);
}

TEST_F(CutIns, TheStrikeFactorsByTechniqueAndRace) {
  const struct {
    int tech, race, factor;
  } rows[] = {{107, 1, 15}, {107, 2, 15}, {107, 4, 15}, {107, 5, 15}, {107, 3, 10}, {108, 4, 20},
              {108, 1, 10}, {109, 3, 20}, {109, 4, 10}, {100, 0, 20}, {101, 0, 28}, {71, 0, 10}};
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.tech << " race " << r.race);
    AbortTech();
    KindMonsterData[0].race = static_cast<uint8_t>(r.race);
    Foe(0, kLeaderX, Ahead(2), 30000, 0);
    MonsterSprite(0);
    Script({0, 0});
    const int damage = CalcDamage(0, 0, 0, 0) * r.factor / 10;
    StartOn(r.tech, 3, {0});
    TechFile({4}, 8);
    Script({0, 0});
    const int hp = Hp(0);
    RunToEnd();
    EXPECT_EQ(hp - Hp(0), 2 * damage);
  }
}

// The slash of 90 at class level 5 (L = 4): T = 100 - (40 + 16) = 44; a draw of 44 misses, 45
// kills; with no slot of class 17 T is 64.
TEST_F(CutIns, TheSlashRollsAgainstTheClassLevel) {
  const struct {
    int level, draw;
    bool slot, kills;
  } rows[] = {{5, 44, true, false}, {5, 45, true, true}, {1, 64, false, false}, {1, 65, false, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message() << "level " << r.level << " draw " << r.draw);
    AbortTech();
    for (ClassSlot& k : C(0).classSlots) k = {};
    if (r.slot) C(0).classSlots[2] = {17, static_cast<uint8_t>(r.level), 0};
    Foe(0, kLeaderX, Ahead(2), 300);
    MonsterSprite(0);
    StartOn(90, 3, {0});
    TechFile({}, 4);
    for (int i = 0; i < 400 && !(PartyTechState.phase == 10 && PartyTechState.phaseFrame == 14); ++i) Tick();
    ASSERT_EQ(PartyTechState.phase, 10);
    Script({r.draw});
    Tick();
    EXPECT_EQ(CutInState.slain, r.kills ? 1 : 0);
    EXPECT_EQ(TechCutIn.layout, r.kills ? 2 : 0);
    EXPECT_EQ(Monsters[0].stats.hp == 0, r.kills);
    RunToEnd();
    EXPECT_EQ(PartyTechState.state, kTechIdle);
  }
}

TEST_F(CutIns, TheSlashAlwaysMissesInScriptedAndBossBattles) {
  C(0).classSlots[0] = {17, 9, 0};
  for (bool boss : {false, true}) {
    SCOPED_TRACE(boss ? "boss" : "scripted");
    AbortTech();
    Foe(0, kLeaderX, Ahead(2), 300);
    MonsterSprite(0);
    if (boss)
      MonsterKindSlots[0].number = 138;
    else
      SetEventBattle(1);
    StartOn(90, 3, {0});
    for (int i = 0; i < 600 && !(PartyTechState.phase == 10 && PartyTechState.phaseFrame == 14); ++i) Tick();
    Script({99});
    Tick();
    EXPECT_EQ(CutInState.slain, 0);
    EXPECT_GT(Monsters[0].stats.hp, 0);
    RunToEnd();
    EXPECT_EQ(PartyTechState.state, kTechIdle);
    SetEventBattle(0);
    MonsterKindSlots[0].number = 0;
  }
}

// At the slash's frame 10 the present shows the 256x192 source rectangle at (32, 16) scaled onto
// the whole view; the close-up's frame 9 shrinks the source by (16, 12) a frame.
TEST_F(CutIns, TheZoomShrinksTheSourceAndKeepsTheWholeView) {
  Foe(0, kLeaderX, Ahead(2), 30000);
  MonsterSprite(0);
  StartOn(90, 3, {0});
  for (int i = 0; i < 400 && !(PartyTechState.phase == 10 && PartyTechState.phaseFrame == 11); ++i) Tick();
  EXPECT_EQ(ViewZoom.on, 1u);
  EXPECT_EQ(ViewZoom.dx, 32);
  EXPECT_EQ(ViewZoom.dy, 16);
  EXPECT_EQ(ViewZoom.dw, 576);
  EXPECT_EQ(ViewZoom.dh, 448);
  EXPECT_EQ(ViewZoom.sx, 32);
  EXPECT_EQ(ViewZoom.sy, 16);
  EXPECT_EQ(ViewZoom.sw, 256);
  EXPECT_EQ(ViewZoom.sh, 192);
  RunToEnd();
  AbortTech();
  StartOn(99, 3, {0});
  TechFile({4}, 8);
  for (int i = 0; i < 400 && !(PartyTechState.phase == 2 && PartyTechState.phaseFrame == 10); ++i) Tick();
  EXPECT_EQ(ViewZoom.sx, 32 + 16 * 9);
  EXPECT_EQ(ViewZoom.sy, 16 + 12 * 9);
  EXPECT_EQ(ViewZoom.sw, 576 - 32 * 9);
  EXPECT_EQ(ViewZoom.sh, 448 - 24 * 9);
  EXPECT_EQ(ViewZoom.dw, 576);
  RunToEnd();
}

// Every cut-in technique runs to its end and leaves the field display, the whole present, the
// life bars and the map objects shown and its sprites freed; also with no target at all.
TEST_F(CutIns, EveryCutInTechniqueEnds) {
  std::vector<int> techs = {71};
  for (int t = 90; t <= 113; ++t) techs.push_back(t);
  for (bool noTarget : {false, true})
    for (int t : techs) {
      SCOPED_TRACE(::testing::Message() << t << (noTarget ? " without a target" : ""));
      AbortTech();
      SetLifeBarsVisible(1);
      Foe(0, kLeaderX, Ahead(2), 30000);
      Foe(1, kLeaderX + 4, Ahead(2), 30000);
      MonsterSprite(0);
      MonsterSprite(1);
      SPR_SetSpriteAnime(360, 100, 100, kCommonMarksSlot, 0);
      const int subKind = t >= 111 ? 4 : 3;
      if (noTarget)
        StartOn(t, subKind, {}, 1);
      else
        StartOn(t, subKind, {0, 1}, 1);
      TechFile({2, 4, 6}, 10);
      const int ticks = RunToEnd(2000);
      EXPECT_LT(ticks, 2000);
      EXPECT_EQ(PartyTechState.state, kTechIdle);
      EXPECT_EQ(GetDisplayMode(), 0);
      EXPECT_EQ(ViewZoom.on, 0u);
      EXPECT_EQ(TechCutIn.layout, 0);
      EXPECT_EQ(IsMenuWindowOpen(kLifeBarMenu), 1);
      EXPECT_EQ(SprAnimes[360].disp, 1);
      int used = 0;
      for (int id = kTechSpriteFirst; id <= kTechSpriteLast; ++id) used += SprAnimes[id].used ? 1 : 0;
      EXPECT_EQ(used, 0);
      if (noTarget) {
        EXPECT_EQ(Hp(0), 30000);
        EXPECT_EQ(Hp(1), 30000);
      }
      SPR_DeleteSpriteAnime(360);
    }
}


// A cut-in picture smaller than its layouts, and no "tec113ef.bmp": the slain target's picture
// part and the full-view flash draw only what the picture holds, 113 shows none, and each
// technique ends.
TEST_F(CutIns, APictureSmallerThanItsLayoutAndAMissingOneStillEnd) {
  std::vector<Rgb> palette(256, {200, 100, 50});
  PackWriter pack;
  pack.AddEntry("GRP001.BMP", MakeBmp8(200, 150, std::vector<uint8_t>(200 * 150, 40), palette));
  folder.Write("grpdata.pac", pack.Build());
  ASSERT_NE(SystemWorkSurface, nullptr);
  C(0).classSlots[0] = {17, 9, 0};
  for (int t : {90, 99, 113}) {
    SCOPED_TRACE(t);
    AbortTech();
    Foe(0, kLeaderX, Ahead(2), 30000);
    MonsterSprite(0);
    StartOn(t, t == 113 ? 4 : 3, {0});
    TechFile({2}, 6);
    int shown = 0;
    for (int i = 0; i < 1500 && PartyTechState.state == kTechRunning; ++i) {
      if (t == 90 && PartyTechState.phase == 10 && PartyTechState.phaseFrame == 14) Script({99});
      Tick();
      if (TechCutIn.layout) {
        ++shown;
        if (t == 113) EXPECT_EQ(TechCutIn.picture.pixels, nullptr);
        else EXPECT_EQ(TechCutIn.picture.width, 200);
        DrawTechOverlay(SystemWorkSurface);
      }
    }
    EXPECT_EQ(PartyTechState.state, kTechDone);
    if (t != 113) { EXPECT_GT(shown, 0); }
    RunToEnd();
    EXPECT_EQ(TechCutIn.picture.pixels, nullptr);
  }
}


// In the boss battle the camera scrolls to the boss's place first and back at the end; the
// monster holds still at (152, 432) and the numbers rise at (160, 272).
TEST_F(CutIns, TheBossBattleHoldsTheMonsterAndRaisesTheNumbersAtOnePoint) {
  MonsterKindSlots[0].number = 138;
  ASSERT_EQ(IsBossBattle(), 1);
  Foe(0, kLeaderX, Ahead(2), 30000);
  MonsterSprite(0);
  StartOn(99, 3, {0});
  TechFile({2, 4}, 8);
  int x0 = 0, y0 = 0, anime = 0;
  SPR_GetSpriteAnime(kMonsterSpriteAnime, &x0, &y0, &anime);
  std::vector<std::pair<int, int>> numbers;
  bool scrolled = false, heldInStrike = true;
  for (int i = 0; i < 1500 && PartyTechState.state == kTechRunning; ++i) {
    std::vector<int> before;
    for (const NumberPopupRecord& p : NumberPopup) before.push_back(static_cast<int>(p.active));
    Tick();
    scrolled = scrolled || TechCutIn.bossCameraStep == 2;
    for (int k = 0; k < kNumberPopups; ++k)
      if (NumberPopup[k].active && !before[static_cast<size_t>(k)]) numbers.push_back({NumberPopup[k].x, NumberPopup[k].y});
    if (PartyTechState.phase == 3) {
      int x = 0, y = 0;
      SPR_GetSpriteAnime(kMonsterSpriteAnime, &x, &y, &anime);
      heldInStrike = heldInStrike && x == 152 && y == 432;
    }
  }
  EXPECT_TRUE(scrolled);
  EXPECT_TRUE(heldInStrike);
  ASSERT_EQ(numbers.size(), 2u);
  for (const auto& n : numbers) EXPECT_EQ(n, std::make_pair(160, 272));
  EXPECT_EQ(PartyTechState.state, kTechDone);
  EXPECT_EQ(TechCutIn.bossCameraStep, 0);
  MonsterKindSlots[0].number = 0;
}

}  // namespace
}  // namespace kt::test
