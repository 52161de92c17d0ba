// The sample's stage slots 4-8, each loaded from the title's load window (down onto its line,
// decide): the game comes up on the slot's map and cell, facing its way, in its chapter, with its
// party, money and coins; a capture of the loaded field is compared with a stored picture. Then a
// few seconds of input play on from there to what the stage stands before: the item shop, the
// way down into dungeon 0, a walk through the town, slot machine 0, the ending's question.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/coins_race.h"
#include "frontend/facility.h"
#include "frontend/slot_machine.h"
#include "game/characters.h"
#include "game/choice.h"
#include "game/event_glue.h"
#include "game/event_ops.h"
#include "game/game_mode.h"
#include "game/items.h"
#include "game/message.h"
#include "game/party.h"
#include "game/save.h"
#include "game/script_vm.h"
#include "game/transitions.h"
#include "maps/dungeon_generator.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "platform/headless/headless.h"
#include "tests/e2e/road_cells.h"
#include "tests/e2e/sample_game.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

using road::Cell;
using road::Leader;
using road::LeaderCell;

struct StageCase {
  const char* name;
  int slot;
  int map;
  Cell cell;
  int direction;
  uint32_t chapter;
  std::vector<uint32_t> roster;  // the used roster slots' characters in order
  int walkers;
  uint32_t gold, coins;
  int weapon;  // the leader's
  // The input after the load (script lines, times from the load's decide) and what it reaches.
  const char* after;
  std::function<bool()> reached;
  bool endsOnField = true;  // backed out to the field by the close
};

bool FieldIdle() {
  return GetGameMode() == 4 && EventScript.state == kScriptIdle && FieldFade.r == 128 && !Facility.active &&
         !SlotMachine.active;
}

// The title's menu down onto its load item, its window, the pointer off its lines, down onto the
// slot's line, decide; the pointer moved aside again once the field is up; the loaded field
// captured; the stage's input moved on to the decide's time; the close.
constexpr int kDecideMs = 5400;
std::string LoadScript(const StageCase& c) {
  std::string s =
      "at 100 key 1c down\nat 2300 key 1c up\n"
      "at 3400 key d0 down\nat 3450 key d0 up\nat 3600 key d0 down\nat 3650 key d0 up\n"
      "at 3800 key 1c down\nat 3850 key 1c up\nat 4300 mouse 630 470\n";
  for (int k = 0; k <= c.slot; ++k) {  // the window opens on no line: the first step is onto slot 0
    const int at = 4400 + 100 * k;
    s += "at " + std::to_string(at) + " key d0 down\nat " + std::to_string(at + 50) + " key d0 up\n";
  }
  s += "at " + std::to_string(kDecideMs) + " key 1c down\nat " + std::to_string(kDecideMs + 50) + " key 1c up\n";
  s += "at " + std::to_string(kDecideMs + 600) + " mouse 630 470\n";
  s += "at " + std::to_string(kDecideMs + 2500) + " capture loaded.png\n";
  std::istringstream after(c.after);
  std::string line;
  while (std::getline(after, line)) {
    const size_t end = line.find(' ', 3);
    s += "at " + std::to_string(kDecideMs + std::stoi(line.substr(3, end - 3))) + line.substr(end) + "\n";
  }
  s += "at " + std::to_string(kDecideMs + 9000) + " close\n";
  return s;
}

// What the frames showed: the field after the load once it has stood idle for 30 frames, and
// whether the stage's goal came after it. Plain data: the child process writes it.
struct Loaded {
  int exit = -1;
  bool seen = false;
  int idle = 0;
  int map = -1;
  Cell cell;
  int direction = -1;
  uint32_t chapter = 0, gold = 0, coins = 0;
  int members = 0;
  uint32_t roster[kRosterSlots] = {};
  int walkers = 0, weapon = -2;
  bool reached = false, endsIdle = false;
};

void PrintTo(const StageCase& c, std::ostream* out) { *out << c.name << " (slot " << c.slot << ")"; }

class StageSlots : public SampleGame, public ::testing::WithParamInterface<StageCase> {
 protected:
  // The load and the stage's input, watched frame by frame.
  void PlayStage(Loaded* loaded) {
    const StageCase& c = GetParam();
    int frames = platform::headless::PresentedFrames();
    log.onStep = [&](const std::string&) {
      if (platform::headless::PresentedFrames() == frames) return;
      frames = platform::headless::PresentedFrames();
      loaded->idle = FieldIdle() && !MessageWindow.visible ? loaded->idle + 1 : 0;
      if (!loaded->seen && loaded->idle >= 30) {
        loaded->seen = true;
        loaded->map = CurrentEventMap;
        loaded->cell = LeaderCell();
        loaded->direction = Leader().direction;
        loaded->chapter = ScenarioVars[0];
        loaded->gold = Gold;
        loaded->coins = Coins;
        for (const RosterSlot& r : Roster)
          if (r.used) loaded->roster[loaded->members++] = r.character;
        for (const FieldPartySlot& f : FieldParty) loaded->walkers += f.active ? 1 : 0;
        loaded->weapon = Leader().equipment[kWeaponSlot];
      }
      if (loaded->seen && !loaded->reached) loaded->reached = c.reached();
      loaded->endsIdle = FieldIdle() && !MessageWindow.visible && GetGameMode() == 4;
    };
    fs::create_directories(Game("captures"));
    platform::headless::SetCaptureDir(Game("captures").string());
    loaded->exit = Play(LoadScript(c));
    log.onStep = nullptr;
  }
};

// Each stage in a child process of its own, as a fresh program: a game that ended in a shop or
// a dungeon leaves state behind in this one.
TEST_P(StageSlots, LoadFromTheTitleOntoTheirStageAndPlayOn) {
  const StageCase& c = GetParam();
  ASSERT_EQ(fs::file_size(Game("tpdata0" + std::to_string(c.slot) + ".kts")), kSaveFileSize);
  void* shared = ::mmap(nullptr, sizeof(Loaded), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  Loaded* watched = new (shared) Loaded;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PlayStage(watched);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  const Loaded loaded = *watched;
  ::munmap(shared, sizeof(Loaded));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with " << status;

  EXPECT_EQ(loaded.exit, 0);
  ASSERT_TRUE(loaded.seen) << "no field after the load";
  EXPECT_EQ(loaded.map, c.map);
  EXPECT_EQ(loaded.cell, c.cell);
  EXPECT_EQ(loaded.direction, c.direction);
  EXPECT_EQ(loaded.chapter, c.chapter);
  EXPECT_EQ(std::vector<uint32_t>(loaded.roster, loaded.roster + loaded.members), c.roster);
  EXPECT_EQ(loaded.walkers, c.walkers);
  EXPECT_EQ(loaded.gold, c.gold);
  EXPECT_EQ(loaded.coins, c.coins);
  EXPECT_EQ(loaded.weapon, c.weapon);
  EXPECT_TRUE(loaded.reached) << "the stage's input did not reach its goal";
  if (c.endsOnField) EXPECT_TRUE(loaded.endsIdle) << "the field is not at rest at the close";

  test::RgbPicture shot;
  ASSERT_TRUE(test::ReadPng(Game("captures/loaded.png").string(), &shot));
  const std::string name = "stage_slot_" + std::to_string(c.slot);
  EXPECT_TRUE(test::MatchesStoredPicture(shot, std::string(KT_SOURCE_DIR) + "/tests/e2e/" + name + ".png",
                                         (fs::path(kBuild) / (name + "_actual.png")).string()));
}

constexpr int kWoodenSword = 170, kMace = 260;

const StageCase kStages[] = {
    // below the item shop's counter: up against it, Enter opens the shop, Escape leaves it
    {"BeforeTheShops", 4, 70, {36, 50}, 4, 1, {0}, 1, 300, 0, kWoodenSword,
     "at 3000 key c8 down\nat 6000 key c8 up\nat 6300 key 1c down\nat 6350 key 1c up\n"
     "at 7500 key 1 down\nat 7550 key 1 up\nat 8000 key 1 down\nat 8050 key 1 up\n",
     [] { return Facility.active && Facility.type == 0; }},
    // map 1 north of the way down: down into it, dungeon 0's first floor with characters 1 and 2
    {"OnTheWayToTheDungeon", 5, 1, {44, 38}, 0, 1, {0}, 1, 15, 0, kMace, "at 3000 key d0 down\nat 6000 key d0 up\n",
     [] { return GetGameMode() == 7 && FloorState.dungeon == 0 && FloorState.floor == 1 && ScenarioVars[132] == 1; },
     false},
    // map 63 at the lower exit's arrival, the second chapter's line not told again: left along
    // the row
    {"BackInTownInTheSecondChapter", 6, 63, {64, 48}, 0, 2, {0, 1, 2}, 2, 75, 0, kMace,
     "at 3000 key cb down\nat 4500 key cb up\n",
     [] { return FieldIdle() && Leader().x < 64 && !MessageWindow.visible; }},
    // below slot machine 0 with five coins: Enter starts it, Escape leaves it
    {"AtTheCasino", 7, 70, {48, 36}, 4, 2, {0, 1, 2}, 2, 25, 5, kMace,
     "at 3000 key 1c down\nat 3050 key 1c up\nat 7000 key 1 down\nat 7050 key 1 up\nat 7500 key 1 down\nat 7550 key 1 up\n",
     [] { return SlotMachine.active != 0; }},
    // in the walled yard a step west of its east end: right, the ending's question; its second
    // box leaves the story as it is
    {"BeforeTheLastEvent", 8, 63, {54, 60}, 6, 2, {0, 1, 2}, 2, 25, 4, kMace,
     "at 3000 key cd down\nat 3600 key cd up\nat 5000 key d0 down\nat 5050 key d0 up\nat 5300 key d0 down\nat 5350 key d0 up\n"
     "at 5600 key 1c down\nat 5650 key 1c up\n",
     [] { return ChoiceBoxes.opened && EventScript.state != kScriptIdle; }},
};

INSTANTIATE_TEST_SUITE_P(Sample, StageSlots, ::testing::ValuesIn(kStages),
                         [](const ::testing::TestParamInfo<StageCase>& info) { return std::string(info.param.name); });

// Each stage slot's header is the one the game writes for the state the slot holds: loaded, then
// the running game's header built again.
TEST_F(SampleGame, TheStageSlotsHeadersAreTheGamesOwnForTheirState) {
  ASSERT_EQ(LoadCharacterTables(), 1);
  ReadSaveHeaders();
  for (int s = 4; s <= 8; ++s) {
    SCOPED_TRACE(s);
    const SaveHeader listed = SaveHeaderTable[s];
    ASSERT_EQ(listed.used, 2);
    ASSERT_EQ(LoadGame(s), 1);
    CurrentEventMap = static_cast<int32_t>(TransitionRequest.number);  // as the field's map change sets it
    BuildSaveHeader();
    const SaveHeader& rebuilt = SaveHeaderTable[kLiveHeader];
    EXPECT_EQ(listed.chapter, rebuilt.chapter);
    EXPECT_EQ(listed.progress, rebuilt.progress);
    EXPECT_EQ(listed.map, rebuilt.map);
    EXPECT_EQ(listed.playTime, rebuilt.playTime);
    for (int r = 0; r < kRosterSlots; ++r) {
      SCOPED_TRACE(r);
      EXPECT_EQ(listed.characters[r], rebuilt.characters[r]);
      if (listed.characters[r] == 0xFF) continue;
      EXPECT_EQ(listed.levels[r], rebuilt.levels[r]);
      EXPECT_EQ(listed.hp[r], rebuilt.hp[r]);
      EXPECT_EQ(listed.maxHp[r], rebuilt.maxHp[r]);
      EXPECT_EQ(listed.sp[r], rebuilt.sp[r]);
      EXPECT_EQ(listed.maxSp[r], rebuilt.maxSp[r]);
    }
  }
}

// The sample's slots: 0-2 and the stages' 4-8 whole, 3 left to the save point.
TEST_F(SampleGame, TheSampleHoldsSlotsZeroToTwoAndFourToEightButNotThree) {
  for (int s = 0; s < kSaveSlotCount; ++s) {
    const fs::path slot = Game("tpdata0" + std::to_string(s) + ".kts");
    if (s == 3) {
      EXPECT_FALSE(fs::exists(slot));
      continue;
    }
    ASSERT_TRUE(fs::exists(slot)) << s;
    EXPECT_EQ(fs::file_size(slot), kSaveFileSize) << s;
  }
}

}  // namespace
}  // namespace kt
