// Random input over the whole game on the sample data, from a seed the run prints: held and
// pressed directions and buttons, the menu button, F1-F4 and F10-F12, the pointer moving and
// clicking inside and outside the picture.
//
// The run goes round the story's stages in turn (kStages): each program starts by the developer
// launcher's GO into dungeon 0; every 30 to 90 virtual seconds the soak goes back to the title
// (F4 and the prompt's first choice) and takes the way to the next stage: the title's new game,
// a load of each slot of kStageSlots, F11, F12 and F10; after the last it closes the program and
// starts it again at the launcher. Near each stage the input is biased so that every mode, field
// sub-state, facility and menu comes round: on an idle field map the block of one of its
// counters, machines, doors or scenes starts as examining or stepping on it would (kErrands),
// and the command ring is worked through to a spell, a technique or a menu.
//
// It fails on a message box, on the game ending by itself, on a wedge: the watchdog state
// (Watched) unchanged for 60 virtual seconds while input arrives, and, in the default run (its
// seed and length) or a run of the full length, naming each mode, sub-state, facility, menu, kind
// of cast or way to a stage that never ran (another seed's shorter run only names them).
// A crash or a sanitizer report ends the process; the sanitizers' death callback then names the
// seed and the virtual time. A leak at exit is LeakSanitizer's report when the test program ends
// (ctest runs each test in a process of its own). On a failure the seed, the virtual time, the
// state and a capture go to <build>/soak-failures/. The report counts how often each mode,
// sub-state, menu, facility type, spell and technique ran.
//
// KT_SOAK_SEED=n picks the seed; KT_SOAK_MS=n the virtual milliseconds (the default slice, or
// kLongMs with KT_LONG_SWEEP=1); KT_SOAK_TRACE=1 prints each change of mode, the title's steps,
// the errands and every 5 s the tactical state; KT_SOAK_MENU_TRACE=1 each change of the menus.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
// The address sanitizer's count of the heap in use (its allocator interface).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "battle/monster_data.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "frontend/facility.h"
#include "frontend/scene.h"
#include "frontend/slot_machine.h"
#include "frontend/title_windows.h"
#include "game/characters.h"
#include "game/choice.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/launcher.h"
#include "game/message.h"
#include "game/visual.h"
#include "game/party.h"
#include "game/triggers.h"
#include "game/save.h"
#include "magic/magic_cast.h"
#include "maps/dungeon_generator.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "maps/world_map.h"
#include "menus/cast_menus.h"
#include "menus/command_ring.h"
#include "menus/tab_set.h"
#include "menus/menu_window.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "techniques/monster_tech.h"
#include "techniques/party_tech.h"
#include "tests/e2e/sample_game.h"

namespace kt {
namespace {

namespace sc = platform::scan;
namespace fs = std::filesystem;

// The default run: one round of the stages, short enough for a loaded machine.
constexpr uint32_t kCiSeed = 38;
constexpr uint32_t kCiMs = 750000;
constexpr uint32_t kLongMs = 6000000;
constexpr uint32_t kWedgeMs = 60000;
// A return to the title that has not reached it after this long plays at random for a while.
constexpr uint32_t kReturnPatienceMs = 20000;
constexpr uint32_t kQuestionPatienceMs = 20000;

constexpr int kVkF1 = platform::vk::F1, kVkF4 = kVkF1 + 3, kVkF10 = kVkF1 + 9, kVkF11 = kVkF1 + 10,
              kVkF12 = platform::vk::F12;

uint32_t EnvNumber(const char* name, uint32_t fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const unsigned long n = std::strtoul(text, &end, 0);
  return end && *end == 0 ? static_cast<uint32_t>(n) : fallback;
}

double Seconds() {
  timespec t = {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

const char* ModeName(uint32_t mode) {
  switch (mode) {
    case 0: return "start-up";
    case 1: return "opening";
    case 2: return "title";
    case 3: return "field entry";
    case 4: return "field";
    case 5: return "world map";
    case 6: return "tactical entry";
    case 7: return "tactical";
    case 11: return "ending";
    case 12: return "quit";
    case 13: return "launcher";
    default: return "unknown";
  }
}

// What the watchdog compares: a change of any part is progress.
struct Watched {
  uint32_t mode = 0;
  int sub = 0, scene = 0, menu = 0;
  int step = 0, sceneMode = 0, window = 0;
  int x = 0, y = 0;
  uint32_t pc = 0, scriptState = 0;
  int hp = 0;
  int cast = 0, tech = 0;  // the spell cast's state, the party technique's
  int worldStep = 0, worldPlace = 0, worldProgress = 0;
  int endingStep = 0;
  uint32_t endingMs = 0;  // the roll waits 156 s for a button: its clock is progress
  int slotState = -1;  // the slot machine's play state, -1 while none runs
  int monsterTechStep = 0;
  int facilityStep = -1, facilityPage = -1;  // -1 while no facility is open

  bool operator==(const Watched&) const = default;

  std::string Text() const {
    std::ostringstream out;
    out << "mode " << mode << " (" << ModeName(mode) << "), field sub-state " << sub << ", scene state " << scene
        << ", menu " << menu << ", opening/title step " << step << " (mode state " << sceneMode << ", window step "
        << window << "), leader cell (" << x << "," << y << "), script pc " << pc << " state " << scriptState
        << ", party HP " << hp << ", cast state " << cast << ", technique state " << tech << ", world map step "
        << worldStep << " place " << worldPlace << " progress " << worldProgress << ", ending step " << endingStep << " at " << endingMs
        << " ms, slot play state " << slotState << ", monster technique step " << monsterTechStep
        << ", facility step " << facilityStep << " page " << facilityPage;
    return out.str();
  }
};

Watched Observe() {
  Watched w;
  w.mode = GetGameMode();
  w.sub = GetFieldSubState();
  w.scene = GetSceneState();
  w.menu = GetCurrentMenu();
  w.step = SceneState.step;
  w.sceneMode = SceneState.modeState;
  w.window = SystemWindow.windowStep;
  if (const CharacterRecord* leader = FieldMember(0)) {
    w.x = leader->x;
    w.y = leader->y;
  }
  w.pc = EventScript.pc;
  w.scriptState = EventScript.state;
  for (const RosterSlot& slot : Roster) {
    if (!slot.used) continue;
    if (const CharacterRecord* c = FindCharacter(static_cast<int>(slot.character))) w.hp += c->stats.hp;
  }
  w.cast = GetCastState();
  w.tech = IsTechRunning();
  if (w.mode == 5) {
    w.worldStep = WorldMapState.step;
    w.worldPlace = WorldMapState.place;
    w.worldProgress = WorldMapState.progress;
  }
  if (w.mode == 11) {
    w.endingStep = SceneState.step;
    w.endingMs = SceneState.elapsed;
  }
  if (SlotMachine.active) w.slotState = SlotMachine.playState;
  w.monsterTechStep = MonsterTechState.step;
  if (Facility.active) {
    w.facilityStep = Facility.step;
    w.facilityPage = Facility.page;
  }
  return w;
}

// The sample's slots at the story's stages, loaded in turn from the title.
struct StageSlot {
  int slot;
  const char* stage;
};
constexpr StageSlot kStageSlots[] = {
    {0, "map 1 beside the dungeon's trigger, chapter 1"},
    {1, "the town's arrival with the menus' party"},
    {2, "the street in chapter 2"},
    {3, "the save point's slot (once a save point wrote it)"},
    {4, "before the shops: the street below the item shop, chapter 1"},
    {5, "on the way to the dungeon: map 1 north of the way down"},
    {6, "back in the town in chapter 2 at the cave's lower exit"},
    {7, "at the casino: below slot machine 0 with five coins"},
    {8, "before the last event: the walled yard a step west of its east end"},
};

// The ways to a stage. Launcher is the program's start with the developer launcher's GO into
// dungeon 0; the others are the title's.
enum class Plan { None, Launcher, NewGame, Road, Load, F11, F12, F10 };

struct StageWay {
  Plan plan;
  int slot;  // for Load
};
// The round of stages: the launcher first, F12 (the dungeon again), F10 (the opening, and the
// title again at once), the new games, F11, then each slot of kStageSlots in its turn (the last
// before the last event, whose staff roll is long).
std::vector<StageWay> Stages() {
  std::vector<StageWay> round;
  for (Plan p : {Plan::Launcher, Plan::F12, Plan::F10, Plan::Road, Plan::NewGame, Plan::F11}) round.push_back({p, -1});
  for (const StageSlot& s : kStageSlots) round.push_back({Plan::Load, s.slot});
  return round;
}

std::string PlanName(const StageWay& w) {
  switch (w.plan) {
    case Plan::Launcher: return "the launcher's GO into dungeon 0";
    case Plan::NewGame: return "the title's new game";
    case Plan::Road: return "the title's new game and the run out of map 63";
    case Plan::Load:
      for (const StageSlot& s : kStageSlots)
        if (s.slot == w.slot) return "a load of slot " + std::to_string(w.slot) + ", " + s.stage;
      return "a load of slot " + std::to_string(w.slot);
    case Plan::F11: return "F11 from the title";
    case Plan::F12: return "F12 from the title";
    case Plan::F10: return "F10 from the title";
    case Plan::None: break;
  }
  return "the title left otherwise";
}

// A new game's run out of map 63, in ms from the field's first frame: Enter through the story of
// the first arrival, then a run west through the gap in its wall.
struct RoadStep {
  uint32_t at;
  uint8_t key, with;
  uint32_t ms;
};
constexpr RoadStep kRoad[] = {{3599, sc::Return, 0, 50},
                              {4599, sc::Return, 0, 50},
                              {6599, sc::Return, 0, 50},
                              {7583, sc::Left, sc::LShift, 1066}};

// What random input does not find on a field map: each idle map starts its blocks in turn, as
// examining a counter or a machine, stepping on a trigger or walking off an edge would. An errand
// whose facility has not run yet goes first.
struct Errand {
  int map, block;
  const char* what;
  int facility;  // the facility type it opens (or the village's smithy beyond it), kSlotGoal, -1 none
  bool once;     // not within kOnceGapMs of the last ending (its roll holds the screen 156 s)
};
constexpr int kStreetMap = 70, kVillageMap = 73;
constexpr int kEndingBlock = 11;
constexpr uint32_t kOnceGapMs = 1500000;
constexpr int kSlotGoal = 100;  // the slot machine
constexpr Errand kErrands[] = {
    {1, 5, "the way down into dungeon 0", -1, false},
    {1, 2, "map 1's edge to the world map", -1, false},
    {1, 6, "the way down into dungeon 1", -1, false},
    {63, 12, "the yard's door to the street", -1, false},
    {63, 9, "the town's save point", 3, false},
    {63, 6, "the villager's talk", -1, false},
    {63, 12, "the yard's door to the street", -1, false},
    {63, 8, "the picture scene", -1, false},
    {63, 2, "the town's edge to the world map", -1, false},
    {63, kEndingBlock, "the yard's east end", -1, true},
    {kStreetMap, 5, "slot machine 0", kSlotGoal, false},
    {kStreetMap, 20, "the item shop", 0, false},
    {kStreetMap, 24, "the coin exchange", 9, false},
    {kStreetMap, 27, "the carpenter", 7, false},
    {kStreetMap, 25, "the race's betting counter", 10, false},
    {kStreetMap, 21, "the weapon shop", 1, false},
    {kStreetMap, 22, "the bidding shop", 2, false},
    {kStreetMap, 6, "slot machine 2", kSlotGoal, false},
    {kStreetMap, 23, "the bank", 8, false},
    {kStreetMap, 26, "the class change", 6, false},
    {kStreetMap, 28, "the way to the home village", 11, false},
    {kVillageMap, 160, "the lodging's bedroom", 3, false},
    {kVillageMap, 166, "the smithy", 11, false},
    {kVillageMap, 7, "the way back to the street", -1, false},
    {68, 10, "the inn", 3, false},
    {68, 9, "the rain map's save point", 3, false},
    {68, 2, "the rain map's edge to the world map", -1, false},
};

// What a run of the default length must have seen.
constexpr uint32_t kModesRun[] = {1, 2, 3, 4, 5, 6, 7, 11};
constexpr int kSubStatesRun[] = {0, 1, 2, 3, 4, 7, 8, 9, 10};
constexpr int kFacilityTypesRun[] = {0, 1, 2, 3, 6, 7, 8, 9, 10, 11};
constexpr int kMenusRun[] = {kCommandRingMenu, kItemMenu, kActionRingMenu, kSpellCastMenu, kTechCastMenu};

const char* FacilityName(int type) {
  switch (type) {
    case 0: return "item shop";
    case 1: return "equipment shop";
    case 2: return "bidding shop";
    case 3: return "inn";
    case 6: return "class change";
    case 7: return "house";
    case 8: return "bank";
    case 9: return "coin exchange";
    case 10: return "race betting";
    case 11: return "blacksmith";
    default: return "facility";
  }
}

struct Soak;
Soak* ActiveSoak = nullptr;

struct Soak {
  uint32_t seed;
  uint32_t lengthMs;
  std::mt19937 rng;
  fs::path failures = fs::path(kBuild) / "soak-failures";
  std::vector<StageWay> round = Stages();

  // A run is one or more programs, each started at the launcher.
  bool started = false, closed = false, over = false;
  uint32_t start = 0, lastTime = 0, now = 0;  // now: virtual ms since the first program's first pass
  uint32_t sessionBase = 0;
  int sessions = 0;

  // The input held by the current action, released at releaseAt; the next action from nextAt.
  std::vector<uint8_t> keys;
  std::vector<int> vks;
  bool left = false, right = false;
  uint32_t releaseAt = 0, nextAt = 0;

  bool returning = false;
  uint32_t returnAt = 0, returnSince = 0;
  Plan plan = Plan::None;
  size_t nextStage = 1;  // the launcher's is each program's first
  StageWay stage = {Plan::Launcher, -1};
  uint32_t stageLeftAt = 0;  // when the way to the stage left the title (or the launcher's GO)
  bool stageReached = true;
  bool road = false;  // playing the road from the field's first frame (roadStart, 0 before)
  uint32_t roadStart = 0;
  size_t roadNext = 0;
  int planSlot = -1;
  int menuPresses = 0;  // keys sent to the title menu for this plan

  // The errands: the map's next block after it has been idle for errandAfter ms.
  int lastMap = -1;
  uint32_t idleMs = 0, errandAfter = 300;
  std::map<int, size_t> nextErrand;
  uint32_t endingAt = 0;  // when the ending last began
  bool answerFirst = false;  // a question of an errand's block: its answer box
  int answerBox = 0;
  uint32_t answerUntil = 0;
  // Choice boxes standing since (0 none): random keys and a wandering pointer answer a question
  // seldom (its box is chosen with the keys or under the pointer, then decided), so one left
  // standing kQuestionPatienceMs is answered as a player would.
  uint32_t questionSince = 0;
  bool questionCounted = false;
  // A worked sequence of input (the command ring): each step answers true when done.
  std::deque<std::function<bool()>> steps;
  uint32_t stepsSince = 0;
  uint32_t ringIdleMs = 0, ringAfter = 2000;
  int tacticalRings = 0;  // in turn: the technique list, the spell list, a slot of the ring
  // A facility, the slot machine or a menu played at random this long is then left as a player
  // would.
  uint32_t busySince = 0, busyPatience = 0;
  bool wasBusy = false;
  static bool Busy(uint32_t mode) {
    if (Facility.active || SlotMachine.active) return true;
    if (mode == 4) return GetFieldSubState() == 8 || GetFieldSubState() == 9;
    return mode == 7 && IsMenuActive() && MagicCast.active == 0 && !IsTechRunning();
  }

  Watched watched;
  uint32_t changedAt = 0;
  size_t boxesSeen = 0;

  // What ran.
  uint32_t lastMode = 0, modeSince = 0;
  int lastSub = -1, lastMenu = -1, lastFacility = 0, lastCast = 0, lastTech = 0, lastMonsterTech = 0, lastSlot = 0;
  std::map<uint32_t, int> entries;
  std::map<int, int> subStates, menus, facilities;
  std::map<std::string, int> casts, events, ways;
  std::map<std::string, uint32_t> wayMs;  // the longest way from the title (or the launcher) to its stage
  std::set<int> maps, floors, slotStates;
  std::vector<std::string> faults;

  // Real seconds and virtual ms by mode (and field sub-state: mode * 100 + sub-state).
  double lastWall = 0;
  std::map<int, double> wallByMode;
  std::map<int, uint32_t> virtualByMode;
  bool trace = std::getenv("KT_SOAK_TRACE") != nullptr;
  bool menuTrace = std::getenv("KT_SOAK_MENU_TRACE") != nullptr;
  std::string lastMenuText;
  uint32_t nextDump = 0;

  Soak(uint32_t seed_, uint32_t length) : seed(seed_), lengthMs(length), rng(seed_) {}

  // The time at a stage before the way to the next: 30 to 90 s, and in a slice no longer than the
  // default 30 to 40 s, so that the round comes round in it.
  uint32_t StageMs() { return Draw(30000, lengthMs > kCiMs ? 90000 : 40000); }

  uint32_t Draw(uint32_t lo, uint32_t hi) { return lo + static_cast<uint32_t>(rng() % (hi - lo + 1)); }
  bool Chance(int percent) { return static_cast<int>(rng() % 100) < percent; }

  static void Trace(const char*) {
    if (ActiveSoak) ActiveSoak->Pass();
  }

  // -- a program's start ----------------------------------------------------------------------

  // The launcher's lines for the next program: dungeon 0 on a drawn floor with characters 0-3 at
  // drawn levels, 1-3 walking (the leader's spear allows a technique). The script's times count
  // from the clock's start.
  std::string LauncherLines(uint32_t elapsed) {
    const std::string at = "at " + std::to_string(elapsed + 500) + " launcher ";
    std::string lines = at + std::to_string(kDebugStartRadio) + " 1\n" + at + std::to_string(kDebugMapEdit) + " 0\n" +
                        at + std::to_string(kDebugDepthEdit) + " " + std::to_string(sessions <= 1 ? 3 : Draw(1, 3)) + "\n";
    for (int c = 0; c < 8; ++c) {
      lines += at + std::to_string(DebugPartyBox(c)) + (c < 4 ? " 1\n" : " 0\n");
      if (c < 4) lines += at + std::to_string(DebugLevelEdit(c)) + " " + std::to_string(Draw(5, 30)) + "\n";
      lines += at + std::to_string(DebugWalkerBox(c)) + (c >= 1 && c <= 3 ? " 1\n" : " 0\n");
    }
    return lines + "at " + std::to_string(elapsed + 600) + " launcher go\n";
  }

  void BeginProgram() {
    closed = false;
    started = false;
    returning = road = false;
    plan = Plan::None;
    releaseAt = nextAt = 0;
    DropSteps();
    lastMap = -1;
    answerFirst = false;
    boxesSeen = platform::headless::MessageBoxLog().size();
    stage = {Plan::Launcher, -1};
    stageReached = false;
    ++ways[PlanName(stage)];
    ++sessions;
  }

  // -- input ---------------------------------------------------------------------------------

  void Release() {
    auto& in = platform::headless::Input();
    for (uint8_t k : keys) in.keys[k] = 0;
    for (int v : vks) in.vk[v] = 0;
    keys.clear();
    vks.clear();
    if (left) in.mouseLeft = false, in.vk[platform::vk::LButton] = 0;
    if (right) in.mouseRight = false, in.vk[platform::vk::RButton] = 0;
    left = right = false;
  }

  void Hold(std::vector<uint8_t> scans, uint32_t ms, uint32_t pauseMs = 0) {
    auto& in = platform::headless::Input();
    keys = std::move(scans);
    for (uint8_t k : keys) in.keys[k] = 0x80;
    releaseAt = now + ms;
    nextAt = releaseAt + pauseMs;
  }

  void HoldVk(int code, uint32_t ms, uint32_t pauseMs = 0) {
    platform::headless::Input().vk[code] = 0x80;
    vks = {code};
    releaseAt = now + ms;
    nextAt = releaseAt + pauseMs;
  }

  void Wait(uint32_t ms) { nextAt = now + ms; }

  void Pointer(int x, int y) {
    auto& in = platform::headless::Input();
    in.mouseX = x;
    in.mouseY = y;
  }
  // Off the picture, where no box or item is under it.
  void ParkPointer() { Pointer(700, 520); }

  void Click(bool leftButton, uint32_t ms) {
    auto& in = platform::headless::Input();
    if (leftButton) {
      in.mouseLeft = true;
      in.vk[platform::vk::LButton] = 0x80;
      left = true;
    } else {
      in.mouseRight = true;
      in.vk[platform::vk::RButton] = 0x80;
      right = true;
    }
    releaseAt = now + ms;
    nextAt = releaseAt + Draw(0, 200);
  }

  void RandomPointer() {
    if (Chance(75)) {
      Pointer(static_cast<int>(Draw(32, 607)), static_cast<int>(Draw(16, 463)));
    } else {
      // the black border round the picture, or past the window's edge
      const int x = Chance(50) ? static_cast<int>(Draw(0, 31)) : static_cast<int>(Draw(608, 760));
      const int y = Chance(50) ? static_cast<int>(Draw(0, 479)) : static_cast<int>(Draw(464, 560));
      Pointer(Chance(10) ? -static_cast<int>(Draw(1, 40)) : x, y);
    }
  }

  void RandomAction() {
    static const uint8_t kDirections[12] = {sc::Numpad2, sc::Numpad1, sc::Numpad4, sc::Numpad7,
                                            sc::Numpad8, sc::Numpad9, sc::Numpad6, sc::Numpad3,
                                            sc::Up,      sc::Down,    sc::Left,    sc::Right};
    static const uint8_t kButtons[11] = {sc::Z, sc::Return, sc::X, sc::Escape, sc::C, sc::LControl,
                                         sc::W, sc::A,      sc::S, sc::LShift, sc::RControl};
    static const uint8_t kModifiers[3] = {sc::LShift, sc::LControl, sc::X};
    static const int kFunctionKeys[7] = {kVkF1, kVkF1 + 1, kVkF1 + 2, kVkF4, kVkF10, kVkF11, kVkF12};
    const int what = static_cast<int>(rng() % 100);
    const uint32_t pause = Chance(70) ? Draw(0, 120) : Draw(120, 600);
    const uint8_t direction = kDirections[rng() % 12];
    if (what < 30) {
      Hold({direction}, Chance(50) ? Draw(30, 120) : Draw(120, 1500), pause);  // a press or a walk
    } else if (what < 38) {
      Hold({kModifiers[rng() % 3], direction}, Draw(60, 900), pause);  // a run or a turn
    } else if (what < 62) {
      Hold({kButtons[rng() % 11]}, Chance(85) ? Draw(30, 150) : Draw(150, 2000), pause);
    } else if (what < 68) {
      Hold({sc::Space}, Draw(30, 150), pause);  // the menu button
    } else if (what < 75) {
      HoldVk(kFunctionKeys[rng() % 7], Draw(40, 150), pause);
    } else if (what < 86) {
      RandomPointer();
      Wait(Draw(10, 300));
    } else if (what < 96) {
      RandomPointer();
      Click(true, Draw(30, 200));
    } else {
      RandomPointer();
      Click(false, Draw(30, 200));
    }
  }

  // -- the way back to the title --------------------------------------------------------------

  // The open prompt: the pointer off it, the first box chosen, then decided.
  void AnswerPrompt() {
    ParkPointer();
    if (ChoiceBoxes.selection == answerBox)
      Hold({sc::Return}, 50, 150);
    else
      Hold({ChoiceBoxes.selection < answerBox ? sc::Down : sc::Up}, 50, 100);
  }

  // Something else holds the screen: a message, a menu, a script's choice.
  void Unstick() {
    const int what = static_cast<int>(rng() % 100);
    if (what < 40)
      Hold({Chance(50) ? sc::X : sc::Escape}, 50, 150);
    else if (what < 80)
      Hold({sc::Return}, 50, 150);
    else
      RandomAction();
  }

  void ReturnAction(uint32_t mode) {
    if (now - returnSince > kReturnPatienceMs) {
      // Long in coming back (a fight that offers no prompt, a long script): play on a while.
      if (now - returnSince > kReturnPatienceMs + 10000) returnSince = now;
      RandomAction();
      return;
    }
    const bool promptOpen = ChoiceBoxes.state == 2 && ChoiceBoxes.opened;
    if (mode == 4) {
      const int sub = GetFieldSubState();
      if (sub == 10) {
        if (promptOpen) AnswerPrompt();
        else Wait(20);  // sliding in, or fading out after the answer
      } else if (sub == 0 && !IsChoiceActive()) {
        ParkPointer();
        HoldVk(kVkF4, 60, 200);
      } else {
        Unstick();
      }
    } else if (mode == 7) {
      if (DisplayMode == 7) {
        if (promptOpen) AnswerPrompt();
        else Wait(20);
      } else if (GetSceneState() == 0 && GetControlBusy() == 0 && !IsEventBattle() && !IsBossBattle()) {
        ParkPointer();
        HoldVk(kVkF4, 60, 200);
      } else {
        Unstick();
      }
    } else {
      RandomAction();  // the world map leaves for a field map first
    }
  }

  void RoadAction(uint32_t mode) {
    if (mode != 4) return Wait(1);
    if (!roadStart) {
      roadStart = now;
      Pointer(319, 240);  // where a start leaves it
    }
    const uint32_t t = now - roadStart;
    if (roadNext < std::size(kRoad)) {
      const RoadStep& step = kRoad[roadNext];
      if (t < step.at) return Wait(step.at - t);
      ++roadNext;
      if (step.with) return Hold({step.key, step.with}, step.ms);
      return Hold({step.key}, step.ms);
    }
    road = false;
    ++events["runs out of map 63"];
  }

  // -- errands --------------------------------------------------------------------------------

  static bool FieldIdle() {
    return GetGameMode() == 4 && FieldMember(0) != nullptr && !IsFadeBusy() && LastScriptState == kScriptIdle &&
           GetFieldSubState() == 0 && !IsChoiceActive() && !IsMenuActive() && !Facility.active && !SlotMachine.active;
  }

  // On an idle field map the next of its errands, 300 ms after the arrival and then every 1 to 5
  // idle seconds. (A field without a walking party, after F11 or F12 from a fresh title, has
  // nobody to examine anything.)
  void FieldErrands(uint32_t mode) {
    const int map = mode == 4 ? CurrentEventMap : -1;
    if (map != lastMap) {
      idleMs = 0;
      errandAfter = 300;
      lastMap = map;
    }
    if (map < 0 || road || returning || !steps.empty() || !FieldIdle()) return;
    if (++idleMs < errandAfter) return;
    idleMs = 0;
    errandAfter = Draw(1000, 5000);
    std::vector<size_t> here;
    // (F11 from a fresh title reaches a field whose script is not the map's own: nothing to start)
    for (size_t e = 0; e < std::size(kErrands); ++e) {
      const bool recent = endingAt && now - endingAt < kOnceGapMs;  // the once-errand is the ending's
      if (kErrands[e].map == map && !(kErrands[e].once && recent) &&
          EventScript.code && EventScript.block[kErrands[e].block] != 0)
        here.push_back(e);
    }
    if (here.empty()) return;
    size_t& turn = nextErrand[map];
    size_t pick = turn;
    bool unseen = false;
    for (size_t k = 0; k < here.size() && !unseen; ++k)
      if (Unseen(kErrands[here[(turn + k) % here.size()]].facility)) {
        pick = turn + k;
        unseen = true;
      }
    // While the map has facilities that never ran, the next comes soon after.
    if (unseen) errandAfter = Draw(300, 800);
    const size_t e = here[pick % here.size()];
    turn = pick + 1;
    ++events[std::string("errands: ") + kErrands[e].what];
    if (trace) std::printf("soak: %u ms errand on map %d: %s (block %d)\n", now, map, kErrands[e].what, kErrands[e].block);
    answerFirst = kErrands[e].block == kEndingBlock;
    answerBox = answerFirst ? 1 : 0;  // the ending's second box, 끝낸다
    answerUntil = now + 20000;
    StartEvent(kErrands[e].block);
  }

  bool Ran(const std::string& kind) const {
    for (const auto& [what, n] : casts)
      if (what.rfind(kind, 0) == 0) return true;
    return false;
  }

  bool Unseen(int goal) const {
    return goal == kSlotGoal ? !events.count("slot machine games") : goal >= 0 && !facilities.count(goal);
  }

  // -- the command ring -----------------------------------------------------------------------

  static uint8_t SlotArrow(int slot) {
    switch (slot) {
      case 0: return sc::Left;
      case 1: return sc::Up;
      case 2: return sc::Right;
      case 3: return sc::Down;
      default: return 0;
    }
  }

  void DropSteps() {
    steps.clear();
    aimMenu = aimSlot = -1;
  }

  // The ring standing open, then the arrow towards the slot held (Aim) until the highlight has
  // settled there, and Z with it.
  int aimMenu = -1, aimSlot = -1;
  std::function<bool()> RingTo(int menu, int slot) {
    return [this, menu, slot] {
      if (GetCurrentMenu() != menu || !MenuWindow[menu].shown || MenuStack.opening != -1) {
        Wait(10);
        return false;
      }
      aimMenu = menu;
      aimSlot = slot;
      if (const uint8_t arrow = SlotArrow(slot)) Hold({arrow}, 3000);
      return true;
    };
  }
  // While the arrow is held: Z once the highlight stands on the slot.
  void Aim() {
    if (GetCurrentMenu() != aimMenu || !(RingSettledSlot == aimSlot && RingCursor == aimSlot)) {
      if (now < releaseAt) return;
      ++events["rings given up"];
      DropSteps();
    } else {
      auto& in = platform::headless::Input();
      in.keys[sc::Z] = 0x80;
      keys.push_back(sc::Z);
      releaseAt = now + 50;
      nextAt = releaseAt + 150;
    }
    aimMenu = aimSlot = -1;
  }
  // In the technique list: the cursor to the first technique the acting member can use, then Z;
  // none, and the list is left.
  std::function<bool()> UsableTechnique() {
    return [this] {
      const MenuWindowRecord& r = MenuWindow[kTechCastMenu];
      if (GetCurrentMenu() != kTechCastMenu || r.STATE != kCastMenuChoosing || !r.shown) {
        Wait(10);
        return false;
      }
      const int acting = std::max(0, GetActingMember());
      const int character = static_cast<int>(FieldParty[acting < 3 ? acting : 0].character);
      int line = 0;
      while (line < 8 && !(GetCastMenuEntry(kTechCastMenu, line) >= 0 &&
                           CanUseTech(character, GetCastMenuEntry(kTechCastMenu, line))))
        ++line;
      if (line == 8) {
        ++events["technique lists without a usable technique"];
        if (trace) {
          std::printf("soak: %u ms no usable technique for character %d:", now, character);
          for (int l = 0; l < 8; ++l) std::printf(" %d", GetCastMenuEntry(kTechCastMenu, l));
          std::printf("\n");
        }
        Hold({sc::X}, 50, 150);
        DropSteps();
        return false;
      }
      if (line == r.PRM4) {
        Hold({sc::Z}, 50, 300);
        return true;
      }
      Hold({line > r.PRM4 ? sc::Down : sc::Up}, 50, 120);
      return false;
    };
  }

  std::function<bool()> Press(uint8_t key, uint32_t pause = 150) {
    return [this, key, pause] {
      Hold({key}, 50, pause);
      return true;
    };
  }

  // In the tactical mode the action ring's spell or technique list and the first entry, or the
  // item menu; on the field the ring's slots. What follows is random input.
  void QueueRing(uint32_t mode) {
    ParkPointer();
    DropSteps();
    stepsSince = now;
    steps.push_back(Press(sc::Space));
    int turn = mode == 7 ? tacticalRings++ % 3 : 2;
    // (until a party technique has run, the technique list comes more often: the acting member
    // may have none to use)
    if (mode == 7 && turn != 0 && !Ran("party technique") && Chance(60)) turn = 0;
    if (turn < 2) {
      steps.push_back(RingTo(kCommandRingMenu, 1));
      const int list = turn == 0 ? 2 : 0;  // the techniques, the spells
      steps.push_back(RingTo(kActionRingMenu, list));
      ++events[list == 0 ? "rings: the spell list" : "rings: the technique list"];
      // the first spell, or a technique the member can use; a technique's member choice starts
      // on no member: right picks one
      if (list == 0) {
        steps.push_back(Press(sc::Z, 300));
      } else {
        steps.push_back(UsableTechnique());
        steps.push_back(Press(sc::Right, 200));
      }
      for (int n = static_cast<int>(Draw(1, 3)); n > 0; --n)
        steps.push_back(Press(Chance(70) ? sc::Z : (Chance(50) ? sc::Right : sc::Down), Draw(100, 400)));
    } else {
      const int slot = static_cast<int>(Draw(0, 4));
      steps.push_back(RingTo(kCommandRingMenu, slot));
      ++events["rings: slot " + std::to_string(slot)];
      if (trace) std::printf("soak: %u ms the ring's slot %d\n", now, slot);
      for (int n = static_cast<int>(Draw(1, 3)); n > 0; --n)
        steps.push_back(Press(Chance(60) ? sc::Z : sc::Right, Draw(100, 400)));
    }
  }

  bool RingIdle(uint32_t mode) const {
    if (mode == 7)
      return GetSceneState() == 0 && GetControlBusy() == 0 && DisplayMode == 0 && !IsMenuActive() && !IsEventBattle() &&
             FieldMember(0) != nullptr && FieldMember(0)->action == 0;
    return mode == 4 && FieldIdle();
  }

  // The ring after 0.5 to 2.5 s in which the party waited for a command in the dungeon, or after 10 to
  // 30 idle seconds on the field.
  void RingErrands(uint32_t mode) {
    if (road || returning || !steps.empty() || !RingIdle(mode) || ++ringIdleMs < ringAfter) return;
    ringIdleMs = 0;
    ringAfter = mode == 7 ? Draw(500, 2500) : Draw(10000, 30000);
    QueueRing(mode);
  }

  // -- the title ------------------------------------------------------------------------------

  // The next stage of the round; its end closes the program, which starts again at the launcher.
  void DrawPlan() {
    stage = round[nextStage];
    nextStage = (nextStage + 1) % round.size();
    if (stage.plan != Plan::Launcher) ++ways[PlanName(stage)];
    plan = stage.plan;
    planSlot = stage.plan == Plan::Load ? stage.slot : -1;
    menuPresses = 0;
    ParkPointer();
  }

  void Toward(int cursor, int target) {
    if (cursor == target)
      Hold({sc::Return}, 50, 200);
    else
      Hold({cursor < target ? sc::Down : sc::Up}, 50, 120);
  }

  void TitleAction() {
    if (SceneState.modeState != 1) return Wait(20);
    switch (SceneState.step) {
      case 1:
        if (plan == Plan::None) DrawPlan();
        // Four moves and a decide reach any item: a menu that has not answered by then is a
        // fault (a title resumed after F11 or F12 once lost its pointer regions). F10 leaves it
        // for the opening, after which a fresh title comes.
        if ((plan == Plan::NewGame || plan == Plan::Road || plan == Plan::Load) && ++menuPresses > 8) {
          plan = Plan::F10;
          Fail("the title's menu did not answer the keys");
        }
        switch (plan) {
          case Plan::Launcher: return Close();
          case Plan::NewGame:
          case Plan::Road: return Toward(SystemWindow.titleCursor, 0);
          case Plan::Load: return Toward(SystemWindow.titleCursor, 1);
          case Plan::F11: return HoldVk(kVkF11, 60, 300);
          case Plan::F12: return HoldVk(kVkF12, 60, 300);
          case Plan::F10: return HoldVk(kVkF10, 60, 300);
          case Plan::None: return Wait(20);
        }
        return;
      case kNewGameStep:
        menuPresses = 0;  // the menu answered
        if (SystemWindow.windowStep != 1) return Wait(20);
        if (plan != Plan::NewGame && plan != Plan::Road) return Hold({sc::X}, 50, 200);
        if (SystemWindow.windowCursor == 0) return Hold({sc::Return}, 50, 300);
        return Hold({sc::Up}, 50, 120);
      case kLoadStep:
        menuPresses = 0;
        if (SystemWindow.windowStep != 1) return Wait(20);
        if (plan != Plan::Load || planSlot < 0 || planSlot >= kSaveSlotCount || !SaveHeaderTable[planSlot].used) {
          // No such slot to load: back to the menu and a new game.
          if (plan == Plan::Load) ++events["loads of an empty slot, a new game instead"];
          plan = Plan::NewGame;
          return Hold({sc::X}, 50, 200);
        }
        return Toward(SystemWindow.windowCursor, planSlot);
      case 0:
      case 2: return Wait(20);
      default: return Hold({sc::X}, 50, 200);  // a window the plan did not ask for
    }
  }

  // -- the watch ------------------------------------------------------------------------------

  void Fail(const std::string& what) {
    std::ostringstream text;
    text << "seed " << seed << ", virtual time " << now << " ms: " << what << "\n  state: " << watched.Text()
         << "\n  menus: current " << MenuStack.current << ", depth " << MenuStack.depth << ", opening "
         << MenuStack.opening << ", closing " << MenuStack.closing << ", hot-key target " << MenuStack.hotKeyTarget;
    for (int m = 0; m < kMenuWindowCount; ++m)
      if (MenuWindow[m].open || MenuWindow[m].shown)
        text << "; menu " << m << " open " << MenuWindow[m].open << " shown " << MenuWindow[m].shown << " state "
             << MenuWindow[m].STATE << " (" << int(MenuWindow[m].PRM1) << " " << MenuWindow[m].PRM2 << " "
             << MenuWindow[m].PRM3 << " " << MenuWindow[m].PRM4 << " " << MenuWindow[m].PRM5 << ")";
    for (int d = 0; d <= MenuStack.depth && d < kMenuStackSize; ++d) text << ", under " << MenuStack.stack[d];
    const FieldFadeRecord& fade = FieldFade;
    text << "\n  choices: state " << ChoiceBoxes.state << ", count " << ChoiceBoxes.count << ", opened "
         << ChoiceBoxes.opened << ", selection " << ChoiceBoxes.selection << "; picture scene open " << VisualState.open
         << " mode " << VisualState.mode << "; message visible " << MessageWindow.visible << " key wait "
         << MessageWindow.keyWait << "; field fade " << int(fade.r) << "/" << int(fade.g) << "/" << int(fade.b)
         << " frames " << int(fade.frames) << "; tactical display " << DisplayMode << ", control busy "
         << GetControlBusy() << ", prompt latch " << TitlePromptLatch << "; mouse page " << int(MouseRegionState.page)
         << "; field hold " << FieldState.holdFlag << " exit " << FieldState.FieldExitFlag;
    if (EventScript.code && EventScript.pc < EventScript.codeSize)
      text << "; script op 0x" << std::hex << int(EventScript.code[EventScript.pc]) << std::dec;
    std::error_code ec;
    fs::create_directories(failures, ec);
    const std::string stem = "seed-" + std::to_string(seed) + "-at-" + std::to_string(now);
    const fs::path png = failures / (stem + ".png"), txt = failures / (stem + ".txt");
    platform::headless::SaveFramePng(png.string());
    std::ofstream(txt) << text.str() << "\n";
    faults.push_back(text.str() + "\n  capture: " + png.string());
    std::printf("soak: FAILED %s\n", text.str().c_str());
    std::fflush(stdout);
  }

  // The program is closed: for the next stage's launcher, or for good (over).
  void Close(bool forGood = false) {
    Release();
    closed = true;
    over = over || forGood;
    platform::headless::PushClose();
  }

  void Count(uint32_t mode) {
    if (mode == lastMode) return;
    if (trace)
      std::printf("soak: %u ms %s -> %s (plan %d, returning %d)\n", now, ModeName(lastMode), ModeName(mode),
                  static_cast<int>(plan), returning ? 1 : 0);
    ++entries[mode];
    if (mode == 11) endingAt = std::max(now, 1u);
    // Mode 3 runs no traced call: a field reached from the title or the world map came through it.
    if (mode == 4 && (lastMode == 2 || lastMode == 5)) ++entries[3];
    modeSince = now;
    if (mode == 2) {
      if (returning) ++events["returns to the title"];
      returning = false;
      plan = Plan::None;
      DropSteps();
      returnAt = now + StageMs();
    }
    if (lastMode == 2 || lastMode == 0) {
      if (plan == Plan::Road) {
        road = true;
        roadStart = roadNext = 0;
      }
      stageLeftAt = now;
      stageReached = false;
      plan = Plan::None;
    }
    lastMode = mode;
  }

  // What ran this pass: sub-states, menus, facilities, casts, techniques, the slot machine.
  void CountRuns(uint32_t mode) {
    const int sub = mode == 4 ? GetFieldSubState() : -1;
    if (sub != lastSub && sub >= 0) ++subStates[sub];
    lastSub = sub;
    const int menu = IsMenuActive() ? GetCurrentMenu() : -1;
    if (menu != lastMenu && menu >= 0) ++menus[menu];
    lastMenu = menu;
    if (Facility.active && !lastFacility) {
      ++facilities[Facility.type];
      if (trace) std::printf("soak: %u ms facility type %d opens\n", now, Facility.type);
    }
    const bool busy = Busy(mode);
    if (busy && !wasBusy) {
      busySince = now;
      // (a facility's first visit is left soon: the others wait their turn)
      const bool first = (Facility.active && facilities[Facility.type] == 1) || (SlotMachine.active && events["slot machine games"] == 1);
      busyPatience = first ? Draw(800, 2500) : Draw(1500, 6000);
    }
    wasBusy = busy;
    lastFacility = Facility.active;
    if (MagicCast.active && !lastCast)
      ++casts[std::string(MagicCast.casterKind & 1 ? "monster" : "party") + " spell " + std::to_string(MagicCast.spell)];
    lastCast = MagicCast.active;
    const int tech = IsTechRunning();
    if (tech && !lastTech) ++casts["party technique " + std::to_string(GetTechId())];
    lastTech = tech;
    if (MonsterTechState.step > 0 && lastMonsterTech <= 0)
      ++casts["monster technique " + std::to_string(MonsterTechState.number)];
    lastMonsterTech = MonsterTechState.step;
    if (SlotMachine.active && !lastSlot) ++events["slot machine games"];
    lastSlot = SlotMachine.active;
    if (SlotMachine.active) slotStates.insert(SlotMachine.playState);
    // The stage is reached once the party stands on its field map or waits in the dungeon.
    if (!stageReached && RingIdle(mode)) {
      stageReached = true;
      uint32_t& longest = wayMs[PlanName(stage)];
      longest = std::max(longest, now - stageLeftAt);
    }
    if (mode == 4 && now - modeSince > 500) maps.insert(CurrentEventMap);
    if (mode == 7 && FloorState.floor >= 0) floors.insert(FloorState.dungeon * 100 + FloorState.floor);
  }

  void Pass() {
    const uint32_t t = platform::TimeMs();
    if (!started) {
      started = true;
      start = lastTime = t;
      sessionBase = now;
      if (sessions == 1) {
        returnAt = StageMs();
        std::printf("soak: seed %u, %u virtual ms\n", seed, lengthMs);
        std::fflush(stdout);
      } else {
        returnAt = now + StageMs();
      }
      watched = Observe();
      changedAt = now;
      lastMode = 0;
    }
    if (closed || t == lastTime) return;
    lastTime = t;
    now = sessionBase + (t - start);

    const uint32_t mode = GetGameMode();
    const double wall = Seconds();
    if (lastWall > 0) {
      const int where = static_cast<int>(mode) * 100 + (mode == 4 ? GetFieldSubState() : 0);
      wallByMode[where] += wall - lastWall;
      virtualByMode[where] += 1;
    }
    lastWall = wall;
    Count(mode);
    CountRuns(mode);
    FieldErrands(mode);
    RingErrands(mode);

    const auto& boxes = platform::headless::MessageBoxLog();
    if (boxes.size() > boxesSeen) {
      for (size_t i = boxesSeen; i < boxes.size(); ++i) Fail("a message box: " + boxes[i]);
      boxesSeen = boxes.size();
      return Close(true);
    }
    if (menuTrace) {
      std::ostringstream m;
      m << MenuStack.current << "/" << MenuStack.opening << "/" << MenuStack.closing << "/" << MenuStack.depth << " ["
        << MenuStack.stack[0] << " " << MenuStack.stack[1] << " " << MenuStack.stack[2] << "] target "
        << MenuStack.hotKeyTarget << " tabs " << TabSetState;
      for (int k = 0; k < kMenuWindowCount; ++k)
        if (MenuWindow[k].open || MenuWindow[k].shown) m << " " << k << ":" << MenuWindow[k].open << MenuWindow[k].shown;
      if (m.str() != lastMenuText) {
        std::string held;
        for (uint8_t k : keys) held += " " + std::to_string(k);
        for (int v : vks) held += " vk" + std::to_string(v);
        std::printf("soak: %u ms menus %s, held%s\n", now, m.str().c_str(), held.c_str());
        lastMenuText = m.str();
      }
    }
    const Watched w = Observe();
    if (trace && mode == 7 && now >= nextDump && (nextDump = now + 5000))
      std::printf("soak: %u ms tactical: display %d, control busy %d, event %d, boss %d, choices %d/%d, leader action %d, "
                  "prompt latch %d, walkers %d/%d %d/%d %d/%d, %s\n",
                  now, DisplayMode, GetControlBusy(), IsEventBattle(), IsBossBattle(), ChoiceBoxes.state,
                  ChoiceBoxes.count, FieldMember(0) ? FieldMember(0)->action : -1, TitlePromptLatch,
                  static_cast<int>(FieldParty[0].character), FieldMember(0) ? FieldMember(0)->action : -1,
                  static_cast<int>(FieldParty[1].character), FieldMember(1) ? FieldMember(1)->action : -1,
                  static_cast<int>(FieldParty[2].character), FieldMember(2) ? FieldMember(2)->action : -1,
                  w.Text().c_str());
    if (trace && mode == 2 && (w.step != watched.step || w.window != watched.window))
      std::printf("soak: %u ms title step %d window %d, cursors %d %d, plan %d\n", now, w.step, w.window,
                  SystemWindow.titleCursor, SystemWindow.windowCursor, static_cast<int>(plan));
    if (!(w == watched)) {
      watched = w;
      changedAt = now;
    } else if (now - changedAt >= kWedgeMs) {
      Fail("wedged: nothing watched changed for " + std::to_string(kWedgeMs / 1000) + " s of input");
      return Close(true);
    }
    if (now >= lengthMs) return Close(true);

    if (aimMenu >= 0) Aim();
    if (releaseAt && now >= releaseAt) {
      Release();
      releaseAt = 0;
    }
    if (releaseAt || now < nextAt) return;

    if (road) {
      if (mode == 4 || mode == 3) return RoadAction(mode);
      road = false;
    }
    if (!returning && now >= returnAt && (mode == 4 || mode == 5 || mode == 7)) {
      returning = true;
      returnSince = now;
      DropSteps();
    }
    if (answerFirst && (now > answerUntil || mode != 4)) answerFirst = false;
    // (boxes standing under the field's settings window wait for it: the window has the keys)
    const bool question = (mode == 4 || mode == 5 || mode == 7) && ChoiceBoxes.state == 2 && ChoiceBoxes.opened &&
                          !(mode == 4 && GetFieldSubState() == 8);
    if (!question) questionSince = 0, questionCounted = false;
    else if (!questionSince) questionSince = now;
    if (mode == 1) {
      if (Chance(50)) Hold({sc::Return}, Draw(100, 2500), Draw(0, 300));  // the skip
      else RandomAction();
    } else if (mode == 2) {
      TitleAction();
    } else if (question && (answerFirst || now - questionSince >= kQuestionPatienceMs)) {
      if (!answerFirst && !questionCounted) ++events["questions answered after standing 20 s"];
      questionCounted = true;
      AnswerPrompt();
    } else if (returning) {
      ReturnAction(mode);
    } else if (!steps.empty()) {
      if (now - stepsSince > 6000) {
        ++events["rings given up"];
        if (trace)
          std::printf("soak: %u ms ring given up: menu %d shown %u opening %d, ring cursor %d settled %d, %zu steps left\n",
                      now, GetCurrentMenu(), GetCurrentMenu() >= 0 ? MenuWindow[GetCurrentMenu()].shown : 0u,
                      MenuStack.opening, RingCursor, RingSettledSlot, steps.size());
        DropSteps();
      } else if (steps.front()()) {
        steps.pop_front();
      }
    } else if (Busy(mode) && now - busySince > busyPatience) {
      if (Chance(70)) Hold({Chance(50) ? sc::X : sc::Escape}, 50, 150);
      else Unstick();
    } else {
      RandomAction();
    }
  }

  // What a run of the default length never ran, one line each.
  std::vector<std::string> NeverRan() {
    std::vector<std::string> missing;
    for (uint32_t m : kModesRun)
      if (!entries[m]) missing.push_back(std::string("mode ") + std::to_string(m) + " (" + ModeName(m) + ")");
    for (int s : kSubStatesRun)
      if (!subStates[s]) missing.push_back("field sub-state " + std::to_string(s));
    for (int f : kFacilityTypesRun)
      if (!facilities[f]) missing.push_back("facility type " + std::to_string(f) + " (" + FacilityName(f) + ")");
    for (int m : kMenusRun)
      if (!menus[m]) missing.push_back("menu " + std::to_string(m));
    for (const char* kind : {"party spell", "party technique", "monster technique"})
      if (!Ran(kind)) missing.push_back(std::string("a ") + kind);
    if (!events["slot machine games"]) missing.push_back("the slot machine");
    for (const StageWay& w : round)
      if (!ways[PlanName(w)]) missing.push_back("the way: " + PlanName(w));
    return missing;
  }

  std::string Report(double seconds) const {
    std::ostringstream out;
    out << "soak: seed " << seed << ", " << now << " virtual ms in " << seconds << " s, " << sessions
        << " program starts\n  modes entered:";
    for (const auto& [mode, n] : entries) out << " " << ModeName(mode) << " " << n << ",";
    out << "\n  field sub-states:";
    for (const auto& [sub, n] : subStates) out << " " << sub << ": " << n << ",";
    out << "\n  menus:";
    for (const auto& [menu, n] : menus) out << " " << menu << ": " << n << ",";
    out << "\n  facilities:";
    for (const auto& [type, n] : facilities) out << " " << FacilityName(type) << " (" << type << ") " << n << ",";
    out << "\n  spells and techniques:";
    for (const auto& [what, n] : casts) out << " " << what << ": " << n << ",";
    out << "\n  slot machine play states:";
    for (int s : slotStates) out << " " << s;
    out << "\n  ways to the stages (taken, longest ms to the field or the dungeon):";
    for (const auto& [what, n] : ways) {
      const auto ms = wayMs.find(what);
      out << "\n    " << what << ": " << n << (ms != wayMs.end() ? ", " + std::to_string(ms->second) + " ms" : "");
    }
    out << "\n ";
    for (const auto& [what, n] : events) out << " " << what << " " << n << ",";
    out << "\n  real s / virtual s by mode (mode*100+sub-state):";
    for (const auto& [where, sec] : wallByMode)
      out << " " << where << ": " << static_cast<int>(sec * 10) / 10.0 << "/" << virtualByMode.at(where) / 1000 << ",";
    out << "\n  field maps:";
    for (int m : maps) out << " " << m;
    out << "\n  dungeon floors (dungeon*100+floor):";
    for (int f : floors) out << " " << f;
    out << "\n";
    return out.str();
  }
};

#if defined(__SANITIZE_ADDRESS__)
void OnSanitizerDeath() {
  static bool reported = false;
  Soak* soak = ActiveSoak;
  if (!soak || reported) return;
  reported = true;
  std::fprintf(stderr, "soak: died with seed %u at virtual time %u ms\n  state: %s\n", soak->seed, soak->now,
               soak->watched.Text().c_str());
  std::error_code ec;
  fs::create_directories(soak->failures, ec);
  const fs::path png = soak->failures / ("seed-" + std::to_string(soak->seed) + "-died-at-" + std::to_string(soak->now) + ".png");
  if (platform::headless::SaveFramePng(png.string())) std::fprintf(stderr, "  capture: %s\n", png.string().c_str());
}
// The undefined-behaviour sanitizer's reports do not pass the death callback: its hook for a
// report runs just before it ends the process.
extern "C" void __ubsan_on_report() { OnSanitizerDeath(); }
#endif

TEST_F(SampleGame, RandomInputOverTheWholeGameNeitherBreaksNorWedgesIt) {
  const uint32_t length = EnvNumber("KT_SOAK_MS", std::getenv("KT_LONG_SWEEP") ? kLongMs : kCiMs);
  Soak soak(EnvNumber("KT_SOAK_SEED", kCiSeed), std::max<uint32_t>(length, 1));
  ActiveSoak = &soak;
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_set_death_callback(OnSanitizerDeath);
#endif
  platform::headless::ClearMessageBoxLog();
  GameStepTrace = &Soak::Trace;
  platform::headless::SetMaxMs(0xF0000000u);
#if defined(__SANITIZE_ADDRESS__)
  const size_t heapBefore = __sanitizer_get_current_allocated_bytes();
#endif
  const double start = Seconds();
  int code = 0;
  // Each program starts at the launcher; one that closes for the next round starts again.
  while (!soak.over) {
    SetGameMode(0);
    DebugLaunch = 0;
    DebugMode = 0;
    FieldPacing.next = 0;
    WorldMapState.nextFrame = 0;
    NextTickTime = kNoTick;
    platform::headless::SetDeveloperStart(true);
    soak.BeginProgram();
    code = Play("# input from the soak's own hook\n" + soak.LauncherLines(platform::TimeMs() - 0x00010000u));
    soak.Release();
    if (code != 0 || !soak.closed) break;
  }
  const double seconds = Seconds() - start;
  platform::headless::SetMaxMs(0);
  platform::headless::SetDeveloperStart(false);
  GameStepTrace = nullptr;
  ActiveSoak = nullptr;
  soak.Release();
  platform::headless::ResetSound();  // the test backend's logs of what each sound delivered
#if defined(__SANITIZE_ADDRESS__)
  // What the exit left allocated (with the test backend's last frame): for the report.
  std::printf("soak: heap after exit %zd bytes over the start\n",
              static_cast<ssize_t>(__sanitizer_get_current_allocated_bytes() - heapBefore));
#endif

  std::printf("%s", soak.Report(seconds).c_str());
  std::fflush(stdout);
  for (const std::string& f : soak.faults) ADD_FAILURE() << f;
  EXPECT_TRUE(soak.closed) << "the game ended by itself at virtual time " << soak.now << " ms with seed "
                           << soak.seed << "\n  state: " << soak.watched.Text();
  EXPECT_EQ(code, 0) << "seed " << soak.seed;
  // The default run and any run of the full length ran everything; another seed's short run
  // may leave the round's last ways untaken, and only names them.
  if (soak.faults.empty()) {
    std::string missing;
    for (const std::string& m : soak.NeverRan()) missing += "\n  " + m;
    if ((soak.seed == kCiSeed && soak.lengthMs >= kCiMs) || soak.lengthMs >= kLongMs)
      EXPECT_TRUE(missing.empty()) << "never ran, seed " << soak.seed << ":" << missing;
    else if (!missing.empty())
      std::printf("never ran, seed %u:%s\n", soak.seed, missing.c_str());
  }
}

}  // namespace
}  // namespace kt
