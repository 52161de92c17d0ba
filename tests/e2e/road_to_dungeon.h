// The main road into dungeon 0 in this process: a start as a fresh program makes it, and the
// hook that runs map 1's dungeon block once the map has faded in, as stepping on its trigger would.
#pragma once
#include <cstdint>
#include <string>

#include "battle/tactical_frame.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/sound_wrappers.h"
#include "game/triggers.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_generator.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "maps/weather.h"
#include "tests/e2e/sample_game.h"

namespace kt {

class FreshProgramGame : public SampleGame {
 protected:
  void SetUp() override {
    SampleGame::SetUp();
    // as a fresh program starts: no music, no dungeon, the field from its start
    StopBgm();
    FloorState.dungeon = FloorState.floor = -1;
    SetFieldModeState(0);
    ClearWeather();
    SetEventBattle(0);
    SetSceneState(0);
  }
  void TearDown() override {
    ClearWeather();
    SampleGame::TearDown();
  }
};

// Map 1's trigger of block 5 is not stepped on: ten field frames after map 1 has faded in (map 63
// reached first, since earlier tests leave their map behind) the block starts.
struct MapOneDungeonBlock {
  bool left63 = false, blockStarted = false;
  uint32_t fieldTicks = 0;

  // True when the step was map 1's field frame (the caller's hook has nothing more to do).
  bool OnStep(const std::string& step) {
    if (step == "RunFieldMode" && CurrentEventMap == 63) left63 = true;
    if (step != "RunFieldMode" || !left63 || CurrentEventMap != 1 || GetGameMode() != 4 ||
        AreaTrigger[0].event != 5 || IsFadeBusy())
      return false;
    if (++fieldTicks > 10) {
      StartEvent(5);
      blockStarted = true;
    }
    return true;
  }
};

}  // namespace kt
