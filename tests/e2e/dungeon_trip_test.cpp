// The game on the sample data from field map 1 into dungeon 0 and out again: map 1's dungeon
// block enters the dungeon, floor 1 fades in (its view, minimap and caption captured), the down
// stairs lead over floors 2 and 3 to the lower exit on map 1, and a second visit leaves by the
// up stairs of floor 1 through the upper exit. The mode, the request and the music are checked
// at each step.
//
// The tactical tick is not built yet: a step hook before each DungeonFrame pass stands in for
// it, ticking every 30 ms as the frame will: it enters the floor as scene state 21 will (after
// the set-up's table read), fades in and out by 8 a tick, takes the stairs as the stairs test
// will (a pending floor change) and draws the frame in the frame's order.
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
#include "tests/e2e/sample_dungeon.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

// What the game showed at one step of the trip.
struct Step {
  std::string what;
  uint32_t mode;
  uint32_t requestKind, requestNumber;
  int music;
  int floor;
  int answer;  // of EnterDungeonFloor, 9 none
  bool operator==(const Step&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Step& s) {
  return out << "{" << s.what << ": mode " << s.mode << ", request " << s.requestKind << "/" << s.requestNumber
             << ", music " << s.music << ", floor " << s.floor << ", answer " << s.answer << "}";
}

// Scene states of the tick that the hook plays.
enum class Scene { Enter, FadeIn, Play, FadeOut, Left };

class DungeonTrip : public SampleGame {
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

  void Note(const std::string& what, int answer = 9) {
    steps.push_back({what, GetGameMode(), TransitionRequest.kind, TransitionRequest.number, BgmState.current,
                     FloorState.floor, answer});
  }

  // One tick of the tactical frame: the update and the drawing of display mode 0 in their order.
  void DrawFrame() {
    ApplyScreenTint();
    UpdateCameraScroll();
    ApplyMapTint();
    UpdateColorCycles();
    UpdateColorFades();
    UpdatePartySprites();
    UpdateMonsterSprites();
    UpdateWeather();
    PlaceChestAndTrapSprites();
    UpdateReductionMap();
    SPR_UpdateSpriteAnimes();
    BuildDrawList();
    test::ShowView();
  }

  // The step hook's tick, before each pass of mode 7.
  void Tick() {
    const uint32_t now = platform::TimeMs();
    if (static_cast<int32_t>(now - nextTick) < 0) return;
    nextTick = now + 30;
    int r, g, b;
    GetScreenTint(&r, &g, &b);
    switch (scene) {
      case Scene::Enter: {
        int travel = 0;
        if (GetPendingFloorChange() == 17) travel = 2;
        if (GetPendingFloorChange() == 18) travel = 1;
        if (travel == 0) LoadDungeonTable();  // the set-up's read
        SetDisplayMode(0);
        SetPendingFloorChange(0);
        // Each floor reseeds from a clock of its own, whatever the earlier games of this program
        // took, so that the floors and the capture stay the same; the clock goes on afterwards.
        const uint32_t now = platform::TimeMs();
        platform::headless::SetTime(50000 + 2000 * static_cast<uint32_t>(entries++));
        const int answer = EnterDungeonFloor(travel);
        platform::headless::SetTime(now);
        Note(travel == 0 ? "floor entered" : travel == 1 ? "down the stairs" : "up the stairs", answer);
        if (answer != 1) {
          SetDisplayMode(-1);
          scene = Scene::Left;
          return;
        }
        scene = Scene::FadeIn;
        [[fallthrough]];
      }
      case Scene::FadeIn:
        GetScreenTint(&r, &g, &b);
        if (r == 100 && g == 100 && b == 100) {
          SaveScreenTintBase();
          scene = Scene::Play;
          ticksInPlay = 0;
        } else {
          SetScreenTint(std::min(100, r + 8), std::min(100, g + 8), std::min(100, b + 8));
        }
        DrawFrame();
        return;
      case Scene::Play:
        DrawFrame();
        if (++ticksInPlay < 3) return;
        if (visit == 1 && FloorState.floor == 1 && !captured) {
          captured = true;
          platform::headless::SaveFramePng(std::string(KT_BINARY_DIR) + "/dungeon_trip_floor1.png");
          floor1 = test::PictureFrom16(platform::headless::LastFrame().data(), 640, 640, 480);
          Note("floor 1 shown");
        }
        // the stairs test: down on the first visit, up on the second
        SetPendingFloorChange(visit == 1 ? 18 : 17);
        scene = Scene::FadeOut;
        return;
      case Scene::FadeOut:
        if (r == 0 && g == 0 && b == 0) {
          scene = Scene::Enter;
        } else {
          SetScreenTint(std::max(0, r - 8), std::max(0, g - 8), std::max(0, b - 8));
          DrawFrame();
        }
        return;
      case Scene::Left:
        return;
    }
  }

  std::vector<Step> steps;
  Scene scene = Scene::Enter;
  uint32_t nextTick = 0;
  int ticksInPlay = 0, visit = 0, entries = 0;
  bool captured = false;
  test::RgbPicture floor1;
};

TEST_F(DungeonTrip, MapOnesBlockEntersDungeonZeroWhoseStairsLeadOutByBothExits) {
  int framesOnMap = 0, lastMap = -1;
  bool started = false, done = false;
  log.onStep = [&](const std::string& step) {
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
      if (LastScriptState != kScriptIdle || FieldFade.r != 128 || framesOnMap != 40) return;
      if (visit == 0) {
        Note("map 1");
      } else if (visit == 1) {
        Note("back on map 1 by the lower exit");
      } else {
        Note("back on map 1 by the upper exit");
        done = true;
        platform::headless::PushClose();
        return;
      }
      // the dungeon block, as its area trigger starts it
      ++visit;
      scene = Scene::Enter;
      StartEvent(5);
      return;
    }
    if (step == "ResetForDungeon") {
      Note("dungeon mode");
      lastMap = -1;  // the field counts its frames afresh when it comes back
    }
    if (step == "DungeonFrame") Tick();
  };
  platform::headless::SetMaxMs(60000);
  EXPECT_EQ(Play(""), 0);
  platform::headless::SetMaxMs(0);
  ASSERT_TRUE(done) << "visit " << visit << ", " << steps.size() << " steps";

  const uint32_t map1 = 1;
  const std::vector<Step> expected = {
      {"map 1", 4, 1, map1, -1, -1, 9},
      {"dungeon mode", 6, 0, 0, -1, -1, 9},
      {"floor entered", 7, 0, 0, 2, 1, 1},
      {"floor 1 shown", 7, 0, 0, 2, 1, 9},
      {"down the stairs", 7, 0, 0, 2, 2, 1},
      {"down the stairs", 7, 0, 0, 2, 3, 1},
      {"down the stairs", 4, 1, map1, 2, 4, 0},
      {"back on map 1 by the lower exit", 4, 1, map1, 2, 4, 9},
      {"dungeon mode", 6, 0, 0, 2, 4, 9},
      {"floor entered", 7, 0, 0, 2, 1, 1},
      {"up the stairs", 3, 1, map1, 2, 0, 2},
      {"back on map 1 by the upper exit", 4, 1, map1, 2, 0, 9},
  };
  EXPECT_EQ(steps, expected);
  EXPECT_TRUE(test::MatchesStoredPicture(floor1, std::string(KT_SOURCE_DIR) + "/tests/e2e/dungeon_trip_floor1.png",
                                         std::string(KT_BINARY_DIR) + "/dungeon_trip_floor1_actual.png"));
}

}  // namespace
}  // namespace kt
