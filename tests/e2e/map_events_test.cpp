// Map 63's events on the sample data, played with the keys: the door into the walled yard south-west
// of the arrival and the warp point back out, the gold and the item chest north of the arrival,
// the warp point with an event to map 1 and the way back by its east edge, and the picture scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/actors.h"
#include "game/characters.h"
#include "game/choice.h"
#include "game/event_glue.h"
#include "game/event_ops.h"
#include "game/items.h"
#include "game/script_vm.h"
#include "game/triggers.h"
#include "game/visual.h"
#include "maps/event_map.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

// The field as one frame left it.
struct EventFrame {
  int map, x, y, lock, warp, chest, red, visual;
  bool operator==(const EventFrame&) const = default;
};

EventFrame Now() {
  const CharacterRecord& l = CharacterTable[0];
  return {CurrentEventMap, l.x, l.y, FieldState.WalkLock, WarpStep, ChestStep, FieldFade.r, GetVisualState()};
}

// New game, the story answered; then left and down into the door (in at 8361, the yard at 9041),
// left onto the yard's warp point (out at 10197), right and up to the top row, enter at the gold
// chest and again to close its popup, left to the item chest and the same, left onto the warp
// point with its event (map 1 by 14200), right out by map 1's east edge (map 63 by 15600).
const std::string kEventsInput =
    "at 4000 key 1c down\nat 4050 key 1c up\nat 5000 key 1c down\nat 5050 key 1c up\n"
    "at 7000 key 1c down\nat 7050 key 1c up\n"
    "at 7984 key cb down\nat 8180 key cb up\nat 8250 key d0 down\nat 8420 key d0 up\n"
    "at 8400 capture door.png\nat 9100 capture yard.png\n"
    "at 9500 key cb down\nat 9640 key cb up\nat 10250 capture out.png\n"
    "at 10300 key cd down\nat 10436 key cd up\nat 10500 key c8 down\nat 11316 key c8 up\n"
    "at 11350 key 1c down\nat 11400 key 1c up\nat 11800 capture gold.png\nat 12000 key 1c down\nat 12050 key 1c up\n"
    "at 12100 key cb down\nat 12372 key cb up\n"
    "at 12450 key 1c down\nat 12500 key 1c up\nat 12900 capture item.png\nat 13100 key 1c down\nat 13150 key 1c up\n"
    "at 13200 key cb down\nat 13700 key cb up\nat 14400 capture map1.png\n"
    "at 14800 key cd down\nat 15000 key cd up\nat 15800 capture back.png\n";

// The picture scene's block as the talk's second answer starts it, at 16000: the first picture
// at 16400, the wipe half-way at 17500, done by 18300, the field again by 19400.
const char* const kPictureInput = "at 16400 capture picture.png\nat 17500 capture wipe.png\nat 20000 close\n";
constexpr uint32_t kPictureStart = 16000;

// Each capture of the folder as it was looked at and stored beside this test.
void ExpectStoredCaptures(const fs::path& captures, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    SCOPED_TRACE(name);
    test::RgbPicture picture;
    ASSERT_TRUE(test::ReadPng((captures / (std::string(name) + ".png")).string(), &picture));
    EXPECT_TRUE(test::MatchesStoredPicture(picture,
                                           std::string(KT_SOURCE_DIR) + "/tests/e2e/map_events_" + name + ".png",
                                           std::string(KT_BINARY_DIR) + "/map_events_" + name + "_actual.png"));
  }
}

int FindFrom(const std::vector<EventFrame>& seen, size_t from, int map, int x, int y) {
  for (size_t i = from; i < seen.size(); ++i)
    if (seen[i].map == map && seen[i].x == x && seen[i].y == y) return static_cast<int>(i);
  return -1;
}

TEST_F(SampleGame, TheDoorTheYardTheChestsTheWarpToMap1AndThePictureScene) {
  std::vector<EventFrame> seen;
  uint32_t start = 0, items = 0, gold = 0;
  bool counted = false, pictureStarted = false;
  int pictureLayerSlot = -1;
  log.onStep = [&](const std::string& step) {
    if (step != "RunFieldMode") return;
    const uint32_t t = platform::TimeMs() - start;
    if (!counted && CurrentEventMap == 63) {
      counted = true;
      items = static_cast<uint32_t>(CountItem(0, 7));
      gold = Gold;
    }
    if (!pictureStarted && t >= kPictureStart && EventScript.state == kScriptIdle) {
      pictureStarted = true;
      StartEvent(8);
    }
    if (GetVisualState() == 1) pictureLayerSlot = VisualLayer[0].slot;
    const EventFrame f = Now();
    if (seen.empty() || !(seen.back() == f)) seen.push_back(f);
  };
  fs::create_directories(Game("captures"));
  platform::headless::SetCaptureDir(Game("captures").string());
  start = platform::TimeMs() + test::kNewGameShiftMs - 1;  // the scenario's 0 in this process
  EXPECT_EQ(Play(test::AfterNewGameHere(std::string(kEventsInput) + kPictureInput)), 0);
  platform::headless::SetCaptureDir("");
  ASSERT_TRUE(counted);

  // The door: the walk stops at it, the screen goes black, the party stands in the yard and the
  // screen comes back before the walk is free.
  int at = FindFrom(seen, 0, 63, 58, 52);
  ASSERT_GE(at, 0);
  EXPECT_EQ(seen[at].warp, 2);
  const int inside = FindFrom(seen, static_cast<size_t>(at), 63, 54, 60);
  ASSERT_GT(inside, at);
  EXPECT_EQ(seen[inside - 1].red, 0);
  EXPECT_EQ(seen[inside].lock, 1);
  // The yard's warp point, back out north of the yard.
  at = FindFrom(seen, static_cast<size_t>(inside), 63, 51, 60);
  ASSERT_GT(at, inside);
  EXPECT_EQ(seen[at].warp, 2);
  at = FindFrom(seen, static_cast<size_t>(at), 63, 60, 48);
  ASSERT_GT(at, 0);

  // Both chests emptied: the antidote in bag 0 and 300 gold more.
  EXPECT_EQ(ChestOpenedFlags[90], 1);
  EXPECT_EQ(ChestOpenedFlags[91], 1);
  EXPECT_EQ(static_cast<uint32_t>(CountItem(0, 7)), items + 1);
  EXPECT_EQ(Gold, gold + 300);

  // The warp point with its event takes the party to map 1; its east edge brings it back.
  at = FindFrom(seen, static_cast<size_t>(at), 63, 43, 30);
  ASSERT_GT(at, 0);
  at = FindFrom(seen, static_cast<size_t>(at), 1, 52, 38);
  ASSERT_GT(at, 0);
  at = FindFrom(seen, static_cast<size_t>(at), 63, 40, 52);
  ASSERT_GT(at, 0);

  // The picture scene: the first picture replaced the field, the wipe left the second in its
  // layer, and the field came back.
  EXPECT_TRUE(pictureStarted);
  EXPECT_TRUE(std::any_of(seen.begin() + at, seen.end(), [](const EventFrame& f) { return f.visual == 1; }));
  EXPECT_EQ(pictureLayerSlot, 1);
  EXPECT_EQ(seen.back().visual, 0);
  EXPECT_EQ(EventScript.state, static_cast<uint8_t>(kScriptIdle));
  ExpectStoredCaptures(Game("captures"), {"picture", "wipe"});
}

// The talk, with the NPC (actor 10) put beside the arrival by the test, off its loop: right into it, enter to
// talk, enter after its line, the pointer on the first box, down and enter for the second choice,
// enter after its answer; the picture scene follows.
const std::string kTalkInput =
    "at 4000 key 1c down\nat 4050 key 1c up\nat 5000 key 1c down\nat 5050 key 1c up\n"
    "at 7000 key 1c down\nat 7050 key 1c up\n"
    "at 7984 key cd down\nat 8150 key cd up\nat 8250 key 1c down\nat 8300 key 1c up\n"
    "at 10300 key 1c down\nat 10350 key 1c up\nat 11900 mouse 320 170\nat 12200 key d0 down\nat 12250 key d0 up\n"
    "at 12700 key 1c down\nat 12750 key 1c up\nat 14900 key 1c down\nat 14950 key 1c up\nat 19500 close\n";

TEST_F(SampleGame, TalkingToTheNpcAnsweringItsSecondChoiceAndThePictureScene) {
  bool placed = false, turned = false;
  int npcDir = -1, afterDir = -1;
  std::vector<int> visual;
  log.onStep = [&](const std::string& step) {
    if (step != "RunFieldMode" || CurrentEventMap != 63) return;
    if (!placed && EventScript.state == kScriptIdle && ScenarioVars[20] != 0) {
      placed = true;
      UnregisterActor(10);  // the villager of block 0 off its loop
      RegisterNpc(10, 0, 0, "장로", 3);
      SetUnitPos(10, 70 * 8, 48 * 8, 0, 0);
      SetTalkEvent(10, 6, 0, 0, 0);
    }
    const CharacterRecord& npc = CharacterTable[8];
    if (EventScript.state != kScriptIdle && TalkPartnerTurned) turned = true, npcDir = npc.direction;
    if (turned && EventScript.state == kScriptIdle) afterDir = npc.direction;
    if (visual.empty() || visual.back() != GetVisualState()) visual.push_back(GetVisualState());
  };
  EXPECT_EQ(Play(test::AfterNewGameHere(kTalkInput)), 0);
  ASSERT_TRUE(placed);
  EXPECT_TRUE(turned);
  EXPECT_EQ(npcDir, 2);    // toward the leader on its left while it speaks
  EXPECT_EQ(afterDir, 0);  // and back once the event is over
  EXPECT_EQ(ScenarioVars[90], 2u);
  EXPECT_EQ(visual, (std::vector<int>{0, 1, 0}));
}

// The same walk in the built program, each step's capture as it was looked at and stored.
TEST_F(SampleGame, TheBuiltProgramShowsTheDoorTheYardTheChestsAndTheWarpToMap1) {
  EXPECT_EQ(RunProgram(test::AfterNewGame(std::string(kEventsInput) + "at 16000 close\n")), 0) << programErrors;
  ExpectStoredCaptures(Game("captures"), {"door", "yard", "out", "gold", "item", "map1", "back"});
}

}  // namespace
}  // namespace kt
