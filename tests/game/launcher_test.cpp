/*
 * Drives the debug launch dialog as a user would, through simulated input, and checks what
 * pressing Go leaves behind. A test plants an optional kt00.dbg, opens the dialog, changes
 * controls and presses Go; the file is read on opening and rewritten by Go, so it has to be
 * planted before the one and inspected after the other. Simulated input is only queued, which is
 * why the helpers pump events after each action. The start value decides the outcome: 0 gives game
 * mode 6, 1 gives 3, 2 gives 5 and 3 gives 1, with a transition kind equal to the start value.
 * Party, walkers, scenario variables and the battle switch are shared globals, so the fixture
 * resets them before each test.
 */
#include "battle/tactical_frame.h"
#include "game/launcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/characters.h"
#include "game/ev_game_commands.h"
#include "game/event_glue.h"
#include "game/event_ops.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "game/script_vm.h"
#include "game/transitions.h"
#include "maps/dungeon_view.h"
#include "maps/world_map.h"
#include "platform/dialog.h"
#include "platform/headless/headless.h"
#include "platform/window.h"
#include "tests/game/character_fixture.h"
#include "tests/support/script_asm.h"

namespace kt {
namespace {

using platform::headless::UserChangesControl;
using platform::headless::UserPressesButton;

// The 112 bytes of the defaults: the event map, chapter 1, character 0 at level 1 in the party
// and walking, every level 1.
DebugLaunchSettings Defaults() {
  DebugLaunchSettings s = {};
  s.start = 1;
  s.chapter = 1;
  for (auto& p : s.party) p.level = 1;
  s.party[0].inParty = 1;
  s.walkers[0] = 0;
  // Empty walker slots hold -1, because the zero left by the initializer would name character 0.
  s.walkers[1] = s.walkers[2] = -1;
  return s;
}

// Copies the settings as raw memory, so a comparison with the file covers every byte of the layout
// and not just the fields a test thinks of.
std::vector<uint8_t> Bytes(const DebugLaunchSettings& s) {
  std::vector<uint8_t> b(sizeof s);
  std::memcpy(b.data(), &s, sizeof s);
  return b;
}

class Launcher : public test::CharacterTest {
 protected:
  // Puts the globals into a known state after the base fixture is ready. Game mode 13 is none of
  // the modes a launch ends in, so a later mode check proves that Go changed it. Cleared scenario
  // variables let a test show which ones a launch leaves at 0.
  void SetUp() override {
    CharacterTest::SetUp();
    Load();
    DebugDialog = nullptr;
    ScriptedBattlesOn = 1;
    ClearScenarioVars();
    TransitionRequest = {};
    SetDungeonEntryMode(0);
    SetWorldMapPlace(0);
    SetGameMode(13);
    platform::ShowSystemCursor(false);  // as the program's start leaves it
  }
  // A test that fails before Go leaves its dialog open; it is destroyed here, ahead of the base
  // teardown, so that it cannot leak into the next test.
  void TearDown() override {
    if (DebugDialog) platform::DestroyDialogWindow(DebugDialog);
    CharacterTest::TearDown();
  }

  // The message loop's handling of what is queued.
  void Pump() {
    platform::Event e;
    while (platform::PeekEvent(&e)) {
      platform::GetEvent(&e);
      // The dialog gets first refusal of each event, and the rest are dispatched normally.
      // DebugDialog is tested again for every event because handling one, such as the Go press,
      // can close the dialog while others are still queued.
      if (!(DebugDialog && platform::DialogTakesEvent(DebugDialog, e))) platform::DispatchEvent(e);
    }
  }
  void Open() {
    OpenDebugDialog();
    ASSERT_NE(DebugDialog, nullptr);
  }
  // The ASSERT ends only this helper, not the calling test; printing the id tells which control
  // refused the change.
  void Set(int id, int32_t value) {
    ASSERT_TRUE(UserChangesControl(id, value)) << id;
    Pump();
  }
  void Go() {
    ASSERT_TRUE(UserPressesButton(kDebugGo));
    Pump();
  }
  // A control as the launcher holds it, checked against what the dialog shows.
  int32_t Shown(int id) {
    const DebugControl* c = FindDebugControl(id);
    EXPECT_NE(c, nullptr) << id;
    // -999 is a value no test expects, so a missing control also fails the caller's comparison
    // instead of crashing on a null pointer.
    if (!c) return -999;
    int32_t value = 0;
    bool enabled = false;
    if (DebugDialog && platform::DialogControlState(id, &value, &enabled)) {
      EXPECT_EQ(value, c->value) << id;
      EXPECT_EQ(enabled, c->enabled) << id;
    }
    return c->value;
  }
  // An unknown id also gives false, so a false result alone does not prove that the control
  // exists.
  bool Enabled(int id) {
    const DebugControl* c = FindDebugControl(id);
    return c && c->enabled;
  }
  std::vector<int> Roster() {
    std::vector<int> v;
    // The kt:: prefix is needed because this method's own name hides the global array.
    for (const RosterSlot& r : kt::Roster)
      if (r.used) v.push_back(static_cast<int>(r.character));
    return v;
  }
  std::vector<int> Walkers() {
    std::vector<int> v;
    for (const FieldPartySlot& f : FieldParty)
      if (f.active) v.push_back(static_cast<int>(f.character));
    return v;
  }
  DebugLaunchSettings Written() {
    DebugLaunchSettings s = {};
    std::vector<uint8_t> b = folder.Read("kt00.dbg");
    EXPECT_EQ(b.size(), sizeof s);
    // Copied only when the size matches, since a shorter file would be read past its end. On a
    // mismatch the caller gets zeroed settings along with the failed check.
    if (b.size() == sizeof s) std::memcpy(&s, b.data(), sizeof s);
    return s;
  }
};

TEST_F(Launcher, WithoutAFileTheDefaultsStartTheEventMapWithCharacterZero) {
  Open();
  EXPECT_EQ(platform::headless::CursorShowCount(), 0);  // shown while the dialog exists
  std::string caption;
  int x = -1, y = -1;
  ASSERT_TRUE(platform::headless::OpenDialogPlace(&caption, &x, &y));
  EXPECT_EQ(caption, reinterpret_cast<const char*>(u8"대화"));
  EXPECT_EQ(x, 640);
  EXPECT_EQ(y, 0);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(Shown(kDebugStartRadio + r), r == 1) << r;
  EXPECT_TRUE(Enabled(kDebugStartRadio + 2));
  EXPECT_EQ(Shown(kDebugChapterEdit), 1);
  for (int id : {kDebugProgressEdit, kDebugMapEdit, kDebugDepthEdit, kDebugXEdit, kDebugYEdit,
                 kDebugBattleCutBox, kDebugShortcutBox})
    EXPECT_EQ(Shown(id), 0) << id;
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(Shown(DebugPartyBox(c)), c == 0) << c;
    EXPECT_EQ(Shown(DebugLevelEdit(c)), 1) << c;
    EXPECT_EQ(Shown(DebugWalkerBox(c)), c == 0) << c;
  }
  // A marker value: an event map start must leave aux2 alone, so 7 has to survive Go.
  TransitionRequest.aux2 = 7;

  Go();
  EXPECT_EQ(DebugDialog, nullptr);
  EXPECT_EQ(platform::OpenDialogHandle(), nullptr);
  EXPECT_EQ(platform::headless::CursorShowCount(), -1);
  EXPECT_EQ(GetGameMode(), 3u);
  EXPECT_EQ(TransitionRequest.kind, 1u);
  EXPECT_EQ(TransitionRequest.number, 0u);
  EXPECT_EQ(TransitionRequest.x, 0u);
  EXPECT_EQ(TransitionRequest.y, 0u);
  EXPECT_EQ(TransitionRequest.aux2, 7u);  // left as it was
  EXPECT_EQ(Roster(), std::vector<int>{0});
  EXPECT_EQ(Walkers(), std::vector<int>{0});
  EXPECT_EQ(CharacterTable[0].stats.level, 1);
  EXPECT_EQ(ScenarioVars[0], 1u);
  EXPECT_EQ(ScenarioVars[1], 0u);
  for (int v = 50; v <= 79; ++v) EXPECT_EQ(ScenarioVars[v], 1u) << v;
  // Variables 49 and 80 lie just outside the range 50 to 79 that was set to 1, so these two checks
  // catch a loop that runs one too far at either end.
  EXPECT_EQ(ScenarioVars[49], 0u);
  EXPECT_EQ(ScenarioVars[80], 0u);
  EXPECT_EQ(ScenarioVars[113], 3u);
  EXPECT_EQ(ScriptedBattlesOn, 1u);
  EXPECT_EQ(folder.Read("kt00.dbg"), Bytes(Defaults()));
}

TEST_F(Launcher, OnlyTheFirstThreeWalkerBoxesInCharacterOrderWalk) {
  Open();
  Set(DebugWalkerBox(0), 0);
  // Ticked out of order on purpose. Walkers are taken by character number, not by click order, so
  // 1, 2 and 4 fill the three slots while 5 and 6 are dropped, though both still join the party.
  for (int c : {6, 4, 5, 2, 1}) Set(DebugWalkerBox(c), 1);
  for (int c : {1, 2, 4, 5, 6}) Set(DebugPartyBox(c), 1);
  Set(DebugLevelEdit(4), 30);
  Go();
  EXPECT_EQ(Roster(), (std::vector<int>{0, 1, 2, 4, 5, 6}));
  EXPECT_EQ(Walkers(), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(CharacterTable[4].stats.level, 30);
  const std::vector<uint8_t> file = folder.Read("kt00.dbg");
  ASSERT_EQ(file.size(), 112u);
  const int32_t want[3] = {1, 2, 4};
  for (int k = 0; k < 3; ++k) {
    int32_t w = 0;
    // Reads the walkers at fixed offsets 92, 96 and 100 rather than through the struct, so a
    // change in the file's layout fails here even if the struct changes with it.
    std::memcpy(&w, file.data() + 92 + 4 * k, 4);
    EXPECT_EQ(w, want[k]) << "offset " << 92 + 4 * k;
  }
}

TEST_F(Launcher, AFileThatSaysWorldMapKeepsItSelectedButDisabledAndStartsItWithoutAParty) {
  struct Case {
    int32_t place, placeAfter;
  } const cases[] = {{5, 5}, {29, 29}, {30, 0}, {-1, 0}};  // places outside the map are refused
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    DebugLaunchSettings s = Defaults();
    s.start = 2;
    s.map = c.place;
    folder.Write("kt00.dbg", Bytes(s));
    // Both resets matter from the second case on. Without them place 30 would be judged against
    // the 29 left by the case before, and the mode would already be 5.
    SetWorldMapPlace(0);
    SetGameMode(13);
    Open();
    EXPECT_EQ(Shown(kDebugStartRadio + 2), 1);
    EXPECT_FALSE(Enabled(kDebugStartRadio + 2));
    EXPECT_EQ(Shown(kDebugStartRadio + 1), 0);
    // a disabled radio takes no click
    EXPECT_FALSE(UserChangesControl(kDebugStartRadio + 2, 1));
    Go();
    EXPECT_EQ(GetGameMode(), 5u);
    EXPECT_EQ(TransitionRequest.kind, 2u);
    EXPECT_EQ(WorldMapState.place, c.placeAfter);
    EXPECT_TRUE(Roster().empty());
    EXPECT_EQ(ScenarioVars[50], 0u);
    EXPECT_EQ(ScenarioVars[113], 0u);
  }
}

// Checks the switch by its effect as well as its value: a script whose first command is a map
// battle has to get past it without starting one.
TEST_F(Launcher, BattleCutMakesAScriptedMapBattleFinishAtOnce) {
  Open();
  Set(kDebugBattleCutBox, 1);
  Go();
  EXPECT_EQ(ScriptedBattlesOn, 0u);
  EXPECT_EQ(Written().battleCut, 1u);

  test::ScriptAsm a;
  a.Block(0).Ev("MapBattle").Inc(0).End();
  a.Write(folder, "SCR/t.scr");
  ASSERT_EQ(LoadScript("SCR\\t.scr", &EventScript), 1);
  ASSERT_EQ(StartScriptBlock(&EventScript, 0), 1);
  // A fixed number of runs, so a battle command that never finished could not hang the test.
  for (int f = 0; f < 4; ++f) RunScript(&EventScript);
  EXPECT_EQ(EventScript.pc, 1u);
  EXPECT_EQ(EventBattleFlag, 0u);  // no battle began
  FreeScript(&EventScript);

  // untouched the next time: scripted battles on again
  Open();
  // The first Go saved battleCut as 1, so the box comes back ticked and must be cleared. Go has to
  // write the switch both ways, not just turn it off.
  Set(kDebugBattleCutBox, 0);
  Go();
  EXPECT_EQ(ScriptedBattlesOn, 1u);
}

// The map edit becomes the transition's number and the depth edit its aux1, here 0 and 2. The
// shortcut box turns the dungeon entry mode from the fixture's 0 to 1.
TEST_F(Launcher, ADungeonStartEntersTheTacticalModeForTheChosenFloor) {
  Open();
  Set(kDebugStartRadio, 1);
  EXPECT_EQ(Shown(kDebugStartRadio + 1), 0);  // the radios are one group
  Set(kDebugMapEdit, 0);
  Set(kDebugDepthEdit, 2);
  Set(kDebugShortcutBox, 1);
  Set(DebugPartyBox(3), 1);
  Set(DebugLevelEdit(3), 12);
  Set(DebugWalkerBox(3), 1);
  TransitionRequest.aux2 = 5;
  Go();
  EXPECT_EQ(GetGameMode(), 6u);
  EXPECT_EQ(TransitionRequest.kind, 0u);
  EXPECT_EQ(TransitionRequest.number, 0u);
  EXPECT_EQ(TransitionRequest.aux1, 2u);
  EXPECT_EQ(TransitionRequest.aux2, 5u);
  EXPECT_EQ(GetDungeonEntryMode(), 1u);
  EXPECT_EQ(Roster(), (std::vector<int>{0, 3}));
  EXPECT_EQ(Walkers(), (std::vector<int>{0, 3}));
  EXPECT_EQ(CharacterTable[3].stats.level, 12);
  EXPECT_EQ(ScenarioVars[113], 3u);
  EXPECT_EQ(Written().start, 0u);
}

// Start 3 leaves the roster empty, yet the party, level and walker choices are still saved. The
// second opening must show them all again.
TEST_F(Launcher, TheFileKeepsTheChoicesForTheNextStart) {
  Open();
  EXPECT_TRUE(Enabled(kDebugStartRadio + 2));
  Set(kDebugStartRadio + 3, 1);
  Set(kDebugChapterEdit, 4);
  Set(kDebugProgressEdit, -2);
  Set(kDebugMapEdit, 63);
  Set(kDebugXEdit, 40);
  Set(kDebugYEdit, 52);
  Set(DebugPartyBox(7), 1);
  Set(DebugLevelEdit(7), 77);
  Set(DebugWalkerBox(7), 1);
  Set(kDebugShortcutBox, 1);
  Go();
  EXPECT_EQ(GetGameMode(), 1u);
  EXPECT_EQ(TransitionRequest.kind, 3u);
  EXPECT_TRUE(Roster().empty());
  // Scenario variables are unsigned, so the negative progress is cast back before it is compared.
  EXPECT_EQ(static_cast<int32_t>(ScenarioVars[1]), -2);
  DebugLaunchSettings want = Defaults();
  want.start = 3;
  want.chapter = 4;
  want.progress = -2;
  want.map = 63;
  want.x = 40;
  want.y = 52;
  want.party[7] = {1, 77};
  // Character 0's box is still ticked and takes slot 0, which puts character 7 in slot 1.
  want.walkers[1] = 7;
  want.dungeonShortcut = 1;
  EXPECT_EQ(folder.Read("kt00.dbg"), Bytes(want));

  Open();
  // Once a file has been read the world map radio is disabled, even though this file selects start
  // 3.
  EXPECT_FALSE(Enabled(kDebugStartRadio + 2));
  for (int r = 0; r < 4; ++r) EXPECT_EQ(Shown(kDebugStartRadio + r), r == 3) << r;
  EXPECT_EQ(Shown(kDebugChapterEdit), 4);
  EXPECT_EQ(Shown(kDebugProgressEdit), -2);
  EXPECT_EQ(Shown(kDebugMapEdit), 63);
  EXPECT_EQ(Shown(kDebugXEdit), 40);
  EXPECT_EQ(Shown(kDebugYEdit), 52);
  EXPECT_EQ(Shown(DebugPartyBox(7)), 1);
  EXPECT_EQ(Shown(DebugLevelEdit(7)), 77);
  for (int c = 0; c < 8; ++c) EXPECT_EQ(Shown(DebugWalkerBox(c)), c == 0 || c == 7) << c;
  EXPECT_EQ(Shown(kDebugShortcutBox), 1);
  EXPECT_EQ(Shown(kDebugBattleCutBox), 0);
}

// A file of the wrong size is ignored as a whole, while a full-sized one is read and its bad
// values are handled one by one.
TEST_F(Launcher, DamagedFilesGiveDefaultsOrClampedValues) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    bool read;        // the world-map radio disabled
    int radio;        // the start selected
    std::vector<int> walkerBoxes;
    std::vector<int> roster, levels, walkers;
  };
  DebugLaunchSettings start9 = Defaults(), levels = Defaults(), walker12 = Defaults(), none = Defaults();
  start9.start = 9;
  levels.party[1] = {1, 0};
  // Out-of-range levels are clamped to 1 and 99 at launch: 0 becomes 1 and 200 becomes 99.
  levels.party[2] = {1, 200};
  levels.walkers[1] = 2;
  walker12.walkers[0] = 12;
  // Slot 0 holds 12 and slot 2 holds -7, which name no character and are skipped. The valid 0
  // between them still ticks its box and walks.
  walker12.walkers[1] = 0;
  walker12.walkers[2] = -7;
  // The box for 5 is shown ticked, but at launch a walker outside the party is left out. As 5
  // replaced character 0 in the slot, nobody walks.
  none.walkers[0] = 5;  // character 5 is not in the party
  std::vector<uint8_t> shortFile = Bytes(levels);
  // One byte short of 112. The contents come from the altered levels, so getting plain defaults
  // shows that no part of the file was used.
  shortFile.resize(111);
  const Case cases[] = {
      {"short", shortFile, false, 1, {0}, {0}, {1}, {0}},
      {"empty", {}, false, 1, {0}, {0}, {1}, {0}},
      {"start 9", Bytes(start9), true, 1, {0}, {0}, {1}, {0}},
      {"levels 0 and 200", Bytes(levels), true, 1, {0, 2}, {0, 1, 2}, {1, 1, 99}, {0, 2}},
      {"walker 12", Bytes(walker12), true, 1, {0}, {0}, {1}, {0}},
      {"walker not in the party", Bytes(none), true, 1, {5}, {0}, {1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the party and levels left by the previous case, which would otherwise mix into this
    // one's roster.
    test::ResetGameState();
    folder.Write("kt00.dbg", c.file);
    SetGameMode(13);
    Open();
    EXPECT_EQ(Enabled(kDebugStartRadio + 2), !c.read);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(Shown(kDebugStartRadio + r), r == c.radio) << r;
    std::vector<int> boxes;
    for (int w = 0; w < 8; ++w)
      if (Shown(DebugWalkerBox(w))) boxes.push_back(w);
    EXPECT_EQ(boxes, c.walkerBoxes);
    Go();
    EXPECT_EQ(GetGameMode(), 3u);
    EXPECT_EQ(Roster(), c.roster);
    for (size_t i = 0; i < c.roster.size() && i < c.levels.size(); ++i)
      EXPECT_EQ(CharacterTable[c.roster[i]].stats.level, c.levels[i]) << c.roster[i];
    EXPECT_EQ(Walkers(), c.walkers);
  }
}

// Closing the window is not a launch: the edited map number is not saved, the mode stays 13, and
// the controls and Go refuse input afterwards.
TEST_F(Launcher, ItsWindowsCloseEndsTheDialogAndTheGameWaits) {
  Open();
  Set(kDebugMapEdit, 9);
  platform::headless::UserClosesDialog();
  Pump();
  EXPECT_EQ(DebugDialog, nullptr);
  EXPECT_EQ(GetGameMode(), 13u);
  EXPECT_FALSE(folder.Exists("kt00.dbg"));
  EXPECT_TRUE(Roster().empty());
  EXPECT_FALSE(UserPressesButton(kDebugGo));
  EXPECT_FALSE(UserChangesControl(kDebugMapEdit, 1));
}

// Input-script lines work the open dialog; a line it would not take is reported and ignored.
TEST_F(Launcher, InputScriptLinesSetControlsAndPressGo) {
  std::string error;
  ASSERT_TRUE(platform::headless::ParseInputScript(
      "at 1 launcher 1005 12\n"  // no dialog yet: ignored
      "at 20 launcher 1005 -3\n"
      "at 21 launcher 1039 1\n"
      "at 22 launcher 9999 1\n"   // no such control
      "at 23 launcher 1040 1\n"   // no such control either
      "at 24 launcher 1041 2\n"   // a box takes 1 or 0
      "at 25 launcher 1003 7\n"
      "at 26 launcher go\n",
      &error))
      << error;
  Pump();  // runs the first line
  // Time stops short of 20, so the dialog is open before the second script line falls due. The
  // next advance of 20 then passes the last line, at 26.
  platform::headless::AdvanceTime(10);
  Pump();
  Open();
  platform::headless::AdvanceTime(20);
  Pump();
  EXPECT_EQ(DebugDialog, nullptr);
  const DebugLaunchSettings s = Written();
  // Control 1005 is the map edit, 1039 the battle cut box and 1003 the chapter edit. The shortcut
  // box, 1041, stays 0 because the value 2 was refused.
  EXPECT_EQ(s.map, -3);
  EXPECT_EQ(s.battleCut, 1u);
  EXPECT_EQ(s.dungeonShortcut, 0u);
  EXPECT_EQ(s.chapter, 7);
  EXPECT_EQ(GetGameMode(), 3u);

  // Malformed lines are rejected while parsing, unlike the well-formed ones above that are ignored
  // when they run. They cover missing, extra and non-numeric arguments, an unknown word, and a
  // number too large for 32 bits.
  for (const char* bad : {"at 5 launcher\n", "at 5 launcher 1005\n", "at 5 launcher x 1\n", "at 5 launcher 1005 y\n",
                          "at 5 launcher go 1\n", "at 5 launcher 1005 99999999999\n", "at 5 launcher stop\n"}) {
    EXPECT_FALSE(platform::headless::ParseInputScript(bad, &error)) << bad;
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace kt
