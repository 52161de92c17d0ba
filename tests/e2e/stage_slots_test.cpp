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
constexpr int kMenuMs = 3400, kDecideMs = kMenuMs + 2000;
std::string Press(int at, const char* key) {
  return "at " + std::to_string(at) + " key " + key + " down\nat " + std::to_string(at + 50) + " key " + key + " up\n";
}
// From the title's menu at `at` to the slot's decide 2000 ms later and the pointer aside.
std::string LoadLines(int at, int slot) {
  std::string s = Press(at, "d0") + Press(at + 200, "d0") + Press(at + 400, "1c") + "at " +
                  std::to_string(at + 900) + " mouse 630 470\n";
  // the window opens on no line: the first step is onto slot 0
  for (int k = 0; k <= slot; ++k) s += Press(at + 1000 + 100 * k, "d0");
  return s + Press(at + 2000, "1c") + "at " + std::to_string(at + 2600) + " mouse 630 470\n";
}
std::string LoadScript(const StageCase& c) {
  std::string s = "at 100 key 1c down\nat 2300 key 1c up\n" + LoadLines(kMenuMs, c.slot);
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

class StageGame : public SampleGame {
 protected:
  // The load and the stage's input, watched frame by frame.
  void PlayStage(const StageCase& c, Loaded* loaded) {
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

class StageSlots : public StageGame, public ::testing::WithParamInterface<StageCase> {};

// Runs `play` in a child process, which writes its findings into *out (plain data): the games
// it plays leave nothing behind in this one. False when the child did not end normally.
template <typename T>
bool PlayInChild(const std::function<void(T*)>& play, T* out) {
  void* shared = ::mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) return false;
  T* found = new (shared) T;
  const pid_t child = ::fork();
  if (child == 0) {
    play(found);
    ::_exit(0);
  }
  int status = 0;
  if (child > 0) ::waitpid(child, &status, 0);
  *out = *found;
  ::munmap(shared, sizeof(T));
  return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each stage in a child process of its own, as a fresh program: a game that ended in a dungeon
// may leave state behind in this one.
TEST_P(StageSlots, LoadFromTheTitleOntoTheirStageAndPlayOn) {
  const StageCase& c = GetParam();
  ASSERT_EQ(fs::file_size(Game("tpdata0" + std::to_string(c.slot) + ".kts")), kSaveFileSize);
  Loaded loaded;
  ASSERT_TRUE(PlayInChild<Loaded>([&](Loaded* watched) { PlayStage(c, watched); }, &loaded))
      << "the child did not end normally";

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
  if (c.endsOnField) { EXPECT_TRUE(loaded.endsIdle) << "the field is not at rest at the close"; }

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
    // in the walled yard a step west of its east end: right against the east wall, Enter, the
    // ending's question; its first box leaves the story as it is
    {"BeforeTheLastEvent", 8, 63, {54, 60}, 6, 2, {0, 1, 2}, 2, 25, 4, kMace,
     "at 3000 key cd down\nat 3600 key cd up\nat 4000 key 1c down\nat 4050 key 1c up\nat 5300 key d0 down\nat 5350 key d0 up\n"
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

// Slot 4 loaded, F4 and the prompt's first box back to the title, then map 1's slot loaded: the
// field fades in from the black the title was left in.
TEST_F(StageGame, AGameLoadedAfterTheTitlePromptFadesItsFieldIn) {
  constexpr int kSecondMenuMs = kDecideMs + 9400;
  const std::string script = "at 100 key 1c down\nat 2300 key 1c up\n" + LoadLines(kMenuMs, 4) +
                             "at " + std::to_string(kDecideMs + 5000) + " vk 73 down\nat " +
                             std::to_string(kDecideMs + 5050) + " vk 73 up\n" + Press(kDecideMs + 5600, "50") +
                             Press(kDecideMs + 5800, "1c") + LoadLines(kSecondMenuMs, 5) + "at " +
                             std::to_string(kSecondMenuMs + 8000) + " close\n";
  struct Seen {
    int exit = -1, map = -1, tint = -1;
    bool title = false, lit = false;
  } seen;
  ASSERT_TRUE(PlayInChild<Seen>(
      [&](Seen* out) {
        bool field = false;
        int idle = 0;
        log.onStep = [&](const std::string&) {
          field = field || GetGameMode() == 4;
          out->title = out->title || (field && GetGameMode() == 2);
          idle = out->title && CurrentEventMap == 1 && FieldIdle() ? idle + 1 : 0;
          out->lit = out->lit || idle >= 30;
        };
        out->exit = Play(script);
        log.onStep = nullptr;
        out->map = CurrentEventMap;
        out->tint = FieldFade.r;
      },
      &seen))
      << "the child did not end normally";
  EXPECT_EQ(seen.exit, 0);
  EXPECT_TRUE(seen.title) << "the prompt did not lead back to the title";
  EXPECT_EQ(seen.map, 1);
  EXPECT_TRUE(seen.lit) << "map 1 stayed at the field tint " << seen.tint;
}

// Games one after the other in one process, each begun as the next test begins: one closed
// inside the item shop, then a load of map 63's slot comes up there, and the shop opens again.
// In a child process: a game closed on the field leaves more behind, which a later test's
// pictures show.
TEST_F(StageGame, AGameClosedInsideAShopLeavesTheNextGamesItsOwnMapAndShop) {
  const StageCase next[2] = {kStages[4], kStages[0]};
  struct Games {
    Loaded inShop, loaded[2];
    bool shopOpenAtClose = false;
  } games;
  ASSERT_TRUE(PlayInChild<Games>(
      [&](Games* g) {
        StageCase inShop = kStages[0];
        inShop.after = "at 3000 key c8 down\nat 6000 key c8 up\nat 6300 key 1c down\nat 6350 key 1c up\n";
        PlayStage(inShop, &g->inShop);
        g->shopOpenAtClose = Facility.active != 0;
        for (int i = 0; i < 2; ++i) {
          TearDown();
          platform::headless::Reset();  // as the next test's game folder does
          SetUp();
          PlayStage(next[i], &g->loaded[i]);
        }
      },
      &games))
      << "the child did not end normally";
  ASSERT_TRUE(games.inShop.reached);
  ASSERT_TRUE(games.shopOpenAtClose) << "the game was not closed inside the shop";
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(next[i].name);
    const Loaded& loaded = games.loaded[i];
    ASSERT_TRUE(loaded.seen) << "no field after the load";
    EXPECT_EQ(loaded.map, next[i].map);
    EXPECT_EQ(loaded.cell, next[i].cell);
    EXPECT_TRUE(loaded.reached) << "the stage's input did not reach its goal";
  }
}

}  // namespace
}  // namespace kt
