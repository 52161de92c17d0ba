// Techniques on damaged or missing data: no marks animation, missing or oversized technique
// animations, ranges past the reserved marks; each is reported and the technique still ends.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/anime.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/msa_writer.h"
#include "tests/support/pack_writer.h"
#include "tests/techniques/party_tech_fixture.h"

namespace kt::test {
namespace {

class TechBadData : public PartyTechFixture {
 protected:
  static Bytes Msa(int parts) {
    MsaWriter w;
    w.AddImage("tec_i.bmp");
    std::vector<MsaPartDef> pattern;
    for (int i = 0; i < parts; ++i) pattern.push_back(MsaPart(8, 8, 4, 4));
    w.AddPattern(pattern);
    w.AddAnime({MsaShow(0, 4)});
    return w.Build();
  }
  void Pack(const std::vector<std::pair<std::string, Bytes>>& entries) {
    PackWriter pack;
    pack.AddEntry("tec_i.bmp", MakeBmp8(8, 8, std::vector<uint8_t>(64, 1), std::vector<Rgb>(256, {9, 9, 9})));
    for (const auto& [name, bytes] : entries) pack.AddEntry(name, bytes);
    folder.Write("grpdata.pac", pack.Build());
  }
  static int RunChoiceToCancel() {
    TechTick();
    TechTick({}, false, true);
    return RunToIdle();
  }
};

TEST_F(TechBadData, WithoutTheMarksAnimationTheChoiceStillRunsAndEnds) {
  Pack({});
  FreeTechCommonAnime();
  LoadTechCommonAnime();
  EXPECT_EQ(SPR_GetAnimeCount(kCommonMarksSlot), 0);
  Tech(30, 2, 3, 2, 1);
  ASSERT_EQ(StartTech(0, 30), 1);
  EXPECT_EQ(RunChoiceToCancel(), 2);
  EXPECT_EQ(Sp(0), 50);
}

// A routine that never ends (here none at all: the record changed under the running technique to
// a sub-kind without a routine) is ended after kMaxTechTicks ticks, with a report, and the
// technique winds up as a finished one.
TEST_F(TechBadData, ATechniqueThatNeverEndsIsEndedAfterItsBound) {
  Pack({});
  Tech(60, 4);
  ASSERT_EQ(StartTech(0, 60), 1);
  TechTable[60].kind = 2;
  TechTable[60].subKind = 9;
  testing::internal::CaptureStderr();
  int ticks = 0;
  for (; ticks < 3 * kMaxTechTicks && PartyTechState.state == kTechRunning; ++ticks) TechTick();
  const int answer = RunToIdle();
  const std::string reports = testing::internal::GetCapturedStderr();
  EXPECT_EQ(ticks, kMaxTechTicks + 1);
  EXPECT_EQ(answer, 1);
  EXPECT_NE(reports.find("DAT\\Tech.dat: technique 60 has not ended after 1800 ticks"), std::string::npos) << reports;
  EXPECT_EQ(C(0).action, 0);
}

TEST_F(TechBadData, MissingTechniqueAnimationsLoadNothingAndTheTechniqueEnds) {
  Pack({});
  TechRecord& t = Tech(60, 4);
  t.actorAnime = t.targetAnime = 1;
  ASSERT_EQ(StartTech(0, 60), 1);
  EXPECT_EQ(SPR_GetAnimeCount(1), 0);
  EXPECT_EQ(SPR_GetAnimeCount(kTechTargetSlot), 0);
  EXPECT_EQ(RunToIdle(), 1);
}

TEST_F(TechBadData, BothFilesLoadInTheEffectBanksRangeAndAnOversizedOneIsRefusedWhole) {
  Pack({{"tec06000.msa", Msa(3)}, {"tec06090.msa", Msa(2)}, {"tec06100.msa", Msa(481)}, {"tec06190.msa", Msa(2)}});
  TechRecord& a = Tech(60, 4);
  a.actorAnime = a.targetAnime = 1;
  EXPECT_EQ(LoadTechAnime(0, 60), 5);
  EXPECT_EQ(Animes[1].firstGraphic, kTechFirstGraphic);
  EXPECT_EQ(Animes[kTechTargetSlot].firstGraphic, kTechFirstGraphic + 3);
  TechRecord& b = Tech(61, 4);
  b.actorAnime = b.targetAnime = 1;
  EXPECT_EQ(LoadTechAnime(0, 61), 2);  // 481 parts would pass 4191: only the target side's two
  EXPECT_EQ(SPR_GetAnimeCount(1), 0);
  EXPECT_EQ(Animes[kTechTargetSlot].firstGraphic, kTechFirstGraphic);
  EXPECT_EQ(LoadTechAnime(-1, 61), 0);
  EXPECT_EQ(LoadTechAnime(3, 61), 0);
}

TEST_F(TechBadData, RangesPastTwoMarkOnlyTheReservedSprites) {
  for (int range : {3, 5, 127}) {
    SCOPED_TRACE(range);
    AbortTech();
    Tech(30, 2, 3, range, 0);
    ASSERT_EQ(StartTech(0, 30), 1);
    EXPECT_EQ(MarkCount(), 25);
    EXPECT_FALSE(Shown(kTechLastMarkAnime + 1));
    TechTick();
    TechTick({}, false, true);
    EXPECT_EQ(MarkCount(), 0);
    EXPECT_EQ(RunToIdle(), 2);
  }
}

}  // namespace
}  // namespace kt::test
