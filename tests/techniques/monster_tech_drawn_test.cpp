#include "techniques/monster_tech_drawn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/popups.h"
#include "game/sound_wrappers.h"
#include "magic/screen_tint.h"
#include "techniques/effect_primitives.h"
#include "techniques/monster_tech.h"
#include "techniques/monster_tech_effects.h"
#include "techniques/monster_tech_sequences.h"
#include "tests/battle/combat_fixture.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/msa_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wav_writer.h"

namespace kt::test {
namespace {

// The walking party of three and monsters of kind slot 0 in a game folder whose pack holds the
// breath "brei0.msa" (one animation of 70 ticks); the sprite system up, the engine idle.
class MonsterTechDrawn : public CombatFixture {
 protected:
  void SetUp() override {
    CombatFixture::SetUp();
    PackWriter pack;
    pack.AddEntry("fx.bmp", MakeBmp8(16, 16, std::vector<uint8_t>(256, 5), std::vector<Rgb>(256, {200, 40, 40})));
    MsaWriter msa;
    msa.AddImage("fx.bmp");
    msa.AddPattern({MsaPart(16, 16, 8, 15)});
    msa.AddAnime({MsaShow(0, 70)});
    pack.AddEntry("brei0.msa", msa.Build());
    folder.Write("grpdata.pac", pack.Build());
    for (const char* name : {"WAV/108b.wav", "WAV/160b.wav"})
      folder.Write(name, WavFile(1, 8000, 8, PatternBytes(16000, 1)));
    ASSERT_EQ(sound.started(), 1);
    ASSERT_EQ(StartSpriteSystem(), 1);
    ResetMonsterTech();
    ClearEffectPrimitive(-1);
    MonsterKindSlots[0].number = 3;
    SetScreenTint(100, 100, 100);
  }
  void TearDown() override {
    ResetMonsterTech();
    ClearEffectPrimitive(-1);
    SetScreenTint(100, 100, 100);
    FreeMonsters();
    StopSpriteSystem();
    CombatFixture::TearDown();
  }
  static int TintPercent() {
    int r = 0, g = 0, b = 0;
    GetScreenTint(&r, &g, &b);
    return g;
  }
  static int UsedPrimitives() {
    int n = 0;
    for (const EffectPrimitiveRecord& p : EffectPrimitive) n += p.used;
    return n;
  }
  static void Tick() {
    UpdateHitSequences();
    UpdateNumberPopups();
    UpdateMonsterTech();
    UpdateDefeats();
    SPR_UpdateSpriteAnimes();
  }

  TempGameFolder folder;
  HeadlessSound sound;
};

// Lines drawn each tick of the beam's spread and fade: twice the width at the tick's start.
TEST_F(MonsterTechDrawn, BeamsWidenAndNarrowByTheirNumber) {
  struct Case {
    int number, grow, shrink, widest;
    bool dims;
  };
  const Case cases[] = {{97, 6, 9, 31, false}, {98, 6, 9, 31, true}, {103, 8, 12, 63, true}, {118, 16, 24, 191, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    ResetMonsterTech();
    ClearEffectPrimitive(-1);
    Foe(0, kLeaderX, kLeaderY - 12).direction = 0;
    StartMonsterTech(0, c.number);
    std::vector<int> spread, fade;
    int lowest = 100, ticks = 0;
    for (; ticks < 300 && !EndMonsterTech(); ++ticks) {
      Tick();
      lowest = std::min(lowest, TintPercent());
      if (MonsterTechState.step == 3) spread.push_back(UsedPrimitives() / 2);
      if (MonsterTechState.step == 4 && MonsterTechState.frame > 0) fade.push_back(UsedPrimitives() / 2);
    }
    EXPECT_LT(ticks, 300);
    EXPECT_EQ(lowest, c.dims ? 44 : 100);
    ASSERT_GE(spread.size(), 3u);
    for (size_t i = 0; i < spread.size(); ++i)
      EXPECT_EQ(spread[i], std::min(static_cast<int>(i) * c.grow, c.widest)) << i;
    // The tick that reaches width 0 clears the lines it drew.
    ASSERT_GE(fade.size(), 2u);
    EXPECT_EQ(fade.back(), 0);
    for (size_t i = 0; i + 2 < fade.size(); ++i) EXPECT_EQ(fade[i + 1], std::max(fade[i] - c.shrink, 0)) << i;
    EXPECT_EQ(UsedPrimitives(), 0);
    EXPECT_EQ(EffectPrimitiveLayer, 0u);
    EXPECT_EQ(TintPercent(), 100);
  }
}

// The beam starts from the user's pose: at its first frame with a hit type once the dimming's
// eight frames have passed, or, for a pose without one, when the pose has finished.
TEST_F(MonsterTechDrawn, TheBeamStartsAtThePosesHitFrameOrItsEnd) {
  PackWriter pack;
  pack.AddEntry("fx.bmp", MakeBmp8(16, 16, std::vector<uint8_t>(256, 5), std::vector<Rgb>(256, {200, 40, 40})));
  MsaWriter msa;
  msa.AddImage("fx.bmp");
  msa.AddPattern({MsaPart(16, 16, 8, 15)});
  msa.AddAnime({MsaShow(0, 20), MsaShow(0, 2)});
  msa.AddAnime({MsaShow(0, 11), MsaShow(0, 1, 0x2003), MsaShow(0, 30)});
  msa.AddAnime({MsaShow(0, 2), MsaShow(0, 1, 0x2003), MsaShow(0, 30)});
  pack.AddEntry("pose.msa", msa.Build());
  folder.Write("grpdata.pac", pack.Build());
  constexpr int kPoseSlot = 40;
  ASSERT_GT(SPR_LoadMsa("grpdata.pac", "pose.msa", kPoseSlot, 5000), 0);
  struct Case {
    const char* name;
    int anime, beamTick;
  };
  const Case cases[] = {{"no hit frame: the pose's end", 0, 23}, {"a hit frame after the dimming", 1, 13},
                        {"a hit frame within the dimming", 2, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMonsterTech();
    ClearEffectPrimitive(-1);
    Foe(0, kLeaderX, kLeaderY - 12).direction = 0;
    SPR_SetSpriteAnime(kMonsterSpriteAnime, 320, 200, kPoseSlot, c.anime);
    StartMonsterTech(0, 98);
    int beamTick = -1;
    for (int tick = 1; tick < 300 && !EndMonsterTech(); ++tick) {
      Tick();
      if (beamTick < 0 && MonsterTechState.step == 3) beamTick = tick;
    }
    EXPECT_EQ(beamTick, c.beamTick);
  }
  SPR_FreeMsa(kPoseSlot, 1);
}

// A breath down the column strikes the member one move ahead at frame 10 and the member two
// moves ahead at frame 20; its targets are the members it struck, not the planned one.
TEST_F(MonsterTechDrawn, TheBreathStrikesAheadAndTakesItsOwnTargets) {
  Foe(0, kLeaderX, kLeaderY - 4).direction = 0;
  StartMonsterTech(0, 64);
  AddMonsterTechTarget(2);
  std::vector<int> strikeFrames;
  int ticks = 0, count = 0;
  for (; ticks < 300 && MonsterTechState.step != -1; ++ticks) {
    Tick();
    if (MonsterTechState.step == 3 && MonsterTechState.targetCount != count) {
      strikeFrames.push_back(MonsterTechState.frame - 1);
      count = MonsterTechState.targetCount;
    }
  }
  EXPECT_LT(ticks, 300);
  EXPECT_EQ(strikeFrames, (std::vector<int>{10, 20}));
  ASSERT_EQ(MonsterTechState.targetCount, 2);
  EXPECT_EQ(MonsterTechState.targets[0], 0);
  EXPECT_EQ(MonsterTechState.targets[1], 1);
  EXPECT_EQ(MonsterTechState.targets[2], -1);
}

// The breath without its file or at the map's edge runs on to its end.
TEST_F(MonsterTechDrawn, ABreathWithoutItsFileOrAtTheEdgeEnds) {
  struct Case {
    int number, x, y, direction;
  };
  const Case cases[] = {{65, kLeaderX, kLeaderY - 4, 3}, {64, 0, 0, 3}, {64, kFloorSize - 1, kFloorSize - 1, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    ResetMonsterTech();
    Foe(0, c.x, c.y).direction = c.direction;
    StartMonsterTech(0, c.number);
    int ticks = 0;
    while (ticks < 300 && !EndMonsterTech()) {
      Tick();
      ++ticks;
    }
    EXPECT_LT(ticks, 300);
  }
}

// The fireballs run out at frame 80 or at the first wall, adding no target.
TEST_F(MonsterTechDrawn, TheFireballsStopAtAWallOrAfter80Ticks) {
  struct Case {
    const char* name;
    int wallAt;  // cells right of the user, 0 none
    int ticksInFlight;
  };
  const Case cases[] = {{"open floor", 0, 81}, {"a wall 4 cells right", 4, 32 + 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMonsterTech();
    std::fill(FloorMap.attributes, FloorMap.attributes + FloorMap.cells, 0);
    Foe(0, 10, 20).direction = 6;
    if (c.wallAt)
      for (int y = 0; y < kFloorSize; ++y) FloorMap.attributes[y * kFloorSize + 10 + c.wallAt] = 1;
    StartMonsterTech(0, 113);
    int inFlight = 0, ticks = 0;
    for (; ticks < 300 && !EndMonsterTech(); ++ticks) {
      Tick();
      if (MonsterTechState.step == 3) ++inFlight;
      EXPECT_EQ(MonsterTechState.targetCount, 0);
    }
    EXPECT_LT(ticks, 300);
    EXPECT_EQ(inFlight, c.ticksInFlight);
  }
}

TEST_F(MonsterTechDrawn, TheChosenMemberIsAnActiveOneOrSlot0) {
  Script({2});
  EXPECT_EQ(ChooseTechMember(), 2);
  FieldParty[1].active = 0;
  Script({1});
  EXPECT_EQ(ChooseTechMember(), 2);
  for (FieldPartySlot& s : FieldParty) s.active = 0;
  Script({});
  EXPECT_EQ(ChooseTechMember(), 0);
  EXPECT_TRUE(draws.empty());
}

// The boss's ordinary blow comes down on the chosen member.
TEST_F(MonsterTechDrawn, TheBossStrikesTheChosenMemberFromAbove) {
  MonsterKindSlots[0].number = kBossMonsterNumber;
  Foe(0, kLeaderX, kLeaderY - 12);
  Script({1});
  StartMonsterTech(0, 5);
  int ticks = 0, lowest = 100;
  bool fell = false;
  for (; ticks < 300 && !EndMonsterTech(); ++ticks) {
    Tick();
    lowest = std::min(lowest, TintPercent());
    if (MonsterTechState.step == 3 && SprAnimes[kTechEffectAnime].used) {
      int x = 0, y = 0;
      GetCharScreenPos(1, &x, &y);
      EXPECT_EQ(SprAnimes[kTechEffectAnime].x, x);
      fell = true;
    }
  }
  EXPECT_LT(ticks, 300);
  EXPECT_TRUE(fell);
  EXPECT_EQ(lowest, 44);
  EXPECT_EQ(SprAnimes[kTechEffectAnime].used, 0);
}

// Every drawn technique ends within a bound, with its files missing too, leaving no line, no
// effect sprite and the screen untinted.
TEST_F(MonsterTechDrawn, EveryDrawnTechniqueEndsCleanly) {
  for (int number : {54, 97, 99, 100, 101, 113, 114, 115, 116, 118, 125, 126, 127}) {
    SCOPED_TRACE(number);
    ResetMonsterTech();
    Foe(0, kLeaderX, kLeaderY - 12).direction = 0;
    StartMonsterTech(0, number);
    AddMonsterTechTarget(0);
    int ticks = 0;
    while (ticks < 400 && !EndMonsterTech()) {
      Tick();
      ++ticks;
    }
    EXPECT_LT(ticks, 400);
    EXPECT_EQ(UsedPrimitives(), 0);
    EXPECT_EQ(TintPercent(), 100);
    for (int id = kTechEffectAnime; id <= 354; ++id) ASSERT_EQ(SprAnimes[id].used, 0) << id;
  }
}

// The looping sounds of channel 15 play from the step that starts them to the one that stops
// them, and the channel is silent once the technique has ended.
TEST_F(MonsterTechDrawn, TheLoopingSoundsStartAndStopOnTheirFrames) {
  struct Case {
    int number;
    int fromStep, fromFrame;  // the first tick the channel plays
    int toStep, toFrame;      // the first tick it is silent again
  };
  const Case cases[] = {{115, 2, 8, 3, 30}, {113, 3, 0, 4, 0}, {44, 1, 32, 4, 0}, {57, 1, 32, 4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    ResetMonsterTech();
    StopSeChannel(15);
    Foe(0, kLeaderX + 8, kLeaderY - 12).direction = 6;
    StartMonsterTech(0, c.number);
    int ticks = 0, started = -1, stopped = -1;
    bool was = false;
    for (; ticks < 400 && !EndMonsterTech(); ++ticks) {
      Tick();
      // The step and frame that just ran.
      const int step = MonsterTechState.step, frame = MonsterTechState.frame - 1;
      const bool now = IsSeChannelPlaying(15) != 0;
      if (now && !was && started < 0) started = step * 1000 + frame;
      if (!now && was && stopped < 0) stopped = step * 1000 + frame;
      was = now;
    }
    EXPECT_LT(ticks, 400);
    EXPECT_EQ(started, c.fromStep * 1000 + c.fromFrame);
    EXPECT_EQ(stopped, c.toStep * 1000 + c.toFrame);
    EXPECT_EQ(IsSeChannelPlaying(15), 0);
  }
}

}  // namespace
}  // namespace kt::test
