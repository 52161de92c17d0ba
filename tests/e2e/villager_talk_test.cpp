// The talk with map 63's villager, walked to with the keys: the villager (actor 10) walks its
// loop south-east of the arrival; the leader goes right and down until the villager's top row
// stops it, and talks as the villager passes below. The second choice's answer goes on to the
// picture scene. The built program's captures are looked at and stored beside this test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/characters.h"
#include "game/event_glue.h"
#include "game/event_ops.h"
#include "game/script_vm.h"
#include "game/triggers.h"
#include "game/visual.h"
#include "maps/event_map.h"
#include "platform/headless/headless.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

// New game, the story answered; right along the arrival's row to half-cell 83 (released at
// 8630), down until the villager's row stops the leader at 50 (the villager walks left along row
// 54 then), enter at 8900 as it passes below; enter after its line, the pointer on the first
// box, down and enter for the second choice, enter after its answer; the picture scene plays
// until 18900 and the villager walks on.
constexpr char kTalkInput[] =
    "at 4000 key 1c down\nat 4050 key 1c up\nat 5000 key 1c down\nat 5050 key 1c up\n"
    "at 7000 key 1c down\nat 7050 key 1c up\n"
    "at 7984 key cd down\nat 8630 key cd up\nat 8700 key d0 down\nat 8800 key d0 up\n"
    "at 8850 capture near.png\n"
    "at 8900 key 1c down\nat 8950 key 1c up\nat 10400 capture talk.png\n"
    "at 10950 key 1c down\nat 11000 key 1c up\nat 12550 mouse 320 170\nat 12700 capture first.png\n"
    "at 12850 key d0 down\nat 12900 key d0 up\nat 13200 capture second.png\n"
    "at 13350 key 1c down\nat 13400 key 1c up\nat 15300 capture answer.png\n"
    "at 15550 key 1c down\nat 15600 key 1c up\n"
    "at 16000 capture picture.png\nat 17080 capture wipe.png\nat 19050 capture back.png\n"
    "at 19100 close\n";

constexpr const char* kCaptures[] = {"near", "talk", "first", "second", "answer", "picture", "wipe", "back"};

constexpr int kVillager = 8;  // the character of actor 10

struct Spot {
  int x, y;
  bool operator==(const Spot&) const = default;
};

TEST_F(SampleGame, TheLeaderWalksToTheVillagerTalksAndSeesThePictureScene) {
  bool arrived = false, talking = false;
  Spot leaderAtTalk = {}, villagerAtTalk = {};
  int villagerDirBefore = -1, villagerDirTalking = -1, villagerDirAfter = -1;
  std::vector<int> visual;
  std::vector<Spot> villagerPath;
  log.onStep = [&](const std::string& step) {
    if (step != "RunFieldMode" || CurrentEventMap != 63) return;
    const CharacterRecord& npc = CharacterTable[kVillager];
    const CharacterRecord& leader = CharacterTable[0];
    if (ScenarioVars[20] != 0 && EventScript.state == kScriptIdle) arrived = true;
    if (!arrived) return;
    if (villagerPath.empty() || !(villagerPath.back() == Spot{npc.x, npc.y})) villagerPath.push_back({npc.x, npc.y});
    if (!talking && TalkPartnerTurned) {
      talking = true;
      leaderAtTalk = {leader.x, leader.y};
      villagerAtTalk = {npc.x, npc.y};
      villagerDirTalking = npc.direction;
    } else if (!talking) {
      villagerDirBefore = npc.direction;
    } else if (villagerDirAfter < 0 && EventScript.state == kScriptIdle) {
      villagerDirAfter = npc.direction;
    }
    if (visual.empty() || visual.back() != GetVisualState()) visual.push_back(GetVisualState());
  };
  EXPECT_EQ(Play(test::AfterNewGameHere(kTalkInput)), 0);
  ASSERT_TRUE(arrived);
  ASSERT_TRUE(talking);

  // The villager was on its loop's top row, walking left below and right of the leader, who
  // had walked from the arrival at (64, 48).
  EXPECT_EQ(leaderAtTalk, (Spot{83, 50}));
  EXPECT_EQ(villagerAtTalk, (Spot{86, 54}));
  EXPECT_EQ(villagerPath.front(), (Spot{80, 58}));
  EXPECT_EQ(villagerDirBefore, 2);
  // It turned up toward the leader while it spoke, and back to the left once the event was over.
  EXPECT_EQ(villagerDirTalking, 4);
  EXPECT_EQ(villagerDirAfter, 2);
  // The second choice: variable 90 holds the answer + 1, and the picture scene came and went.
  EXPECT_EQ(ScenarioVars[90], 2u);
  EXPECT_EQ(visual, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(TalkPartnerTurned, 0u);
  // Then it walked on along its loop.
  EXPECT_NE(villagerPath.back(), villagerAtTalk);
}

// The same keys in the built program, each capture as it was looked at and stored.
TEST_F(SampleGame, TheBuiltProgramShowsTheVillagersTalkItsAnswerAndThePictureScene) {
  EXPECT_EQ(RunProgram(test::AfterNewGame(kTalkInput)), 0) << programErrors;
  for (const char* name : kCaptures) {
    SCOPED_TRACE(name);
    test::RgbPicture picture;
    ASSERT_TRUE(test::ReadPng(Game(std::string("captures/") + name + ".png").string(), &picture));
    EXPECT_TRUE(test::MatchesStoredPicture(picture,
                                           std::string(KT_SOURCE_DIR) + "/tests/e2e/villager_talk_" + name + ".png",
                                           kBuild + "/villager_talk_" + name + "_actual.png"));
  }
}

}  // namespace
}  // namespace kt
