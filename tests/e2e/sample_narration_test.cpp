// Narration with no face beside it, as the first message of a run: the second chapter's line on
// map 63 types its 25 columns a line, on the real game from the title on, to a stored picture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/event_glue.h"
#include "game/event_ops.h"
#include "game/game_mode.h"
#include "game/message.h"
#include "game/transitions.h"
#include "maps/event_map.h"
#include "platform/headless/headless.h"
#include "tests/e2e/sample_game.h"
#include "tests/e2e/title_prefix.h"
#include "tests/support/picture.h"

namespace kt {
namespace {

// Story variables of map 63's script: its arrival story, the villager's, the pan, and the second
// chapter's line still to be told.
constexpr int kToldVars[] = {20, 80, 90, 130};
constexpr int kChapterLineVar = 133;

TEST_F(SampleGame, TheSecondChaptersNarrationTypesTwentyFiveColumnsWithoutAFace) {
  bool started = false, shown = false;
  int columns = 0, lines = 0, face = 0;
  test::RgbPicture picture;
  log.onStep = [&](const std::string& step) {
    if (step == "RunTitleMode" && !started) {
      // Out of the dungeon's lower exit into the town, as the road leaves it: nothing said before.
      started = true;
      FormSampleCompany();
      for (int v : kToldVars) ScenarioVars[v] = 1;
      ScenarioVars[0] = 2;
      ScenarioVars[kChapterLineVar] = 1;
      EnterFieldMap(0, 0, 0, 63, 64, 48, 0);
      SetGameMode(3);
      return;
    }
    if (step != "RunFieldMode" || shown || !MessageWindow.visible || MessageWindow.keyWait != 2) return;
    shown = true;
    columns = MessageWindow.columns;
    lines = MessageWindow.line + 1;
    face = MessageWindow.face;
    picture = test::PictureFrom16(platform::headless::LastFrame().data(), 640, 640, 480);
    platform::headless::PushClose();
  };
  platform::headless::SetMaxMs(60000);
  EXPECT_EQ(Play(test::kSkipOpening), 0);
  platform::headless::SetMaxMs(0);
  ASSERT_TRUE(shown);
  EXPECT_EQ(face, kNoFace);
  EXPECT_EQ(columns, 25);
  EXPECT_EQ(lines, 2) << "each sentence on a line of its own";
  EXPECT_TRUE(test::MatchesStoredPicture(picture, std::string(KT_SOURCE_DIR) + "/tests/e2e/narration_second_chapter.png",
                                         std::string(KT_BINARY_DIR) + "/narration_second_chapter_actual.png"));
}

}  // namespace
}  // namespace kt
