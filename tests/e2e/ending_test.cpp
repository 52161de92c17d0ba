// The ending on the sample data: a new game, the walled yard south-west of the arrival, whose
// east wall asks whether the story ends; yes leaves the field for the staff roll to music 4, a
// press after 156 s fades it out and the title follows. The settings store then holds
// "EndingFlag" 1, which a new game copies into story variable 2 only after a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/stream.h"
#include "engine/utils.h"
#include "frontend/scene.h"
#include "game/choice.h"
#include "game/event_glue.h"
#include "game/event_ops.h"
#include "game/message.h"
#include "game/settings.h"
#include "game/sound_wrappers.h"
#include "maps/event_map.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

// New game, the story answered; left and down through the door into the yard (there by 9041),
// right against its east wall and enter, where the question comes; the pointer out of the way,
// down onto its first box, "그만둔다", and on to its second, "끝낸다", and decide; enter once its
// line is shown.
const char* const kToTheWall =
    "at 4000 key 1c down\nat 4050 key 1c up\nat 5000 key 1c down\nat 5050 key 1c up\n"
    "at 7000 key 1c down\nat 7050 key 1c up\n"
    "at 7984 key cb down\nat 8180 key cb up\nat 8250 key d0 down\nat 8420 key d0 up\n"
    "at 9300 key cd down\nat 9700 key cd up\nat 9750 key 1c down\nat 9800 key 1c up\nat 9850 mouse 600 450\n"
    "at 10700 key 50 down\nat 10750 key 50 up\nat 10850 key 50 down\nat 10900 key 50 up\n"
    "at 11000 key 1c down\nat 11050 key 1c up\nat 11700 key 1c down\nat 11750 key 1c up\n";
// The field's last frame leaves for mode 11, whose first step restarts its clock here.
constexpr int kEndingStart = 11778;
// The captures, in seconds of the ending's clock.
constexpr int kShots[] = {1, 20, 100, 125, 140, 150, 157};

// After the question: the ending, its captures when wanted, enter at 157 s, the title's new game
// and a close in that game's field.
std::string EndingScript(bool captures) {
  std::string script = kToTheWall;
  auto at = [&](int ms, const std::string& what) { script += "at " + std::to_string(kEndingStart + ms) + " " + what + "\n"; };
  if (captures)
    for (int s : kShots) at(s * 1000, "capture ending_" + std::to_string(s) + ".png");
  at(157050, "key 1c down");
  at(157100, "key 1c up");
  at(161000, "new game");
  script += "at " + std::to_string(kEndingStart + 164000) + " close\n";
  return script;
}

uint32_t StoredEndingFlag() {
  SelectSettingsKey();
  uint32_t value = 0xFFFF, size = sizeof value;
  return QueryRegValue("EndingFlag", &value, &size) == 0 ? value : 0xFFFF;
}

// The built program: the question, the roll's captures, the title, a new game; exit 0 and the
// flag in the settings store.
TEST_F(SampleGame, TheYardsWallEndsTheStoryAndTheRollLeadsBackToTheTitle) {
  ASSERT_EQ(RunProgram(test::AfterNewGame(EndingScript(true)), "KT_MAX_MS=400000"), 0) << programErrors;
  for (int s : kShots) {
    const std::string name = "ending_" + std::to_string(s) + ".png";
    SCOPED_TRACE(name);
    test::RgbPicture shot;
    ASSERT_TRUE(test::ReadPng(Game("captures/" + name).string(), &shot));
    EXPECT_TRUE(test::MatchesStoredPicture(shot, std::string(KT_SOURCE_DIR) + "/tests/e2e/" + name,
                                           std::string(KT_BINARY_DIR) + "/actual_" + name));
  }
  const std::vector<uint8_t> store = ReadBytes(Game("program-config/SoftWare_VRX_KT.txt"));
  EXPECT_NE(std::string(store.begin(), store.end()).find("EndingFlag=1\n"), std::string::npos);
}

// The same run in this process, watched: the modes, the music, the story variable of the game
// after the ending, and then a restart's new game.
TEST_F(SampleGame, TheEndingPlaysMusicFourOnceAndItsFlagReachesANewGameAfterARestart) {
  std::vector<uint32_t> modes;
  uint32_t endingStart = 0, bgmSerial = 0, buffersAtStart = 0, buffersAtEnd = 0;
  int bgmAtStart = -1, fieldsAfter = 0;
  uint32_t varAfter = 99, liveFlagAfter = 99;
  log.onStep = [&](const std::string& step) {
    if (step != "RunFieldMode" && step != "RunEndingMode" && step != "RunTitleMode") return;
    const uint32_t mode = GetGameMode();
    if (modes.empty() || modes.back() != mode) {
      if (!modes.empty() && modes.back() == 11) buffersAtEnd = platform::headless::SoundBuffersCreated();
      modes.push_back(mode);
    }
    if (mode == 11 && SceneState.step == 1 && endingStart == 0) {
      endingStart = SceneState.startTime;
      bgmAtStart = BgmState.current;
      bgmSerial = platform::headless::SoundBufferSerial(StreamPlayer.buffer);
      buffersAtStart = platform::headless::SoundBuffersCreated();
    }
    if (mode == 4 && endingStart != 0 && CurrentEventMap == 63 && fieldsAfter++ == 0) {
      varAfter = ScenarioVars[2];
      liveFlagAfter = SettingsBlock.EndingFlag;
    }
  };
  const uint32_t zero = platform::TimeMs() + test::kNewGameShiftMs - 1;  // the script's 0 here
  EXPECT_EQ(Play(test::AfterNewGameHere(EndingScript(false))), 0);

  // The field, the ending, the title, the field of the next new game.
  const std::vector<uint32_t> expected = {2, 4, 11, 2, 4};
  std::vector<uint32_t> seen;
  for (uint32_t m : modes)
    if (m != 3 && (seen.empty() || seen.back() != m)) seen.push_back(m);
  EXPECT_EQ(seen, expected);
  ASSERT_NE(endingStart, 0u);
  EXPECT_EQ(endingStart - zero, static_cast<uint32_t>(kEndingStart));
  // Music 4 from its first sample, once: no second buffer while the roll ran.
  EXPECT_EQ(bgmAtStart, 4);
  EXPECT_EQ(buffersAtEnd, buffersAtStart);
  const std::vector<uint8_t> piece = ReadBytes(Game("BGM/BGM04.wav"));
  const std::vector<uint8_t>& heard = platform::headless::SoundDelivered(bgmSerial);
  ASSERT_GT(heard.size(), 64u);
  EXPECT_TRUE(std::equal(heard.begin(), heard.begin() + 64, piece.begin() + 44));
  EXPECT_EQ(std::search(heard.begin() + 64, heard.end(), piece.begin() + 44, piece.begin() + 44 + 64), heard.end());
  // The store has the flag; the running game keeps its value until the next start.
  EXPECT_EQ(StoredEndingFlag(), 1u);
  ASSERT_EQ(fieldsAfter > 0, true);
  EXPECT_EQ(varAfter, 0u);
  EXPECT_EQ(liveFlagAfter, 0u);

  // A restart: the new game reads the flag.
  platform::headless::Reset();
  SetGameMode(0);
  FieldPacing.next = 0;
  WorldMapState.nextFrame = 0;
  NextTickTime = kNoTick;
  uint32_t varRestarted = 99;
  log.onStep = [&](const std::string& step) {
    if (step == "RunFieldMode" && CurrentEventMap == 63 && varRestarted == 99) varRestarted = ScenarioVars[2];
  };
  EXPECT_EQ(Play(test::AfterNewGameHere("at 1500 close\n")), 0);
  EXPECT_EQ(varRestarted, 1u);
  EXPECT_EQ(SettingsBlock.EndingFlag, 1u);
}

// The yard's east end: a walk against its east wall asks nothing; Enter facing the wall asks, the
// boxes open with nothing lit under a pointer that rests off them, and the first box reached by a
// key, "그만둔다", keeps the story going on the field.
TEST_F(SampleGame, TheYardsEastWallAsksOnlyWhenExaminedAndItsFirstBoxGoesOn) {
  const char* const kAgainstTheWall =
      "at 4000 key 1c down\nat 4050 key 1c up\nat 5000 key 1c down\nat 5050 key 1c up\n"
      "at 7000 key 1c down\nat 7050 key 1c up\n"
      "at 7984 key cb down\nat 8180 key cb up\nat 8250 key d0 down\nat 8420 key d0 up\n"
      "at 9300 key cd down\nat 10800 key cd up\nat 10850 mouse 600 450\n"
      "at 11500 key 1c down\nat 11550 key 1c up\n"
      "at 13000 key 1c down\nat 13050 key 1c up\n"
      "at 13500 key 50 down\nat 13550 key 50 up\nat 14000 key 1c down\nat 14050 key 1c up\n"
      "at 16000 close\n";
  const uint32_t zero = platform::TimeMs() + test::kNewGameShiftMs - 1;  // the script's 0 here
  bool askedBeforeEnter = false, opened = false, ended = false;
  int selectionAtOpen = 99, eastX = 0;
  uint32_t mapAtEnd = 0;
  bool idleAtEnd = false;
  log.onStep = [&](const std::string& step) {
    if (step != "RunFieldMode" && step != "RunEndingMode") return;
    const uint32_t t = platform::TimeMs() - zero;
    if (GetGameMode() == 11) ended = true;
    if (GetGameMode() != 4) return;
    if (t < 11500) {
      if (EventScript.state != kScriptIdle && CurrentEventMap == 63 && t > 9300) askedBeforeEnter = true;
      if (FieldMember(0)) eastX = FieldMember(0)->x;
    }
    if (!opened && ChoiceBoxes.opened && ChoiceBoxes.state == 2) {
      opened = true;
      selectionAtOpen = ChoiceBoxes.selection;
    }
    mapAtEnd = static_cast<uint32_t>(CurrentEventMap);
    idleAtEnd = EventScript.state == kScriptIdle && !MessageWindow.visible;
  };
  EXPECT_EQ(Play(test::AfterNewGameHere(kAgainstTheWall)), 0);
  EXPECT_FALSE(askedBeforeEnter) << "the walk against the east wall at " << eastX << " asked";
  EXPECT_TRUE(opened);
  EXPECT_EQ(selectionAtOpen, -1);
  EXPECT_FALSE(ended);
  EXPECT_EQ(mapAtEnd, 63u);
  EXPECT_TRUE(idleAtEnd);
}

}  // namespace
}  // namespace kt
