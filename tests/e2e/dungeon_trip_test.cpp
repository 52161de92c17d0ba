// The game on the sample data from field map 1 into dungeon 0 and out again: map 1's dungeon
// block enters the dungeon, floor 1 fades in (its view, minimap and caption captured), the down
// stairs lead over floors 2 and 3 to the lower exit in the town, map 63, whence the party is sent
// to map 1 again, and a second visit leaves by the up stairs of floor 1 through the upper exit. The mode, the request and the music are checked
// at each step.
//
// The tactical tick plays the floors; before each of its passes the test stands in for the
// party's walk to the stairs (a pending floor change and the fade-out, as the stairs' step end
// sets them) and gives each floor's reseed a clock of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "engine/color_cycle.h"
#include "engine/display.h"
#include "engine/sprite_anime.h"
#include "engine/sprite_render.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/sound_wrappers.h"
#include "game/transitions.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_frame.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_renderer.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "maps/minimap.h"
#include "maps/weather.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "tests/e2e/road_to_dungeon.h"
#include "tests/e2e/sample_dungeon.h"
#include "tests/support/picture.h"
#include "tests/e2e/title_prefix.h"

namespace kt {
namespace {

// What the game showed at one step of the trip.
struct Step {
  std::string what;
  uint32_t mode;
  uint32_t requestKind, requestNumber;
  int music;
  int floor;
  int answer;  // 1 on the floor, 0 left the dungeon, 9 no floor entered
  bool operator==(const Step&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Step& s) {
  return out << "{" << s.what << ": mode " << s.mode << ", request " << s.requestKind << "/" << s.requestNumber
             << ", music " << s.music << ", floor " << s.floor << ", answer " << s.answer << "}";
}

class DungeonTrip : public FreshProgramGame {
 protected:
  void Note(const std::string& what, int answer = 9) {
    steps.push_back({what, GetGameMode(), TransitionRequest.kind, TransitionRequest.number, BgmState.current,
                     FloorState.floor, answer});
  }

  // Before each pass of mode 7.
  void BeforeDungeonPass() {
    const int state = GetSceneState();
    if (state == 21 && !entering) {
      // Each floor reseeds from a clock of its own, whatever the earlier games of this program
      // took, so that the floors and the capture stay the same. The clock only moves on.
      entering = true;
      travel = GetPendingFloorChange() == 17 ? 2 : GetPendingFloorChange() == 18 ? 1 : 0;
      platform::headless::SetTime(200000 + 20000 * static_cast<uint32_t>(entries++));
      return;
    }
    if (entering) NoteEntry();
    int r, g, b;
    GetScreenTint(&r, &g, &b);
    if (state != 0 || GetDisplayMode() != 0 || r != 100) return;
    if (++passesInPlay < 10) return;
    passesInPlay = 0;
    if (visit == 1 && FloorState.floor == 1 && !captured) {
      captured = true;
      platform::headless::SaveFramePng(std::string(KT_BINARY_DIR) + "/dungeon_trip_floor1.png");
      floor1 = test::PictureFrom16(platform::headless::LastFrame().data(), 640, 640, 480);
      Note("floor 1 shown");
    }
    // the stairs: down on the first visit, up on the second
    SetPendingFloorChange(visit == 1 ? 18 : 17);
    SetSceneState(22);
  }
  // After the tick that entered a floor: 1 on the floor, 0 when the party has left.
  void NoteEntry() {
    entering = false;
    Note(travel == 0 ? "floor entered" : travel == 1 ? "down the stairs" : "up the stairs",
         GetGameMode() == 7 && GetDisplayMode() != -1 ? 1 : 0);
  }

  std::vector<Step> steps;
  int passesInPlay = 0, visit = 0, entries = 0, travel = 0;
  bool captured = false, entering = false;
  test::RgbPicture floor1;
};

TEST_F(DungeonTrip, MapOnesBlockEntersDungeonZeroWhoseStairsLeadOutByBothExits) {
  int framesOnMap = 0, lastMap = -1;
  bool started = false, done = false;
  log.onStep = [&](const std::string& step) {
    if (entering && step != "DungeonFrame") NoteEntry();  // the floor's tick left the dungeon
    if (step == "RunTitleMode" && !started) {
      // a game on map 1 with the sample company
      started = true;
      FormSampleCompany();
      EnterFieldMap(0, 0, 0, 1, 44, 38, 0);
      SetGameMode(3);
      return;
    }
    if (step == "RunFieldMode" && GetGameMode() == 4) {
      if (static_cast<int32_t>(platform::TimeMs() - FieldPacing.next) <= 0) return;
      if (CurrentEventMap != lastMap) {
        lastMap = CurrentEventMap;
        framesOnMap = 0;
      }
      ++framesOnMap;
      if (CurrentEventMap == 63 && framesOnMap == 40) {
        // the town, whose script tells the new chapter: the party is sent to map 1 again
        Note("back in the town by the lower exit");
        EnterFieldMap(0, 0, 0, 1, 44, 38, 0);
        FieldState.FieldExitFlag = 1;
        return;
      }
      if (LastScriptState != kScriptIdle || FieldFade.r != 128 || framesOnMap != 40) return;
      if (visit == 0) {
        Note("map 1");
      } else if (visit == 1) {
        Note("map 1 again");
      } else {
        Note("back on map 1 by the upper exit");
        done = true;
        platform::headless::PushClose();
        return;
      }
      // the dungeon block, as its area trigger starts it
      ++visit;
      StartEvent(5);
      return;
    }
    if (step == "ResetForDungeon") {
      Note("dungeon mode");
      lastMap = -1;  // the field counts its frames afresh when it comes back
    }
    if (step == "DungeonFrame") BeforeDungeonPass();
  };
  platform::headless::SetMaxMs(600000);
  EXPECT_EQ(Play(test::kSkipOpening), 0);
  platform::headless::SetMaxMs(0);
  ASSERT_TRUE(done) << "visit " << visit << ", " << steps.size() << " steps";

  const uint32_t map1 = 1, town = 63;
  // The title's music (3) plays on: the game was put on map 1 from the title's pass, without the
  // title's leaving step, until the dungeon's own music.
  const std::vector<Step> expected = {
      {"map 1", 4, 1, map1, 3, -1, 9},
      {"dungeon mode", 6, 0, 0, 3, -1, 9},
      {"floor entered", 7, 0, 0, 2, 1, 1},
      {"floor 1 shown", 7, 0, 0, 2, 1, 9},
      {"down the stairs", 7, 0, 0, 2, 2, 1},
      {"down the stairs", 7, 0, 0, 2, 3, 1},
      {"down the stairs", 4, 1, town, 2, 4, 0},
      {"back in the town by the lower exit", 4, 1, town, 2, 4, 9},
      {"map 1 again", 4, 1, map1, 2, 4, 9},
      {"dungeon mode", 6, 0, 0, 2, 4, 9},
      {"floor entered", 7, 0, 0, 2, 1, 1},
      {"up the stairs", 4, 1, map1, 2, 0, 0},
      {"back on map 1 by the upper exit", 4, 1, map1, 2, 0, 9},
  };
  EXPECT_EQ(steps, expected);
  EXPECT_TRUE(test::MatchesStoredPicture(floor1, std::string(KT_SOURCE_DIR) + "/tests/e2e/dungeon_trip_floor1.png",
                                         std::string(KT_BINARY_DIR) + "/dungeon_trip_floor1_actual.png"));
}

}  // namespace
}  // namespace kt
