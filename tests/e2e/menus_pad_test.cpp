// The cast and item menus by the pad in the built program, with a settings folder whose store
// holds KeyMode 1: the menus slot loaded by button 1 and the stick, map 63 south onto the world
// map, place 5 (three steps down) and map 1's trigger into dungeon 0. On floor 1 the leader's
// turn: button 6 (the ring), the stick up and button 1 (the action ring), left and button 1 (the
// spell list), three lines down onto the revival, button 1: the revive choice, four slots right
// onto the fallen reserve, button 1. The second member's turn: the ring's item slot (right), the
// use command, nine rows down onto the return item, button 1 and yes: map 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/menus_slot_script.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

// The tactical tick comes every 31 ms: a push that long is one line of a cast list.
constexpr int kOneTick = 31;

struct PadLines : test::ScriptLines {
  void Button(int ms, int n, int hold = 50) {
    At(ms, "joy button " + std::to_string(n) + " down");
    At(ms + hold, "joy button " + std::to_string(n) + " up");
  }
  void Stick(int ms, const char* axis, int value, int hold = 50) {
    At(ms, std::string("joy ") + axis + " " + std::to_string(value));
    At(ms + hold, std::string("joy ") + axis + " 0");
  }
  // A ring's slot: the stick held toward it, button 1 with it.
  void RingSlot(int ms, const char* axis, int value) {
    At(ms, std::string("joy ") + axis + " " + std::to_string(value));
    Button(ms + 300, 1, 100);
    At(ms + 400, std::string("joy ") + axis + " 0");
  }
};

std::string PadScript() {
  PadLines s;
  // The title's load window on slot 1, as the keyboard's run.
  s.Button(100, 1, 2200);
  s.Stick(3400, "y", 1000);
  s.Stick(3600, "y", 1000);
  s.Button(3800, 1);
  s.Stick(4200, "y", 1000);
  s.Stick(4350, "y", 1000);
  s.Button(4700, 1);
  s.At(6000, "mouse 630 470");
  // South, place 5, map 1's trigger.
  s.Stick(6500, "y", 1000, 800);
  for (int at : {8000, 8200, 8400}) s.Stick(at, "y", 1000);
  s.Capture(8550, "world");
  s.Button(8600, 1, 66);
  s.Stick(10421, "x", 1000, 136);
  s.Stick(10591, "y", -1000, 479);
  // The leader: the revival on the fallen reserve.
  s.Button(12000, 6);
  s.RingSlot(12500, "y", -1000);
  s.RingSlot(13700, "x", -1000);
  for (int at : {15000, 15200, 15400}) s.Stick(at, "y", 1000, kOneTick);
  s.Capture(15700, "spells");
  s.Button(15800, 1);
  for (int at : {16500, 16700, 16900, 17100}) s.Stick(at, "x", 1000);
  s.Capture(17400, "revive");
  s.Button(17500, 1);
  s.Capture(24000, "revived");
  // The second member: the return item.
  s.Button(24500, 6);
  s.RingSlot(25000, "x", 1000);
  s.Button(26700, 1);
  for (int n = 0; n < 9; ++n) s.Stick(27300 + 200 * n, "y", 1000);
  s.Button(29200, 1);
  s.Capture(29800, "prompt");
  s.Button(29900, 1);
  s.Capture(34700, "map1");
  s.At(34800, "close");
  return s.text;
}

TEST_F(SampleGame, ThePadRevivesTheFallenReserveFromTheSpellListAndReturnsByTheBag) {
  folder.Write("program-config/SoftWare_VRX_KT.txt",
               std::string("MessageWait=1\nKeyWait=1\nEffectSkip=0\nFrameSkip=0\nKeyConfig=0\nPadConfig=0\n"
                           "VoiceSwitch=1\nMusicSwitch=1\nKeyMode=1\nEndingFlag=0\n"));
  ASSERT_EQ(RunProgram(PadScript()), 0) << programErrors;
  EXPECT_EQ(FaultReports(programErrors), "");
  for (const char* name : {"world", "spells", "revive", "revived", "prompt", "map1"}) {
    SCOPED_TRACE(name);
    test::RgbPicture shot;
    ASSERT_TRUE(test::ReadPng(Game(std::string("captures/") + name + ".png").string(), &shot));
    EXPECT_TRUE(test::MatchesStoredPicture(shot, std::string(KT_SOURCE_DIR) + "/tests/e2e/menus_pad_" + name + ".png",
                                           Game(std::string(name) + "-drawn.png").string()));
  }
  // The store keeps the pad's mode.
  const std::vector<uint8_t> store = folder.Read("program-config/SoftWare_VRX_KT.txt");
  EXPECT_NE(std::string(store.begin(), store.end()).find("KeyMode=1\n"), std::string::npos);
}

}  // namespace
}  // namespace kt
