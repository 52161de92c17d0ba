// The settings window and the hot-key frame in two runs of the built program that share one
// settings folder. The first run sets effects off and messages fast over map 63, talks to the
// villager, opens the item menu and the party menu by F1 and F2, goes down into dungeon 0
// and there switches to the joystick over the dimmed floor, then walks and opens the ring by the
// pad.
// The second run starts with what the first kept. The captures are looked at and stored beside
// this test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

// After the new game. F3 during the arrival's pan: the window over the map, the pointer on the
// effects' first entry, right and decide (effects off), down twice, left and decide (messages
// fast), a click on OK. The story's lines show whole; the pointer over the second box. Then
// right and down to the villager, who passes below: its line whole, the first box, its answer.
// F1: the frame opens the item menu, cancelled; F2: the frame opens the party menu, cancelled.
// West out by the wall's gap onto map 1,
// left and down into its trigger. On floor 1 F3: the frame dims at once and opens the settings
// menu; the pointer onto the keyboard entry, right and decide (joystick), down twice, left onto
// OK, decide. The pad: down, left, button 6 (the ring), button 2 (closed).
constexpr char kFirstRun[] =
    "at 1500 vk 72 down\nat 1600 vk 72 up\nat 1700 mouse 328 96\n"
    "at 2000 capture map_window.png\n"
    "at 2100 key cd down\nat 2150 key cd up\nat 2300 key 1c down\nat 2350 key 1c up\n"
    "at 2500 key d0 down\nat 2550 key d0 up\nat 2700 key d0 down\nat 2750 key d0 up\n"
    "at 2900 key cb down\nat 2950 key cb up\nat 3100 key 1c down\nat 3150 key 1c up\n"
    "at 3300 capture map_window_set.png\n"
    "at 3400 mouse 314 312\nat 3500 mouse 314 312 left down\nat 3550 mouse 314 312 left up\n"
    "at 3800 mouse 319 240\nat 3900 capture story_whole.png\n"
    "at 6000 key 1c down\nat 6050 key 1c up\nat 6600 key 1c down\nat 6650 key 1c up\n"
    "at 7200 key 1c down\nat 7250 key 1c up\nat 7800 key 1c down\nat 7850 key 1c up\n"
    "at 8000 mouse 320 170\nat 8084 key cd down\nat 8730 key cd up\nat 8800 key d0 down\nat 8900 key d0 up\n"
    "at 9000 key 1c down\nat 9050 key 1c up\nat 9150 capture npc_whole.png\n"
    "at 9300 key 1c down\nat 9350 key 1c up\nat 9600 key 1c down\nat 9650 key 1c up\n"
    "at 9800 capture npc_answer.png\nat 9900 key 1c down\nat 9950 key 1c up\n"
    "at 10400 capture map_walking.png\n"
    "at 10500 vk 70 down\nat 10560 vk 70 up\nat 10800 capture f1_frame.png\nat 11500 capture f1_menu.png\n"
    "at 11600 key 1 down\nat 11650 key 1 up\nat 12600 capture f1_back.png\n"
    "at 12700 vk 71 down\nat 12760 vk 71 up\nat 13000 capture f2_frame.png\nat 13400 capture f2_menu.png\n"
    "at 13450 key 1 down\nat 13500 key 1 up\nat 13650 capture f2_back.png\n"
    "at 13700 key cb down\nat 13700 key 2a down\nat 15000 key cb up\nat 15000 key 2a up\n"
    "at 15500 key cb down\nat 15900 key cb up\nat 16000 key d0 down\nat 17000 key d0 up\n"
    "at 17600 capture floor.png\n"
    "at 17700 vk 72 down\nat 17760 vk 72 up\n"
    "at 18700 mouse 328 240\n"
    "at 18800 key cd down\nat 18850 key cd up\nat 19000 key 1c down\nat 19050 key 1c up\n"
    "at 19200 key d0 down\nat 19250 key d0 up\nat 19400 key d0 down\nat 19450 key d0 up\n"
    "at 19600 key cb down\nat 19650 key cb up\nat 19700 capture floor_window.png\n"
    "at 19800 key 1c down\nat 19850 key 1c up\nat 20200 capture floor_closed.png\n"
    "at 20300 joy y 1000\nat 20600 joy y 0\nat 20900 joy x -1000\nat 21200 joy x 0\n"
    "at 21500 capture pad_walked.png\n"
    "at 21600 joy button 6 down\nat 21650 joy button 6 up\nat 22300 capture pad_ring.png\n"
    "at 22400 joy button 2 down\nat 22450 joy button 2 up\nat 23000 capture pad_closed.png\n"
    "at 23100 close\n";

constexpr int kFrameCaptures = 26;

// The pad: button 1 held through the opening; down three times onto the settings, button 1 (the
// window shows what the first run kept); the pointer on the title opens the pad's layouts and
// picks one; button 2 cancels. Up twice, a new game; button 1 through the story. F1 with a
// capture every frame, the item menu cancelled by button 2; the ring by button 6, turned, closed
// by button 2; the mouse moved and clicked, which does nothing.
std::string SecondRun() {
  std::string s =
      "at 100 joy button 1 down\nat 2300 joy button 1 up\n"
      "at 3400 joy y 1000\nat 3450 joy y 0\nat 3600 joy y 1000\nat 3650 joy y 0\nat 3700 joy y 1000\nat 3750 joy y 0\n"
      "at 3900 joy button 1 down\nat 3950 joy button 1 up\nat 4300 capture again_title_window.png\n"
      // the title's pointer: a click on the pad layout, the third layout clicked on page 2
      "at 4400 mouse 328 288\nat 4450 mouse 328 288 left down\nat 4500 mouse 328 288 left up\n"
      "at 4800 capture again_title_layouts.png\n"
      "at 4900 mouse 416 312\nat 4950 mouse 416 312 left down\nat 5000 mouse 416 312 left up\n"
      "at 5300 capture again_title_layout_chosen.png\n"
      "at 5420 joy button 2 down\nat 5470 joy button 2 up\n";
  // From here on the lines are 1020 ms (30 field frames) later than they would be without the
  // layout's clicks.
  const std::vector<std::pair<int, std::string>> later = {
      {4900, "joy y -1000"}, {4950, "joy y 0"}, {5100, "joy y -1000"}, {5150, "joy y 0"},
      {5300, "joy button 1 down"}, {5350, "joy button 1 up"}, {5600, "joy y 1000"}, {5650, "joy y 0"},
      {5800, "joy button 1 down"}, {5850, "joy button 1 up"}};
  constexpr int kLater = 1020;
  auto at = [&s](int t, const std::string& what) { s += "at " + std::to_string(t + kLater) + " " + what + "\n"; };
  for (const auto& [t, what] : later) at(t, what);
  for (int t = 8000; t <= 10500; t += 500) {
    at(t, "joy button 1 down");
    at(t + 50, "joy button 1 up");
  }
  at(11000, "vk 70 down");
  at(11060, "vk 70 up");
  for (int k = 0; k < kFrameCaptures; ++k) at(11000 + 34 * k, "capture again_f1_" + std::to_string(k) + ".png");
  for (const char* line : {"12000 joy button 2 down", "12050 joy button 2 up", "12500 joy button 6 down", "12550 joy button 6 up", "12900 capture again_ring.png",
                           "13000 joy x 1000", "13050 joy x 0", "13400 capture again_ring_turned.png",
                           "13500 joy button 2 down", "13550 joy button 2 up", "14000 capture again_before_mouse.png",
                           "14100 mouse 120 400", "14200 mouse 120 400 right down", "14250 mouse 120 400 right up",
                           "14400 mouse 200 120 left down", "14450 mouse 200 120 left up",
                           "14700 capture again_after_mouse.png", "14800 close"}) {
    const std::string l = line;
    at(std::stoi(l.substr(0, l.find(' '))), l.substr(l.find(' ') + 1));
  }
  return s;
}

class SettingsProgram : public SampleGame {
 protected:
  test::RgbPicture Shot(const std::string& name) {
    test::RgbPicture p;
    EXPECT_TRUE(test::ReadPng(Game("captures/" + name + ".png").string(), &p)) << name;
    return p;
  }
  ::testing::AssertionResult Stored(const std::string& name) {
    return test::MatchesStoredPicture(Shot(name), std::string(KT_SOURCE_DIR) + "/tests/e2e/settings_program_" + name + ".png",
                                      kBuild + "/settings_program_" + name + "_actual.png");
  }
  std::string Store() {
    const std::vector<uint8_t> bytes = folder.Read("program-config/SoftWare_VRX_KT.txt");
    return std::string(bytes.begin(), bytes.end());
  }
};

// The pixels of a box, row by row.
std::vector<uint8_t> Box(const test::RgbPicture& p, int x, int y, int w, int h) {
  std::vector<uint8_t> out;
  if (p.width < x + w || p.height < y + h) return out;
  for (int r = y; r < y + h; ++r) {
    const auto row = p.rgb.begin() + (static_cast<size_t>(r) * p.width + x) * 3;
    out.insert(out.end(), row, row + w * 3);
  }
  return out;
}

// The life bars' panel at the top left.
std::vector<uint8_t> LifeBars(const test::RgbPicture& p) { return Box(p, 48, 24, 140, 28); }

TEST_F(SettingsProgram, TwoRunsShareTheSettingsTheFirstSetsOverTheMapAndTheFloor) {
  ASSERT_EQ(RunProgram(test::AfterNewGame(kFirstRun)), 0) << programErrors;
  EXPECT_EQ(FaultReports(programErrors), "");
  // OK over the map wrote effects off and messages fast, OK over the floor the joystick.
  const std::string first = Store();
  for (const char* line : {"EffectSkip=1\n", "MessageWait=0\n", "KeyMode=1\n", "FrameSkip=0\n", "KeyWait=1\n",
                           "VoiceSwitch=1\n", "MusicSwitch=1\n", "KeyConfig=0\n", "PadConfig=0\n", "EndingFlag=0\n"})
    EXPECT_NE(first.find(line), std::string::npos) << line;

  // The window over the map before and after the changes; the story's and the villager's lines
  // whole in their first frames; the window over the dimmed floor with the joystick chosen, the
  // floor back at full light with its life bars, and the ring opened by the pad.
  for (const char* name : {"map_window", "map_window_set", "story_whole", "npc_whole", "npc_answer", "f1_menu",
                           "floor_window", "floor_closed", "pad_ring"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Stored(name));
  }
  // F1 and F2 on the map: while the frame is up the life bars are away and the map is not dimmed;
  // the party menu's cards stand over the map; after either cancel the frame has closed and the
  // bars are back.
  const test::RgbPicture walking = Shot("map_walking");
  for (const char* name : {"f1_frame", "f2_frame"}) {
    const test::RgbPicture frame = Shot(name);
    EXPECT_TRUE(LifeBars(frame) != LifeBars(walking)) << name;
    EXPECT_TRUE(Box(frame, 420, 60, 160, 100) == Box(walking, 420, 60, 160, 100)) << name;
  }
  for (const char* name : {"f1_back", "f2_back"}) EXPECT_TRUE(LifeBars(Shot(name)) == LifeBars(walking)) << name;
  EXPECT_TRUE(Box(Shot("f2_menu"), 40, 24, 276, 100) != Box(walking, 40, 24, 276, 100));
  // The pad walked the party: the floor moved under the life bars' row.
  EXPECT_TRUE(Box(Shot("pad_walked"), 32, 100, 576, 300) != Box(Shot("floor_closed"), 32, 100, 576, 300));

  // The second run keeps them: the title's window shows them, and the store still holds them.
  ASSERT_EQ(RunProgram(SecondRun()), 0) << programErrors;
  EXPECT_EQ(FaultReports(programErrors), "");
  EXPECT_EQ(Store(), first);
  // The title's window by the pointer: the pad's layouts on page 2, the third chosen, then the
  // cancel, which keeps the stored layout.
  for (const char* name : {"again_title_window", "again_title_layouts", "again_title_layout_chosen"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Stored(name));
  }
  // F1 with effects off: the bars go at once; after the frame's 17 the item menu opens, and with
  // effects off it stands whole in its first frame (the border between its panels).
  std::vector<bool> away, menu;
  const test::RgbPicture before = Shot("again_f1_0");
  for (int k = 0; k < kFrameCaptures; ++k) {
    const test::RgbPicture p = Shot("again_f1_" + std::to_string(k));
    away.push_back(LifeBars(p) != LifeBars(before));
    menu.push_back(Box(p, 200, 352, 200, 8) != Box(before, 200, 352, 200, 8));
  }
  int from = 0;
  while (from < kFrameCaptures && !away[from]) ++from;
  int shown = from;
  while (shown < kFrameCaptures && !menu[shown]) ++shown;
  EXPECT_LE(from, 3);
  EXPECT_EQ(shown - from, 18);
  for (int k = shown; k < kFrameCaptures; ++k) EXPECT_TRUE(away[k] && menu[k]) << k;
  EXPECT_TRUE(Stored("again_ring"));
  // The mouse neither draws a pointer nor opens the ring.
  const test::RgbPicture still = Shot("again_before_mouse"), after = Shot("again_after_mouse");
  EXPECT_TRUE(Box(after, 108, 388, 24, 24) == Box(still, 108, 388, 24, 24));
  EXPECT_TRUE(Box(after, 188, 108, 24, 24) == Box(still, 188, 108, 24, 24));
  EXPECT_TRUE(Box(after, 280, 200, 80, 80) == Box(still, 280, 200, 80, 80));
}

// A store whose ten values all lie outside their choices: the program starts with the defaults,
// reports each value once, keeps the file as it was, and the keyboard opens the new-game window.
TEST_F(SettingsProgram, AStoreWithEveryValueOutsideItsChoicesStartsWithTheDefaultsAndTheKeysWork) {
  const std::string store =
      "MessageWait=200\nKeyWait=3\nEffectSkip=2\nFrameSkip=9\nKeyConfig=7\nPadConfig=255\nVoiceSwitch=5\n"
      "MusicSwitch=2\nEndingFlag=4\nKeyMode=0\n";
  folder.Write("program-config/SoftWare_VRX_KT.txt", store);
  ASSERT_EQ(RunProgram("at 100 key 1c down\nat 2300 key 1c up\nat 3400 key d0 down\nat 3450 key d0 up\n"
                       "at 3600 key 1c down\nat 3650 key 1c up\nat 4000 capture window.png\nat 4100 close\n"),
            0)
      << programErrors;
  const std::string reports = FaultReports(programErrors);
  for (const char* setting : {"MessageWait=200 is not one of its choices: 1 used",
                              "KeyWait=3 is not one of its choices: 1 used",
                              "EffectSkip=2 is not one of its choices: 0 used",
                              "FrameSkip=9 is not one of its choices: 0 used",
                              "KeyConfig=7 is not one of its choices: 0 used",
                              "PadConfig=255 is not one of its choices: 0 used",
                              "VoiceSwitch=5 is not one of its choices: 1 used",
                              "MusicSwitch=2 is not one of its choices: 1 used",
                              "EndingFlag=4 is not one of its choices: 0 used",
                              "KeyMode=0 is not one of its choices: 3 used"}) {
    const std::string line = "kestrel: settings file " + Game("program-config/SoftWare_VRX_KT.txt").string() + ": " + setting + "\n";
    EXPECT_NE(reports.find(line), std::string::npos) << line << reports;
  }
  EXPECT_EQ(std::count(reports.begin(), reports.end(), '\n'), 10) << reports;
  EXPECT_EQ(Store(), store);
  EXPECT_TRUE(test::MatchesStoredPicture(Shot("window"), std::string(KT_SOURCE_DIR) + "/tests/e2e/title_keys_new_game.png",
                                         kBuild + "/settings_program_defaults_window_actual.png"));
}

}  // namespace
}  // namespace kt
