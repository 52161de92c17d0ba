// The tactical mode on the sample data: the main road from the new game's arrival west to map 1
// and down into dungeon 0; the floor fades in, the return-to-title prompt opens and the party
// plays on. Each step is captured, looked at and stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "battle/monsters.h"
#include "battle/tactical_frame.h"
#include "game/characters.h"
#include "game/choice.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/triggers.h"
#include "magic/screen_tint.h"
#include "maps/chests_traps.h"
#include "maps/dungeon_generator.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "tests/e2e/road_to_dungeon.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

// A new game from the title, then Enter through the story; running west (CB with Shift) out of map 63 by the
// gap in its wall onto map 1; there block 5 takes the party down into dungeon 0. On the floor:
// F4 (vk 73) opens the prompt, and Enter with the pointer on its second box plays on; the leader
// walks down (D0), runs (with Shift), turns right in place (Control, CD) and swings at nothing (Z);
// then the party goes down the stairs to floor 2.
const std::string kRoadInput =
    "at 4000 key 1c down\nat 4050 key 1c up\nat 5000 key 1c down\nat 5050 key 1c up\n"
    "at 7000 key 1c down\nat 7050 key 1c up\n"
    "at 7984 key cb down\nat 7984 key 2a down\nat 9050 key cb up\nat 9050 key 2a up\n"
    "at 10400 capture floor.png\n"
    "at 10500 vk 73 down\nat 10560 vk 73 up\n"
    "at 11000 capture prompt.png\n"
    "at 11100 key 1c down\nat 11160 key 1c up\n"
    "at 11500 capture back.png\n"
    "at 11600 key d0 down\nat 11700 capture walk.png\nat 11800 key d0 up\n"
    "at 12000 key d0 down\nat 12000 key 2a down\nat 12080 capture run.png\nat 12150 key d0 up\nat 12150 key 2a up\n"
    "at 12400 key 1d down\nat 12400 key cd down\nat 12460 key cd up\nat 12460 key 1d up\nat 12500 capture turn.png\n"
    "at 12700 key 2c down\nat 12760 key 2c up\nat 12800 capture swing.png\n"
    "at 15300 capture floor2.png\n"
    "at 15400 close\n";

// What each tactical tick left.
struct TickState {
  uint32_t scene;
  int32_t display;
  int32_t tint;
  int32_t floor;
  int32_t choices;
  int32_t latch;
  int x, y, action, direction;
};

struct Road {
  MapOneDungeonBlock block;
  std::vector<TickState> ticks;
  uint32_t seenTick = kNoTick;
  int stairsTick = -1;
  uint32_t start = 0;  // the time of the first traced step, the script's 0
  bool wayCleared = false;

  void Step(const std::string& step) {
    if (start == 0) start = platform::TimeMs() + test::kNewGameShiftMs - 1;  // the scenario's 0 in this process
    if (block.OnStep(step)) return;
    if (step != "DungeonFrame") return;
    // The tick runs after this hook: a new next-tick time tells that the pass before ticked.
    if (NextTickTime == seenTick) return;
    seenTick = NextTickTime;
    int r = 0, g = 0, b = 0;
    GetScreenTint(&r, &g, &b);
    const CharacterRecord& l = CharacterTable[FieldParty[0].character];
    // The floor's monsters and traps stay off the leader's way down and to the right (the layout
    // follows the clock at the floor's entry).
    if (!wayCleared && FloorState.floor == 1) {
      wayCleared = true;
      const auto onTheWay = [&l](int x, int y) {
        const int dx = (x & ~3) - (l.x & ~3), dy = (y & ~3) - (l.y & ~3);
        return dx >= -4 && dx <= 8 && dy >= -4 && dy <= 16;
      };
      for (int m = 0; m < kMonsterCount; ++m) {
        if (!Monsters[m].active || !onTheWay(Monsters[m].x, Monsters[m].y)) continue;
        RemoveMonster(m);
        SetMonsterCount(GetMonsterCount() - 1);
      }
      for (int k = 0; k < kFloorTraps; ++k) {
        if (FloorTrap[k].state != 1 || !onTheWay(FloorTrap[k].x, FloorTrap[k].y - 1)) continue;
        SetTrapSpritesVisible(k, 0);
        FloorTrap[k].state = 0;
      }
    }
    ticks.push_back({TacticalScene, DisplayMode, r, FloorState.floor, ChoiceBoxes.count, TitlePromptLatch, l.x, l.y,
                     l.action, l.direction});
    // The party's step onto the down stairs is not walked yet: once it plays on after the prompt,
    // the hook ends such a step as the turn does (the floor change pending, the fade-out asked).
    if (stairsTick == -1 && platform::TimeMs() - start > 13300 && TacticalScene == 0) {
      stairsTick = static_cast<int>(ticks.size());
      SetPendingFloorChange(18);
      SetSceneState(22);
    }
  }

};

// The first tick index at or after from whose state matches, -1 none.
template <typename Match>
int FindTick(const std::vector<TickState>& ticks, size_t from, Match match) {
  for (size_t i = from; i < ticks.size(); ++i)
    if (match(ticks[i])) return static_cast<int>(i);
  return -1;
}

TEST_F(SampleGame, TheRoadLeadsIntoDungeon0WhoseFloorFadesInAndThePromptPlaysOn) {
  Road road;
  log.onStep = [&road](const std::string& step) { road.Step(step); };
  NextTickTime = kNoTick;  // the virtual clock starts again for every test of the program
  fs::create_directories(Game("captures"));
  platform::headless::SetCaptureDir(Game("captures").string());
  EXPECT_EQ(Play(test::AfterNewGameHere(kRoadInput)), 0);
  ASSERT_TRUE(road.block.blockStarted);
  ASSERT_GT(road.ticks.size(), 20u);
  EXPECT_EQ(log.Count("ResetForDungeon"), 1);

  // The first tick enters floor 1 and already raises the tint by 8; 8 a tick up to 100, then the
  // party waits for a command.
  const std::vector<TickState>& t = road.ticks;
  EXPECT_EQ(t[0].scene, 23u);
  EXPECT_EQ(t[0].display, 0);
  EXPECT_EQ(t[0].floor, 1);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(t[i].tint, 8 * (i + 1)) << i;
  EXPECT_EQ(t[12].tint, 100);
  EXPECT_EQ(t[12].scene, 23u);
  EXPECT_EQ(t[13].scene, 0u);

  // F4: the prompt with its two boxes holds state 1 in display mode 7; Enter on the second box
  // plays on in state 0, and the latch lets go once the key is up.
  const int prompt = FindTick(t, 13, [](const TickState& s) { return s.display == 7; });
  ASSERT_GE(prompt, 0);
  EXPECT_EQ(t[prompt].scene, 1u);
  EXPECT_EQ(t[prompt].choices, 2);
  const int back = FindTick(t, static_cast<size_t>(prompt), [](const TickState& s) { return s.display == 0; });
  ASSERT_GE(back, 0);
  EXPECT_EQ(t[back].scene, 0u);
  EXPECT_EQ(t[back].latch, 0);
  for (int i = prompt; i < back; ++i) EXPECT_EQ(t[i].scene, 1u) << i;
  EXPECT_EQ(t.back().scene, 0u);
  EXPECT_EQ(t.back().latch, -1);

  // Walking down a cell takes 8 ticks, running 4; the turn faces right where the leader stands; the
  // swing at nothing (action 9) ends the party's turn, and after the monsters' phase the party
  // waits again.
  const int walk = FindTick(t, static_cast<size_t>(back), [](const TickState& s) { return s.action == 4; });
  ASSERT_GE(walk, 0);
  // The tick of the key press already walks its first frame.
  const int x0 = t[walk - 1].x, y0 = t[walk - 1].y;
  EXPECT_EQ(t[walk].direction, 0);
  const int walked = FindTick(t, static_cast<size_t>(walk), [](const TickState& s) { return s.action == 0; });
  ASSERT_GE(walked, 0);
  EXPECT_EQ(walked - walk + 1, 8);
  EXPECT_EQ(t[walked].x, x0);
  EXPECT_EQ(t[walked].y, y0 + 4);
  const int run = FindTick(t, static_cast<size_t>(walked), [](const TickState& s) { return s.action == 5; });
  ASSERT_GE(run, 0);
  const int ran = FindTick(t, static_cast<size_t>(run), [](const TickState& s) { return s.action != 5; });
  ASSERT_GE(ran, 0);
  EXPECT_EQ(ran - run + 1, 4);
  EXPECT_EQ(t[ran].y, t[run - 1].y + 4);
  const int turned = FindTick(t, static_cast<size_t>(ran), [](const TickState& s) { return s.direction == 6; });
  ASSERT_GE(turned, 1);
  EXPECT_EQ(t[turned].x, t[turned - 1].x);
  EXPECT_EQ(t[turned].y, t[turned - 1].y);
  const int swing = FindTick(t, static_cast<size_t>(turned), [](const TickState& s) { return s.action == 9; });
  ASSERT_GE(swing, 0);
  EXPECT_EQ(t[swing].scene, 10u);
  const int phase = FindTick(t, static_cast<size_t>(swing), [](const TickState& s) { return s.scene == 12 || s.scene == 13; });
  ASSERT_GE(phase, 0);
  EXPECT_GE(FindTick(t, static_cast<size_t>(phase), [](const TickState& s) { return s.scene == 0; }), 0);

  // The stairs: black in 13 ticks, state 21 in the next, then floor 2 built with the tint already
  // at 8, and its fade-in back to state 0.
  ASSERT_GE(road.stairsTick, 0);
  const size_t s0 = static_cast<size_t>(road.stairsTick);
  ASSERT_GT(t.size(), s0 + 28);
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(t[s0 + i].scene, 22u) << i;
    EXPECT_EQ(t[s0 + i].tint, std::max(0, 92 - 8 * i)) << i;
  }
  EXPECT_EQ(t[s0 + 13].scene, 21u);
  EXPECT_EQ(t[s0 + 13].floor, 1);
  EXPECT_EQ(t[s0 + 14].scene, 23u);
  EXPECT_EQ(t[s0 + 14].floor, 2);
  EXPECT_EQ(t[s0 + 14].tint, 8);
  EXPECT_EQ(t[s0 + 27].scene, 0u);
  EXPECT_EQ(t[s0 + 27].tint, 100);

  for (const char* name : {"floor", "prompt", "back", "walk", "run", "turn", "swing", "floor2"}) {
    SCOPED_TRACE(name);
    test::RgbPicture picture;
    ASSERT_TRUE(test::ReadPng(Game(std::string("captures/") + name + ".png").string(), &picture));
    EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/tactical_" + name + ".png",
                                           kBuild + "/tactical_" + name + "_actual.png"));
  }
}

}  // namespace
}  // namespace kt
