// Straight into dungeon 0 on the sample data, then every pass of the program a tactical tick:
// the title hands over to map 1 with the sample company, map 1's dungeon block starts once the
// map has faded in, and in the dungeon the clock is put just past the next tick's time before
// each pass, which then runs the test's own tick first.
#pragma once
#include <functional>
#include <string>

#include "battle/tactical_frame.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/transitions.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "tests/e2e/sample_game.h"

namespace kt {

struct DungeonTicks {
  std::function<void()> onTitle;  // before the company is formed
  std::function<void()> onTick;   // before each tactical tick
  bool started = false, entered = false;
  int framesOnMap = 0;

  void Step(test::StepLog& log, const std::string& step) {
    if (log.steps.size() > 4096) log.steps.clear();
    if (step == "RunTitleMode" && !started) {
      started = true;
      if (onTitle) onTitle();
      FormSampleCompany();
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
};

}  // namespace kt
