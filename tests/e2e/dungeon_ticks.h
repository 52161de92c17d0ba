// Straight into dungeon 0 on the sample data, then every pass of the program a tactical tick:
// the title hands over to map 1 with the sample company, map 1's dungeon block starts once the
// map has faded in, and in the dungeon the clock is put just past the next tick's time before
// each pass, which then runs the test's own tick first.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "battle/monster_ai.h"
#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/transitions.h"
#include "maps/dungeon_view.h"
#include "maps/event_map.h"
#include "maps/map_file.h"
#include "game/characters.h"
#include "game/party.h"
#include "magic/screen_tint.h"
#include "maps/field_mode.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/system.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"
#include "tests/support/picture.h"

namespace kt {

struct DungeonTicks {
  std::function<void()> onTitle;  // before the company is formed
  std::function<void()> onTick;   // before each tactical tick
  std::function<void()> formCompany;  // the walking company; the sample company when unset
  bool started = false, entered = false;
  int framesOnMap = 0;

  void Step(test::StepLog& log, const std::string& step) {
    if (log.steps.size() > 4096) log.steps.clear();
    if (step == "RunTitleMode" && !started) {
      started = true;
      if (onTitle) onTitle();
      if (formCompany) formCompany();
      else FormSampleCompany();
      EnterFieldMap(0, 0, 0, 1, 44, 38, 0);
      SetGameMode(3);
      return;
    }
    if (step == "RunFieldMode" && GetGameMode() == 4 && !entered) {
      if (static_cast<int32_t>(platform::TimeMs() - FieldPacing.next) <= 0) return;
      if (LastScriptState != kScriptIdle || FieldFade.r != 128 || ++framesOnMap != 40) return;
      entered = true;
      StartEvent(5);  // the dungeon block, as its area trigger starts it
      return;
    }
    if (step != "DungeonFrame") return;
    if (NextTickTime != kNoTick) platform::headless::SetTime(NextTickTime + 1);
    if (onTick) onTick();
  }

  // The game's entry past the opening (play(script) answers its exit code), each of the
  // program's steps through Step, the virtual clock without a limit meanwhile.
  template <typename PlayFn>
  int PlayThrough(test::StepLog& log, PlayFn play) {
    log.onStep = [&](const std::string& step) { Step(log, step); };
    platform::headless::SetMaxMs(0xF0000000u);
    const int code = play(test::kSkipOpening);
    platform::headless::SetMaxMs(0);
    log.onStep = nullptr;
    return code;
  }
};

// A company for DungeonTicks::formCompany: the characters at level 10, walking in that order,
// the draws seeded.
inline std::function<void()> LevelTenCompany(std::vector<int> characters) {
  return [characters] {
    platform::SeedRandom(2024);
    ClearParty();
    for (int c : characters) AddCharacter(c, 10);
    for (int c : characters) JoinFieldParty(FindRosterSlot(c));
  };
}

// A free cell to place a unit on: floor in its block, no member and no monster there.
inline bool FreeCell(int x, int y) {
  const int kx = x & ~3, ky = y & ~3;
  return GetMapAttr(kx, ky) == 0 && GetMapWallAttr(kx, ky) == 0 && !FindMemberAtCell(x, y) &&
         FindMonsterAtCell(-1, x, y) < 0;
}

// The centre of a tile on the screen, as the pointer's tile is read.
inline void TilePoint(int x, int y, int* sx, int* sy) {
  *sx = 32 + 16 * (x - DungeonView.scrollX) + 8;
  *sy = 16 + 16 * (y - DungeonView.scrollY) + 8;
}

// The floor's monsters taken away, their plans with them.
inline void ClearFloorMonsters() {
  for (int m = 0; m < kMonsterCount; ++m) RemoveMonster(m);
  SetMonsterCount(0);
  for (int m = 0; m < kMonsterCount; ++m) ClearMonsterPlan(m);
}

// The part of a picture at (x0, y0), black where it lies outside.
inline test::RgbPicture CropOf(const test::RgbPicture& p, int x0, int y0, int w, int h) {
  test::RgbPicture out;
  out.width = w;
  out.height = h;
  out.rgb.assign(static_cast<size_t>(w) * h * 3, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = x0 + x, sy = y0 + y;
      if (sx < 0 || sy < 0 || sx >= p.width || sy >= p.height) continue;
      for (int k = 0; k < 3; ++k)
        out.rgb[(static_cast<size_t>(y) * w + x) * 3 + k] = p.rgb[(static_cast<size_t>(sy) * p.width + sx) * 3 + k];
    }
  return out;
}

// The numeric pad's key for each direction 0-7.
inline constexpr uint8_t kStepKeys[8] = {platform::scan::Numpad2, platform::scan::Numpad1, platform::scan::Numpad4,
                                         platform::scan::Numpad7, platform::scan::Numpad8, platform::scan::Numpad9,
                                         platform::scan::Numpad6, platform::scan::Numpad3};

// The party waits for a command: scene state 0 on the map, the screen untinted, the leader
// standing.
inline bool AwaitingCommand() {
  int r = 0, g = 0, b = 0;
  GetScreenTint(&r, &g, &b);
  const FieldPartySlot& f = FieldParty[0];
  return GetSceneState() == 0 && GetDisplayMode() == 0 && r == 100 && f.active &&
         f.character < static_cast<uint32_t>(kCharacterCount) && CharacterTable[f.character].action == 0;
}

// The opening of a scenario's tick: past the limit the run fails and the program closes; until
// the party awaits its command nothing happens; then the row's units are placed once (a refused
// placing fails the run). Answers whether the scenario runs on in this tick.
enum class TickOpening { Waiting, Placed, Running };
template <typename Place>
TickOpening OpenScenarioTick(int* ticks, int limit, bool* failed, bool* placed, Place place) {
  if (++*ticks > limit) {
    *failed = true;
    platform::headless::PushClose();
    return TickOpening::Waiting;
  }
  if (*placed) return TickOpening::Running;
  if (!AwaitingCommand()) return TickOpening::Waiting;
  *placed = true;
  if (!place()) {
    *failed = true;
    platform::headless::PushClose();
    return TickOpening::Waiting;
  }
  return TickOpening::Placed;
}

// A player's command on the tactical ticks: its keys (or the left button) held for two ticks,
// then two ticks with nothing held.
struct KeyHold {
  std::vector<uint8_t> held;
  bool mouse = false, rightButton = false;
  int holdTicks = 0, pauseTicks = 0;

  void Press(std::initializer_list<uint8_t> keys) {
    held = keys;
    auto& in = platform::headless::Input();
    for (uint8_t k : held) in.keys[k] = 0x80;
    holdTicks = 2;
  }
  void Click(int x, int y, bool right = false) {
    auto& in = platform::headless::Input();
    in.mouseX = x;
    in.mouseY = y;
    (right ? in.mouseRight : in.mouseLeft) = true;
    mouse = true;
    rightButton = right;
    holdTicks = 2;
  }
  void Release() {
    auto& in = platform::headless::Input();
    for (uint8_t k : held) in.keys[k] = 0;
    held.clear();
    if (mouse) (rightButton ? in.mouseRight : in.mouseLeft) = false;
    mouse = rightButton = false;
    holdTicks = 0;
  }
  // True while a command's keys are held or the pause after them runs (one tick of it spent).
  bool Busy() {
    if (holdTicks > 0) {
      if (--holdTicks == 0) {
        Release();
        pauseTicks = 2;
      }
      return true;
    }
    if (pauseTicks > 0) {
      --pauseTicks;
      return true;
    }
    return false;
  }
};

}  // namespace kt
