// The tactical mode's ways out on the sample data. Map 1's dungeon block enters dungeon 0; on
// floor 1 the debug word and the keys '1' and '2' show the system and map panels; F4 and
// "타이틀로　간다" lead back to the title. From the title the company goes down again, this time
// with its HP lowered by the test: it walks, along the routes the path search gives, onto the
// damage floors until the last member falls; the game-over picture follows, and a press leads to
// the title. The steps on the floor and the title's menu, each time it is back, are captured,
// looked at and stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/monsters.h"
#include "battle/party_turns.h"
#include "battle/tactical_frame.h"
#include "battle/tactical_scenes.h"
#include "engine/shell.h"
#include "frontend/scene.h"
#include "game/characters.h"
#include "game/choice.h"
#include "game/event_glue.h"
#include "game/game_mode.h"
#include "game/party.h"
#include "game/transitions.h"
#include "magic/screen_tint.h"
#include "maps/dungeon_generator.h"
#include "maps/dungeon_view.h"
#include "maps/event_map.h"
#include "maps/field_mode.h"
#include "maps/map_file.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "tests/e2e/road_cells.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

namespace hl = platform::headless;

// The arrow key of a direction 0 down, 2 left, 4 up, 6 right.
uint8_t ArrowKey(int direction) {
  switch (direction) {
    case 0: return platform::scan::Down;
    case 2: return platform::scan::Left;
    case 4: return platform::scan::Up;
    default: return platform::scan::Right;
  }
}

void TypeDebugWord() {
  for (int i = 0; i < 7; ++i) hl::PushChar(DebugWord[i]);
}

// The first step of the leader towards the nearest damage floor it can reach, -1 none.
int StepTowardsDamageFloor() {
  const CharacterRecord& l = CharacterTable[FieldParty[0].character];
  const int lx = l.x / 4, ly = (l.y - 1) / 4;  // the path cell of the leader's block
  struct Goal {
    int x, y, distance;
  };
  std::vector<Goal> goals;
  for (int gy = 0; 4 * gy + 1 < MapSize.height; ++gy)
    for (int gx = 0; 4 * gx < MapSize.width; ++gx) {
      if (!road::DamageFloorBlock({gx, gy})) continue;
      goals.push_back({gx, gy, std::abs(gx - lx) + std::abs(gy - ly)});
    }
  std::sort(goals.begin(), goals.end(), [](const Goal& a, const Goal& b) { return a.distance < b.distance; });
  for (const Goal& g : goals) {
    if (g.x == lx && g.y == ly) continue;
    const int d = FindPathStep(nullptr, g.x, g.y, lx, ly, 255);
    if (d >= 0) return d;
  }
  return -1;
}

struct Seen {
  DebugPanelRecord panels[kDebugPanels] = {};
  int debugMode = 0;
  bool promptShown = false, titleFromPrompt = false, titleAfterGameOver = false;
  int transitionKind = -1;
  int wipeTick = -1, pictureTick = -1, ticks = 0;
  int floorHits = 0;
  bool rosterEmptied = false;
  test::RgbPicture panelsPicture, promptPicture, wipePicture, gameOverPicture;
  test::RgbPicture titlePicture, titleAgainPicture;  // the menu up, after the prompt and the game over
};

TEST_F(SampleGame, DebugPanelsTheTitleFromThePromptAndAGameOverOnTheDamageFloors) {
  int phase = 0, run = 0, framesOnMap = 0, passes = 0;
  bool titleBack = false;
  uint8_t held = 0;
  uint32_t since = 0, seenTick = kNoTick, menuSince = 0;
  Seen seen;
  auto shown = [] { return test::PictureFrom16(hl::LastFrame().data(), 640, 640, 480); };
  log.onStep = [&](const std::string& step) {
    const uint32_t now = platform::TimeMs();
    if (step == "RunTitleMode") {
      if (phase == 20 || phase == 40) {
        // the title, reached from the prompt or after the game over
        hl::Input().mouseLeft = false;
        if (!titleBack) {
          titleBack = true;
          menuSince = 0;
          (phase == 20 ? seen.titleFromPrompt : seen.titleAfterGameOver) = true;
          if (phase == 20) seen.transitionKind = static_cast<int>(TransitionRequest.kind);
          if (phase == 40) seen.rosterEmptied = CharacterTable[0].present == 0 && !Roster[0].used;
        }
        // the title's intro, then its menu a moment
        if (SceneState.step != 1) return;
        if (menuSince == 0) menuSince = now;
        if (now - menuSince < 300) return;
        (phase == 20 ? seen.titlePicture : seen.titleAgainPicture) = shown();
        titleBack = false;
        if (phase == 40) {
          phase = 41;
          hl::PushClose();
          return;
        }
      } else if (phase != 0) {
        return;
      }
      // the title's new game, as its menu would start it: the company on map 1
      ++run;
      FormSampleCompany();
      EnterFieldMap(0, 0, 0, 1, 44, 38, 0);
      SetGameMode(3);
      framesOnMap = 0;
      phase = 1;
      return;
    }
    if (step == "RunFieldMode" && GetGameMode() == 4 && phase == 1) {
      if (static_cast<int32_t>(now - FieldPacing.next) <= 0) return;
      if (LastScriptState != kScriptIdle || FieldFade.r != 128 || ++framesOnMap != 40) return;
      StartEvent(5);  // the dungeon block, as its area trigger starts it
      phase = 2;
      passes = 0;
      return;
    }
    if (step != "DungeonFrame") return;
    const bool ticked = NextTickTime != seenTick;
    seenTick = NextTickTime;
    const int state = GetSceneState();
    if (ticked) ++seen.ticks;
    int r = 0, g = 0, b = 0;
    GetScreenTint(&r, &g, &b);
    auto& keys = hl::Input().keys;
    auto& vks = hl::Input().vk;
    auto next = [&](int p) {
      phase = p;
      since = now;
    };
    switch (phase) {
      case 2:
        if (GetDisplayMode() != 0 || r != 100 || state != 0 || ++passes < 10) return;
        // the floor's monsters go: the walk is the floors' business here
        for (int m = 0; m < kMonsterCount; ++m)
          if (Monsters[m].active) RemoveMonster(m);
        SetMonsterCount(0);
        if (run == 1) {
          TypeDebugWord();
          next(3);
        } else {
          for (const FieldPartySlot& f : FieldParty)
            if (f.active) CharacterTable[f.character].stats.hp = 3;
          next(30);
        }
        return;
      case 3:
        if (now - since < 100) return;
        seen.debugMode = static_cast<int>(DebugMode);
        vks[platform::vk::Digit0 + 1] = 0x80;
        next(4);
        return;
      case 4:
        if (now - since < 150) return;
        vks[platform::vk::Digit0 + 1] = 0;
        vks[platform::vk::Digit0 + 2] = 0x80;
        next(5);
        return;
      case 5:
        if (now - since < 150) return;
        vks[platform::vk::Digit0 + 2] = 0;
        next(6);
        return;
      case 6:
        if (now - since < 200) return;
        seen.panelsPicture = shown();
        for (int s = 0; s < kDebugPanels; ++s) seen.panels[s] = DebugPanels[s];
        TypeDebugWord();  // the debug mode off again
        vks[platform::vk::F1 + 3] = 0x80;
        next(7);
        return;
      case 7:
        if (now - since >= 150) vks[platform::vk::F1 + 3] = 0;
        if (GetDisplayMode() != 7 || !ChoiceBoxes.opened || now - since < 400) return;
        seen.promptShown = true;
        seen.promptPicture = shown();
        // the pointer on the first box, "타이틀로　간다", and Enter
        hl::Input().mouseX = 320;
        hl::Input().mouseY = ChoiceBoxY(0, ChoiceBoxes.count) + kChoiceHeight / 2;
        next(8);
        return;
      case 8:
        if (now - since < 100) return;
        keys[platform::scan::Return] = 0x80;
        next(9);
        return;
      case 9:
        if (now - since < 60) return;
        keys[platform::scan::Return] = 0;
        phase = 20;
        return;
      case 30: {
        // the walk onto the damage floors, a block at a time, until the party has fallen
        if (ticked && r == 199) ++seen.floorHits;  // the floor's flash
        if (state == 30) {
          keys[held] = 0;
          seen.wipeTick = seen.ticks;
          seen.wipePicture = shown();
          phase = 31;
          return;
        }
        const CharacterRecord& l = CharacterTable[FieldParty[0].character];
        if (held && (l.action != 0 || now - since > 150)) {
          keys[held] = 0;
          held = 0;
          since = now;
          return;
        }
        if (held || state != 0 || l.action != 0 || now - since < 60) return;
        const int d = StepTowardsDamageFloor();
        if (d < 0) return;
        held = ArrowKey(d);
        keys[held] = 0x80;
        since = now;
        return;
      }
      case 31:
        if (GetDisplayMode() != 99) return;
        if (seen.pictureTick < 0) {
          seen.pictureTick = seen.ticks;
          since = now;
        }
        if (now - since < 300) return;
        seen.gameOverPicture = shown();
        hl::Input().mouseLeft = true;  // let go once the title shows
        phase = 40;
        return;
      default:
        return;
    }
  };
  NextTickTime = kNoTick;
  hl::SetMaxMs(600000);
  EXPECT_EQ(Play(test::kSkipOpening), 0);
  hl::SetMaxMs(0);
  hl::Input() = {};
  ASSERT_EQ(phase, 41) << "stopped in phase " << phase;

  // The debug word switched the mode on; '1' and '2' stacked the system and map panels.
  EXPECT_EQ(seen.debugMode, 1);
  EXPECT_EQ(seen.panels[0].used, 1u);
  EXPECT_EQ(seen.panels[0].kind, 0u);
  EXPECT_EQ(seen.panels[0].y, 32);
  EXPECT_EQ(seen.panels[1].used, 1u);
  EXPECT_EQ(seen.panels[1].kind, 1u);
  EXPECT_EQ(seen.panels[1].y, 112);
  EXPECT_EQ(seen.panels[2].used, 0u);
  // The prompt's first box led to the title.
  EXPECT_TRUE(seen.promptShown);
  EXPECT_TRUE(seen.titleFromPrompt);
  EXPECT_EQ(seen.transitionKind, 3);
  // The second visit ended on the damage floors: the picture no earlier than 34 ticks after the
  // wipe, then the title.
  EXPECT_GT(seen.floorHits, 0);
  ASSERT_GE(seen.wipeTick, 0);
  ASSERT_GE(seen.pictureTick, 0);
  EXPECT_GE(seen.pictureTick - seen.wipeTick, 34);
  EXPECT_TRUE(seen.titleAfterGameOver);
  EXPECT_TRUE(seen.rosterEmptied);

  const struct {
    const char* name;
    const test::RgbPicture* picture;
  } pictures[] = {{"panels", &seen.panelsPicture},
                  {"prompt", &seen.promptPicture},
                  {"wipe", &seen.wipePicture},
                  {"game_over", &seen.gameOverPicture},
                  {"title", &seen.titlePicture},
                  {"title_again", &seen.titleAgainPicture}};
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.name);
    EXPECT_TRUE(test::MatchesStoredPicture(*p.picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/scenes_" + p.name + ".png",
                                           kBuild + "/scenes_" + p.name + "_actual.png"));
  }
}

}  // namespace
}  // namespace kt
