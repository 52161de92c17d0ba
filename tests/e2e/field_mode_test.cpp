// The field mode in the built program on the sample data: map 63 after a new game and the story
// of its first arrival (answered with enter), its water cycling and torches flickering, the
// settings and items keys, the return-to-title prompt with its fade to black, and a second new
// game from the title.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/choice.h"
#include "game/event_glue.h"
#include "game/transitions.h"
#include "maps/event_map.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

// Map 63 with the leader at half-cell (64, 48) in the view's centre: cell (c, r) appears at
// (16c - 208, 16r - 144).
constexpr int kCellX0 = -208, kCellY0 = -144;

using Cell = std::pair<int, int>;

// The pointer's 24 x 24 frame with hot spot (4, 4) and the leader at the view's centre cover
// these cells.
void AddBox(std::set<Cell>* cells, int x0, int y0, int x1, int y1) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) cells->insert({(x - kCellX0) / 16, (y - kCellY0) / 16});
}

// The cells of the view whose pixels differ.
std::set<Cell> ChangedCells(const test::RgbPicture& a, const test::RgbPicture& b) {
  std::set<Cell> cells;
  for (int y = 16; y < 464; ++y)
    for (int x = 32; x < 608; ++x) {
      const size_t i = (static_cast<size_t>(y) * 640 + x) * 3;
      if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2])
        cells.insert({(x - kCellX0) / 16, (y - kCellY0) / 16});
    }
  return cells;
}

const std::string kScenario =
    "at 4000 key 1c down\n"  // the story of the first arrival: the leader's line,
    "at 4050 key 1c up\n"
    "at 5000 key 1c down\n"  // the narration's second box under the pointer, its line
    "at 5050 key 1c up\n"
    "at 7000 key 1c down\n"
    "at 7050 key 1c up\n"
    "at 8000 capture arrival.png\n"
    "at 8300 capture later.png\n"
    "at 8500 vk 72 down\n"  // F3: the settings window
    "at 8600 vk 72 up\n"
    "at 8900 capture settings_window.png\n"
    "at 9100 key 1 down\n"  // the window cancelled: it closes
    "at 9150 key 1 up\n"
    "at 9600 capture settings.png\n"
    "at 9700 vk 70 down\n"  // F1: the frame opens the item menu
    "at 9800 vk 70 up\n"
    "at 10900 key 1 down\n"  // cancelled once it is up: it closes
    "at 10950 key 1 up\n"
    "at 12200 capture items.png\n"
    "at 12350 mouse 600 450\n"
    "at 12400 vk 73 down\n"  // F4: the return-to-title prompt
    "at 12500 vk 73 up\n"
    "at 13100 capture prompt.png\n"
    "at 13200 key 50 down\n"  // down to the first box, then decide
    "at 13250 key 50 up\n"
    "at 13350 key 1c down\n"
    "at 13400 key 1c up\n"
    "at 13900 capture fading.png\n"
    "at 14700 capture black.png\n"
    "at 14800 mouse 319 240\n"
    "at 14900 new game\n"  // a new game from the title again
    "at 18800 key 1c down\n"  // the story again
    "at 18850 key 1c up\n"
    "at 19800 key 1c down\n"
    "at 19850 key 1c up\n"
    "at 21800 key 1c down\n"
    "at 21850 key 1c up\n"
    "at 22800 capture again.png\n"
    "at 22900 close\n";

TEST_F(SampleGame, Map63RunsItsFieldFramesAndF4LeavesForTheTitleAfterTheFade) {
  ASSERT_EQ(RunProgram(test::AfterNewGame(kScenario)), 0) << programErrors;
  const char* const names[] = {"arrival", "later", "settings", "items", "prompt", "fading", "black", "again"};
  test::RgbPicture shot[8];
  for (int k = 0; k < 8; ++k)
    ASSERT_TRUE(test::ReadPng(Game(std::string("captures/") + names[k] + ".png").string(), &shot[k])) << names[k];
  const test::RgbPicture &arrival = shot[0], &later = shot[1], &settings = shot[2], &items = shot[3],
                         &prompt = shot[4], &fading = shot[5], &black = shot[6], &again = shot[7];

  LooseMap loose(Game(""));
  ASSERT_TRUE(loose.loaded);
  const MapRecord& m = loose.map;
  std::set<Cell> water, torches, moving;
  for (int r = 0; r < m.height; ++r)
    for (int c = 0; c < m.width; ++c) {
      if (m.chips[r * m.width + c] == 5) water.insert({c, r});
      if (m.objects[r * m.width + c] == 2) torches.insert({c, r}), torches.insert({c, r - 1});
    }
  moving = water;
  moving.insert(torches.begin(), torches.end());
  AddBox(&moving, 300, 200, 344, 266);  // the leader and the pointer at (319, 240)
  AddBox(&moving, 424, 250, 536, 376);  // the villager's loop south-east of the leader
  AddBox(&moving, 270, 140, 306, 194);  // the flag

  // A few frames apart only the water's colours and the torches' flames changed.
  const std::set<Cell> changed = ChangedCells(arrival, later);
  std::set<Cell> waterChanged, torchChanged;
  for (const Cell& c : changed) {
    EXPECT_TRUE(moving.count(c)) << "cell " << c.first << ", " << c.second << " changed";
    if (water.count(c)) waterChanged.insert(c);
    if (torches.count(c)) torchChanged.insert(c);
  }
  EXPECT_GT(waterChanged.size(), 10u);
  EXPECT_GE(torchChanged.size(), 2u);
  EXPECT_TRUE(test::MatchesStoredPicture(arrival, std::string(KT_SOURCE_DIR) + "/tests/e2e/field_arrival.png",
                                         Game("arrival-drawn.png").string()));

  // F3's window over the map, in the field's own frame.
  test::RgbPicture window;
  ASSERT_TRUE(test::ReadPng(Game("captures/settings_window.png").string(), &window));
  EXPECT_TRUE(test::MatchesStoredPicture(window, std::string(KT_SOURCE_DIR) + "/tests/e2e/field_settings_window.png",
                                         Game("settings-window-drawn.png").string()));

  // F3 and F1 came back to the walking field: the same picture but for what moves.
  for (const test::RgbPicture* p : {&settings, &items})
    for (const Cell& c : ChangedCells(arrival, *p)) EXPECT_TRUE(moving.count(c)) << c.first << ", " << c.second;

  // F4: the two boxes over the field, the first "타이틀로　돌아간다", the second "게임을　계속한다".
  std::set<Cell> boxes = moving;
  for (int k = 0; k < 2; ++k) AddBox(&boxes, 112, ChoiceBoxY(k, 2), 527, ChoiceBoxY(k, 2) + 35);
  AddBox(&boxes, 596, 446, 607, 463);  // the pointer at (600, 450)
  const std::set<Cell> promptChanged = ChangedCells(arrival, prompt);
  for (const Cell& c : promptChanged) EXPECT_TRUE(boxes.count(c)) << c.first << ", " << c.second;
  EXPECT_GT(promptChanged.size(), 40u);
  EXPECT_TRUE(test::MatchesStoredPicture(prompt, std::string(KT_SOURCE_DIR) + "/tests/e2e/field_prompt.png",
                                         Game("prompt-drawn.png").string()));

  // The first box taken: the field darkens over 30 frames, then the title follows with its
  // intro, whose two copies of the title picture converge from the top and the bottom.
  const int bright = test::Brightness(arrival, 32, 16, 608, 464);
  const int half = test::Brightness(fading, 32, 16, 608, 464);
  EXPECT_LT(half, bright * 3 / 4);
  EXPECT_GT(half, bright / 4);
  EXPECT_GT(test::Brightness(black, 0, 0, 640, 480), 0);

  // Enter at the title started a new game again on map 63.
  for (const Cell& c : ChangedCells(arrival, again)) EXPECT_TRUE(moving.count(c)) << c.first << ", " << c.second;
  EXPECT_EQ(FaultReports(programErrors), "");
}

// Map 1's block 0 sets its parallax sky: "bg01.bmp" at half the scroll, through the pond's chip 2.
TEST_F(SampleGame, Map1ShowsItsParallaxBackgroundThroughThePond) {
  bool seen = false;
  int bgMode = -1, factor = -1, chip = -1, width = 0;
  log.onStep = [&](const std::string& step) {
    if (step != "RunTitleMode" || seen) return;
    seen = true;
    TransitionRequest = {};
    TransitionRequest.kind = 1;
    TransitionRequest.number = 1;
    LoadMapScript();
    TickScript();
    bgMode = BgMode;
    factor = BgScrollFactor;
    chip = TransparentChip;
    width = EventMap.background.pixels ? EventMap.background.width : 0;
    StopEventScript();
    FreeEventMap();
  };
  EXPECT_EQ(Play(test::AtTitle("at 500 close\n")), 0);
  ASSERT_TRUE(seen);
  EXPECT_EQ(bgMode, 1);
  EXPECT_EQ(factor, 8);
  EXPECT_EQ(chip, 2);
  EXPECT_EQ(width, 640);
}

}  // namespace
}  // namespace kt
