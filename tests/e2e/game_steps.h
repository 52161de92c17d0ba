// The game's start-up and shutdown calls in their order, and a log of the mode machine's trace.
#pragma once
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/game_mode.h"

namespace kt::test {

// InitGame's calls; the developer start adds "OpenDebugDialog" at the end.
inline const std::vector<std::string> kInitGameSteps = {
    "InitFontSystem",    "ClearColorCycles",    "SPR_InitSpriteSystem", "ClearMouseRegions",
    "LoadMenuGraphics",  "LoadCharacterData",   "ResetItems",           "InitMonsters",
    "InitMagic",         "LoadTechCommonAnime", "InitMapView",          "InitMessageSystem",
    "ResetHouseRooms",   "LoadCursorShapes",    "InitSound",            "CreateMusicWindow",
    "SetupGameFonts",    "LoadSettings"};

inline const std::vector<std::string> kExitGameSteps = {
    "FreeFonts",         "FreeDungeonMode",     "FreeMapView",      "FreePartyGraphics",
    "FreeMonsterSystem", "FreeMessageSystem",   "FreeMenuGraphics", "FreeMagic",
    "FreeTechCommonAnime", "SPR_FreeSpriteSystem", "FreeCursorShapes", "ReleaseDisplay",
    "ShutdownInput",     "DestroyMusicWindow",  "StopStream",       "CloseStream",
    "ShutdownSound"};

// a followed by b.
inline std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Collects the names of the traced calls (without their arguments) while it exists; onStep
// runs after each one is logged.
class StepLog {
 public:
  StepLog() {
    Active() = this;
    GameStepTrace = [](const char* call) {
      std::string name(call);
      name = name.substr(0, name.find('('));
      StepLog* log = Active();
      log->steps.push_back(name);
      if (log->onStep) log->onStep(name);
    };
  }
  ~StepLog() {
    GameStepTrace = nullptr;
    Active() = nullptr;
  }
  StepLog(const StepLog&) = delete;
  StepLog& operator=(const StepLog&) = delete;

  int Count(const std::string& name) const {
    int n = 0;
    for (const auto& s : steps) n += s == name;
    return n;
  }
  // The index of the first step with the name, or -1.
  int Find(const std::string& name) const {
    for (size_t i = 0; i < steps.size(); ++i)
      if (steps[i] == name) return static_cast<int>(i);
    return -1;
  }
  // n steps from index i (fewer at the end).
  std::vector<std::string> Slice(int i, size_t n) const {
    if (i < 0 || static_cast<size_t>(i) >= steps.size()) return {};
    auto from = steps.begin() + i;
    return {from, from + std::min(n, static_cast<size_t>(steps.end() - from))};
  }

  std::vector<std::string> steps;
  std::function<void(const std::string&)> onStep;

 private:
  static StepLog*& Active() {
    static StepLog* active = nullptr;
    return active;
  }
};

}  // namespace kt::test
