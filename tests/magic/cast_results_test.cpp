// Cast results: the numbers' hops, the casualties of state 12, the gains of state 13 and the
// module's draw entry.
#include "magic/cast_results.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "battle/combat_fx.h"
#include "engine/digit_font.h"
#include "game/experience.h"
#include "magic/screen_tint.h"
#include "tests/magic/effect_fixture.h"
#include "tests/support/combat_writer.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

using test::kLeaderX;
using test::kLeaderY;

// Starts a cast directly in its results state, with monsters already dying, and ticks it to its
// end. The experience table, race flag, kind slots and screen tint are globals, so TearDown
// restores them before the base fixture shuts down.
class CastResultsTest : public test::EffectFixture {
 protected:
  void SetUp() override {
    EffectFixture::SetUp();
    std::memcpy(savedExp, ExpTable, sizeof savedExp);
    // Thresholds of a million keep everybody at their level unless a test lowers some of them.
    for (auto& row : ExpTable)
      for (uint32_t& e : row) e = 1000000;
    for (MagicGainRecord& g : MagicGain) g = {};
    Reserve(3, 3);
    for (int c = 0; c < 4; ++c) C(c).stats.exp = 0;
  }
  void TearDown() override {
    std::memcpy(ExpTable, savedExp, sizeof savedExp);
    MonsterRaceFlag = 0;
    MonsterKindSlots[0].number = 0;
    SetTint(100, 100, 100);
    EffectFixture::TearDown();
  }
  // A monster struck down by the cast, with its reward.
  static void Slain(int m, int x, int y, int exp, int gold) {
    MonsterRecord& r = Foe(m, x, y, 0);
    r.action = kActionDying;
    r.actionTimer = 0;
    r.stats.exp = static_cast<uint32_t>(exp);
    r.stats.gold = static_cast<uint32_t>(gold);
    // The fade is carried out on the monster's sprite, so a casualty needs one in use; a test
    // below reads its mode flag 0x800.
    SPR_SetSpriteAnime(kMonsterSpriteAnime + m, 0, 0, kCommonMarksSlot, 0);
  }
  // A kill cast in its results state.
  static void Results(int kind = 0, int caster = 0) {
    Cast(kind, caster, 0);
    // The state is overwritten after Cast() so that the run begins at state 12 without playing the
    // spell first.
    MagicCast.state = kCastResults;
  }
  // Ticks of the cast until it is finished: the state after each.
  static std::vector<int> RunToEnd(int limit = 400) {
    std::vector<int> states;
    // The limit ends the loop if the cast gets stuck; the list then lacks the final 14 and the
    // caller's comparison fails.
    for (int i = 0; i < limit && MagicCast.state != kCastFinished; ++i) {
      UpdateMagicCast();
      states.push_back(MagicCast.state);
    }
    return states;
  }
  // The states passed, each once.
  static std::vector<int> Passed(const std::vector<int>& states) {
    std::vector<int> out;
    // Drops consecutive repeats, so 12, 12, 13, 14 becomes 12, 13, 14. A state entered a second
    // time would be listed again, which lets a test notice it.
    for (int s : states)
      if (out.empty() || out.back() != s) out.push_back(s);
    return out;
  }
  static int Count(const std::vector<int>& states, int s) {
    int n = 0;
    for (int v : states) n += v == s ? 1 : 0;
    return n;
  }
  uint32_t savedExp[kPlayableCount][kExpLevels];
};

TEST_F(CastResultsTest, ANumberHopsTwiceSidewaysForTwentyFourFrames) {
  Foe(4, kLeaderX, Ahead(2));
  Cast(0, 0, 0);
  int x0 = 0, y0 = 0;
  GetMonsterScreenPos(4, &x0, &y0);
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    MagicNumber[0] = {};
    MagicNumber[0].used = 1;
    MagicNumber[0].unit = 4;
    MagicNumber[0].side = static_cast<uint8_t>(side);
    MagicNumber[0].height = 8;
    int shown = 0;
    std::vector<int> ys, xs;
    // The limit of 40 is well above the 24 expected, so a number that lasts too long is counted
    // and not cut off. The call that sets finished is counted too.
    for (int f = 0; f < 40 && !MagicNumber[0].finished; ++f) {
      UpdateMagicNumbers();
      ++shown;
      ys.push_back(MagicNumber[0].y - (y0 - 24));
      xs.push_back(MagicNumber[0].x - (x0 - 32));
    }
    EXPECT_EQ(shown, 24);
    // With height h a hop follows (f - h)^2 - h^2. For h = 8 it starts at 0, peaks at -64 in frame
    // 8 and stands at 49 - 64 = -15 in frame 15. The second hop has h = 6: frame 16 gives (4 -
    // 6)^2 - 36 = -32, and frame 18 is its peak.
    EXPECT_EQ(ys[0], 0);
    EXPECT_EQ(ys[8], -64);
    EXPECT_EQ(ys[15], -64 + 49);
    EXPECT_EQ(ys[16], 4 - 36);  // the second hop, h 6, goes on from f mod 12 = 4
    EXPECT_EQ(ys[18], -36);
    for (int f = 0; f < 24; ++f) EXPECT_EQ(xs[f], side ? 2 * f : -2 * f) << f;
  }
}

TEST_F(CastResultsTest, ACastThatKillsNothingGoesStraightToItsEnd) {
  Foe(4, kLeaderX, Ahead(2)).action = kActionHurt;
  Results();
  const std::vector<int> states = RunToEnd();
  // Without a kill state 13 is skipped, and the hurt monster is returned to action 0 still active.
  EXPECT_EQ(Passed(states), (std::vector<int>{12, 14}));
  EXPECT_EQ(Monsters[4].action, 0);
  EXPECT_EQ(Monsters[4].active, 1u);
}

TEST_F(CastResultsTest, TwoKillsFadeAndAreGrantedOnceWithTheirSums) {
  Slain(4, kLeaderX, Ahead(2), 3, 10);
  Slain(5, kLeaderX + 8, kLeaderY, 6, 25);
  // The position is taken while the monster still stands, since the gain record must keep it after
  // the removal.
  int x4 = 0, y4 = 0;
  GetMonsterScreenPos(4, &x4, &y4);
  Gold = 100;
  Results();
  std::vector<int> states;
  for (int i = 0; i < 15; ++i) {
    UpdateMagicCast();
    states.push_back(MagicCast.state);
  }
  // After 15 ticks the fade flag is set but the monster is still there; the 16th tick removes both
  // casualties and fills in the gain records and sums.
  EXPECT_EQ(SprAnimes[kMonsterSpriteAnime + 4].mode & 0x800, 0x800);
  EXPECT_EQ(Monsters[4].active, 1u) << "still fading";
  UpdateMagicCast();
  EXPECT_EQ(Monsters[4].active, 0u) << "removed at 16";
  EXPECT_EQ(Monsters[5].active, 0u);
  EXPECT_EQ(MagicGain[4].used, 1);
  EXPECT_EQ(MagicGain[4].x, x4);
  EXPECT_EQ(MagicGain[4].y, y4);
  EXPECT_EQ(MagicCast.expSum, 9);
  EXPECT_EQ(MagicCast.goldSum, 35);
  const std::vector<int> rest = RunToEnd();
  states.insert(states.end(), rest.begin(), rest.end());
  EXPECT_EQ(Passed(states), (std::vector<int>{12, 13, 14}));
  EXPECT_EQ(Count(states, 13), 34 + 1);  // two rising stages of 17 frames, then phase 1's first
  // One share of 9: the reserve gets 4; shares of 3 and 6 would give it 1 + 3.
  EXPECT_EQ(C(0).stats.exp, 9u);
  EXPECT_EQ(C(3).stats.exp, 4u);
  EXPECT_EQ(Gold, 135u);
  // Every gain record has to be released by the end, or it would carry over into the next cast.
  for (const MagicGainRecord& g : MagicGain) EXPECT_EQ(g.used, 0);
}

TEST_F(CastResultsTest, AKillDuringAMonsterRaceGrantsNothing) {
  MonsterRaceFlag = 1;
  Slain(4, kLeaderX, Ahead(2), 3, 10);
  Gold = 100;
  Results();
  const std::vector<int> states = RunToEnd();
  // The race flag suppresses the reward, not the removal: the monster is gone, but state 13 is
  // skipped and both experience and gold stay as they were.
  EXPECT_EQ(Passed(states), (std::vector<int>{12, 14}));
  EXPECT_EQ(Monsters[4].active, 0u);
  EXPECT_EQ(C(0).stats.exp, 0u);
  EXPECT_EQ(Gold, 100u);
}

TEST_F(CastResultsTest, TheBossFadesTheScreenAndStaysWhileASlimeBesideItKeepsItsReward) {
  MonsterKindSlots[0].number = kBossMonsterNumber;
  MonsterKindSlots[1].number = 1;
  Slain(0, kLeaderX, Ahead(3), 500, 500);
  Slain(5, kLeaderX + 8, kLeaderY, 6, 25);
  // Monster 5 gets a kind slot of its own, so that it is not taken for the boss set up in slot 0.
  Monsters[5].kindSlot = 1;
  Gold = 0;
  Results();
  std::vector<int> tints, states;
  for (int i = 0; i < 40 && MagicCast.state == kCastResults; ++i) {
    UpdateMagicCast();
    int r = 0, g = 0, b = 0;
    GetScreenTint(&r, &g, &b);
    tints.push_back(r);
    states.push_back(MagicCast.state);
  }
  ASSERT_GE(tints.size(), 33u);
  // The tint drops by 4 per tick: 96 after the first, 0 after the 25th, then held at 0 until the
  // 33rd. The next tick leaves state 12.
  for (int f = 0; f < 33; ++f) EXPECT_EQ(tints[f], std::max(0, 100 - 4 * (f + 1))) << f;
  EXPECT_EQ(Count(states, 12), 33);
  EXPECT_EQ(Monsters[0].active, 1u);
  EXPECT_EQ(Monsters[0].action, 0);
  EXPECT_EQ(Monsters[5].active, 0u);
  EXPECT_EQ(MagicCast.state, kCastGains);
  RunToEnd();
  // The boss's 500 experience and 500 gold are left out; the slime's 6 and 25 are granted in full.
  EXPECT_EQ(C(0).stats.exp, 6u);
  EXPECT_EQ(Gold, 25u);
}

TEST_F(CastResultsTest, LevelUpsComeSeventeenFramesApart) {
  // 10 experience passes both 5 and 6, so the member rises from level 1 to 3 and the next
  // threshold of a million stops it there.
  ExpTable[0][1] = 5;
  ExpTable[0][2] = 6;
  C(0).stats.level = 1;
  Slain(4, kLeaderX, Ahead(2), 10, 0);
  Results();
  std::vector<int> levels;
  int frame = 0;
  std::vector<int> rises;
  int level = C(0).stats.level;
  while (MagicCast.state != kCastFinished && frame < 400) {
    UpdateMagicCast();
    ++frame;
    // The level is compared after each tick, so two levels gained in one tick would be recorded as
    // a single rise and fail the size check.
    if (C(0).stats.level != level) {
      level = C(0).stats.level;
      rises.push_back(frame);
    }
  }
  ASSERT_EQ(rises.size(), 2u);
  EXPECT_EQ(rises[1] - rises[0], 17);
  EXPECT_EQ(C(0).stats.level, 3);
}

TEST_F(CastResultsTest, WithNobodyLevellingStateThirteenEndsOnPhaseOnesFirstFrame) {
  Slain(4, kLeaderX, Ahead(2), 10, 0);
  Results();
  int phaseOneFrames = 0;
  while (MagicCast.state != kCastFinished) {
    UpdateMagicCast();
    // The phase is read after the tick, so this counts the frames that end in phase 1 of state 13.
    if (MagicCast.state == kCastGains && MagicCast.phase == 1) ++phaseOneFrames;
  }
  EXPECT_EQ(phaseOneFrames, 1);
}

TEST_F(CastResultsTest, APartyTargetsCastEndsItsGainsAtOnceAndWaitsForAFallingMember) {
  Foe(4, kLeaderX, Ahead(2));
  C(1).action = kActionDying;
  Results(1, 4);
  // Thirty ticks are well past the 16 that remove a monster, so it is the member's dying action
  // that holds state 12. Once it is cleared, the cast ends without passing through 13.
  for (int i = 0; i < 30; ++i) UpdateMagicCast();
  EXPECT_EQ(MagicCast.state, kCastResults);
  C(1).action = 0;
  EXPECT_EQ(Passed(RunToEnd()), (std::vector<int>{12, 14}));
}

// Adds the digit font and battle icons to the results fixture, for comparing what DrawMagicGains
// paints with stored pictures. The pack must be written before the two loaders read it, and the
// graphics are freed before the base fixture shuts down.
class CastGainPictures : public CastResultsTest {
 protected:
  void SetUp() override {
    CastResultsTest::SetUp();
    test::PackWriter pack;
    pack.AddEntry("btlicn.BMP", test::BattleIconsBmp());
    pack.AddEntry("Hdigit.bmp", test::DigitsBmp());
    folder.Write("grpdata.pac", pack.Build());
    ASSERT_EQ(LoadDigitFont(), 1);
    LoadBattleGraphics();
  }
  void TearDown() override {
    FreeBattleGraphics();
    FreeDigitFont();
    CastResultsTest::TearDown();
  }
  static test::RgbPicture Drawn(int x, int y, int w, int h) {
    // A plain background is painted before each draw, so two results differ only through the gain
    // state; the stage 2 comparison below depends on that. A failed lock gives an empty picture.
    FillSurfaceRectRgb(BackBuffer, 0, 0, 640, 480, 40, 60, 80);
    DrawMagicGains(BackBuffer);
    SurfaceDesc d;
    if (LockSurface(BackBuffer, &d) != 0) return {};
    const int pitch = d.lPitch / 2;
    test::RgbPicture p = test::PictureFrom16(static_cast<const uint16_t*>(d.lpSurface) + y * pitch + x, pitch, w, h);
    UnlockSurface(BackBuffer);
    return p;
  }
  static ::testing::AssertionResult Matches(const test::RgbPicture& p, const std::string& name) {
    return test::MatchesStoredPicture(p, std::string(KT_SOURCE_DIR) + "/tests/magic/" + name + ".png",
                                      std::string(KT_BINARY_DIR) + "/" + name + "_actual.png");
  }
};

// Experience rising over where the monster stood, then its gold, then the level-up label over
// the member; the pictures were looked at and stored.
TEST_F(CastGainPictures, TheGainsAsDrawn) {
  Cast(0, 0, 0);
  MagicCast.state = kCastGains;
  // The record starts in stage 0, which draws the experience; stage 1 draws the gold and stage 2
  // is done.
  MagicGain[4] = {1, 0, 25, 37, 10, 200, 200};
  EXPECT_TRUE(Matches(Drawn(136, 120, 128, 80), "cast_gain_exp"));
  MagicGain[4].stage = 1;
  MagicGain[4].rise = 20;
  EXPECT_TRUE(Matches(Drawn(136, 120, 128, 80), "cast_gain_gold"));
  MagicGain[4].stage = 2;
  const test::RgbPicture done = Drawn(136, 120, 128, 80);
  // Emptying the record and drawing the same area again gives the bare background to compare with
  // stage 2.
  MagicGain[4] = {};
  EXPECT_EQ(done.rgb, Drawn(136, 120, 128, 80).rgb) << "a done entry draws nothing";
  MagicCast.phase = 1;
  MagicCast.gainStep = 6;
  MagicCast.levelUps[0] = 1;
  int x = 0, y = 0;
  GetCharScreenPos(0, &x, &y);
  // The area is centred on the member and reaches 80 pixels up from their screen position, where
  // the label appears.
  EXPECT_TRUE(Matches(Drawn(x - 64, y - 80, 128, 80), "cast_gain_level_up"));
}

}  // namespace
}  // namespace kt
