// Random input over the whole game on the sample data, from a seed the run prints: held and
// pressed directions and buttons, the menu button, F1-F4 and F10-F12, the pointer moving and
// clicking inside and outside the picture. Every 30 to 90 virtual seconds the soak goes back to
// the title (F4 and the prompt's first choice) and from the title starts a new game, loads a slot
// or jumps with F11 or F12, so every stage comes round again.
//
// It fails on a message box, on the game ending by itself, and on a wedge: the watchdog state
// (mode, field sub-state or scene state, menu, opening or title step, leader cell, script
// position, party HP) unchanged for 60 virtual seconds while input arrives. A crash or a
// sanitizer report ends the process; the sanitizers' death callback then names the seed and the
// virtual time. A leak at exit is LeakSanitizer's report when the test program ends (ctest runs
// each test in a process of its own). On a failure the seed, the virtual time, the state and a
// capture go to <build>/soak-failures/.
//
// KT_SOAK_SEED=n picks the seed; KT_SOAK_MS=n the virtual milliseconds (a short slice by
// default, 1,000,000 with KT_LONG_SWEEP=1); KT_SOAK_TRACE=1 prints each change of mode, the
// title's steps and every 5 s the tactical state.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
#include "battle/tactical_frame.h"
#include "frontend/scene.h"
#include "frontend/slot_machine.h"
#include "frontend/title_windows.h"
#include "game/characters.h"
#include "game/choice.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "game/triggers.h"
#include "game/save.h"
#include "magic/magic_cast.h"
#include "maps/dungeon_generator.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "maps/world_map.h"
#include "menus/menu_window.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "techniques/monster_tech.h"
#include "tests/e2e/sample_game.h"

namespace kt {
namespace {

namespace sc = platform::scan;
namespace fs = std::filesystem;

// The default run: short enough for a loaded machine, and the first title's plan is the run down
// into dungeon 0, so the opening, the title, the field and the tactical mode all come round.
constexpr uint32_t kCiSeed = 38;
constexpr uint32_t kCiMs = 75000;
constexpr uint32_t kLongMs = 1000000;
constexpr uint32_t kWedgeMs = 60000;
// A return to the title that has not reached it after this long plays at random for a while.
constexpr uint32_t kReturnPatienceMs = 20000;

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

  bool operator==(const Watched&) const = default;

  std::string Text() const {
    std::ostringstream out;
    out << "mode " << mode << " (" << ModeName(mode) << "), field sub-state " << sub << ", scene state " << scene
        << ", menu " << menu << ", opening/title step " << step << " (mode state " << sceneMode << ", window step "
        << window << "), leader cell (" << x << "," << y << "), script pc " << pc << " state " << scriptState
        << ", party HP " << hp << ", cast state " << cast << ", technique state " << tech << ", world map step "
        << worldStep << " place " << worldPlace << " progress " << worldProgress << ", ending step " << endingStep << " at " << endingMs
        << " ms, slot play state " << slotState << ", monster technique step " << monsterTechStep;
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
  return w;
}

// What the title is asked for.
enum class Plan { None, NewGame, Road, Load, F11, F12, F10 };

// A new game's run out of map 63, in ms from the field's first frame: Enter through the story of
// the first arrival, then a run west through the gap in its wall.
struct RoadStep {
  uint32_t at;
  uint8_t key, with;
  uint32_t ms;
};
// The street (map 70) and the block of map 63 that leads there.
constexpr int kStreetMap = 70, kStreetDoorBlock = 12;

constexpr RoadStep kRoad[] = {{3599, sc::Return, 0, 50},
                              {4599, sc::Return, 0, 50},
                              {6599, sc::Return, 0, 50},
                              {7583, sc::Left, sc::LShift, 1066}};

struct Soak;
Soak* ActiveSoak = nullptr;

struct Soak {
  uint32_t seed;
  uint32_t lengthMs;
  std::mt19937 rng;
  fs::path failures = fs::path(kBuild) / "soak-failures";

  bool started = false, closed = false;
  uint32_t start = 0, lastTime = 0, now = 0;  // now: virtual ms since the first pass

  // The input held by the current action, released at releaseAt; the next action from nextAt.
  std::vector<uint8_t> keys;
  std::vector<int> vks;
  bool left = false, right = false;
  uint32_t releaseAt = 0, nextAt = 0;

  bool returning = false;
  uint32_t returnAt = 0, returnSince = 0;
  Plan plan = Plan::None;
  bool road = false;  // playing the road from the field's first frame (roadStart, 0 before)
  uint32_t roadStart = 0;
  size_t roadNext = 0;
  bool mapOne = false, mapOneBlock = false;
  int mapOneArrivals = 0;
  uint32_t mapOneMs = 0;
  std::vector<Plan> bag;
  bool firstPlanDrawn = false;
  int planSlot = -1;
  int menuPresses = 0;  // keys sent to the title menu for this plan

  Watched watched;
  uint32_t changedAt = 0;
  size_t boxesSeen = 0;

  uint32_t lastMode = 0, modeSince = 0;
  std::map<uint32_t, int> entries;
  std::map<std::string, int> events;
  std::set<int> maps, floors;
  std::vector<std::string> faults;

  bool trace = std::getenv("KT_SOAK_TRACE") != nullptr;
  uint32_t nextDump = 0;

  Soak(uint32_t seed_, uint32_t length) : seed(seed_), lengthMs(length), rng(seed_) {}

  uint32_t Draw(uint32_t lo, uint32_t hi) { return lo + static_cast<uint32_t>(rng() % (hi - lo + 1)); }
  bool Chance(int percent) { return static_cast<int>(rng() % 100) < percent; }

  static void Trace(const char*) {
    if (ActiveSoak) ActiveSoak->Pass();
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
    if (ChoiceBoxes.selection == 0)
      Hold({sc::Return}, 50, 150);
    else
      Hold({ChoiceBoxes.selection == -1 ? sc::Down : sc::Up}, 50, 100);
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

  // Map 1's trigger into dungeon 0 is not walked onto at random: on every other arrival, once
  // the map has faded in and no script runs, its block starts as stepping on the trigger would.
  void MapOneDungeonBlock(uint32_t mode) {
    // (a field without a walking party, after F11 or F12 from a fresh title, has nobody to step on it)
    const bool onMapOne = mode == 4 && CurrentEventMap == 1 && FieldMember(0) != nullptr;
    if (!onMapOne) {
      if (mode != 3) mapOne = false;
      return;
    }
    if (!mapOne) {
      mapOne = true;
      mapOneMs = 0;
      mapOneBlock = ++mapOneArrivals % 2 == 1;
    }
    if (!mapOneBlock || AreaTrigger[0].event != 5 || IsFadeBusy() || LastScriptState != kScriptIdle) return;
    if (++mapOneMs < 300) return;  // 300 ms faded in and idle
    mapOneBlock = false;
    ++events["dungeon blocks started on map 1"];
    StartEvent(5);
  }

  // Neither the yard's wall that leads to the street nor the street's machines are found at random either:
  // on every third arrival on map 63 off the road, once it is idle, the yard's block takes the party to the
  // street, and there the block of machine 0 or 2 starts as examining it would. What follows is
  // random input, and the watchdog sees the machine's play state.
  bool streetArrival = false, streetBlock = false;
  int map63Arrivals = 0, streetVisits = 0, lastMap = -1;
  uint32_t idleMs = 0;

  void StreetBlocks(uint32_t mode) {
    const bool idle = mode == 4 && FieldMember(0) != nullptr && !IsFadeBusy() && LastScriptState == kScriptIdle &&
                      GetFieldSubState() == 0;
    const int map = mode == 4 ? CurrentEventMap : -1;
    if (map != lastMap && map >= 0) {
      if (map == 63) streetBlock = !road && ++map63Arrivals % 3 == 1;  // the road runs on west
      if (map == kStreetMap) streetArrival = true;
      idleMs = 0;
    }
    if (map >= 0) lastMap = map;
    if (!idle || ++idleMs < 300) return;  // 300 ms faded in and idle
    if (map == 63 && streetBlock && AreaTrigger[2].event == kStreetDoorBlock) {
      streetBlock = false;
      ++events["street doors opened on map 63"];
      StartEvent(kStreetDoorBlock);
    } else if (map == kStreetMap && streetArrival) {
      streetArrival = false;
      ++events["slot machines started on the street"];
      StartEvent(streetVisits++ % 2 == 0 ? 5 : 6);
    }
  }

  // -- the title ------------------------------------------------------------------------------

  // The plans come from a shuffled bag of the five, so each comes round in every five titles;
  // now and then F10 back to the opening instead.
  void DrawPlan() {
    if (!firstPlanDrawn) {
      firstPlanDrawn = true;
      plan = Plan::Road;
    } else if (Chance(5)) {
      plan = Plan::F10;
    } else {
      if (bag.empty()) {
        bag = {Plan::NewGame, Plan::Road, Plan::Load, Plan::F11, Plan::F12};
        std::shuffle(bag.begin(), bag.end(), rng);
      }
      plan = bag.back();
      bag.pop_back();
    }
    planSlot = -1;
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
        if (plan == Plan::Load && planSlot < 0) {
          std::vector<int> used;
          for (int s = 0; s < kSaveSlotCount; ++s)
            if (SaveHeaderTable[s].used) used.push_back(s);
          if (!used.empty()) planSlot = used[rng() % used.size()];
        }
        if (plan != Plan::Load || planSlot < 0 || !SaveHeaderTable[planSlot].used) {
          // No slot to load: back to the menu and a new game.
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
    text << "seed " << seed << ", virtual time " << now << " ms: " << what << "\n  state: " << watched.Text();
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

  void Close() {
    Release();
    closed = true;
    platform::headless::PushClose();
  }

  void Count(uint32_t mode) {
    if (mode == lastMode) return;
    if (trace)
      std::printf("soak: %u ms %s -> %s (plan %d, returning %d)\n", now, ModeName(lastMode), ModeName(mode),
                  static_cast<int>(plan), returning ? 1 : 0);
    ++entries[mode];
    modeSince = now;
    if (mode == 2) {
      if (returning) ++events["returns to the title"];
      returning = false;
      plan = Plan::None;
      returnAt = now + Draw(30000, 90000);
    }
    if (lastMode == 2) {
      switch (plan) {
        case Plan::NewGame: ++events["new games"]; break;
        case Plan::Road:
          ++events["new games running out of map 63"];
          road = true;
          roadStart = roadNext = 0;
          break;
        case Plan::Load: ++events["loads"]; break;
        case Plan::F11: ++events["F11 from the title"]; break;
        case Plan::F12: ++events["F12 from the title"]; break;
        case Plan::F10: ++events["F10 from the title"]; break;
        case Plan::None: ++events["title left otherwise"]; break;
      }
      plan = Plan::None;
    }
    lastMode = mode;
  }

  void Pass() {
    const uint32_t t = platform::TimeMs();
    if (!started) {
      started = true;
      start = lastTime = t;
      returnAt = Draw(30000, 90000);
      watched = Observe();
      lastMode = 0;
      std::printf("soak: seed %u, %u virtual ms\n", seed, lengthMs);
      std::fflush(stdout);
    }
    if (closed || t == lastTime) return;
    lastTime = t;
    now = t - start;

    const uint32_t mode = GetGameMode();
    Count(mode);
    MapOneDungeonBlock(mode);
    StreetBlocks(mode);
    if (mode == 4 && now - modeSince > 500) maps.insert(CurrentEventMap);
    if (mode == 7 && FloorState.floor >= 0) floors.insert(FloorState.dungeon * 100 + FloorState.floor);

    const auto& boxes = platform::headless::MessageBoxLog();
    if (boxes.size() > boxesSeen) {
      for (size_t i = boxesSeen; i < boxes.size(); ++i) Fail("a message box: " + boxes[i]);
      boxesSeen = boxes.size();
      return Close();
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
      return Close();
    }
    if (now >= lengthMs) return Close();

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
    }
    if (mode == 1) {
      if (Chance(50)) Hold({sc::Return}, Draw(100, 2500), Draw(0, 300));  // the skip
      else RandomAction();
    } else if (mode == 2) {
      TitleAction();
    } else if (returning) {
      ReturnAction(mode);
    } else {
      RandomAction();
    }
  }

  std::string Report(double seconds) const {
    std::ostringstream out;
    out << "soak: seed " << seed << ", " << now << " virtual ms in " << seconds << " s\n  modes entered:";
    for (const auto& [mode, n] : entries) out << " " << ModeName(mode) << " " << n << ",";
    out << "\n ";
    for (const auto& [what, n] : events) out << " " << what << " " << n << ",";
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
  const int code = Play("# input from the soak's own hook\n");
  const double seconds = Seconds() - start;
  platform::headless::SetMaxMs(0);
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
  // Each stage the title leads to came round (a run of at least the default length).
  if (soak.lengthMs >= kCiMs) {
    for (uint32_t mode : {1u, 2u, 4u, 7u}) EXPECT_GT(soak.entries[mode], 0) << ModeName(mode) << ", seed " << soak.seed;
  }
}

}  // namespace
}  // namespace kt
