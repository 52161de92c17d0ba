// The routines' sounds on the headless mixer: with only one WAV file in the folder, the frame
// whose routine counter (before it is counted) has the table's value makes its buffer, on the
// table's channel where it names one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <cstdio>

#include "engine/sound.h"
#include "game/sound_wrappers.h"
#include "platform/headless/headless.h"
#include "tests/support/wav_writer.h"
#include "tests/techniques/party_tech_fixture.h"

namespace kt::test {
namespace {

// Runs a technique's routine for each table row and notes the counter values at which the headless
// mixer made a sound buffer. Each row aborts the last technique and silences the slots, writes its
// one WAV file, starts the technique and forces it to running, then ticks it until the state
// changes. The mixer is a member of the fixture, so it outlives the abort in TearDown.
class TechSounds : public PartyTechFixture {
 protected:
  void SetUp() override {
    PartyTechFixture::SetUp();
    MsaWriter w;
    w.AddImage("none.bmp");
    w.AddPattern({MsaPart(8, 8, 4, 4)});
    for (int a = 0; a < 4; ++a) w.AddAnime({MsaShow(0, 40)});
    target = w.Build();
  }
  void TearDown() override {
    AbortTech();
    PartyTechFixture::TearDown();
  }
  HeadlessSound sound;
  Bytes target;
};

TEST_F(TechSounds, EachRoutinePlaysItsSoundAtItsCounter) {
  const struct {
    const char* routine;
    int tech, kind, subKind, counter;
    const char* name;
    int channel;  // -1 the first free one
  } rows[] = {
      {"support", 5, 1, 0, 10, "105", -1},  {"support", 13, 1, 0, 10, "123", -1},
      {"support", 62, 1, 0, 10, "122", -1}, {"party", 86, 4, 0, 10, "163", -1},
      {"party", 61, 4, 0, 10, "122", -1},   {"party", 10, 4, 0, 10, "105", -1},
      {"dimmed", 89, 6, 0, 10, "018", -1},  {"pulse", 30, 7, 0, 10, "018", -1},
      {"melee", 33, 2, 3, 10, "105", -1},   {"melee", 27, 2, 3, 10, "103", -1},
      {"melee", 74, 2, 3, 10, "161", -1},   {"ring", 69, 2, 2, 10, "167", -1},
      {"ring", 69, 2, 2, 90, "108", -1},    {"area", 63, 2, 4, 10, "112", -1},
      {"area", 80, 2, 4, 10, "164", -1},    {"area", 81, 2, 4, 10, "108", 15},
      {"area", 81, 2, 4, 10, "085", 14},    {"area", 84, 2, 4, 10, "165", 15},
      {"area", 84, 2, 4, 10, "082", 14},    {"area", 85, 2, 4, 10, "120", 15},
      {"grid", 23, 5, 0, 10, "018", -1},    {"grid", 67, 5, 0, 10, "122", -1},
  };
  ASSERT_EQ(sound.started(), 1);
  for (const auto& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.routine << " " << r.tech << " \"" << r.name << "\"");
    AbortTech();
    // A sound left playing by the row before would make IsSoundSlotPlaying answer for the wrong
    // row.
    for (int c = 0; c < kSoundSlotCount; ++c) StopSeChannel(c);
    const std::string file = std::string("WAV/") + r.name + ".wav";
    folder.Write(file, WavFile(1, 8000, 8, PatternBytes(8000, 7)));
    Tech(r.tech, r.kind, r.subKind).targetAnime = 1;
    C(0).stats.sp = 50;
    Foe(0, kLeaderX, Ahead(2), 30000);
    ASSERT_EQ(StartTech(0, r.tech), 1);
    PartyTechState.state = kTechRunning;
    // The state was forced to running past the target choice, so a melee row lists its target by
    // hand.
    if (r.kind == 2 && r.subKind == 3) {
      ClearTechTargets();
      AddTechTarget(kTechTargetMonster, 0);
    }
    LoadAnimes(kTechTargetSlot, target, kTechFirstGraphic + 64);
    // The actor's own animation, which the melee strikes wait for.
    SPR_SetSpriteAnime(0, 320, 240, kTechTargetSlot, 0);
    SPR_SetSpriteAnimeFlags(0, kEndHold);
    std::vector<int> counters;
    // -2 means that no buffer came at the row's counter, -3 that one came but the named slot was
    // not playing.
    int channel = -2;
    // The limit of 400 ticks ends the row even if the routine never leaves kTechRunning.
    for (int i = 0; i < 400 && PartyTechState.state == kTechRunning; ++i) {
      const uint32_t before = platform::headless::SoundBuffersCreated();
      const int counter = PartyTechState.routineCounter;
      TechTick();
      UpdateNumberPopups();
      SPR_UpdateSpriteAnimes();
      if (platform::headless::SoundBuffersCreated() != before) {
        counters.push_back(counter);
        if (counter == r.counter && r.channel >= 0) channel = IsSoundSlotPlaying(r.channel) ? r.channel : -3;
      }
    }
    EXPECT_NE(std::find(counters.begin(), counters.end(), r.counter), counters.end());
    if (r.channel >= 0) {
      EXPECT_EQ(channel, r.channel);
      EXPECT_EQ(IsSoundSlotPlaying(r.channel), 0);  // the loop stopped at counter 100
    }
    // Technique 81 has "108" and "085" both at counter 10: with the first file still there, its
    // buffer would satisfy the second row too.
    std::remove((folder.path() + "/" + file).c_str());
  }
}

}  // namespace
}  // namespace kt::test
